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
    // The new record goes into the file hidden, as the pending entry.
    if (!history.ADDRECORD()) {
        STANDARDWARNING(14);
        return false;
    }
    // No second new entry while this one is pending.
    setNewDuplicateEnabled(false, false);
    // The pending entry's blank row ends the active list.
    selectRow(lists.ACTQUEUE->records());
    DISPLAYSELECTION();
    findChild<QLineEdit*>(QStringLiteral("MOV:TITLE"))->setFocus(Qt::OtherFocusReason);
    return true;
}

EditHistory::Shown PELQUIN::shownEntry() const
{
    return {CURRENTPOINTER, CURRENTSORTKEY, CURRENTKEYTYPE};
}

void PELQUIN::newEntry(bool duplicate)
{
    // The menu items stay enabled after Duplicate: a new entry still pending
    // is settled first, as Save settles it (kept when it has a title, else
    // abandoned), so that it never stays behind as a blank row.
    if (history.PENDINGADD)
        saveEntry();
    // The entry shown now: undo goes back to it, a refused add restores it.
    const EditHistory::Shown before = shownEntry();
    const Record shown = MOV;
    // A duplicate keeps the buffer as displayed, unsaved edits included.
    if (!duplicate) {
        MOV.clear();
        // A find result's caption is no category.
        if (CURRENTTEXT != allCaption && !PENDINGFIND)
            MOV.CATEGORY = CURRENTTEXT;
    }
    // When the file refuses the new record the displayed entry stays as it was.
    if (!ADDRECORD()) {
        MOV = shown;
        return;
    }
    // The pending entry is shown, and undo can take it back.
    CURRENTPOINTER = history.PENDINGADD;
    history.noteAdded(before);
    setUndoEnabled(true);
    if (duplicate)
        setNewDuplicateEnabled(false, true);
}

void PELQUIN::DELETEPENDINGADD()
{
    pendingDropped(history.DELETEPENDINGADD(listView()));
}

