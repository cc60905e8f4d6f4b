// SPDX-License-Identifier: GPL-3.0-or-later
// The edit history without a window, on a small collection: each edit and
// its undo, the pending entry dropped, and a store that refuses a change.
#include "data/collection.h"
#include "data/edit_history.h"
#include "data/entry_lists.h"
#include "data/record.h"
#include "reliability/fault_support.h"
#include "runtime/current_error.h"
#include "runtime/keyed_file.h"
#include "support/collection_fixture.h"
#include "support/file_bytes.h"

#include <cstdio>
#include <memory>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Pointers = QList<qint32>;

// The positions in the order of the rows, so comparing two results checks the sorting of a list as
// well as its contents.
Pointers pointers(const ListQueue& queue)
{
    Pointers out;
    for (const ListEntry& row : queue.rows())
        out << row.POINTER;
    return out;
}

// The live entries of the file, by position: what a later open lists.
QStringList liveEntries(const QString& path)
{
    QStringList out;
    const QList<Record> records = support::readCollection(path);
    // Starts at 1 to pass over the header record. Blank titles are skipped, so a pending new entry
    // does not count as live.
    for (qsizetype i = 1; i < records.size(); ++i)
        if (records[i].DELETED == 0 && !records[i].TITLE.isBlank())
            out << records[i].TITLE.str();
    return out;
}

} // namespace

// TESSARY, MOV and CURRENTRECORD are globals that the history works on together with the lists.
// init opens a fresh collection with Bravo shown, a test changes it through edit(), and the checks
// then compare three things: the file read back from disk, the rows in the lists and the undo
// queue.
class TestHistory : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString file_;
    std::unique_ptr<EntryLists> lists_;
    // Built on *lists_, so it is made after lists_ and released before it.
    std::unique_ptr<EditHistory> history_;
    QStringList failed_; // what checkError was told
    EditHistory::Shown shown_;
    ListView view_;

    // The open collection listed, the entry of `title` shown.
    void show(const QString& title)
    {
        const ListEntry* row = nullptr;
        // The title has to be followed by a space in the key, so a longer title that merely begins
        // the same way does not match.
        for (const ListEntry& e : lists_->ALLQUEUE.rows())
            if (e.TITLEKEY.startsWith(title + u' '))
                row = &e;
        // A failed check leaves show() but not the test that called it; the test is still marked
        // as failed.
        QVERIFY(row);
        QVERIFY(TESSARY.fetch(row->POINTER));
        // Keeps the entry as it was fetched, while MOV goes on to take the edits.
        CURRENTRECORD = MOV;
        shown_ = {row->POINTER, row->TITLEKEY, 1};
    }

    // The command's half in the history; false when it was refused.
    bool edit(const QString& op)
    {
        if (op == u"add") {
            MOV.clear();
            if (!history_->ADDRECORD())
                return false;
            // Reached only when ADDRECORD succeeded, so a refused add is not noted in the history.
            history_->noteAdded(shown_);
            return true;
        }
        // The new title moves the entry from behind Alpha to the head of the list, so a save that
        // failed to sort the row again would show.
        if (op == u"save") {
            MOV.MEDIA = QStringLiteral("Floppy");
            MOV.TITLE = QStringLiteral("Aardvark");
            return history_->SAVERECORD(shown_, view_, {});
        }
        // Anything that is not an add or a save lands here. A caller with "undo" has to handle it
        // before calling edit().
        return history_->deleteShown(shown_, view_);
    }

private Q_SLOTS:
    void init();
    void cleanup();
    void editThenUndo_data();
    void editThenUndo();
    void pendingAddDropped();
    void refusedChangeLeavesAll_data();
    void refusedChangeLeavesAll();
};

void TestHistory::init()
{
    QVERIFY(dir_.isValid());
    file_ = dir_.filePath(QStringLiteral("history.qdz"));
    // dir_ is shared by all the tests, so the file the last one left, changed or replaced, has to
    // go first.
    QFile::remove(file_);
    // The entries are not in title order, so file order (Bravo, Alpha, Charlie) and list order
    // (Alpha, Bravo, Charlie) can be told apart.
    support::makeCollection(
        file_, {{QStringLiteral("Bravo"), QStringLiteral("Acme"), QStringLiteral("Hero")},
                {QStringLiteral("Alpha"), QStringLiteral("Zed"), QStringLiteral("Crime")},
                {QStringLiteral("Charlie"), QStringLiteral("Acme"), QStringLiteral("Hero")}});
    TESSARY.setName(file_);
    QVERIFY(TESSARY.open());
    std::vector<qint64> doomed;
    LiveEntries live = readLiveEntries(TESSARY, doomed);
    lists_ = std::make_unique<EntryLists>();
    lists_->fillAtOpen(live, ShownKey::TitleKey);
    history_ = std::make_unique<EditHistory>(*lists_);
    failed_.clear();
    // Takes the place of a message to the user and records the captions, so a test can tell which
    // failures were reported.
    history_->checkError = [this](const QString& caption) { failed_ << caption; };
    view_ = ListView();
    show(QStringLiteral("Bravo"));
}

