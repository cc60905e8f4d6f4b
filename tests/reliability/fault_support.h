// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the fault tests share: collections made through the store, files
// changed behind its back, and byte-for-byte comparisons.

#include "data/collection.h"
#include "data/record.h"
#include "runtime/current_error.h"
#include "runtime/keyed_file.h"
#include "runtime/os_file.h"
#include "support/file_bytes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTest>
#include <sqlite3.h>
#include <vector>

namespace faults {

using support::readFile;
using support::writeFile;

inline QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A collection of the header record and `count` entries, each with a story
// long enough to need pages of its own.
inline bool makeCollection(const QString& path, int count, int storyLength = 1500)
{
    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(path);
    if (!createCollection(file))
        return false;
    if (!file.open() || !file.begin())
        return false;
    for (int i = 1; i <= count; ++i) {
        stampNew(buffer);
        buffer.TITLE = QStringLiteral("Title %1").arg(i, 5, 10, QLatin1Char('0'));
        buffer.ARTIST = QStringLiteral("Publisher %1").arg(i % 7);
        buffer.CATEGORY = QStringLiteral("Category %1").arg(i % 5);
        buffer.SONGS = QString(storyLength, QLatin1Char(char('a' + i % 26)));
        BUILDKEYS(buffer);
        if (!file.add())
            return false;
    }
    return file.commit() && file.close();
}

// Another program reading the collection: its read transaction keeps the
// file from being written until it is released.
class Reader
{
public:
    explicit Reader(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK ||
            sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM records;", nullptr, nullptr, nullptr) !=
                SQLITE_OK)
            qWarning("the reader could not read %s", qPrintable(path));
    }
    ~Reader() { release(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    void release()
    {
        if (!db_)
            return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

// Runs SQL on a file with a plain connection, as another program would.
inline bool rawSql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok)
        qWarning("%s", sqlite3_errmsg(db));
    sqlite3_close(db);
    return ok;
}

// The root page of a table or index, as the file's schema names it.
inline int rootPage(const QString& path, const char* name)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    const int page = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return page;
}

// A leaf page of the records in the middle of their tree, as the store's
// page statistics place it: one that reading the first and last records
// never reaches.
inline int middleRecordPage(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT pageno FROM dbstat WHERE name = 'records' AND pagetype = 'leaf' "
                       "ORDER BY path LIMIT 1 OFFSET (SELECT count(*) / 2 FROM dbstat "
                       "WHERE name = 'records' AND pagetype = 'leaf')",
                       -1, &st, nullptr);
    const int page = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return page;
}

// Overwrites part of a page with bytes no b-tree page holds.
inline bool damagePage(const QString& path, int page)
{
    QFile f(path);
    if (page < 2 || !f.open(QIODevice::ReadWrite))
        return false;
    const qint64 pageSize = 4096;
    return f.seek((page - 1) * pageSize) && f.write(QByteArray(64, '\xA5')) == 64;
}

// A key that lacks the record at `position`, its schema as made: damage only
// a full integrity check sees, not the page check of the open.
inline bool dropFromKey(const QString& path, const char* key, int position)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_schema WHERE name = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
    const QByteArray made =
        sqlite3_step(st) == SQLITE_ROW
            ? QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
            : QByteArray();
    sqlite3_finalize(st);
    sqlite3_close(db);
    const qsizetype where = made.indexOf(" WHERE ");
    if (made.isEmpty() || where < 0)
        return false;
    const QByteArray lacking = made.left(where) + " WHERE (" + made.mid(where + 7) +
                               ") AND pos <> " + QByteArray::number(position);
    const QByteArray sql = "DROP INDEX " + QByteArray(key) + "; " + lacking +
                           "; PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = '" +
                           QByteArray(made).replace("'", "''") + "' WHERE name = '" + key + "';";
    return rawSql(path, sql.constData());
}

// What the writes of a process did to reach the disk, watched for as long
// as it lives.
class DiskSteps
{
public:
    struct Step
    {
        rt::DiskStep step;
        QString path;
    };
    DiskSteps()
    {
        rt::setDiskStepWatch([this](rt::DiskStep step, const QString& path) {
            steps_.push_back({step, path});
        });
    }
    ~DiskSteps() { rt::setDiskStepWatch(nullptr); }
    DiskSteps(const DiskSteps&) = delete;
    DiskSteps& operator=(const DiskSteps&) = delete;

