// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/label_sheets.h"
#include "support/page_pixels.h"
#include "support/report_fixture.h"

#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using support::darkPixels;
using support::renderPage;

using test::Entry;

// Prints label sheets from small made-up collections and checks where the texts land on the
// recorded pages. A test builds a list of Entry values, by hand or with numbered, and passes it to
// TestLabels::print, which writes a fresh collection, runs a LabelReport for the named sheet and
// returns the drawn pages. Positions are compared in inches, with this tolerance where the figures
// are exact. Clipping cannot be read from recorded texts, so that test keeps the page queue and
// counts dark pixels in a rendered page.
constexpr qreal near = 0.01; // inches

// The name has to be a known sheet: Q_ASSERT stops on an unknown one in debug builds, but is
// compiled out of release builds.
const LabelSheet& sheet(const char* name)
{
    const LabelSheet* s = labelSheet(QLatin1String(name));
    Q_ASSERT(s);
    return *s;
}

// renderPage and darkPixels have to be given the same value, or the inch rectangles would cover
// the wrong pixels.
constexpr int dpi = 100; // pixels per inch of a rendered page

// How a point of a report font comes out of the recording: a one-point
// text laid out and recorded the same way.
qreal pointScale()
{
    rt::PageQueue queue;
    rt::ReportEngine engine;
    rt::ReportLayout layout;
    engine.begin(layout, queue);
    rt::ReportFont font;
    // Laid out at 10 points and divided by 10 at the end. If the text were recorded at 7.5, the
    // factor would be 0.75 and a 9 point font would be expected at 6.75.
    font.pointSize = 10;
    engine.printBand(rt::Band().text(QRectF(0, 0, 1, 0.2), font, QStringLiteral("x")));
    engine.end();
    return drawnPage(queue, 0).first(QStringLiteral("x"))->pointSize / 10;
}

// Makes entries that can be told apart in every field, counting from 1. Titles are padded to three
// digits because labels come out in title order: "Title 002" sorts before "Title 010", while
// "Title 10" would sort before "Title 2".
std::vector<Entry> numbered(int count)
{
    std::vector<Entry> out;
    for (int i = 1; i <= count; ++i) {
        // The values are title, category, publisher, series and issue number, in that order.
        out.push_back({QStringLiteral("Title %1").arg(i, 3, 10, QLatin1Char('0')),
                       QStringLiteral("Cat"), QStringLiteral("Pub %1").arg(i),
                       QStringLiteral("Series %1").arg(i), QStringLiteral("#%1").arg(i)});
    }
    return out;
}

} // namespace

class TestLabels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void cellsPerSheet_data();
    void cellsPerSheet();
    void sevenAddressLabelsFillTwoRowsAndOne();
    void thirtyOneAddressLabelsTakeTwoSheets();
    void fieldsSitAtTheirPlacesInEveryCell_data();
    void fieldsSitAtTheirPlacesInEveryCell();
    void longTitleIsCutAt45Characters();
    void blankPublisherLeavesItsLineEmpty();
    void titleOrderIgnoresCaseThenCategoryAndPublisher();
    void textIsClippedAtItsControl();
    void issueNumberOnFolderLabelIsRightAligned();
    void noteCardIsLandscapeOnePerSheet();
    void skippedCellsStayEmpty_data();
    void skippedCellsStayEmpty();
    void deletedEntriesAreLeftOut();

private:
    std::vector<DrawnPage> print(const char* name, const std::vector<Entry>& entries, int skip = 0,
                                 rt::PageQueue* keep = nullptr);

    QTemporaryDir dir_;
    // Raised before each use, so the first file is c1.qdz and each print gets a collection of its
    // own, with no records from an earlier one.
    int files_ = 0;
};

void TestLabels::initTestCase()
{
    // Sends standard paths to test locations, so the run stays away from the user's own settings
    // and data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(dir_.isValid());
}

void TestLabels::init()
{
    // A global that would otherwise carry a value from one test into the next.
    GLOBALRESPONSE = 0;
}

// The collection files lie in dir_, which is deleted with the test object, so the collection is
// closed first.
void TestLabels::cleanupTestCase()
{
    QVERIFY(TESSARY.close());
}

// Prints the entries on the named sheet, leaving the first skip cells empty, and returns one
// DrawnPage per page. Pass keep to get the queue as well, for its record count, its page layout or
// for rendering.
std::vector<DrawnPage> TestLabels::print(const char* name, const std::vector<Entry>& entries,
                                         int skip, rt::PageQueue* keep)
{
    test::makeCollection(dir_.filePath(QStringLiteral("c%1.qdz").arg(++files_)),
                         test::recordsOf(entries));
    rpt::LabelReport report(sheet(name), skip);
    return test::runPages(report, keep);
}