void TestHistory::cleanup()
{
    // The history goes before the lists it works on, and the file is closed last.
    history_.reset();
    lists_.reset();
    TESSARY.closeKeepingError();
}

void TestHistory::editThenUndo_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<UndoAction>("action");
    // Titles in file order, not sorted: the saved entry comes last because a save appends a new
    // version and takes the old one out of the live entries.
    QTest::addColumn<QStringList>("liveAfter");
    // Rows in the list, which can differ from the live entries: a pending add has a row, making 4,
    // while its blank record leaves just 3 live titles.
    QTest::addColumn<int>("rowsAfter");
    // Positions: the header record 1, Bravo 2, Alpha 3, Charlie 4.
    QTest::newRow("add") << QStringLiteral("add") << UndoAction::Added
                         << QStringList{QStringLiteral("Bravo"), QStringLiteral("Alpha"),
                                        QStringLiteral("Charlie")}
                         << 4;
    QTest::newRow("save") << QStringLiteral("save") << UndoAction::Saved
                          << QStringList{QStringLiteral("Alpha"), QStringLiteral("Charlie"),
                                         QStringLiteral("Aardvark")}
                          << 3;
    QTest::newRow("delete") << QStringLiteral("delete") << UndoAction::Deleted
                            << QStringList{QStringLiteral("Alpha"), QStringLiteral("Charlie")} << 2;
}

void TestHistory::editThenUndo()
{
    QFETCH(QString, op);
    QFETCH(UndoAction, action);
    QFETCH(QStringList, liveAfter);
    QFETCH(int, rowsAfter);

    // The list and the file before the edit, to which the undo must return both.
    const Pointers listed = pointers(lists_->ALLQUEUE);
    const QStringList live = liveEntries(file_);
    QVERIFY(edit(op));
    QCOMPARE(liveEntries(file_), liveAfter);
    QCOMPARE(lists_->ALLQUEUE.records(), rowsAfter);
    QCOMPARE(history_->UNDOQUEUE.records(), 1);
    const UndoEntry entry = *history_->UNDOQUEUE.get(1);
    QCOMPARE(entry.ACTION, action);
    // The collection had four records with its header, so a record added to it lies past position
    // 4.
    if (op == u"add") {
        // A blank row at the end stands for the pending record, flagged.
        QVERIFY(history_->PENDINGADD > 4);
        QCOMPARE(lists_->ALLQUEUE.rows().back().POINTER, history_->PENDINGADD);
        // The undo entry for an add points back at the entry that was shown, so the undo knows
        // what to show again.
        QCOMPARE(entry.OLDPOINTER, shown_.pointer);
    } else if (op == u"save") {
        // The new version heads the list by its key; the old one is gone.
        QCOMPARE(entry.OLDPOINTER, 2);
        // Aardvark sorts before Alpha, and get() counts from 1, so the first row has to be the new
        // version.
        QCOMPARE(lists_->ALLQUEUE.get(1)->POINTER, entry.POINTER);
        QVERIFY(!pointers(lists_->ALLQUEUE).contains(2));
    } else {
        QVERIFY(!pointers(lists_->ALLQUEUE).contains(2));
    }

    const EditHistory::Undone undone = history_->UNDO(shown_, view_, {});
    QVERIFY(!undone.stopped);
    QCOMPARE(undone.action, action);
    QCOMPARE(undone.dropped.pending, op == u"add");
    QCOMPARE(liveEntries(file_), live);
    // The rows must have their old positions again, 3, 2, 4. An undo that appended Bravo as a new
    // record would restore the title but fail here.
    QCOMPARE(pointers(lists_->ALLQUEUE), listed);
    QCOMPARE(history_->UNDOQUEUE.records(), 0);
    QCOMPARE(history_->PENDINGADD, 0);
    QCOMPARE(failed_, QStringList());
    // The record undone is the file's current one, as shown again.
    QCOMPARE(MOV.TITLE.str(), QStringLiteral("Bravo"));
    // Nothing left to undo.
    QCOMPARE(history_->UNDO(shown_, view_, {}).action, UndoAction::None);
}

void TestHistory::pendingAddDropped()
{
    // Bravo and Charlie are in this category, so the tab list starts with two rows beside the
    // three in the full list.
    view_.category = QStringLiteral("Hero");
    lists_->BUILDTABQUEUE(view_.category);
    lists_->designate(&lists_->TABQUEUE, ShownKey::TitleKey);
    const qint64 records = support::recordCount(file_);
    MOV.clear();
    // The new record takes the category of the view, which gives it a row in the tab list too,
    // making three.
    MOV.CATEGORY = view_.category;
    QVERIFY(history_->ADDRECORD());
    history_->noteAdded(shown_);
    QCOMPARE(support::recordCount(file_), records + 1);
    QCOMPARE(lists_->TABQUEUE.records(), 3);
    const EditHistory::Dropped dropped = history_->DELETEPENDINGADD(view_);
    // pending says there was an add to drop, removed that its record went from the file. The count
    // checked next shows that the record is gone, not merely flagged as deleted.
    QVERIFY(dropped.pending && dropped.removed);
    QCOMPARE(support::recordCount(file_), records);
    QCOMPARE(lists_->TABQUEUE.records(), 2);
    QCOMPARE(lists_->ALLQUEUE.records(), 3);
    QCOMPARE(history_->PENDINGADD, 0);
    // The history keeps the New, for an Undo that brings the shown entry back.
    QCOMPARE(history_->UNDOQUEUE.records(), 1);
    // With PENDINGADD back at 0 a second call finds nothing to drop, so it can be made without
    // checking first.
    QVERIFY(!history_->DELETEPENDINGADD(view_).pending);
}

