// SPDX-License-Identifier: GPL-3.0-or-later
// The collection summary window beside the main window: the figures it
// shows, its table's order, the groups it shows in the list, its printout.

#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "app/tab_sheet.h"
#include "data/captions.h"
#include "data/collection.h"
#include "preview/report_preview.h"
#include "reports/report_frame.h"
#include "reports/report_windows.h"
#include "runtime/values.h"
#include "support/collection_fixture.h"
#include "support/gui_helpers.h"
#include "support/main_window_fixture.h"
#include "support/pdf_pages.h"
#include "support/settings_fixture.h"
#include "support/summary_fixture.h"
#include "windows/summary_window.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using support::Entry;

namespace {

// Amounts whose order as text is not their order as numbers.
std::vector<Entry> sortFixture()
{
    // Only category, value and price vary here; the other two arguments passed on are the same for
    // each entry, so a difference in row order can come only from the category name, the counts
    // and the two amounts.
    const auto entry = [](const QString& title, const QString& category, qint64 value,
                          qint64 price) {
        return support::summaryEntry(title, category, u"Acme"_s, {}, value, price);
    };
    // Read as digits, the values would sort 1000, 10000, 900, while as numbers they run 900, 1000,
    // 10000. The prices differ likewise: 100000, 5, 7000 as text against 5, 7000, 100000 as
    // numbers. A sort that compared text would therefore give another row order.
    std::vector<Entry> entries{entry(u"One"_s, u"Nine"_s, 900, 100000),
                               entry(u"Two"_s, u"Hundred"_s, 10000, 5),
                               entry(u"Three"_s, u"Ten"_s, 1000, 7000)};
    // Nine more entries bring Ten to a count of 10 against 1 each for Nine and Hundred. Their
    // amounts are zero, so the sums for Ten stay at 1000 and 7000.
    for (int i = 0; i < 9; ++i)
        entries.push_back(entry(u"Extra %1"_s.arg(i), u"Ten"_s, 0, 0));
    return entries;
}

} // namespace