void TestLabels::cellsPerSheet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("rows");
    // Across times rows gives the labels on a full sheet: 30 here, and 84 for the return address
    // sheet, the largest. numbered pads to three digits, which is enough for one more than that.
    QTest::newRow("address 5160") << "AVERY5160" << 3 << 10;
    QTest::newRow("cassette 5198") << "AUDIOCASSETTE5198" << 2 << 6;
    QTest::newRow("business cards 5371") << "BUSINESSCARDS5371" << 2 << 5;
    QTest::newRow("diskette 5196") << "DISKETTE5196" << 3 << 3;
    QTest::newRow("file folder 5066") << "FILEFOLDER5066" << 2 << 15;
    QTest::newRow("note card 5315") << "NOTECARD5315" << 1 << 1;
    QTest::newRow("return address 5167") << "RETURNADDRESS5167" << 4 << 21;
}

// The engine's own placement agrees with the sheet's figures: a full sheet
// and one label more make two pages, the last with one label.
void TestLabels::cellsPerSheet()
{
    QFETCH(QString, name);
    QFETCH(int, across);
    QFETCH(int, rows);
    const LabelSheet& s = *labelSheet(name);
    QCOMPARE(labelsAcross(s), across);
    QCOMPARE(labelRows(s), rows);

    const int perSheet = across * rows;
    // For the 3 x 10 sheet this prints 31 labels: 30 on the first page, and "Title 031" alone on
    // the second.
    const std::vector<DrawnPage> pages = print(s.procedure, numbered(perSheet + 1));
    QCOMPARE(pages.size(), std::size_t(2));
    QCOMPARE(test::starting(pages[0], QStringLiteral("Title ")).size(), perSheet);
    QCOMPARE(test::starting(pages[1], QStringLiteral("Title ")),
             QStringList{QStringLiteral("Title %1").arg(perSheet + 1, 3, 10, QLatin1Char('0'))});
    // The lowest row ends on the paper.
    const qreal paperHeight = s.orientation == QPageLayout::Landscape ? 8.5 : 11.0;
    // The first page is full, so its greatest baseline belongs to the last row. The heights above
    // are those of paper of 8.5 x 11 inches.
    qreal lowest = 0;
    for (const DrawnText& t : pages[0].texts)
        lowest = std::max(lowest, t.at.y());
    QVERIFY(lowest < paperHeight);
}

void TestLabels::sevenAddressLabelsFillTwoRowsAndOne()
{
    const std::vector<DrawnPage> pages = print("AVERY5160", numbered(7));
    QCOMPARE(pages.size(), std::size_t(1));
    const DrawnPage& page = pages[0];
    QCOMPARE(test::starting(page, QStringLiteral("Title ")).size(), 7);
    const DrawnText* first = page.first(QStringLiteral("Title 001"));
    QVERIFY(first);
    for (int i = 1; i <= 7; ++i) {
        const DrawnText* t = page.first(QStringLiteral("Title %1").arg(i, 3, 10, QLatin1Char('0')));
        QVERIFY(t);
        // Labels run across first and then down, counted from 0. The fifth is in row 1, column 1,
        // so its title starts at 0.150 + 2.802 + 0.073 = 3.025 inches.
        const int row = (i - 1) / 3;
        const int column = (i - 1) % 3;
        QVERIFY(qAbs(t->at.x() - (0.150 + 2.802 * column + 0.073)) < near);
        // Heights are compared with the first label, because a baseline also contains the font's
        // ascent, which is not a figure of the sheet.
        QVERIFY(qAbs(t->at.y() - (first->at.y() + 1.000 * row)) < near);
    }
}

void TestLabels::thirtyOneAddressLabelsTakeTwoSheets()
{
    rt::PageQueue queue;
    const std::vector<DrawnPage> pages = print("AVERY5160", numbered(31), 0, &queue);
    // The queue holds one record per page.
    QCOMPARE(queue.records(), 2);
    QCOMPARE(test::starting(pages[0], QStringLiteral("Title ")).size(), 30);
    const DrawnText* last = pages[1].first(QStringLiteral("Title 031"));
    const DrawnText* first = pages[0].first(QStringLiteral("Title 001"));
    // Both texts have to be found before their positions are read.
    QVERIFY(last && first);
    // The next sheet starts at its top left cell.
    QVERIFY(qAbs(last->at.x() - first->at.x()) < near);
    QVERIFY(qAbs(last->at.y() - first->at.y()) < near);
}

