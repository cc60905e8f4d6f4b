// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/edit_history.h"

#include "data/collection.h"
#include "data/record.h"
#include "runtime/current_error.h"
#include "runtime/keyed_file.h"
#include "runtime/values.h"

EditHistory::EditHistory(EntryLists& lists)
    : store([](const std::function<bool()>& change) { return change(); }), lists_(lists)
{
}

void EditHistory::check(const QString& caption) const
{
    if (checkError && rt::errorCode() != rt::NoError)
        checkError(caption);
}

void EditHistory::clear()
{
    UNDOQUEUE.free();
    PENDINGADD = 0;
}

bool EditHistory::ADDRECORD()
{
    // Hidden until saved; made and changed now.
    MOV.DELETED = 1;
    MOV.CREATEDDATE = rt::today();
    MOV.CREATEDTIME = rt::clockNow();
    MOV.CHANGEDDATE = MOV.CREATEDDATE;
    MOV.CHANGEDTIME = MOV.CREATEDTIME;
    // Without the new record there is no pending entry: a row standing
    // for another record would let Save or Delete act on that one.
    if (!store([] { return bool(TESSARY.add()); }))
        return false;
    PENDINGADD = static_cast<qint32>(TESSARY.position());
    // The pending entry is a blank row at the end of the active list.
    lists_.appendBlankRow(PENDINGADD);
    return true;
}

void EditHistory::noteAdded(const Shown& before)
{
    UndoEntry entry;
    entry.ACTION = UndoAction::Added;
    entry.SORTKEY = before.sortKey;
    entry.KEYTYPE = before.keyType;
    entry.OLDPOINTER = before.pointer;
    entry.POINTER = PENDINGADD;
    UNDOQUEUE.append(entry);
}

EditHistory::Dropped EditHistory::DELETEPENDINGADD(const ListView& view)
{
    Dropped dropped;
    if (PENDINGADD == 0)
        return dropped;
    dropped.pending = true;
    // Each step acts only on what the one before did: a failed fetch must
    // not remove the rows or the record of whatever else is current.
    const qint32 pending = PENDINGADD;
    bool removed = false;
    {
        rt::Transaction change(TESSARY);
        removed = change.started() && TESSARY.fetch(pending);
        if (removed) {
            lists_.DELETEQUEUE(MOV, TESSARY.position(), view);
            removed = TESSARY.remove() && change.commit();
        }
        if (!removed)
            dropped.failure = rt::failureText();
    }
    // Flagged as it is, a record the file kept goes at the next open; its
    // blank row goes now.
    dropped.removed = removed;
    if (!removed)
        lists_.dropRowsOf(pending);
    PENDINGADD = 0;
    return dropped;
}

bool EditHistory::storeNewVersion(UndoEntry& entry, const Shown& shown, const ListView& view)
{
    // The edited entry is parked in CHG while the old version is written.
    CHG = MOV;
    const bool stored = [&] {
        // Without a displayed entry there is no current record to supersede.
        if (lists_.ACTQUEUE->isEmpty()) {
            rt::setError(rt::NoRecordErr);
            return false;
        }
        // The old version is written to the displayed entry's record,
        // whichever record an earlier failed read-back left current.
        if (TESSARY.position() != shown.pointer && !TESSARY.fetch(shown.pointer))
            return false;
        rt::Transaction change(TESSARY);
        if (!change.started())
            return false;
        // The old version is written back as it was displayed, flagged.
        MOV = CURRENTRECORD;
        MOV.DELETED = 1;
        if (!TESSARY.put())
            return false;
        // The history re-selects the old version's row when the save is undone.
        entry.ACTION = UndoAction::Saved;
        entry.OLDPOINTER = shown.pointer;
        entry.SORTKEY = view.byStars ? CURRENTRECORD.ARTISTKEY.str() : CURRENTRECORD.TITLEKEY.str();
        entry.KEYTYPE = shown.keyType;
        // The edit, as the new version.
        MOV = CHG;
        BUILDKEYS(MOV);
        MOV.DELETED = 0;
        MOV.CHANGEDDATE = rt::today();
        MOV.CHANGEDTIME = rt::clockNow();
        return TESSARY.add() && change.commit();
    }();
    if (stored)
        return true;
    // Nothing of the save stays in the file; the buffer holds the edit again.
    // The save's failure is the one reported; a current record that cannot
    // be read back is refused again by the next change.
    const rt::SavedError failure;
    if (TESSARY.position() != shown.pointer)
        static_cast<void>(TESSARY.fetch(shown.pointer));
    MOV = CHG;
    failure.restore();
    return false;
}