    // Empty when every rename followed the sync of the file renamed and was
    // followed by the sync of its folder, and the last put `target` in
    // place; otherwise what went wrong.
    QString faultsFor(const QString& target) const
    {
        const QString file = QFileInfo(target).absoluteFilePath();
        QString last;
        for (std::size_t i = 0; i < steps_.size(); ++i) {
            if (steps_[i].step != rt::DiskStep::Rename)
                continue;
            const QString& renamed = steps_[i].path;
            const QString folder = QFileInfo(renamed).absolutePath();
            if (i == 0 || steps_[i - 1].step != rt::DiskStep::SyncFile ||
                QFileInfo(steps_[i - 1].path).absolutePath() != folder)
                return QStringLiteral("not synced before the rename onto ") + renamed;
            if (i + 1 == steps_.size() || steps_[i + 1].step != rt::DiskStep::SyncFolder ||
                steps_[i + 1].path != folder)
                return QStringLiteral("folder not synced after the rename onto ") + renamed;
            last = renamed;
        }
        if (last != file)
            return QStringLiteral("the last rename was onto \"") + last + QStringLiteral("\"");
        return {};
    }

private:
    std::vector<Step> steps_;
};

// The ways a collection file is made foreign or damaged; each must be refused.
enum class Tamper
{
    None, // a sound file, to compare with
    DeletingTrigger,
    EndlessTrigger,
    View,
    OtherTable,
    OtherIndex,
    PositionBeyond32Bits,
    DamagedKeyPage,
    DamagedRecordPage,
    DamagedMiddleRecordPage,
};

inline bool tamper(const QString& path, Tamper how)
{
    switch (how) {
    case Tamper::None:
        return true;
    case Tamper::DeletingTrigger:
        return rawSql(path, "CREATE TRIGGER wipe AFTER DELETE ON records "
                            "BEGIN DELETE FROM records; END;");
    case Tamper::EndlessTrigger:
        return rawSql(path, "CREATE TRIGGER spin BEFORE DELETE ON records BEGIN "
                            "SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                            "SELECT x + 1 FROM c) SELECT x FROM c); END;");
    case Tamper::View:
        return rawSql(path, "CREATE VIEW titles AS SELECT title FROM records;");
    case Tamper::OtherTable:
        return rawSql(path, "CREATE TABLE notes (text TEXT);");
    case Tamper::OtherIndex:
        return rawSql(path, "CREATE INDEX extra ON records (songs);");
    case Tamper::PositionBeyond32Bits:
        return rawSql(path, "INSERT INTO records (pos, title) VALUES (2147483651, 'Far');");
    case Tamper::DamagedKeyPage:
        return damagePage(path, rootPage(path, "key_titlekeykey"));
    case Tamper::DamagedRecordPage:
        return damagePage(path, rootPage(path, "records"));
    case Tamper::DamagedMiddleRecordPage:
        return damagePage(path, middleRecordPage(path));
    }
    return false;
}

// What the open check says it found, after "Invalid Record Declaration: ".
inline QString foundAtOpen(Tamper how)
{
    switch (how) {
    case Tamper::None:
        return {};
    case Tamper::DeletingTrigger:
    case Tamper::EndlessTrigger:
    case Tamper::View:
    case Tamper::OtherTable:
    case Tamper::OtherIndex:
        return QStringLiteral("its tables and keys are not those of a collection (it holds a "
                              "trigger, a view, or a table or key of another program)");
    case Tamper::PositionBeyond32Bits:
        return QStringLiteral("a record position lies beyond the 32-bit numbers a collection "
                              "uses");
    case Tamper::DamagedKeyPage:
    case Tamper::DamagedRecordPage:
    case Tamper::DamagedMiddleRecordPage:
        return QStringLiteral("a page of the file is damaged");
    }
    return {};
}

// ... and the check of every page that ran on while the file was in use.
inline QString foundByLaterPageCheck()
{
    return QStringLiteral("the check of every page, which ran while the file was in use, found "
                          "a damaged page; nothing was written to it");
}

// A collection of 120 entries, tampered with as `how` says; the bytes it then
// holds, empty when it could not be made.
inline QByteArray tamperedCollection(const QString& path, Tamper how)
{
    if (!makeCollection(path, 120) || !tamper(path, how))
        return {};
    return readFile(path);
}

inline void addTamperRows()
{
    QTest::addColumn<Tamper>("how");
    QTest::newRow("trigger that empties the file") << Tamper::DeletingTrigger;
    QTest::newRow("trigger that never ends") << Tamper::EndlessTrigger;
    QTest::newRow("view") << Tamper::View;
    QTest::newRow("other table") << Tamper::OtherTable;
    QTest::newRow("other index") << Tamper::OtherIndex;
    QTest::newRow("position beyond 32 bits") << Tamper::PositionBeyond32Bits;
    QTest::newRow("damaged key page") << Tamper::DamagedKeyPage;
    QTest::newRow("damaged record page") << Tamper::DamagedRecordPage;
    QTest::newRow("damaged record page in the middle") << Tamper::DamagedMiddleRecordPage;
}

// A sound file and the damage that only reading every page finds.
inline void addPageCheckRows()
{
    QTest::addColumn<Tamper>("how");
    QTest::newRow("sound file") << Tamper::None;
    QTest::newRow("damaged key page") << Tamper::DamagedKeyPage;
    QTest::newRow("damaged record page in the middle") << Tamper::DamagedMiddleRecordPage;
}

} // namespace faults

Q_DECLARE_METATYPE(faults::Tamper)
