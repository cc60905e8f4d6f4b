// SPDX-License-Identifier: GPL-3.0-or-later
// File > Import Spreadsheet through the main window and its mapping window.
#include "app/pelquin.h"
#include "exchange/exchange_file.h"
#include "runtime/scripted_interaction.h"
#include "support/collection_fixture.h"
#include "support/file_bytes.h"
#include "support/gui_helpers.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

namespace {

using support::titlesIn;

// Drives a spreadsheet import from the menu down to the collection file, with the small
// semicolon-separated sheet below as input. The import tests queue their file choices on seam_,
// trigger the menu item and, where the mapping window comes up, work its controls from a callback.
// What came of it is read back from the files on disk, from the messages seam_ recorded and from
// the window's own list. Choices must be queued before the trigger, since they are used up while
// the action runs. titlesIn returns an empty title ahead of the entries, so its counts are one
// higher than theirs.
const QByteArray sheetBytes = "Title;Publisher;Spent;Bought\r\n"
                              "New1;Dell;1.234,50;03/07/2001\r\n"
                              ";Zen;1;\r\n"
                              "New2;;2;\r\n";

// Columns count from 1 here, while the rows of the COLUMNS table count from 0: FIELD2 belongs to
// table row 1, the Publisher column. The result is null when there is no such box.
QComboBox* choice(QWidget* window, int column)
{
    return window->findChild<QComboBox*>(QStringLiteral("FIELD%1").arg(column));
}

// Looks the button up as QAbstractButton, so any kind of button can be named. When none is found,
// QVERIFY2 fails the test and returns before the null pointer is used.
void click(QWidget* window, const QString& name)
{
    auto* button = window->findChild<QAbstractButton*>(name);
    QVERIFY2(button, qPrintable(name));
    button->click();
}

} // namespace

