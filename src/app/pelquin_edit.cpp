// SPDX-License-Identifier: GPL-3.0-or-later
// Entry editing: new, duplicate, save as a new version, delete and the undo
// history; and find, with its result tab and the marking of the found text.
#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "data/collection.h"
#include "data/record_search.h"
#include "runtime/interaction.h"
#include "runtime/text.h"
#include "services/check_error.h"
#include "services/standard_warning.h"

#include <algorithm>
#include <optional>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QProgressDialog>
#include <QTabWidget>

bool PELQUIN::ADDRECORD()
{
    // 1.
    MOV.DELETED = 1;
    MOV.CREATEDDATE = rt::today();
    MOV.CREATEDTIME = rt::clockNow();
    MOV.CHANGEDDATE = MOV.CREATEDDATE;
    MOV.CHANGEDTIME = MOV.CREATEDTIME;
    // 2. Without the new record there is no pending entry: a row standing
    // for another record would let Save or Delete act on that one.
    if (!storeWithWait([] { return TESSARY.add(); })) {
        STANDARDWARNING(14);
        return false;
    }
    PENDINGADD = static_cast<qint32>(TESSARY.position());
    // 3.
    setNewDuplicateEnabled(false, false);
    // 4. The pending entry is a blank row at the end of the active list.
    ListEntry row;
    row.POINTER = PENDINGADD;
    lists.ACTQUEUE->append(row);
    refreshList();
    selectRow(lists.ACTQUEUE->records());
    DISPLAYSELECTION();
    findChild<QLineEdit*>(QStringLiteral("MOV:TITLE"))->setFocus(Qt::OtherFocusReason);
    return true;
}

void PELQUIN::newEntry(bool duplicate)
{
    // The menu items stay enabled after Duplicate: a new entry still pending
    // is settled first, as Save settles it (kept when it has a title, else
    // abandoned), so that it never stays behind as a blank row.
    if (PENDINGADD)
        saveEntry();
    // 1.
    UndoEntry entry;
    entry.SORTKEY = CURRENTSORTKEY;
    entry.KEYTYPE = CURRENTKEYTYPE;
    entry.OLDPOINTER = CURRENTPOINTER;
    const Record shown = MOV;
    // 2. A duplicate keeps the buffer as displayed, unsaved edits included.
    if (!duplicate) {
        MOV.clear();
        // A find result's caption is no category.
        if (CURRENTTEXT != allCaption && !PENDINGFIND)
            MOV.CATEGORY = CURRENTTEXT;
    }
    // 3. When the file refuses the new record the displayed entry stays as it was.
    if (!ADDRECORD()) {
        MOV = shown;
        return;
    }
    // 4.
    CURRENTPOINTER = PENDINGADD;
    entry.ACTION = 1;
    entry.POINTER = CURRENTPOINTER;
    UNDOQUEUE.append(entry);
    setUndoEnabled(true);
    if (duplicate)
        setNewDuplicateEnabled(false, true);
}

void PELQUIN::DELETEPENDINGADD()
{
    if (PENDINGADD == 0)
        return;
    // Each step acts only on what the one before did: a failed fetch must
    // not remove the rows or the record of whatever else is current.
    const qint32 pending = PENDINGADD;
    bool removed = TESSARY.begin() && TESSARY.fetch(pending);
    if (removed) {
        lists.DELETEQUEUE(MOV, TESSARY.position(), listView());
        removed = TESSARY.remove() && TESSARY.commit();
    }
    if (!removed) {
        const QString failure = rt::failureText();
        TESSARY.rollbackKeepingError();
        // Flagged as it is, the record goes at the next open; its blank row
        // goes now.
        lists.dropRowsOf(pending);
        rt::message(QStringLiteral("The new entry could not be removed from the file: %1.|"
                                   "It is removed the next time the file is opened.")
                        .arg(failure),
                    QStringLiteral("Abandon New Entry"), rt::Icon::Exclamation);
    }
    PENDINGADD = 0;
    setNewDuplicateEnabled(true, true);
    showTotal();
}

