// SPDX-License-Identifier: GPL-3.0-or-later
// The collection summary as a report, and the list shown, by the pages
// they draw.

#include "data/captions.h"
#include "data/collection.h"
#include "data/collection_summary.h"
#include "reports/list_shown_report.h"
#include "reports/report_frame.h"
#include "reports/report_registry.h"
#include "reports/summary_report.h"
#include "runtime/current_error.h"
#include "runtime/values.h"
#include "support/drawn_page.h"
#include "support/report_fixture.h"
#include "support/settings_fixture.h"
#include "support/summary_fixture.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Glyphs may reach a little past the box they are aligned in.
constexpr qreal tolerance = 0.015;

// Texts on one baseline, left to right.
std::vector<DrawnText> line(const DrawnPage& page, qreal y)
{
    // A page keeps its texts in an order that need not be left to right, so the matches are sorted
    // by x before anyone compares them by position. Baselines count as one within 0.001, which
    // takes up rounding in the coordinates; a y that no text has gives an empty list.
    std::vector<DrawnText> out;
    for (const DrawnText& t : page.texts)
        if (std::abs(t.at.y() - y) < 0.001)
            out.push_back(t);
    std::sort(out.begin(), out.end(),
              [](const DrawnText& a, const DrawnText& b) { return a.at.x() < b.at.x(); });
    return out;
}

QStringList textsOf(const std::vector<DrawnText>& texts)
{
    QStringList out;
    for (const DrawnText& t : texts)
        out << t.text;
    return out;
}

// Each text ends before the next on its line begins, and none passes the
// right edge of the band.
bool apart(const std::vector<DrawnText>& texts, QString& why)
{
    // With the edge at 1.0 + 5.936 = 6.936 and the tolerance of 0.015, a text may end at 6.951 at
    // the furthest. The list must already run left to right, as line() returns it, because only
    // direct neighbours are compared. The first breach fills `why`; an empty list passes.
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].end > 1.0 + 5.936 + tolerance) {
            why = texts[i].text + u" passes the band's edge"_s;
            return false;
        }
        // Neighbours need a gap of at least 0.03, so texts that merely touch fail too. A text
        // ending at 3.00 asks the next to begin at 3.03 or later.
        if (i + 1 < texts.size() && texts[i].end + 0.03 > texts[i + 1].at.x()) {
            why = texts[i].text + u" runs into "_s + texts[i + 1].text;
            return false;
        }
    }
    return true;
}

} // namespace

