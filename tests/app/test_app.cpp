// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/get_find_string.h"
#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "app/tab_sheet.h"
#include "data/captions.h"
#include "data/collection.h"
#include "preview/report_preview.h"
#include "reliability/fault_support.h"
#include "reports/report_registry.h"
#include "reports/report_windows.h"
#include "runtime/keyed_file.h"
#include "runtime/scripted_interaction.h"
#include "runtime/settings_file.h"
#include "runtime/values.h"
#include "support/collection_fixture.h"
#include "support/gui_helpers.h"
#include "support/main_window_fixture.h"
#include "windows/film_splash.h"

#include <cstdio>
#include <memory>
#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <sqlite3.h>

namespace {

using support::Entry;
using support::makeCollection;
using support::recordCount;
using support::titlesIn;

using faults::Reader;
// The page choice's answer: all pages.
void pressOk(QWidget* pages)
{
    // Pressed in code, so the button need not be on screen under the mouse. The lookup result is
    // used at once: a page window without a child named OK would crash the test, not fail it.
    pages->findChild<QPushButton*>(QStringLiteral("OK"))->click();
}

// The preview's answer: the page count it shows, kept in `pageText`; closed.
support::ModalAnswer closePreview(QString& pageText)
{
    // The answer holds a reference to `pageText`, so the caller's string must outlive the whole
    // modal run. The count is read before close(), while the preview is still up. When no preview
    // opens, the string keeps what it had, which the cancelled custom report uses to show that
    // nothing was previewed.
    return {QStringLiteral("PREVIEW:WINDOW"), [&pageText](QWidget* modal) {
                auto* preview = qobject_cast<PREVIEW::ReportPreview*>(modal);
                pageText = preview->statusZone(2);
                preview->close();
            }};
}

// Clicks "Stop Waiting" in the window that waits for a busy file.
void stopWaiting(QWidget* waiting)
{
    // The button is found by its caption, not by an object name, so a changed caption makes this
    // do nothing and leaves the waiting window unanswered.
    for (auto* button : waiting->findChildren<QPushButton*>())
        if (button->text() == u"Stop Waiting")
            QTest::mouseClick(button, Qt::LeftButton);
}

// Tells of every paint event in the program.
class PaintWatch final : public QObject
{
public:
    // The callback is taken by value and moved in, so the watch owns it. What its lambda captured
    // by reference must still outlive the time the filter is installed.
    explicit PaintWatch(std::function<void(QObject*)> painted) : painted_(std::move(painted)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An event filter runs before the widget handles the event. The callback therefore sees
        // the program's state just as the paint is about to draw it.
        if (event->type() == QEvent::Paint)
            painted_(watched);
        // False passes the event on to its widget. True would swallow it, and nothing watched
        // would be drawn.
        return false;
    }

private:
    // Called for paints of whatever object the filter is installed for, so the callback itself
    // picks out the widget it cares about.
    std::function<void(QObject*)> painted_;
};

// Written to the file in this order, which is neither list order. By title the rows are Alpha,
// Beta, Charlie; by publisher they are Alpha (none), Charlie (Acme), Beta (Zeta Press). The two
// categories give the tabs ALL, Funny, Hero at indexes 0, 1, 2. Many tests count rows, tabs and
// records from these three, so a fourth entry would change numbers all through the class.
const std::vector<Entry> threeEntries = {
    {QStringLiteral("Beta"), QStringLiteral("Zeta Press"), QStringLiteral("Hero")},
    {QStringLiteral("Alpha"), QString(), QStringLiteral("Funny")},
    {QStringLiteral("Charlie"), QStringLiteral("Acme"), QStringLiteral("Hero")},
};

} // namespace

// QTest runs each private slot as a test; a slot whose name ends in _data supplies the rows for
// the one it is named after. A typical test writes a collection file, calls start(), drives the
// window through its widgets, then compares the list rows, the record buffer MOV, the edit history
// and the records in the file. The fixture is a private base, so its helpers are members here
// without being slots.
class TestApp : public QObject, private support::MainWindowFixture
{
    Q_OBJECT

private:
    using MainWindowFixture::find; // beside the test named find
    // Counts calls of the FILMSPLASH hook that init() puts in place of the splash window.
    int splashes_ = 0;
    // Counts the notices given when a new, empty collection had to be made. A start that finds a
    // file to open must leave it at 0.
    int newFileNotices_ = 0;

    // The highlighted rows, from 1.
    QList<int> highlighted() const
    {
        // Qt numbers model rows from 0 and the window's lists from 1, so Qt row 2 is reported as
        // 3. That makes the result directly comparable with selectedRow() and clickRow().
        QList<int> selected;
        for (const QModelIndex& index : list()->selectionModel()->selectedIndexes())
            selected << index.row() + 1;
        // The order is that of Qt's selection, which is not sorted. With one row selected, as the
        // caller here expects, this does not matter.
        return selected;
    }
    void clickLetter(QChar letter)
    {
        // The button for K is named "KA"; every other letter button is named by its letter.
        // checkedLetter() makes the same exception, and the two must stay in step.
        auto* button = find<QToolButton>(letter == u'K' ? QStringLiteral("KA") : QString(letter));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Types into whatever has the focus, as a user at the keyboard does.
    static void typeIntoFocus(const QString& text)
    {
        // Looked up at the moment of typing, so the test also proves where the focus is. A failed
        // check leaves this helper, not the calling test, which goes on with the failure recorded.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus, "nothing has the focus");
        QTest::keyClicks(focus, text);
    }
    static void keyIntoFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // QTest offers a key press to the shortcuts before handing it to the widget. Ctrl+S sent
        // here can thus reach the menu's command although a text field has the focus, as it does
        // for a user.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus, "nothing has the focus");
        QTest::keyClick(focus, key, modifiers);
    }
    // The answer to a history or story window: "Found in an attic." typed
    // into its text box, then OK.
    static std::function<void(QWidget*)> typeAndOk(const QString& box)
    {
        // The box name is captured by copy because the function runs later, when the modal window
        // is up and the caller's string may be gone.
        return [box](QWidget* dialog) {
            auto* text = dialog->findChild<QWidget*>(box);
            QVERIFY(text);
            // The text box gets the focus first, as it would from a user. The OK click must come
            // last, since it ends the window and the text box with it.
            text->setFocus();
            QTest::keyClicks(text, QStringLiteral("Found in an attic."));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OK")),
                              Qt::LeftButton);
        };
    }
    void clickTool(const QString& name)
    {
        auto* tool = find<QToolButton>(name);
        QVERIFY(tool);
        // Qt ignores a click on a disabled button. Without this check the click would do nothing,
        // and the test would fail later at a place that says little about the cause.
        QVERIFY2(tool->isEnabled(), qPrintable(name));
        QTest::mouseClick(tool, Qt::LeftButton);
    }
    // The live record stored for an entry of the list, by its row.
    Record storedRow(int row) const
    {
        // Rows count from 1. A row outside the list yields no entry, and the empty record returned
        // then fails the caller's comparison.
        const ListEntry* entry = window_->entryLists().ACTQUEUE->get(row);
        if (!entry)
            return {};
        // The read goes through the same file object and buffer the window works with. MOV may
        // hold an edit that is on screen and not yet saved, so it is copied before the fetch
        // overwrites it.
        const Record shown = MOV;
        // The file's own current record is kept as well: a later save or undo in the same test may
        // depend on it. Position 0 is taken to mean that there is none to return to.
        const qint64 current = TESSARY.position();
        const bool fetched = bool(TESSARY.fetch(entry->POINTER));
        Record stored = MOV;
        // Going back to the former record fills MOV a second time. That is why the copy in `shown`
        // is put back after this line and not before.
        const bool restored = current == 0 || TESSARY.fetch(current);
        MOV = shown;
        // If either read failed, an empty record is returned, so a caller sees a blank title and
        // does not mistake leftovers in the buffer for stored data.
        return fetched && restored ? stored : Record();
    }
    QString checkedLetter() const
    {
        // The buttons are asked in alphabetical order and the first checked one is returned. A
        // blank string means that no letter is checked, as for a title that begins with a digit.
        for (QChar c = u'A'; c <= u'Z'; c = QChar(c.unicode() + 1)) {
            auto* b = find<QToolButton>(c == u'K' ? QStringLiteral("KA") : QString(c));
            if (b && b->isChecked())
                return c;
        }
        return {};
    }

    // Views the shown entry's picture through its button and closes the
    // window: the size of the picture it showed. False when the window was
    // not answered as expected.
    bool viewGraphic(QSize& shown)
    {
        // The click does not return until the picture window has closed, so the answer has to be
        // handed over together with the action. answerModal() gives back an empty string on
        // success and otherwise the reason.
        const QString failure = support::answerModal(
            [&] {
                QTest::mouseClick(find<QWidget>(QStringLiteral("IMAGEBUTTON")), Qt::LeftButton);
            },
            QStringLiteral("VIEWGRAPHIC"),
            [&shown](QWidget* dialog) {
                // `shown` changes only when the window has its picture label. A caller that starts
                // with an invalid size can tell a missing label from a picture of the wrong size.
                if (auto* picture = dialog->findChild<QLabel*>(QStringLiteral("IM")))
                    shown = picture->pixmap().size();
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OK")),
                                  Qt::LeftButton);
            });
        // The reason goes to the test log because the caller is told just true or false.
        if (!failure.isEmpty())
            qWarning("%s", qPrintable(failure));
        return failure.isEmpty();
    }

