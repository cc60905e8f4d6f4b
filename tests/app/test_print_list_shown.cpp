// SPDX-License-Identifier: GPL-3.0-or-later
// Reports > "Print List Shown..." from the main window: the entries of the
// tab or find result shown, in the order shown, through the run's windows.
#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "app/tab_sheet.h"
#include "preview/report_preview.h"
#include "reports/report_frame.h"
#include "runtime/values.h"
#include "support/collection_fixture.h"
#include "support/drawn_page.h"
#include "support/gui_helpers.h"
#include "support/main_window_fixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using support::Entry;

namespace {

// Prints the list shown in the main window and compares the drawn pages with it, using a fixed
// collection of six entries, one of them marked deleted. Each test starts the window on a freshly
// written collection, brings up a category tab, a find result or the whole collection, and has
// printListShown run the menu item and hand back the pages. Titles and their order are then
// checked through printedTitles and sums through totalIs. categoryTab reads its rows before
// printing, because the window reopens its file afterwards and lists all five live entries again.
Entry valued(const QString& title, const QString& publisher, const QString& category, qint64 cents,
             quint8 deleted = 0)
{
    // Stamps of no letter's bytes: the find reads a record's numbers as
    // bytes, and the clock's could hold the letter looked for.
    return {title, publisher, category, deleted, {}, [cents](Record& r) {
                // The result of fromCents is dereferenced unchecked, so cents must be an amount it
                // can turn into a Decimal.
                r.VALUE = *rt::Decimal::fromCents(cents);
                r.CREATEDDATE = r.CHANGEDDATE = 0x11111;
                r.CREATEDTIME = r.CHANGEDTIME = 0x1111;
            }};
}

// The entries stand out of title order, so a list in file order would not pass for a sorted one.
// Hero adds up to 1000 + 250 + 123456 = 124706 cents; Gone, marked deleted, would add 99900 more
// if it were counted.
const std::vector<Entry> collection = {
    valued(u"Delta"_s, u"Acme"_s, u"Hero"_s, 1000),
    valued(u"Alpha"_s, u"Zeta"_s, u"Hero"_s, 250),
    valued(u"Beta"_s, u"Mid"_s, u"Funny"_s, 0),
    valued(u"Charlie"_s, u"Bolt"_s, u"Hero"_s, 123456),
    valued(u"Gone"_s, u"Acme"_s, u"Hero"_s, 99900, 1),
    valued(u"Echo"_s, {}, u"Funny"_s, 1),
};
// Serves both as the filter for printed texts and as the expected title order of the whole
// collection. Gone is left out because it is marked deleted.
const QStringList titles = {u"Alpha"_s, u"Beta"_s, u"Charlie"_s, u"Delta"_s, u"Echo"_s};

// The titles a page prints, in the order printed.
QStringList printedTitles(const DrawnPage& page)
{
    QStringList printed;
    // Only a text equal to a whole title counts, so headings, publishers and amounts on the page
    // are passed over.
    for (const DrawnText& t : page.texts)
        if (titles.contains(t.text))
            printed << t.text;
    return printed;
}

} // namespace

class TestPrintListShown : public QObject, private support::MainWindowFixture
{
    Q_OBJECT