void TestLabels::fieldsSitAtTheirPlacesInEveryCell_data()
{
    QTest::addColumn<QString>("name");
    // Positions are inches from the cell's corner. Of the title's rectangle the test reads just
    // the left and top, so a row may leave its size at zero.
    QTest::addColumn<QRectF>("title");
    QTest::addColumn<QPointF>("publisher");
    QTest::addColumn<QPointF>("series"); // negative: not on the label
    QTest::addColumn<qreal>("pointSize");
    QTest::newRow("5160") << "AVERY5160" << QRectF(0.073, 0.135, 2.458, 0.198)
                          << QPointF(0.073, 0.365) << QPointF(0.073, 0.698) << 9.0;
    QTest::newRow("5198") << "AUDIOCASSETTE5198" << QRectF(0.073, 0.135, 3.323, 0.198)
                          << QPointF(0.073, 0.396) << QPointF(0.073, 1.354) << 9.0;
    QTest::newRow("5371") << "BUSINESSCARDS5371" << QRectF(0.219, 0.385, 3.010, 0.198)
                          << QPointF(0.219, 0.760) << QPointF(0.219, 1.563) << 9.0;
    QTest::newRow("5196") << "DISKETTE5196" << QRectF(0.125, 0.896, 0, 0) << QPointF(0.125, 1.406)
                          << QPointF(0.125, 2.458) << 9.0;
    QTest::newRow("5066") << "FILEFOLDER5066" << QRectF(0.198, 0.031, 2.677, 0.177)
                          << QPointF(0.208, 0.188) << QPointF(-1, -1) << 8.0;
    QTest::newRow("5315") << "NOTECARD5315" << QRectF(0.302, 0.302, 3.708, 0.177)
                          << QPointF(0.302, 0.604) << QPointF(0.302, 0.896) << 10.0;
    QTest::newRow("5167") << "RETURNADDRESS5167" << QRectF(0.073, 0.073, 1.583, 0.177)
                          << QPointF(0.083, 0.281) << QPointF(-1, -1) << 8.0;
}

// The second cell of the sheet: positions are relative to the cell, so the
// cell's place and offset count too.
void TestLabels::fieldsSitAtTheirPlacesInEveryCell()
{
    QFETCH(QString, name);
    QFETCH(QRectF, title);
    QFETCH(QPointF, publisher);
    QFETCH(QPointF, series);
    QFETCH(qreal, pointSize);
    const LabelSheet& s = *labelSheet(name);
    const std::vector<DrawnPage> pages = print(s.procedure, numbered(2));
    QVERIFY(!pages.empty());
    // The second label is on the first page where a sheet has several columns, and on the second
    // page for the note card. The last page is right for both.
    const DrawnPage& page = pages.back();
    const bool across = labelsAcross(s) > 1;
    // With several columns the second cell is one cell width to the right. With a single label per
    // sheet it is the first cell of the next page, so nothing is added.
    const QPointF cell =
        QPointF(s.area.left() + (across ? s.cell.width() : 0), s.area.top()) + s.offset;

    const DrawnText* t = page.first(QStringLiteral("Title 002"));
    const DrawnText* p = page.first(QStringLiteral("Pub 2"));
    QVERIFY(t && p);
    QVERIFY(t->bold && t->italic);
    QVERIFY(!p->bold && !p->italic);
    QCOMPARE(t->family, QStringLiteral("Liberation Sans"));
    // Recorded sizes are not the nominal ones, so the nominal size is multiplied by the measured
    // factor.
    QVERIFY(qAbs(t->pointSize - pointSize * pointScale()) < 0.1);
    QVERIFY(qAbs(p->pointSize - pointSize * pointScale()) < 0.1);
    QVERIFY(qAbs(t->at.x() - (cell.x() + title.x())) < near);
    QVERIFY(qAbs(p->at.x() - (cell.x() + publisher.x())) < near);
    // Baselines sit one ascent below the control's top, the same for both.
    const qreal ascent = t->at.y() - (cell.y() + title.y());
    QVERIFY(ascent > 0 && ascent < 0.2);
    QVERIFY(qAbs(p->at.y() - (cell.y() + publisher.y()) - ascent) < 0.03);
    const DrawnText* ser = page.first(QStringLiteral("Series 2"));
    // A negative place means that this sheet has no series line, and then the text must not be
    // drawn at all.
    if (series.x() < 0) {
        QVERIFY(!ser);
    } else {
        QVERIFY(ser);
        QVERIFY(qAbs(ser->at.x() - (cell.x() + series.x())) < near);
        QVERIFY(qAbs(ser->at.y() - (cell.y() + series.y()) - ascent) < 0.03);
    }
}

