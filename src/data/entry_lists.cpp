// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/entry_lists.h"

#include "data/record.h"
#include "runtime/current_error.h"
#include "runtime/keyed_file.h"
#include "runtime/parallel.h"
#include "runtime/text.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_set>

namespace {

void eraseRowsOf(ListQueue& queue, qint64 position)
{
    auto& rows = queue.rows();
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const ListEntry& e) { return e.POINTER == position; }),
               rows.end());
}

// A list is in ascending order of its shown key but for the blank rows that
// new entries appended at its end: the rows before those.
size_t orderedRows(const ListQueue& queue, ShownKey field)
{
    size_t n = queue.rows().size();
    while (n > 0 && shownKeyOf(queue.rows()[n - 1], field).isEmpty())
        --n;
    return n;
}

bool keyBefore(const ListEntry& entry, const QString& key, ShownKey field)
{
    return shownKeyOf(entry, field) < key;
}

// The first row (from 1) whose shown key is `key`, 0 when none: found by
// halving in the ordered rows, then among the appended ones.
int rowOfKeyIn(const ListQueue& queue, ShownKey field, const QString& key)
{
    const auto& rows = queue.rows();
    const size_t ordered = orderedRows(queue, field);
    const auto end = rows.begin() + static_cast<std::ptrdiff_t>(ordered);
    const auto at =
        std::lower_bound(rows.begin(), end, key, [&](const ListEntry& e, const QString& k) {
            return keyBefore(e, k, field);
        });
    if (at != end && shownKeyOf(*at, field) == key)
        return int(at - rows.begin()) + 1;
    for (size_t i = ordered; i < rows.size(); ++i)
        if (shownKeyOf(rows[i], field) == key)
            return int(i) + 1;
    return 0;
}

// Removes the rows of a position: among the ordered rows those of the key
// the record was entered with, and the appended ones. False when none was
// there.
bool removeRowsOf(ListQueue& queue, ShownKey field, qint64 position, const QString& key)
{
    auto& rows = queue.rows();
    const size_t ordered = orderedRows(queue, field);
    bool removed = false;
    for (size_t i = rows.size(); i-- > ordered;) {
        if (rows[i].POINTER == position) {
            queue.eraseAt(i);
            removed = true;
        }
    }
    const auto end = rows.begin() + static_cast<std::ptrdiff_t>(ordered);
    auto at = std::lower_bound(rows.begin(), end, key, [&](const ListEntry& e, const QString& k) {
        return keyBefore(e, k, field);
    });
    size_t i = size_t(at - rows.begin());
    size_t stop = ordered;
    while (i < stop && shownKeyOf(rows[i], field) == key) {
        if (rows[i].POINTER == position) {
            queue.eraseAt(i);
            --stop;
            removed = true;
        } else {
            ++i;
        }
    }
    return removed;
}

// Positions to the indexes of the items that have them (the last one for
// a position several have), when the positions are close enough together
// for a table; without one, no position is found.
class PositionIndex
{
public:
    template <class Position> PositionIndex(size_t count, Position position)
    {
        if (count == 0)
            return;
        qint64 low = position(0), high = low;
        for (size_t i = 1; i < count; ++i) {
            low = std::min<qint64>(low, position(i));
            high = std::max<qint64>(high, position(i));
        }
        if (high - low + 1 > 4 * qint64(count) + 4096)
            return;
        low_ = low;
        at_.assign(static_cast<size_t>(high - low + 1), -1);
        for (size_t i = 0; i < count; ++i)
            at_[static_cast<size_t>(position(i) - low)] = qint32(i);
    }
    bool made() const { return !at_.empty(); }
    // The index for a position, -1 when none.
    qint32 at(qint64 position) const
    {
        const qint64 i = position - low_;
        return i >= 0 && i < qint64(at_.size()) ? at_[static_cast<size_t>(i)] : -1;
    }
    // The same, the position then forgotten.
    qint32 take(qint64 position)
    {
        const qint32 i = at(position);
        if (i >= 0)
            at_[static_cast<size_t>(position - low_)] = -1;
        return i;
    }

private:
    qint64 low_ = 0;
    std::vector<qint32> at_;
};