    // Runs the menu item; the page choice is answered with OK (or Cancel),
    // the preview closed once its pages are kept.
    std::vector<DrawnPage> printListShown(PELQUIN& w, bool cancelPages = false)
    {
        // The callbacks below fill these locals by reference while the menu action is still
        // running, so they are read only after answerModals has returned.
        std::vector<DrawnPage> pages;
        bool previewed = false;
        QString failure;
        const QString modalFailure = support::answerModals(
            [&] { failure = support::triggerAction(&w, u"PRINTLISTSHOWN"_s); },
            {support::leftToRun(u"PROGRESSWINDOW"_s),
             {u"PRINTPAGES"_s,
              [&](QWidget* modal) {
                  modal->findChild<QPushButton*>(cancelPages ? u"CANCEL"_s : u"OK"_s)->click();
              }},
             {u"PREVIEW:WINDOW"_s, [&](QWidget* modal) {
                  auto* preview = qobject_cast<PREVIEW::ReportPreview*>(modal);
                  previewed = true;
                  for (int i = 0; i < preview->pages().records(); ++i)
                      pages.push_back(drawnPage(preview->pages(), i));
                  preview->close();
              }}});
        // qFail records the failure but does not leave this function, so the pages gathered so far
        // still go back to the caller.
        if (!failure.isEmpty())
            QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
        if (!modalFailure.isEmpty())
            QTest::qFail(qPrintable(modalFailure), __FILE__, __LINE__);
        // An empty page list alone could not tell a cancelled run from a preview without pages,
        // hence the separate flag.
        if (cancelPages && previewed)
            QTest::qFail("a preview after the page choice was cancelled", __FILE__, __LINE__);
        return pages;
    }

    // The sum must occur once on the page, level with its label to within 0.01, and each title
    // must lie above that line, y growing downwards. A failed QVERIFY leaves only this helper; the
    // calling test goes on.
    void totalIs(const DrawnPage& page, const QString& total)
    {
        const DrawnText* label = page.first(u"Total Value:"_s);
        QVERIFY(label);
        const std::vector<DrawnText> sums = page.find(total);
        QCOMPARE(sums.size(), size_t(1));
        QVERIFY(std::abs(sums[0].at.y() - label->at.y()) < 0.01);
        for (const DrawnText& t : page.texts)
            if (titles.contains(t.text))
                QVERIFY2(t.at.y() < label->at.y(), qPrintable(t.text));
    }

private Q_SLOTS:
    void initTestCase() { setUpRun(); }
    void init()
    {
        setUpTest();
        support::makeCollection(path(u"Example.qdz"_s), collection);
    }
    void cleanup() { tearDownTest(); }