bool EditHistory::SAVERECORD(const Shown& shown, const ListView& view,
                             const std::function<void()>& listed)
{
    UndoEntry entry;
    if (!store([&] { return storeNewVersion(entry, shown, view); }))
        return false;
    // The old version's rows go once the file holds the new one. A find
    // result is no category: the saved entry keeps its row there.
    const EntryLists::HeldRow found =
        view.findResult ? lists_.foundRowOf(entry.OLDPOINTER) : EntryLists::HeldRow();
    const auto position = static_cast<qint32>(TESSARY.position());
    lists_.replaceRows(entry.OLDPOINTER, entry.SORTKEY, MOV, position, view);
    if (listed)
        listed();
    entry.POINTER = position;
    UNDOQUEUE.append(entry);
    PENDINGADD = 0;
    if (view.findResult)
        lists_.restoreFoundRow(found, position);
    else if (view.category != allCaption)
        lists_.BUILDTABQUEUE(view.category);
    return true;
}

bool EditHistory::deleteShown(const Shown& shown, const ListView& view)
{
    UndoEntry entry;
    entry.ACTION = UndoAction::Deleted;
    entry.POINTER = shown.pointer;
    entry.SORTKEY = shown.sortKey;
    entry.KEYTYPE = shown.keyType;
    // Unsaved edits are stored with the flag; the rows go once the file
    // holds it, and a delete the file refused changes nothing.
    MOV.DELETED = 1;
    if (!store([] { return bool(TESSARY.put()); })) {
        const rt::SavedError failure;
        MOV.DELETED = 0;
        failure.restore();
        return false;
    }
    UNDOQUEUE.append(entry);
    lists_.DELETEQUEUE(MOV, TESSARY.position(), view);
    return true;
}

EditHistory::Undone EditHistory::UNDO(const Shown& shown, const ListView& view,
                                      const std::function<void()>& relisted)
{
    Undone undone;
    const UndoEntry* newest = UNDOQUEUE.get(UNDOQUEUE.records());
    if (!newest)
        return undone;
    const UndoEntry entry = *newest;
    undone.entry = entry;
    undone.action = entry.ACTION;
    // The flags of an undo change together or not at all; a failure leaves
    // the history entry for the next Undo.
    const Record shownRecord = MOV;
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
        return bool(TESSARY.put());
    };
    auto change = [&](const std::function<bool()>& steps) {
        const bool done = store([&] {
            quiet = false;
            failed = putSave;
            rt::Transaction transaction(TESSARY);
            return transaction.started() && steps() && transaction.commit();
        });
        if (!done) {
            if (!quiet)
                check(failed);
            // The displayed entry stays current, with what was typed into it;
            // the undo's failure is the one reported.
            if (shown.pointer)
                static_cast<void>(TESSARY.fetch(shown.pointer));
            MOV = shownRecord;
        }
        return done;
    };
    auto relist = [&] {
        if (relisted)
            relisted();
        if (view.category != allCaption)
            lists_.BUILDTABQUEUE(view.category);
    };
    auto bringBack = [&] {
        lists_.INSERTQUEUE(MOV, static_cast<qint32>(TESSARY.position()), view.order());
        relist();
    };
    switch (entry.ACTION) {
    case UndoAction::Added:
    case UndoAction::LikeAdded:
        undone.dropped = DELETEPENDINGADD(view);
        if (!TESSARY.fetch(entry.OLDPOINTER)) {
            undone.stopped = true;
            return undone;
        }
        break;
    case UndoAction::Saved: {
        QString newKey; // the saved version's rows are listed under its key
        if (!change([&] {
                if (!reflag(entry.POINTER, 1, QString(), putSave))
                    return false;
                newKey = view.byStars ? MOV.ARTISTKEY.str() : MOV.TITLEKEY.str();
                return reflag(entry.OLDPOINTER, 0, QStringLiteral("Can't Get Undo Old Record"),
                              putSave);
            })) {
            undone.stopped = true;
            return undone;
        }
        lists_.replaceRows(entry.POINTER, newKey, MOV, static_cast<qint32>(TESSARY.position()),
                           view);
        relist();
        break;
    }
    case UndoAction::Deleted:
        if (!change([&] { return reflag(entry.POINTER, 0, QString(), putSave); })) {
            undone.stopped = true;
            return undone;
        }
        bringBack();
        break;
    case UndoAction::None:
        break;
    }
    UNDOQUEUE.remove(UNDOQUEUE.records());
    return undone;
}