ListEntry rowOfRecord(const Record& record, qint32 position)
{
    ListEntry entry;
    entry.CATEGORY = record.CATEGORY;
    entry.POINTER = position;
    entry.TITLEKEY = record.TITLEKEY;
    entry.STARKEY = record.ARTISTKEY;
    return entry;
}

// Where a row of a key goes: among the ordered rows, after those of an equal key.
size_t insertIndex(const ListQueue& queue, ShownKey field, const QString& key)
{
    const auto& rows = queue.rows();
    const auto end = rows.begin() + static_cast<std::ptrdiff_t>(orderedRows(queue, field));
    const auto at =
        std::upper_bound(rows.begin(), end, key, [&](const QString& k, const ListEntry& e) {
            return k < shownKeyOf(e, field);
        });
    return size_t(at - rows.begin());
}

// The index of a position's row when it is its one row, listed under a key
// that is not blank and not in the list's last ordered row: removeRowsOf
// would take out that row alone and leave the ordered rows one fewer.
std::optional<size_t> soleRowOf(const ListQueue& queue, ShownKey field, qint64 position,
                                const QString& key)
{
    const auto& rows = queue.rows();
    const size_t ordered = orderedRows(queue, field);
    if (key.isEmpty())
        return std::nullopt;
    for (size_t i = ordered; i < rows.size(); ++i)
        if (rows[i].POINTER == position)
            return std::nullopt;
    const auto end = rows.begin() + static_cast<std::ptrdiff_t>(ordered);
    auto at = std::lower_bound(rows.begin(), end, key, [&](const ListEntry& e, const QString& k) {
        return keyBefore(e, k, field);
    });
    std::optional<size_t> sole;
    for (size_t i = size_t(at - rows.begin()); i < ordered && shownKeyOf(rows[i], field) == key;
         ++i) {
        if (rows[i].POINTER != position)
            continue;
        if (sole)
            return std::nullopt;
        sole = i;
    }
    if (sole && *sole + 1 == ordered)
        return std::nullopt;
    return sole;
}

} // namespace

void EntryLists::tell(Change change) const
{
    if (changed)
        changed(change);
}

void EntryLists::check(const QString& caption) const
{
    if (checkError && rt::errorCode() != rt::NoError)
        checkError(caption);
}

void EntryLists::designate(ListQueue* queue, ShownKey field)
{
    ACTQUEUE = queue;
    ACTSORTKEY = field;
}

void EntryLists::clear()
{
    CATEGORYQUEUE.free();
    ARTISTQUEUE.free();
    ALLQUEUE.free();
    TABQUEUE.free();
}

void EntryLists::fillAtOpen(LiveEntries& live, ShownKey order)
{
    std::set<QString> categories, artists;
    // The purge hands out shared strings: each is sorted in once.
    std::unordered_set<const QChar*> categoriesSeen, artistsSeen;
    for (const auto& part : live.parts) {
        for (const LiveEntry& e : part) {
            if (!e.category.isEmpty() && categoriesSeen.insert(e.category.constData()).second)
                categories.insert(e.category);
            if (!e.artist.isEmpty() && artistsSeen.insert(e.artist.constData()).second)
                artists.insert(e.artist);
        }
    }
    fillAllQueue(live, order);
    for (const QString& c : categories)
        CATEGORYQUEUE.append({c});
    for (const QString& a : artists)
        ARTISTQUEUE.append({a});
}

