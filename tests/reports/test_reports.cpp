// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/captions.h"
#include "data/collection.h"
#include "data/procedure_globals.h"
#include "preview/report_preview.h"
#include "reports/label_sheets.h"
#include "reports/page_band.h"
#include "reports/print_pages.h"
#include "reports/report_frame.h"
#include "reports/report_registry.h"
#include "reports/report_windows.h"
#include "reports/short_reports.h"
#include "runtime/current_error.h"
#include "runtime/scripted_interaction.h"
#include "runtime/settings_file.h"
#include "runtime/values.h"
#include "support/drawn_page.h"
#include "support/gui_helpers.h"
#include "support/page_pixels.h"
#include "support/pdf_pages.h"
#include "support/settings_fixture.h"

#include <functional>
#include <limits>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Fill = std::function<void(Record&)>;

// The returned function holds its own copies of the texts, so it may run long after the call. The
// publisher goes into ARTIST, which is where the reports take it from.
Fill titled(const QString& title, const QString& publisher = QStringLiteral("Marvel"))
{
    return [title, publisher](Record& r) {
        r.TITLE = title;
        r.ARTIST = publisher;
        r.CATEGORY = QStringLiteral("Superhero");
    };
}

// The default tolerance is about four units of the recording device: 0.006 in * 720 is 4.3.
bool near(qreal a, qreal b, qreal tolerance = 0.006)
{
    return std::abs(a - b) <= tolerance;
}

constexpr int dpi = 150;           // pixels per inch of rendered pages
// This comes to 0.01 in, the slack given to edges measured on rendered pages.
constexpr qreal pixel = 1.5 / dpi; // inches: a pixel and a half of anti-aliasing

// Every text field a report prints, holding "I": a short text in every box.
void shortTexts(Record& r)
{
    using R = Record;
    // VALUE and BUYPRICE are amounts and not set here; fullReportAmountsPrintWhole() fills them
    // itself.
    for (int field : {R::TITLE_FIELD, R::CATEGORY_FIELD, R::ARTIST_FIELD, R::LOCATION_FIELD,
                      R::MEDIA_FIELD, R::RATING_FIELD, R::LENGTH_FIELD, R::LABEL_FIELD,
                      R::COPYDATE_FIELD, R::ENGINEER_FIELD, R::PRODUCER_FIELD, R::CONDITION_FIELD,
                      R::LENTTO_FIELD, R::LENDDATE_FIELD, R::CUSTOM1_FIELD, R::CUSTOM2_FIELD})
        r.setText(field, QStringLiteral("I"));
}

// The width of the ink of `text` printed alone, with room all around.
qreal inkWidthAlone(const QString& text, const rt::ReportFont& font)
{
    rt::Band band;
    band.text(QRectF(0.5, 0.1, 0, 0), font, text);
    rt::PageQueue queue;
    rt::ReportEngine engine;
    // The same order of calls as in a real run: begin() ties the engine to the queue, and the page
    // is read from the queue after end().
    engine.begin(rt::ReportLayout(), queue);
    engine.printBand(band);
    engine.end();
    // The band is the one thing printed, so the ink bounds of the whole Letter page are those of
    // the text.
    return support::inkBounds(support::renderPage(queue, 0, dpi), QRectF(0, 0, 8.5, 11), dpi)
        .width();
}

// The title list's titles (bold italic at the title's x), each line a text.
std::vector<DrawnText> titleLines(const DrawnPage& page)
{
    std::vector<DrawnText> out;
    for (const DrawnText& t : page.texts) {
        // 1.052 is the left margin of 1.0 in plus the title's offset of 0.052 in. The limit of 2.0
        // in keeps out the header, which lies above the entries.
        if (t.bold && t.italic && near(t.at.x(), 1.052) && t.at.y() > 2.0)
            out.push_back(t);
    }
    return out;
}

// The lines' texts one after the other, `between` each two (a line broken
// at a blank does not draw the blank).
QString joined(const std::vector<DrawnText>& lines, const QString& between = {})
{
    QStringList out;
    for (const DrawnText& t : lines)
        out << t.text;
    return out.join(between);
}

} // namespace

