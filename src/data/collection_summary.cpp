// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/collection_summary.h"

#include "data/collection.h"
#include "runtime/current_error.h"

#include <algorithm>
#include <limits>

// Adds up the live entries of a collection, as a whole and grouped by category, artist and
// location. An open file is read in stretches, each into a Part of its own on its own connection,
// and merge() joins the parts once all are read; a bare connection is read as a single Part, and
// single records can be added directly. A read starts from an empty summary and leaves it empty on
// failure. The groups are then handed out sorted, with each one's share of the total value, and
// the positions of the records in a group can be looked up in the file.
SummaryTally& SummaryTally::operator+=(const SummaryTally& other)
{
    entries += other.entries;
    value += other.value;
    price += other.price;
    return *this;
}

namespace {

// A buy date as the entry field keeps it, the day number in digits, or as
// an imported file may hold it, in the date picture; other text has none.
std::optional<qint32> buyDayOf(const QString& stored)
{
    bool ok = false;
    const int day = stored.toInt(&ok);
    // Text that reads as a number is settled here: "0" or "-5" gives no day and is not tried as a
    // date picture.
    if (ok)
        return day > 0 && rt::dateOfDay(day).isValid() ? std::optional<qint32>(day) : std::nullopt;
    return stored.isEmpty() ? std::nullopt : rt::parseDatePicture(stored);
}

// Tied to the column order of the SELECT in Part::read().
constexpr int figuresColumn = 3; // value, buy price, buy date follow the three grouped

bool amountFits(sqlite3_stmt* st, int column, qint64 value)
{
    // SQLite converts a NULL or a text when asked for an integer, so the number alone does not
    // show what is stored; the column's type has to be an integer as well.
    return sqlite3_column_type(st, column) == SQLITE_INTEGER && rt::Decimal::fits(value);
}

} // namespace

// One stretch of positions, read on a connection of its own. Groups are
// kept by the stored bytes, so a text seen before is not decoded again.
struct CollectionSummary::Part
{
    Whole whole;
    std::array<QHash<QByteArray, SummaryTally>, 3> groups;
    // 0 while no such record has been met.
    qint64 damaged = 0; // position of a record whose amount no field holds
    QHash<QByteArray, std::optional<qint32>> days; // by the stored text, read once each

    std::optional<qint32> buyDay(sqlite3_stmt* st, int column)
    {
        // The text is asked for before its length, so that the length is that of the UTF-8 form.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        const int n = sqlite3_column_bytes(st, column);
        if (!p || n == 0)
            return std::nullopt;
        // The lookup borrows SQLite's bytes, which last until the next step; the key stored below
        // is a copy. Text without a valid day is stored too, and so parsed once.
        const QByteArray bytes = QByteArray::fromRawData(p, n);
        if (const auto it = days.constFind(bytes); it != days.cend())
            return it.value();
        const std::optional<qint32> day = buyDayOf(rt::utf8Text(p, n));
        days.insert(QByteArray(p, n), day);
        return day;
    }

    int read(sqlite3* db, qint64 after, qint64 last)
    {
        static const QByteArray sql =
            QByteArrayLiteral("SELECT category, artist, location, value, buyprice, lenddate, pos "
                              "FROM records WHERE pos > ?1 AND pos <= ?2 AND NOT ") +
            leftOutCondition;
        rt::Statement read(db, sql.constData());
        if (!read.isValid())
            return read.prepareResult();
        // The lower bound is left out and the upper one included: a stretch ending at 500 and one
        // starting after 500 share no record.
        read.bind(1, after);
        read.bind(2, last);
        sqlite3_stmt* st = read.handle();
        int result = SQLITE_ROW;
        while ((result = read.step()) == SQLITE_ROW) {
            const qint64 value = read.int64(figuresColumn);
            const qint64 price = read.int64(figuresColumn + 1);
            if (!amountFits(st, figuresColumn, value) ||
                !amountFits(st, figuresColumn + 1, price)) {
                // Ends this stretch with SQLITE_DONE, as the reading itself did not fail; merge()
                // finds the position and refuses the whole summary.
                damaged = read.int64(6);
                return SQLITE_DONE;
            }
            const SummaryTally one{1, value, price};
            for (int g = 0; g < 3; ++g) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, g));
                // A NULL counts as empty text, so both fall into the group with the empty name.
                const QByteArray bytes =
                    QByteArray::fromRawData(p ? p : "", sqlite3_column_bytes(st, g));
                auto& group = groups[size_t(g)];
                // The key's bytes are copied for a new group alone; a known one is found through
                // the borrowed bytes.
                if (const auto it = group.find(bytes); it != group.end())
                    *it += one;
                else
                    group.insert(QByteArray(bytes.constData(), bytes.size()), one);
            }
            whole.add(value, price, buyDay(st, 5));
        }
        return result;
    }
};

