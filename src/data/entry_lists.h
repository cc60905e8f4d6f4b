// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/collection.h"
#include "data/list_queues.h"
#include "data/record_search.h"

#include <functional>
#include <QString>
#include <vector>

namespace rt {
class KeyedFile;
}
struct Record;

// The caption of the tab that lists every entry, and CURRENTTEXT while it is
// chosen.
inline const QString allCaption = QStringLiteral("ALL");

// How the window lists the entries: the order of ALLQUEUE and what TABQUEUE
// holds (the entries of a category, or a find result).
struct ListView
{
    bool byStars = false;          // LISTBYSTARS: by publisher key, else by title key
    bool findResult = false;       // PENDINGFIND: TABQUEUE holds a find result
    QString category = allCaption; // CURRENTTEXT

    ShownKey order() const { return byStars ? ShownKey::StarKey : ShownKey::TitleKey; }
};

// The entry lists of the open collection: every live entry (ALLQUEUE), the
// rows of the chosen tab (TABQUEUE), the categories and the publishers, and
// the list shown (ACTQUEUE, ACTSORTKEY). Knows no window: whoever shows the
// lists is told through `changed` after each change of ALLQUEUE or TABQUEUE,
// and through `checkError` of a step that failed.
class EntryLists
{
public:
    enum class Change
    {
        All,     // ALLQUEUE changed
        Tab,     // TABQUEUE changed
        TabBuilt // TABQUEUE built again for a category; empty when none is left
    };

    EntryLists() = default;
    EntryLists(const EntryLists&) = delete;
    EntryLists& operator=(const EntryLists&) = delete;

    ListQueue ALLQUEUE;
    ListQueue TABQUEUE;
    rt::Queue<CategoryEntry> CATEGORYQUEUE;
    rt::Queue<ArtistEntry> ARTISTQUEUE;
    // ACTQUEUE: the queue feeding the list and the field it shows.
    ListQueue* ACTQUEUE = &ALLQUEUE;
    ShownKey ACTSORTKEY = ShownKey::TitleKey;

    std::function<void(Change)> changed;
    // Told the caption of a step that failed, its error the current one.
    std::function<void(const QString& caption)> checkError;

    void designate(ListQueue* queue, ShownKey field);
    const QString& shownKey(const ListEntry& entry) const { return shownKeyOf(entry, ACTSORTKEY); }
    // Every list emptied; the one shown stays designated.
    void clear();

    // The fill at open: ALLQUEUE in `order`, the categories and publishers
    // sorted, each once.
    void fillAtOpen(LiveEntries& live, ShownKey order);
    // ALLQUEUE's rows appended from the live entries, in `order`.
    void fillAllQueue(LiveEntries& live, ShownKey order);
    // The blank rows new entries appended to ALLQUEUE put among the others.
    void sortAllQueue(ShownKey order);

    // The record at a position into ALLQUEUE, after the rows of an equal key.
    void INSERTQUEUE(const Record& record, qint32 position, ShownKey order);
    // The rows of the record at a position, listed under its key in the
    // view's order (the record's title or publisher key, which never changes
    // once stored).
    void DELETEQUEUE(const Record& record, qint64 position, const ListView& view);
    void DELETEQUEUE(qint64 position, const QString& sortKey, const ListView& view);
    // DELETEQUEUE of the rows of one position, then INSERTQUEUE of a record
    // at another, but moving only the rows between the two places when the
    // old position has one row. TABQUEUE is left to the caller to build
    // again for a category; a find result loses the old position's rows.
    void replaceRows(qint64 oldPosition, const QString& oldKey, const Record& record,
                     qint32 position, const ListView& view);
    // TABQUEUE: the rows of ALLQUEUE of a category.
    void BUILDTABQUEUE(const QString& category);
    // The pending entry's blank row at the end of ACTQUEUE.
    void appendBlankRow(qint32 position);
    // Every row of a record out of ALLQUEUE and TABQUEUE.
    void dropRowsOf(qint64 position);
    // The row a find result holds for a record, to be put back under the
    // position of its next version (row 0: none).
    struct HeldRow
    {
        int row = 0;
        ListEntry entry;
    };
    HeldRow foundRowOf(qint64 position) const;
    void restoreFoundRow(HeldRow held, qint32 position);

    // The records of the file holding a text, sharing the keys of ALLQUEUE's
    // rows where the file holds the same ones.
    std::vector<FoundRecord> findListed(rt::KeyedFile& file, const QString& text,
                                        bool ignoreCase) const;
    // TABQUEUE: a find result in key order, equal keys in the file's order.
    void fillFindResult(std::vector<FoundRecord>& found, ShownKey order);
    // The order of a find result taken from ALLQUEUE; empty when that cannot be had.
    std::vector<size_t> orderByList(const std::vector<FoundRecord>& found) const;

    // True when the category or publisher was not listed yet and now is.
    bool addCategory(const QString& category);
    bool addArtist(const QString& artist);

    // Rows of ACTQUEUE, from 1: the first of a shown key, 0 when none; the
    // first of a record, 0 when none; the first at or after a letter (see
    // letterOf), the last row when none is.
    int rowOfKey(const QString& key) const;
    int rowOf(qint64 position) const;
    int rowOfLetter(int letter) const;
    // The live entries ALLQUEUE lists: a pending entry's blank row not counted.
    int listedEntries(qint32 pending) const;

private:
    void tell(Change change) const;
    void check(const QString& caption) const;
};