// Runs the reports against a small collection written for each test and checks the pages they
// queue. The tests share the global file TESSARY and its record MOV, so makeCollection() closes
// the file before and after writing, and the report opens it again. Positions, fonts and texts are
// checked through drawnPage(); cutting and overlapping show in pixels only, so those tests render
// the page and compare ink.
class TestReports : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString file_;
    rt::ScriptedInteraction* scripted_ = nullptr;

    // Each call writes the collection under the same file name, so a test may call this again to
    // go on with other entries. A failing QVERIFY in here returns from this helper and not from
    // the test that called it; the test is marked as failed but runs on.
    void makeCollection(const std::vector<Fill>& entries)
    {
        QVERIFY(TESSARY.close());
        TESSARY.setName(file_);
        QVERIFY(createCollection(TESSARY));
        QVERIFY(TESSARY.open());
        // The entries are added in one transaction, and the commit must come before the close.
        QVERIFY(TESSARY.begin());
        for (const Fill& fill : entries) {
            // The order matters: the fill comes after stampNew(), so its values stand, and before
            // BUILDKEYS(), which then sees the finished fields.
            stampNew(MOV);
            fill(MOV);
            BUILDKEYS(MOV);
            QVERIFY(TESSARY.add());
        }
        QVERIFY(TESSARY.commit());
        QVERIFY(TESSARY.close());
    }

    void makeCollection(int count)
    {
        std::vector<Fill> entries;
        entries.reserve(size_t(count));
        // The number is padded to four digits so that the order of the texts is the order of the
        // numbers: "Title 0009" sorts before "Title 0010", where "Title 9" would come after "Title
        // 10".
        for (int i = 0; i < count; ++i)
            entries.push_back(titled(QStringLiteral("Title %1").arg(i, 4, 10, QLatin1Char('0'))));
        makeCollection(entries);
    }

    // Takes a command name such as short-title as well as a procedure name such as
    // JUSTTITLEREPORT. The report is made without options, and an unknown name gives null.
    std::unique_ptr<rpt::ReportProcedure> make(const QString& name)
    {
        const rpt::ReportEntry* entry = rpt::findReport(name);
        if (!entry)
            return nullptr;
        QString error;
        return entry->make({}, error);
    }

    // The pages of a run, through the frame's own steps, without windows.
    rt::PageQueue pagesOf(rpt::ReportProcedure& report, qint32 first = -1, qint32 last = -1)
    {
        // The calls must keep this order: enter() opens the file, findFirst() looks for an entry
        // to print, startPages() sets the range and step() works through the scan. The defaults of
        // -1 set no bound on the pages.
        rpt::ReportRun run(report);
        run.enter();
        rt::PageQueue pages;
        // Without an entry to print no page is started, and the caller gets an empty queue.
        if (!run.findFirst())
            return pages;
        run.startPages(first, last);
        // step() returns true once the scan is over, so the work is done in the condition and the
        // body stays empty.
        while (!run.step()) {
        }
        run.finish();
        // The queue belongs to the run, which ends with this function, so the pages are copied out
        // first.
        pages = run.pages();
        return pages;
    }

    rt::PageQueue pagesOf(const QString& name, qint32 first = -1, qint32 last = -1)
    {
        // An unknown name gives an empty queue. A test then fails on its page count, or on the
        // exception drawnPage() throws for a page that is not there.
        auto report = make(name);
        return report ? pagesOf(*report, first, last) : rt::PageQueue();
    }

    // What the value report's closing band shows for the sums, on the last page.
    void checkTotals(const rt::PageQueue& pages, qint64 value, qint64 price)
    {
        // The sums are known only when the scan is over, so their band stands on the last page.
        const int last = pages.records() - 1;
        const DrawnPage page = drawnPage(pages, last);
        const QImage image = support::renderPage(pages, last, dpi);
        const std::pair<QString, qint64> rows[] = {
            {QStringLiteral("Total Value of Collection:"), value},
            {QStringLiteral("Total Purchase Price of Collection:"), price}};
        for (const auto& [text, sum] : rows) {
            const DrawnText* label = page.first(text);
            const DrawnText* figure = page.first(rpt::printedAmount(sum));
            QVERIFY(label && figure);
            const QString where = QStringLiteral("%1 ends at %2, %3 runs from %4 to %5")
                                      .arg(text)
                                      .arg(label->end)
                                      .arg(figure->text)
                                      .arg(figure->at.x())
                                      .arg(figure->end);
            QVERIFY2(label->at.x() >= 1.0 && label->end < figure->at.x(), qPrintable(where));
            QVERIFY2(near(figure->end, 1.0 + 5.636, 0.01), qPrintable(where));
            // Every digit shows: the ink after the label is the sum's own, whole.
            const QRectF row(label->end + pixel, figure->at.y() - 0.125, 8.5 - label->end - pixel,
                             0.16);
            // Both widths are read from images of 150 dpi, hence the tolerance of two pixels,
            // 0.013 in. A 9 pt digit is about 0.07 in wide, so a single one cut off or covered is
            // noticed.
            QVERIFY2(near(support::inkBounds(image, row, dpi).width(),
                          inkWidthAlone(figure->text, rpt::arial(9, true)), 2.0 / dpi),
                     qPrintable(where));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Must come before the first use of the settings, so that standard paths lead to Qt's test
        // locations and not to the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("reports.qdz"));
        // The captions are read from the settings, so these are emptied first. The tests that look
        // for "Comic" or "Publisher" need the default captions this gives.
        support::writeSettings(QByteArray());
        readCaptions();
    }

    void init()
    {
        scripted_ = new rt::ScriptedInteraction;
        // The count is global. A test that stopped halfway may have left it raised, and the next
        // one would then fail on its comparison with 0.
        rpt::TESSARY_USED = 0;
    }

    // Qt Test calls this after a failed test too. The view factory and the printer choice are
    // global hooks that single tests set, so they are put back here for the next one.
    void cleanup()
    {
        delete scripted_;
        scripted_ = nullptr;
        QVERIFY(TESSARY.close());
        rpt::ReportRun::setViewFactory(nullptr);
        rpt::setPrinterChoice(nullptr);
    }

    void printPages_data()
    {
        // The steps are a small script that printPages() reads word by word; "range" takes the two
        // words after it as page numbers. In the expected values -1 stands for no bound.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("printOk");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Cancel and the close command leave the page numbers as they were (7, 9).
        QTest::newRow("untouched") << "print" << 1 << -1 << -1;
        QTest::newRow("range") << "range 2 5 print" << 1 << 2 << 5;
        // Going back to all pages drops the numbers typed before: 2 and 5 are not passed on.
        QTest::newRow("range then all") << "range 2 5 all print" << 1 << -1 << -1;
        QTest::newRow("zero and reversed pass unchanged") << "range 6 0 print" << 1 << 6 << 0;
        QTest::newRow("cancel") << "range 2 5 cancel" << 0 << 7 << 9;
        QTest::newRow("close") << "close" << 0 << 7 << 9;
    }

    void printPages()
    {
        QFETCH(QString, steps);
        // Start values that show who wrote last: 5 is neither of the answers 0 and 1, so the
        // window must set it, while 7 and 9 must still be there after a cancel.
        PRINTOK = 5;
        PRINTPROPFROM = 7;
        PRINTPROPTO = 9;
        // PRINTPAGES() returns only when its window has closed, so the window is worked from the
        // second function while the first one is waiting.
        ANSWER_MODAL(
            [] { PRINTPAGES(); }, QStringLiteral("PRINTPAGES"),
            [steps](QWidget* w) {
                auto* from = w->findChild<QLineEdit*>(QStringLiteral("FROMPAGE"));
                auto* to = w->findChild<QLineEdit*>(QStringLiteral("TOPAGE"));
                // The window opens with all pages chosen, so the two number fields are locked
                // until the range button is clicked.
                QVERIFY(!from->isEnabled() && !to->isEnabled());
                const QStringList words = steps.split(u' ');
                for (qsizetype i = 0; i < words.size(); ++i) {
                    const QString& word = words[i];
                    if (word == u"range") {
                        QTest::mouseClick(w->findChild<QRadioButton*>(QStringLiteral("RANGE")),
                                          Qt::LeftButton);
                        QVERIFY(from->isEnabled());
                        // Each ++i consumes a number, so that the loop goes on with the word after
                        // the range.
                        from->setText(words[++i]);
                        to->setText(words[++i]);
                    } else if (word == u"all") {
                        QTest::mouseClick(w->findChild<QRadioButton*>(QStringLiteral("ALLPAGES")),
                                          Qt::LeftButton);
                        QVERIFY(!from->isEnabled());
                    } else if (word == u"print") {
                        w->findChild<QPushButton*>(QStringLiteral("OK"))->click();
                    } else if (word == u"cancel") {
                        w->findChild<QPushButton*>(QStringLiteral("CANCEL"))->click();
                    } else if (word == u"close") {
                        w->close();
                    }
                }
            });
        QTEST(int(PRINTOK), "printOk");
        QTEST(int(PRINTPROPFROM), "from");
        QTEST(int(PRINTPROPTO), "to");
    }

    void percentOfTheScan_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("text");
        // The percentage does not tell how much of the collection is done: all 120 records are
        // read and it ends at 24. With 800 it stops at 100. The text pads the number to three
        // places.
        QTest::newRow("120") << 120 << 24 << " 24% Completed";
        QTest::newRow("800") << 800 << 100 << "100% Completed";
    }

    void percentOfTheScan()
    {
        QFETCH(int, records);
        makeCollection(records);
        const rpt::ShortMember* member = rpt::findShortMember(u"JUSTTITLEREPORT");
        rpt::ShortReport report(*member);
        rpt::ReportRun run(report);
        int redraws = 0;
        // Set before enter(), so that no redraw of the run goes uncounted.
        run.onProgress = [&redraws](int, const QString&) { ++redraws; };
        run.enter();
        QCOMPARE(run.percentText, QStringLiteral("0% Completed"));
        // Entering the run opens the file and counts one use of it; PROCEDURERETURN() further down
        // gives both back.
        QCOMPARE(rpt::TESSARY_USED, 1);
        QVERIFY(TESSARY.isOpen());
        QVERIFY(run.findFirst());
        run.startPages(-1, -1);
        // Starts at 1 because the last call, which returns true, does not reach the loop's body.
        int steps = 1;
        while (!run.step())
            ++steps;
        // A step handles up to 25 records, and a partly filled last step counts as a whole one:
        // 120 records take (120 + 24) / 25 = 5 steps, 800 take 32.
        QCOMPARE(steps, (records + 24) / 25);
        QTEST(int(run.PERCENTPROGRESS), "percent");
        QTEST(run.percentText, "text");
        QCOMPARE(int(run.PROGRESS_THERMOMETER), int(run.PERCENTPROGRESS));
        // The window is redrawn once for each percent gained and not for each record: 24 times for
        // 120 records.
        QCOMPARE(redraws, int(run.PERCENTPROGRESS));
        QCOMPARE(run.RECORDSPROCESSED, records);
        run.finish();
        QVERIFY(run.completed());
        run.PROCEDURERETURN();
        QCOMPARE(rpt::TESSARY_USED, 0);
        QVERIFY(!TESSARY.isOpen());
        QCOMPARE(GLOBALRESPONSE, RequestCompleted);
    }

    void nothingToPrintWritesNoFile_data()
    {
        QTest::addColumn<std::vector<Fill>>("entries");
        QTest::newRow("empty collection") << std::vector<Fill>{};
        // titled() sets no value, and the value report leaves out entries without one, so this
        // collection has an entry and still nothing to print.
        QTest::newRow("no value passes") << std::vector<Fill>{titled(QStringLiteral("Batman"))};
    }

    void nothingToPrintWritesNoFile()
    {
        QFETCH(std::vector<Fill>, entries);
        makeCollection(entries);
        const rpt::ReportEntry* entry = rpt::findReport(u"short-value");
        QVERIFY(entry);
        QString error;
        auto report = entry->make({}, error);
        const QString pdf = dir_.filePath(QStringLiteral("none.pdf"));
        const rpt::PdfResult result = rpt::runReportToPdf(*report, pdf);
        QVERIFY(!result.written);
        // The reason comes back in the result. The empty message list checked below shows that no
        // window was opened for it.
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!QFile::exists(pdf));
        // The early end must give back the file like a complete run does.
        QCOMPARE(rpt::TESSARY_USED, 0);
        QVERIFY(!TESSARY.isOpen());
        QVERIFY(scripted_->messages().empty());
    }

    void shortReportLayout()
    {
        // Entered against the title order, so that the order on the page shows the sort and not
        // the order of entry.
        makeCollection({titled(QStringLiteral("Batman"), QStringLiteral("DC")),
                        titled(QStringLiteral("Avengers"), QStringLiteral("Marvel"))});
        const rt::PageQueue pages = pagesOf(QStringLiteral("short-title"));
        QCOMPARE(pages.records(), 1);
        const DrawnPage page = drawnPage(pages, 0);
        // Title line: header band at (1.0, 0.6), title at 0.656, caption at 4.219.
        const DrawnText* title = page.first(QStringLiteral("Quirlane sorted by -"));
        QVERIFY(title);
        QVERIFY(near(title->at.x(), 1.656));
        // Texts are recorded at their baseline, which depends on the font, so the height is
        // checked against a span: 0.84 to 1.246 in.
        QVERIFY(title->at.y() > 0.84 && title->at.y() < 0.84 + 0.406);
        QVERIFY(title->bold && title->italic);
        QVERIFY2(near(title->pointSize, 16, 0.1), qPrintable(QString::number(title->pointSize)));
        QCOMPARE(title->color, QColor(128, 0, 0));
        // find() keeps the drawing order, so the title line's caption comes first and the column
        // heading second.
        const std::vector<DrawnText> captions = page.find(QStringLiteral("Comic"));
        QCOMPARE(captions.size(), size_t(2)); // the title line's and the heading
        QVERIFY(near(captions[0].at.x(), 1.0 + 4.219));
        QVERIFY(near(captions[1].at.x(), 1.0 + 0.052));
        QVERIFY(near(captions[1].pointSize, 9, 0.1) && captions[1].bold);
        const DrawnText* publisher = page.first(QStringLiteral("Publisher"));
        QVERIFY(publisher && near(publisher->at.x(), 1.0 + 3.354));
        // Entries in title order, the title bold, the publisher regular.
        const DrawnText* avengers = page.first(QStringLiteral("Avengers"));
        const DrawnText* batman = page.first(QStringLiteral("Batman"));
        QVERIFY(avengers && batman);
        QVERIFY(near(avengers->at.x(), 1.052) && avengers->bold);
        // Both baselines lie at the same place in their bands, so their distance is the height of
        // one band.
        QVERIFY(near(batman->at.y() - avengers->at.y(), 0.240));
        QVERIFY(avengers->at.y() > 2.052 && avengers->at.y() < 2.052 + 0.2);
        const DrawnText* marvel = page.first(QStringLiteral("Marvel"));
        QVERIFY(marvel && near(marvel->at.x(), 1.0 + 3.354) && !marvel->bold);
        QVERIFY(near(marvel->at.y(), avengers->at.y()));
        // The yellow heading box and a rule above each entry.
        QVERIFY(std::any_of(page.rects.begin(), page.rects.end(), [](const QRectF& r) {
            return near(r.left(), 1.021) && near(r.top(), 1.402) && near(r.width(), 5.979);
        }));
        // One rule for each of the two entries. Counting by length leaves out other lines of the
        // page.
        QCOMPARE(std::count_if(page.lines.begin(), page.lines.end(),
                               [](const QLineF& l) { return near(l.length(), 5.979, 0.02); }),
                 2);
        QVERIFY(std::any_of(page.lines.begin(), page.lines.end(), [](const QLineF& l) {
            return near(l.y1(), 2.010) && near(l.x1(), 1.0);
        }));
        // The footer.
        const DrawnText* pageText = page.first(QStringLiteral("Page #"));
        QVERIFY(pageText && near(pageText->at.x(), 1.0 + 5.177));
        const DrawnText* number = page.first(QStringLiteral("1"));
        // The page number must lie within its box, which is 0.375 in wide and starts 5.552 in from
        // the margin.
        QVERIFY(number && number->at.x() > 1.0 + 5.552 && number->at.x() < 1.0 + 5.927);
    }

    void twoRowMembers_data()
    {
        // For each member: the field it sorts by, printed at the left of row 1, the text to the
        // right of it, and the heading of the sort column.
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("sortText");
        QTest::addColumn<QString>("rightText");
        QTest::addColumn<QString>("heading");
        QTest::newRow("series") << "short-series"
                                << "Main Line"
                                << "Superhero"
                                << "Series";
        QTest::newRow("custom1") << "short-custom1"
                                 << "Signed"
                                 << "Superhero"
                                 << "Custom1";
        QTest::newRow("buy date") << "short-buy-date"
                                  << "01/01/2000"
                                  << "Shop"
                                  << "Buy Date";
        QTest::newRow("value") << "short-value"
                               << "$1,234.50"
                               << "$99.00"
                               << "Value";
    }

    void twoRowMembers()
    {
        QFETCH(QString, report);
        QFETCH(QString, sortText);
        QFETCH(QString, rightText);
        QFETCH(QString, heading);
        // One entry carries the fields of all four members, so the same collection serves each row
        // of the table. A member shows its own two of them beside title and publisher.
        makeCollection({[](Record& r) {
            titled(QStringLiteral("Batman"), QStringLiteral("DC"))(r);
            r.LOCATION = QStringLiteral("Main Line");
            r.CUSTOM1 = QStringLiteral("Signed");
            // The date is kept as a day number in a text field; 72687 has to print as 01/01/2000.
            r.LENDDATE = QString::number(72687);
            r.LENTTO = QStringLiteral("Shop");
            // Amounts are given in cents: 123450 prints as $1,234.50 and the 9900 below as $99.00.
            r.VALUE = *rt::Decimal::fromCents(123450);
            r.BUYPRICE = *rt::Decimal::fromCents(9900);
        }});
        const rt::PageQueue pages = pagesOf(report);
        QCOMPARE(pages.records(), 1);
        const DrawnPage page = drawnPage(pages, 0);
        const DrawnText* sort = page.first(sortText);
        QVERIFY2(sort, qPrintable(sortText));
        // The left column starts at a slightly different place from member to member, 0.052 or
        // 0.063 in from the margin, so a bound is enough here.
        QVERIFY(sort->at.x() < 1.1);
        const DrawnText* right = page.first(rightText);
        QVERIFY2(right, qPrintable(rightText));
        QVERIFY(near(right->at.x(), 1.0 + 3.344));
        // Row 2: title and publisher, 0.229 in below row 1 or so.
        const DrawnText* title = page.first(QStringLiteral("Batman"));
        const DrawnText* dc = page.first(QStringLiteral("DC"));
        QVERIFY(title && dc);
        QVERIFY(near(title->at.x(), 1.063) && !title->bold);
        QVERIFY(near(dc->at.x(), 1.0 + 3.344));
        // Measured between the baselines of the two rows, whose fonts differ, so the distance is
        // given some room.
        QVERIFY(title->at.y() - sort->at.y() > 0.19 && title->at.y() - sort->at.y() < 0.24);
        // Once in the title line, as the name of the sort order, and once as the column heading.
        QCOMPARE(page.find(heading).size(), size_t(2));
        QVERIFY(page.first(QStringLiteral("Comic")) && page.first(QStringLiteral("Publisher")));
    }

    void valueTotals()
    {
        const auto entry = [](const QString& title, qint64 value, qint64 price) {
            return Fill([=](Record& r) {
                titled(title)(r);
                r.VALUE = *rt::Decimal::fromCents(value);
                r.BUYPRICE = *rt::Decimal::fromCents(price);
            });
        };
        // The entry without a value is left out, and its price with it: the values add up to 1000
        // + 250 = 1250 cents, $12.50, and the prices to 100 + 200 = 300 cents, $3.00. Had its 500
        // been counted, the prices would come to $8.00.
        makeCollection({entry(QStringLiteral("Ten"), 1000, 100),
                        entry(QStringLiteral("Zero"), 0, 500),
                        entry(QStringLiteral("Two fifty"), 250, 200)});
        const rt::PageQueue pages = pagesOf(QStringLiteral("short-value"));
        QCOMPARE(pages.records(), 1);
        const DrawnPage page = drawnPage(pages, 0);
        QVERIFY(page.first(QStringLiteral("Ten")) && page.first(QStringLiteral("Two fifty")));
        QVERIFY(!page.first(QStringLiteral("Zero")));
        const DrawnText* label = page.first(QStringLiteral("Total Value of Collection:"));
        QVERIFY(label && near(label->at.x(), 1.0 + 3.521));
        const DrawnText* total = page.first(QStringLiteral("$12.50"));
        // The sum stands on the same line as its label, in bold, and within the figure's box
        // checked next.
        QVERIFY(total && total->bold && near(total->at.y(), label->at.y()));
        QVERIFY(total->at.x() > 1.0 + 5.021 && total->at.x() < 1.0 + 5.636);
        const DrawnText* price = page.first(QStringLiteral("$3.00"));
        QVERIFY(price);
        QVERIFY(page.first(QStringLiteral("Total Purchase Price of Collection:")));
        // The value sorts the entries: $2.50 before $10.00.
        QVERIFY(page.first(QStringLiteral("$2.50"))->at.y() <
                page.first(QStringLiteral("$10.00"))->at.y());
    }

    void valueTotalsNeverOverlap_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("price");
        const qint64 bound = rt::Decimal::maxCents;
        // Every record a collection can hold (positions up to 2^31 - 1) at the bound.
        const qint64 largest = qint64(std::numeric_limits<qint32>::max()) * bound;
        QTest::newRow("ordinary") << qint64(1250) << qint64(300);
        // In cents, so these are $10,000.00 and $20,000.00.
        QTest::newRow("from $10,000") << qint64(1'000'000) << qint64(2'000'000);
        // 15 * 9,999,999 is 149,999,985 cents, or $1,499,999.85, the sum
        // valueReportTotalsAtTheBound() reaches with real entries.
        QTest::newRow("fifteen at the bound") << 15 * bound << 15 * bound;
        QTest::newRow("largest") << largest << largest;
        // The sign is printed as well, so the negative sums need the most room.
        QTest::newRow("most negative") << -largest << -largest;
        QTest::newRow("largest value, small price") << largest << qint64(100);
    }

    void valueTotalsNeverOverlap()
    {
        QFETCH(qint64, value);
        QFETCH(qint64, price);
        // No collection is written here, as the largest sums would need some two thousand million
        // entries. The closing band is printed on its own, and the report serves only to give the
        // layout.
        const rpt::ShortReport report(*rpt::findShortMember(u"JUSTVALUEREPORT"));
        rt::PageQueue pages;
        rt::ReportEngine engine;
        engine.begin(report.layout(), pages);
        // valueTotalsBand() works with the engine, so it is called after begin() has given the
        // engine its layout.
        engine.printBand(rpt::valueTotalsBand(engine, value, price));
        engine.end();
        checkTotals(pages, value, price);
    }

    // Fifteen entries at $99,999.99, through the report.
    void valueReportTotalsAtTheBound()
    {
        // The sums are built up by the report's own scan here, whereas valueTotalsNeverOverlap()
        // hands them to the band ready-made.
        const std::vector<Fill> entries(15, [](Record& r) {
            titled(QStringLiteral("Batman"))(r);
            r.VALUE = *rt::Decimal::fromCents(rt::Decimal::maxCents);
            r.BUYPRICE = *rt::Decimal::fromCents(rt::Decimal::maxCents);
        });
        makeCollection(entries);
        checkTotals(pagesOf(QStringLiteral("short-value")), 15 * rt::Decimal::maxCents,
                    15 * rt::Decimal::maxCents);
    }

    // The amounts of the full report's right-hand column print whole at the bound.
    void fullReportAmountsPrintWhole_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<qint64>("cents");
        // The amounts are negative at the bound because the sign makes the text longer than that
        // of the positive amount.
        QTest::newRow("value") << int(Record::VALUE_FIELD) << -rt::Decimal::maxCents;
        QTest::newRow("buy price") << int(Record::BUYPRICE_FIELD) << -rt::Decimal::maxCents;
        QTest::newRow("value, positive") << int(Record::VALUE_FIELD) << rt::Decimal::maxCents;
    }

    void fullReportAmountsPrintWhole()
    {
        QFETCH(int, field);
        QFETCH(qint64, cents);
        // Each call writes a new collection with a single entry and prints it, so the two calls
        // below do not depend on which is made first.
        const auto page = [&](qint64 amount) {
            makeCollection({[&](Record& r) {
                shortTexts(r);
                (field == Record::VALUE_FIELD ? r.VALUE : r.BUYPRICE) =
                    *rt::Decimal::fromCents(amount);
            }});
            return support::renderPage(pagesOf(QStringLiteral("full")), 0, dpi);
        };
        // The two pages differ in nothing but the amount, so the pixels that changed are its ink.
        // Its width is compared with the same text printed with room around it; a cut amount would
        // be narrower.
        const QRectF drawn = support::differenceBounds(page(0), page(cents), dpi);
        QVERIFY(near(drawn.width(), inkWidthAlone(rpt::printedAmount(cents), rpt::arial(9)),
                     2.0 / dpi));
        // The amounts are right-aligned, so the last digit ends at the box's edge, 6.938 in from
        // the left of the paper.
        QVERIFY(near(drawn.right(), 1.0 + 5.938, 0.03));
    }

    void renamedCaptions()
    {
        // The names are longer than their captions may be, except for "Book". "Publishing House"
        // is cut to 9 characters, "Publishin", and "Publication Date Exact" to 15, "Publication
        // Dat".
        QVERIFY(
            rt::putIni(captionSection(1), captionKey(1), QStringLiteral("Book"), settingsFileName));
        QVERIFY(rt::putIni(captionSection(3), captionKey(3), QStringLiteral("Publishing House"),
                           settingsFileName));
        QVERIFY(rt::putIni(captionSection(10), captionKey(10),
                           QStringLiteral("Publication Date Exact"), settingsFileName));
        // The reports use the captions held in memory, so the changed settings have no effect
        // until they are read again.
        readCaptions();
        makeCollection({[](Record& r) {
            titled(QStringLiteral("Batman"))(r);
            r.COPYDATE = QStringLiteral("1/1940");
        }});
        const DrawnPage title = drawnPage(pagesOf(QStringLiteral("short-title")), 0);
        // The caption of the title appears in the title line and as a heading, that of the
        // publisher as a heading only, hence two and one.
        QCOMPARE(title.find(QStringLiteral("Book")).size(), size_t(2));
        QCOMPARE(title.find(QStringLiteral("Publishin")).size(), size_t(1));
        const DrawnPage date = drawnPage(pagesOf(QStringLiteral("short-issue-date")), 0);
        QCOMPARE(date.find(QStringLiteral("Publication Dat")).size(), size_t(2));
        // Menu texts are put together from the same cut captions.
        QCOMPARE(rpt::findReport(u"short-issue-date")->menuText(),
                 QStringLiteral("Print Sorted by Publication Dat - Short Report"));
        // The captions are global and init() does not read them again, so the defaults are
        // restored here for the tests that follow.
        support::writeSettings(QByteArray());
        readCaptions();
    }

    // A layout added without its row in the report list is never run.
    void everyLayoutHasARow()
    {
        QStringList procedures;
        // The names are collected from the tables that define the layouts, so a new member or
        // label sheet is covered without a change here.
        for (const rpt::ShortMember& m : rpt::shortMembers())
            procedures << QString::fromUtf16(m.procedure);
        for (const LabelSheet& sheet : labelSheets())
            procedures << QLatin1String(sheet.procedure);
        for (const QString& procedure : procedures) {
            const rpt::ReportEntry* entry = rpt::findReport(procedure);
            // A row must be complete: a function that makes the report, a command name and a place
            // in a menu. The message names the procedure whose row is not.
            QVERIFY2(entry && entry->make && !entry->command.isEmpty() &&
                         entry->menu != rpt::ReportMenu::None,
                     qPrintable(procedure));
        }
    }

    void sortOrderIgnoresCase()
    {
        const auto entry = [](const QString& title, const QString& category) {
            return Fill([=](Record& r) {
                titled(title)(r);
                r.CATEGORY = category;
            });
        };
        // The three spellings of "hero" count as one category, and within it the titles decide:
        // Alpha, Beta, Zed. Were the case compared, "Hero" would sort before "hero" and Zed would
        // come before Beta. "Funny" puts Mid first either way.
        makeCollection({entry(QStringLiteral("Zed"), QStringLiteral("Hero")),
                        entry(QStringLiteral("Beta"), QStringLiteral("hero")),
                        entry(QStringLiteral("Mid"), QStringLiteral("Funny")),
                        entry(QStringLiteral("Alpha"), QStringLiteral("HERO")),
                        entry(QStringLiteral("Gone"), QStringLiteral("Hero")),
                        entry(QStringLiteral("Blank"), QString())});
        // A deleted entry and one with a blank sort field are left out.
        QVERIFY(TESSARY.open());
        QVERIFY(TESSARY.set());
        while (TESSARY.next())
            if (MOV.TITLE.str() == u"Gone") {
                // The entry is only marked and stays in the file, so it is up to the report to
                // skip it.
                MOV.DELETED = 1;
                QVERIFY(TESSARY.put());
            }
        QVERIFY(TESSARY.close());
        const DrawnPage page = drawnPage(pagesOf(QStringLiteral("short-category")), 0);
        QStringList titles;
        // The category starts at the same x as the title below it; the title is told apart by not
        // being bold.
        for (const DrawnText& t : page.texts)
            if (near(t.at.x(), 1.052) && !t.bold && t.at.y() > 2.0)
                titles << t.text;
        QCOMPARE(titles, (QStringList{QStringLiteral("Mid"), QStringLiteral("Alpha"),
                                      QStringLiteral("Beta"), QStringLiteral("Zed")}));
        // Blank was left out for its empty category and not for another reason: the title list,
        // which does not sort by category, prints it.
        QVERIFY(drawnPage(pagesOf(QStringLiteral("title-list")), 0).first(QStringLiteral("Blank")));
    }

    void titleWidths()
    {
        // A hundred characters without a blank. A break inside it loses nothing, so the lines are
        // joined with nothing between them.
        const QString title = QString(QStringLiteral("0123456789")).repeated(10);
        makeCollection({titled(title)});
        QCOMPARE(joined(titleLines(drawnPage(pagesOf(QStringLiteral("title-list")), 0))), title);
        for (const char* report : {"short-title", "full", "story"}) {
            const DrawnPage page = drawnPage(pagesOf(QString::fromLatin1(report)), 0);
            // These reports shorten the title before drawing it. first() compares whole texts, so
            // finding the first 45 characters shows that exactly those were drawn.
            QVERIFY2(page.first(title.left(45)), report);
            QVERIFY2(!page.first(title), report);
        }
    }

    void longTextsStayInTheirBoxes_data()
    {
        using R = Record;
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("field");
        QTest::addColumn<QRectF>("box"); // on the paper, inches
        QTest::addColumn<bool>("right");
        // Boxes of a natural height are taken 0.2 in high.
        const auto at = [](QPointF origin, qreal x, qreal y, qreal width, qreal height = 0.2) {
            return QRectF(origin.x() + x, origin.y() + y, width, height);
        };
        // The two origins differ because the full report's entries start half an inch lower.
        const QPointF sorted(1.0, 2.0); // the detail area of the short reports
        const QPointF full(1.0, 2.5);
        const auto row = [](const char* name, const char* report, int field, const QRectF& box,
                            bool right = false, const QStringList& options = {}) {
            QTest::newRow(name) << QString::fromLatin1(report) << options << field << box << right;
        };
        // The row names follow the captions the user sees, while the constants follow the record's
        // own field names. The two often differ: the series is kept in LOCATION_FIELD, the writer
        // in ENGINEER_FIELD and the editor in PRODUCER_FIELD.
        row("short title: title", "short-title", R::TITLE_FIELD, at(sorted, 0.052, 0.052, 3.271));
        row("short title: publisher", "short-title", R::ARTIST_FIELD,
            at(sorted, 3.354, 0.052, 2.688));
        row("short publisher: title", "short-publisher", R::TITLE_FIELD,
            at(sorted, 2.740, 0.052, 3.167));
        row("short group: group", "short-group", R::MEDIA_FIELD, at(sorted, 0.063, 0.052, 3.146));
        row("short issue date: issue date", "short-issue-date", R::COPYDATE_FIELD,
            at(sorted, 0.063, 0.052, 3.146));
        row("short edition: category", "short-edition", R::CATEGORY_FIELD,
            at(sorted, 3.344, 0.052, 2.5));
        row("short category: category", "short-category", R::CATEGORY_FIELD,
            at(sorted, 0.052, 0.073, 3.146));
        row("short series: title", "short-series", R::TITLE_FIELD, at(sorted, 0.063, 0.281, 3.146));
        row("short series: publisher", "short-series", R::ARTIST_FIELD,
            at(sorted, 3.344, 0.281, 2.688));
        row("short buy date: location", "short-buy-date", R::LENTTO_FIELD,
            at(sorted, 3.344, 0.083, 2.531));
        row("full: title", "full", R::TITLE_FIELD, at(full, 0.063, 0.073, 2.417));
        row("full: publisher", "full", R::ARTIST_FIELD, at(full, 2.583, 0.073, 2.146));
        row("full: category", "full", R::CATEGORY_FIELD, at(full, 0.063, 0.250, 2.406));
        row("full: artist", "full", R::LABEL_FIELD, at(full, 2.583, 0.250, 2.135));
        // True marks a right-aligned box, whose text loses its beginning instead of its end.
        row("full: writer", "full", R::ENGINEER_FIELD, at(full, 4.844, 0.250, 1.094), true);
        row("full: series", "full", R::LOCATION_FIELD, at(full, 0.063, 0.427, 2.417));
        row("full: group", "full", R::MEDIA_FIELD, at(full, 2.583, 0.427, 1.813));
        row("full: edition", "full", R::RATING_FIELD, at(full, 4.563, 0.417, 1.375), true);
        row("full: condition", "full", R::CONDITION_FIELD, at(full, 0.063, 0.594, 2.396));
        row("full: custom1", "full", R::CUSTOM1_FIELD, at(full, 2.583, 0.594, 1.823));
        row("full: editor", "full", R::PRODUCER_FIELD, at(full, 4.500, 0.594, 1.438), true);
        row("full: issue date", "full", R::COPYDATE_FIELD, at(full, 0.063, 0.760, 2.396));
        row("full: custom2", "full", R::CUSTOM2_FIELD, at(full, 2.583, 0.771, 1.844));
        row("full: issue number", "full", R::LENGTH_FIELD, at(full, 4.552, 0.927, 1.386), true);
        row("story: title", "story", R::TITLE_FIELD, at(sorted, 0.052, 0.052, 3.271, 0.208));
        row("story: publisher", "story", R::ARTIST_FIELD, at(sorted, 3.354, 0.052, 2.635, 0.208));
        // The summary has no fixed sort order, so the field to group by is passed as an option.
        row("summary: category", "summary", R::CATEGORY_FIELD, at(sorted, 0.063, 0.052, 4.85),
            false, {QStringLiteral("--by"), QStringLiteral("category")});
        const QPointF custom(1.0, 1.0);
        const QRectF value = at(custom, 1.500, 0.063, 2.656, 0.167);
        // The argument names the field to print; the sort stays on the title for each row. One
        // printed field means that the value's box is the same in all four rows.
        const auto sortedBy = [](const char* fields) {
            return QStringList{QStringLiteral("--fields"), QString::fromLatin1(fields),
                               QStringLiteral("--sort"), QStringLiteral("Comic")};
        };
        row("custom: title", "custom", R::TITLE_FIELD, value, false, sortedBy("Comic"));
        row("custom: publisher", "custom", R::ARTIST_FIELD, value, false, sortedBy("Publisher"));
        row("custom: group", "custom", R::MEDIA_FIELD, value, false, sortedBy("Group"));
        row("custom: editor", "custom", R::PRODUCER_FIELD, value, false, sortedBy("Editor"));
        // The origin is the corner of the first label on the sheet, where the single entry is
        // printed. This box starts at 0.150 + 0.073 = 0.223 in from the paper's edge.
        row("labels 5160: title", "labels-5160", R::TITLE_FIELD,
            at(QPointF(0.150, 0.500), 0.073, 0.135, 2.458, 0.198));
        row("labels 5160: publisher", "labels-5160", R::ARTIST_FIELD,
            at(QPointF(0.150, 0.500), 0.073, 0.365, 2.490, 0.198));
        row("labels 5066: issue number", "labels-5066", R::LENGTH_FIELD,
            at(QPointF(0.750, 0.670), 0.781, 0.344, 2.083, 0.188), true);
        row("cards 5315: title", "labels-5315", R::TITLE_FIELD,
            at(QPointF(0.250 + 0.021, 0.250), 0.302, 0.302, 3.708, 0.177));
        row("labels 5167: publisher", "labels-5167", R::ARTIST_FIELD,
            at(QPointF(0.280, 0.500), 0.083, 0.281, 1.573, 0.188));
    }

    // One entry whose field holds wide letters, against the same entry with a
    // short text there: what differs lies in the field's box, and reaches
    // the box's edge where the text is cut (a right-aligned text keeps its end).
    void longTextsStayInTheirBoxes()
    {
        QFETCH(QString, report);
        QFETCH(QStringList, options);
        QFETCH(int, field);
        QFETCH(QRectF, box);
        QFETCH(bool, right);
        const auto page = [&](const QString& text) {
            // The short texts go in first and the tested field after them, so the two pages are
            // alike in the other fields.
            makeCollection({[&](Record& r) {
                shortTexts(r);
                r.setText(field, text);
            }});
            QString error;
            auto procedure = rpt::findReport(report)->make(options, error);
            // The lambda returns an image, so QVERIFY, which returns without a value, cannot be
            // used in it. Options a report refuses are a mistake in the table, and the message
            // says which.
            if (!procedure)
                qFatal("%s", qPrintable(error));
            const rt::PageQueue pages = pagesOf(*procedure);
            // An entry that does not come out on exactly one page gives a null image, which is
            // checked before the comparison.
            return pages.records() == 1 ? support::renderPage(pages, 0, dpi) : QImage();
        };
        const QImage plain = page(QStringLiteral("I"));
        // A hundred of the widest letters are too much for each box in the table, so the text has
        // to be cut.
        const QImage wide = page(QString(100, u'W'));
        QVERIFY(!plain.isNull() && !wide.isNull());
        // Pixels equal on both pages drop out, so neighbouring texts, rules and headings do not
        // count.
        const QRectF drawn = support::differenceBounds(plain, wide, dpi);
        QVERIFY(!drawn.isNull());
        const QString where = QStringLiteral("drawn %1 to %2, box %3 to %4")
                                  .arg(drawn.left())
                                  .arg(drawn.right())
                                  .arg(box.left())
                                  .arg(box.right());
        // The edges may spill over by a pixel and a half, 0.01 in, as smoothed letters do.
        QVERIFY2(drawn.left() >= box.left() - pixel && drawn.right() <= box.right() + pixel,
                 qPrintable(where));
        QVERIFY2(drawn.top() >= box.top() - pixel && drawn.bottom() <= box.bottom() + pixel,
                 qPrintable(where));
        // Filled to the edge it is cut at, and to its end when right-aligned.
        QVERIFY2(right ? drawn.left() <= box.left() + 0.03 : drawn.right() >= box.right() - 0.03,
                 qPrintable(where));
        if (right)
            QVERIFY2(drawn.right() >= box.right() - 0.03, qPrintable(where));
    }

    // A title too wide for the title list's box wraps inside it, whole; the
    // band grows by the lines added and the next entry starts below.
    void titleListWrapsLongTitles()
    {
        // Ten words of nine letters with their blanks make 100 characters, 99 after trimming, and
        // the Z brings it back to 100. It also marks the end: the last line ends in Z, a line
        // broken between words in W.
        const QString title = QStringLiteral("WMWMWMWMW ").repeated(10).trimmed() + u'Z';
        QCOMPARE(title.size(), 100);
        // The first letters put the long title between the two short ones, so the entries before
        // and after it show where its band begins and ends.
        makeCollection(
            {titled(QStringLiteral("Alpha")), titled(title), titled(QStringLiteral("Zorro"))});
        const rt::PageQueue pages = pagesOf(QStringLiteral("title-list"));
        QCOMPARE(pages.records(), 1);
        const std::vector<DrawnText> lines = titleLines(drawnPage(pages, 0));
        // Alpha, at least two lines of the long title, and Zorro.
        QVERIFY(lines.size() >= 4);
        QCOMPARE(lines.front().text, QStringLiteral("Alpha"));
        QCOMPARE(lines.back().text, QStringLiteral("Zorro"));
        const std::vector<DrawnText> wrapped(lines.begin() + 1, lines.end() - 1);
        QVERIFY(wrapped.size() >= 2);
        // The blank at a break is not drawn, so one is put back between the lines; simplified()
        // removes a second one in case the line kept its own.
        QCOMPARE(joined(wrapped, QStringLiteral(" ")).simplified(), title);
        const qreal lineHeight = wrapped[1].at.y() - wrapped[0].at.y();
        QVERIFY(lineHeight > 0.13 && lineHeight < 0.2);
        for (std::size_t i = 0; i < wrapped.size(); ++i) {
            // Broken between words, one line below the other.
            QVERIFY2(wrapped[i].text.trimmed().endsWith(u'W') || i + 1 == wrapped.size(),
                     qPrintable(wrapped[i].text));
            QVERIFY(near(wrapped[i].at.y() - wrapped[0].at.y(), qreal(i) * lineHeight, 0.002));
        }
        // Nothing of the lines right of the box.
        const QImage image = support::renderPage(pages, 0, dpi);
        // The strip starts at the box's right edge, 1.052 + 5.865 = 6.917 in, plus the slack for
        // smoothing, and must hold no dark pixel at the height of any wrapped line.
        for (const DrawnText& line : wrapped)
            QCOMPARE(support::darkPixels(
                         image, QRectF(1.052 + 5.865 + pixel, line.at.y() - 0.13, 1.5, 0.17), dpi),
                     0);
        // An ordinary title keeps the band's 0.302 in; the wrapped one adds its lines.
        QVERIFY(near(wrapped[0].at.y() - lines.front().at.y(), 0.302));
        // The band grows by one line height for each line after the first. With three lines of
        // 0.15 in, for instance, Zorro would follow 0.302 + 2 * 0.15 = 0.602 in below the first
        // line.
        QVERIFY(near(lines.back().at.y() - wrapped[0].at.y(),
                     0.302 + qreal(wrapped.size() - 1) * lineHeight, 0.003));
    }

    void pageBreaks_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QList<int>>("perPage");
        // 8 in of detail area: 26 bands of 0.302 in, 33 of 0.240 in, 17 of 0.469 in.
        QTest::newRow("title list") << "title-list" << 60 << QList<int>{26, 26, 8};
        QTest::newRow("short title") << "short-title" << 34 << QList<int>{33, 1};
        // 17 bands of 0.469 in take 7.973 in of the 8, so a slightly higher band would already
        // change this count.
        QTest::newRow("two rows") << "short-category" << 18 << QList<int>{17, 1};
    }

    void pageBreaks()
    {
        QFETCH(QString, report);
        QFETCH(int, entries);
        QFETCH(QList<int>, perPage);
        makeCollection(entries);
        const rt::PageQueue pages = pagesOf(report);
        QCOMPARE(pages.records(), perPage.size());
        for (int p = 0; p < pages.records(); ++p) {
            const DrawnPage page = drawnPage(pages, p);
            // The titles made by makeCollection(int) start with "Title " and a number, so counting
            // the prefix counts the entries on the page.
            QCOMPARE(page.count(QStringLiteral("Title ")), perPage[p]);
            QVERIFY(page.first(QString::number(p + 1)));
        }
        // A range keeps only its pages; their numbers stay.
        const rt::PageQueue second = pagesOf(report, 2, 2);
        QCOMPARE(second.records(), 1);
        // Compared with the second page of the full run, so the pages before the range must still
        // be laid out, though they are not kept.
        QCOMPARE(drawnPage(second, 0).count(QStringLiteral("Title ")), perPage[1]);
        QVERIFY(drawnPage(second, 0).first(QStringLiteral("2")));
    }

    void growingStory()
    {
        QString story;
        // The words are numbered so that a lost, doubled or swapped one shows in the comparison.
        for (int i = 0; i < 300; ++i)
            story += QStringLiteral("word%1 ").arg(i);
        makeCollection({[&](Record& r) {
                            titled(QStringLiteral("Alpha"))(r);
                            r.SONGS = story.trimmed();
                            r.CONTENTS = QStringLiteral("history text");
                        },
                        titled(QStringLiteral("Beta"))});
        const DrawnPage page = drawnPage(pagesOf(QStringLiteral("full")), 0);
        // Every word printed, wrapped inside the block's 5.615 in.
        QString printed;
        qreal lastStoryLine = 0;
        for (const DrawnText& t : page.texts)
            if (t.text.startsWith(QStringLiteral("word"))) {
                // Each line is recorded as a text of its own without the blank at its break, so
                // one is added. Both sides are simplified before they are compared.
                printed += t.text + u' ';
                // The 0.001 in allows for rounding in the recorded position.
                QVERIFY(t.at.x() >= 1.0 + 0.208 - 0.001);
                lastStoryLine = std::max(lastStoryLine, t.at.y());
            }
        QCOMPARE(printed.simplified(), story.simplified());
        QVERIFY(page.count(QStringLiteral("word")) > 10);
        // History heading and text moved down below the story; the next entry follows.
        const DrawnText* history = page.first(QStringLiteral("History:"));
        const DrawnText* text = page.first(QStringLiteral("history text"));
        const DrawnText* beta = page.first(QStringLiteral("Beta"));
        QVERIFY(history && text && beta);
        // The story has no fixed height, so what comes after it is checked by its order down the
        // page and not by fixed positions.
        QVERIFY(history->at.y() > lastStoryLine);
        QVERIFY(text->at.y() > history->at.y());
        QVERIFY(beta->at.y() > text->at.y());
        // An entry with neither story nor history keeps its declared 1.583 in.
        const std::vector<DrawnText> betaRow = page.find(QStringLiteral("Beta"));
        QCOMPARE(betaRow.size(), size_t(1));
    }

    void storyLongerThanAPage()
    {
        QString story;
        // Adds whole words until the length is reached: the story ends at 4991 characters after
        // trimming, the history below at 2989.
        for (int i = 0; story.size() < 4990; ++i)
            story += QStringLiteral("w%1 ").arg(i);
        QString history;
        for (int i = 0; history.size() < 2990; ++i)
            history += QStringLiteral("h%1 ").arg(i);
        makeCollection({[&](Record& r) {
            titled(QStringLiteral("Alpha"))(r);
            r.SONGS = story.trimmed();
            r.CONTENTS = history.trimmed();
        }});
        const rt::PageQueue pages = pagesOf(QStringLiteral("full"));
        QVERIFY(pages.records() >= 2);
        QString storyPrinted, historyPrinted;
        for (int p = 0; p < pages.records(); ++p) {
            const DrawnPage page = drawnPage(pages, p);
            for (const DrawnText& t : page.texts) {
                // The digit after the letter tells the made-up words from headings and other texts
                // that begin with the same letter.
                if (t.text.startsWith(u'w') && t.text.size() > 1 && t.text.at(1).isDigit())
                    storyPrinted += t.text + u' ';
                else if (t.text.startsWith(u'h') && t.text.size() > 1 && t.text.at(1).isDigit())
                    historyPrinted += t.text + u' ';
                else
                    continue;
                // Inside the detail area of 2.5 in to 9.698 in on every page.
                QVERIFY(t.at.y() > 2.5 && t.at.y() < 2.5 + 7.198);
            }
        }
        // The lines were gathered page by page, so equal texts mean that nothing was lost,
        // repeated or put out of order at a page break.
        QCOMPARE(storyPrinted.simplified(), story.simplified());
        QCOMPARE(historyPrinted.simplified(), history.simplified());
    }

    void readErrorInTheScan()
    {
        makeCollection(60);
        // The 30th read fails as a damaged file would.
        rpt::ReportRun::setViewFactory([](rt::KeyedFile& file) {
            struct Failing : rpt::ProcessView
            {
                using rpt::ProcessView::ProcessView;
                // The count belongs to the view, and the factory makes a new view for each run, so
                // the second run below fails at its 30th read as well.
                int reads = 0;
                rt::Result next() override
                {
                    if (++reads == 30) {
                        // The error is set first, because the result returned after it is taken
                        // from the current error.
                        rt::setFileError(QStringLiteral("database disk image is malformed"),
                                         QStringLiteral("11"));
                        return rt::Result::current();
                    }
                    return rpt::ProcessView::next();
                }
            };
            return std::make_unique<Failing>(file);
        });
        const rt::PageQueue pages = pagesOf(QStringLiteral("short-title"));
        QCOMPARE(scripted_->messages().size(), size_t(1));
        QVERIFY(scripted_->messages()[0].text.contains(QStringLiteral("Tessary")));
        // The entries read before it are printed.
        QCOMPARE(pages.records(), 1);
        // The 30th read fails, so 29 entries were read, and they fit on one page of 33.
        QCOMPARE(drawnPage(pages, 0).count(QStringLiteral("Title ")), 29);
        QCOMPARE(rpt::TESSARY_USED, 0);
        // Without a preview nothing is written.
        scripted_->reset();
        // The factory is still in place, so the run to a PDF meets the same error. It has to fail
        // as a whole, where the run above kept its pages.
        const QString pdf = dir_.filePath(QStringLiteral("failed.pdf"));
        const rpt::PdfResult result =
            rpt::runReportToPdf(*make(QStringLiteral("short-title")), pdf);
        QVERIFY(!result.written);
        QVERIFY(!QFile::exists(pdf));
        // The PDF's unfinished file must be gone too. A name that starts with a dot is left out of
        // a listing unless hidden files are asked for.
        QVERIFY(QDir(dir_.path())
                    .entryList(QStringList{QStringLiteral("*.part")}, QDir::Hidden | QDir::Files)
                    .isEmpty());
    }

    void windowedRuns_data()
    {
        // The text is both the row's case and its script: windowedRuns() compares it and takes the
        // page numbers from its second and third words.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("previewed");
        QTest::addColumn<QString>("told");
        const QString noPage = QStringLiteral("No page of the report lies in the range chosen.");
        QTest::newRow("nothing passes") << "empty" << false << QString();
        QTest::newRow("page choice cancelled") << "cancel pages" << false << QString();
        QTest::newRow("cancel in the progress window") << "cancel progress" << false << QString();
        QTest::newRow("preview closed") << "preview" << true << QString();
        QTest::newRow("range of the pages") << "range 2 2" << true << QString();
        // The report has two pages.
        QTest::newRow("range 0 to 0") << "range 0 0" << false << noPage;
        QTest::newRow("range beyond the report") << "range 3 5" << false << noPage;
    }

    void windowedRuns()
    {
        QFETCH(QString, how);
        QFETCH(bool, previewed);
        QFETCH(QString, told);
        // 40 entries make two pages, 33 and 7. The cancel needs a scan long enough to be still
        // running when the button is clicked, hence 3000.
        makeCollection(how == u"cancel progress" ? 3000 : how == u"empty" ? 0 : 40);
        bool previewShown = false;
        bool pagesAsked = false;
        QString pageText;
        auto pages = [&](QWidget* modal) {
            pagesAsked = true;
            if (how.startsWith(u"range")) {
                const QStringList range = how.split(u' ');
                QTest::mouseClick(modal->findChild<QRadioButton*>(QStringLiteral("RANGE")),
                                  Qt::LeftButton);
                modal->findChild<QLineEdit*>(QStringLiteral("FROMPAGE"))->setText(range[1]);
                modal->findChild<QLineEdit*>(QStringLiteral("TOPAGE"))->setText(range[2]);
            }
            modal
                ->findChild<QPushButton*>(how == u"cancel pages" ? QStringLiteral("CANCEL")
                                                                 : QStringLiteral("OK"))
                ->click();
        };
        auto progress = [&](QWidget* modal) {
            // In the other cases the window is left alone and closes by itself when the scan is
            // over.
            if (how != u"cancel progress")
                return;
            // Once some steps have run.
            QTRY_VERIFY(modal->findChild<QLabel*>(QStringLiteral("PROGRESS:PCTTEXT"))->text() !=
                        u"0% Completed");
            // The wait above keeps the event loop going, so the scan proceeds until the percentage
            // has moved. The click then interrupts a run that has begun.
            modal->findChild<QPushButton*>(QStringLiteral("PROGRESS:CANCEL"))->click();
        };
        auto preview = [&](QWidget* modal) {
            previewShown = true;
            // Read before the window is closed, and kept in a variable outside since the window
            // does not outlast the run.
            pageText = qobject_cast<PREVIEW::ReportPreview*>(modal)->statusZone(2);
            modal->close();
        };
        // Twice: the first run leaves the use count where it found it.
        for (int run = 0; run < 2; ++run) {
            previewShown = false;
            pagesAsked = false;
            bool ran = false;
            // The handlers are matched by window name. The report made here lives until
            // runReport() has returned, so it lasts through the windows.
            ANSWER_MODALS([&] { ran = rpt::runReport(*make(QStringLiteral("JUSTTITLEREPORT"))); },
                          {QStringLiteral("PRINTPAGES"), pages},
                          {QStringLiteral("PROGRESSWINDOW"), progress, true},
                          {QStringLiteral("PREVIEW:WINDOW"), preview});
            // True in the cancelled cases too; how the run ended is told by GLOBALRESPONSE.
            QVERIFY(ran);
            QCOMPARE(previewShown, previewed);
            // An empty report is noticed before the user is asked for pages.
            QCOMPARE(pagesAsked, how != u"empty");
            QCOMPARE(GLOBALRESPONSE, previewed ? RequestCompleted : RequestCancelled);
            QCOMPARE(rpt::TESSARY_USED, 0);
            QVERIFY(!TESSARY.isOpen());
        }
        // The preview counts the pages it was given: with the range 2 to 2 the one page kept is
        // page 1 of 1.
        if (previewed)
            QCOMPARE(pageText, how == u"range 2 2" ? QStringLiteral("Page 1 of 1")
                                                   : QStringLiteral("Page 1 of 2"));
        if (told.isEmpty()) {
            QVERIFY(scripted_->messages().empty());
        } else {
            // One message for each of the two runs.
            QCOMPARE(scripted_->messages().size(), std::size_t(2));
            for (const auto& shown : scripted_->messages())
                QCOMPARE(shown.text, told);
        }
    }

    void printedThroughAPrinter()
    {
        makeCollection(60);
        // 60 entries make three pages in the title list, so the range leaves the last two.
        const rt::PageQueue pages = pagesOf(QStringLiteral("title-list"), 2, 3);
        QCOMPARE(pages.records(), 2);
        const QString pdf = dir_.filePath(QStringLiteral("printer.pdf"));
        // The function takes the place of the printer dialog: it sets up the printer and returns
        // whether one was chosen. Writing to a PDF makes the printed pages countable.
        rpt::setPrinterChoice([pdf](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        QVERIFY(rpt::printQueuedPages(pages, nullptr));
        QCOMPARE(pdfPages(pdf), 2);
        // A printer not chosen prints nothing.
        QFile::remove(pdf);
        rpt::setPrinterChoice([](QPrinter&, QWidget*) { return false; });
        QVERIFY(!rpt::printQueuedPages(pages, nullptr));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(scripted_->messages().empty());
        // One that cannot be started is named to the user.
        rpt::setPrinterChoice([](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::NativeFormat);
            printer.setPrinterName(QStringLiteral("Gone"));
            return true;
        });
        QVERIFY(!rpt::printQueuedPages(pages, nullptr));
        // The case before it left no message, so this one comes from the failed start.
        QCOMPARE(scripted_->messages().size(), std::size_t(1));
        QVERIFY(scripted_->messages()[0].text.startsWith(
            QStringLiteral("The report could not be sent to the printer")));
    }

    void writesPdf()
    {
        makeCollection(3);
        // make() wants a string it can write an error to. The temporary one lives to the end of
        // the statement, which is long enough because no error is expected and the text is not
        // read.
        auto report = rpt::findReport(u"JUSTTITLEREPORT")->make({}, *std::make_unique<QString>());
        const QString pdf = dir_.filePath(QStringLiteral("title.pdf"));
        const rpt::PdfResult result = rpt::runReportToPdf(*report, pdf);
        QVERIFY2(result.written, qPrintable(result.error));
        QCOMPARE(result.pages, 1);
        // The result counts the entries printed, not the pages.
        QCOMPARE(result.records, 3);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The signature each PDF file starts with; the file must hold more than an empty shell.
        QVERIFY(file.read(5) == "%PDF-");
    }
};

// Supplies main() with the application object the windows need. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestReports)
#include "test_reports.moc"