void PELQUIN::pendingDropped(const EditHistory::Dropped& dropped)
{
    if (!dropped.pending)
        return;
    if (!dropped.removed)
        rt::message(QStringLiteral("The new entry could not be removed from the file: %1.|"
                                   "It is removed the next time the file is opened.")
                        .arg(dropped.failure),
                    QStringLiteral("Abandon New Entry"), rt::Icon::Exclamation);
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

bool PELQUIN::SAVERECORD()
{
    // The list is told once, before the selection moves.
    holdList();
    const bool saved = history.SAVERECORD(shownEntry(), listView(), [this] {
        // A new category or artist joins its list.
        INSERTCATEGORY();
        INSERTARTIST();
        // A category tab inserted before the selected one moved its caption on.
        if (QObject* page = control(CURRENTTAB); page && sheetCaption(CURRENTTAB) != CURRENTTEXT) {
            CURRENTTAB = tabNumber(tabIndex(CURRENTTAB) + 1);
            selectTab(CURRENTTAB);
        }
        // The snapshot is the version now stored, whichever command saved it.
        CURRENTPOINTER = static_cast<qint32>(TESSARY.position());
        CURRENTSORTKEY = LISTBYSTARS ? MOV.ARTISTKEY.str() : MOV.TITLEKEY.str();
        CURRENTRECORD = MOV;
    });
    if (!saved) {
        releaseList();
        // The file is as it was and so is the list; the edit stays on screen,
        // touched, to be saved again.
        CHECKERROR(QStringLiteral("Can't Add Saved Record"));
        editTracking(true);
        return false;
    }
    // Saved: a new entry may follow, and undo can take the save back.
    setNewDuplicateEnabled(true, true);
    setUndoEnabled(true);
    releaseList();
    // The saved entry selected where its key now puts it.
    SELECTCURRENTENTRY();
    showTotal();
    return true;
}

bool PELQUIN::saveEntry()
{
    if (history.PENDINGADD && MOV.TITLE.isBlank()) {
        abandonPending();
        return true;
    }
    const qint32 pending = history.PENDINGADD;
    history.PENDINGADD = 0;
    if (!SAVERECORD()) {
        history.PENDINGADD = pending;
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
    const qint32 pending = history.PENDINGADD;
    const int made = history.UNDOQUEUE.find([&](const UndoEntry& e) {
        return (e.ACTION == UndoAction::Added || e.ACTION == UndoAction::LikeAdded) &&
               e.POINTER == pending;
    });
    const QString shownBefore = made ? history.UNDOQUEUE.get(made)->SORTKEY : QString();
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
    return !(MOV == CURRENTRECORD) || (history.PENDINGADD && !MOV.TITLE.isBlank());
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
    // Deleting a pending entry abandons it.
    if (history.PENDINGADD) {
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
        const rt::Result fetched = TESSARY.fetch(CURRENTPOINTER);
        MOV = edited;
        if (!fetched) {
            CHECKERROR(QStringLiteral("Can't Select Quirlane"));
            return;
        }
    }
    // The record stored as deleted, its rows gone from the lists.
    if (!history.deleteShown(shownEntry(), listView())) {
        STANDARDWARNING(17, rt::trimRight(TESSARYFILE));
        return;
    }
    setUndoEnabled(true);
    // With no row left selected, the last one is.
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
    const UndoEntry* newest = history.UNDOQUEUE.get(history.UNDOQUEUE.records());
    if (!newest)
        return;
    // Undoing a save or a delete changes the list in several steps.
    const bool relists =
        newest->ACTION == UndoAction::Saved || newest->ACTION == UndoAction::Deleted;
    if (relists)
        holdList();
    const EditHistory::Undone undone = history.UNDO(shownEntry(), listView(), [this] {
        INSERTCATEGORY();
        INSERTARTIST();
    });
    if (relists)
        releaseList();
    pendingDropped(undone.dropped);
    if (undone.stopped)
        return;
    if (undone.action == UndoAction::Saved)
        CURRENTPOINTER = undone.entry.OLDPOINTER;
    if (undone.action != UndoAction::None) {
        CURRENTSORTKEY = undone.entry.SORTKEY;
        CURRENTKEYTYPE = undone.entry.KEYTYPE;
        SELECTCURRENTENTRY();
        DISPLAYSELECTION();
    }
    if (history.UNDOQUEUE.isEmpty())
        setUndoEnabled(false);
    showTotal();
    list_->setFocus();
}

void PELQUIN::find()
{
    procedureCalls().GETFINDSTRING(FINDSTRING, IGNORECASE);
    if (rt::trimRight(FINDSTRING).isEmpty())
        return;
    const QString caption =
        QStringLiteral("Has \"") + rt::trimRight(FINDSTRING) + QStringLiteral("\"");
    // Ignoring case, the text is matched upper-cased.
    if (IGNORECASE)
        FINDSTRING = FINDSTRING.toUpper();
    // The records the open's purge deletes are no result.
    finishPurge();
    if (!TESSARY.isOpen())
        return;
    // The scan reads the file by itself: the buffer and the file's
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
    // Without a match the shown list stays as it was.
    if (found.empty()) {
        rt::message(QStringLiteral("No Matching Comics Were Found"),
                    QStringLiteral("Find Matching Comic Entries"));
        if (PENDINGFIND) {
            removeFindTab();
            if (!history.UNDOQUEUE.isEmpty())
                setUndoEnabled(true);
            QMetaObject::invokeMethod(
                this, [this] { changeTab(); }, Qt::QueuedConnection);
        }
        return;
    }
    showAsFound(std::move(found), caption, true);
}

void PELQUIN::showAsFound(std::vector<FoundRecord> found, const QString& caption, bool markText)
{
    markFinds_ = markText;
    lists.fillFindResult(found, orderKey());
    // One result tab at a time, after the last category tab.
    removeFindTab();
    const int tab = tabNumber(lists.CATEGORYQUEUE.records() + 1);
    createCategoryTab(tab, caption);
    setSaveEnabled(false);
    setUndoEnabled(false);
    selectTab(tab);
    CURRENTTAB = PENDINGFIND = tab;
    CURRENTTEXT = caption;
    // Each row shows the key it was found by; the first is shown.
    designate(&lists.TABQUEUE, ShownKey::SortKey);
    selectRow(1);
    DISPLAYSELECTION();
}

void PELQUIN::markFound()
{
    const QString needle = rt::trimRight(FINDSTRING);
    if (needle.isEmpty() || !markFinds_)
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
