#include "data/collection.h"

#include "runtime/current_error.h"
#include "runtime/sqlite_db.h"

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
    return file.close();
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

} // namespace

std::vector<LiveEntry> purgeAtOpen(rt::KeyedFile& file)
{
    std::vector<LiveEntry> live;
    sqlite3* db = file.handle();
    if (!db) {
        rt::setError(rt::NotOpenErr);
        return live;
    }
    rt::Transaction purging(file);
    if (!purging.started())
        return live;
    // Any failure below leaves the purging transaction to roll back.
    auto failed = [&](int rc) {
        file.setResultError(rc);
        live.clear();
        return live;
    };
    // The first record in physical order is the header record, whatever it holds.
    rt::Statement first(db, "SELECT min(pos) FROM records");
    int rc = first.step();
    if (rc != SQLITE_ROW)
        return failed(rc);
    const qint64 header = first.isNull(0) ? 0 : first.int64(0);
    first = rt::Statement();

    // One pass reads what the list needs and notes what goes; the few records
    // that go are deleted by position afterwards.
    rt::Statement read(db, "SELECT pos, deleted <> 0 OR title = '', titlekey, artistkey, "
                           "category, artist FROM records WHERE pos > ?1 ORDER BY pos");
    if (!read.isValid())
        return failed(read.prepareResult());
    read.bind(1, header);
    Interner intern;
    std::vector<qint64> doomed;
    while ((rc = read.step()) == SQLITE_ROW) {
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
    if (rc != SQLITE_DONE)
        return failed(rc);
    read = rt::Statement();
    file.invalidateCursor();
    // A page check still running goes on beside the caller's work while
    // nothing is written: a transaction that wrote nothing ends by rolling
    // back, which needs no lock the check's reading could hold. Before a
    // write, the file must have passed the check.
    if (doomed.empty()) {
        rt::clearError();
        return live;
    }
    if (!file.finishPageCheck()) {
        live.clear();
        return live;
    }
    rt::Statement purge(db, "DELETE FROM records WHERE pos = ?1");
    if (!purge.isValid())
        return failed(purge.prepareResult());
    for (qint64 position : doomed) {
        purge.reset();
        purge.bind(1, position);
        rc = purge.step();
        if (rc != SQLITE_DONE)
            return failed(rc);
    }
    purge = rt::Statement();
    if (!purging.commit())
        live.clear();
    return live;
}