void EntryLists::fillAllQueue(LiveEntries& read, ShownKey order)
{
    // One sort of the keys, then the rows go in in their order: a large
    // collection loads in O(n log n), each entry moved once.
    const std::vector<LiveEntry*> live = read.all();
    const bool byStars = order == ShownKey::StarKey;
    const std::vector<size_t> sorted =
        ListQueue::textOrder(live.size(), [&](size_t i) -> const QString& {
            return byStars ? live[i]->artistKey : live[i]->titleKey;
        });
    auto& rows = ALLQUEUE.rows();
    const size_t start = rows.size();
    rows.resize(start + live.size());
    const int parts = rt::partsFor(live.size(), 100'000);
    rt::runParts(parts, [&](int part) {
        for (size_t k = rt::partStart(sorted.size(), parts, part),
                    end = rt::partStart(sorted.size(), parts, part + 1);
             k < end; ++k) {
            // The entries are taken in a scattered order: each is asked for ahead.
            if (end - k > 8)
                __builtin_prefetch(live[sorted[k + 8]]);
            LiveEntry& e = *live[sorted[k]];
            ListEntry& entry = rows[start + k];
            entry.POINTER = e.position;
            entry.TITLEKEY = std::move(e.titleKey);
            entry.STARKEY = std::move(e.artistKey);
            entry.CATEGORY = std::move(e.category);
        }
    });
}

void EntryLists::sortAllQueue(ShownKey field)
{
    // Only appended blank rows can be out of order; a stable sort puts them
    // after the blank rows at the front, the other rows keeping their order.
    auto& rows = ALLQUEUE.rows();
    const size_t ordered = orderedRows(ALLQUEUE, field);
    if (ordered == rows.size())
        return;
    size_t front = 0;
    while (front < ordered && shownKeyOf(rows[front], field).isEmpty())
        ++front;
    std::rotate(rows.begin() + static_cast<std::ptrdiff_t>(front),
                rows.begin() + static_cast<std::ptrdiff_t>(ordered), rows.end());
}

void EntryLists::INSERTQUEUE(const Record& record, qint32 position, ShownKey field)
{
    ListEntry entry = rowOfRecord(record, position);
    const size_t at = insertIndex(ALLQUEUE, field, shownKeyOf(entry, field));
    ALLQUEUE.insertAt(at, std::move(entry));
    rt::clearError();
    tell(Change::All);
}

void EntryLists::replaceRows(qint64 oldPosition, const QString& oldKey, const Record& record,
                             qint32 position, const ListView& view)
{
    const ShownKey field = view.order();
    const std::optional<size_t> from = soleRowOf(ALLQUEUE, field, oldPosition, oldKey);
    if (!from) {
        DELETEQUEUE(oldPosition, oldKey, view);
        INSERTQUEUE(record, position, field);
        return;
    }
    ListEntry entry = rowOfRecord(record, position);
    const QString& key = shownKeyOf(entry, field);
    // The index among the rows left once the old one is out: one less when
    // the old row comes before the new one's place.
    size_t at = insertIndex(ALLQUEUE, field, key);
    if (!(key < oldKey))
        --at;
    ALLQUEUE.replaceAt(*from, at, std::move(entry));
    rt::clearError();
    tell(Change::All);
    if (view.findResult) {
        eraseRowsOf(TABQUEUE, oldPosition);
        tell(Change::Tab);
    }
}

void EntryLists::DELETEQUEUE(const Record& record, qint64 position, const ListView& view)
{
    DELETEQUEUE(position, view.byStars ? record.ARTISTKEY.str() : record.TITLEKEY.str(), view);
}

void EntryLists::DELETEQUEUE(qint64 position, const QString& sortKey, const ListView& view)
{
    if (ALLQUEUE.isEmpty()) {
        ALLQUEUE.get(1);
        check(QStringLiteral("Can't Get Element"));
    } else if (!removeRowsOf(ALLQUEUE, view.order(), position, sortKey)) {
        // The derived keys of a record never change once it is stored, so its
        // rows are where its key puts them; failing that, every row is seen.
        int row = 1;
        while (row <= ALLQUEUE.records()) {
            const ListEntry* entry = ALLQUEUE.get(row);
            if (!entry) {
                check(QStringLiteral("Can't Get Element"));
                break;
            }
            if (entry->POINTER == position) {
                ALLQUEUE.remove(row);
                check(QStringLiteral("Can't Delete Element"));
            } else {
                ++row;
            }
        }
    }
    tell(Change::All);
    if (view.findResult) {
        // A find result is no category: its rows of the record go, the rest stay.
        eraseRowsOf(TABQUEUE, position);
        tell(Change::Tab);
    } else if (view.category != allCaption) {
        BUILDTABQUEUE(view.category);
    }
}

void EntryLists::appendBlankRow(qint32 position)
{
    ListEntry row;
    row.POINTER = position;
    ACTQUEUE->append(row);
    tell(ACTQUEUE == &ALLQUEUE ? Change::All : Change::Tab);
}

void EntryLists::dropRowsOf(qint64 position)
{
    eraseRowsOf(ALLQUEUE, position);
    eraseRowsOf(TABQUEUE, position);
    tell(Change::All);
    tell(Change::Tab);
}

void EntryLists::BUILDTABQUEUE(const QString& category)
{
    TABQUEUE.free();
    for (const ListEntry& entry : ALLQUEUE.rows()) {
        if (rt::sameText(entry.CATEGORY, category)) {
            ListEntry copy = entry;
            copy.CATEGORY.clear();
            TABQUEUE.append(std::move(copy));
        }
    }
    tell(Change::TabBuilt);
}

EntryLists::HeldRow EntryLists::foundRowOf(qint64 position) const
{
    HeldRow held;
    held.row = TABQUEUE.find([&](const ListEntry& e) { return e.POINTER == position; });
    if (held.row)
        held.entry = *TABQUEUE.get(held.row);
    return held;
}

void EntryLists::restoreFoundRow(HeldRow held, qint32 position)
{
    if (!held.row)
        return;
    held.entry.POINTER = position;
    TABQUEUE.insertAt(std::min<size_t>(size_t(held.row - 1), TABQUEUE.rows().size()),
                      std::move(held.entry));
    tell(Change::Tab);
}

std::vector<FoundRecord> EntryLists::findListed(rt::KeyedFile& file, const QString& text,
                                                bool ignoreCase) const
{
    const auto& listed = ALLQUEUE.rows();
    const PositionIndex rowOf(listed.size(), [&](size_t i) { return listed[i].POINTER; });
    return findRecords(file, text, ignoreCase, [&](qint32 position, int field) -> const QString* {
        const qint32 i = rowOf.at(position);
        if (i < 0)
            return nullptr;
        const ListEntry& row = listed[size_t(i)];
        return field == Record::TITLEKEY_FIELD ? &row.TITLEKEY : &row.STARKEY;
    });
}

void EntryLists::fillFindResult(std::vector<FoundRecord>& found, ShownKey field)
{
    // The result is built once and sorted once; equal keys keep the
    // file's order, as adding each row in sorted position would.
    TABQUEUE.free();
    auto& rows = TABQUEUE.rows();
    const std::vector<size_t> order =
        field == ShownKey::StarKey ? std::vector<size_t>() : orderByList(found);
    rows.resize(found.size());
    const int parts = rt::partsFor(found.size(), 25'000);
    rt::runParts(parts, [&](int part) {
        for (size_t k = rt::partStart(rows.size(), parts, part),
                    end = rt::partStart(rows.size(), parts, part + 1);
             k < end; ++k) {
            if (!order.empty() && k + 8 < end)
                __builtin_prefetch(&found[order[k + 8]]);
            FoundRecord& f = found[order.empty() ? k : order[k]];
            ListEntry& row = rows[k];
            row.POINTER = f.position;
            row.SORTKEY = std::move(f.sortKey);
            row.KEYTYPE = f.keyType;
        }
    });
    if (order.empty())
        TABQUEUE.sort([](const ListEntry& e) -> const QString& { return e.SORTKEY; });
    tell(Change::Tab);
}

// The order of a find result taken from ALLQUEUE, which lists the entries
// in title key order already: the found records as it lists them, each run
// of equal keys then put in the file's order. Empty when that cannot be had
// (a record not listed, or the list not in the result's key order), so the
// order given is always that of the keys and positions.
std::vector<size_t> EntryLists::orderByList(const std::vector<FoundRecord>& found) const
{
    if (found.empty())
        return {};
    PositionIndex index(found.size(), [&](size_t i) { return found[i].position; });
    if (!index.made())
        return {};
    std::vector<size_t> order;
    order.reserve(found.size());
    for (const ListEntry& row : ALLQUEUE.rows()) {
        if (const qint32 i = index.take(row.POINTER); i >= 0) // listed once
            order.push_back(size_t(i));
    }
    const size_t n = order.size();
    if (n != found.size())
        return {};
    // In parts on several threads: first the order checked and where each
    // run of equal keys starts noted, then each run sorted by the part it
    // starts in.
    const int parts = rt::partsFor(n, 25'000);
    std::vector<std::vector<size_t>> runStarts(static_cast<size_t>(parts));
    std::vector<char> inOrder(static_cast<size_t>(parts), 1);
    rt::runParts(parts, [&](int part) {
        auto& starts = runStarts[size_t(part)];
        for (size_t k = rt::partStart(n, parts, part), end = rt::partStart(n, parts, part + 1);
             k < end; ++k) {
            // The found records and their keys lie in the file's order, not
            // the list's: each fetched ahead of its compare.
            if (k + 16 < n)
                __builtin_prefetch(&found[order[k + 16]]);
            if (k + 8 < n)
                __builtin_prefetch(found[order[k + 8]].sortKey.constData());
            const int c = k == 0 ? 1 : found[order[k]].sortKey.compare(found[order[k - 1]].sortKey);
            if (c < 0) {
                inOrder[size_t(part)] = 0;
                return;
            }
            if (c > 0)
                starts.push_back(k);
        }
    });
    if (std::find(inOrder.begin(), inOrder.end(), 0) != inOrder.end())
        return {};
    std::vector<size_t> ends; // the end of each part's last run
    for (int part = 0; part < parts; ++part) {
        size_t next = n;
        for (int later = part + 1; later < parts && next == n; ++later)
            if (!runStarts[size_t(later)].empty())
                next = runStarts[size_t(later)].front();
        ends.push_back(next);
    }
    rt::runParts(parts, [&](int part) {
        const auto& starts = runStarts[size_t(part)];
        for (size_t r = 0; r < starts.size(); ++r) {
            const size_t end = r + 1 < starts.size() ? starts[r + 1] : ends[size_t(part)];
            if (end - starts[r] > 1)
                std::sort(order.begin() + std::ptrdiff_t(starts[r]),
                          order.begin() + std::ptrdiff_t(end));
        }
    });
    return order;
}

bool EntryLists::addCategory(const QString& category)
{
    if (category.isEmpty() ||
        CATEGORYQUEUE.find([&](const CategoryEntry& e) { return e.CATEGORY == category; }) > 0)
        return false;
    CATEGORYQUEUE.add({category},
                      [](const CategoryEntry& e) -> const QString& { return e.CATEGORY; });
    return true;
}

bool EntryLists::addArtist(const QString& artist)
{
    if (artist.isEmpty() ||
        ARTISTQUEUE.find([&](const ArtistEntry& e) { return e.ARTIST == artist; }) > 0)
        return false;
    ARTISTQUEUE.add({artist}, [](const ArtistEntry& e) -> const QString& { return e.ARTIST; });
    return true;
}

int EntryLists::rowOfKey(const QString& key) const
{
    return rowOfKeyIn(*ACTQUEUE, ACTSORTKEY, key);
}

int EntryLists::rowOf(qint64 position) const
{
    return ACTQUEUE->find([&](const ListEntry& e) { return e.POINTER == position; });
}

int EntryLists::rowOfLetter(int letter) const
{
    const int steps = ALLQUEUE.records();
    const int rows = ACTQUEUE->records();
    for (int row = 1; row <= steps && row <= rows; ++row)
        if (letterOf(shownKey(ACTQUEUE->rows()[static_cast<size_t>(row - 1)])) >= letter)
            return row;
    return rows;
}

int EntryLists::listedEntries(qint32 pending) const
{
    // The pending entry's blank row is in ALLQUEUE while "ALL" is shown; its
    // record is flagged, no entry yet. The row was appended: sought from the end.
    const auto& rows = ALLQUEUE.rows();
    const bool pendingListed =
        pending && std::find_if(rows.rbegin(), rows.rend(), [&](const ListEntry& e) {
                       return e.POINTER == pending;
                   }) != rows.rend();
    return ALLQUEUE.records() - (pendingListed ? 1 : 0);
}