void CollectionSummary::Whole::add(qint64 value, qint64 price, std::optional<qint32> buyDay)
{
    total += SummaryTally{1, value, price};
    if (value == 0)
        ++withoutValue;
    // One negative value is enough to make share() give no answer, even if the total is positive.
    if (value < 0)
        negativeValue = true;
    if (buyDay) {
        // Entries without a buy day leave both ends alone. Days 100, 90 and 120 give oldest 90 and
        // newest 120.
        if (!oldest || *buyDay < *oldest)
            oldest = buyDay;
        if (!newest || *buyDay > *newest)
            newest = buyDay;
    }
}

void CollectionSummary::Whole::merge(const Whole& other)
{
    total += other.total;
    withoutValue += other.withoutValue;
    negativeValue = negativeValue || other.negativeValue;
    // A part without any buy day has neither end and changes nothing.
    if (other.oldest && (!oldest || *other.oldest < *oldest))
        oldest = other.oldest;
    if (other.newest && (!newest || *other.newest > *newest))
        newest = other.newest;
}

void CollectionSummary::add(const Record& entry)
{
    const qint64 value = entry.VALUE.cents();
    const qint64 price = entry.BUYPRICE.cents();
    whole_.add(value, price, buyDayOf(entry.LENDDATE.str()));
    const SummaryTally one{1, value, price};
    // Must pair fields and groupings as Part::read() does with its first three columns, since
    // merge() carries the groups over by index.
    groups_[size_t(SummaryGrouping::Category)][entry.CATEGORY.str()] += one;
    groups_[size_t(SummaryGrouping::Publisher)][entry.ARTIST.str()] += one;
    groups_[size_t(SummaryGrouping::Series)][entry.LOCATION.str()] += one;
}

bool CollectionSummary::read(rt::KeyedFile& file)
{
    *this = CollectionSummary();
    std::vector<Part> parts;
    // The parts get their number before any is read and are not resized after, so each stretch can
    // fill its own element while others are being read.
    if (!file.readInStretches(
            20'000, [&](int n) { parts.resize(size_t(n)); },
            [&](int part, sqlite3* db, qint64 after, qint64 last) {
                return parts[size_t(part)].read(db, after, last);
            }))
        return false;
    qint64 damaged = 0;
    if (!merge(parts, damaged)) {
        rt::setFileError(QStringLiteral("The record at position %1 is damaged: an amount "
                                        "holds a value no amount field can hold")
                             .arg(damaged),
                         QStringLiteral("SQLITE_CORRUPT_RECORD"));
        return false;
    }
    file.invalidateCursor();
    rt::clearError();
    return true;
}

bool CollectionSummary::merge(const std::vector<Part>& parts, qint64& damaged)
{
    for (const Part& part : parts) {
        // All parts are checked before the first is added. The earliest damaged part gives the
        // position for the message.
        if (part.damaged) {
            damaged = part.damaged;
            *this = CollectionSummary();
            return false;
        }
    }
    for (const Part& part : parts) {
        whole_.merge(part.whole);
        // Names are decoded here, once per group and part. Adding rather than assigning joins a
        // group met in several parts, or under different bytes that decode to the same text.
        for (size_t g = 0; g < 3; ++g)
            for (auto it = part.groups[g].cbegin(); it != part.groups[g].cend(); ++it)
                groups_[g][rt::utf8Text(it.key().constData(), it.key().size())] += it.value();
    }
    return true;
}