class TestSheetCommand : public QObject, public support::MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpRun(); }
    void init()
    {
        setUpTest();
        // Emptied before each test, so that none starts with a name set by the one before it.
        SOURCENAME.clear();
        // One entry, Old, is there from the start; the tests tell from it whether an import added
        // to this file or left it alone.
        support::makeCollection(path(QStringLiteral("Example.qdz")),
                                {{QStringLiteral("Old"), QStringLiteral("Acme")}});
        QVERIFY(support::writeFile(path(QStringLiteral("sheet.csv")), sheetBytes));
    }
    void cleanup() { tearDownTest(); }

    void menuItemFollowsConvertFrom()
    {
        PELQUIN& w = start();
        QAction* item = w.action(QStringLiteral("IMPORTSHEET"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Import Spreadsheet..."));
        // The action's parent has to be its menu, as the position is looked up among that menu's
        // actions.
        const QList<QAction*> items = qobject_cast<QMenu*>(item->parent())->actions();
        QCOMPARE(items.indexOf(item),
                 items.indexOf(w.action(QStringLiteral("CONVERTFROMCSV"))) + 1);
        // The described menu items keep their numbers.
        QCOMPARE(w.controlNumber(w.action(QStringLiteral("FILEEXIT"))), 6);
        // The added item has number 0, so it takes none of the numbers of the described items.
        QCOMPARE(w.controlNumber(item), 0);
    }

    void appendsToTheOpenCollection()
    {
        PELQUIN& w = start();
        seam_->choose(path(QStringLiteral("sheet.csv")));
        ANSWER_MODAL(
            [&] { TRIGGER_ACTION(&w, QStringLiteral("IMPORTSHEET")); },
            QStringLiteral("SHEETMAPPING"),
            [](QWidget* window) {
                // The table has one row per sheet column: the header name in cell 0, then values
                // from the first data lines. Zen appears as a sample although its line has no
                // title and is skipped on import.
                auto* table = window->findChild<QTableWidget*>(QStringLiteral("COLUMNS"));
                QCOMPARE(table->rowCount(), 4);
                QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Publisher"));
                QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Dell"));
                QCOMPARE(table->item(1, 2)->text(), QStringLiteral("Zen"));
                QCOMPARE(choice(window, 1)->currentText(), QStringLiteral("Comic"));
                QCOMPARE(choice(window, 2)->currentText(), QStringLiteral("Publisher"));
                // Title, Publisher and Bought are matched to fields by their header names; Spent
                // is not, so the test picks its field by hand below.
                QCOMPARE(choice(window, 3)->currentText(), QStringLiteral("Not imported"));
                QCOMPARE(choice(window, 4)->currentText(), QStringLiteral("Buy Date"));
                QVERIFY(window->findChild<QRadioButton*>(QStringLiteral("APPEND"))->isChecked());
                choice(window, 3)->setCurrentText(QStringLiteral("Buy Price"));
                click(window, QStringLiteral("IMPORT"));
            });
        // The new entries follow Old in sheet order, and the line without a title has left no
        // entry.
        QCOMPARE(titlesIn(path(QStringLiteral("Example.qdz"))),
                 (QStringList{QString(), QStringLiteral("Old"), QStringLiteral("New1"),
                              QStringLiteral("New2")}));
        // Index 2 is New1, after the empty first record and Old. The sheet's 1.234,50 has a dot
        // for thousands and a comma for decimals, which makes 123450 cents.
        QCOMPARE(
            support::readCollection(path(QStringLiteral("Example.qdz"))).at(2).BUYPRICE.cents(),
            qint64(123450));
        // Listed at once, and the user told what happened.
        QCOMPARE(w.totalEntries(), 3);
        QCOMPARE(rows().size(), 3);
        const rt::MessageRequest summary = seam_->messages().back();
        QCOMPARE(summary.caption, QStringLiteral("Import Spreadsheet"));
        QCOMPARE(summary.text,
                 QStringLiteral("2 rows imported.|1 row skipped:|  line 3: no title||The entries "
                                "were added to %1. Undo cannot take them back.")
                     .arg(path(QStringLiteral("Example.qdz"))));

        // The same header set opens on the mapping chosen last.
        seam_->choose(path(QStringLiteral("sheet.csv")));
        ANSWER_MODAL([&] { TRIGGER_ACTION(&w, QStringLiteral("IMPORTSHEET")); },
                     QStringLiteral("SHEETMAPPING"),
                     [](QWidget* window) {
                         QCOMPARE(choice(window, 3)->currentText(), QStringLiteral("Buy Price"));
                         click(window, QStringLiteral("CANCEL"));
                     });
        // Still the empty title and three entries: the cancelled second import added nothing.
        QCOMPARE(titlesIn(path(QStringLiteral("Example.qdz"))).size(), 4);
    }

    void twoColumnsOnOneFieldAreRefused()
    {
        PELQUIN& w = start();
        seam_->choose(path(QStringLiteral("sheet.csv")));
        ANSWER_MODAL([&] { TRIGGER_ACTION(&w, QStringLiteral("IMPORTSHEET")); },
                     QStringLiteral("SHEETMAPPING"),
                     [this](QWidget* window) {
                         // Title already goes to Comic by itself, so moving Publisher there as
                         // well makes the clash.
                         choice(window, 2)->setCurrentText(QStringLiteral("Comic"));
                         click(window, QStringLiteral("IMPORT"));
                         // A refused import leaves the window open for a correction, so the test
                         // has to cancel it itself to let the action finish.
                         QVERIFY(window->isVisible());
                         QCOMPARE(seam_->messages().back().text,
                                  QStringLiteral("The columns \"Title\" and \"Publisher\" both go "
                                                 "to Comic. Choose \"Not imported\" or another "
                                                 "field for one of them."));
                         click(window, QStringLiteral("CANCEL"));
                     });
        QCOMPARE(titlesIn(path(QStringLiteral("Example.qdz"))),
                 (QStringList{QString(), QStringLiteral("Old")}));
        // The refusal is the only message; cancelling adds none.
        QCOMPARE(seam_->messages().size(), size_t(1));
    }

    void intoANewCollectionFile()
    {
        PELQUIN& w = start();
        // Two choices are queued in the order they are used: first the sheet to read, then the
        // collection file to save to.
        seam_->choose(path(QStringLiteral("sheet.csv")));
        seam_->choose(path(QStringLiteral("mine.qdz")));
        ANSWER_MODAL([&] { TRIGGER_ACTION(&w, QStringLiteral("IMPORTSHEET")); },
                     QStringLiteral("SHEETMAPPING"),
                     [](QWidget* window) {
                         window->findChild<QRadioButton*>(QStringLiteral("NEWFILE"))->click();
                         click(window, QStringLiteral("IMPORT"));
                     });
        const rt::FileDialogRequest save = seam_->dialogs().back();
        QVERIFY(save.mode == rt::FileDialogMode::Save);
        // The suggested name is the sheet's own with the ending QDZ, in the same folder; the test
        // saves under another name.
        QCOMPARE(save.fileName, path(QStringLiteral("sheet.QDZ")));
        QCOMPARE(titlesIn(path(QStringLiteral("mine.qdz"))),
                 (QStringList{QString(), QStringLiteral("New1"), QStringLiteral("New2")}));
        // The open collection keeps just the empty title and Old.
        QCOMPARE(titlesIn(path(QStringLiteral("Example.qdz"))).size(), 2);
        QVERIFY(seam_->messages().back().text.endsWith(
            QStringLiteral("The entries are in the new collection file %1; File > Open Quirlane "
                           "File shows them.")
                .arg(path(QStringLiteral("mine.qdz")))));
    }

    void convertFromHandsOverASpreadsheet()
    {
        PELQUIN& w = start();
        seam_->choose(path(QStringLiteral("sheet.csv")));
        // Yes is queued as the answer to the question the convert command asks before the mapping
        // window opens.
        seam_->answer(rt::ButtonYes);
        ANSWER_MODAL([&] { TRIGGER_ACTION(&w, QStringLiteral("CONVERTFROMCSV")); },
                     QStringLiteral("SHEETMAPPING"),
                     [](QWidget* window) { click(window, QStringLiteral("CANCEL")); });
        // One file dialog in all: the sheet chosen for the convert command is passed on without
        // being asked for again.
        QCOMPARE(seam_->dialogs().size(), size_t(1));
        QVERIFY(!QFile::exists(path(QStringLiteral("sheet.QDZ"))));
    }

    void unreadableSheetImportsNothing()
    {
        PELQUIN& w = start();
        QVERIFY(support::writeFile(path(QStringLiteral("blank.csv")), "\r\n"));
        seam_->choose(path(QStringLiteral("blank.csv")));
        // Triggered without a modal callback, since the mapping window is not expected for a sheet
        // without a header row.
        TRIGGER_ACTION(&w, QStringLiteral("IMPORTSHEET"));
        QCOMPARE(seam_->messages().back().text,
                 QStringLiteral("%1 holds no header row of column names.|Nothing was imported.")
                     .arg(path(QStringLiteral("blank.csv"))));
        seam_->chooseNothing();
        TRIGGER_ACTION(&w, QStringLiteral("IMPORTSHEET"));
        // Still one message, the one about blank.csv: leaving the file dialog without a choice
        // says nothing.
        QCOMPARE(seam_->messages().size(), size_t(1));
        QCOMPARE(titlesIn(path(QStringLiteral("Example.qdz"))).size(), 2);
    }
};

QTEST_MAIN(TestSheetCommand)
#include "test_sheet_command.moc"