bool PELQUIN::storeWithWait(const std::function<bool()>& change)
{
    if (change() || rt::errorCode() != rt::IsLockedErr)
        return rt::errorCode() == rt::NoError;
    // Another program reads the file for longer than the store waits: keep
    // trying for a while, and let the user stop.
    QProgressDialog waiting(QStringLiteral("Waiting for the collection file, which another "
                                           "program is using..."),
                            QStringLiteral("Stop Waiting"), 0, 0, this);
    waiting.setObjectName(QStringLiteral("WAITINGFORFILE"));
    waiting.setWindowTitle(QStringLiteral("Waiting for the Collection File"));
    waiting.setWindowModality(Qt::WindowModal);
    waiting.setMinimumDuration(0);
    waiting.show();
    QElapsedTimer waited;
    waited.start();
    constexpr qint64 longestWait = 30000;
    while (!waiting.wasCanceled() && waited.elapsed() < longestWait) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        if (waiting.wasCanceled())
            break;
        if (change() || rt::errorCode() != rt::IsLockedErr)
            return rt::errorCode() == rt::NoError;
    }
    rt::setError(rt::IsLockedErr);
    return false;
}

bool PELQUIN::storeNewVersion(UndoEntry& entry)
{
    // 3. The edited entry is parked in CHG while the old version is written.
    CHG = MOV;
    auto failed = [&] {
        // Nothing of the save stays in the file; the buffer holds the edit again.
        const rt::SavedError failure;
        TESSARY.rollbackKeepingError();
        // The save's failure is the one reported; a current record that
        // cannot be read back is refused again by the next change.
        if (TESSARY.position() != CURRENTPOINTER)
            static_cast<void>(TESSARY.fetch(CURRENTPOINTER));
        MOV = CHG;
        failure.restore();
        return false;
    };
    // Without a displayed entry there is no current record to supersede.
    if (lists.ACTQUEUE->isEmpty()) {
        rt::setError(rt::NoRecordErr);
        return failed();
    }
    // The old version is written to the displayed entry's record, whichever
    // record an earlier failed read-back left current.
    if (TESSARY.position() != CURRENTPOINTER && !TESSARY.fetch(CURRENTPOINTER))
        return failed();
    // 1.
    if (!TESSARY.begin())
        return failed();
    // 3. The old version is written back as it was displayed, flagged.
    MOV = CURRENTRECORD;
    MOV.DELETED = 1;
    if (!TESSARY.put())
        return failed();
    // 4. The history re-selects the old version's row when the save is undone.
    entry.ACTION = 3;
    entry.OLDPOINTER = CURRENTPOINTER;
    entry.SORTKEY = LISTBYSTARS ? CURRENTRECORD.ARTISTKEY.str() : CURRENTRECORD.TITLEKEY.str();
    entry.KEYTYPE = CURRENTKEYTYPE;
    // 5.
    MOV = CHG;
    BUILDKEYS(MOV);
    MOV.DELETED = 0;
    MOV.CHANGEDDATE = rt::today();
    MOV.CHANGEDTIME = rt::clockNow();
    // 6.
    if (!TESSARY.add() || !TESSARY.commit())
        return failed();
    return true;
}

bool PELQUIN::SAVERECORD()
{
    UndoEntry entry;
    if (!storeWithWait([&] { return storeNewVersion(entry); })) {
        // The file is as it was and so is the list; the edit stays on screen,
        // touched, to be saved again.
        CHECKERROR(QStringLiteral("Can't Add Saved Record"));
        editTracking(true);
        return false;
    }
    // 2. The old version's rows go once the file holds the new one; the list
    // is told once, before the selection moves.
    holdList();
    // A find result is no category: the saved entry keeps its row there.
    const EntryLists::HeldRow found =
        PENDINGFIND ? lists.foundRowOf(entry.OLDPOINTER) : EntryLists::HeldRow();
    lists.DELETEQUEUE(entry.OLDPOINTER, entry.SORTKEY, listView());
    // 7.
    lists.INSERTQUEUE(MOV, static_cast<qint32>(TESSARY.position()), orderKey());
    INSERTCATEGORY();
    INSERTARTIST();
    // 8. A category tab inserted before the selected one moved its caption on.
    if (QObject* page = control(CURRENTTAB); page && sheetCaption(CURRENTTAB) != CURRENTTEXT) {
        CURRENTTAB = tabNumber(tabIndex(CURRENTTAB) + 1);
        selectTab(CURRENTTAB);
    }
    // 9. The snapshot is the version now stored, whichever command saved it.
    CURRENTPOINTER = static_cast<qint32>(TESSARY.position());
    CURRENTSORTKEY = LISTBYSTARS ? MOV.ARTISTKEY.str() : MOV.TITLEKEY.str();
    CURRENTRECORD = MOV;
    // 10.
    entry.POINTER = CURRENTPOINTER;
    UNDOQUEUE.append(entry);
    PENDINGADD = 0;
    // 11.
    if (PENDINGFIND)
        lists.restoreFoundRow(found, CURRENTPOINTER);
    else if (CURRENTTEXT != allCaption)
        lists.BUILDTABQUEUE(CURRENTTEXT);
    // 12.
    setNewDuplicateEnabled(true, true);
    setUndoEnabled(true);
    releaseList();
    // 13.
    SELECTCURRENTENTRY();
    showTotal();
    return true;
}