// The tests share one collection, made once, and read the drawn pages back as texts with
// positions, so a layout is checked by baselines, edges and fonts rather than by pictures.
// Settings and captions are global state and are set anew before each test.
class TestSummaryAndList : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString file_;

    std::vector<DrawnPage> pagesOf(const QString& command, const QStringList& options)
    {
        QString error;
        const std::unique_ptr<rpt::ReportProcedure> report =
            rpt::findReport(command)->make(options, error);
        // qFail records the failure but does not leave the function, so the return is needed to
        // keep the null report from being run. The caller then gets no pages and its own page
        // count check ends the test.
        if (!report) {
            QTest::qFail(qPrintable(error), __FILE__, __LINE__);
            return {};
        }
        return test::runPages(*report);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode must be on before a standard path is asked for; from then on those paths lead
        // to test folders instead of the user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath(u"summary.qdz"_s);
        support::makeCollection(file_, support::summaryFixture());
        TESSARY.setName(file_);
    }

    // This runs before each test function and each data row. Settings are emptied first and the
    // captions read afterwards, as they come from the settings; otherwise the names that
    // summaryPage gives the fields would reach the tests after it.
    void init()
    {
        support::writeSettings(QByteArray());
        readCaptions();
        rpt::TESSARY_USED = 0;
    }

    void cleanup() { QVERIFY(TESSARY.close()); }

    void summaryPage()
    {
        // init() has already read the captions from empty settings, so they have to be read again
        // once these four names are written.
        support::writeSettings("[field3]\r\nf3=House\r\n[field8]\r\nf8=Worth\r\n"
                               "[field14]\r\nf14=Paid\r\n[field16]\r\nf16=Bought\r\n");
        readCaptions();
        const std::vector<DrawnPage> pages =
            pagesOf(u"summary"_s, {u"--by"_s, u"publisher"_s, u"--sort"_s, u"price"_s});
        QCOMPARE(pages.size(), size_t(1));
        const DrawnPage& page = pages[0];
        const DrawnText* title = page.first(u"Quirlane summary by -"_s);
        QVERIFY(title && title->bold && title->italic && title->color == QColor(128, 0, 0));
        const std::vector<DrawnText> house = page.find(u"House"_s);
        // The caption in the title line comes first in the list, which the next check relies on
        // when it takes house[0] as the title's neighbour.
        QCOMPARE(house.size(), size_t(2)); // the title line's and the heading
        QVERIFY(title->end < house[0].at.x());
        for (const QString& heading : {u"Share"_s, u"Entries"_s, u"Worth"_s, u"Paid"_s})
            QVERIFY2(page.first(heading), qPrintable(heading));

        // The groups by their buy price, each its name over its figures.
        QStringList order;
        for (const QString& name : {u"DC"_s, u"Warp"_s, u"Harvey"_s, u"Marvel"_s}) {
            const DrawnText* row = page.first(name);
            QVERIFY2(row && row->bold, qPrintable(name));
            // The name is added before the comparison, so size() - 2 is the group printed just
            // before this one. Each must lie lower on the page than its predecessor, which proves
            // the sorting by price.
            order << name;
            if (order.size() > 1)
                QVERIFY(page.first(order[order.size() - 2])->at.y() < row->at.y());
        }
        const DrawnText* marvel = page.first(u"Marvel"_s);
        // The share is one of money, not of entries: two of five entries would be 40.0%, while
        // $100,000.00 of a whole slightly above $200,000 rounds to 50.0%.
        QCOMPARE(textsOf(line(page, marvel->at.y())), (QStringList{u"Marvel"_s, u"50.0%"_s}));
        // The figures stand on a baseline of their own below the name, so they are reached through
        // an amount that belongs to this group.
        const std::vector<DrawnText> figures = line(page, page.first(u"$199,999.98"_s)->at.y());
        QCOMPARE(textsOf(figures), (QStringList{u"2"_s, u"$100,000.00"_s, u"$199,999.98"_s}));
        QVERIFY(figures[0].at.y() - marvel->at.y() > 0.2);

        // The figures of the whole after the groups, under the captions in force.
        const QStringList whole{u"Entries:"_s,
                                u"5"_s,
                                u"Total Worth:"_s,
                                u"$200,002.49"_s,
                                u"Total Paid:"_s,
                                u"$200,013.48"_s,
                                u"Worth less Paid:"_s,
                                u"-$10.99"_s,
                                u"Entries without Worth:"_s,
                                u"1"_s,
                                u"Oldest Bought:"_s,
                                u"02/03/1950"_s,
                                u"Newest Bought:"_s,
                                rt::formatDatePicture(80000)};
        // The list holds pairs of a label and its figure. Starting from the last group's figures,
        // each label must lie below the one before, and its line must hold just that pair. The
        // difference follows from the two totals: 200,002.49 - 200,013.48 = -10.99.
        qreal previous = figures[0].at.y();
        for (qsizetype i = 0; i < whole.size(); i += 2) {
            const DrawnText* label = page.first(whole[i]);
            QVERIFY2(label && label->bold, qPrintable(whole[i]));
            QVERIFY(label->at.y() > previous);
            previous = label->at.y();
            QCOMPARE(textsOf(line(page, label->at.y())), whole.mid(i, 2));
        }
    }

    // The frame's scan sums what the read of the whole file sums.
    void summaryOfTheScan()
    {
        rpt::SummaryReport report;
        // The report has to run before its summary is looked at, since the figures are gathered
        // while the pages are made.
        QVERIFY(!test::runPages(report).empty());
        CollectionSummary read;
        QVERIFY(read.readFile(file_));
        QVERIFY(report.summary().total() == read.total());
        QCOMPARE(report.summary().oldestBuyDate(), read.oldestBuyDate());
        QCOMPARE(report.summary().groups(SummaryGrouping::Series).size(),
                 read.groups(SummaryGrouping::Series).size());
    }

    // The widest figures a file can give: every sum at the largest, the
    // difference twice that, each in its box clear of its neighbours.
    void widestFiguresKeepApart()
    {
        // The largest sum is taken negative because the sign makes the text wider still.
        const QString sum = rpt::summaryAmount(-CollectionSummary::largestSum);
        const QString entries = u"2,147,483,647"_s;
        rpt::SummaryTexts texts;
        texts.figures = {
            {u"Entries"_s, entries},
            {u"Total Value"_s, sum},
            {u"Value less Buy Price"_s, rpt::summaryAmount(-2 * CollectionSummary::largestSum)},
            {u"Entries without Value"_s, entries}};
        // A name as long as the report prints (60 characters).
        const QString name = u"Entertaining Comics Group of the Greater Metropolitan Region"_s;
        // The row's name is longer than the 60 characters printed, so finding `name` on the page
        // below shows that the surplus was cut off.
        texts.rows = {{name + u" and beyond"_s, entries, sum, sum, u"100.0%"_s}};
        rt::ReportEngine engine;
        rt::PageQueue queue;
        rpt::SummaryReport report;
        // The engine is driven by hand, with no collection read, but with the report's own layout
        // and page header, so the texts land where a real run puts them. end() comes before the
        // queue is read, to finish the page.
        engine.begin(report.layout(), queue);
        engine.setPageHeader(report.pageHeader());
        rpt::SummaryReport::printTexts(engine, texts);
        engine.end();
        const DrawnPage page = drawnPage(queue, 0);
        const std::vector<DrawnText> sums = page.find(sum);
        // One is the total and two belong to the group's row; the difference is twice as large and
        // reads differently. The groups are printed first, so sums[0] lies on the row.
        QCOMPARE(sums.size(), size_t(3));
        QVERIFY(page.first(name));
        QString why;
        for (const DrawnText& t : page.texts) {
            if (t.at.y() < 2.0)
                continue; // the header
            QVERIFY2(apart(line(page, t.at.y()), why), qPrintable(why));
        }
        // The entries and the two sums of a group, right to left.
        const std::vector<DrawnText> row = line(page, sums[0].at.y());
        QCOMPARE(textsOf(row), (QStringList{entries, sum, sum}));
        QVERIFY2(apart(row, why), qPrintable(why));
    }

    void listShown_data()
    {
        // The totals can be traced by entry. Batman and Amazing bring 99,999.99 each, so Elfquest
        // and Dracula add 2.51 to reach 200,002.49. In the second row Batman alone makes up the
        // total, as Casper adds nothing, and position 99 has no record.
        QTest::addColumn<QList<qint32>>("positions");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("total");
        // Positions: 2 Amazing, 3 Batman, 4 Casper, 5 Dracula, 6 superseded,
        // 7 no title, 8 Elfquest.
        QTest::newRow("not in title order")
            << QList<qint32>{8, 3, 5, 2}
            << QStringList{u"Elfquest"_s, u"Batman"_s, u"Dracula"_s, u"Amazing"_s}
            << u"$200,002.49"_s;
        QTest::newRow("superseded and missing left out")
            << QList<qint32>{4, 6, 99, 3} << QStringList{u"Casper"_s, u"Batman"_s}
            << u"$99,999.99"_s;
    }

    void listShown()
    {
        QFETCH(QList<qint32>, positions);
        QFETCH(QStringList, titles);
        QFETCH(QString, total);
        rpt::ListShownReport report({positions.begin(), positions.end()}, u"Superhero"_s);
        const std::vector<DrawnPage> pages = test::runPages(report);
        QCOMPARE(pages.size(), size_t(1));
        const DrawnPage& page = pages[0];
        QVERIFY(page.first(u"Quirlane list shown -"_s));
        // The word can also appear in the category column, so the first one found is taken: the
        // list's name in the heading, set in 16 points.
        QVERIFY(std::abs(page.find(u"Superhero"_s).front().pointSize - 16) < 0.1);
        qreal previous = 0;
        for (const QString& title : titles) {
            // Each title must lie below the one before, so the rows keep the order of the
            // positions handed over and are not sorted by title.
            const DrawnText* t = page.first(title);
            QVERIFY2(t && t->at.y() > previous, qPrintable(title));
            previous = t->at.y();
        }
        const DrawnText* label = page.first(u"Total Value:"_s);
        QVERIFY(label && label->at.y() > previous);
        QCOMPARE(textsOf(line(page, label->at.y())), (QStringList{u"Total Value:"_s, total}));
    }

    void listShownColumns()
    {
        // No name is given for the list here, and the heading then ends without the dash that
        // listShown() expects.
        rpt::ListShownReport report({3, 2});
        const std::vector<DrawnPage> pages = test::runPages(report);
        QCOMPARE(pages.size(), size_t(1));
        const DrawnPage& page = pages[0];
        QVERIFY(page.first(u"Quirlane list shown"_s));
        QCOMPARE(textsOf(line(page, page.first(u"Comic"_s)->at.y())),
                 (QStringList{u"Comic"_s, u"Publisher"_s, u"Category"_s, u"Value"_s}));
        const std::vector<DrawnText> batman = line(page, page.first(u"Batman"_s)->at.y());
        QCOMPARE(textsOf(batman),
                 (QStringList{u"Batman"_s, u"DC"_s, u"Superhero"_s, u"$99,999.99"_s}));
        QString why;
        QVERIFY2(apart(batman, why), qPrintable(why));
        QVERIFY(batman[0].bold && !batman[1].bold);
        QCOMPARE(report.totalValue(), 2 * support::mostCents);
    }

    void listShownEmpty()
    {
        // Neither position yields a row, and a report without rows draws no page at all, not even
        // one with just a heading.
        rpt::ListShownReport report({6, 99});
        QVERIFY(test::runPages(report).empty());
    }
};

// Measuring and drawing text needs fonts, hence a main function with a GUI application. The moc
// output is included after it because the class is declared in a source file.
QTEST_MAIN(TestSummaryAndList)
#include "test_summary_and_list.moc"