// Each test writes a small collection file, starts the main window on it, opens the summary
// through its menu action and reads the result back from the window's widgets by object name. The
// static helpers turn labels, table rows and headings into strings, so expectations can be plain
// lists. The collection, and any settings, must be written before start(), and a summary must have
// finished computing before its figures are read, which openSummary() sees to. Tests that watch a
// read in progress trigger the action themselves instead.
class TestSummaryWindow : public QObject, private support::MainWindowFixture
{
    Q_OBJECT

private:
    // Returns null when the action fails, no window appears or the read takes over ten seconds, so
    // callers check the pointer before using it.
    SummaryWindow* openSummary(PELQUIN& w)
    {
        if (const QString failure = support::triggerAction(&w, u"COLLECTIONSUMMARY"_s);
            !failure.isEmpty()) {
            qWarning("%s", qPrintable(failure));
            return nullptr;
        }
        auto* summary = w.findChild<SummaryWindow*>();
        if (!summary)
            return nullptr;
        // The wait keeps the event loop running, so a result delivered through it can arrive while
        // the test waits.
        if (!QTest::qWaitFor([summary] { return !summary->computing(); }, 10'000))
            return nullptr;
        // One more pass handles events that were still queued when computing() turned false,
        // before a caller looks at the widgets.
        QCoreApplication::processEvents();
        return summary;
    }
    static QString text(const SummaryWindow* summary, const QString& name)
    {
        // A missing label gives a text such as "(no ENTRIES)", so the comparison fails with the
        // name in its message instead of crashing on a null pointer.
        const auto* label = summary->findChild<QLabel*>(name);
        return label ? label->text() : u"(no %1)"_s.arg(name);
    }
    static QTableView* table(const SummaryWindow* summary)
    {
        return summary->findChild<QTableView*>(u"GROUPS"_s);
    }
    // The table's rows as shown, each its cells joined by "|".
    static QStringList tableRows(const SummaryWindow* summary)
    {
        QStringList rows;
        // This is the view's own model, so row numbers follow the order in force after a heading
        // click. showGroup() counts its rows the same way.
        const QAbstractItemModel* model = table(summary)->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
            rows << cells.join(u'|');
        }
        return rows;
    }
    static QStringList headings(const SummaryWindow* summary)
    {
        QStringList out;
        const QAbstractItemModel* model = table(summary)->model();
        for (int c = 0; c < model->columnCount(); ++c)
            out << model->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    static void groupBy(SummaryWindow* summary, SummaryGrouping by)
    {
        // The enum value serves as the combo index, so the order of SummaryGrouping must match the
        // order of the items. Callers read the table straight afterwards, so regrouping has to be
        // complete when this returns.
        summary->findChild<QComboBox*>(u"GROUPBY"_s)->setCurrentIndex(int(by));
    }
    QString currentTabText() const
    {
        auto* sheet = find<TabSheet>(u"SHEET"_s);
        return sheet->tabText(sheet->currentIndex());
    }

private Q_SLOTS:
    void initTestCase() { setUpRun(); }
    void init() { setUpTest(); }
    void cleanup()
    {
        // Runs after each data row, also after a failed one. The settings are emptied before the
        // captions are read again; otherwise names such as "House" from one row would still be in
        // force in the next test.
        tearDownTest();
        support::writeSettings(QByteArray());
        readCaptions();
    }

    // The figures of the fixture whose sums are known, under the captions
    // in force: the superseded version and the blank title left out.
    void figures_data()
    {
        // Captions are listed in the order of names[] in figures(), groupings in the order of the
        // combo's items.
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("groupings");
        QTest::addColumn<QStringList>("publisherHeadings");
        QTest::newRow("default captions")
            << QByteArray()
            << QStringList{u"Entries:"_s,
                           u"Total Value:"_s,
                           u"Total Buy Price:"_s,
                           u"Value less Buy Price:"_s,
                           u"Entries without Value:"_s,
                           u"Oldest Buy Date:"_s,
                           u"Newest Buy Date:"_s}
            << QStringList{u"Category"_s, u"Publisher"_s, u"Series"_s}
            << QStringList{u"Publisher"_s, u"Entries"_s, u"Value"_s, u"Buy Price"_s, u"Share"_s};
        // Composed captions must follow the field names: with field 8 as Worth and field 14 as
        // Paid, "Value less Buy Price:" becomes "Worth less Paid:". Category is not renamed here,
        // so the checks on that grouping hold for both rows.
        QTest::newRow("renamed captions")
            << QByteArray("[field3]\r\nf3=House\r\n[field4]\r\nf4=Run\r\n[field8]\r\nf8=Worth\r\n"
                          "[field14]\r\nf14=Paid\r\n[field16]\r\nf16=Bought\r\n")
            << QStringList{u"Entries:"_s,         u"Total Worth:"_s,           u"Total Paid:"_s,
                           u"Worth less Paid:"_s, u"Entries without Worth:"_s, u"Oldest Bought:"_s,
                           u"Newest Bought:"_s}
            << QStringList{u"Category"_s, u"House"_s, u"Run"_s}
            << QStringList{u"House"_s, u"Entries"_s, u"Worth"_s, u"Paid"_s, u"Share"_s};
    }
    void figures()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, groupings);
        QFETCH(QStringList, publisherHeadings);
        support::makeCollection(path(u"Example.qdz"_s), support::summaryFixture());
        // Written before start(), so that the main window comes up with these captions already in
        // force.
        support::writeSettings(settings);
        PELQUIN& w = start();
        SummaryWindow* summary = openSummary(w);
        QVERIFY(summary);
        QVERIFY(summary->isVisible());
        QCOMPARE(summary->windowTitle(), u"Collection Summary"_s);

        // The three lists run in parallel: entry i here names the label, and the same name with
        // CAPTION appended names its caption label, for captions[i] and values[i].
        static const char16_t* const names[] = {u"ENTRIES",      u"TOTALVALUE", u"TOTALPRICE",
                                                u"DIFFERENCE",   u"NOVALUE",    u"OLDESTBUYDATE",
                                                u"NEWESTBUYDATE"};
        // The totals agree with the category rows below: 0.01 + 0.00 + 199,999.98 + 2.50 =
        // 200,002.49 in value and 99,999.99 + 12.50 + 99,999.99 + 1.00 = 200,013.48 in price,
        // which leaves -10.99. The one entry without a value is the one in Kids.
        const QStringList values{u"5"_s,
                                 u"$200,002.49"_s,
                                 u"$200,013.48"_s,
                                 u"-$10.99"_s,
                                 u"1"_s,
                                 u"02/03/1950"_s,
                                 rt::formatDatePicture(80000)};
        for (int i = 0; i < 7; ++i) {
            const QString name = QString::fromUtf16(names[i]);
            QCOMPARE(text(summary, name + u"CAPTION"_s), captions[i]);
            QCOMPARE(text(summary, name), values[i]);
        }
        // An empty status line means the read ended without an error and nothing is still
        // computing.
        QCOMPARE(summary->findChild<QLabel*>(u"STATUS"_s)->text(), QString());

        auto* combo = summary->findChild<QComboBox*>(u"GROUPBY"_s);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, groupings);