bool PELQUIN::saveEntry()
{
    if (PENDINGADD && MOV.TITLE.isBlank()) {
        abandonPending();
        return true;
    }
    const qint32 pending = PENDINGADD;
    PENDINGADD = 0;
    if (!SAVERECORD()) {
        PENDINGADD = pending;
        return false;
    }
    RECORDCHANGED = 0;
    lists.sortAllQueue(orderKey());
    if (lists.ACTQUEUE == &lists.ALLQUEUE)
        refreshList();
    DISPLAYSELECTION();
    return true;
}

void PELQUIN::abandonPending()
{
    const qint32 pending = PENDINGADD;
    const int made = UNDOQUEUE.find([&](const UndoEntry& e) {
        return (e.ACTION == 1 || e.ACTION == 2) && e.POINTER == pending;
    });
    const QString shownBefore = made ? UNDOQUEUE.get(made)->SORTKEY : QString();
    DELETEPENDINGADD();
    // The grid must not go on showing the removed record as touched: a row
    // choice would then try to save it.
    RECORDCHANGED = 0;
    if (lists.ALLQUEUE.isEmpty()) {
        showNoEntry();
        return;
    }
    NEWSORTKEY.clear();
    CURRENTSORTKEY = shownBefore;
    SELECTCURRENTENTRY();
    if (selectedRow() == 0)
        selectRow(lists.ACTQUEUE->records());
    DISPLAYSELECTION();
}

bool PELQUIN::editsToLose() const
{
    // On a find result the fields take typing though nothing marks the entry touched.
    if (RECORDCHANGED != 1 && !PENDINGFIND)
        return false;
    return !(MOV == CURRENTRECORD) || (PENDINGADD && !MOV.TITLE.isBlank());
}

int PELQUIN::askToSaveEdits(bool cancellable)
{
    const int buttons = rt::ButtonSave | rt::ButtonDiscard | (cancellable ? rt::ButtonCancel : 0);
    return rt::message(QStringLiteral("Save the changes to this entry?"),
                       QStringLiteral("Unsaved Changes"), rt::Icon::Question, buttons,
                       rt::ButtonSave);
}

bool PELQUIN::keepOrDropEdits(bool cancellable)
{
    takeFocusedEntry();
    if (!editsToLose())
        return true;
    switch (askToSaveEdits(cancellable)) {
    case rt::ButtonDiscard:
        return true;
    case rt::ButtonSave:
        return saveEntry();
    default:
        return false;
    }
}

