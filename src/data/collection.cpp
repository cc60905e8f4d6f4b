// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/collection.h"

#include "runtime/current_error.h"
#include "runtime/sqlite_db.h"

#include <iterator>
#include <QHash>

Record MOV;
Record CHG;
Record CURRENTRECORD;
rt::KeyedFile TESSARY(collectionLayout(), MOV);
QString TESSARYFILE;

void stampNew(Record& record)
{
    record.clear();
    record.CREATEDDATE = rt::today();
    record.CREATEDTIME = rt::clockNow();
    record.CHANGEDDATE = record.CREATEDDATE;
    record.CHANGEDTIME = record.CREATEDTIME;
}

bool createCollection(rt::KeyedFile& file, int* failedStep)
{
    auto fail = [&](int step) {
        if (failedStep)
            *failedStep = step;
        return false;
    };
    if (!file.create())
        return fail(0);
    if (!file.open())
        return fail(1);
    auto& buffer = static_cast<Record&>(file.buffer());
    stampNew(buffer);
    if (!file.add()) {
        file.closeKeepingError();
        return fail(2);
    }
    return bool(file.close());
}

namespace {

// Categories and publishers repeat across many entries; one shared string
// each keeps a large collection's list small. Looked up by the stored bytes,
// so a value seen before is not decoded again.
class Interner
{
public:
    QString operator()(const rt::Statement& st, int column)
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), column));
        const int n = sqlite3_column_bytes(st.handle(), column);
        if (!p || n == 0)
            return {};
        const QByteArray bytes = QByteArray::fromRawData(p, n);
        if (const auto it = seen_.constFind(bytes); it != seen_.cend())
            return it.value();
        QString value = rt::utf8Text(p, n);
        seen_.insert(QByteArray(p, n), value);
        return value;
    }

private:
    QHash<QByteArray, QString> seen_;
};

// One stretch of positions read on a connection of its own: what the list
// needs of its live entries, and the records that go.
struct LivePart
{
    std::vector<LiveEntry> live;
    std::vector<qint64> doomed;

    int read(sqlite3* db, qint64 after, qint64 last)
    {
        static const QByteArray sql = QByteArrayLiteral("SELECT pos, ") + leftOutCondition +
                                      ", titlekey, artistkey, category, artist FROM records "
                                      "WHERE pos > ?1 AND pos <= ?2 ORDER BY pos";
        rt::Statement read(db, sql.constData());
        if (!read.isValid())
            return read.prepareResult();
        read.bind(1, after);
        read.bind(2, last);
        // Positions are unique: the stretch bounds the count (its memory is
        // only taken as the entries come).
        live.reserve(static_cast<size_t>(std::min<qint64>(last - after, qint64(1) << 20)));
        Interner intern;
        int result = SQLITE_ROW;
        while ((result = read.step()) == SQLITE_ROW) {
            if (read.int64(1)) {
                doomed.push_back(read.int64(0));
                continue;
            }
            LiveEntry e;
            e.position = static_cast<qint32>(read.int64(0));
            e.titleKey = read.text(2);
            e.artistKey = read.text(3);
            e.category = intern(read, 4);
            e.artist = intern(read, 5);
            live.push_back(std::move(e));
        }
        return result;
    }
};

} // namespace

size_t LiveEntries::size() const
{
    size_t n = 0;
    for (const auto& part : parts)
        n += part.size();
    return n;
}

std::vector<LiveEntry*> LiveEntries::all()
{
    std::vector<LiveEntry*> entries;
    entries.reserve(size());
    for (auto& part : parts)
        for (LiveEntry& e : part)
            entries.push_back(&e);
    return entries;
}

LiveEntries readLiveEntries(rt::KeyedFile& file, std::vector<qint64>& doomed)
{
    LiveEntries live;
    doomed.clear();
    std::vector<LivePart> read;
    if (!file.readInStretches(
            20'000, [&](int parts) { read.resize(static_cast<size_t>(parts)); },
            [&](int part, sqlite3* db, qint64 after, qint64 last) {
                return read[static_cast<size_t>(part)].read(db, after, last);
            }))
        return live;
    for (LivePart& part : read) {
        live.parts.push_back(std::move(part.live));
        doomed.insert(doomed.end(), part.doomed.begin(), part.doomed.end());
    }
    file.invalidateCursor();
    return live;
}

bool deleteLeftOut(rt::KeyedFile& file, const std::vector<qint64>& doomed)
{
    if (doomed.empty()) {
        rt::clearError();
        return true;
    }
    // A write waits for the page check; a file that failed it stays as it is.
    if (!file.finishPageCheck())
        return false;
    rt::Transaction purging(file);
    if (!purging.started())
        return false;
    // Only a record that still qualifies goes: one changed since it was read
    // is an entry again.
    static const QByteArray sql =
        QByteArrayLiteral("DELETE FROM records WHERE pos = ?1 AND ") + leftOutCondition;
    rt::Statement purge(file.handle(), sql.constData());
    if (!purge.isValid()) {
        file.setResultError(purge.prepareResult());
        return false;
    }
    for (qint64 position : doomed) {
        purge.reset();
        purge.bind(1, position);
        const int rc = purge.step();
        if (rc != SQLITE_DONE) {
            file.setResultError(rc);
            return false;
        }
    }
    purge = rt::Statement();
    file.invalidateCursor();
    return bool(purging.commit());
}

std::vector<LiveEntry> purgeAtOpen(rt::KeyedFile& file)
{
    std::vector<qint64> doomed;
    LiveEntries read = readLiveEntries(file, doomed);
    std::vector<LiveEntry> live;
    if (rt::errorCode() != rt::NoError || !deleteLeftOut(file, doomed))
        return live;
    live.reserve(read.size());
    for (auto& part : read.parts)
        std::move(part.begin(), part.end(), std::back_inserter(live));
    return live;
}