void TestHistory::refusedChangeLeavesAll_data()
{
    QTest::addColumn<QString>("before"); // an edit made while the file takes it
    QTest::addColumn<QString>("op");     // the one it then refuses
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("caption"); // told through checkError
    // Both faults are tried with three edits and two undos, ten rows in all. A refused edit
    // answers with its result and the error code and has no caption; a refused undo is also told
    // through checkError.
    for (const QString& fault : {QStringLiteral("busy"), QStringLiteral("replaced")}) {
        for (const QString& op :
             {QStringLiteral("add"), QStringLiteral("save"), QStringLiteral("delete")})
            QTest::addRow("%s, %s", qPrintable(op), qPrintable(fault))
                << QString() << op << fault << QString();
        for (const QString& before : {QStringLiteral("save"), QStringLiteral("delete")})
            QTest::addRow("undo of a %s, %s", qPrintable(before), qPrintable(fault))
                << before << QStringLiteral("undo") << fault
                << QStringLiteral("Can't Put Undo Save Record");
    }
}

void TestHistory::refusedChangeLeavesAll()
{
    QFETCH(QString, before);
    QFETCH(QString, op);
    QFETCH(QString, fault);
    QFETCH(QString, caption);

    // The undo rows need something to undo, so one edit is made while the file still takes it.
    // Alpha is shown next because both edits take the old Bravo out of the list.
    if (!before.isEmpty()) {
        QVERIFY(edit(before));
        show(QStringLiteral("Alpha"));
    }
    // Taken after the first edit: this is the state the refused change must leave, undo entry
    // included.
    const Pointers listed = pointers(lists_->ALLQUEUE);
    const int entries = history_->UNDOQUEUE.records();
    const QByteArray bytes = support::readFile(file_);
    // Declared out here so that the reader keeps the file busy until it is reset near the end.
    std::unique_ptr<faults::Reader> reader;
    if (fault == u"busy") {
        reader = std::make_unique<faults::Reader>(file_);
    } else {
        const QString other = dir_.filePath(QStringLiteral("other.qdz"));
        support::makeCollection(other, {{QStringLiteral("Zebra")}});
        // Puts another file at the path while TESSARY still has the first one open. QFile::rename
        // would refuse, as it does not overwrite an existing file.
        QCOMPARE(
            std::rename(QFile::encodeName(other).constData(), QFile::encodeName(file_).constData()),
            0);
    }
    if (op == u"undo") {
        // Stands for typing not yet saved. A stopped undo must not replace it with the record it
        // failed to bring back.
        MOV.MEDIA = QStringLiteral("typed");
        const Record typed = MOV;
        const EditHistory::Undone undone = history_->UNDO(shown_, view_, {});
        QVERIFY(undone.stopped);
        QString why;
        QVERIFY2(support::sameRecord(MOV, typed, why), qPrintable(why));
    } else {
        // Taken before edit() touches the buffer, so it can be compared only after a delete: an
        // add clears MOV and a save types into it.
        const Record edited = MOV;
        QVERIFY(!edit(op));
        QVERIFY(rt::errorCode() != rt::NoError);
        // The buffer holds what it held: the edit for a save, the entry for a delete.
        if (op == u"delete") {
            QString why;
            QVERIFY2(support::sameRecord(MOV, edited, why), qPrintable(why));
        } else if (op == u"save") {
            QCOMPARE(MOV.TITLE.str(), QStringLiteral("Aardvark"));
        }
    }
    QCOMPARE(failed_, caption.isEmpty() ? QStringList() : QStringList{caption});
    QCOMPARE(pointers(lists_->ALLQUEUE), listed);
    QCOMPARE(history_->UNDOQUEUE.records(), entries);
    QCOMPARE(history_->PENDINGADD, 0);
    if (fault == u"busy") {
        // The reader is released before the file is read for the comparison, which allows no
        // changed byte, not even a half-finished write.
        reader.reset();
        QCOMPARE(support::readFile(file_), bytes);
    } else {
        // The path now leads to the other file. Finding just Zebra there shows that the refused
        // change was not written into a collection it does not belong to.
        QCOMPARE(liveEntries(file_), QStringList{QStringLiteral("Zebra")});
    }
}

QTEST_GUILESS_MAIN(TestHistory)
#include "test_history.moc"