private Q_SLOTS:
    // Runs once, before the first test. What each test needs afresh is set up in init().
    void initTestCase() { setUpRun(); }

    // QTest calls this before every test and again before each data row, so no row sees the counts
    // or hooks of the one before.
    void init()
    {
        setUpTest();
        splashes_ = newFileNotices_ = 0;
        // From here on a start opens no splash window but adds one to the count. The lambda
        // captures `this`, which outlives every test run on it.
        procedureCalls().FILMSPLASH = [this] { ++splashes_; };
        procedureCalls().NEWFILEOPENED = [this] { ++newFileNotices_; };
    }

    // Called after each test or data row, also when a check failed and left the test early. Tests
    // can therefore end with the window still open.
    void cleanup() { tearDownTest(); }

    void firstRunWithoutExample()
    {
        // No Example.qdz was put in the folder, so the window makes Newfile.qdz, opens it, gives
        // the notice once and remembers it for the next start.
        PELQUIN& w = start();
        QCOMPARE(splashes_, 1);
        QCOMPARE(newFileNotices_, 1);
        QCOMPARE(QFileInfo(TESSARYFILE).fileName(), QStringLiteral("Newfile.qdz"));
        QVERIFY(QFile::exists(path(QStringLiteral("Newfile.qdz"))));
        // An empty collection holds one record and no entries. That first record is the file's
        // header, so record counts in these tests are one higher than the number of entries
        // stored.
        QCOMPARE(recordCount(path(QStringLiteral("Newfile.qdz"))), 1);
        QCOMPARE(w.entryLists().ALLQUEUE.records(), 0);
        QCOMPARE(list()->model()->rowCount(), 0);
        QCOMPARE(find<QLabel>(QStringLiteral("TOTALENTRIES"))->text(), QStringLiteral("0"));
        QVERIFY(seam_->messages().empty());
        QCOMPARE(rememberedCollection(), path(QStringLiteral("Newfile.qdz")));
        QVERIFY(find<QToolButton>(QStringLiteral("NEW"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("FILMDUPLICATE"))->isEnabled());
        QVERIFY(!w.action(QStringLiteral("FILMUNDO"))->isEnabled());
    }

    void firstRunWithExample()
    {
        // With an example in the folder, the start opens it and makes no new file, so no notice is
        // given.
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        QCOMPARE(newFileNotices_, 0);
        QVERIFY(!QFile::exists(path(QStringLiteral("Newfile.qdz"))));
        QCOMPARE(TESSARYFILE, path(QStringLiteral("Example.qdz")));
        QCOMPARE(w.totalEntries(), 3);
        QCOMPARE(find<QLabel>(QStringLiteral("TOTALENTRIES"))->text(), QStringLiteral("3"));
        // A row reads as the title followed by the publisher in brackets. The brackets stay when
        // there is no publisher, hence "Alpha ()".
        QCOMPARE(rows(),
                 (QStringList{QStringLiteral("Alpha ()"), QStringLiteral("Beta (Zeta Press)"),
                              QStringLiteral("Charlie (Acme)")}));
        // The first entry is shown in the grid.
        QCOMPARE(w.selectedRow(), 1);
        QCOMPARE(find<QLineEdit>(QStringLiteral("MOV:TITLE"))->text(), QStringLiteral("Alpha"));
        QCOMPARE(w.currentSortKey(), QStringLiteral("Alpha ()"));
        // Category tabs follow "ALL" in ascending order.
        auto* sheet = find<TabSheet>(QStringLiteral("SHEET"));
        // Three entries but two different categories: a category shared by two entries gets one
        // tab, and "ALL" makes the third.
        QCOMPARE(sheet->count(), 3);
        QCOMPARE(sheet->tabText(0), QStringLiteral("ALL"));
        QCOMPARE(sheet->tabText(1), QStringLiteral("Funny"));
        QCOMPARE(sheet->tabText(2), QStringLiteral("Hero"));
        // Tabs are numbered from 46, the "ALL" tab, so the tab at index 1 is control 47 and the
        // one at index 2 is 48. pendingFind() reports a result tab by the same numbers.
        QCOMPARE(w.control(47), sheet->widget(1));
        QVERIFY(seam_->messages().empty());
    }

    // The letters run on without a gap from 547: K is ten further, 557, and Z twenty-five further,
    // 572. The fields start at 598, each with its caption one number before it, so FC1 at 597
    // belongs to the title.
    void controlNumbers_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("first menu item") << 1 << QStringLiteral("FILENEW");
        QTest::newRow("exit") << 6 << QStringLiteral("FILEEXIT");
        QTest::newRow("about") << 41 << QStringLiteral("HELPABOUT");
        QTest::newRow("sheet") << 45 << QStringLiteral("SHEET");
        QTest::newRow("all tab") << 46 << QStringLiteral("ALL");
        QTest::newRow("letter bar") << 546 << QStringLiteral("LETTER");
        QTest::newRow("A") << 547 << QStringLiteral("A");
        QTest::newRow("K") << 557 << QStringLiteral("KA");
        QTest::newRow("Z") << 572 << QStringLiteral("Z");
        QTest::newRow("list") << 573 << QStringLiteral("FILMLIST");
        QTest::newRow("new") << 574 << QStringLiteral("NEW");
        QTest::newRow("panel") << 596 << QStringLiteral("PANELUSE");
        QTest::newRow("FC1") << 597 << QStringLiteral("FC1");
        QTest::newRow("first entry") << 598 << QStringLiteral("MOV:TITLE");
        QTest::newRow("rating") << 604 << QStringLiteral("MOV:RATING");
        QTest::newRow("last entry") << 632 << QStringLiteral("MOV:LENDDATE");
    }
    void controlNumbers()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        // The controls and their numbers exist as soon as the window is made. startUp() is not
        // called, so this test needs no collection.
        window_ = std::make_unique<PELQUIN>();
        QObject* c = window_->control(number);
        QVERIFY(c);
        QCOMPARE(c->objectName(), name);
        // Looked up both ways: number to control and back. Two controls sharing a number, or one
        // listed twice, would break one of the directions.
        QCOMPARE(window_->controlNumber(c), number);
    }

    // The grid derived from the field table: each entry with its number, its
    // caption beside it, its place and the characters it accepts.
    void fieldGrid_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("caption");
        QTest::addColumn<QRectF>("place");
        QTest::addColumn<int>("length"); // 0: a picture takes the entry
        // The order of these rows is the order of the control numbers. Moving a row changes what
        // the test expects of every row after it.
        const struct
        {
            const char* entry;
            int caption;
            double x, y, width;
            int length;
        } rows[] = {
            {"MOV:TITLE", 1, 239, 63, 150, 100},     {"MOV:CATEGORY", 2, 239, 80, 100, 80},
            {"MOV:ARTIST", 3, 239, 96, 70, 80},      {"MOV:RATING", 6, 355, 96, 50, 15},
            {"MOV:LOCATION", 4, 239, 113, 70, 80},   {"MOV:LENGTH", 7, 355, 113, 50, 25},
            {"MOV:MEDIA", 5, 239, 130, 70, 80},      {"MOV:VALUE", 8, 355, 130, 50, 0},
            {"MOV:LABEL", 9, 239, 147, 70, 50},      {"MOV:COPYDATE", 10, 375, 147, 30, 50},
            {"MOV:ENGINEER", 11, 239, 164, 70, 50},  {"MOV:CUSTOM1", 17, 355, 164, 50, 50},
            {"MOV:PRODUCER", 12, 239, 181, 70, 80},  {"MOV:CUSTOM2", 18, 355, 181, 50, 50},
            {"MOV:CONDITION", 13, 239, 197, 70, 80}, {"MOV:BUYPRICE", 14, 355, 197, 50, 0},
            {"MOV:LENTTO", 15, 239, 214, 70, 80},    {"MOV:LENDDATE", 16, 355, 214, 50, 0},
        };
        // Each field takes two numbers, the caption's and then its own. The fourth row,
        // MOV:RATING, is 598 + 3 * 2 = 604 with its caption at 603; the eighteenth and last,
        // MOV:LENDDATE, is 598 + 17 * 2 = 632. controlNumbers_data() names the same two ends.
        int number = 598;
        for (const auto& row : rows) {
            QTest::newRow(row.entry)
                << number << row.caption << QRectF(row.x, row.y, row.width, 12) << row.length;
            number += 2;
        }
    }
    void fieldGrid()
    {
        QFETCH(int, number);
        QFETCH(int, caption);
        QFETCH(QRectF, place);
        QFETCH(int, length);
        window_ = std::make_unique<PELQUIN>();
        PELQUIN& w = *window_;
        // The row's name is the field's object name, so the tag doubles as test data and must be
        // spelt exactly as the control is.
        const QString entry = QString::fromLatin1(QTest::currentDataTag());
        QCOMPARE(w.control(number)->objectName(), entry);
        QCOMPARE(w.control(number - 1)->objectName(), QStringLiteral("FC%1").arg(caption));
        QCOMPARE(w.unitGeometry(entry), place);
        const QPointF captionAt = w.unitGeometry(QStringLiteral("FC%1").arg(caption)).topLeft();
        // The captions stand in two columns, at 203 for the fields left of 300 and at 317 for the
        // others, two units lower than their field. MOV:RATING at (355, 96) has its caption at
        // (317, 98).
        QCOMPARE(captionAt, QPointF(place.x() < 300 ? 203 : 317, place.y() + 2));
        // Some fields are drop lists. The cast then gives null and the length limit is read from
        // the editor inside the combo box.
        auto* edit = qobject_cast<QLineEdit*>(find<QWidget>(entry));
        if (!edit)
            edit = find<QComboBox>(entry)->lineEdit();
        // 32767 is the limit Qt gives a line edit by default. A length of 0 in the table therefore
        // means that no limit was set and that the picture decides what is accepted.
        QCOMPARE(edit->maxLength(), length ? length : 32767);
    }

    void menusAndControls()
    {
        window_ = std::make_unique<PELQUIN>();
        PELQUIN& w = *window_;
        QCOMPARE(w.action(QStringLiteral("FILENEW"))->text(),
                 QStringLiteral("&New Quirlane File..."));
        QCOMPARE(w.action(QStringLiteral("FILENEW"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+B")));
        QCOMPARE(w.action(QStringLiteral("FILMDUPLICATE"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+M")));
        QCOMPARE(w.action(QStringLiteral("GRAPHICVIEW"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+I")));
        QCOMPARE(w.action(QStringLiteral("AVERY5160"))->text(),
                 QStringLiteral("Print Address Labels (1\" x 2.63\")"));
        QCOMPARE(find<QToolButton>(QStringLiteral("FIND"))->toolTip(),
                 QStringLiteral("Find Matching Comic Book"));
        QCOMPARE(find<QLabel>(QStringLiteral("REVIEWPIC"))->text(), QStringLiteral("HISTORY"));
        QCOMPARE(find<QCheckBox>(QStringLiteral("LISTBYSTARS"))->text(),
                 QStringLiteral("Sort by Publisher:"));
        QCOMPARE(w.unitGeometry(QStringLiteral("FILMLIST")), QRectF(9, 21, 185, 192));
        // The letters are 13 units wide and stand side by side from 9, so Z, the twenty-sixth,
        // starts 25 steps along at 9 + 325 = 334.
        QCOMPARE(w.unitGeometry(QStringLiteral("Z")), QRectF(9 + 13 * 25, 235, 13, 13));
        // No two items of a menu share an access key.
        for (QAction* menu : w.menuBar()->actions()) {
            // A fresh list for each menu: two menus may use the same letter, since just one of
            // them is open at a time. Items without an access key give an empty sequence and are
            // passed over.
            QList<QKeySequence> keys;
            for (QAction* item : menu->menu()->actions()) {
                const QKeySequence key = QKeySequence::mnemonic(item->text());
                QVERIFY2(key.isEmpty() || !keys.contains(key), qPrintable(item->text()));
                keys << key;
            }
        }
        // Pixels follow the units of the window font.
        QCOMPARE(find<QWidget>(QStringLiteral("SHEET"))->geometry(),
                 w.units().toPixels(QRectF(3, 3, 417, 249)));
    }

    // A caption of 0 means that nothing is renamed and the item is checked with its built-in text.
    // The other rows rename that numbered caption first.
    void reportsMenu_data()
    {
        QTest::addColumn<int>("caption");
        QTest::addColumn<QString>("newCaption");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::newRow("title list") << 0 << QString() << QStringLiteral("PRINTTITLELIST")
                                    << QStringLiteral("Print Comic List");
        QTest::newRow("issue date") << 0 << QString() << QStringLiteral("JUSTDATEREPORT")
                                    << QStringLiteral("Print Sorted by Issue Date - Short Report");
        QTest::newRow("buy date") << 0 << QString() << QStringLiteral("JUSTLENTDATEREPORT")
                                  << QStringLiteral("Print Sorted by Buy Date - Short Report");
        QTest::newRow("series") << 0 << QString() << QStringLiteral("JUSTLOCATIONREPORT")
                                << QStringLiteral("Print Sorted by Series - Short Report");
        QTest::newRow("all fields")
            << 0 << QString() << QStringLiteral("TITLEREPORT")
            << QStringLiteral("Print Sorted by Comic - All Fields Included");
        QTest::newRow("value") << 0 << QString() << QStringLiteral("JUSTVALUEREPORT")
                               << QStringLiteral("Print Sorted by Value - Short Report");
        QTest::newRow("changed publisher")
            << 3 << QStringLiteral("Imprint") << QStringLiteral("JUSTARTISTREPORT")
            << QStringLiteral("Print Sorted by Imprint - Short Report");
        QTest::newRow("changed title")
            << 1 << QStringLiteral("Book") << QStringLiteral("TITLEREVIEWREPORT")
            << QStringLiteral("Print Sorted by Book - Story Included");
        QTest::newRow("changed custom2")
            << 18 << QStringLiteral("Grade") << QStringLiteral("JUSTCUSTOM2REPORT")
            << QStringLiteral("Print Sorted by Grade - Short Report");
        // In a Qt menu "&&" shows one ampersand, while a single one would underline the next
        // letter as an access key. The item must therefore hold the doubled form of the name.
        QTest::newRow("ampersand is no access key")
            << 17 << QStringLiteral("Tom & Jer") << QStringLiteral("JUSTCUSTOM1REPORT")
            << QStringLiteral("Print Sorted by Tom && Jer - Short Report");
    }
    void reportsMenu()
    {
        QFETCH(int, caption);
        QFETCH(QString, newCaption);
        QFETCH(QString, item);
        QFETCH(QString, text);
        // The new name is written to the settings before start(), because this test is about names
        // found at startup. customFieldNamesRefreshCaptions() covers a change made while the
        // window is open.
        if (caption > 0)
            QVERIFY(rt::putIni(captionSection(caption), captionKey(caption), newCaption,
                               settingsFileName));
        PELQUIN& w = start();
        QCOMPARE(w.action(item)->text(), text);
        if (caption > 0) {
            auto* label = find<QLabel>(QStringLiteral("FC%1").arg(caption));
            QCOMPARE(label->text(), newCaption + QStringLiteral(":"));
            // The label grows with its text: a renamed caption may be longer than the built-in one
            // and must not be cut off.
            QVERIFY(label->width() >= label->sizeHint().width());
        }
    }

    // Each row of the report list is an item of its menu under its own
    // number, runs its own procedure, and qdz knows it by its command.
    void reportRowsReachable()
    {
        // Checks the report table against the window in both directions: from the row to its menu
        // item and number, and from the item back to the procedure it runs.
        PELQUIN& w = start();
        QStringList ran;
        // Takes the place of running a report. Each call is noted as "procedure|item text", and
        // nothing is printed or previewed.
        procedureCalls().report = [&ran](const QString& procedure, const QString& itemText) {
            ran << procedure + u'|' + itemText;
            return false;
        };
        int options = 0;
        // CUSTOMREPORT does not go through the report hook above. It opens the options window,
        // which is replaced here by a count.
        procedureCalls().CUSTOMOPTIONS = [&options] {
            ++options;
            return 1;
        };
        for (const rpt::ReportEntry& e : rpt::reportEntries()) {
            // Compares addresses, not contents. If two rows had the same command, the lookup would
            // return the first for both and the second would fail here.
            if (!e.command.isEmpty())
                QCOMPARE(rpt::findReport(e.command), &e);
            // Rows that belong to no menu can be reached by command alone, so there is no item to
            // look for.
            if (e.menu == rpt::ReportMenu::None)
                continue;
            QAction* item = w.action(e.control);
            QVERIFY2(item, qPrintable(e.control));
            QCOMPARE(w.control(e.number), item);
            // Rows with another kind of start are not triggered in this loop, as they do not run
            // their procedure straight away.
            if (e.start != rpt::MenuStart::Run)
                continue;
            // Emptied before each trigger, so the comparison demands exactly one call from this
            // item and none left over from the one before.
            ran.clear();
            TRIGGER_ACTION(&w, e.control);
            QCOMPARE(ran, QStringList{e.procedure + u'|' + item->text()});
        }
        TRIGGER_ACTION(&w, QStringLiteral("CUSTOMREPORT"));
        QCOMPARE(options, 1);

        // The menus as shown, their separators as "-".
        const auto shown = [&w](const QString& title) {
            QStringList texts;
            for (const QAction* menu : w.menuBar()->actions())
                if (menu->text() == title)
                    for (const QAction* item : menu->menu()->actions())
                        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
            return texts;
        };
        QCOMPARE(shown(QStringLiteral("&Labels")),
                 (QStringList{QStringLiteral("Print Address Labels (1\" x 2.63\")"),
                              QStringLiteral("Print Audio Cassette (1.67\" x 3.5\")"),
                              QStringLiteral("Print Business Cards (2\" x 3.5\")"),
                              QStringLiteral("Print Diskette Labels (2.75\" x 2.75\")"),
                              QStringLiteral("Print Note Cards (3.75\" x 5\")"),
                              QStringLiteral("Print Return Address Labels (.5\" x 1.75\")"),
                              QStringLiteral("Print File Folder Labels (.5\" x 3\")")}));
        // One pattern for all short reports, so the eleven captions below can be written as plain
        // words in their menu order. The value report follows on its own, since a separator stands
        // before it.
        const QString shortReport = QStringLiteral("Print Sorted by %1 - Short Report");
        QStringList expected{QStringLiteral("Custom Report"), QStringLiteral("-"),
                             QStringLiteral("Print Comic List"), QStringLiteral("-")};
        for (const char* caption : {"Comic", "Publisher", "Category", "Edition", "Issue Date",
                                    "Group", "Artist", "Series", "Buy Date", "Custom1", "Custom2"})
            expected << shortReport.arg(QLatin1String(caption));
        expected << QStringLiteral("-") << shortReport.arg(QStringLiteral("Value"))
                 << QStringLiteral("-")
                 << QStringLiteral("Print Sorted by Comic - All Fields Included")
                 << QStringLiteral("Print Sorted by Comic - Story Included") << QStringLiteral("-")
                 << QStringLiteral("Print List Shown...") << QStringLiteral("-")
                 << QStringLiteral("Collection Summary...");
        QCOMPARE(shown(QStringLiteral("&Reports")), expected);
    }

    void reportFromMenu_data()
    {
        QTest::addColumn<bool>("print");
        QTest::newRow("preview closed") << false;
        QTest::newRow("printed") << true;
    }
    void reportFromMenu()
    {
        QFETCH(bool, print);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        const QString printed = path(QStringLiteral("printed.pdf"));
        // The printer dialog is replaced by a function that sends the output to a PDF file and
        // says yes. `printed` is captured by copy because the function is kept outside this test
        // until it is taken out again.
        rpt::setPrinterChoice([printed](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        });
        QString pageText;
        // Each window of the run answers as a user would, once it is up.
        ANSWER_MODALS(
            [&] { TRIGGER_ACTION(&w, QStringLiteral("JUSTTITLEREPORT")); },
            support::leftToRun(QStringLiteral("PROGRESSWINDOW")),
            {QStringLiteral("PRINTPAGES"), pressOk},
            {QStringLiteral("PREVIEW:WINDOW"), [&](QWidget* modal) {
                 auto* preview = qobject_cast<PREVIEW::ReportPreview*>(modal);
                 // Read while the preview is still up, before either way of leaving it.
                 pageText = preview->statusZone(2);
                 if (print)
                     preview->findChild<QToolButton*>(QStringLiteral("PRINTBUTTON"))->click();
                 else
                     preview->close();
             }});
        // The replacement is global to the program. Taken out here, it cannot answer for a later
        // test.
        rpt::setPrinterChoice(nullptr);
        QCOMPARE(pageText, QStringLiteral("Page 1 of 1"));
        // The file exists exactly when the print button was pressed: closing the preview must not
        // print.
        QCOMPARE(QFile::exists(printed), print);
        // The run gave the file back; the main window opened it again.
        QCOMPARE(rpt::TESSARY_USED, 0);
        QVERIFY(TESSARY.isOpen());
        QCOMPARE(rows().size(), 3);
        QVERIFY(seam_->messages().empty());
    }

    void customFieldNamesRefreshCaptions()
    {
        // Starts with the built-in names; the change is made through the window itself, and all
        // three places that show or keep the name are checked afterwards.
        PELQUIN& w = start();
        // The names window runs its own loop; answer it as a user would.
        ANSWER_MODAL([&] { TRIGGER_ACTION(&w, QStringLiteral("CUSTOMFIELDS")); },
                     QStringLiteral("CUSTOMNAMES"),
                     [](QWidget* names) {
                         auto* entry = names->findChild<QLineEdit*>(QStringLiteral("FIELD3"));
                         QVERIFY(entry);
                         // Everything is marked first, so the typed name replaces the present one.
                         // Typing alone would add to it.
                         entry->selectAll();
                         QTest::keyClicks(entry, QStringLiteral("Imprint"));
                         QTest::mouseClick(
                             names->findChild<QPushButton*>(QStringLiteral("OKBUTTON")),
                             Qt::LeftButton);
                     });
        QCOMPARE(w.action(QStringLiteral("JUSTARTISTREPORT"))->text(),
                 QStringLiteral("Print Sorted by Imprint - Short Report"));
        QCOMPARE(find<QLabel>(QStringLiteral("FC3"))->text(), QStringLiteral("Imprint:"));
        // The name is also in the settings, under the same section and key that reportsMenu()
        // writes, so the next start finds it.
        QCOMPARE(rt::getIni(captionSection(3), captionKey(3), {}, settingsFileName),
                 QStringLiteral("Imprint"));
    }

    void customReportFromMenu_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("printed to the preview") << false;
        QTest::newRow("options cancelled") << true;
    }
    void customReportFromMenu()
    {
        QFETCH(bool, cancel);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        // Stays empty when the options are cancelled, as the preview that would fill it is not
        // opened.
        QString pageText;
        // The run's windows come up inside the click on PRINT2.
        ANSWER_MODALS([&] { TRIGGER_ACTION(&w, QStringLiteral("CUSTOMREPORT")); },
                      {QStringLiteral("CUSTOMOPTIONS"),
                       [&](QWidget* modal) {
                           // Leaving here without pressing PRINT2 ends the command: no progress,
                           // page or preview window follows.
                           if (cancel) {
                               modal->findChild<QPushButton*>(QStringLiteral("CANCEL"))->click();
                               return;
                           }
                           // One field is enough for a report. The sort key is put in as text, the
                           // way the drop list would hold it after a choice.
                           modal->findChild<QCheckBox*>(QStringLiteral("FIELD1"))->setChecked(true);
                           modal->findChild<QComboBox*>(QStringLiteral("CUSTOMKEY"))
                               ->setEditText(QStringLiteral("Comic"));
                           modal->findChild<QPushButton*>(QStringLiteral("PRINT2"))->click();
                       }},
                      support::leftToRun(QStringLiteral("PROGRESSWINDOW")),
                      {QStringLiteral("PRINTPAGES"), pressOk}, closePreview(pageText));
        QCOMPARE(pageText, cancel ? QString() : QStringLiteral("Page 1 of 1"));
        // Whether it printed or was cancelled, the command must leave the collection unused by
        // reports, open and fully listed.
        QCOMPARE(rpt::TESSARY_USED, 0);
        QVERIFY(TESSARY.isOpen());
        QCOMPARE(rows().size(), 3);
        QVERIFY(seam_->messages().empty());
    }

    void labelsFromMenu()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        QString pageText;
        ANSWER_MODALS([&] { TRIGGER_ACTION(&w, QStringLiteral("NOTECARD5315")); },
                      support::leftToRun(QStringLiteral("PROGRESSWINDOW")),
                      {QStringLiteral("PRINTPAGES"), pressOk}, closePreview(pageText));
        // One note card a sheet.
        QCOMPARE(pageText, QStringLiteral("Page 1 of 3"));
        QVERIFY(TESSARY.isOpen());
        QCOMPARE(rows().size(), 3);
    }

    void openRememberedAndFileOpen()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        makeCollection(path(QStringLiteral("other.qdz")), {{QStringLiteral("Zebra")}});
        PELQUIN& w = start();
        // The file dialog is answered from this stored choice. It has to be set before the
        // command, because the command asks and goes on within the same call.
        seam_->choose(path(QStringLiteral("other.qdz")));
        TRIGGER_ACTION(&w, QStringLiteral("FILEOPEN"));
        QCOMPARE(seam_->dialogs().size(), size_t(1));
        QCOMPARE(seam_->dialogs()[0].title, QStringLiteral("Open a Different Quirlane File"));
        QCOMPARE(seam_->dialogs()[0].filter, QStringLiteral("Quirlane|*.qdz|ALL|*.*"));
        QCOMPARE(rows(), QStringList{QStringLiteral("Zebra ()")});
        // The title ends with the full path of the open file in brackets.
        QVERIFY(w.windowTitle().endsWith(QStringLiteral("(") + path(QStringLiteral("other.qdz")) +
                                         QStringLiteral(")")));
        QCOMPARE(rt::getIni(QStringLiteral("CurrentFile"), QStringLiteral("TessaryFile"), QString(),
                            settingsFileName),
                 path(QStringLiteral("other.qdz")));
        // The next start opens the remembered file.
        stop();
        PELQUIN& again = start();
        QCOMPARE(TESSARYFILE, path(QStringLiteral("other.qdz")));
        QCOMPARE(again.totalEntries(), 1);
        QCOMPARE(newFileNotices_, 0);
        // A cancelled dialog changes nothing.
        seam_->chooseNothing();
        TRIGGER_ACTION(&again, QStringLiteral("FILEOPEN"));
        QCOMPARE(TESSARYFILE, path(QStringLiteral("other.qdz")));
        QVERIFY(TESSARY.isOpen());
    }

    void fileNew()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        seam_->choose(path(QStringLiteral("fresh.qdz")));
        TRIGGER_ACTION(&w, QStringLiteral("FILENEW"));
        QCOMPARE(seam_->dialogs()[0].title, QStringLiteral("Create a New Quirlane File"));
        // The dialog asks for a name to save to, since the file need not exist yet.
        QCOMPARE(seam_->dialogs()[0].mode, rt::FileDialogMode::Save);
        QCOMPARE(TESSARYFILE, path(QStringLiteral("fresh.qdz")));
        QVERIFY(TESSARY.isOpen());
        QCOMPARE(w.totalEntries(), 0);
        QCOMPARE(rows(), QStringList());
        // With no entries there are no categories, so the tabs of the former file are gone and
        // "ALL" is left alone.
        QCOMPARE(find<TabSheet>(QStringLiteral("SHEET"))->count(), 1);
        QCOMPARE(find<QLineEdit>(QStringLiteral("MOV:TITLE"))->text(), QString());
        QVERIFY(seam_->messages().empty());
        // The one record is the header of the new collection.
        QCOMPARE(recordCount(path(QStringLiteral("fresh.qdz"))), 1);
        QCOMPARE(rememberedCollection(), path(QStringLiteral("fresh.qdz")));
        // The old file is untouched.
        QCOMPARE(recordCount(path(QStringLiteral("Example.qdz"))), 4);
    }

    // A name without a full stop gets ".qdz" added, and that full name is what the window opens
    // and reports. A name with a full stop is used as typed: "my.comics" does not become
    // "my.comics.qdz".
    void newNameWithoutExtension_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::newRow("new") << QStringLiteral("FILENEW") << QStringLiteral("mycomics")
                             << QStringLiteral("mycomics.qdz");
        QTest::newRow("save as") << QStringLiteral("FILESAVEAS") << QStringLiteral("mycomics")
                                 << QStringLiteral("mycomics.qdz");
        QTest::newRow("a full stop keeps the name")
            << QStringLiteral("FILESAVEAS") << QStringLiteral("my.comics")
            << QStringLiteral("my.comics");
    }
    void newNameWithoutExtension()
    {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(QString, file);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        seam_->choose(path(typed));
        TRIGGER_ACTION(&w, command);
        QCOMPARE(TESSARYFILE, path(file));
        QVERIFY(QFile::exists(path(file)));
        QVERIFY(TESSARY.isOpen());
        QVERIFY(seam_->messages().empty());
    }

    void saveAs()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        seam_->choose(path(QStringLiteral("copy.qdz")));
        TRIGGER_ACTION(&w, QStringLiteral("FILESAVEAS"));
        QCOMPARE(seam_->dialogs()[0].title, QStringLiteral("Save Quirlane File As ..."));
        QCOMPARE(TESSARYFILE, path(QStringLiteral("copy.qdz")));
        // After the copy the window works on the copy, not on the file it came from. The title,
        // the settings and the file names all have to say so.
        QCOMPARE(w.changeFile(), path(QStringLiteral("copy.qdz")));
        QVERIFY(w.windowTitle().endsWith(QStringLiteral("(") + path(QStringLiteral("copy.qdz")) +
                                         QStringLiteral(")")));
        QCOMPARE(w.totalEntries(), 3);
        QCOMPARE(rememberedCollection(), path(QStringLiteral("copy.qdz")));
        QVERIFY(seam_->messages().empty());
        // The window is closed before the two files are read and compared, so neither is still in
        // use by it.
        stop();
        QCOMPARE(titlesIn(path(QStringLiteral("copy.qdz"))),
                 titlesIn(path(QStringLiteral("Example.qdz"))));
    }

    // A copy refused because another program holds the target open leaves the
    // window on its own collection, with the target untouched.
    void saveAsOntoCollectionHeldOpen()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        makeCollection(path(QStringLiteral("theirs.qdz")), {{QStringLiteral("Theirs")}});
        // A buffer of its own: a second file object reading into MOV would overwrite the entry the
        // window shows.
        Record buffer;
        rt::KeyedFile theirs(collectionLayout(), buffer);
        theirs.setName(path(QStringLiteral("theirs.qdz")));
        // Opening the file is what holds it. This second object in the same process plays the
        // other program until it is closed further down.
        QVERIFY(theirs.open());
        PELQUIN& w = start();
        // The rows before the attempt, to compare with afterwards.
        const QStringList shown = rows();
        seam_->choose(path(QStringLiteral("theirs.qdz")));
        TRIGGER_ACTION(&w, QStringLiteral("FILESAVEAS"));
        QCOMPARE(seam_->messages().size(), size_t(1));
        QCOMPARE(seam_->messages()[0].caption, QStringLiteral("Can't Copy Quirlane"));
        QVERIFY(seam_->messages()[0].text.contains(QStringLiteral("File Is Already Locked")));
        QCOMPARE(TESSARYFILE, path(QStringLiteral("Example.qdz")));
        QVERIFY(TESSARY.isOpen());
        QCOMPARE(w.totalEntries(), 3);
        QCOMPARE(rows(), shown);
        // The field on screen, the buffer and the file must still agree. The check that the title
        // is not blank rules out that they agree on an emptied entry.
        QCOMPARE(find<QLineEdit>(QStringLiteral("MOV:TITLE"))->text(), MOV.TITLE.str());
        QVERIFY(!MOV.TITLE.isBlank());
        QCOMPARE(rememberedCollection(), path(QStringLiteral("Example.qdz")));
        // The window still works on its collection.
        TRIGGER_ACTION(&w, QStringLiteral("FILMNEW"));
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("MOV:TITLE")), QStringLiteral("Delta"));
        TRIGGER_ACTION(&w, QStringLiteral("FILMSAVE"));
        // Still the one message from the refused copy: the save that followed reported nothing.
        QCOMPARE(seam_->messages().size(), size_t(1));
        QCOMPARE(w.totalEntries(), 4);
        QVERIFY(theirs.close());
        stop();
        QVERIFY(titlesIn(path(QStringLiteral("Example.qdz"))).contains(QStringLiteral("Delta")));
        // The target holds its header, with a blank title, and its single entry. Nothing of the
        // copy reached it.
        QCOMPARE(titlesIn(path(QStringLiteral("theirs.qdz"))),
                 (QStringList{QString(), QStringLiteral("Theirs")}));
    }

    void openPurgesFlaggedAndBlankRecords()
    {
        // The fourth value of an entry is its deleted flag. Two records carry it and one has a
        // blank title without it. All three must go when the file is opened.
        makeCollection(path(QStringLiteral("Example.qdz")),
                       {{QStringLiteral("Live One")},
                        {QStringLiteral("Superseded"), {}, {}, 1},
                        {QString()},
                        {QStringLiteral("Deleted"), {}, {}, 1},
                        {QStringLiteral("Live Two"), QStringLiteral("Pub")}});
        PELQUIN& w = start();
        QCOMPARE(rows(),
                 (QStringList{QStringLiteral("Live One ()"), QStringLiteral("Live Two (Pub)")}));
        QCOMPARE(w.totalEntries(), 2);
        // The records are counted after the window has closed, in the file itself. Of the six
        // written, the header and the two live entries are left.
        stop();
        // The header record survives; the rest are gone from the file.
        QCOMPARE(titlesIn(path(QStringLiteral("Example.qdz"))),
                 (QStringList{QString(), QStringLiteral("Live One"), QStringLiteral("Live Two")}));
    }

    void purgeWhileAnotherProgramWrites()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), {{QStringLiteral("Live One")},
                                                             {QStringLiteral("Deleted"), {}, {}, 1},
                                                             {QStringLiteral("Live Two")}});
        // Another program in the middle of writing the file: the entries are
        // read and shown, the deleted one stays in the file, and the user is told.
        sqlite3* other = nullptr;
        // A separate SQLite connection stands for the other program.
        QCOMPARE(sqlite3_open(QFile::encodeName(path(QStringLiteral("Example.qdz"))).constData(),
                              &other),
                 SQLITE_OK);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing anything. Others can
        // still read, so the entries load, but the removal of the deleted record has to fail.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        PELQUIN& w = start();
        // Released before the checks below, because a failed check leaves the function at once and
        // would otherwise leave the file locked and the connection open.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        const auto messages = seam_->messages();
        QCOMPARE(messages.size(), size_t(1));
        QVERIFY2(messages[0].text.contains(QStringLiteral("could not be removed")),
                 qPrintable(messages[0].text));
        QCOMPARE(rows(),
                 (QStringList{QStringLiteral("Live One ()"), QStringLiteral("Live Two ()")}));
        QCOMPARE(w.totalEntries(), 2);
        stop();
        // The header, two live entries and the deleted one that could not be removed. That it is
        // still in the file does not put it in the list above.
        QCOMPARE(titlesIn(path(QStringLiteral("Example.qdz"))).size(), 4);
    }

    void fileThatCannotBeOpened()
    {
        {
            // The inner block ends the file object's life, so the text is written out and the file
            // closed before the window tries to open it.
            QFile text(path(QStringLiteral("x.qdz")));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("This is not a collection file.\n");
        }
        rememberCollection(path(QStringLiteral("x.qdz")));
        PELQUIN& w = start();
        const auto messages = seam_->messages();
        // One message, naming the file. The window then stays up without entries and does not fall
        // back to making a new collection.
        QCOMPARE(messages.size(), size_t(1));
        QVERIFY(messages[0].text.contains(QStringLiteral("could not be opened")));
        QVERIFY(messages[0].text.contains(path(QStringLiteral("x.qdz"))));
        QCOMPARE(rows(), QStringList());
        QCOMPARE(w.totalEntries(), 0);
        QVERIFY(w.windowTitle().endsWith(QStringLiteral("(") + path(QStringLiteral("x.qdz")) +
                                         QStringLiteral(")")));
        // The name is still remembered although the file could not be opened.
        QCOMPARE(rememberedCollection(), path(QStringLiteral("x.qdz")));
        // The file itself is left alone.
        QFile text(path(QStringLiteral("x.qdz")));
        // Read back byte for byte: a file that is no collection must not be turned into one.
        QVERIFY(text.open(QIODevice::ReadOnly));
        QCOMPARE(text.readAll(), QByteArray("This is not a collection file.\n"));
    }

    void resortByPublisher()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        // Watches the list's model during the whole test. A row change announced wrongly or not at
        // all is reported as a test failure at once, not as a wrong picture later.
        QAbstractItemModelTester tester(w.listModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto* sort = find<QCheckBox>(QStringLiteral("LISTBYSTARS"));
        // QTest clicks the centre of a widget by default, but a check box reacts just on its mark
        // and text. The point near the left edge hits the mark however wide the control is.
        QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(4, sort->height() / 2));
        QCOMPARE(w.listByStars(), quint8(1));
        // No publisher: a blank row first.
        QCOMPARE(rows(), (QStringList{QString(), QStringLiteral("Acme (Charlie)"),
                                      QStringLiteral("Zeta Press (Beta)")}));
        // Row 1 stays selected, but it is now Alpha because an entry without a publisher sorts
        // first. Its sort key is blank, like the row.
        QCOMPARE(w.selectedRow(), 1);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alpha"));
        QCOMPARE(w.currentSortKey(), QString());
        clickRow(3);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        QCOMPARE(w.currentSortKey(), QStringLiteral("Zeta Press (Beta)"));
        // Back to title order; opening a file resets the order too.
        QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(4, sort->height() / 2));
        QCOMPARE(rows().first(), QStringLiteral("Alpha ()"));
        QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(4, sort->height() / 2));
        // Called directly, it reads the same file again and starts with title order, which
        // unchecks the box without a click.
        w.OPENTESSARY();
        QVERIFY(!sort->isChecked());
        QCOMPARE(rows().first(), QStringLiteral("Alpha ()"));
    }

    void letterBar_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("action"); // letter to press, or "row N" to choose
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("letter"); // checked afterwards, blank for none
        // Listed by title, capitals come before small letters, so "beta" is row 4, after
        // "Charlie". A press on B therefore shows Charlie, the first title not below "B", and the
        // bar then marks C. M has nothing but "beta" left and ends on that last row.
        const QStringList titles{QStringLiteral("7 Seas"), QStringLiteral("Alpha"),
                                 QStringLiteral("Charlie"), QStringLiteral("beta")};
        QTest::newRow("C jumps to C")
            << titles << QStringLiteral("C") << QStringLiteral("Charlie") << QStringLiteral("C");
        QTest::newRow("B finds the small b")
            << titles << QStringLiteral("B") << QStringLiteral("Charlie") << QStringLiteral("C");
        QTest::newRow("M past the end selects the last row")
            << titles << QStringLiteral("M") << QStringLiteral("beta") << QStringLiteral("B");
        QTest::newRow("showing b selects B")
            << titles << QStringLiteral("row 4") << QStringLiteral("beta") << QStringLiteral("B");
        // A digit has no button in the bar, so the one checked before must be released.
        QTest::newRow("a digit selects none")
            << titles << QStringLiteral("row 1") << QStringLiteral("7 Seas") << QString();
    }
    void letterBar()
    {
        QFETCH(QStringList, titles);
        QFETCH(QString, action);
        QFETCH(QString, shownTitle);
        QFETCH(QString, letter);
        std::vector<Entry> entries;
        for (const QString& t : titles)
            entries.push_back({t});
        makeCollection(path(QStringLiteral("Example.qdz")), entries);
        PELQUIN& w = start();
        if (action.startsWith(QStringLiteral("row "))) {
            // Another row first. Row 1 is already shown after the start, and choosing it directly
            // would prove nothing about the letter bar.
            clickRow(2);
            // Cuts the four characters "row " off, leaving the number: "row 4" chooses row 4.
            clickRow(action.mid(4).toInt());
        } else {
            clickLetter(action.at(0));
        }
        QCOMPARE(MOV.TITLE.str(), shownTitle);
        QCOMPARE(find<QLineEdit>(QStringLiteral("MOV:TITLE"))->text(), shownTitle);
        QCOMPARE(checkedLetter(), letter);
        // The highlighted list entry and the entry in the grid must be the same record. The two
        // are kept apart in the window, and a jump has to move both.
        QCOMPARE(w.entryLists().ACTQUEUE->get(w.selectedRow())->POINTER, w.currentPointer());
    }

    void layoutByWidth_data()
    {
        // The factor is the width over the designed 429 units, cut to thousandths. 858 gives 2000;
        // 430 / 429 = 1.0023 gives 1002. Above the designed width the start gives a second
        // exclamation beep.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<int>("kMilli");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRectF>("place");
        QTest::newRow("429 keeps the sheet")
            << 429 << 1 << 1000 << QStringLiteral("SHEET") << QRectF(3, 3, 417, 249);
        QTest::newRow("429 places the letters as wider windows do")
            << 429 << 1 << 1000 << QStringLiteral("A") << QRectF(19, 235, 13, 13);
        // A place without a size: the control keeps its natural size.
        QTest::newRow("429 places the picture button")
            << 429 << 1 << 1000 << QStringLiteral("IMAGEBUTTON") << QRectF(15, 210, 0, 0);
        // At twice the width the sheet's place and size both double: (3, 3, 417, 249) becomes (6,
        // 6, 834, 498).
        QTest::newRow("K 2 sheet")
            << 858 << 2 << 2000 << QStringLiteral("SHEET") << QRectF(6, 6, 834, 498);
        // The tool buttons move with the factor but keep their 25 units: 205 * 2 = 410 and 22 * 2
        // = 44. Duplicate stands 25 * 2 = 50 further right, at 460.
        QTest::newRow("K 2 New") << 858 << 2 << 2000 << QStringLiteral("NEW")
                                 << QRectF(410, 44, 25, 25);
        QTest::newRow("K 2 Duplicate")
            << 858 << 2 << 2000 << QStringLiteral("DUPLICATE") << QRectF(460, 44, 25, 25);
        // Like the tool buttons, the letters move and do not grow: A goes from (19, 235) to (38,
        // 470) and stays 13 units square.
        QTest::newRow("K 2 letter A")
            << 858 << 2 << 2000 << QStringLiteral("A") << QRectF(38, 470, 13, 13);
        // The list's place and width double, but its height does not follow the factor: 300 here
        // and not 2 * 192 = 384.
        QTest::newRow("K 2 list") << 858 << 2 << 2000 << QStringLiteral("FILMLIST")
                                  << QRectF(18, 42, 370, 300);
        QTest::newRow("K 2 buy price")
            << 858 << 2 << 2000 << QStringLiteral("MOV:BUYPRICE") << QRectF(710, 396, 100, 24);
        QTest::newRow("430 gives 1.002")
            << 430 << 2 << 1002 << QStringLiteral("PANELUSE")
            << QRectF(199 * 1.002, 58 * 1.002, 213 * 1.002, 173 * 1.002);
        // The starting point of the tool buttons is cut to whole units, the distance from it is
        // not. 205 * 1.002 = 205.41 counts as 205, and 25 * 7 * 1.002 = 175.35 is added as it is.
        QTest::newRow("whole part of the tool buttons")
            << 430 << 2 << 1002 << QStringLiteral("SONGSWINDOW")
            << QRectF(205 + 25 * 7 * 1.002, 22, 25, 25);
    }
    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, beeps);
        QFETCH(int, kMilli);
        QFETCH(QString, control);
        QFETCH(QRectF, place);
        PELQUIN& w = start(width);
        QCOMPARE(w.widthUnits(), width);
        QCOMPARE(seam_->beeps(rt::Beep::Exclamation), beeps);
        QCOMPARE(w.kMilli(), kMilli);
        const QRectF actual = w.unitGeometry(control);
        // An empty size in the data stands for the control's natural size, which depends on font
        // and style. Just the position can be compared then.
        if (place.size().isEmpty()) {
            QCOMPARE(actual.topLeft(), place.topLeft());
        } else {
            QCOMPARE(actual, place);
            // The rectangle in units is what the window noted down. This makes sure that the
            // control was really put there.
            QCOMPARE(find<QWidget>(control)->geometry(), w.units().toPixels(place));
        }
    }

    void opensAtAFittingSize()
    {
        window_ = std::make_unique<PELQUIN>();
        // Without a width the window picks its own size from the screen it is on, so the checks
        // below compare with that screen and not with fixed numbers.
        window_->startUp();
        const QRect screen = window_->screen()->availableGeometry();
        QVERIFY(window_->width() <= screen.width());
        QVERIFY(window_->height() <= screen.height());
        // The sheet fits in the window at the scale chosen.
        const QRect sheet = find<QWidget>(QStringLiteral("SHEET"))->geometry();
        QVERIFY(sheet.right() < window_->centralWidget()->width());
        QVERIFY(sheet.bottom() < window_->centralWidget()->height());
        // Compares two yes-or-no answers: the controls are enlarged exactly when the window came
        // out wider than its designed 429 units.
        QCOMPARE(window_->kMilli() > 1000, window_->widthUnits() > 429);
    }

    void layoutFollowsResize()
    {
        PELQUIN& w = start(429);
        // The layout is read straight after resize(). It has to follow within that call, with no
        // trip through the event loop.
        w.resize(w.units().xPixels(858), w.height() * 2);
        QCOMPARE(w.unitGeometry(QStringLiteral("SHEET")), QRectF(6, 6, 834, 498));
        // The width goes back while the height stays doubled. The sheet returns to its designed
        // size, so extra height alone enlarges nothing.
        w.resize(w.units().xPixels(429), w.height());
        QCOMPARE(w.unitGeometry(QStringLiteral("SHEET")), QRectF(3, 3, 417, 249));
    }

    // At the smallest size and at any other, every control has its own place
    // inside the window, the picture and its buttons included.
    void layoutHoldsTogether_data()
    {
        // A size made without values is invalid in Qt. The test then skips the resize and checks
        // the window at its minimum.
        QTest::addColumn<QSizeF>("size"); // window units, menu bar excluded; empty: the minimum
        QTest::newRow("the minimum size") << QSizeF();
        QTest::newRow("designed width, taller") << QSizeF(429, 400);
        QTest::newRow("wide and short") << QSizeF(1000, 300);
        QTest::newRow("narrow and tall") << QSizeF(500, 700);
        QTest::newRow("twice the design") << QSizeF(858, 516);
    }
    void layoutHoldsTogether()
    {
        QFETCH(QSizeF, size);
        // A large picture is stored with the entry, so that the picture label takes up as much
        // room as it is given.
        QImage cover(QSize(400, 600), QImage::Format_RGB32);
        cover.fill(Qt::red);
        QVERIFY(cover.save(path(QStringLiteral("cover.png"))));
        makeCollection(path(QStringLiteral("Example.qdz")),
                       {{QStringLiteral("Pictured"), {}, {}, 0, QStringLiteral("cover.png")}});
        PELQUIN& w = start(429);
        QWidget* central = w.centralWidget();
        // The window is no smaller than its design.
        const QSize smallest = w.minimumSize();
        QCOMPARE(smallest.width(), w.units().xPixels(429));
        // Qt does not let a window become smaller than its minimum size, so this asks for
        // something tiny and must end at `smallest`.
        w.resize(10, 10);
        QCOMPARE(w.size(), smallest);
        // The sizes in the data are for the area below the menu bar. What the window has beyond
        // that area, its height less the central widget's, is added back.
        if (size.isValid())
            w.resize(w.units().xPixels(size.width()),
                     w.units().yPixels(size.height()) + w.height() - central->height());
        QCOMPARE(w.kMilli() >= 1000, true);
        QVERIFY(central->height() >= w.units().yPixels(249));
        // Frames and the letter bar's group hold others; the rest stand alone.
        const QStringList holders{QStringLiteral("SHEET"), QStringLiteral("LETTER"),
                                  QStringLiteral("PANELUSE")};
        QList<QWidget*> controls;
        // Only direct children: the editor inside a drop list lies within its parent and would be
        // reported as an overlap.
        for (QWidget* c : central->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->isVisible() && !holders.contains(c->objectName()))
                controls << c;
        // A guard for the loops below. If the search found hardly any controls, they would pass
        // without having checked much.
        QVERIFY(controls.size() > 60);
        const QRect area = central->rect();
        const QRect sheet = find<QWidget>(QStringLiteral("SHEET"))->geometry();
        QVERIFY2(area.contains(sheet), "the sheet runs out of the window");
        for (int i = 0; i < controls.size(); ++i) {
            const QRect a = controls[i]->geometry();
            QVERIFY2(!a.isEmpty(), qPrintable(controls[i]->objectName()));
            QVERIFY2(sheet.contains(a),
                     qPrintable(controls[i]->objectName() + QStringLiteral(" runs off the sheet")));
            // Starting after i takes each pair once and never compares a control with itself.
            // Rectangles that merely touch do not intersect.
            for (int j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!a.intersects(controls[j]->geometry()),
                         qPrintable(controls[i]->objectName() + QStringLiteral(" overlaps ") +
                                    controls[j]->objectName()));
        }
        // The picture and its buttons are placed, not left at the corner.
        for (const QString& name :
             {QStringLiteral("IMAGE"), QStringLiteral("IMAGEBUTTON"), QStringLiteral("ADDBUTTON")})
            QVERIFY2(find<QWidget>(name)->x() > 0, qPrintable(name));
    }

    void fieldGridBinding()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        start();
        auto* title = find<QLineEdit>(QStringLiteral("MOV:TITLE"));
        QCOMPARE(title->text(), QStringLiteral("Alpha"));
        title->setFocus();
        // Puts the cursor at the end without marking anything, so the typed letters are added:
        // "Alpha" and "bet" give "Alphabet".
        title->end(false);
        QTest::keyClicks(title, QStringLiteral("bet"));
        // The buffer is right although the field still has the focus: each keystroke reaches it,
        // not just leaving the field.
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alphabet"));
        auto* artist = find<QComboBox>(QStringLiteral("MOV:ARTIST"));
        // Two names for three entries: the blank publisher of Alpha is not offered as a choice.
        QCOMPARE(artist->count(), 2); // the publishers of the collection
        QTest::keyClicks(artist->lineEdit(), QStringLiteral("Marvelous"));
        QCOMPARE(MOV.ARTIST.str(), QStringLiteral("Marvelous"));
        // The location accepts 80 characters and keeps 50.
        auto* lentTo = find<QLineEdit>(QStringLiteral("MOV:LENTTO"));
        lentTo->setText(QString(70, u'x'));
        // Qt sends textEdited for a user's typing and not for setText(). It is sent by hand here,
        // so that the 70 characters are taken over as typed input and cut to 50 in the record.
        Q_EMIT lentTo->textEdited(lentTo->text());
        QCOMPARE(MOV.LENTTO.str().size(), 50);
    }

    void picturedEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        // An amount is kept as a number and shown with sign, commas and two decimals. Seven digits
        // are the most it takes: $99,999.99 passes, while 123456.78 has eight and is refused with
        // one beep and a blank field.
        QTest::newRow("amount") << QStringLiteral("MOV:VALUE") << QStringLiteral("1234.5")
                                << QStringLiteral("$1,234.50") << 0;
        QTest::newRow("amount as shown")
            << QStringLiteral("MOV:BUYPRICE") << QStringLiteral("$99,999.99")
            << QStringLiteral("$99,999.99") << 0;
        QTest::newRow("amount beyond seven digits")
            << QStringLiteral("MOV:VALUE") << QStringLiteral("123456.78") << QString() << 1;
        QTest::newRow("not an amount")
            << QStringLiteral("MOV:VALUE") << QStringLiteral("abc") << QString() << 1;
        QTest::newRow("date") << QStringLiteral("MOV:LENDDATE") << QStringLiteral("3/7/2001")
                              << QStringLiteral("03/07/2001") << 0;
        QTest::newRow("not a date")
            << QStringLiteral("MOV:LENDDATE") << QStringLiteral("13/45/2001") << QString() << 1;
        QTest::newRow("blank date")
            << QStringLiteral("MOV:LENDDATE") << QString() << QString() << 0;
    }
    void picturedEntries()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        start();
        // Forgets the beeps given while the window started, so that those of the entry alone are
        // counted.
        seam_->reset();
        auto* edit = find<QLineEdit>(text);
        edit->setFocus();
        edit->selectAll();
        // For the blank date nothing is typed. Return then takes the field as it stands, which
        // must be accepted without a beep.
        QTest::keyClicks(edit, stored);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(seam_->beeps(), beeps);
        QCOMPARE(edit->text(), shown);
        if (text == u"MOV:LENDDATE") {
            // A date is stored as text holding its day number, not in the form shown. A refused or
            // blank date is stored as an empty string.
            const QString expected =
                shown.isEmpty() ? QString() : QString::number(rt::dayNumber(QDate(2001, 3, 7)));
            QCOMPARE(MOV.LENDDATE.str(), expected);
        } else if (!shown.isEmpty()) {
            const rt::Decimal amount = text == u"MOV:VALUE" ? MOV.VALUE : MOV.BUYPRICE;
            QCOMPARE(rt::formatCurrency(amount), shown);
        } else {
            // Both refused amounts in the data are typed into MOV:VALUE, so that is the field that
            // must hold zero.
            QVERIFY(MOV.VALUE.isZero());
        }
    }

    void pictureOfTheEntry_data()
    {
        QTest::addColumn<QSize>("pixels"); // empty: no picture file
        QTest::addColumn<bool>("capped");
        QTest::addColumn<int>("width"); // window units; 0: the size that fits the screen
        QTest::newRow("large picture is capped") << QSize(400, 600) << true << 0;
        QTest::newRow("small picture at its size") << QSize(30, 40) << false << 0;
        QTest::newRow("stops above the letter bar") << QSize(400, 600) << true << 430;
    }
    void pictureOfTheEntry()
    {
        QFETCH(QSize, pixels);
        QFETCH(bool, capped);
        QFETCH(int, width);
        QImage cover(pixels, QImage::Format_RGB32);
        cover.fill(Qt::red);
        QVERIFY(QDir().mkpath(path(QStringLiteral("covers"))));
        QVERIFY(cover.save(path(QStringLiteral("covers/one.png"))));
        makeCollection(path(QStringLiteral("Example.qdz")),
                       {{QStringLiteral("Pictured"), {}, {}, 0, QStringLiteral("covers/one.png")},
                        {QStringLiteral("Plain")}});
        PELQUIN& w = width ? start(width) : start();
        auto* image = find<QLabel>(QStringLiteral("IMAGE"));
        // The picture's pixels converted to window units, as the limits below are units too. 30 by
        // 40 pixels stay under them and are shown at that size.
        const QSizeF natural = w.units().toUnits(pixels);
        // A large picture is first held to 80 by 100 units. The window may allow less, which the
        // next lines work out.
        QSizeF expected = capped ? QSizeF(80, 100) : natural;
        // A position of 0 is taken as not yet placed; then no further limit is worked out.
        const double imageTop = w.unitGeometry(QStringLiteral("IMAGE")).y();
        if (imageTop > 0) {
            // Above the letter bar, left of the fields.
            expected.setHeight(std::min(expected.height(),
                                        w.unitGeometry(QStringLiteral("A")).y() - imageTop - 1));
            expected.setWidth(
                std::min(expected.width(), w.unitGeometry(QStringLiteral("PANELUSE")).x() -
                                               w.unitGeometry(QStringLiteral("IMAGE")).x() - 1));
        }
        // Makes sure that the row with a fixed width tests what its name says: there the letter
        // bar, not the 100-unit limit, has to decide the height.
        if (width)
            QVERIFY(expected.height() < 100);
        // The picture is read on a thread of its own.
        QTRY_COMPARE(w.pictureSize(), expected);
        QCOMPARE(image->size(), w.units().toPixels(expected));
        QVERIFY(!image->pixmap().isNull());
        // No picture: the built-in one, or nothing when it is missing.
        clickRow(2);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Plain"));
        // The built-in picture may be absent, so no exact size can be demanded, just that the
        // limits hold for it too.
        QVERIFY(w.pictureSize().width() <= 80 && w.pictureSize().height() <= 100);
    }

    void listAlertKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("command");
        QTest::newRow("Insert") << int(Qt::Key_Insert) << QStringLiteral("FILMNEW");
        QTest::newRow("Delete") << int(Qt::Key_Delete) << QStringLiteral("FILMDELETE");
    }
    void listAlertKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, command);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        // Listens to the menu action itself, so the test shows that the key takes the same way as
        // the menu command.
        QSignalSpy posted(w.action(command), &QAction::triggered);
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key(key));
        // Waits instead of comparing at once: the command need not have run by the time the key
        // event returns.
        QTRY_COMPARE(posted.count(), 1);
    }

    void categoryTab()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        auto* sheet = find<TabSheet>(QStringLiteral("SHEET"));
        sheet->setCurrentIndex(2); // "Hero"
        QCOMPARE(w.currentText(), QStringLiteral("Hero"));
        // 46 is the "ALL" tab, so index 2 is control 48.
        QCOMPARE(w.currentTab(), 48);
        // ACTQUEUE points to whichever list is shown: TABQUEUE, with the rows of one category, or
        // ALLQUEUE. Going back to the first tab switches the pointer again and the complete list
        // is there.
        QCOMPARE(w.entryLists().ACTQUEUE, &w.entryLists().TABQUEUE);
        QCOMPARE(rows(), (QStringList{QStringLiteral("Beta (Zeta Press)"),
                                      QStringLiteral("Charlie (Acme)")}));
        // Changing the tab also shows an entry: the first of the new list.
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        sheet->setCurrentIndex(0);
        QCOMPARE(w.entryLists().ACTQUEUE, &w.entryLists().ALLQUEUE);
        QCOMPARE(rows().size(), 3);
    }

    // The sheet on its own: the current tab stays itself while tabs come and
    // go around it, and the keys and the wheel move as a tab widget's do.
    void tabSheetKeepsItsCurrentTab()
    {
        TabSheet sheet;
        sheet.resize(300, 100);
        QSignalSpy changed(&sheet, &TabSheet::currentChanged);
        for (const QString& caption :
             {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")})
            sheet.addTab(caption);
        // One signal for four tabs: the first added became current, the other three changed
        // nothing.
        QCOMPARE(changed.count(), 1); // the first tab became current
        sheet.setCurrentIndex(2);
        changed.clear();
        // A tab put in front moves C from index 2 to 3. It is still the current tab, so listeners
        // hear nothing. Removing the new tab brings C back to 2, again silently.
        sheet.insertTab(0, QStringLiteral("Z"));
        QCOMPARE(sheet.tabText(sheet.currentIndex()), QStringLiteral("C"));
        sheet.removeTab(0);
        QCOMPARE(sheet.currentIndex(), 2);
        QCOMPARE(changed.count(), 0);
        // The current tab goes: the one after it, else the last, is current.
        QPointer<QObject> gone = sheet.widget(2);
        // From A, B, C, D with C current, removal leaves D at index 2, and D is current. Removing
        // that too leaves nothing after it, so B, the last, follows. That makes two signals.
        sheet.removeTab(2);
        QVERIFY(gone.isNull());
        QCOMPARE(sheet.tabText(sheet.currentIndex()), QStringLiteral("D"));
        sheet.removeTab(2);
        QCOMPARE(sheet.tabText(sheet.currentIndex()), QStringLiteral("B"));
        QCOMPARE(changed.count(), 2);
        // An "&" is part of the caption, no access key.
        sheet.setTabText(0, QStringLiteral("R&D"));
        // The text comes back exactly as it went in, with no doubled ampersand.
        QCOMPARE(sheet.tabText(0), QStringLiteral("R&D"));
        // A screen reader hears a list of tabs and the current one.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&sheet);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::PageTabList);
        QCOMPARE(face->text(QAccessible::Value), QStringLiteral("B"));

        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // Two tabs are left, the second current. Left goes to the first, and a second Left stays
        // there: the arrow keys stop at the ends.
        QTest::keyClick(&sheet, Qt::Key_Left);
        QCOMPARE(sheet.currentIndex(), 0);
        QTest::keyClick(&sheet, Qt::Key_Left);
        QCOMPARE(sheet.currentIndex(), 0);
        QTest::keyClick(&sheet, Qt::Key_Right);
        QCOMPARE(sheet.currentIndex(), 1);
        // Unlike the arrows, Ctrl+Tab goes round: from the last tab to the first. Ctrl+Shift+Tab
        // goes round the other way, back to the last.
        QTest::keyClick(&sheet, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(sheet.currentIndex(), 0);
        QTest::keyClick(&sheet, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(sheet.currentIndex(), 1);

        // The wheel scrolls the bar, leaving the current tab alone.
        for (int i = 0; i < 60; ++i)
            sheet.addTab(QStringLiteral("Category %1").arg(i));
        // Builds a wheel event over the first tab shown. A negative amount turns the wheel towards
        // the user and scrolls on to later tabs.
        auto wheel = [&](int delta) {
            const QPointF at = sheet.tabRect(sheet.firstShown()).center();
            QWheelEvent event(at, sheet.mapToGlobal(at), {}, {0, delta}, Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(&sheet, &event);
        };
        QCOMPARE(sheet.firstShown(), 0);
        wheel(-2 * QWheelEvent::DefaultDeltasPerStep);
        QCOMPARE(sheet.firstShown(), 2);
        // Half a notch, twice. Fine wheels send such parts, and they must be added up: the first
        // half must not be lost and both together go back one tab, from 2 to 1.
        wheel(QWheelEvent::DefaultDeltasPerStep / 2);
        wheel(QWheelEvent::DefaultDeltasPerStep / 2);
        QCOMPARE(sheet.firstShown(), 1);
        QCOMPARE(sheet.currentIndex(), 1);
        // Scrolled no further than its last tabs fill the bar.
        wheel(-100 * QWheelEvent::DefaultDeltasPerStep);
        QVERIFY(sheet.firstShown() < sheet.count() - 1);
        QVERIFY(sheet.rect().contains(sheet.tabRect(sheet.count() - 1)));
        wheel(-QWheelEvent::DefaultDeltasPerStep);
        const int last = sheet.firstShown();
        // At the end already: one notch more must move nothing.
        wheel(-QWheelEvent::DefaultDeltasPerStep);
        QCOMPARE(sheet.firstShown(), last);
        // A change brings the current tab back into view.
        sheet.setCurrentIndex(0);
        // The bar had been scrolled to its end, so the first tab was out of sight until it became
        // current.
        QCOMPARE(sheet.firstShown(), 0);
    }

    void helpAndWebPages()
    {
        PELQUIN& w = start();
        // Clears what was recorded during the start, so that the four items below are the first
        // four entries.
        seam_->reset();
        TRIGGER_ACTION(&w, QStringLiteral("HELPCONTENTS"));
        TRIGGER_ACTION(&w, QStringLiteral("HELPSEARCH"));
        TRIGGER_ACTION(&w, QStringLiteral("QUIRLANE"));
        TRIGGER_ACTION(&w, QStringLiteral("ORVANE"));
        const auto& shown = seam_->shown();
        QCOMPARE(shown.size(), size_t(4));
        QCOMPARE(shown[0].kind, rt::ScriptedInteraction::Shown::Help);
        QCOMPARE(shown[0].helpPlace, rt::HelpPlace::Contents);
        QCOMPARE(shown[1].helpPlace, rt::HelpPlace::Search);
        // The search place of the help opens with no word filled in.
        QCOMPARE(shown[1].text, QString());
        QCOMPARE(shown[2].kind, rt::ScriptedInteraction::Shown::Url);
        QCOMPARE(shown[2].text, procedureCalls().productPage);
        QCOMPARE(shown[3].text, procedureCalls().homePage);
        QVERIFY(seam_->messages().empty());
        // Without a browser both items say so and show their address.
        seam_->reset();
        // From here on every attempt to start a browser fails, which the two page commands must
        // turn into a message instead of doing nothing.
        seam_->browserStarts = false;
        TRIGGER_ACTION(&w, QStringLiteral("QUIRLANE"));
        TRIGGER_ACTION(&w, QStringLiteral("ORVANE"));
        const auto messages = seam_->messages();
        QCOMPARE(messages.size(), size_t(2));
        QVERIFY(messages[0].text.contains(QStringLiteral("No web browser could be started.")));
        QVERIFY(messages[0].text.endsWith(procedureCalls().productPage));
        QVERIFY(messages[1].text.endsWith(procedureCalls().homePage));
    }

    void editTracking()
    {
        int pressAdd = 0;
        // Takes the place of the notice that an entry has to be added first.
        procedureCalls().PRESSADD = [&] { ++pressAdd; };
        // An empty collection: moving into a field asks for an entry first.
        PELQUIN& empty = start();
        QVERIFY(!empty.action(QStringLiteral("FILMSAVE"))->isEnabled());
        QTest::mouseClick(find<QLineEdit>(QStringLiteral("MOV:MEDIA")), Qt::LeftButton);
        // No entry is shown, so the click gives the notice and does not count as a change. Saving
        // stays disabled.
        QCOMPARE(pressAdd, 1);
        QCOMPARE(empty.recordChanged(), quint8(0));
        stop();

        makeCollection(path(QStringLiteral("other.qdz")), threeEntries);
        rememberCollection(path(QStringLiteral("other.qdz")));
        PELQUIN& w = start();
        QVERIFY(!find<QToolButton>(QStringLiteral("SAVE"))->isEnabled());
        // A click into a field is enough to mark the entry as touched and to enable Save, before a
        // key is pressed. That nothing was typed matters when the entry is left, as the letter
        // jump shows.
        QTest::mouseClick(find<QLineEdit>(QStringLiteral("MOV:MEDIA")), Qt::LeftButton);
        QCOMPARE(w.recordChanged(), quint8(1));
        QVERIFY(find<QToolButton>(QStringLiteral("SAVE"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("FILMSAVE"))->isEnabled());
        // A letter jump drops the touch.
        clickLetter(u'C');
        QCOMPARE(w.recordChanged(), quint8(0));
        QVERIFY(!find<QToolButton>(QStringLiteral("SAVE"))->isEnabled());
        // Still the one notice from the empty collection: with an entry shown the fields can be
        // entered freely.
        QCOMPARE(pressAdd, 1);
    }

    void newSaveAndUndo()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        QAbstractItemModelTester tester(w.listModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        TRIGGER_ACTION(&w, QStringLiteral("FILMNEW"));
        // New puts a record in the file right away. PENDINGADD holds its pointer until it is saved
        // or given up, and 0 means that none is pending.
        QVERIFY(w.editHistory().PENDINGADD != 0);
        QCOMPARE(rows().size(), 4);
        // The pending entry stands as a blank row at the end of the list, and is not sorted in
        // yet.
        QCOMPARE(rows().last(), QString());
        QCOMPARE(w.selectedRow(), 4);
        QVERIFY(!find<QToolButton>(QStringLiteral("NEW"))->isEnabled());
        QVERIFY(!w.action(QStringLiteral("FILMDUPLICATE"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("FILMUNDO"))->isEnabled());
        auto* title = find<QLineEdit>(QStringLiteral("MOV:TITLE"));
        QCOMPARE(title->text(), QString());
        // Sent straight to the title field, which New has emptied.
        QTest::keyClicks(title, QStringLiteral("Delta"));
        TRIGGER_ACTION(&w, QStringLiteral("FILMSAVE"));
        QCOMPARE(w.editHistory().PENDINGADD, 0);
        QCOMPARE(rows().last(), QStringLiteral("Delta ()"));
        QCOMPARE(w.selectedRow(), 4);
        QCOMPARE(w.totalEntries(), 4);
        QVERIFY(find<QToolButton>(QStringLiteral("NEW"))->isEnabled());
        // The first undo brings back the blank pending record as a live entry.
        TRIGGER_ACTION(&w, QStringLiteral("FILMUNDO"));
        // A blank title sorts before all others, so the brought-back record is row 1 and Alpha
        // moves to row 2, as checked below.
        QCOMPARE(rows(), (QStringList{QString(), QStringLiteral("Alpha ()"),
                                      QStringLiteral("Beta (Zeta Press)"),
                                      QStringLiteral("Charlie (Acme)")}));
        // The second re-selects the entry shown before New.
        TRIGGER_ACTION(&w, QStringLiteral("FILMUNDO"));
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alpha"));
        QCOMPARE(w.selectedRow(), 2);
        QVERIFY(!w.action(QStringLiteral("FILMUNDO"))->isEnabled());
        stop();
        // The blank record is purged at the next open.
        PELQUIN& again = start();
        // Four rows were listed when the first window closed. The blank one is missing here, since
        // a record without a title is removed on opening.
        QCOMPARE(again.totalEntries(), 3);
    }

    void newSavedBlankIsAbandoned()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        TRIGGER_ACTION(&w, QStringLiteral("FILMNEW"));
        // Saving with nothing typed gives the new entry up instead of storing a blank one.
        TRIGGER_ACTION(&w, QStringLiteral("FILMSAVE"));
        QCOMPARE(w.editHistory().PENDINGADD, 0);
        QCOMPARE(rows().size(), 3);
        QCOMPARE(w.totalEntries(), 3);
        // The header and the three entries. The pending record is gone from the file as well, not
        // just from the list.
        QCOMPARE(TESSARY.records(), 4);
    }

    void newOnCategoryTab()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        find<TabSheet>(QStringLiteral("SHEET"))->setCurrentIndex(2);
        QTest::keyClick(list(), Qt::Key_Insert);
        QTRY_VERIFY(w.editHistory().PENDINGADD != 0);
        // An entry made on a category tab starts with that category; otherwise it would not belong
        // in the list it appears in.
        QCOMPARE(MOV.CATEGORY.str(), QStringLiteral("Hero"));
        // The two entries of the tab and the new one. The list of all entries is still at three,
        // as the pending row was added to the shown list alone.
        QCOMPARE(rows().size(), 3);
        QCOMPARE(w.entryLists().ALLQUEUE.records(), 3);
    }

    void duplicate()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        // Typed but not saved. The duplicate is made from the buffer, so it has this text as well.
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("MOV:MEDIA")), QStringLiteral("Floppy"));
        const qint32 shown = w.currentPointer();
        QTest::mouseClick(find<QToolButton>(QStringLiteral("DUPLICATE")), Qt::LeftButton);
        QVERIFY(w.editHistory().PENDINGADD != 0 && w.editHistory().PENDINGADD != shown);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alpha"));
        QCOMPARE(MOV.MEDIA.str(), QStringLiteral("Floppy"));
        // The copy is flagged as deleted while it is pending. If it is never saved, the next
        // opening of the file removes it like any deleted record.
        QCOMPARE(MOV.DELETED, quint8(1));
        // The tool button is disabled while an entry is pending, but the two menu items stay
        // enabled.
        QVERIFY(!find<QToolButton>(QStringLiteral("DUPLICATE"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("FILMDUPLICATE"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("FILMNEW"))->isEnabled());
    }

    void deleteAndUndo()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        clickRow(2);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        // An unsaved edit in the entry about to be deleted. Undo has to bring it back together
        // with the entry.
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("MOV:LOCATION")), QStringLiteral("Box 9"));
        TRIGGER_ACTION(&w, QStringLiteral("FILMDELETE"));
        QCOMPARE(rows(),
                 (QStringList{QStringLiteral("Alpha ()"), QStringLiteral("Charlie (Acme)")}));
        QCOMPARE(w.totalEntries(), 2);
        // The entry that moves up into the freed row is shown next.
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Charlie"));
        TRIGGER_ACTION(&w, QStringLiteral("FILMUNDO"));
        QCOMPARE(rows().size(), 3);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        QCOMPARE(MOV.LOCATION.str(), QStringLiteral("Box 9"));
        QCOMPARE(w.selectedRow(), 2);
    }

    void choosingAnotherRowSavesTheTouchedEntry()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        // The record the entry has now. A save does not overwrite it but writes a new one, so the
        // entry's pointer must differ afterwards.
        const qint32 before = w.currentPointer();
        auto* media = find<QLineEdit>(QStringLiteral("MOV:MEDIA"));
        QTest::mouseClick(media, Qt::LeftButton);
        QTest::keyClicks(media, QStringLiteral("Floppy"));
        QCOMPARE(w.recordChanged(), quint8(1));
        clickRow(3);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Charlie"));
        QCOMPARE(w.recordChanged(), quint8(0));
        QCOMPARE(w.selectedRow(), 3);
        QCOMPARE(highlighted(), QList<int>{3});
        const ListEntry* alpha = w.entryLists().ALLQUEUE.get(1);
        QVERIFY(alpha->POINTER != before);
        // Reads the new version into MOV, replacing the shown entry there. That is acceptable here
        // because the checks of the window are done.
        QVERIFY(TESSARY.fetch(alpha->POINTER));
        QCOMPARE(MOV.MEDIA.str(), QStringLiteral("Floppy"));
        QVERIFY(TESSARY.fetch(before));
        // The former version stays in the file, flagged, so that undo can return to it.
        QCOMPARE(MOV.DELETED, quint8(1));
        // The save made by choosing a row is one undo step, just like one made with the button.
        QCOMPARE(w.editHistory().UNDOQUEUE.records(), 1);
    }

    // An edit typed into the field that already had the focus is an edit too.
    void typingIntoTheFocusedField()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        clickRow(1);
        auto* title = find<QLineEdit>(QStringLiteral("MOV:TITLE"));
        // The title already has the focus when New is pressed, and keeps it. No field is entered
        // afterwards, so the typing itself has to mark the entry as changed.
        QTest::mouseClick(title, Qt::LeftButton);
        clickTool(QStringLiteral("NEW"));
        QCOMPARE(QApplication::focusWidget(), title);
        typeIntoFocus(QStringLiteral("Delta"));
        QVERIFY(find<QToolButton>(QStringLiteral("SAVE"))->isEnabled());
        // Choosing another row saves the new entry; no blank row is left.
        clickRow(2);
        QCOMPARE(rows(),
                 (QStringList{QStringLiteral("Alpha ()"), QStringLiteral("Beta (Zeta Press)"),
                              QStringLiteral("Charlie (Acme)"), QStringLiteral("Delta ()")}));
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        QCOMPARE(w.editHistory().PENDINGADD, 0);
        stop();
        PELQUIN& again = start();
        // Opening the file removes blank and flagged records, so four here means that Delta was
        // stored under its title and left nothing extra behind.
        QCOMPARE(again.totalEntries(), 4);
    }

    void keyboardLoopOfNewEntries()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        QTest::mouseClick(find<QLineEdit>(QStringLiteral("MOV:TITLE")), Qt::LeftButton);
        // Two rounds without touching the mouse. The second works only if New and Save both leave
        // the focus in a field where typing can go on.
        for (const QString& title : {QStringLiteral("Delta"), QStringLiteral("Echo")}) {
            keyIntoFocus(Qt::Key_N, Qt::ControlModifier);
            QVERIFY(w.editHistory().PENDINGADD != 0);
            typeIntoFocus(title);
            keyIntoFocus(Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(w.editHistory().PENDINGADD, 0);
            QCOMPARE(MOV.TITLE.str(), title);
        }
        // Skips Alpha, Beta and Charlie. Both new titles sort after them.
        QCOMPARE(rows().mid(3),
                 (QStringList{QStringLiteral("Delta ()"), QStringLiteral("Echo ()")}));
        QCOMPARE(w.totalEntries(), 5);
    }

    void typingAfterSave()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        start();
        clickRow(1);
        QTest::mouseClick(find<QLineEdit>(QStringLiteral("MOV:LOCATION")), Qt::LeftButton);
        typeIntoFocus(QStringLiteral("Box"));
        clickTool(QStringLiteral("SAVE"));
        // No click in between: the save left the focus in the field. This later typing has to mark
        // the entry as changed again, or choosing row 2 would lose it.
        typeIntoFocus(QStringLiteral(" 9"));
        clickRow(2);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        QCOMPARE(storedRow(1).TITLE.str(), QStringLiteral("Alpha"));
        // Both parts arrived, the first through Save and the second through the choice of another
        // row.
        QCOMPARE(storedRow(1).LOCATION.str(), QStringLiteral("Box 9"));
    }

    // Amounts and the date are taken when left; a save leaves the focus where it is.
    void picturedEntryTypedThenSaved_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("how");
        const QString value = QStringLiteral("MOV:VALUE"), price = QStringLiteral("MOV:BUYPRICE");
        for (const QString& how :
             {QStringLiteral("Save button"), QStringLiteral("Ctrl+S"), QStringLiteral("menu")}) {
            QTest::addRow("value, %s", qPrintable(how))
                << value << QStringLiteral("15.75") << QStringLiteral("$15.75") << how;
            QTest::addRow("buy price, %s", qPrintable(how))
                << price << QStringLiteral("2,000") << QStringLiteral("$2,000.00") << how;
        }
        QTest::newRow("buy date, Ctrl+S")
            << QStringLiteral("MOV:LENDDATE") << QStringLiteral("3/7/2001")
            << QStringLiteral("03/07/2001") << QStringLiteral("Ctrl+S");
    }
    void picturedEntryTypedThenSaved()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, how);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        clickRow(1);
        auto* edit = find<QLineEdit>(field);
        QTest::mouseClick(edit, Qt::LeftButton);
        // End and then Shift+Home mark the whole line with keys alone, so that the typed value
        // replaces what is there.
        keyIntoFocus(Qt::Key_End);
        keyIntoFocus(Qt::Key_Home, Qt::ShiftModifier);
        typeIntoFocus(typed);
        if (how == u"Save button")
            clickTool(QStringLiteral("SAVE"));
        else if (how == u"Ctrl+S")
            keyIntoFocus(Qt::Key_S, Qt::ControlModifier);
        else
            TRIGGER_ACTION(&w, QStringLiteral("FILMSAVE"));
        // One undo step, so each of the three ways of saving saved exactly once.
        QCOMPARE(w.editHistory().UNDOQUEUE.records(), 1);
        // The field already shows its finished form although the focus did not leave it: the save
        // took the typed value over first.
        QCOMPARE(edit->text(), shown);
        const Record stored = storedRow(w.selectedRow());
        QCOMPARE(stored.TITLE.str(), QStringLiteral("Alpha"));
        if (field == u"MOV:LENDDATE")
            QCOMPARE(stored.LENDDATE.str(), QString::number(rt::dayNumber(QDate(2001, 3, 7))));
        else
            QCOMPARE(rt::formatCurrency(field == u"MOV:VALUE" ? stored.VALUE : stored.BUYPRICE),
                     shown);
    }

    // Ctrl+U is Undo and Ctrl+A is Save As, whatever the line editor binds them to.
    void menuKeysInAnEntry()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        auto* title = find<QLineEdit>(QStringLiteral("MOV:TITLE"));
        // Nothing to undo: the key does nothing, and does not clear the line.
        QTest::mouseClick(title, Qt::LeftButton);
        keyIntoFocus(Qt::Key_U, Qt::ControlModifier);
        // In some Qt key bindings Ctrl+U clears the line. The field must not do so here, even with
        // nothing to undo.
        QCOMPARE(title->text(), QStringLiteral("Alpha"));
        keyIntoFocus(Qt::Key_End);
        typeIntoFocus(QStringLiteral("bet"));
        keyIntoFocus(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alphabet"));
        QTest::mouseClick(title, Qt::LeftButton);
        keyIntoFocus(Qt::Key_U, Qt::ControlModifier);
        // Here there is a save to take back. The key undoes it in the collection, and the field,
        // the buffer and the list all return to "Alpha".
        QCOMPARE(w.editHistory().UNDOQUEUE.records(), 0);
        QCOMPARE(title->text(), QStringLiteral("Alpha"));
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alpha"));
        QCOMPARE(rows().first(), QStringLiteral("Alpha ()"));
        // Ctrl+A asks for the name to save the collection as.
        QTest::mouseClick(title, Qt::LeftButton);
        // The dialog is cancelled, as the test just asks whether Ctrl+A opens it.
        seam_->chooseNothing();
        keyIntoFocus(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(seam_->dialogs().size(), size_t(1));
        QCOMPARE(seam_->dialogs()[0].title, QStringLiteral("Save Quirlane File As ..."));
        // Ctrl+A normally marks all text of a line editor. Nothing may be marked, since the key
        // belongs to the menu.
        QCOMPARE(title->selectedText(), QString());
    }

    // A save by the history window is the version the next save supersedes.
    void undoAfterAHistorySave()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        clickRow(1);
        ANSWER_MODAL([&] { clickTool(QStringLiteral("COMMENT")); }, QStringLiteral("COMMENTWINDOW"),
                     typeAndOk(QStringLiteral("MOV:CONTENTS")));
        // After a modal window has closed, the main window has to be active again before the
        // focus, and typing into it, can be relied on.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(find<QLineEdit>(QStringLiteral("MOV:MEDIA")), Qt::LeftButton);
        typeIntoFocus(QStringLiteral("Floppy"));
        clickTool(QStringLiteral("SAVE"));
        // The second save must carry along what the history window stored, not go back to the text
        // the entry had when it was first shown.
        QCOMPARE(storedRow(w.selectedRow()).CONTENTS.str(), QStringLiteral("Found in an attic."));
        // Takes back one save: the media text is gone and the history text is still there. The
        // second undo below removes that too.
        TRIGGER_ACTION(&w, QStringLiteral("FILMUNDO"));
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alpha"));
        QCOMPARE(MOV.MEDIA.str(), QString());
        QCOMPARE(MOV.CONTENTS.str(), QStringLiteral("Found in an attic."));
        QCOMPARE(storedRow(w.selectedRow()).CONTENTS.str(), QStringLiteral("Found in an attic."));
        TRIGGER_ACTION(&w, QStringLiteral("FILMUNDO"));
        QCOMPARE(MOV.CONTENTS.str(), QString());
    }

    // A save the file cannot take is reported; the edit stays on screen,
    // touched, and the list and the file stay as they were.
    void saveThatTheFileRefuses_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("byRowChoice");
        QTest::addColumn<QString>("error");
        // Three faults, each met once through the Save button and once through the choice of
        // another row, so six data rows.
        for (const bool row : {false, true}) {
            const char* how = row ? "choosing a row" : "Save";
            // The runtime's text, then what happened in plain words.
            QTest::addRow("disk full, %s", how)
                << QStringLiteral("full") << row
                << QStringLiteral("File System Error: the disk is full (database or disk is full)");
            QTest::addRow("file replaced, %s", how)
                << QStringLiteral("replaced") << row
                << QStringLiteral("Access Denied: another program replaced or moved the file after "
                                  "it was opened, so nothing was written to it; open the file "
                                  "again");
            QTest::addRow("busy, %s", how)
                << QStringLiteral("busy") << row << QStringLiteral("File Is Already Locked");
        }
    }
    void saveThatTheFileRefuses()
    {
        QFETCH(QString, fault);
        QFETCH(bool, byRowChoice);
        QFETCH(QString, error);
        const QString file = path(QStringLiteral("Example.qdz"));
        // A long history: a new version of it needs a page of its own.
        std::vector<Entry> entries = threeEntries;
        // Index 1 is Alpha, the second entry written but row 1 of the list, which is the one
        // edited below.
        entries[1].fill = [](Record& r) { r.CONTENTS = QString(3000, u'h'); };
        makeCollection(file, entries);
        PELQUIN& w = start();
        clickRow(1);
        QTest::mouseClick(find<QLineEdit>(QStringLiteral("MOV:MEDIA")), Qt::LeftButton);
        typeIntoFocus(QStringLiteral("Floppy"));
        const QStringList listed = rows();
        // The records as they are before the attempt, compared one by one with the file
        // afterwards.
        const QList<Record> before = support::readCollection(file);

        std::unique_ptr<Reader> reader;
        // Asked through the window's own connection: the number of pages the file has now.
        auto pageCount = [] {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(TESSARY.handle(), "PRAGMA page_count", -1, &st, nullptr);
            sqlite3_step(st);
            const qint64 pages = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
            return pages;
        };
        if (fault == u"full") {
            // Limits the file to its present size, so a write that needs another page fails as on
            // a full disk. SQLite keeps this limit for each connection, which is why it is set on
            // the window's handle.
            const QByteArray limit = "PRAGMA max_page_count = " + QByteArray::number(pageCount());
            QCOMPARE(sqlite3_exec(TESSARY.handle(), limit.constData(), nullptr, nullptr, nullptr),
                     SQLITE_OK);
        } else if (fault == u"replaced") {
            makeCollection(path(QStringLiteral("other.qdz")), {{QStringLiteral("Zebra")}});
            // Renaming over the open file changes what the name stands for. The window still holds
            // the former file and has to notice that before it writes.
            QCOMPARE(std::rename(QFile::encodeName(path(QStringLiteral("other.qdz"))).constData(),
                                 QFile::encodeName(file).constData()),
                     0);
        } else {
            // Reads from the file and so keeps it busy until the object is released or destroyed.
            reader = std::make_unique<Reader>(file);
        }
        seam_->reset();
        auto save = [&] {
            if (byRowChoice)
                clickRow(3);
            else
                clickTool(QStringLiteral("SAVE"));
        };
        if (fault == u"busy")
            ANSWER_MODAL(save, QStringLiteral("WAITINGFORFILE"), &stopWaiting);
        else
            save();

        const auto messages = seam_->messages();
        QCOMPARE(messages.size(), size_t(1));
        QCOMPARE(messages[0].caption, QStringLiteral("Can't Add Saved Record"));
        QCOMPARE(messages[0].text, QString(10, u' ') + error);
        // The entry stays Alpha with its typed text in the buffer and on screen, also when the
        // save came from clicking row 3: the move to that row must not happen.
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alpha"));
        QCOMPARE(MOV.MEDIA.str(), QStringLiteral("Floppy"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("MOV:MEDIA"))->text(), QStringLiteral("Floppy"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("MOV:TITLE"))->text(), QStringLiteral("Alpha"));
        QCOMPARE(w.recordChanged(), quint8(1));
        QVERIFY(find<QToolButton>(QStringLiteral("SAVE"))->isEnabled());
        QCOMPARE(rows(), listed);
        QCOMPARE(w.selectedRow(), 1);
        QCOMPARE(w.totalEntries(), 3);
        QCOMPARE(w.editHistory().UNDOQUEUE.records(), 0);
        if (fault == u"replaced") {
            // The file now at the name is left alone.
            QCOMPARE(titlesIn(file), (QStringList{QString(), QStringLiteral("Zebra")}));
            // There is nothing to compare or repeat, because the window's collection no longer has
            // a name to be read by.
            return;
        }
        // Ends the reading, so the file is free for the check and for the second attempt.
        reader.reset();
        const QList<Record> after = support::readCollection(file);
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            QString why;
            QVERIFY2(support::sameRecord(after[i], before[i], why), qPrintable(why));
        }
        // Once the file can take it, the same edit saves.
        if (fault == u"full")
            QCOMPARE(sqlite3_exec(TESSARY.handle(), "PRAGMA max_page_count = 1073741823", nullptr,
                                  nullptr, nullptr),
                     SQLITE_OK);
        save();
        // Still one message, the earlier refusal. The second attempt reported nothing.
        QCOMPARE(seam_->messages().size(), size_t(1));
        QCOMPARE(w.editHistory().UNDOQUEUE.records(), 1);
        // Found by its key, because after a row choice the selected row is Charlie's and no longer
        // Alpha's.
        const int alpha = w.entryLists().ACTQUEUE->find(
            [](const ListEntry& e) { return e.TITLEKEY == u"Alpha ()"; });
        QCOMPARE(storedRow(alpha).MEDIA.str(), QStringLiteral("Floppy"));
        // The choice of row 3, held back by the fault, now goes through to Charlie. With the
        // button the saved entry stays shown.
        QCOMPARE(MOV.TITLE.str(),
                 byRowChoice ? QStringLiteral("Charlie") : QStringLiteral("Alpha"));
        // And it can be undone.
        TRIGGER_ACTION(&w, QStringLiteral("FILMUNDO"));
        // Undo returns to the entry that was saved, even if another is shown by now.
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alpha"));
        QCOMPARE(MOV.MEDIA.str(), QString());
        QCOMPARE(w.editHistory().UNDOQUEUE.records(), 0);
    }

    // A save while the file's current record is another than the one shown
    // (as a failed read-back leaves it) supersedes the shown entry's record
    // and never writes over the other; when the shown record cannot be read
    // the save is refused and the file is left alone.
    void saveWithAnotherRecordCurrent_data()
    {
        QTest::addColumn<bool>("shownGone");
        QTest::newRow("shown record readable") << false;
        QTest::newRow("shown record gone") << true;
    }
    void saveWithAnotherRecordCurrent()
    {
        QFETCH(bool, shownGone);
        const QString file = path(QStringLiteral("Example.qdz"));
        makeCollection(file, threeEntries);
        PELQUIN& w = start();
        clickRow(1);
        QTest::mouseClick(find<QLineEdit>(QStringLiteral("MOV:MEDIA")), Qt::LeftButton);
        typeIntoFocus(QStringLiteral("Floppy"));
        const qint32 alpha = w.currentPointer();
        // Row 3 is Charlie, the record that will wrongly be the file's current one. Its contents
        // are kept to prove later that it was not written over.
        const qint32 charlie = w.entryLists().ACTQUEUE->get(3)->POINTER;
        const Record charlieBefore = storedRow(3);
        QCOMPARE(charlieBefore.TITLE.str(), QStringLiteral("Charlie"));
        if (shownGone) {
            // Removes the shown entry's record behind the window's back, so that the save cannot
            // read what it has to supersede.
            const QByteArray sql = "DELETE FROM records WHERE pos = " + QByteArray::number(alpha);
            QCOMPARE(sqlite3_exec(TESSARY.handle(), sql.constData(), nullptr, nullptr, nullptr),
                     SQLITE_OK);
        }
        const Record shown = MOV;
        // Moves the file's current record to Charlie. The buffer is put back right after, so the
        // window still shows Alpha with its edit and nothing on screen hints at the difference.
        QVERIFY(TESSARY.fetch(charlie));
        MOV = shown;
        seam_->reset();
        clickTool(QStringLiteral("SAVE"));

        if (shownGone) {
            const auto messages = seam_->messages();
            QCOMPARE(messages.size(), size_t(1));
            QCOMPARE(messages[0].caption, QStringLiteral("Can't Add Saved Record"));
            QCOMPARE(messages[0].text, QString(10, u' ') + QStringLiteral("Record Not Found"));
            QCOMPARE(MOV.MEDIA.str(), QStringLiteral("Floppy"));
            QCOMPARE(w.recordChanged(), quint8(1));
            QCOMPARE(w.editHistory().UNDOQUEUE.records(), 0);
            // Four records were written and one was deleted above. Three left means that the
            // refused save added none.
            QCOMPARE(recordCount(file), 3);
        } else {
            QVERIFY(seam_->messages().empty());
            QCOMPARE(w.editHistory().UNDOQUEUE.records(), 1);
            // The undo step has to name Alpha's record. A save that trusted the file's current
            // record would have put Charlie's here.
            QCOMPARE(w.editHistory().UNDOQUEUE.get(1)->OLDPOINTER, alpha);
            QCOMPARE(storedRow(w.selectedRow()).MEDIA.str(), QStringLiteral("Floppy"));
            QVERIFY(TESSARY.fetch(alpha));
            QCOMPARE(MOV.DELETED, quint8(1));
            // The superseded version is flagged but otherwise as it was, without the typed text.
            // Undo depends on that.
            QCOMPARE(MOV.MEDIA.str(), QString());
        }
        // Checked in both cases: Charlie's record must be the same in every field.
        QVERIFY(TESSARY.fetch(charlie));
        QString why;
        QVERIFY2(support::sameRecord(MOV, charlieBefore, why), qPrintable(why));
    }

    // A new entry the file cannot take leaves no row standing for another record.
    void newEntryThatTheFileRefuses()
    {
        const QString file = path(QStringLiteral("Example.qdz"));
        makeCollection(file, threeEntries);
        PELQUIN& w = start();
        clickRow(2);
        QTest::mouseClick(find<QLineEdit>(QStringLiteral("MOV:MEDIA")), Qt::LeftButton);
        typeIntoFocus(QStringLiteral("Floppy"));
        const QStringList listed = rows();
        makeCollection(path(QStringLiteral("other.qdz")), {{QStringLiteral("Zebra")}});
        // Another file now has the collection's name, so adding a record must be refused.
        QCOMPARE(std::rename(QFile::encodeName(path(QStringLiteral("other.qdz"))).constData(),
                             QFile::encodeName(file).constData()),
                 0);
        seam_->reset();
        clickTool(QStringLiteral("NEW"));
        QCOMPARE(seam_->messages().size(), size_t(1));
        QCOMPARE(seam_->messages()[0].caption, QStringLiteral("Record Insert Error"));
        // No pending entry may be left behind, as its pointer would stand for a record that was
        // not written.
        QCOMPARE(w.editHistory().PENDINGADD, 0);
        QCOMPARE(rows(), listed);
        QCOMPARE(w.editHistory().UNDOQUEUE.records(), 0);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        // The text typed into Beta before New is still there, so the refused command cost the user
        // nothing.
        QCOMPARE(MOV.MEDIA.str(), QStringLiteral("Floppy"));
        QVERIFY(find<QToolButton>(QStringLiteral("NEW"))->isEnabled());
    }

    void busyFileIsWaitedFor()
    {
        const QString file = path(QStringLiteral("Example.qdz"));
        makeCollection(file, threeEntries);
        PELQUIN& w = start();
        clickRow(2);
        QTest::mouseClick(find<QLineEdit>(QStringLiteral("MOV:MEDIA")), Qt::LeftButton);
        typeIntoFocus(QStringLiteral("Floppy"));
        Reader reader(file);
        // The reader finishes while the window waits.
        bool waited = false;
        // The waiting window closes by itself once the file is free.
        ANSWER_MODALS([&] { clickTool(QStringLiteral("SAVE")); }, {QStringLiteral("WAITINGFORFILE"),
                                                                   [&](QWidget*) {
                                                                       waited = true;
                                                                       // Frees the file from inside the answer. The window
                                                                       // is not clicked: it has to find out by itself that
                                                                       // the save can go on.
                                                                       reader.release();
                                                                   },
                                                                   true});
        // Shows that the waiting window really came up. Without it, a save that did not wait at
        // all would pass too.
        QVERIFY(waited);
        QVERIFY(seam_->messages().empty());
        QCOMPARE(w.editHistory().UNDOQUEUE.records(), 1);
        QCOMPARE(w.recordChanged(), quint8(0));
        QCOMPARE(storedRow(w.selectedRow()).MEDIA.str(), QStringLiteral("Floppy"));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A delete or an undo the file refuses changes nothing and can be made again.
    void deleteAndUndoThatTheFileRefuses_data()
    {
        QTest::addColumn<QString>("before"); // what is done first: nothing, a save, a delete
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("fault");
        // Two faults for three commands, six rows. An undo has to be prepared first, by a save or
        // a delete, while the file is still in order.
        for (const QString& fault : {QStringLiteral("busy"), QStringLiteral("replaced")}) {
            QTest::addRow("delete, %s", qPrintable(fault))
                << QString() << QStringLiteral("FILMDELETE")
                << QStringLiteral("Delete Operation Error") << fault;
            QTest::addRow("undo of a save, %s", qPrintable(fault))
                << QStringLiteral("save") << QStringLiteral("FILMUNDO")
                << QStringLiteral("Can't Put Undo Save Record") << fault;
            QTest::addRow("undo of a delete, %s", qPrintable(fault))
                << QStringLiteral("delete") << QStringLiteral("FILMUNDO")
                << QStringLiteral("Can't Put Undo Save Record") << fault;
        }
    }
    void deleteAndUndoThatTheFileRefuses()
    {
        QFETCH(QString, before);
        QFETCH(QString, command);
        QFETCH(QString, caption);
        QFETCH(QString, fault);
        const QString file = path(QStringLiteral("Example.qdz"));
        makeCollection(file, threeEntries);
        PELQUIN& w = start();
        clickRow(2);
        if (before == u"save") {
            QTest::mouseClick(find<QLineEdit>(QStringLiteral("MOV:MEDIA")), Qt::LeftButton);
            typeIntoFocus(QStringLiteral("Floppy"));
            clickTool(QStringLiteral("SAVE"));
        } else if (before == u"delete") {
            TRIGGER_ACTION(&w, QStringLiteral("FILMDELETE"));
            // Chosen anew, so that the undo starts from a known row and not from the one the
            // delete happened to show.
            clickRow(2);
        }
        const QStringList listed = rows();
        // The number of undo steps before the attempt. A refused command must neither add nor use
        // one up.
        const int history = w.editHistory().UNDOQUEUE.records();
        const QString shown = MOV.TITLE.str();
        const QList<Record> stored = support::readCollection(file);
        seam_->reset();
        std::unique_ptr<Reader> reader;
        if (fault == u"busy") {
            reader = std::make_unique<Reader>(file);
            ANSWER_MODAL([&] { TRIGGER_ACTION(&w, command); }, QStringLiteral("WAITINGFORFILE"),
                         &stopWaiting);
        } else {
            makeCollection(path(QStringLiteral("other.qdz")), {{QStringLiteral("Zebra")}});
            QCOMPARE(std::rename(QFile::encodeName(path(QStringLiteral("other.qdz"))).constData(),
                                 QFile::encodeName(file).constData()),
                     0);
            TRIGGER_ACTION(&w, command);
        }
        QCOMPARE(seam_->messages().size(), size_t(1));
        QCOMPARE(seam_->messages()[0].caption, caption);
        QCOMPARE(rows(), listed);
        QCOMPARE(MOV.TITLE.str(), shown);
        QCOMPARE(w.editHistory().UNDOQUEUE.records(), history);
        // Undo stays available exactly when there is still something to take back.
        QCOMPARE(w.action(QStringLiteral("FILMUNDO"))->isEnabled(), history > 0);
        if (fault == u"replaced")
            return;
        // The former contents can be compared as soon as the file is free. A replaced file has
        // left the test above, as there is nothing of the collection at that name.
        reader.reset();
        const QList<Record> after = support::readCollection(file);
        QCOMPARE(after.size(), stored.size());
        for (int i = 0; i < after.size(); ++i) {
            QString why;
            QVERIFY2(support::sameRecord(after[i], stored[i], why), qPrintable(why));
        }
        // Made again once the file is free.
        TRIGGER_ACTION(&w, command);
        QCOMPARE(seam_->messages().size(), size_t(1));
        // Repeated, the command does its full work: a delete adds one step to the history and an
        // undo takes one away. The message count is still that of the first attempt.
        QCOMPARE(w.editHistory().UNDOQUEUE.records(),
                 command == u"FILMDELETE" ? history + 1 : history - 1);
    }

    void keyboardChoosesRows()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_Down);
        // Waits for the entry, since moving the highlight and showing its record need not happen
        // in the same event.
        QTRY_COMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        QTest::keyClick(list(), Qt::Key_End);
        QTRY_COMPARE(MOV.TITLE.str(), QStringLiteral("Charlie"));
        QCOMPARE(w.selectedRow(), 3);
        // The letter bar follows rows chosen by key as well as by mouse.
        QCOMPARE(checkedLetter(), QStringLiteral("C"));
    }

    void pictureChoiceSaves_data()
    {
        using namespace Qt::StringLiterals;
        QTest::addColumn<QString>("chosen"); // "OUT/" stands for a folder beside the collection's
        QTest::addColumn<QString>("stored"); // blank: the full path chosen
        QTest::newRow("in the collection's folder") << u"cover.gif"_s << u"cover.gif"_s;
        QTest::newRow("below it") << u"covers/2024/cover.png"_s << u"covers/2024/cover.png"_s;
        QTest::newRow("elsewhere") << u"OUT/cover.gif"_s << QString();
    }
    void pictureChoiceSaves()
    {
        using namespace Qt::StringLiterals;
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        QTemporaryDir elsewhere;
        // "OUT/cover.gif" becomes cover.gif in the other folder, by cutting off four characters.
        // No picture is created at the chosen place, since the test is about the name that gets
        // stored.
        chosen = chosen.startsWith(u"OUT/"_s) ? elsewhere.filePath(chosen.mid(4)) : path(chosen);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        const qint32 before = w.currentPointer();
        seam_->choose(chosen);
        QTest::mouseClick(find<QWidget>(QStringLiteral("ADDBUTTON")), Qt::LeftButton);
        const rt::FileDialogRequest asked = seam_->dialogs().at(0);
        QCOMPARE(asked.title, QStringLiteral("Pick a Graphic File"));
        QCOMPARE(asked.filter,
                 u"All Pictures|*.GIF;*.JPG;*.JPEG;*.PNG;*.BMP;*.PCX;*.WMF;*.ICO|Gif|*.GIF|"
                 "JPEG|*.JPG;*.JPEG|PNG|*.PNG|Bitmap|*.BMP|Paintbrush|*.PCX|Windows "
                 "Metafile|*.WMF|Icon|*.ICO|ALL|*.*"_s);
        // Choosing a picture saves the entry at once as a new version, so its pointer changes
        // without a press on Save.
        QVERIFY(w.currentPointer() != before);
        QVERIFY(TESSARY.fetch(w.currentPointer()));
        // A picture in or below the collection's folder is stored relative to it, with forward
        // slashes. One elsewhere keeps its full path.
        QCOMPARE(MOV.GRAPHICFILE.str(), stored.isEmpty() ? chosen : stored);
    }

    // A cover stored relative to the collection's folder is found after the
    // folder has moved; the dialog opens on it where it is now.
    void coversTravelWithTheFolder()
    {
        using namespace Qt::StringLiterals;
        QVERIFY(QDir(path(u"."_s)).mkpath(u"mine/covers"_s));
        QImage cover(QSize(30, 40), QImage::Format_RGB32);
        cover.fill(Qt::red);
        QVERIFY(cover.save(path(u"mine/covers/c.png"_s)));
        makeCollection(path(u"mine/Mine.qdz"_s), {{u"Pictured"_s}});
        rememberCollection(path(u"mine/Mine.qdz"_s));
        start();
        seam_->choose(path(u"mine/covers/c.png"_s));
        QTest::mouseClick(find<QWidget>(QStringLiteral("ADDBUTTON")), Qt::LeftButton);
        // Closed before the folder is renamed, so no open file stands in the way and the entry is
        // fully stored.
        stop();
        QVERIFY(QDir(path(u"."_s)).rename(u"mine"_s, u"moved"_s));

        // The settings still hold the path of the folder before it was renamed, so the new one is
        // put there for the next start.
        rememberCollection(path(u"moved/Mine.qdz"_s));
        start();
        QCOMPARE(MOV.GRAPHICFILE.str(), u"covers/c.png"_s);
        QSize shown;
        QVERIFY2(viewGraphic(shown), "the picture window was not answered");
        // The picture's own size shows that the file was found in the moved folder and read.
        QCOMPARE(shown, QSize(30, 40));
        seam_->reset();
        seam_->chooseNothing();
        QTest::mouseClick(find<QWidget>(QStringLiteral("ADDBUTTON")), Qt::LeftButton);
        // The dialog is cancelled, but what it was opened with is recorded: the stored relative
        // name joined to the folder's present place.
        QCOMPARE(seam_->dialogs().at(0).fileName, path(u"moved/covers/c.png"_s));
    }

    void historyAndStoryWindowsSave_data()
    {
        // The button and the window it opens share a name in one case and not in the other, so
        // both are given.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::newRow("history") << QStringLiteral("COMMENT") << QStringLiteral("COMMENTWINDOW")
                                 << QStringLiteral("MOV:CONTENTS");
        QTest::newRow("story") << QStringLiteral("SONGSWINDOW") << QStringLiteral("SONGSWINDOW")
                               << QStringLiteral("MOV:SONGS");
    }
    void historyAndStoryWindowsSave()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(QString, box);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        const qint32 before = w.currentPointer();
        ANSWER_MODAL([&] { QTest::mouseClick(find<QWidget>(button), Qt::LeftButton); }, window,
                     typeAndOk(box));
        // The window's edit is saved as a new version of the entry.
        QVERIFY(w.currentPointer() != before);
        QVERIFY(TESSARY.fetch(w.currentPointer()));
        const QString stored =
            box == QStringLiteral("MOV:CONTENTS") ? MOV.CONTENTS.str() : MOV.SONGS.str();
        QCOMPARE(stored, QStringLiteral("Found in an attic."));
    }

    void viewGraphicShowsThePicture()
    {
        QImage cover(QSize(90, 120), QImage::Format_RGB32);
        cover.fill(Qt::blue);
        QVERIFY(cover.save(path(QStringLiteral("cover.png"))));
        makeCollection(path(QStringLiteral("Example.qdz")),
                       {{QStringLiteral("Pictured"), {}, {}, 0, QStringLiteral("cover.png")}});
        PELQUIN& w = start();
        const qint32 before = w.currentPointer();
        QSize shown;
        QVERIFY2(viewGraphic(shown), "the picture window was not answered");
        QCOMPARE(shown, QSize(90, 120));
        // The button only shows the picture; nothing is saved.
        QCOMPARE(w.currentPointer(), before);
    }

    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("marked"); // the control left with the selection
        // `marked` names the field that must hold the selection when the search is done. It is
        // blank where nothing may be marked, for instance when the match is in the story, which is
        // not part of the grid.
        QTest::newRow("case counts")
            << QStringLiteral("marvel") << false << QStringList() << QString();
        QTest::newRow("case ignored")
            << QStringLiteral("marvel") << true << QStringList{QStringLiteral("Gamma (Marvel)")}
            << QStringLiteral("MOV:CUSTOM1");
        QTest::newRow("story only") << QStringLiteral("dragons") << false
                                    << QStringList{QStringLiteral("Alpha ()")} << QString();
        // Both the publisher and MOV:CUSTOM1 of this entry hold the word. The marking is expected
        // in MOV:CUSTOM1.
        QTest::newRow("publisher and custom field")
            << QStringLiteral("Marvel") << false << QStringList{QStringLiteral("Gamma (Marvel)")}
            << QStringLiteral("MOV:CUSTOM1");
        QTest::newRow("never a flagged record")
            << QStringLiteral("Hidden") << false << QStringList() << QString();
        QTest::newRow("two entries in key order")
            << QStringLiteral("a") << false
            << QStringList{QStringLiteral("Alpha ()"), QStringLiteral("Gamma (Marvel)")}
            << QString();
    }
    void find()
    {
        QFETCH(QString, text);
        QFETCH(bool, ignoreCase);
        QFETCH(QStringList, found);
        QFETCH(QString, marked);
        makeCollection(path(QStringLiteral("Example.qdz")),
                       {{QStringLiteral("Gamma"),
                         QStringLiteral("Marvel"),
                         {},
                         0,
                         {},
                         [](Record& r) { r.CUSTOM1 = QStringLiteral("Marvel Age"); }},
                        {QStringLiteral("Alpha"),
                         {},
                         {},
                         0,
                         {},
                         [](Record& r) { r.SONGS = QStringLiteral("Here be dragons."); }},
                        {QStringLiteral("Hidden"), {}, {}, 1}});
        int asked = 0;
        // Stands in for the search dialog: it fills in the text and the case option by reference,
        // as the dialog would.
        procedureCalls().GETFINDSTRING = [&](QString& s, quint8& ic) {
            ++asked;
            s = text;
            ic = ignoreCase ? 1 : 0;
        };
        PELQUIN& w = start();
        auto* sheet = find<TabSheet>(QStringLiteral("SHEET"));
        TRIGGER_ACTION(&w, QStringLiteral("FILMFIND"));
        QCOMPARE(asked, 1);
        // Without a match the user gets a message, no result tab is made and the list stays on
        // "ALL".
        if (found.isEmpty()) {
            QCOMPARE(seam_->messages().size(), size_t(1));
            QCOMPARE(seam_->messages()[0].text, QStringLiteral("No Matching Comics Were Found"));
            QCOMPARE(seam_->messages()[0].caption, QStringLiteral("Find Matching Comic Entries"));
            QCOMPARE(w.pendingFind(), 0);
            QCOMPARE(sheet->count(), 1);
            return;
        }
        QCOMPARE(rows(), found);
        // These entries have no categories, so the result tab comes directly after "ALL", at index
        // 1 with control number 47.
        QCOMPARE(w.pendingFind(), 47);
        QCOMPARE(sheet->count(), 2);
        QCOMPARE(sheet->tabText(1), QStringLiteral("Has \"") + text + QStringLiteral("\""));
        QCOMPARE(sheet->currentIndex(), 1);
        // The save and undo commands are off while the search result has just come up.
        QVERIFY(!w.action(QStringLiteral("FILMSAVE"))->isEnabled());
        QVERIFY(!w.action(QStringLiteral("FILMUNDO"))->isEnabled());
        QCOMPARE(w.selectedRow(), 1);
        if (!marked.isEmpty()) {
            auto* edit = find<QLineEdit>(marked);
            // Compared in capitals, because with case ignored the marked text can differ from the
            // one searched for.
            QCOMPARE(edit->selectedText().toUpper(), text.toUpper());
        }
        // No other field may keep a marking. Names that begin with M pick out the fields of the
        // record and leave other editors in the window aside.
        for (QLineEdit* edit : window_->findChildren<QLineEdit*>())
            if (edit->objectName() != marked && edit->objectName().startsWith(u'M'))
                QVERIFY2(edit->selectedText().isEmpty(), qPrintable(edit->objectName()));
        // Leaving the result tab removes it.
        sheet->setCurrentIndex(0);
        QCOMPARE(sheet->count(), 1);
        QCOMPARE(w.pendingFind(), 0);
        QCOMPARE(w.entryLists().ACTQUEUE, &w.entryLists().ALLQUEUE);
        QCOMPARE(rows().size(), 2);
    }

    void saveFromAFindResultKeepsIt_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("history") << QStringLiteral("COMMENT");
        QTest::newRow("story") << QStringLiteral("SONGSWINDOW");
        QTest::newRow("picture") << QStringLiteral("GRAPHICVIEW");
    }
    // A window that saves the shown entry, opened on a find result: the
    // result stays, with the saved version in the entry's row.
    void saveFromAFindResultKeepsIt()
    {
        QFETCH(QString, command);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        procedureCalls().GETFINDSTRING = [](QString& s, quint8& ic) {
            s = QStringLiteral("a");
            ic = 1;
        };
        // Plays a window in which the user changed the story and pressed OK: the buffer is altered
        // directly and true reports the change. It serves for all three windows.
        auto changeStory = [] {
            MOV.SONGS = QStringLiteral("Saved from a window.");
            return true;
        };
        procedureCalls().COMMENTWINDOW = changeStory;
        procedureCalls().SONGSWINDOW = changeStory;
        procedureCalls().VIEWGRAPHIC = changeStory;
        PELQUIN& w = start();
        auto* sheet = find<TabSheet>(QStringLiteral("SHEET"));
        TRIGGER_ACTION(&w, QStringLiteral("FILMFIND"));
        QVERIFY(w.pendingFind() != 0);
        const int findTab = w.pendingFind();
        const QString caption = w.currentText();
        const QStringList found = rows();
        // With more than one row there is a result worth keeping, and a wrong row or a rebuilt
        // list would show.
        QVERIFY(found.size() > 1);
        const int row = w.selectedRow();
        const qint32 before = w.currentPointer();
        // Some of these commands are menu items, others exist as a button alone. The lookup
        // decides which way to take.
        if (w.action(command))
            TRIGGER_ACTION(&w, command);
        else
            find<QAbstractButton>(command)->click();
        // Gives work that was put off to the event loop its turn, so that a late rebuild of the
        // tabs would still be caught by the checks.
        QCoreApplication::processEvents();
        QVERIFY(seam_->messages().empty());
        QCOMPARE(w.pendingFind(), findTab);
        QCOMPARE(w.currentText(), caption);
        QCOMPARE(sheet->tabText(sheet->currentIndex()), caption);
        QCOMPARE(w.entryLists().ACTQUEUE, &w.entryLists().TABQUEUE);
        QCOMPARE(rows(), found);
        QCOMPARE(w.selectedRow(), row);
        QVERIFY(w.currentPointer() != before);
        // The row has to point to the newly saved version, not to the superseded record.
        QCOMPARE(w.entryLists().TABQUEUE.get(row)->POINTER, w.currentPointer());
        QCOMPARE(storedRow(row).SONGS.str(), QStringLiteral("Saved from a window."));
    }

    void findDialog()
    {
        PELQUIN& w = start();
        // The dialog opens with the previous text; Cancel blanks it.
        ANSWER_MODAL([&] { TRIGGER_ACTION(&w, QStringLiteral("FILMFIND")); }, QString(),
                     [&](QWidget* dialog) {
                         auto* text = dialog->findChild<QLineEdit*>(QStringLiteral("FINDSTRING"));
                         QTest::keyClicks(text, QStringLiteral("old"));
                         QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("OK")),
                                           Qt::LeftButton);
                     });
        // The collection is empty, so this search found nothing. The text is kept all the same and
        // offered next time.
        QCOMPARE(w.findString(), QStringLiteral("old"));
        seam_->reset();
        QString seen;
        ANSWER_MODAL([&] { TRIGGER_ACTION(&w, QStringLiteral("FILMFIND")); }, QString(),
                     [&](QWidget* modal) {
                         auto* dialog = qobject_cast<GetFindString*>(modal);
                         QVERIFY(dialog);
                         QCOMPARE(dialog->windowTitle(), QStringLiteral("Find Matching Entries"));
                         auto* text = dialog->findChild<QLineEdit*>(QStringLiteral("FINDSTRING"));
                         seen = text->text();
                         // The search text takes at most 20 characters.
                         QCOMPARE(text->maxLength(), 20);
                         QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("CANCEL")),
                                           Qt::LeftButton);
                     });
        QCOMPARE(seen, QStringLiteral("old"));
        QCOMPARE(w.findString(), QString());
        // A cancelled dialog starts no search, so not even the message about missing matches
        // appears.
        QVERIFY(seam_->messages().empty());
        ANSWER_MODAL(
            [&] { TRIGGER_ACTION(&w, QStringLiteral("FILMFIND")); }, QString(),
            [&](QWidget* dialog) {
                auto* text = dialog->findChild<QLineEdit*>(QStringLiteral("FINDSTRING"));
                seen = text->text();
                QTest::keyClicks(text, QStringLiteral("zz"));
                dialog->findChild<QCheckBox*>(QStringLiteral("IGNORECASE"))->setChecked(true);
                QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("OK")),
                                  Qt::LeftButton);
            });
        QCOMPARE(seen, QString());
        // With case ignored the text is turned into capitals: "zz" is kept as "ZZ".
        QCOMPARE(w.findString(), QStringLiteral("ZZ"));
        QCOMPARE(w.ignoreCase(), quint8(1));
        QCOMPARE(seam_->messages().size(), size_t(1)); // nothing matches in an empty file
    }

    void exchangeCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("to CSV") << QStringLiteral("CONVERTTOCSV");
        QTest::newRow("from CSV") << QStringLiteral("CONVERTFROMCSV");
    }
    void exchangeCommands()
    {
        QFETCH(QString, command);
        PELQUIN& w = start();
        seam_->reset();
        seam_->chooseNothing();
        TRIGGER_ACTION(&w, command);
        // The converter asks for its file; cancelled, it does nothing more.
        QCOMPARE(seam_->dialogs().size(), size_t(1));
        QVERIFY(seam_->messages().empty());
        QVERIFY(TESSARY.isOpen());
    }

    void exportSheetWritesTheChosenColumns()
    {
        using namespace Qt::StringLiterals;
        makeCollection(path(u"Example.qdz"_s), threeEntries);
        PELQUIN& w = start();
        seam_->reset();
        // Cancelled, the window writes nothing and asks for no file.
        ANSWER_MODAL([&] { TRIGGER_ACTION(&w, u"EXPORTSHEET"_s); }, u"EXPORTSHEET"_s,
                     [](QWidget* window) {
                         QTest::mouseClick(window->findChild<QPushButton*>(u"CANCEL"_s),
                                           Qt::LeftButton);
                     });
        // Cancel in the column window comes before the file dialog, so no name was asked for.
        QVERIFY(seam_->dialogs().empty());

        seam_->choose(path(u"out.csv"_s));
        ANSWER_MODAL([&] { TRIGGER_ACTION(&w, u"EXPORTSHEET"_s); }, u"EXPORTSHEET"_s,
                     [](QWidget* window) {
                         auto* fields = window->findChild<QListWidget*>(u"FIELDS"_s);
                         QCOMPARE(fields->item(0)->text(), u"Comic"_s);
                         // Unchecks everything from row 3 on, which leaves Comic, Category and
                         // Publisher at rows 0, 1 and 2.
                         for (int row = 3; row < fields->count(); ++row)
                             fields->item(row)->setCheckState(Qt::Unchecked);
                         // The publisher first: Publisher, Comic, Category.
                         fields->setCurrentRow(2);
                         auto* up = window->findChild<QPushButton*>(u"UP"_s);
                         // Two presses move the publisher from row 2 to row 0. At the top the
                         // button must be disabled, as there is nowhere further to go.
                         QTest::mouseClick(up, Qt::LeftButton);
                         QTest::mouseClick(up, Qt::LeftButton);
                         QVERIFY(!up->isEnabled());
                         window->findChild<QCheckBox*>(u"BOM"_s)->setChecked(true);
                         QTest::mouseClick(window->findChild<QPushButton*>(u"OK"_s),
                                           Qt::LeftButton);
                     });
        const auto dialogs = seam_->dialogs();
        QCOMPARE(dialogs.size(), size_t(1));
        QCOMPARE(dialogs[0].title, u"Export Spreadsheet"_s);
        // The proposed name is the collection's with its ending changed: Example.qdz gives
        // Example.csv.
        QCOMPARE(dialogs[0].fileName, path(u"Example.csv"_s));
        QVERIFY(dialogs[0].mode == rt::FileDialogMode::Save);
        QFile written(path(u"out.csv"_s));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The BOM box puts the three UTF-8 marker bytes first. The entries come in the order of
        // the file, Beta, Alpha, Charlie, not in that of the list, and Alpha's missing publisher
        // leaves an empty first column. Lines end in CR and LF.
        QCOMPARE(written.readAll(), QByteArray("\xEF\xBB\xBFPublisher,Comic,Category\r\n"
                                               "Zeta Press,Beta,Hero\r\n"
                                               ",Alpha,Funny\r\n"
                                               "Acme,Charlie,Hero\r\n"));
        const auto shown = seam_->messages();
        QCOMPARE(shown.size(), size_t(1));
        QCOMPARE(shown[0].text, u"Exported 3 entries into "_s + path(u"out.csv"_s) + u"."_s);
        QVERIFY(shown[0].icon == rt::Icon::Information);
        QVERIFY(TESSARY.isOpen());
    }

    void realSplashClosesByItself()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        // Brings back the real procedures, the splash window among them. This also drops the
        // counter set in init(), which is why the new-file hook is set again on the next line.
        resetProcedureCalls();
        procedureCalls().NEWFILEOPENED = [this] { ++newFileNotices_; };
        const int delay = FilmSplash::closeDelay();
        // The delay is shared by the whole program. It is made short so that the test does not
        // wait, and put back after the start for the tests that follow.
        FilmSplash::setCloseDelay(20);
        PELQUIN& w = start();
        FilmSplash::setCloseDelay(delay);
        QCOMPARE(w.totalEntries(), 3);
        QVERIFY(w.isVisible());
        // The splash must have gone by itself: no modal window is left to block the main one.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void exitShutsDown()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        QSignalSpy finished(&w, &PELQUIN::finished);
        QVERIFY(TESSARY.isOpen());
        TRIGGER_ACTION(&w, QStringLiteral("FILEEXIT"));
        QCOMPARE(finished.count(), 1);
        // Leaving closes the collection too, so the file is free when `finished` has been sent.
        QVERIFY(!TESSARY.isOpen());
        QVERIFY(!w.isVisible());
    }

    // After a pending entry is abandoned the window shows a listed entry,
    // untouched: a row click shows that row, and the window still closes.
    void abandonedEntryLeavesNoDeadEnd_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("abandoned");
        QTest::newRow("new, then delete") << QStringLiteral("NEW") << QStringLiteral("DELETE");
        QTest::newRow("new, then save blank") << QStringLiteral("NEW") << QStringLiteral("SAVE");
        QTest::newRow("duplicate, then delete")
            << QStringLiteral("DUPLICATE") << QStringLiteral("DELETE");
    }
    void abandonedEntryLeavesNoDeadEnd()
    {
        QFETCH(QString, made);
        QFETCH(QString, abandoned);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        // Row 3 is shown first, so that returning to it can be told from simply falling back to
        // the first row.
        clickRow(3);
        clickTool(made);
        QVERIFY(w.editHistory().PENDINGADD != 0);
        clickTool(abandoned);
        QCOMPARE(w.editHistory().PENDINGADD, 0);
        // The abandoned entry's row is gone as well, and no blank line is left in the list.
        QCOMPARE(rows().size(), 3);
        // The entry shown before is shown again, untouched.
        QCOMPARE(w.selectedRow(), 3);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Charlie"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("MOV:TITLE"))->text(), QStringLiteral("Charlie"));
        QCOMPARE(w.recordChanged(), quint8(0));
        QVERIFY(!find<QToolButton>(QStringLiteral("SAVE"))->isEnabled());
        clickRow(2);
        QVERIFY(seam_->messages().empty());
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        QCOMPARE(w.selectedRow(), 2);
        // Checked after the move to row 2: leaving the untouched Charlie saved nothing and added
        // no step to the history.
        QCOMPARE(w.editHistory().UNDOQUEUE.records(), 1);
        QSignalSpy finished(&w, &PELQUIN::finished);
        // The window closes without a question, since nothing is waiting to be saved.
        QVERIFY(w.close());
        QCOMPARE(finished.count(), 1);
        QVERIFY(seam_->messages().empty());
    }

    // The focus coming into a list without a current row makes none current
    // by itself; that is no choice, and saves nothing.
    void focusIntoTheListIsNoChoice()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        QTest::mouseClick(find<QLineEdit>(QStringLiteral("MOV:MEDIA")), Qt::LeftButton);
        typeIntoFocus(QStringLiteral("Floppy"));
        // Takes away both the selection and the current row, which is the state the focus must not
        // turn into a choice.
        list()->selectionModel()->clear();
        list()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // A second pass, for work that the first one has queued in turn.
        QCoreApplication::processEvents();
        QVERIFY(seam_->messages().empty());
        // No undo step means that no save took place. The entry is still marked as changed, with
        // its text.
        QCOMPARE(w.editHistory().UNDOQUEUE.records(), 0);
        QCOMPARE(w.recordChanged(), quint8(1));
        QCOMPARE(MOV.MEDIA.str(), QStringLiteral("Floppy"));
    }

    // Where showing another entry would drop typed work, the user is asked;
    // Discard does what was done without asking, Save saves first, Cancel
    // leaves the window as it was.
    void askBeforeDroppingEdits_data()
    {
        QTest::addColumn<QString>("edit"); // "typed", "new entry", "touched only"
        QTest::addColumn<QString>("leave");
        QTest::addColumn<int>("answer");
        const QStringList leaves{QStringLiteral("letter"),    QStringLiteral("tab"),
                                 QStringLiteral("resort"),    QStringLiteral("file new"),
                                 QStringLiteral("file open"), QStringLiteral("save as"),
                                 QStringLiteral("exit"),      QStringLiteral("find row")};
        // Each way of leaving is tried with each of the three answers for typed text, which makes
        // 24 rows. Three more leave a new entry through the tab and eight leave an entry that was
        // only touched, 35 in all.
        const std::pair<const char*, int> answers[] = {
            {"save", rt::ButtonSave}, {"discard", rt::ButtonDiscard}, {"cancel", rt::ButtonCancel}};
        for (const QString& leave : leaves)
            for (const auto& [name, button] : answers)
                QTest::addRow("%s, %s", qPrintable(leave), name)
                    << QStringLiteral("typed") << leave << button;
        for (const auto& [name, button] : answers)
            QTest::addRow("new entry, tab, %s", name)
                << QStringLiteral("new entry") << QStringLiteral("tab") << button;
        for (const QString& leave : leaves)
            QTest::addRow("touched only, %s", qPrintable(leave))
                << QStringLiteral("touched only") << leave << 0;
    }
    void askBeforeDroppingEdits()
    {
        QFETCH(QString, edit);
        QFETCH(QString, leave);
        QFETCH(int, answer);
        const QString file = path(QStringLiteral("Example.qdz"));
        makeCollection(file, threeEntries);
        makeCollection(path(QStringLiteral("other.qdz")), {{QStringLiteral("Zebra")}});
        procedureCalls().GETFINDSTRING = [](QString& s, quint8& ic) {
            s = QStringLiteral("a");
            ic = 1;
        };
        PELQUIN& w = start();
        auto* sheet = find<TabSheet>(QStringLiteral("SHEET"));
        auto* sort = find<QCheckBox>(QStringLiteral("LISTBYSTARS"));
        // The search for "a" without regard to case finds all three entries, so the row numbers
        // below are the same as on "ALL".
        if (leave == u"find row") {
            TRIGGER_ACTION(&w, QStringLiteral("FILMFIND"));
            QCOMPARE(rows().size(), 3);
        }
        clickRow(1);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alpha"));
        if (edit == u"new entry") {
            clickTool(QStringLiteral("NEW"));
            typeIntoFocus(QStringLiteral("Delta"));
            QTest::mouseClick(find<QComboBox>(QStringLiteral("MOV:ARTIST"))->lineEdit(),
                              Qt::LeftButton);
            // A second field of the new entry, to prove that saving from the question stores more
            // than the title.
            typeIntoFocus(QStringLiteral("Nova"));
        } else {
            QTest::mouseClick(find<QLineEdit>(QStringLiteral("MOV:MEDIA")), Qt::LeftButton);
            if (edit == u"typed")
                typeIntoFocus(QStringLiteral("Floppy"));
        }
        const QStringList listed = rows();
        const int shownRow = w.selectedRow();
        seam_->reset();
        // An answer of 0 marks the rows in which no question may come, so none is prepared for
        // them.
        if (answer)
            seam_->answer(answer);
        QSignalSpy finished(&w, &PELQUIN::finished);
        if (leave == u"letter") {
            clickLetter(u'C');
        } else if (leave == u"tab") {
            // Tab 2 is Hero, whose first entry is Beta. A real click on the tab is used, as the
            // question has to come before the tab changes.
            QTest::mouseClick(sheet, Qt::LeftButton, {}, sheet->tabRect(2).center());
        } else if (leave == u"resort") {
            QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(4, sort->height() / 2));
        } else if (leave == u"file new") {
            seam_->choose(path(QStringLiteral("fresh.qdz")));
            TRIGGER_ACTION(&w, QStringLiteral("FILENEW"));
        } else if (leave == u"file open") {
            seam_->choose(path(QStringLiteral("other.qdz")));
            TRIGGER_ACTION(&w, QStringLiteral("FILEOPEN"));
        } else if (leave == u"save as") {
            seam_->choose(path(QStringLiteral("copy.qdz")));
            // Sent as a key into the focused field, so the shortcut is tested along with the
            // question.
            keyIntoFocus(Qt::Key_A, Qt::ControlModifier);
        } else if (leave == u"exit") {
            TRIGGER_ACTION(&w, QStringLiteral("FILEEXIT"));
        } else {
            clickRow(2);
        }
        QCoreApplication::processEvents();

        const auto messages = seam_->messages();
        if (edit == u"touched only") {
            QVERIFY(messages.empty());
            // With nothing typed the window goes on without asking, and the result must be the
            // same as after Discard.
            answer = rt::ButtonDiscard; // what follows is what it did before
        } else {
            QCOMPARE(messages.size(), size_t(1));
            QCOMPARE(messages[0].text, QStringLiteral("Save the changes to this entry?"));
            QCOMPARE(messages[0].buttons, rt::ButtonSave | rt::ButtonDiscard | rt::ButtonCancel);
            QCOMPARE(messages[0].defaultButton, int(rt::ButtonSave));
            QCOMPARE(messages[0].icon, rt::Icon::Question);
        }
        const bool stayed = answer == rt::ButtonCancel;
        // What the file holds of the edit.
        const QList<Record> stored = support::readCollection(file);
        // Returns a pointer into `stored`, valid as long as that list is neither changed nor
        // destroyed. Flagged records are passed over, so a superseded version is not taken for the
        // live one.
        auto live = [&](const QString& title) -> const Record* {
            for (const Record& r : stored)
                if (r.DELETED == 0 && r.TITLE.str() == title)
                    return &r;
            return nullptr;
        };
        if (edit == u"new entry") {
            const Record* delta = live(QStringLiteral("Delta"));
            QCOMPARE(delta != nullptr, answer == rt::ButtonSave);
            if (delta)
                QCOMPARE(delta->ARTIST.str(), QStringLiteral("Nova"));
            // Discarded, the pending record goes from the file as before;
            // kept, it stays there, flagged (beside its saved version).
            QCOMPARE(stored.size(), answer == rt::ButtonDiscard  ? 4
                                    : answer == rt::ButtonCancel ? 5
                                                                 : 6);
        } else {
            QVERIFY(live(QStringLiteral("Alpha")));
            // Discard and Cancel look the same in the file: in neither case did the typed text
            // reach it.
            QCOMPARE(live(QStringLiteral("Alpha"))->MEDIA.str(),
                     answer == rt::ButtonSave ? QStringLiteral("Floppy") : QString());
        }
        if (stayed) {
            // Everything as it was: the edit on screen, touched, nothing left.
            QCOMPARE(finished.count(), 0);
            QVERIFY(w.isVisible());
            QCOMPARE(TESSARYFILE, file);
            QCOMPARE(rows(), listed);
            QCOMPARE(w.selectedRow(), shownRow);
            // With a result open the tabs are ALL, Funny, Hero and the result, so it has index 3.
            // In all other cases "ALL" was the current tab.
            QCOMPARE(sheet->currentIndex(), leave == u"find row" ? 3 : 0);
            QVERIFY(!sort->isChecked());
            QCOMPARE(w.listByStars(), quint8(0));
            if (edit == u"new entry") {
                QVERIFY(w.editHistory().PENDINGADD != 0);
                QCOMPARE(MOV.TITLE.str(), QStringLiteral("Delta"));
            } else {
                QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alpha"));
                QCOMPARE(MOV.MEDIA.str(), QStringLiteral("Floppy"));
                QCOMPARE(find<QLineEdit>(QStringLiteral("MOV:MEDIA"))->text(),
                         QStringLiteral("Floppy"));
                QCOMPARE(checkedLetter(), QStringLiteral("A"));
            }
            // The question comes before any file dialog: after Cancel no name was asked for,
            // though one had been prepared.
            QVERIFY(seam_->dialogs().empty());
            return;
        }
        // The command went on.
        if (leave == u"letter") {
            QCOMPARE(MOV.TITLE.str(), QStringLiteral("Charlie"));
        } else if (leave == u"tab") {
            QCOMPARE(w.currentText(), QStringLiteral("Hero"));
            QCOMPARE(sheet->tabText(sheet->currentIndex()), QStringLiteral("Hero"));
            QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        } else if (leave == u"resort") {
            QCOMPARE(w.listByStars(), quint8(1));
            QVERIFY(sort->isChecked());
        } else if (leave == u"file new") {
            QCOMPARE(TESSARYFILE, path(QStringLiteral("fresh.qdz")));
        } else if (leave == u"file open") {
            QCOMPARE(TESSARYFILE, path(QStringLiteral("other.qdz")));
        } else if (leave == u"save as") {
            QCOMPARE(TESSARYFILE, path(QStringLiteral("copy.qdz")));
            // More than the header alone: the entries were copied to the new file.
            QVERIFY(recordCount(path(QStringLiteral("copy.qdz"))) > 1);
        } else if (leave == u"exit") {
            QCOMPARE(finished.count(), 1);
            QVERIFY(!TESSARY.isOpen());
            // The window has finished and its file is closed, so the last check has nothing to
            // look at.
            return;
        } else {
            QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
            QVERIFY(w.pendingFind() != 0);
        }
        QCOMPARE(w.recordChanged(), quint8(0));
    }

    // An entry deleted with typed edits took them along: showing another
    // asks nothing, on a find result or when the list is left empty.
    void deletedEntryIsNoEdit_data()
    {
        QTest::addColumn<bool>("onFindResult");
        QTest::newRow("last entry of the list") << false;
        QTest::newRow("last row of a find result") << true;
    }
    void deletedEntryIsNoEdit()
    {
        QFETCH(bool, onFindResult);
        makeCollection(path(QStringLiteral("Example.qdz")),
                       {{QStringLiteral("Only")}, {QStringLiteral("Other")}});
        makeCollection(path(QStringLiteral("other.qdz")), {{QStringLiteral("Zebra")}});
        procedureCalls().GETFINDSTRING = [](QString& s, quint8& ic) {
            s = QStringLiteral("Only");
            ic = 0;
        };
        PELQUIN& w = start();
        if (onFindResult) {
            TRIGGER_ACTION(&w, QStringLiteral("FILMFIND"));
            // One row in the result, so deleting it empties the result tab.
            QCOMPARE(rows(), QStringList{QStringLiteral("Only ()")});
        } else {
            // Deletes "Other" first, so that "Only" is the last entry of the whole list when it is
            // edited and deleted below.
            clickRow(2);
            clickTool(QStringLiteral("DELETE"));
        }
        QTest::mouseClick(find<QLineEdit>(QStringLiteral("MOV:MEDIA")), Qt::LeftButton);
        typeIntoFocus(QStringLiteral("Floppy"));
        clickTool(QStringLiteral("DELETE"));
        // Deleting the last row of a result ends the search and its tab. The window goes back to
        // the full list, which still holds "Other", hence the 1 below.
        QCOMPARE(w.pendingFind(), 0);
        QCOMPARE(rows().size(), onFindResult ? 1 : 0);
        seam_->choose(path(QStringLiteral("other.qdz")));
        TRIGGER_ACTION(&w, QStringLiteral("FILEOPEN"));
        // No question about saving: the text typed into the deleted entry must not count as an
        // edit of what is shown now.
        QVERIFY(seam_->messages().empty());
        QCOMPARE(TESSARYFILE, path(QStringLiteral("other.qdz")));
    }

    // A drop list completes what is typed; what it then shows is stored,
    // however the entry is saved.
    void dropListStoresWhatItShows_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("how");
        for (const QString& how :
             {QStringLiteral("Save button"), QStringLiteral("Ctrl+S"), QStringLiteral("Tab")}) {
            QTest::addRow("publisher, %s", qPrintable(how))
                << QStringLiteral("MOV:ARTIST") << QStringLiteral("Ze")
                << QStringLiteral("Zeta Press") << how;
            QTest::addRow("category, %s", qPrintable(how))
                << QStringLiteral("MOV:CATEGORY") << QStringLiteral("He") << QStringLiteral("Hero")
                << how;
        }
    }
    void dropListStoresWhatItShows()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, how);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        clickRow(1);
        auto* combo = find<QComboBox>(field);
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        // The text in the field is marked, so the first letter typed replaces it.
        combo->lineEdit()->selectAll();
        typeIntoFocus(typed);
        // The completed part is marked.
        QCOMPARE(combo->lineEdit()->text(), shown);
        // Typing "Ze" is completed to "Zeta Press", and the added part, "ta Press", is marked so
        // that the next letter would replace it.
        QCOMPARE(combo->lineEdit()->selectedText(), shown.mid(typed.size()));
        if (how == u"Save button") {
            clickTool(QStringLiteral("SAVE"));
        } else if (how == u"Ctrl+S") {
            keyIntoFocus(Qt::Key_S, Qt::ControlModifier);
        } else {
            // Tab leaves the field before the save. In the other two ways the save happens while
            // the completed part is still marked in the field.
            keyIntoFocus(Qt::Key_Tab);
            clickTool(QStringLiteral("SAVE"));
        }
        QCOMPARE(combo->lineEdit()->text(), shown);
        const Record stored = storedRow(w.selectedRow());
        QCOMPARE(stored.TITLE.str(), QStringLiteral("Alpha"));
        // The whole word is stored, not just the letters typed.
        QCOMPARE(field == u"MOV:ARTIST" ? stored.ARTIST.str() : stored.CATEGORY.str(), shown);
    }

    // The wheel over a drop list without the focus changes nothing; over the
    // focused one it steps to the neighbour of the value shown.
    void wheelOverADropList()
    {
        // Four different publishers. In the drop list they stand in alphabetical order: Acme,
        // Bravo Books, Delta Comics, Echo Press. Beta's has a neighbour on either side, so a step
        // in each direction can be seen.
        makeCollection(path(QStringLiteral("Example.qdz")),
                       {{QStringLiteral("Alpha"), QStringLiteral("Bravo Books")},
                        {QStringLiteral("Beta"), QStringLiteral("Delta Comics")},
                        {QStringLiteral("Gamma"), QStringLiteral("Echo Press")},
                        {QStringLiteral("Omega"), QStringLiteral("Acme")}});
        PELQUIN& w = start();
        clickRow(2);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        QCOMPARE(w.recordChanged(), quint8(0));
        auto* artist = find<QComboBox>(QStringLiteral("MOV:ARTIST"));
        auto wheel = [artist](int steps) {
            const QPoint at = artist->rect().center();
            // One notch is 120 units in Qt. A positive number of steps turns the wheel up, towards
            // the entry before.
            QWheelEvent event(at, artist->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(artist, &event);
        };
        QVERIFY(!artist->hasFocus());
        wheel(-1);
        wheel(1);
        // An odd number of steps, one more down than up. If the wheel did work here, the value
        // would not end where it started.
        wheel(-1);
        QCOMPARE(artist->currentText(), QStringLiteral("Delta Comics"));
        QCOMPARE(MOV.ARTIST.str(), QStringLiteral("Delta Comics"));
        QCOMPARE(w.recordChanged(), quint8(0));
        QVERIFY(!find<QToolButton>(QStringLiteral("SAVE"))->isEnabled());
        QVERIFY(!artist->hasFocus());
        // Focused: one step down is the next publisher, one up the one before.
        QTest::mouseClick(artist->lineEdit(), Qt::LeftButton);
        QVERIFY(artist->hasFocus());
        wheel(-1);
        QCOMPARE(artist->currentText(), QStringLiteral("Echo Press"));
        QCOMPARE(MOV.ARTIST.str(), QStringLiteral("Echo Press"));
        wheel(1);
        wheel(1);
        // Two steps up from Echo Press, past Delta Comics. The steps count from the value shown at
        // the time, not from the one the entry started with.
        QCOMPARE(artist->currentText(), QStringLiteral("Bravo Books"));
        QCOMPARE(MOV.ARTIST.str(), QStringLiteral("Bravo Books"));
        QVERIFY(find<QToolButton>(QStringLiteral("SAVE"))->isEnabled());
    }

    // A field's own undo belongs to the entry typed in: showing another entry
    // whose field holds the same text leaves nothing to undo there.
    void fieldUndoStaysWithItsEntry()
    {
        makeCollection(path(QStringLiteral("Example.qdz")),
                       {{QStringLiteral("Alpha")},
                        {QStringLiteral("Beta"),
                         {},
                         {},
                         0,
                         {},
                         [](Record& r) { r.LOCATION = QStringLiteral("Box"); }},
                        {QStringLiteral("Charlie")}});
        PELQUIN& w = start();
        clickRow(1);
        auto* location = find<QLineEdit>(QStringLiteral("MOV:LOCATION"));
        QTest::mouseClick(location, Qt::LeftButton);
        typeIntoFocus(QStringLiteral("Box"));
        // Saves Alpha and shows Beta, whose field holds the same three letters. The text on screen
        // does not change, so the field's undo memory has to be cleared on purpose.
        clickRow(2);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        QCOMPARE(location->text(), QStringLiteral("Box"));
        QTest::mouseClick(location, Qt::LeftButton);
        // If Alpha's typing could still be undone, this would empty the field and change Beta's
        // location.
        keyIntoFocus(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(location->text(), QStringLiteral("Box"));
        QCOMPARE(MOV.LOCATION.str(), QStringLiteral("Box"));
        clickRow(3);
        // Looked up by key, so the check does not depend on where the row stands now.
        const int beta = w.entryLists().ACTQUEUE->find(
            [](const ListEntry& e) { return e.TITLEKEY == u"Beta ()"; });
        QCOMPARE(storedRow(beta).LOCATION.str(), QStringLiteral("Box"));
        QCOMPARE(storedRow(1).LOCATION.str(), QStringLiteral("Box"));
    }

    // Ctrl+Y redoes in a field as Ctrl+Shift+Z does; what comes back is in the entry.
    void redoInAField_data()
    {
        // The keys are passed as plain numbers, which test data can hold without registering the
        // Qt types, and are turned back when pressed.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl+Shift+Z")
            << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_Z);
        QTest::newRow("Ctrl+Y") << int(Qt::ControlModifier) << int(Qt::Key_Y);
    }
    void redoInAField()
    {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        start();
        auto* title = find<QLineEdit>(QStringLiteral("MOV:TITLE"));
        QTest::mouseClick(title, Qt::LeftButton);
        keyIntoFocus(Qt::Key_End);
        typeIntoFocus(QStringLiteral("bet"));
        keyIntoFocus(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(title->text(), QStringLiteral("Alpha"));
        // The field's own undo has to reach the record too. Otherwise a save would store text that
        // is no longer on screen.
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alpha"));
        keyIntoFocus(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(title->text(), QStringLiteral("Alphabet"));
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alphabet"));
    }

    // "Total Comic Books:" counts the live entries of the file after every command.
    void totalIsTheNumberListed_data()
    {
        // Each row is a list of steps carried out in order on the three usual entries. The total
        // is checked after every step, not just at the end.
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("delete, undo")
            << QStringList{QStringLiteral("delete"), QStringLiteral("undo")};
        QTest::newRow("new titled, add graphic") << QStringList{
            QStringLiteral("new"), QStringLiteral("title"), QStringLiteral("add graphic")};
        QTest::newRow("new titled, history") << QStringList{
            QStringLiteral("new"), QStringLiteral("title"), QStringLiteral("history")};
        QTest::newRow("new titled, save, undo, undo")
            << QStringList{QStringLiteral("new"), QStringLiteral("title"), QStringLiteral("save"),
                           QStringLiteral("undo"), QStringLiteral("undo")};
        QTest::newRow("duplicate, delete, undo") << QStringList{
            QStringLiteral("duplicate"), QStringLiteral("delete"), QStringLiteral("undo")};
        QTest::newRow("new titled, save, undo, re-sort")
            << QStringList{QStringLiteral("new"), QStringLiteral("title"), QStringLiteral("save"),
                           QStringLiteral("undo"), QStringLiteral("resort")};
        QTest::newRow("new on a category tab, title, row")
            << QStringList{QStringLiteral("tab"), QStringLiteral("new"), QStringLiteral("title"),
                           QStringLiteral("row")};
    }
    void totalIsTheNumberListed()
    {
        QFETCH(QStringList, steps);
        const QString file = path(QStringLiteral("Example.qdz"));
        makeCollection(file, threeEntries);
        PELQUIN& w = start();
        auto liveInFile = [&] {
            const QList<Record> stored = support::readCollection(file);
            int live = 0;
            // Starts at 1 because the first record is the header, which is not flagged and would
            // be counted as an entry.
            for (int i = 1; i < stored.size(); ++i)
                live += stored[i].DELETED == 0 ? 1 : 0;
            return live;
        };
        for (const QString& step : steps) {
            if (step == u"delete") {
                clickTool(QStringLiteral("DELETE"));
            } else if (step == u"undo") {
                clickTool(QStringLiteral("UNDO"));
            } else if (step == u"new") {
                clickTool(QStringLiteral("NEW"));
            } else if (step == u"duplicate") {
                clickTool(QStringLiteral("DUPLICATE"));
            } else if (step == u"title") {
                // Typed into whatever has the focus, so the "new" step before it must have left
                // the focus in the title.
                typeIntoFocus(QStringLiteral("Delta"));
            } else if (step == u"save") {
                clickTool(QStringLiteral("SAVE"));
            } else if (step == u"row") {
                clickRow(1);
            } else if (step == u"resort") {
                auto* sort = find<QCheckBox>(QStringLiteral("LISTBYSTARS"));
                QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(4, sort->height() / 2));
            } else if (step == u"tab") {
                auto* sheet = find<TabSheet>(QStringLiteral("SHEET"));
                // Opens the Hero tab, where the list shows fewer entries than the file holds. The
                // total must still be that of the whole file.
                QTest::mouseClick(sheet, Qt::LeftButton, {}, sheet->tabRect(2).center());
            } else if (step == u"add graphic") {
                seam_->choose(path(QStringLiteral("cover.gif")));
                QTest::mouseClick(find<QWidget>(QStringLiteral("ADDBUTTON")), Qt::LeftButton);
            } else if (step == u"history") {
                ANSWER_MODAL([&] { clickTool(QStringLiteral("COMMENT")); },
                             QStringLiteral("COMMENTWINDOW"),
                             typeAndOk(QStringLiteral("MOV:CONTENTS")));
                w.activateWindow();
                // Later steps may type into the focused field, which needs the main window active
                // again after the modal one.
                QVERIFY(QTest::qWaitForWindowActive(&w));
            }
            // Lets work put off to the event loop finish, so the label and the file are compared
            // in their settled state.
            QCoreApplication::processEvents();
            const int live = liveInFile();
            // The step is part of the failure text, because the same check runs many times in one
            // data row.
            QVERIFY2(find<QLabel>(QStringLiteral("TOTALENTRIES"))->text() == QString::number(live),
                     qPrintable(step + QStringLiteral(": ") +
                                find<QLabel>(QStringLiteral("TOTALENTRIES"))->text() +
                                QStringLiteral(" shown, ") + QString::number(live) +
                                QStringLiteral(" live")));
            QCOMPARE(w.totalEntries(), live);
        }
        QVERIFY(seam_->messages().empty());
    }

    // A screen reader says a name for every control: the fields their
    // captions (renamed ones too), the tool buttons their commands.
    void accessibleNames()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        // Asks Qt's accessibility layer for the name, which is what a screen reader would be
        // given. A control without such an interface yields a text that matches no expected name.
        auto nameOf = [](QObject* control) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
            return face ? face->text(QAccessible::Name) : QStringLiteral("(no interface)");
        };
        const std::pair<const char16_t*, const char16_t*> named[] = {
            {u"MOV:TITLE", u"Comic"},
            {u"MOV:CATEGORY", u"Category"},
            {u"MOV:ARTIST", u"Publisher"},
            {u"MOV:LENDDATE", u"Buy Date"},
            {u"MOV:CUSTOM2", u"Custom2"},
            {u"NEW", u"New"},
            {u"DUPLICATE", u"Duplicate"},
            {u"SAVE", u"Save"},
            {u"UNDO", u"Undo"},
            {u"COMMENT", u"History"},
            {u"SONGSWINDOW", u"Story"},
            {u"A", u"Letter A"},
            {u"KA", u"Letter K"},
            {u"FILMLIST", u"Comic books"},
            {u"IMAGE", u"Cover of Alpha"},
        };
        for (const auto& [control, name] : named)
            QCOMPARE(nameOf(find<QWidget>(QString::fromUtf16(control))), QString::fromUtf16(name));
        // A drop list's editor says the caption too.
        QCOMPARE(nameOf(find<QComboBox>(QStringLiteral("MOV:ARTIST"))->lineEdit()),
                 QStringLiteral("Publisher"));
        // Every control the user can reach says something.
        for (QWidget* control : w.centralWidget()->findChildren<QWidget*>()) {
            // Skips what the keyboard cannot reach and what is hidden. For the rest any name that
            // is not blank will do.
            if (control->focusPolicy() == Qt::NoFocus || !control->isVisible())
                continue;
            QVERIFY2(!nameOf(control).trimmed().isEmpty(), qPrintable(control->objectName()));
        }
        clickRow(2);
        // The name of the picture follows the entry shown and is not fixed when the window is
        // built.
        QCOMPARE(nameOf(find<QWidget>(QStringLiteral("IMAGE"))), QStringLiteral("Cover of Beta"));
        // Renamed captions rename the fields.
        ANSWER_MODAL([&] { TRIGGER_ACTION(&w, QStringLiteral("CUSTOMFIELDS")); },
                     QStringLiteral("CUSTOMNAMES"),
                     [&](QWidget* names) {
                         for (QLineEdit* entry : names->findChildren<QLineEdit*>())
                             QVERIFY2(!nameOf(entry).isEmpty(), qPrintable(entry->objectName()));
                         QCOMPARE(nameOf(names->findChild<QLineEdit*>(QStringLiteral("FIELD3"))),
                                  QStringLiteral("Publisher"));
                         auto* entry = names->findChild<QLineEdit*>(QStringLiteral("FIELD3"));
                         entry->selectAll();
                         QTest::keyClicks(entry, QStringLiteral("Imprint"));
                         QTest::mouseClick(
                             names->findChild<QPushButton*>(QStringLiteral("OKBUTTON")),
                             Qt::LeftButton);
                     });
        // The new name applies at once, without restarting the window.
        QCOMPARE(nameOf(find<QWidget>(QStringLiteral("MOV:ARTIST"))), QStringLiteral("Imprint"));
    }

    void topMenusHaveDistinctAccessKeys()
    {
        window_ = std::make_unique<PELQUIN>();
        QList<QKeySequence> keys;
        for (QAction* menu : window_->menuBar()->actions()) {
            const QKeySequence key = QKeySequence::mnemonic(menu->text());
            // Unlike the items inside a menu, every top menu must have an access key, and no two
            // may share one.
            QVERIFY2(!key.isEmpty(), qPrintable(menu->text()));
            QVERIFY2(!keys.contains(key), qPrintable(menu->text()));
            keys << key;
        }
        // Pins the number of menus, so the loop cannot pass by finding too few.
        QCOMPARE(keys.size(), 7);
    }

    // While the entries load, the window is already painted, its list empty,
    // under a busy cursor; afterwards the cursor is the usual one.
    void paintedAndBusyWhileLoading()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        struct Paint
        {
            int rows;
            bool busy;
        };
        std::vector<Paint> paints;
        // Null until the window is complete. The callback ignores every paint before that.
        PELQUIN* watched = nullptr;
        auto filter = std::make_unique<PaintWatch>([&](QObject* object) {
            // The list draws on its viewport, an inner widget, so that is the object to compare
            // with.
            if (!watched ||
                object != watched->findChild<QListView*>(QStringLiteral("FILMLIST"))->viewport())
                return;
            const QCursor* cursor = QApplication::overrideCursor();
            // Notes how many entries were loaded and whether the wait cursor was set at the time
            // of the paint. Looking afterwards would show just the final state.
            paints.push_back({watched->entryLists().ALLQUEUE.records(),
                              cursor && cursor->shape() == Qt::WaitCursor});
        });
        // Installed on the application, the filter sees the events of all its widgets, those of
        // windows made later included.
        qApp->installEventFilter(filter.get());
        window_ = std::make_unique<PELQUIN>();
        watched = window_.get();
        window_->startUp(429);
        // Taken off as soon as the start is over, so the paints noted are those of loading alone.
        qApp->removeEventFilter(filter.get());
        QVERIFY(!paints.empty());
        // The very first paint of the list came before any entry was in it, so the window did not
        // wait for the file to appear.
        QCOMPARE(paints.front().rows, 0);
        QVERIFY(std::any_of(paints.begin(), paints.end(),
                            [](const Paint& p) { return p.rows == 0 && p.busy; }));
        // The wait cursor is a global override and has to be removed as often as it was set. Any
        // left over would stay for the whole program.
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(window_->totalEntries(), 3);
    }
};

// Supplies main() with an application object and runs the test slots. The class is declared in a
// source file, so the output of Qt's moc has to be included below it.
QTEST_MAIN(TestApp)
#include "test_app.moc"