    void categoryTab_data()
    {
        QTest::addColumn<bool>("byPublisher");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("printed");
        // Rows on screen read "Title (Publisher)", while the page is compared by title alone, so
        // each case needs both lists.
        QTest::newRow("by title") << false
                                  << QStringList{u"Alpha (Zeta)"_s, u"Charlie (Bolt)"_s,
                                                 u"Delta (Acme)"_s}
                                  << QStringList{u"Alpha"_s, u"Charlie"_s, u"Delta"_s};
        // Sorted by publisher, Acme, Bolt and Zeta put Delta, Charlie and Alpha in that order, and
        // the row text turns round to "Publisher (Title)".
        QTest::newRow("by publisher")
            << true << QStringList{u"Acme (Delta)"_s, u"Bolt (Charlie)"_s, u"Zeta (Alpha)"_s}
            << QStringList{u"Delta"_s, u"Charlie"_s, u"Alpha"_s};
    }
    void categoryTab()
    {
        QFETCH(bool, byPublisher);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, printed);
        PELQUIN& w = start();
        auto* sheet = find<TabSheet>(u"SHEET"_s);
        // Makes sure index 2 is the Hero tab before it is selected by number.
        QCOMPARE(sheet->tabText(2), u"Hero"_s);
        sheet->setCurrentIndex(2);
        if (byPublisher)
            find<QCheckBox>(u"LISTBYSTARS"_s)->click();
        QCOMPARE(rows(), shown);
        const std::vector<DrawnPage> pages = printListShown(w);
        QCOMPARE(pages.size(), size_t(1));
        QCOMPARE(printedTitles(pages[0]), printed);
        QVERIFY(pages[0].first(u"Quirlane list shown -"_s));
        QVERIFY(pages[0].first(u"Hero"_s));
        // 10.00 + 2.50 + 1,234.56 = 1,247.06, the three live Hero entries.
        totalIs(pages[0], u"$1,247.06"_s);
        // The run gave the file back; the window opened it again.
        QCOMPARE(rpt::TESSARY_USED, 0);
        QVERIFY(TESSARY.isOpen());
        // Five rows instead of Hero's three: the list is back to the whole collection.
        QCOMPARE(rows().size(), 5);
        QVERIFY(seam_->messages().empty());
    }

    void findResult()
    {
        // Supplies the search text in place of a prompt, so it has to be set before the find is
        // triggered.
        procedureCalls().GETFINDSTRING = [](QString& text, quint8& ignoreCase) {
            text = u"c"_s;
            ignoreCase = 1;
        };
        PELQUIN& w = start();
        TRIGGER_ACTION(&w, u"FILMFIND"_s);
        // Charlie and Echo by their titles, Delta by its publisher.
        QCOMPARE(rows(), (QStringList{u"Charlie (Bolt)"_s, u"Delta (Acme)"_s, u"Echo ()"_s}));
        const std::vector<DrawnPage> pages = printListShown(w);
        QCOMPARE(pages.size(), size_t(1));
        QCOMPARE(printedTitles(pages[0]), (QStringList{u"Charlie"_s, u"Delta"_s, u"Echo"_s}));
        QVERIFY(pages[0].first(u"Has \"c\""_s));
        // 1,234.56 + 10.00 + 0.01 = 1,244.57. Gone also has Acme as its publisher, but is deleted
        // and must not be counted.
        totalIs(pages[0], u"$1,244.57"_s);
        QVERIFY(seam_->messages().empty());
    }

    // The sort box under a find result orders that result; it is no category.
    void findResultKeptByResort()
    {
        procedureCalls().GETFINDSTRING = [](QString& text, quint8& ignoreCase) {
            text = u"lt"_s;
            // With case respected, "lt" occurs in Bolt and in Delta and in no other title,
            // publisher or category here.
            ignoreCase = 0;
        };
        PELQUIN& w = start();
        TRIGGER_ACTION(&w, u"FILMFIND"_s);
        // Charlie by its publisher, Delta by its title.
        const QStringList found{u"Charlie (Bolt)"_s, u"Delta (Acme)"_s};
        QCOMPARE(rows(), found);
        const int tab = w.pendingFind();
        auto* sort = find<QCheckBox>(u"LISTBYSTARS"_s);
        // Two clicks switch the box over and back; after each, the find must keep its tab, its
        // name and its rows.
        for (int round = 0; round < 2; ++round) {
            sort->click();
            QCOMPARE(w.pendingFind(), tab);
            QCOMPARE(w.currentTab(), tab);
            QCOMPARE(w.currentText(), u"Has \"lt\""_s);
            QCOMPARE(rows(), found);
        }
        const std::vector<DrawnPage> pages = printListShown(w);
        QCOMPARE(pages.size(), size_t(1));
        QCOMPARE(printedTitles(pages[0]), (QStringList{u"Charlie"_s, u"Delta"_s}));
        QVERIFY(seam_->messages().empty());
    }

    void wholeCollectionCancelled()
    {
        PELQUIN& w = start();
        // Cancelling comes first so that the second run, from the same window, shows that the
        // cancelled one left the collection usable.
        QVERIFY(printListShown(w, true).empty());
        QCOMPARE(rpt::TESSARY_USED, 0);
        QVERIFY(TESSARY.isOpen());
        QCOMPARE(rows().size(), 5);
        // The whole collection, in title order, under no list name.
        const std::vector<DrawnPage> pages = printListShown(w);
        QCOMPARE(pages.size(), size_t(1));
        QCOMPARE(printedTitles(pages[0]), titles);
        QVERIFY(pages[0].first(u"Quirlane list shown"_s));
        QVERIFY(!pages[0].first(u"ALL"_s));
        // The Hero sum of 1,247.06 plus Echo's 0.01; Beta is worth 0 and adds nothing.
        totalIs(pages[0], u"$1,247.07"_s);
    }
};

QTEST_MAIN(TestPrintListShown)
#include "test_print_list_shown.moc"