void TestLabels::longTitleIsCutAt45Characters()
{
    const QString title = QStringLiteral("The Amazing Adventures of the Incredible Cosmic Brigade");
    // The title has 55 characters; the first 45 end in "Cosm".
    QVERIFY(title.size() > 45);
    const std::vector<DrawnPage> pages =
        print("AVERY5160", {{title, QStringLiteral("C"), QStringLiteral("P")}});
    QCOMPARE(pages.size(), std::size_t(1));
    QVERIFY(pages[0].first(title.left(45)));
    // Makes sure that the full title was not drawn as well.
    QVERIFY(!pages[0].first(title));
}

void TestLabels::blankPublisherLeavesItsLineEmpty()
{
    // The two labels are neighbours in the first row, so their lines can be compared directly.
    const std::vector<DrawnPage> pages =
        print("AVERY5160",
              {{QStringLiteral("Alpha"), QStringLiteral("C"), QString(), QStringLiteral("Saga")},
               {QStringLiteral("Beta"), QStringLiteral("C"), QStringLiteral("Pub"),
                QStringLiteral("Saga")}});
    const DrawnPage& page = pages.at(0);
    const DrawnText* alpha = page.first(QStringLiteral("Alpha"));
    const DrawnText* beta = page.first(QStringLiteral("Beta"));
    QVERIFY(alpha && beta);
    // Both series lines at the same height: the blank line kept its place.
    std::vector<const DrawnText*> saga;
    // Both series texts are the same, so all texts are searched and both matches kept. The
    // pointers stay valid as long as pages does.
    for (const DrawnText& t : page.texts) {
        if (t.text == QStringLiteral("Saga"))
            saga.push_back(&t);
    }
    QCOMPARE(saga.size(), std::size_t(2));
    QVERIFY(qAbs(saga[0]->at.y() - saga[1]->at.y()) < near);
    // The series control starts 0.698 - 0.135 = 0.563 inches below the title's. A blank line that
    // closed up would bring the series nearer.
    QVERIFY(qAbs(saga[0]->at.y() - alpha->at.y() - (0.698 - 0.135)) < 0.03);
    // One publisher for two labels: the blank one draws no text.
    QCOMPARE(test::starting(page, QStringLiteral("Pub")).size(), 1);
}

void TestLabels::titleOrderIgnoresCaseThenCategoryAndPublisher()
{
    // Three titles differ only in case, so each entry has its own publisher to identify it. The
    // entries are given out of order, with P5 before P4, so keeping the input order would fail.
    const std::vector<DrawnPage> pages =
        print("RETURNADDRESS5167",
              {{QStringLiteral("zebra"), QStringLiteral("A"), QStringLiteral("P1")},
               {QStringLiteral("Same"), QStringLiteral("B"), QStringLiteral("P2")},
               {QStringLiteral("apple"), QStringLiteral("A"), QStringLiteral("P3")},
               {QStringLiteral("same"), QStringLiteral("A"), QStringLiteral("P5")},
               {QStringLiteral("SAME"), QStringLiteral("A"), QStringLiteral("P4")},
               {QStringLiteral("Mango"), QStringLiteral("A"), QStringLiteral("P6")}});
    QStringList publishers;
    for (const DrawnText& t : pages.at(0).texts) {
        // No title here starts with a capital P, so this picks out the publishers, in the order in
        // which they were drawn.
        if (t.text.startsWith(u'P'))
            publishers << t.text;
    }
    // apple, Mango, SAME/A/P4, same/A/P5, Same/B/P2, zebra
    QCOMPARE(publishers,
             (QStringList{QStringLiteral("P3"), QStringLiteral("P6"), QStringLiteral("P4"),
                          QStringLiteral("P5"), QStringLiteral("P2"), QStringLiteral("P1")}));
}

