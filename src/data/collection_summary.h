// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/record.h"
#include "runtime/keyed_file.h"

#include <array>
#include <optional>
#include <QHash>
#include <QString>
#include <vector>

// What a number of entries add up to; amounts in cents.
struct SummaryTally
{
    qint64 entries = 0;
    qint64 value = 0;
    qint64 price = 0;

    SummaryTally& operator+=(const SummaryTally& other);
    friend bool operator==(const SummaryTally&, const SummaryTally&) = default;
};

// The entries that share one text of the field grouped by; an empty name
// holds those where the field is blank.
struct SummaryGroup
{
    QString name;
    SummaryTally tally;
};

enum class SummaryGrouping
{
    Category,
    Publisher,
    Series
};

enum class SummaryColumn
{
    Name,
    Entries,
    Value,
    Price,
    Share
};

// A collection at a glance: its live entries counted and their value and
// buy price summed, as a whole and grouped by category, publisher and
// series. The live entries are those the open keeps (leftOutCondition,
// header record apart). Positions are 32-bit numbers, so no file holds more
// than largestSum in any sum: 64 bits hold every sum exactly.
class CollectionSummary
{
public:
    static constexpr qint64 largestSum = qint64(INT32_MAX) * rt::Decimal::maxCents;

    // Every live entry of an open file in one read, on several threads for
    // a large one; replaces what was summed. Sets the current error; false
    // (the summary left empty) when the file could not be read to its end
    // or a record holds an amount no amount field holds.
    [[nodiscard]] bool read(rt::KeyedFile& file);
    // The same from a collection file opened for reading only (a file open
    // in the program meanwhile is read as it stands), its pages checked
    // beside the read; false, nothing summed, when the file is refused.
    [[nodiscard]] bool readFile(const QString& path);
    // The same on a store connection of the caller's own, in one stretch,
    // for a thread beside the program's: the current error is not touched.
    // SQLITE_DONE when every live entry was summed; otherwise the store's
    // failure (SQLITE_CORRUPT for an amount no amount field holds) and the
    // summary left empty.
    [[nodiscard]] int readConnection(sqlite3* db);
    // One live entry more.
    void add(const Record& entry);

    const SummaryTally& total() const { return whole_.total; }
    qint64 difference() const { return whole_.total.value - whole_.total.price; }
    qint64 withoutValue() const { return whole_.withoutValue; }
    // Of the buy dates that are dates (the day number the entry field keeps,
    // or the date picture an imported file may hold);
    // nothing when no entry has one.
    std::optional<qint32> oldestBuyDate() const { return whole_.oldest; }
    std::optional<qint32> newestBuyDate() const { return whole_.newest; }

    // The groups by one field, ordered by a column (the name breaks ties,
    // ascending).
    std::vector<SummaryGroup> groups(SummaryGrouping by, SummaryColumn column = SummaryColumn::Name,
                                     Qt::SortOrder order = Qt::AscendingOrder) const;
    // A value's share of the total value in tenths of a per cent, rounded
    // half away from zero; nothing when the total is not above zero or an
    // entry's value is below it (no share is then between 0 and 100).
    std::optional<qint64> share(qint64 value) const;

private:
    // The figures of the whole collection.
    struct Whole
    {
        SummaryTally total;
        qint64 withoutValue = 0;
        bool negativeValue = false;
        std::optional<qint32> oldest;
        std::optional<qint32> newest;

        void add(qint64 value, qint64 price, std::optional<qint32> buyDay);
        void merge(const Whole& other);
    };
    struct Part;
    using Groups = QHash<QString, SummaryTally>;
    // The parts' sums into this empty one; false, left empty, when a part
    // met a damaged record (its position in `damaged`).
    bool merge(const std::vector<Part>& parts, qint64& damaged);

    Whole whole_;
    std::array<Groups, 3> groups_;
};

// The positions of the live entries of one group, in physical order: those
// whose grouped field holds `name` as the summary groups it. Sets the
// current error; nothing when the file could not be read.
std::vector<qint32> summaryGroupPositions(rt::KeyedFile& file, SummaryGrouping by,
                                          const QString& name);
