// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/entry_lists.h"
#include "data/list_queues.h"

#include <functional>
#include <QString>

// The edit history of the open collection and the changes of the record
// store it undoes: the pending new entry (PENDINGADD), the new version a save
// adds beside the old one, the flag a delete sets, and the undo steps
// (UNDOQUEUE, newest last). Works on TESSARY and its buffer MOV, keeps the
// entry lists in step and knows no window: a step that failed is told
// through `checkError`, and what a step did is its answer.
class EditHistory
{
public:
    // Runs a change of the store, which leaves the file and the buffer as
    // they were when it fails; by default once. The window's waits for a
    // file another program holds.
    using Store = std::function<bool(const std::function<bool()>& change)>;

    explicit EditHistory(EntryLists& lists);
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    rt::Queue<UndoEntry> UNDOQUEUE;
    qint32 PENDINGADD = 0;

    Store store;
    // Told the caption of a step that failed, its error the current one.
    std::function<void(const QString& caption)> checkError;

    // What the window shows: the entry displayed and the key it is listed by.
    struct Shown
    {
        qint32 pointer = 0; // CURRENTPOINTER
        QString sortKey;    // CURRENTSORTKEY
        quint8 keyType = 0; // CURRENTKEYTYPE
    };

    // The history and the pending entry of a collection left behind.
    void clear();

    // MOV stamped and added as the pending record, flagged, with a blank row
    // at the end of the active list. False when the file refused it.
    bool ADDRECORD();
    // The history entry of a New or Duplicate whose ADDRECORD passed; `before`
    // is the entry shown until then.
    void noteAdded(const Shown& before);

    // DELETEPENDINGADD's part in the store: the pending record and its rows
    // removed together. A record the file keeps goes at the next open; its
    // rows go now, and `failure` says why it stayed.
    struct Dropped
    {
        bool pending = false; // there was a pending entry
        bool removed = false; // from the file
        QString failure;      // why the file kept it
    };
    Dropped DELETEPENDINGADD(const ListView& view);

    // SAVERECORD's part in the store and the lists: the shown entry's old
    // version flagged and MOV added as the new one in one change; then the
    // old version's rows give way to the new one's, `listed` runs (the
    // window's categories and tabs), and the history takes the save. False
    // when the file refused it: file, lists and history as they were, MOV
    // holding the edit.
    bool SAVERECORD(const Shown& shown, const ListView& view, const std::function<void()>& listed);
    // The change SAVERECORD stores; `entry` gets the old version's side.
    bool storeNewVersion(UndoEntry& entry, const Shown& shown, const ListView& view);

    // The shown entry stored flagged (with what MOV holds), its rows gone and
    // the delete taken into the history. False when the file refused it:
    // nothing changed, MOV's flag as it was.
    bool deleteShown(const Shown& shown, const ListView& view);

    // What an undo did. Stopped: nothing changed and the entry stays for
    // the next Undo.
    struct Undone
    {
        UndoAction action = UndoAction::None; // None: the history was empty
        bool stopped = false;
        UndoEntry entry; // the entry undone
        Dropped dropped; // Added: the pending entry's removal
    };
    // The newest entry undone: a pending entry removed, or the flags of a
    // save or a delete turned back in one change and their rows listed
    // again (`relisted` runs after INSERTQUEUE, for the window's categories).
    // A failed change is told through checkError and leaves MOV as shown.
    Undone UNDO(const Shown& shown, const ListView& view, const std::function<void()>& relisted);

private:
    EntryLists& lists_;
    void check(const QString& caption) const;
};