// Returns an SQLite result code and leaves the current error alone: SQLITE_DONE on success,
// SQLITE_CORRUPT for a damaged amount.
int CollectionSummary::readConnection(sqlite3* db)
{
    *this = CollectionSummary();
    // The header record holds the lowest position.
    rt::Statement header(db, "SELECT min(pos) FROM records");
    if (!header.isValid())
        return header.prepareResult();
    const int rc = header.step();
    if (rc != SQLITE_ROW)
        return rc;
    // min() over an empty table still yields one row, holding NULL: there are no entries, and the
    // summary stays empty.
    if (header.isNull(0))
        return SQLITE_DONE;
    std::vector<Part> parts(1);
    const int result = parts[0].read(db, header.int64(0), std::numeric_limits<qint64>::max());
    if (result != SQLITE_DONE)
        return result;
    qint64 damaged = 0;
    return merge(parts, damaged) ? SQLITE_DONE : SQLITE_CORRUPT;
}

bool CollectionSummary::readFile(const QString& path)
{
    // A buffer and file of its own, so the program-wide record buffer is not written over.
    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(path);
    bool ok = file.open(rt::ReadOnly | rt::DenyNone, true) && read(file);
    // A damaged page found beside the read refuses what was read from it.
    ok = ok && file.finishPageCheck();
    file.closeKeepingError();
    if (!ok)
        *this = CollectionSummary();
    return ok;
}

std::vector<SummaryGroup> CollectionSummary::groups(SummaryGrouping by, SummaryColumn column,
                                                    Qt::SortOrder order) const
{
    const Groups& source = groups_[size_t(by)];
    std::vector<SummaryGroup> out;
    out.reserve(size_t(source.size()));
    // The hash has no order of its own; the sort below gives the rows theirs.
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        out.push_back({it.key(), it.value()});
    // The share orders as the value does: one total divides every group.
    const auto key = [column](const SummaryGroup& g) -> qint64 {
        switch (column) {
        case SummaryColumn::Entries:
            return g.tally.entries;
        case SummaryColumn::Value:
        case SummaryColumn::Share:
            return g.tally.value;
        case SummaryColumn::Price:
            return g.tally.price;
        case SummaryColumn::Name:
            break;
        }
        return 0;
    };
    const bool descending = order == Qt::DescendingOrder;
    std::sort(out.begin(), out.end(), [&](const SummaryGroup& a, const SummaryGroup& b) {
        // Equal figures fall back to the name, ascending in either direction: with values 500, 500
        // and 300 descending, the two 500s stand in alphabetical order. Names differ between
        // groups, so the order is fully determined.
        if (column != SummaryColumn::Name && key(a) != key(b))
            return descending ? key(a) > key(b) : key(a) < key(b);
        if (column == SummaryColumn::Name && descending)
            return b.name < a.name;
        return a.name < b.name;
    });
    return out;
}

std::optional<qint64> CollectionSummary::share(qint64 value) const
{
    // The share comes in tenths of a percent, rounded to the nearest: value 2 of total 3 gives
    // (4000 + 3) / 6 = 667, that is 66.7 percent. Without a positive total, or with negative
    // values in it, shares of a whole make no sense.
    const qint64 total = whole_.total.value;
    if (total <= 0 || whole_.negativeValue)
        return std::nullopt;
    // Beyond 64 bits on the way for the largest sums.
    return qint64((__int128(value) * 2000 + total) / (__int128(total) * 2));
}

std::vector<qint32> summaryGroupPositions(rt::KeyedFile& file, SummaryGrouping by,
                                          const QString& name)
{
    // Indexed by SummaryGrouping, in the order of the groups. A column name cannot be bound as a
    // parameter, so it comes from this fixed list, while the group's name is bound.
    static constexpr std::array<const char*, 3> columns = {"category", "artist", "location"};
    std::vector<qint32> positions;
    if (!file.handle()) {
        rt::setError(rt::NotOpenErr);
        return positions;
    }
    const QByteArray sql = QByteArrayLiteral("SELECT pos FROM records WHERE pos > (SELECT "
                                             "min(pos) FROM records) AND ") +
                           columns[size_t(by)] + " = ?1 AND NOT " + leftOutCondition +
                           " ORDER BY pos";
    rt::Statement select(file.handle(), sql.constData());
    if (!select.isValid()) {
        file.setResultError(select.prepareResult());
        return positions;
    }
    select.bind(1, name);
    int rc = SQLITE_ROW;
    while ((rc = select.step()) == SQLITE_ROW)
        positions.push_back(qint32(select.int64(0)));
    if (rc != SQLITE_DONE) {
        // A list cut short by an error is not handed back. An empty result can also mean that
        // nothing matched; the current error tells the two apart.
        positions.clear();
        file.setResultError(rc);
        return positions;
    }
    rt::clearError();
    return positions;
}