void PELQUIN::deleteEntry()
{
    // 1.
    if (PENDINGADD) {
        abandonPending();
        list_->setFocus();
        return;
    }
    // Only the entry shown is deleted: with none (an empty list, or the last
    // entry already deleted) nothing is, and the header record never is.
    const ListEntry* selected = lists.ACTQUEUE->get(selectedRow());
    if (CURRENTPOINTER == 0 || !selected ||
        (selected->POINTER != CURRENTPOINTER && lists.rowOf(CURRENTPOINTER) == 0))
        return;
    if (TESSARY.position() != CURRENTPOINTER) {
        // The file's current record is the one the rewrite goes to.
        const Record edited = MOV;
        const bool fetched = TESSARY.fetch(CURRENTPOINTER);
        MOV = edited;
        if (!fetched) {
            CHECKERROR(QStringLiteral("Can't Select Quirlane"));
            return;
        }
    }
    // 2.
    UndoEntry entry;
    entry.ACTION = 4;
    entry.POINTER = CURRENTPOINTER;
    entry.SORTKEY = CURRENTSORTKEY;
    entry.KEYTYPE = CURRENTKEYTYPE;
    // 3. Unsaved edits are stored with the flag; the rows go once the file
    // holds it, and a delete the file refused changes nothing.
    MOV.DELETED = 1;
    if (!storeWithWait([] { return TESSARY.put(); })) {
        const rt::SavedError failure;
        MOV.DELETED = 0;
        failure.restore();
        STANDARDWARNING(17, rt::trimRight(TESSARYFILE));
        return;
    }
    UNDOQUEUE.append(entry);
    lists.DELETEQUEUE(MOV, TESSARY.position(), listView());
    // 4.
    setUndoEnabled(true);
    // 5.
    if (selectedRow() == 0)
        selectRow(lists.ACTQUEUE->records());
    showTotal();
    DISPLAYSELECTION();
    // The last entry gone, nothing is shown; the deleted one is no edit.
    if (lists.ALLQUEUE.isEmpty())
        showNoEntry();
    list_->setFocus();
}

void PELQUIN::undo()
{
    const UndoEntry* newest = UNDOQUEUE.get(UNDOQUEUE.records());
    if (!newest)
        return;
    const UndoEntry entry = *newest;
    auto reselect = [&] {
        CURRENTSORTKEY = entry.SORTKEY;
        CURRENTKEYTYPE = entry.KEYTYPE;
        SELECTCURRENTENTRY();
        DISPLAYSELECTION();
    };
    auto bringBack = [&] {
        lists.INSERTQUEUE(MOV, static_cast<qint32>(TESSARY.position()), orderKey());
        INSERTCATEGORY();
        INSERTARTIST();
        if (CURRENTTEXT != allCaption)
            lists.BUILDTABQUEUE(CURRENTTEXT);
        releaseList();
        reselect();
    };
    // The flags of an undo change together or not at all; a failure leaves
    // the history entry for the next Undo.
    const Record shown = MOV;
    const QString putSave = QStringLiteral("Can't Put Undo Save Record");
    bool quiet = false; // a record that cannot be fetched stops the undo quietly
    QString failed;
    auto reflag = [&](qint32 position, quint8 deleted, const QString& fetchCaption,
                      const QString& putCaption) {
        if (!TESSARY.fetch(position)) {
            quiet = fetchCaption.isEmpty();
            failed = fetchCaption;
            return false;
        }
        MOV.DELETED = deleted;
        failed = putCaption;
        return TESSARY.put();
    };
    auto change = [&](const std::function<bool()>& steps) {
        const bool done = storeWithWait([&] {
            quiet = false;
            failed = putSave;
            if (TESSARY.begin() && steps() && TESSARY.commit())
                return true;
            TESSARY.rollbackKeepingError();
            return false;
        });
        if (!done) {
            if (!quiet)
                CHECKERROR(failed);
            // The displayed entry stays current, with what was typed into it;
            // the undo's failure is the one reported.
            if (CURRENTPOINTER)
                static_cast<void>(TESSARY.fetch(CURRENTPOINTER));
            MOV = shown;
        }
        return done;
    };
    switch (entry.ACTION) {
    case 1:
    case 2:
        DELETEPENDINGADD();
        if (!TESSARY.fetch(entry.OLDPOINTER))
            return;
        reselect();
        break;
    case 3: {
        QString newKey; // the saved version's rows are listed under its key
        if (!change([&] {
                if (!reflag(entry.POINTER, 1, QString(), putSave))
                    return false;
                newKey = LISTBYSTARS ? MOV.ARTISTKEY.str() : MOV.TITLEKEY.str();
                return reflag(entry.OLDPOINTER, 0, QStringLiteral("Can't Get Undo Old Record"),
                              putSave);
            }))
            return;
        holdList();
        lists.DELETEQUEUE(entry.POINTER, newKey, listView());
        CURRENTPOINTER = entry.OLDPOINTER;
        bringBack();
        break;
    }
    case 4:
        if (!change([&] { return reflag(entry.POINTER, 0, QString(), putSave); }))
            return;
        holdList();
        bringBack();
        break;
    default:
        break;
    }
    UNDOQUEUE.remove(UNDOQUEUE.records());
    if (UNDOQUEUE.isEmpty())
        setUndoEnabled(false);
    showTotal();
    list_->setFocus();
}

