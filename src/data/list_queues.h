// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/queue.h"

#include <QString>

// One row of ALLQUEUE or TABQUEUE. TABQUEUE rows leave CATEGORY blank: they
// carry the first five fields only. Keys are held trimmed, as the fixed-width
// texts compare without their trailing blanks.
struct ListEntry
{
    qint32 POINTER = 0; // record position
    QString SORTKEY;    // text 150: a find result's key (never filled in ALLQUEUE)
    QString STARKEY;    // text 150: MOV.ARTISTKEY
    QString TITLEKEY;   // text 150: MOV.TITLEKEY
    quint8 KEYTYPE = 0; // find result: 1 title key, 2 publisher key
    QString CATEGORY;   // text 80: MOV.CATEGORY (ALLQUEUE only)
};
// Its texts hold only a pointer to their data: rows move as bytes.
Q_DECLARE_TYPEINFO(ListEntry, Q_RELOCATABLE_TYPE);
using ListQueue = rt::Queue<ListEntry>;

struct CategoryEntry
{
    QString CATEGORY; // CAT:CATEGORY, text 80
};

struct ArtistEntry
{
    QString ARTIST; // AUT:ARTIST, text 80
};

// UNDO:ACTION, what an entry of the history undoes.
enum class UndoAction : quint8
{
    None = 0,
    Added = 1,     // New or Duplicate: the pending record
    LikeAdded = 2, // never written; undone as Added
    Saved = 3,     // the new version and the old one it superseded
    Deleted = 4,
};

struct UndoEntry
{
    UndoAction ACTION = UndoAction::None;
    QString SORTKEY; // text 150
    quint8 KEYTYPE = 0;
    qint32 POINTER = 0;
    qint32 OLDPOINTER = 0;
};

// Which field of the active queue the entry list shows and compares.
enum class ShownKey
{
    TitleKey,
    StarKey,
    SortKey
};

inline const QString& shownKeyOf(const ListEntry& entry, ShownKey field)
{
    switch (field) {
    case ShownKey::StarKey:
        return entry.STARKEY;
    case ShownKey::SortKey:
        return entry.SORTKEY;
    case ShownKey::TitleKey:
        break;
    }
    return entry.TITLEKEY;
}

// The letter of a key: its first character upper-cased, minus 64 ("A" is 1,
// a blank -32, digits -16 to -7).
inline int letterOf(const QString& key)
{
    if (key.isEmpty())
        return int(u' ') - 64;
    return int(key.at(0).toUpper().unicode()) - 64;
}