        QCOMPARE(headings(summary).first(), u"Category"_s);
        // Superhero and superhero stay apart, so grouping is case-sensitive, and entries with a
        // blank category get a row of their own. Share is the part of the total value, rounded to
        // one decimal: 199,999.98 of 200,002.49 shows as 100.0%, and 2.50 as 0.0%.
        QCOMPARE(tableRows(summary), (QStringList{u"(no Category)|1|$0.01|$99,999.99|0.0%"_s,
                                                  u"Kids|1|$0.00|$12.50|0.0%"_s,
                                                  u"Superhero|2|$199,999.98|$99,999.99|100.0%"_s,
                                                  u"superhero|1|$2.50|$1.00|0.0%"_s}));
        groupBy(summary, SummaryGrouping::Publisher);
        QCOMPARE(headings(summary), publisherHeadings);
        // The same five entries, summed another way: Marvel holds 99,999.99 + 0.01 = 100,000.00,
        // so both it and DC round to 50.0%.
        QCOMPARE(tableRows(summary),
                 (QStringList{u"DC|1|$99,999.99|$0.00|50.0%"_s, u"Harvey|1|$0.00|$12.50|0.0%"_s,
                              u"Marvel|2|$100,000.00|$199,999.98|50.0%"_s,
                              u"Warp|1|$2.50|$1.00|0.0%"_s}));
        groupBy(summary, SummaryGrouping::Series);
        // The name for a blank group is built from the caption in force, so this expects "(no
        // Series)" in the first data row and "(no Run)" in the second.
        QCOMPARE(tableRows(summary).first(), u"(no %1)|1|$0.00|$12.50|0.0%"_s.arg(groupings[2]));
    }

    // A click on a heading orders the rows by that column, the amounts
    // and counts as numbers; a second click reverses the order.
    void sortByColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("order");
        // Category sums are 900, 1000 and 10000, so ascending order is Nine, Ten, Hundred.
        QTest::newRow("value") << 2 << 1 << QStringList{u"Nine"_s, u"Ten"_s, u"Hundred"_s};
        QTest::newRow("value, descending")
            << 2 << 2 << QStringList{u"Hundred"_s, u"Ten"_s, u"Nine"_s};
        QTest::newRow("buy price") << 3 << 1 << QStringList{u"Hundred"_s, u"Ten"_s, u"Nine"_s};
        // Hundred and Nine both count one entry. The tie stays in ascending name order although
        // the column is sorted descending.
        QTest::newRow("entries, descending")
            << 1 << 2 << QStringList{u"Ten"_s, u"Hundred"_s, u"Nine"_s};
        // Shares of the total 11900 are about 7.6%, 8.4% and 84.0%, the same order as the values.
        QTest::newRow("share") << 4 << 1 << QStringList{u"Nine"_s, u"Ten"_s, u"Hundred"_s};
        // One click is enough for descending, because the table opens sorted by name in ascending
        // order and the click reverses it.
        QTest::newRow("name, descending")
            << 0 << 1 << QStringList{u"Ten"_s, u"Nine"_s, u"Hundred"_s};
    }
    void sortByColumn()
    {
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QStringList, order);
        support::makeCollection(path(u"Example.qdz"_s), sortFixture());
        PELQUIN& w = start();
        SummaryWindow* summary = openSummary(w);
        QVERIFY(summary);
        QHeaderView* header = table(summary)->horizontalHeader();
        // The middle of the section, in the coordinates of the header's viewport, which is also
        // where the clicks are sent. Staying away from the section's edges keeps the click from
        // being taken as a grab of the resize handle.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QStringList names;
        // Only the first cell, the group name, is kept; no category in this fixture contains the
        // separator.
        for (const QString& row : tableRows(summary))
            names << row.section(u'|', 0, 0);
        QCOMPARE(names, order);
        // The printout takes the order shown.
        QCOMPARE(int(summary->choice().column), column);
    }

    // A group chosen in the table is shown in the main window: a category
    // as its tab, any other group as a find result of its entries.
    void showGroup_data()
    {
        QTest::addColumn<int>("by");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("findTab");
        // Rows are positions in the sorted table that figures() checks: under Category, 0 is the
        // blank group, 2 Superhero and 3 superhero.
        const auto category = int(SummaryGrouping::Category);
        const auto publisher = int(SummaryGrouping::Publisher);
        const auto series = int(SummaryGrouping::Series);
        QTest::newRow("category tab")
            << category << 2 << false << u"Superhero"_s
            << QStringList{u"Amazing (Marvel)"_s, u"Batman (DC)"_s} << false;
        QTest::newRow("category tab, Enter") << category << 3 << true << u"superhero"_s
                                             << QStringList{u"Elfquest (Warp)"_s} << false;
        // A blank category has no tab of its own, so even under the Category grouping this group
        // arrives as a find result.
        QTest::newRow("no category: a find result") << category << 0 << false << u"(no Category)"_s
                                                    << QStringList{u"Dracula (Marvel)"_s} << true;
        QTest::newRow("publisher")
            << publisher << 2 << false << u"Publisher \"Marvel\""_s
            << QStringList{u"Amazing (Marvel)"_s, u"Dracula (Marvel)"_s} << true;
        QTest::newRow("publisher, Enter") << publisher << 0 << true << u"Publisher \"DC\""_s
                                          << QStringList{u"Batman (DC)"_s} << true;
        // Row 1, because the blank series sorts before "Main" and takes row 0.
        QTest::newRow("series") << series << 1 << false << u"Series \"Main\""_s
                                << QStringList{u"Amazing (Marvel)"_s, u"Batman (DC)"_s,
                                               u"Elfquest (Warp)"_s}
                                << true;
    }
    void showGroup()
    {
        QFETCH(int, by);
        QFETCH(int, row);
        QFETCH(bool, byKey);
        QFETCH(QString, tab);
        QFETCH(QStringList, titles);
        QFETCH(bool, findTab);
        support::makeCollection(path(u"Example.qdz"_s), support::summaryFixture());
        PELQUIN& w = start();
        // A text the last find marked is not marked in a group's rows.
        procedureCalls().GETFINDSTRING = [](QString& s, quint8& ic) {
            // Stands in for the user's answer to the find prompt: look for "a", ignoring case. The
            // letter occurs in titles such as Batman and Dracula, so a find text left in force
            // would have something to mark.
            s = u"a"_s;
            ic = 1;
        };
        TRIGGER_ACTION(&w, u"FILMFIND"_s);
        QCOMPARE(w.findString(), u"A"_s); // upper-cased when case is ignored
        SummaryWindow* summary = openSummary(w);
        QVERIFY(summary);
        groupBy(summary, SummaryGrouping(by));
        QTableView* view = table(summary);
        const QModelIndex index = view->model()->index(row, 0);
        if (byKey) {
            // The key goes to the view and acts on its current row, so both focus and current
            // index are set before Return is sent.
            view->setFocus();
            view->setCurrentIndex(index);
            QTest::keyClick(view, Qt::Key_Return);
        } else {
            // A double click as the system delivers it: a click, then the double click.
            const QPoint at = view->visualRect(index).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        }
        QCoreApplication::processEvents();
        QCOMPARE(currentTabText(), tab);
        QCOMPARE(rows(), titles);
        // Tells the two ways of showing a group apart: a category tab leaves no pending find, a
        // find result does.
        QCOMPARE(w.pendingFind() != 0, findTab);
        QCOMPARE(w.currentText(), tab);
        QVERIFY(seam_->messages().empty());
        // Selected text in any edit field would mean that the earlier find for "A" was still being
        // marked in the group's entries.
        for (const QLineEdit* field : w.findChildren<QLineEdit*>())
            QVERIFY2(!field->hasSelectedText(), qPrintable(field->objectName()));
    }

    // Print runs the summary report through the page choice and the
    // preview, in the grouping shown, to the printer or to a PDF file; the
    // collection is opened again after.
    void print_data()
    {
        QTest::addColumn<bool>("savePdf");
        QTest::newRow("printed") << false;
        QTest::newRow("saved as PDF") << true;
    }
    void print()
    {
        QFETCH(bool, savePdf);
        support::makeCollection(path(u"Example.qdz"_s), support::summaryFixture());
        PELQUIN& w = start();
        SummaryWindow* summary = openSummary(w);
        QVERIFY(summary);
        groupBy(summary, SummaryGrouping::Publisher);
        const QString printed = path(u"printed.pdf"_s);
        // Takes the place of the printer dialog: output goes to a PDF file and true accepts the
        // choice. Both data rows end up writing the same path, so the page count below serves for
        // either.
        rpt::setPrinterChoice([printed](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        });
        // Only saving as PDF asks for a file name, so the answer is put in place for that row
        // alone.
        if (savePdf)
            seam_->choose(printed);
        QString pageText;
        ANSWER_MODALS(
            [&] {
                QTest::mouseClick(summary->findChild<QPushButton*>(u"PRINT"_s), Qt::LeftButton);
            },
            support::leftToRun(u"PROGRESSWINDOW"_s),
            {u"PRINTPAGES"_s,
             [](QWidget* modal) { modal->findChild<QPushButton*>(u"OK"_s)->click(); }},
            {u"PREVIEW:WINDOW"_s, [&](QWidget* modal) {
                 auto* preview = qobject_cast<PREVIEW::ReportPreview*>(modal);
                 // Copied while the preview is open, as its widgets cannot be relied on once the
                 // modal has ended.
                 pageText = preview->statusZone(2);
                 if (savePdf) {
                     // Saving leaves the preview open, so it is closed here. The printing branch
                     // sends no close and relies on the print button to end the preview.
                     preview->findChild<QAction*>(u"SAVEPDF"_s)->trigger();
                     preview->close();
                 } else {
                     preview->findChild<QToolButton*>(u"PRINTBUTTON"_s)->click();
                 }
             }});
        // Cleared before the first check, because a failing QCOMPARE returns from the function and
        // would leave the replacement in force for later tests.
        rpt::setPrinterChoice(nullptr);
        QCOMPARE(pageText, u"Page 1 of 1"_s);
        QCOMPARE(pdfPages(printed), 1);
        QCOMPARE(rpt::TESSARY_USED, 0);
        // The report run must give the collection back: open again, no longer counted as in use,
        // and with all five entries listed in the main window.
        QVERIFY(TESSARY.isOpen());
        QCOMPARE(rows().size(), 5);
        QVERIFY(seam_->messages().empty());
        QVERIFY(summary->isVisible());
    }

    // Captions renamed in the names window while the summary is open are
    // its captions once it is in front again.
    void captionsRenamedWhileOpen()
    {
        support::makeCollection(path(u"Example.qdz"_s), support::summaryFixture());
        PELQUIN& w = start();
        SummaryWindow* summary = openSummary(w);
        QVERIFY(summary);
        // The action blocks in a modal window, so the typing is done by the callback while that
        // window is up. A failing QVERIFY inside it leaves only the callback, not the test.
        ANSWER_MODAL([&] { TRIGGER_ACTION(&w, u"CUSTOMFIELDS"_s); }, u"CUSTOMNAMES"_s,
                     [](QWidget* names) {
                         auto* entry = names->findChild<QLineEdit*>(u"FIELD2"_s);
                         QVERIFY(entry);
                         // Selecting everything first makes the typed name replace the old one
                         // instead of being added to it.
                         entry->selectAll();
                         QTest::keyClicks(entry, u"Genre"_s);
                         QTest::mouseClick(names->findChild<QPushButton*>(u"OKBUTTON"_s),
                                           Qt::LeftButton);
                     });
        // The new names are expected once the summary becomes the active window, so the test waits
        // for that before reading. Heading, blank group name and combo item must all change
        // together.
        summary->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(summary));
        QCOMPARE(headings(summary).first(), u"Genre"_s);
        QCOMPARE(tableRows(summary).first().section(u'|', 0, 0), u"(no Genre)"_s);
        QCOMPARE(summary->findChild<QComboBox*>(u"GROUPBY"_s)->itemText(0), u"Genre"_s);
    }

    // While another program keeps the file from being read, the window
    // stays usable, "Computing…", may be closed, and then says the file
    // could not be read; Refresh reads it once it is free.
    void fileHeldElsewhere()
    {
        const QString file = path(u"Example.qdz"_s);
        support::makeCollection(file, support::summaryFixture());
        PELQUIN& w = start();
        // Done before the lock is requested: the second connection has no busy timeout, so BEGIN
        // EXCLUSIVE would fail at once if the collection were still being read.
        QVERIFY(TESSARY.finishPageCheck());
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &other, SQLITE_OPEN_READWRITE,
                                 nullptr),
                 SQLITE_OK);
        // In SQLite's rollback journal modes an exclusive transaction keeps other connections from
        // reading as well as writing. It stays open until the ROLLBACK below, so both windows
        // opened in between meet a held file.
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed while its read waits for the file: the read is stopped.
        TRIGGER_ACTION(&w, u"COLLECTIONSUMMARY"_s);
        // The QPointer turns null only when the window is destroyed, so the wait below proves more
        // than that it was hidden. It also ensures that the next findChild() cannot return this
        // first window.
        QPointer<SummaryWindow> waiting = w.findChild<SummaryWindow*>();
        QVERIFY(waiting && waiting->computing());
        waiting->close();
        QTRY_VERIFY(!waiting);

        TRIGGER_ACTION(&w, u"COLLECTIONSUMMARY"_s);
        auto* summary = w.findChild<SummaryWindow*>();
        QVERIFY(summary);
        QVERIFY(summary->computing());
        auto* status = summary->findChild<QLabel*>(u"STATUS"_s);
        QCOMPARE(status->text(), u"Computing…"_s);
        // While the read waits, no figure is shown and Print is disabled, so there is nothing
        // half-read to look at or print.
        QCOMPARE(text(summary, u"ENTRIES"_s), QString());
        QVERIFY(!summary->findChild<QPushButton*>(u"PRINT"_s)->isEnabled());
        // The lock is still held, so computing can end here only by giving up; the long timeout
        // leaves room for the wait on the busy file.
        QTRY_VERIFY_WITH_TIMEOUT(!summary->computing(), 10'000);
        // Only the start is compared, so the text may go on with details of the error.
        QVERIFY2(status->text().startsWith(u"The collection could not be read"_s),
                 qPrintable(status->text()));
        QCOMPARE(text(summary, u"ENTRIES"_s), QString());
        QCOMPARE(table(summary)->model()->rowCount(), 0);
        QVERIFY(!summary->findChild<QPushButton*>(u"PRINT"_s)->isEnabled());

        // The file must be free before Refresh is clicked. The same window then recovers: the
        // status clears, the figures appear and Print is enabled again.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QTest::mouseClick(summary->findChild<QPushButton*>(u"REFRESH"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!summary->computing(), 10'000);
        QCOMPARE(status->text(), QString());
        QCOMPARE(text(summary, u"ENTRIES"_s), u"5"_s);
        QVERIFY(summary->findChild<QPushButton*>(u"PRINT"_s)->isEnabled());
        QVERIFY(seam_->messages().empty());
    }

    // Keys work the window: the tab order runs from the grouping through
    // the table to the buttons, and Escape closes it, a read under way or
    // not; the command opens it again on the file as it stands.
    void keyboardAndClosing()
    {
        support::makeCollection(path(u"Example.qdz"_s), support::summaryFixture());
        PELQUIN& w = start();
        SummaryWindow* summary = openSummary(w);
        QVERIFY(summary);
        QWidget* groupBox = summary->findChild<QComboBox*>(u"GROUPBY"_s);
        QCOMPARE(groupBox->nextInFocusChain(), table(summary));
        QWidget* next = table(summary)->nextInFocusChain();
        // Child widgets of the table also sit in the focus chain. Those that take no focus are
        // passed over, as the Tab key would do.
        while (next && next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        QCOMPARE(next, summary->findChild<QPushButton*>(u"REFRESH"_s));
        // focusWidget() reports a widget only for an active window, so the shortcut is not tried
        // until the summary is active.
        QVERIFY(QTest::qWaitForWindowActive(summary));
        QTest::keyClick(summary, Qt::Key_G, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), groupBox);

        QPointer<SummaryWindow> gone = summary;
        // Sent to the table rather than the window, to show that Escape still closes the window
        // when a child has the focus.
        QTest::keyClick(table(summary), Qt::Key_Escape);
        QTRY_VERIFY(!gone);

        // Closed at once, the read still under way or its result still queued.
        TRIGGER_ACTION(&w, u"COLLECTIONSUMMARY"_s);
        // The first window is known to be destroyed by now, so this finds the new one. It is
        // closed without waiting for its read, which must not keep it alive.
        gone = w.findChild<SummaryWindow*>();
        QVERIFY(gone);
        gone->close();
        QTRY_VERIFY(!gone);
        // Opening after an interrupted read must give a fresh window with complete figures,
        // unaffected by the one just closed.
        summary = openSummary(w);
        QVERIFY(summary);
        QCOMPARE(text(summary, u"ENTRIES"_s), u"5"_s);
    }
};

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestSummaryWindow)
#include "test_summary_window.moc"