void TestLabels::textIsClippedAtItsControl()
{
    rt::PageQueue queue;
    // Eighty capital W are far wider than the publisher's control, so the text has to be cut at
    // its right edge.
    print("AVERY5160",
          {{QStringLiteral("Title"), QStringLiteral("C"), QString(80, u'W'), QString(),
            QStringLiteral("88888")}},
          0, &queue);
    QCOMPARE(queue.records(), 1);
    const QImage image = renderPage(queue, 0, dpi);
    const QPointF cell(0.150, 0.500);
    // The publisher's control, 2.490 in wide: ink inside, none beyond it in
    // the rest of the cell.
    const QRectF publisher(cell.x() + 0.073, cell.y() + 0.365, 2.490, 0.198);
    // Proves that the text was drawn at all; on an empty page the checks for no ink would pass as
    // well.
    QVERIFY(darkPixels(image, publisher, dpi) > 0);
    // The control ends at 0.150 + 0.073 + 2.490 = 2.713 inches. The strip starts 0.02 later, two
    // pixels at this resolution, so that a blurred edge does not count, and runs to the cell's end
    // at 2.952.
    QCOMPARE(darkPixels(image,
                        QRectF(publisher.right() + 0.02, publisher.top(),
                               cell.x() + 2.802 - publisher.right() - 0.02, publisher.height()),
                        dpi),
             0);
    // The issue number's control is 0.012 in high: nothing of the digits below it.
    QCOMPARE(darkPixels(image, QRectF(cell.x() + 0.078, cell.y() + 0.029 + 0.012 + 0.01, 0.5, 0.09),
                        dpi),
             0);
}

void TestLabels::issueNumberOnFolderLabelIsRightAligned()
{
    const std::vector<DrawnPage> pages =
        print("FILEFOLDER5066", {{QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("P"),
                                  QString(), QStringLiteral("7")}});
    const DrawnText* issue = pages.at(0).first(QStringLiteral("7"));
    QVERIFY(issue);
    // The control's right edge, 3.614 inches from the left of the paper.
    const qreal controlRight = 0.750 + 0.781 + 2.083;
    // One digit at 8 points is under a tenth of an inch wide.
    QVERIFY(issue->at.x() < controlRight);
    // The recorded position is where the text starts. A right-aligned digit therefore starts
    // between 3.514 and 3.614, while a left-aligned one would start far to the left.
    QVERIFY(issue->at.x() > controlRight - 0.1);
}

void TestLabels::noteCardIsLandscapeOnePerSheet()
{
    rt::PageQueue queue;
    const std::vector<DrawnPage> pages = print("NOTECARD5315", numbered(2), 0, &queue);
    // The orientation is read from the queue, which takes the page layout from the report.
    QCOMPARE(queue.layout.orientation(), QPageLayout::Landscape);
    QCOMPARE(queue.records(), 2);
    const DrawnText* t = pages.at(1).first(QStringLiteral("Title 002"));
    QVERIFY(t);
    // At 0.573 inches, in the first cell again, since each card has a sheet to itself.
    QVERIFY(qAbs(t->at.x() - (0.250 + 0.021 + 0.302)) < near);
}

void TestLabels::skippedCellsStayEmpty_data()
{
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("none") << 0 << 0 << 0;
    QTest::newRow("two") << 2 << 0 << 2;
    // With three labels across, skipping 4 puts the first label at 4 / 3 = row 1 and 4 % 3 =
    // column 1.
    QTest::newRow("a row and one") << 4 << 1 << 1;
}

void TestLabels::skippedCellsStayEmpty()
{
    QFETCH(int, skip);
    QFETCH(int, row);
    QFETCH(int, column);
    const std::vector<DrawnPage> pages = print("AVERY5160", numbered(2), skip);
    QCOMPARE(pages.size(), std::size_t(1));
    const DrawnText* first = pages[0].first(QStringLiteral("Title 001"));
    QVERIFY(first);
    QVERIFY(qAbs(first->at.x() - (0.150 + 2.802 * column + 0.073)) < near);
    const DrawnText* second = pages[0].first(QStringLiteral("Title 002"));
    QVERIFY(second);
    // Skipping moves the first label only; the others follow it.
    const int next = skip + 1;
    QVERIFY(qAbs(second->at.x() - (0.150 + 2.802 * (next % 3) + 0.073)) < near);
    const int rowsDown = next / 3 - row; // whole rows of labels
    // A row of this sheet is 1.000 inch high, so the number of rows is also the distance in
    // inches.
    QVERIFY(qAbs(second->at.y() - first->at.y() - rowsDown) < near);
}

void TestLabels::deletedEntriesAreLeftOut()
{
    std::vector<Entry> entries = numbered(3);
    // Marks the middle entry, "Title 002", so the label before it and the one after it both have
    // to survive.
    entries[1].deleted = 1;
    const std::vector<DrawnPage> pages = print("AVERY5160", entries);
    QCOMPARE(test::starting(pages.at(0), QStringLiteral("Title ")),
             (QStringList{QStringLiteral("Title 001"), QStringLiteral("Title 003")}));
}

// Generates main for this test program; the moc output is included because the class is declared
// in a source file and not in a header.
QTEST_MAIN(TestLabels)
#include "test_labels.moc"