void PELQUIN::find()
{
    // 1.
    procedureCalls().GETFINDSTRING(FINDSTRING, IGNORECASE);
    if (rt::trimRight(FINDSTRING).isEmpty())
        return;
    // 2.
    const QString caption =
        QStringLiteral("Has \"") + rt::trimRight(FINDSTRING) + QStringLiteral("\"");
    // 3.
    if (IGNORECASE)
        FINDSTRING = FINDSTRING.toUpper();
    // The records the open's purge deletes are no result.
    finishPurge();
    if (!TESSARY.isOpen())
        return;
    // 4. and 5. The scan reads the file by itself: the buffer and the file's
    // current record stay those of the displayed entry. The result shares
    // the keys of ALLQUEUE's rows where the file holds the same ones.
    std::optional<BusyCursor> busy(std::in_place);
    std::vector<FoundRecord> found = lists.findListed(TESSARY, FINDSTRING, IGNORECASE != 0);
    busy.reset();
    // A scan that failed is no empty result: the list stays as it was.
    if (rt::errorCode() != rt::NoError) {
        rt::message(QStringLiteral("The collection could not be searched: %1.|The list stays as "
                                   "it was; try the find again.")
                        .arg(rt::failureText()),
                    QStringLiteral("Find Matching Comic Entries"), rt::Icon::Exclamation);
        return;
    }
    // 6. Without a match the shown list stays as it was.
    if (found.empty()) {
        rt::message(QStringLiteral("No Matching Comics Were Found"),
                    QStringLiteral("Find Matching Comic Entries"));
        if (PENDINGFIND) {
            removeFindTab();
            if (!UNDOQUEUE.isEmpty())
                setUndoEnabled(true);
            QMetaObject::invokeMethod(
                this, [this] { changeTab(); }, Qt::QueuedConnection);
        }
        return;
    }
    lists.fillFindResult(found, orderKey());
    // 7. One result tab at a time, after the last category tab.
    removeFindTab();
    const int tab = tabNumber(lists.CATEGORYQUEUE.records() + 1);
    createCategoryTab(tab, caption);
    setSaveEnabled(false);
    setUndoEnabled(false);
    selectTab(tab);
    CURRENTTAB = PENDINGFIND = tab;
    CURRENTTEXT = caption;
    // 8.
    designate(&lists.TABQUEUE, ShownKey::SortKey);
    selectRow(1);
    DISPLAYSELECTION();
}

void PELQUIN::markFound()
{
    const QString needle = rt::trimRight(FINDSTRING);
    if (needle.isEmpty())
        return;
    CHG = MOV;
    static const int order[] = {
        Record::ARTIST_FIELD,   Record::LOCATION_FIELD,  Record::MEDIA_FIELD,
        Record::PRODUCER_FIELD, Record::CONDITION_FIELD, Record::VALUE_FIELD,
        Record::LABEL_FIELD,    Record::COPYDATE_FIELD,  Record::LENTTO_FIELD,
        Record::RATING_FIELD,   Record::ENGINEER_FIELD,  Record::CONTENTS_FIELD,
        Record::CUSTOM1_FIELD,  Record::CUSTOM2_FIELD,
    };
    for (const int field : order) {
        QString text = field == Record::VALUE_FIELD ? CHG.VALUE.toString() : CHG.text(field);
        if (IGNORECASE)
            text = text.toUpper();
        const qsizetype at = text.indexOf(needle);
        if (at < 0)
            continue;
        // A match in the history text marks the same characters of the title.
        const int marked = field == Record::CONTENTS_FIELD ? Record::TITLE_FIELD : field;
        for (const GridField& f : grid_) {
            if (f.field == marked) {
                f.edit->setFocus(Qt::OtherFocusReason);
                f.edit->setSelection(int(at), int(needle.size()));
            }
        }
    }
}
