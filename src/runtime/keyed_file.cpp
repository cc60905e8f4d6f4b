// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/keyed_file.h"

#include "runtime/current_error.h"
#include "runtime/interaction.h"
#include "runtime/os_file.h"
#include "runtime/parallel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace rt {
namespace {

// Keeps records of a fixed layout in one SQLite table, whose integer column pos is each record's
// position, with an index for each key of the layout. Opening checks header, schema and content in
// turn, and a writer holds an advisory lock until it closes. Records pass between the table and
// the record buffer through statements prepared on first use and kept. current_ is the record that
// put() and remove() act on, while lastRead_ is where next() goes on from. Changes first wait for
// a page check that may still run on another thread. Failures are told through the current error.
constexpr qint64 maxPosition = 0x7FFFFFFF;
const char* const tableName = "records";

// A static inside the function is made on first use, so the set exists whatever order the
// program's globals are built in.
std::set<KeyedFile*>& openFiles()
{
    static std::set<KeyedFile*> files;
    return files;
}

void closeAllOpenFiles()
{
    // Works on a copy, because close() erases the file from the set and would invalidate the
    // iterator of a loop over the set itself.
    const std::set<KeyedFile*> files = openFiles();
    for (KeyedFile* f : files)
        f->closeKeepingError();
}

void registerOpen(KeyedFile* file)
{
    // The initializer runs once, so the halt cleanup is added once however many files are opened.
    static const bool registered = [] {
        addHaltCleanup(&closeAllOpenFiles);
        return true;
    }();
    Q_UNUSED(registered);
    openFiles().insert(file);
}

quint32 bigEndian32(const unsigned char* p)
{
    // Each byte is widened before its shift, as a byte of 128 or more shifted by 24 would overflow
    // an int. The bytes 00 00 10 00 give 4096.
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

QString quoted(const QString& identifier)
{
    // Makes an SQL identifier of a name, with inner quotation marks doubled: a"b becomes "a""b".
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

sqlite3* openConnection(const QByteArray& path, int flags, int& result)
{
    // Without its memory statistics, which nothing here reads, the store
    // takes no process-wide lock for each allocation: the threads that read
    // one file in stretches, and its page check, would wait on it.
    static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(configured);
    sqlite3* db = nullptr;
    result = sqlite3_open_v2(path.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // A reader elsewhere (an export, a copy) holds the file for moments only.
    sqlite3_busy_timeout(db, 1000);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    return db;
}

// Reads the first bytes of a file without moving its offset; false when short.
bool readHeader(int fd, unsigned char* header, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, header + got, size - got, off_t(got));
        // A signal may interrupt the read before any byte arrives; that is tried again, while the
        // end of the file or another error gives up.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += std::size_t(n);
    }
    return true;
}

qint64 fileSize(int fd)
{
    struct stat st;
    // The -1 of a failed call does not pass checkHeader() when no journal waits: -1 is no multiple
    // of a page size.
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

bool nonEmptyFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// What a store failure means in plain words, from the system's own failure
// beneath the store's message where it tells more; empty when nothing does.
QString storeHappened(int result, const QString& message, int systemError)
{
    // The low byte is the family of an extended code: SQLITE_IOERR_WRITE is 778, and 778 & 0xFF is
    // 10, SQLITE_IOERR.
    if ((result & 0xFF) == SQLITE_FULL)
        return QStringLiteral("the disk is full (") + message + u')';
    if ((result & 0xFF) != SQLITE_IOERR)
        return {};
    // The store does not always keep the system's error of a failed write.
    if (systemError != 0)
        return happenedFor(systemError);
    switch (result) {
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_TRUNCATE:
        return QStringLiteral("the disk did not take what was written; it may be full (") +
               message + u')';
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
        return QStringLiteral("the disk did not confirm what was written (") + message + u')';
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_SHORT_READ:
        return QStringLiteral("the disk could not be read (") + message + u')';
    default:
        return {};
    }
}

// The open check's findings, in plain words.
QString notCollectionSchema()
{
    return QStringLiteral("its tables and keys are not those of a collection (it holds a "
                          "trigger, a view, or a table or key of another program)");
}

// A value no field of its kind holds (an amount beyond seven digits, a byte
// beyond 255, text where a number belongs) marks the record as damaged
// instead of being read as something else.
bool valueFits(FieldKind kind, sqlite3_stmt* st, int column)
{
    // SQLite does not hold a column to its declared type: an INTEGER column can contain text. The
    // type of each value is therefore asked for before the value is read.
    const int type = sqlite3_column_type(st, column);
    // A null passes for a text field although the table declares its columns NOT NULL; for a
    // number it does not.
    if (kind == FieldKind::Text)
        return type == SQLITE_TEXT || type == SQLITE_NULL;
    if (type != SQLITE_INTEGER)
        return false;
    const qint64 value = sqlite3_column_int64(st, column);
    switch (kind) {
    case FieldKind::Decimal:
        // Seven digits at most, sign aside: 9,999,999 fits and 10,000,000 does not.
        return value >= -9'999'999 && value <= 9'999'999;
    case FieldKind::Byte:
        return value >= 0 && value <= 255;
    case FieldKind::Long:
        return value >= INT32_MIN && value <= INT32_MAX;
    case FieldKind::Text:
        break;
    }
    return true;
}

QString damagedPage()
{
    return QStringLiteral("a page of the file is damaged");
}

void setNeedsRecoveryError()
{
    // refuse() looks for this very code to let the message through instead of replacing it, so the
    // two must be changed together.
    setFileError(QStringLiteral("The file needs recovery: a program stopped while writing it and "
                                "left its journal beside it. Open it once where its folder may "
                                "be written to recover it"),
                 QStringLiteral("SQLITE_READONLY_RECOVERY"));
}

} // namespace

// Who is told that a page check ended; shared with the checks' threads.
struct KeyedFile::PageCheckNotice
{
    std::mutex guard; // over ended, held while it is called
    std::function<void()> ended;

    void tell()
    {
        // Because the lock is held during the call, setPageCheckEnded() waits for a call under
        // way, and the former function is not called after it returns. The function must not call
        // setPageCheckEnded() itself, as this mutex cannot be locked twice by one thread.
        const std::lock_guard lock(guard);
        if (ended)
            ended();
    }
};

// Builds the SQL texts once from the layout. For fields a and b the insert ends in VALUES (?1,?2),
// and the update reads SET "a" = ?1, "b" = ?2 WHERE pos = ?3. Field i is thus parameter i + 1 in
// both, which lets bindBuffer() serve the two alike.
KeyedFile::KeyedFile(const FileLayout& layout, RecordBuffer& buffer)
    : layout_(layout), buffer_(buffer), pageCheckNotice_(std::make_shared<PageCheckNotice>())
{
    QStringList names, params, sets;
    for (int i = 0; i < int(layout_.fields.size()); ++i) {
        const QString name = quoted(layout_.fields[i].name);
        names << name;
        params << QStringLiteral("?%1").arg(i + 1);
        sets << QStringLiteral("%1 = ?%2").arg(name).arg(i + 1);
    }
    const QString columns = names.join(QStringLiteral(", "));
    // The position comes first, so the fields start at column 1, as loadBuffer() is told. Asking
    // for positions above ?1 lets next() start afresh from any place.
    nextSql_ = QStringLiteral("SELECT pos, %1 FROM records WHERE pos > ?1 ORDER BY pos")
                   .arg(columns)
                   .toUtf8();
    fetchSql_ = QStringLiteral("SELECT pos, %1 FROM records WHERE pos = ?1").arg(columns).toUtf8();
    insertSql_ = QStringLiteral("INSERT INTO records (%1) VALUES (%2)")
                     .arg(columns, params.join(u','))
                     .toUtf8();
    updateSql_ = QStringLiteral("UPDATE records SET %1 WHERE pos = ?%2")
                     .arg(sets.join(QStringLiteral(", ")))
                     .arg(layout_.fields.size() + 1)
                     .toUtf8();
}

KeyedFile::~KeyedFile()
{
    closeKeepingError();
}

void KeyedFile::setResultError(int result)
{
    setResultError(result, db_);
}

void KeyedFile::setResultError(int result, sqlite3* connection)
{
    // Sorts by the family and looks at the full code only where a family has members that need
    // words of their own. A result that is no failure clears the error.
    switch (result & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        clearError();
        return;
    case SQLITE_CORRUPT:
        if (result == SQLITE_CORRUPT_INDEX) {
            setError(BadKeyErr, QStringLiteral("a key of the file does not match its records; "
                                               "nothing was changed"));
            return;
        }
        setError(BadRecordErr, damagedPage());
        return;
    case SQLITE_NOTADB:
        setError(BadRecordErr, QStringLiteral("the file is not a collection file"));
        return;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        setError(IsLockedErr);
        return;
    case SQLITE_READONLY:
        // A reader that finds a journal or log it may not work into the file.
        if (result == SQLITE_READONLY_ROLLBACK || result == SQLITE_READONLY_RECOVERY ||
            result == SQLITE_READONLY_CANTINIT || result == SQLITE_READONLY_CANTLOCK) {
            setNeedsRecoveryError();
            return;
        }
        if (result == SQLITE_READONLY_DBMOVED) {
            setError(AccessDeniedErr,
                     QStringLiteral("another program replaced or moved the file after it was "
                                    "opened, so nothing was written to it; open the file again"));
            return;
        }
        setError(AccessDeniedErr);
        return;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        setError(AccessDeniedErr);
        return;
    default:
        break;
    }
    // The message belongs to the connection's latest call, so this must run before anything else
    // is done on that connection. Without a connection only the general text of the code is known.
    const QString message = connection ? QString::fromUtf8(sqlite3_errmsg(connection))
                                       : QString::fromUtf8(sqlite3_errstr(result));
    setFileError(message, QString::number(result),
                 storeHappened(result, message, connection ? sqlite3_system_errno(connection) : 0));
}

// checkSchema() compares this text, character by character, with the one stored in the file.
// Changing its wording, spacing or column order would make open() refuse files already written.
QString KeyedFile::tableSql() const
{
    // AUTOINCREMENT keeps the position of a removed record from being given to a new one. SQLite
    // keeps its count in the sqlite_sequence table, which checkSchema() therefore lets pass.
    QStringList columns{QStringLiteral("pos INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const FieldDef& f : layout_.fields) {
        if (f.kind == FieldKind::Text)
            columns << QStringLiteral("%1 TEXT NOT NULL DEFAULT ''").arg(quoted(f.name));
        else
            columns << QStringLiteral("%1 INTEGER NOT NULL DEFAULT 0").arg(quoted(f.name));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(QLatin1String(tableName), columns.join(QStringLiteral(", ")));
}

QString KeyedFile::keyIndexName(const KeyDef& key)
{
    return QStringLiteral("key_") + key.name.toLower();
}

// An optional key that ignores case, over a text name and a number n, gives ("name" COLLATE
// NOCASE, "n") WHERE "name" <> '' OR "n" <> 0. As with the table, this text is compared with the
// stored one when a file is opened.
QString KeyedFile::keySql(const KeyDef& key) const
{
    QStringList parts;
    QStringList present;
    for (int c : key.components) {
        const FieldDef& f = layout_.fields.at(c);
        const bool text = f.kind == FieldKind::Text;
        parts << (text && key.nocase ? quoted(f.name) + QStringLiteral(" COLLATE NOCASE")
                                     : quoted(f.name));
        present << quoted(f.name) + (text ? QStringLiteral(" <> ''") : QStringLiteral(" <> 0"));
    }
    QString sql = QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                      .arg(quoted(keyIndexName(key)), QLatin1String(tableName),
                           parts.join(QStringLiteral(", ")));
    // An optional key leaves out records whose components are all blank or zero.
    if (key.opt)
        sql += QStringLiteral(" WHERE ") + present.join(QStringLiteral(" OR "));
    return sql;
}

Result KeyedFile::create()
{
    if (isOpen()) {
        setError(IsOpenErr);
        return Result::current();
    }
    // Built beside the target and given its name only when complete, so an
    // existing file is never left half replaced; another program holding it
    // open for writing keeps it.
    PartFile part;
    if (!part.create(name_))
        return Result::current();
    const QFileInfo dir(QFileInfo(part.target()).absolutePath());
    int result = SQLITE_OK;
    // There is no create flag: the part file has to exist already, and SQLite takes an empty file
    // as an empty database. A symbolic link in its place is refused.
    sqlite3* db = openConnection(QFile::encodeName(part.part()),
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, result);
    if (!db) {
        setError(dir.isWritable() ? FileSystemErr : AccessDeniedErr);
        if (errorCode() == FileSystemErr)
            setFileError(QString::fromUtf8(sqlite3_errstr(result)), QString::number(result));
        return Result::current();
    }
    QString script = QStringLiteral("PRAGMA application_id = ") +
                     QString::number(qint32(layout_.applicationId)) +
                     QStringLiteral("; PRAGMA user_version = ") + QString::number(layout_.version) +
                     QStringLiteral("; BEGIN; ");
    script += tableSql() + QStringLiteral("; ");
    for (const KeyDef& key : layout_.keys)
        script += keySql(key) + QStringLiteral("; ");
    script += QStringLiteral("COMMIT;");
    result = execute(db, script.toUtf8().constData());
    // The text is fetched before the close, since it goes away with the connection.
    QString failure = result == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    const int closeResult = sqlite3_close(db);
    // A failed close counts as a failed creation, so the part file is not given its final name.
    if (result == SQLITE_OK && closeResult != SQLITE_OK)
        result = closeResult;
    if (result != SQLITE_OK) {
        if ((result & 0xFF) == SQLITE_READONLY || (result & 0xFF) == SQLITE_CANTOPEN)
            setError(AccessDeniedErr);
        else
            setFileError(failure.isEmpty() ? QString::fromUtf8(sqlite3_errstr(result)) : failure,
                         QString::number(result));
        return Result::current();
    }
    return part.commit();
}

// Looks at the first 100 bytes, the SQLite database header, before SQLite itself opens the file.
// It also tells through journalled whether changes still wait outside the main file.
bool KeyedFile::checkHeader(int fd, const QString& path, bool& journalled, int& error) const
{
    unsigned char header[100];
    // The error stands from the start and is taken back only at the end, so each early return
    // reports the file as bad.
    error = BadRecordErr;
    journalled = false;
    if (!readHeader(fd, header, sizeof header))
        return false;
    const qint64 size = fileSize(fd);
    // Sixteen bytes are compared: the fifteen letters and the zero that ends them, which is part
    // of the mark.
    if (std::memcmp(header, "SQLite format 3", 16) != 0)
        return false;
    if (bigEndian32(header + 68) != layout_.applicationId)
        return false;
    const qint32 version = qint32(bigEndian32(header + 60));
    // Older versions are accepted and newer ones are not: a layout of version 3 takes 1 to 3. A
    // zero, as in a database that never set its version, is refused.
    if (version < 1 || version > layout_.version)
        return false;
    // A write-ahead log (read and write versions 2), or a journal a stopped
    // writer left, must be worked back into the file before it is read.
    journalled = header[18] == 2 || header[19] == 2 ||
                 nonEmptyFile(path + QStringLiteral("-journal")) ||
                 nonEmptyFile(path + QStringLiteral("-wal"));
    // A file shorter than its header says was cut off; a journal may still
    // repair it, so the check waits for that.
    const qint64 pageSize =
        header[16] * 256 + header[17] == 1 ? 65536 : header[16] * 256 + header[17];
    const qint64 pages = bigEndian32(header + 28);
    // The page count can be relied on only if the change counter at 24 equals the number at 92
    // saved along with the count; a writer that does not keep the count leaves them different.
    const bool countValid = bigEndian32(header + 24) == bigEndian32(header + 92);
    if (!journalled) {
        // Bytes 16 and 0 give pages of 4096, and 10,000 bytes then leave a rest of 1,808, so the
        // file is refused. Testing for 512 first also keeps a size of zero out of the division.
        // The stored value 1 stands for 65536, which two bytes cannot hold.
        if (pageSize < 512 || size % pageSize != 0)
            return false;
        // Ten pages of 4096 need 40,960 bytes, so a file of 36,864 was cut. A longer file passes.
        if (countValid && pages * pageSize > size)
            return false;
    }
    error = NoError;
    return true;
}

Result KeyedFile::refuse(int result, const QString& why)
{
    // A store error while reading the schema means the file is not one of
    // ours, unless it is one the user can act on (busy, needs recovery).
    setResultError(result);
    // Errors that came from the system with no advice of their own are plain; the one that asks
    // for recovery is not.
    const bool plain = errorCode() == FileSystemErr &&
                       fileErrorCode() != QLatin1String("SQLITE_READONLY_RECOVERY");
    // Called with SQLITE_OK, no error is set yet and the reason given becomes the error. A locked
    // file, denied access or a mismatched key keeps its own error.
    if (errorCode() == NoError || plain || errorCode() == BadRecordErr)
        setError(BadRecordErr, why);
    return Result::current();
}

Result KeyedFile::checkSchema(bool checkKeys)
{
    // Nothing but the records table, its sequence and its keys: a trigger, a
    // view, another table or index would be run or kept up by every change.
    Statement list(db_, "SELECT type, name, sql FROM sqlite_schema");
    if (!list.isValid())
        return refuse(list.prepareResult(), notCollectionSchema());
    // Maps each expected index name to its exact SQL, so that one pass over the schema can both
    // recognise a key and compare it.
    QHash<QString, QString> keys;
    for (const KeyDef& key : layout_.keys)
        keys.insert(keyIndexName(key), keySql(key));
    const QString table = tableSql();
    bool tableSeen = false;
    int keysSeen = 0;
    bool keysDiffer = false;
    int rc;
    while ((rc = list.step()) == SQLITE_ROW) {
        const QString type = list.text(0);
        const QString name = list.text(1);
        const QString sql = list.text(2);
        // Name and text must both match. A records table with other columns falls through to the
        // refusal below.
        if (type == u"table" && name == QLatin1String(tableName) && sql == table) {
            tableSeen = true;
        } else if (type == u"table" && name == u"sqlite_sequence") {
        } else if (type == u"index" && keys.contains(name)) {
            // Index names are unique within a database, so a key is counted once at most and a
            // full count proves that none is missing.
            ++keysSeen;
            keysDiffer = keysDiffer || keys.value(name) != sql;
        } else {
            return refuse(SQLITE_OK, notCollectionSchema());
        }
    }
    // The loop also ends on a failure, which must not pass for the end of the list.
    if (rc != SQLITE_DONE)
        return refuse(rc, notCollectionSchema());
    if (!tableSeen)
        return refuse(SQLITE_OK, notCollectionSchema());
    // Only a wrong or missing key gets BadKeyErr, which build() can mend; build() itself opens
    // with checkKeys false to get past this point.
    if (checkKeys && (keysDiffer || keysSeen != int(layout_.keys.size()))) {
        setError(BadKeyErr);
        return Result::current();
    }
    return {};
}

// The page check on a read-only connection of its own, in a thread, so that
// it reads the pages while the caller reads the records. Closing the file
// interrupts it.
struct KeyedFile::PageCheck
{
    std::thread worker;
    std::shared_ptr<PageCheckNotice> notice;
    // Atomic because pageCheckRunning() reads it without the lock while the thread may be clearing
    // it. result and sound need no such care: they are read after the thread has been joined.
    std::atomic<bool> running{true};
    int result = SQLITE_OK;
    bool sound = false;
    std::mutex guard; // over db and stopped
    sqlite3* db = nullptr;
    bool stopped = false;

    void run(Connection connection)
    {
        {
            const std::lock_guard lock(guard);
            // If stop() came first, the check is not begun. Otherwise db is published under the
            // lock, so that stop() has a connection to interrupt.
            db = stopped ? nullptr : connection.get();
        }
        if (db) {
            Statement check(db, "PRAGMA quick_check(1)");
            result = check.step();
            sound = result == SQLITE_ROW && check.text(0) == u"ok";
            if (result == SQLITE_ROW)
                result = SQLITE_OK;
        } else if (!connection) {
            result = SQLITE_CANTOPEN;
        }
        {
            const std::lock_guard lock(guard);
            // Cleared under the lock before the connection goes, so stop() cannot interrupt one
            // that is already closed.
            db = nullptr;
        }
        // Set before the notice goes out, so that a listener asking pageCheckRunning() is told
        // false.
        running = false;
        notice->tell();
    }

    void wait()
    {
        // finishPageCheck() comes here before every change, and a joined thread cannot be joined
        // again.
        if (worker.joinable())
            worker.join();
    }

    void stop()
    {
        {
            const std::lock_guard lock(guard);
            stopped = true;
            // The interrupt makes the running step return early, so the wait below is short even
            // for a large file.
            if (db)
                sqlite3_interrupt(db);
        }
        wait();
    }
};

Result KeyedFile::finishPageCheck()
{
    if (!pageCheck_)
        return {};
    // Blocks until the check is over. The finished check is kept until the file is closed, so
    // later calls return at once and a fault found goes on refusing changes.
    pageCheck_->wait();
    if (pageCheck_->sound)
        return {};
    // When the check ran and found damage the result is SQLITE_OK, and refuse() then uses this
    // text as a bad-record error.
    return refuse(pageCheck_->result,
                  QStringLiteral("the check of every page, which ran while the file was in "
                                 "use, found a damaged page; nothing was written to it"));
}

void KeyedFile::setPageCheckEnded(std::function<void()> ended)
{
    const std::lock_guard lock(pageCheckNotice_->guard);
    pageCheckNotice_->ended = std::move(ended);
}

bool KeyedFile::pageCheckRunning() const
{
    return pageCheck_ && pageCheck_->running;
}

// Opens a second, read-only connection to the same file for use on another thread. It comes back
// empty on failure, which both users of it turn into SQLITE_CANTOPEN.
Connection KeyedFile::openReader() const
{
    if (!db_)
        return {};
    int result = SQLITE_OK;
    Connection reader(openConnection(path_, SQLITE_OPEN_READONLY, result));
    // The name must still lead to the file this one holds open.
    struct stat held, named;
    // Device and inode together identify a file, so a file put under the same name since the open
    // is noticed. The check follows the open, so it covers the name as it was used.
    if (reader && (::fstat(lockFd_, &held) != 0 || ::stat(path_.constData(), &named) != 0 ||
                   held.st_dev != named.st_dev || held.st_ino != named.st_ino))
        reader.reset();
    return reader;
}

Result KeyedFile::readInStretches(
    size_t grain, const std::function<void(int)>& stretches,
    const std::function<int(int stretch, sqlite3* db, qint64 after, qint64 last)>& read)
{
    if (!db_) {
        setError(NotOpenErr);
        return Result::current();
    }
    // Every stretch sees the same file only while the statement below holds
    // it on one snapshot; a file in WAL mode is read in one stretch. The open
    // puts every writable file back into DELETE mode.
    bool shared = false;
    if (const int rc = oneSnapshot(db_, shared); rc != SQLITE_OK) {
        setResultError(rc);
        return Result::current();
    }
    // Under way until every stretch is read, this statement holds the read.
    Statement bounds(db_, "SELECT (SELECT min(pos) FROM records), (SELECT max(pos) FROM records)");
    const int rc = bounds.step();
    if (rc != SQLITE_ROW) {
        setResultError(rc);
        return Result::current();
    }
    // The bounds handed to read are counted from the lowest position: with positions 1 to 101,
    // header is 1, the span is 100, and the first stretch is given 1 as its after. An empty table
    // has null bounds and takes 0.
    const qint64 header = bounds.isNull(0) ? 0 : bounds.int64(0);
    const auto span = static_cast<size_t>(std::max<qint64>(bounds.int64(1) - header, 0));
    // Other connections cannot see what an open transaction has not committed, so within one
    // everything is read in a single stretch on db_.
    const int parts = sqlite3_get_autocommit(db_) && shared ? partsFor(span, grain) : 1;
    // The caller learns the number of stretches before the first read, in time to set up a place
    // for the results of each.
    stretches(parts);
    // SQLITE_DONE is the only result that counts as success, so read must return the code of its
    // final step.
    std::vector<int> results(static_cast<size_t>(parts), SQLITE_DONE);
    // Each reader is kept until the results are in, so that a failure is
    // told in its own connection's words.
    std::vector<Connection> readers(static_cast<size_t>(parts));
    // Each part writes only to its own element of results and readers, so the parts need no lock
    // among themselves.
    runParts(parts, [&](int part) {
        const qint64 after = header + qint64(partStart(span, parts, part));
        const qint64 last = header + qint64(partStart(span, parts, part + 1));
        if (parts == 1) {
            results[0] = read(0, db_, after, last);
            return;
        }
        Connection& reader = readers[size_t(part)];
        reader = openReader();
        results[size_t(part)] = reader ? read(part, reader.get(), after, last) : SQLITE_CANTOPEN;
    });
    for (int part = 0; part < parts; ++part) {
        if (const int result = results[size_t(part)]; result != SQLITE_DONE) {
            // A read that returns SQLITE_OK stopped before its end. It is reported as
            // SQLITE_ERROR, because setResultError() would take SQLITE_OK for success and clear
            // the error. Of several failures the one of the lowest part is told.
            setResultError(result == SQLITE_OK ? SQLITE_ERROR : result,
                           parts == 1 ? db_ : readers[size_t(part)].get());
            return Result::current();
        }
    }
    clearError();
    return {};
}

Result KeyedFile::checkContent(bool pagesLater)
{
    // Positions are 32-bit numbers: a file holding others is damaged.
    // Each bound on its own, which the store finds at the ends of its tree;
    // together they would make it read every record.
    Statement range(db_, "SELECT (SELECT min(pos) FROM records), (SELECT max(pos) FROM records)");
    int rc = range.step();
    if (rc != SQLITE_ROW)
        return refuse(rc, damagedPage());
    // Null bounds mean an empty table, which is in order. Otherwise positions run from 1 to
    // 2,147,483,647.
    if (!range.isNull(0) && (range.int64(0) < 1 || range.int64(1) > maxPosition))
        return refuse(SQLITE_OK, QStringLiteral("a record position lies beyond the 32-bit "
                                                "numbers a collection uses"));
    // Assigning an empty statement ends the first one and its read.
    range = Statement();
    if (pagesLater) {
        Statement pages(db_, "PRAGMA page_count");
        rc = pages.step();
        if (rc != SQLITE_ROW)
            return refuse(rc, damagedPage());
        // Only a file of at least pagesLaterFrom_ pages gets the check in a thread; a smaller one
        // is checked here even when the caller allows it later.
        pagesLater = pages.int64(0) >= pagesLaterFrom_;
    }
    if (pagesLater) {
        pageCheck_ = std::make_unique<PageCheck>();
        pageCheck_->notice = pageCheckNotice_;
        // openReader() runs on the calling thread, before the worker starts, and needs path_, db_
        // and lockFd_ to be set. If it yields nothing, that failure comes out in
        // finishPageCheck().
        pageCheck_->worker = std::thread(&PageCheck::run, pageCheck_.get(), openReader());
        return {};
    }
    // Every page read once: a damaged page is found here, not as garbled
    // text in a list that never reads it.
    Statement check(db_, "PRAGMA quick_check(1)");
    rc = check.step();
    if (rc != SQLITE_ROW)
        return refuse(rc, damagedPage());
    if (check.text(0) != u"ok")
        return refuse(SQLITE_OK, damagedPage());
    return {};
}

bool KeyedFile::recover(const QString& path)
{
    // Whoever holds the file (a writer that still runs owns its journal), or
    // a folder this reader may not write, leaves it to SQLite, which reads
    // past a live writer's journal and refuses a stopped one's plainly.
    const int fd = openRegular(path, O_RDWR);
    // The lock is tried without waiting, so a running writer is left alone instead of holding up
    // the reader.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0)
            ::close(fd);
        // True tells the caller to go on with the open, not that the file was recovered.
        return true;
    }
    int result = SQLITE_OK;
    sqlite3* db = openConnection(nativePath(path), SQLITE_OPEN_READWRITE, result);
    // The first read rolls a journal back; leaving WAL mode works the log
    // into the file and removes it.
    if (db)
        result = execute(db, "SELECT count(*) FROM sqlite_schema; PRAGMA journal_mode = DELETE");
    if (db)
        sqlite3_close(db);
    ::close(fd);
    if (result != SQLITE_OK) {
        setResultError(result);
        // Without the right or the means to recover, the user is told what to do instead of being
        // given the bare failure. Other errors, such as damage or a lock, stay as they are.
        if (errorCode() == AccessDeniedErr || errorCode() == FileSystemErr)
            setNeedsRecoveryError();
        return false;
    }
    return true;
}

Result KeyedFile::open(quint8 mode, bool pagesLater)
{
    if (isOpen()) {
        setError(IsOpenErr);
        return Result::current();
    }
    return openChecked(mode, true, pagesLater);
}

Result KeyedFile::openChecked(quint8 mode, bool checkKeys, bool pagesLater)
{
    if (!checkExisting(name_))
        return Result::current();
    const QString path = QFileInfo(name_).absoluteFilePath();
    // The low four bits of the mode are the access part; those above them do not matter here.
    const bool writing = (mode & 0x0F) != ReadOnly;
    const int fd = openRegular(path, writing ? O_RDWR : O_RDONLY);
    if (fd < 0)
        return Result::current();
    // Only writers take this lock: a second writer is turned away at once, while readers open the
    // file without it.
    if (writing && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, as closing the descriptor may change errno.
        const int err = errno;
        ::close(fd);
        setErrnoError(err); // EWOULDBLOCK: another writer holds it (32)
        return Result::current();
    }
    int error = NoError;
    bool journalled = false;
    if (!checkHeader(fd, path, journalled, error)) {
        ::close(fd);
        setError(error, QStringLiteral("the file is not a Quirlane collection, or one of a "
                                       "newer version, or it was cut short"));
        return Result::current();
    }
    // A reader cannot roll a journal back; it is done here when it may be.
    if (journalled && !writing && !recover(path)) {
        ::close(fd);
        return Result::current();
    }
    int result = SQLITE_OK;
    path_ = nativePath(path);
    db_ = openConnection(path_, writing ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, result);
    if (!db_) {
        ::close(fd);
        setResultError(result);
        return Result::current();
    }
    // From here on the descriptor and the connection belong to this object, and failures go
    // through closeKeepingError(). The returns above had to close the descriptor themselves.
    lockFd_ = fd;
    mode_ = mode;
    registerOpen(this);
    // The writer works a left journal or log into the file under its own lock, and takes the file
    // out of WAL mode, which readInStretches() counts on.
    if (journalled && writing) {
        const int rc = execute(db_, "PRAGMA journal_mode = DELETE");
        if (rc != SQLITE_OK) {
            setResultError(rc);
            closeKeepingError();
            return Result::current();
        }
    }
    // The schema comes first, since the content check queries the records table. Closing keeps the
    // error that tells why the file was refused.
    if (!checkSchema(checkKeys) || !checkContent(pagesLater)) {
        closeKeepingError();
        return Result::current();
    }
    // Positions start at 1, so 0 means that no record is current: put() and remove() refuse until
    // one has been read or added.
    current_ = 0;
    lastRead_ = 0;
    cursorStale_ = true;
    keysDropped_ = false;
    clearError();
    return {};
}

// Frees the prepared statements. close() needs this because sqlite3_close() refuses while a
// statement is left, and build() because an index cannot be dropped under a running read.
void KeyedFile::resetStatements()
{
    nextStmt_.reset();
    fetchStmt_.reset();
    insertStmt_.reset();
    updateStmt_.reset();
    deleteStmt_.reset();
}

Result KeyedFile::close()
{
    if (!db_) {
        clearError();
        return {};
    }
    // The thread is stopped first, so none of its reading outlives the file.
    if (pageCheck_)
        pageCheck_->stop();
    pageCheck_.reset();
    resetStatements();
    // Whatever was not committed is given up here, streamed records included, so flush() must be
    // called before closing to keep them. SQLite is asked as well as the flag, for a transaction
    // begun without begin().
    if (inTransaction_ || !sqlite3_get_autocommit(db_))
        execute(db_, "ROLLBACK");
    inTransaction_ = false;
    streaming_ = false;
    // The connection goes before the descriptor: closing any descriptor of a file drops the POSIX
    // locks that the process, and so SQLite, holds on it.
    sqlite3_close(db_);
    db_ = nullptr;
    if (lockFd_ >= 0)
        ::close(lockFd_);
    lockFd_ = -1;
    mode_ = 0;
    openFiles().erase(this);
    clearError();
    return {};
}

void KeyedFile::closeKeepingError()
{
    const SavedError saved;
    static_cast<void>(close()); // cannot fail
    saved.restore();
}

Result KeyedFile::copy(const QString& target)
{
    const QString source = QFileInfo(name_).absoluteFilePath();
    if (target.trimmed().isEmpty()) {
        setError(FileNotFoundErr);
        return Result::current();
    }
    const QString destination = writeTarget(target);
    // Canonical paths see through symbolic links, so a target that leads back to the source counts
    // as the file itself and is left alone.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(destination).canonicalFilePath()) {
        clearError();
        return {};
    }
    // As create does: a file another program holds open for writing stays.
    PartFile part;
    if (!part.create(destination))
        return Result::current();
    // A file that was closed is opened for reading only and closed again, so the caller finds it
    // as it was.
    const bool wasOpen = isOpen();
    if (!wasOpen) {
        if (!open(ReadOnly | DenyNone))
            return Result::current();
    }
    // Writes a compact copy from one consistent view of the file, and does so from a read-only
    // connection too.
    Statement vacuum(db_, "VACUUM INTO ?1");
    int rc = vacuum.isValid() ? SQLITE_OK : vacuum.prepareResult();
    if (rc == SQLITE_OK) {
        vacuum.bind(1, part.part());
        rc = vacuum.step();
    }
    // The statement has to go before close(), which cannot end a connection that still has one.
    vacuum = Statement();
    if (rc != SQLITE_DONE && rc != SQLITE_OK) {
        setResultError(rc);
        // Held across the clean-up, whose own calls could replace it. A folder that cannot be
        // written still wins below, as it tells the user more.
        const SavedError saved;
        part.abandon();
        if (!wasOpen)
            closeKeepingError();
        saved.restore();
        if (!QFileInfo(QFileInfo(destination).absolutePath()).isWritable())
            setError(AccessDeniedErr);
        return Result::current();
    }
    if (!wasOpen && !close())
        return Result::current();
    return part.commit();
}

bool KeyedFile::dropKeys()
{
    // By the layout's own names: no SQL is ever built from what a file holds.
    for (const KeyDef& key : layout_.keys) {
        // IF EXISTS lets a rebuild start from a file whose keys are partly or wholly gone.
        const QString sql = QStringLiteral("DROP INDEX IF EXISTS ") + quoted(keyIndexName(key));
        const int rc = execute(db_, sql.toUtf8().constData());
        if (rc != SQLITE_OK) {
            setResultError(rc);
            return false;
        }
    }
    return true;
}

bool KeyedFile::createKeys()
{
    for (const KeyDef& key : layout_.keys) {
        // Uses the same text that checkSchema() expects, so a file built here passes the key check
        // at its next open.
        const int rc = execute(db_, keySql(key).toUtf8().constData());
        if (rc != SQLITE_OK) {
            setResultError(rc);
            return false;
        }
    }
    return true;
}

Result KeyedFile::build()
{
    const bool wasOpen = isOpen();
    if (!wasOpen) {
        // Opened here without the key check: missing or damaged keys are what
        // a rebuild is for.
        if (!openChecked(defaultOpenMode, false))
            return Result::current();
    } else if (isReadOnly()) {
        setError(AccessDeniedErr);
        return Result::current();
    } else if (!finishPageCheck()) {
        return Result::current();
    }
    resetStatements();
    // Building keys is sorting; SQLite may spread the sorts over helper threads.
    const int helpers = std::clamp(QThread::idealThreadCount() - 1, 0, 4);
    execute(db_, QStringLiteral("PRAGMA threads = %1").arg(helpers).toUtf8().constData());
    // Inside a transaction of the caller's the rebuild becomes part of it, and the commit or
    // rollback is left to the caller.
    const bool ownTransaction = sqlite3_get_autocommit(db_) != 0;
    if (ownTransaction)
        execute(db_, "BEGIN IMMEDIATE");
    // A failure while dropping skips the creating; the rollback below then brings the former keys
    // back.
    bool ok = dropKeys() && createKeys();
    if (ownTransaction) {
        // Taken before the COMMIT or ROLLBACK, so that the error which caused a rollback is still
        // there to report.
        const SavedError failure;
        const int rc = execute(db_, ok ? "COMMIT" : "ROLLBACK");
        if (ok && rc != SQLITE_OK) {
            setResultError(rc);
            ok = false;
        } else {
            failure.restore();
        }
    }
    // The next append() has to drop the keys again, as they now exist.
    keysDropped_ = false;
    cursorStale_ = true;
    const SavedError outcome;
    if (!wasOpen)
        closeKeepingError();
    if (ok)
        clearError();
    else
        outcome.restore();
    return Result::current();
}

QString KeyedFile::send(const QString&)
{
    // Driver options ("Recover=10", "QUICKSCAN=on") have nothing to tune here.
    return {};
}

Statement& KeyedFile::cached(std::unique_ptr<Statement>& slot, const QByteArray& sql)
{
    // A statement that could not be prepared is kept in its slot as well, so callers test
    // isValid() each time. resetStatements() empties the slots.
    if (!slot)
        slot = std::make_unique<Statement>(db_, sql.constData());
    return *slot;
}

// Fills every field even after an unfit one, with zero for an unfit number, so the buffer never
// mixes two records. The first unfit field is the one reported.
Result KeyedFile::loadBuffer(const Statement& st, int first)
{
    const auto& fields = layout_.fields;
    int bad = -1;
    for (int i = 0; i < int(fields.size()); ++i) {
        const bool fits = valueFits(fields[i].kind, st.handle(), first + i);
        if (!fits && bad < 0)
            bad = i;
        if (fields[i].kind == FieldKind::Text)
            buffer_.setText(i, st.text(first + i));
        else
            buffer_.setNumber(i, fits ? st.int64(first + i) : 0);
    }
    if (bad < 0)
        return {};
    return damagedRecord(st.int64(0), bad);
}

// Makes the same test as loadBuffer() without touching the buffer, and gives -1 when every field
// fits.
int KeyedFile::unfitField(sqlite3_stmt* st, int first) const
{
    const auto& fields = layout_.fields;
    for (int i = 0; i < int(fields.size()); ++i) {
        if (!valueFits(fields[i].kind, st, first + i))
            return i;
    }
    return -1;
}

Result KeyedFile::damagedRecord(qint64 position, int field)
{
    setFileError(QStringLiteral("The record at position ") + QString::number(position) +
                     QStringLiteral(" is damaged: its field ") +
                     layout_.fields[size_t(field)].name.toUpper() +
                     QStringLiteral(" holds a value the field cannot hold"),
                 QStringLiteral("SQLITE_CORRUPT_RECORD"));
    return Result::current();
}

// first is the parameter number of field 0; with 1, the third field goes to ?3.
void KeyedFile::bindBuffer(Statement& st, int first) const
{
    const auto& fields = layout_.fields;
    for (int i = 0; i < int(fields.size()); ++i) {
        if (fields[i].kind == FieldKind::Text)
            st.bind(first + i, buffer_.text(i));
        else
            st.bind(first + i, buffer_.number(i));
    }
}

Result KeyedFile::set()
{
    // As positions start at 1, 0 lies before the first record. current_ is left as it is, so put()
    // and remove() still act on the record last read or added.
    lastRead_ = 0;
    cursorStale_ = true;
    if (nextStmt_)
        sqlite3_reset(nextStmt_->handle());
    clearError();
    return {};
}

Result KeyedFile::next()
{
    if (!db_) {
        setError(NotOpenErr);
        return Result::current();
    }
    Statement& st = cached(nextStmt_, nextSql_);
    if (!st.isValid()) {
        setResultError(st.prepareResult());
        return Result::current();
    }
    // The query is started again only when needed. If record 7 was read last and a change
    // followed, 7 is bound and reading goes on with the first position above it.
    if (cursorStale_) {
        st.reset();
        st.bind(1, lastRead_);
        cursorStale_ = false;
    }
    const int rc = st.step();
    if (rc == SQLITE_ROW) {
        // Both are set before the fields are checked, so a damaged record becomes the current one
        // and the next call moves on past it.
        lastRead_ = current_ = st.int64(0);
        if (loadBuffer(st, 1))
            clearError();
    } else if (rc == SQLITE_DONE) {
        // The reset ends the read, so it does not hold off a writer. lastRead_ stays, and a later
        // call finds records added since.
        st.reset();
        cursorStale_ = true;
        setError(NoRecordErr);
    } else {
        st.reset();
        cursorStale_ = true;
        setResultError(rc);
    }
    return Result::current();
}

Result KeyedFile::fetch(qint64 position)
{
    if (!db_) {
        setError(NotOpenErr);
        return Result::current();
    }
    Statement& st = cached(fetchStmt_, fetchSql_);
    if (!st.isValid()) {
        setResultError(st.prepareResult());
        return Result::current();
    }
    // Values can be bound only to a statement that is not under way.
    st.reset();
    st.bind(1, position);
    const int rc = st.step();
    if (rc == SQLITE_ROW) {
        // Only a record that was found becomes current. lastRead_ is not touched, so a fetch
        // between two calls of next() does not change the order of reading.
        current_ = position;
        if (loadBuffer(st, 1))
            clearError();
    } else if (rc == SQLITE_DONE) {
        setError(RecordNotFoundErr);
    } else {
        setResultError(rc);
    }
    st.reset();
    return Result::current();
}

Result KeyedFile::insert(bool keepKeys)
{
    if (!prepareChange(false))
        return Result::current();
    // Only the first append drops the keys; the flag spares the later ones the work.
    if (!keepKeys && !keysDropped_) {
        // Keys are rebuilt in one pass by build(), far cheaper than per record.
        insertStmt_.reset();
        if (!dropKeys())
            return Result::current();
        keysDropped_ = true;
    }
    Statement& st = cached(insertStmt_, insertSql_);
    if (!runChange(st, true, 0))
        return Result::current();
    // An INTEGER PRIMARY KEY is the row's own id in SQLite, so this is the new pos.
    const qint64 position = sqlite3_last_insert_rowid(db_);
    // 2,147,483,647 is still accepted. A record one beyond it is deleted again, since
    // checkContent() would refuse the whole file at the next open.
    if (position > maxPosition) {
        Statement undo(db_, "DELETE FROM records WHERE pos = ?1");
        undo.bind(1, position);
        undo.step();
        setFileError(QStringLiteral("The file holds as many records as it can"),
                     QString::number(SQLITE_FULL));
        return Result::current();
    }
    current_ = position;
    clearError();
    return {};
}

// Keeps the keys up to date with each record, so the file can be opened again without a rebuild.
Result KeyedFile::add()
{
    return insert(true);
}

// Leaves the file without its keys until build() has run; a layout that has keys is refused by
// open() with BadKeyErr until then.
Result KeyedFile::append()
{
    return insert(false);
}

// Every change passes here first. The tests run from the cheapest on, so a closed or read-only
// file is refused without waiting for the page check.
bool KeyedFile::prepareChange(bool needsCurrent)
{
    if (!db_) {
        setError(NotOpenErr);
        return false;
    }
    if (isReadOnly()) {
        setError(AccessDeniedErr);
        return false;
    }
    if (!finishPageCheck())
        return false;
    if (needsCurrent && current_ <= 0) {
        setError(NoRecordErr);
        return false;
    }
    // A read in physical order seeks afresh after any change.
    if (nextStmt_)
        sqlite3_reset(nextStmt_->handle());
    cursorStale_ = true;
    return true;
}

// positionParam is the parameter that takes current_, or 0 for none: an insert passes 0, remove()
// passes 1, and put() passes 4 for a layout of three fields.
bool KeyedFile::runChange(Statement& st, bool bindFields, int positionParam)
{
    if (!st.isValid()) {
        setResultError(st.prepareResult());
        return false;
    }
    st.reset();
    if (bindFields)
        bindBuffer(st, 1);
    if (positionParam > 0)
        st.bind(positionParam, current_);
    const int rc = st.step();
    st.reset();
    if (rc != SQLITE_DONE) {
        setResultError(rc);
        return false;
    }
    return true;
}

Result KeyedFile::put()
{
    if (!prepareChange(true))
        return Result::current();
    // The record's fields first, its position last.
    Statement& st = cached(updateStmt_, updateSql_);
    if (!runChange(st, true, int(layout_.fields.size()) + 1))
        return Result::current();
    // An update counts the rows it matches even if their values stay the same, so zero means that
    // the record is no longer there.
    if (sqlite3_changes(db_) == 0) {
        setError(NoRecordErr);
        return Result::current();
    }
    clearError();
    return {};
}

Result KeyedFile::remove()
{
    if (!prepareChange(true))
        return Result::current();
    Statement& st = cached(deleteStmt_, QByteArrayLiteral("DELETE FROM records WHERE pos = ?1"));
    if (!runChange(st, false, 1))
        return Result::current();
    // current_ is not cleared by a removal, so removing twice in a row ends here with NoRecordErr.
    if (sqlite3_changes(db_) == 0) {
        setError(NoRecordErr);
        return Result::current();
    }
    clearError();
    return {};
}

// Returns 0 for an empty file and for a failure alike; the current error tells them apart.
qint64 KeyedFile::records()
{
    if (!db_) {
        setError(NotOpenErr);
        return 0;
    }
    Statement st(db_, "SELECT count(*) FROM records");
    const int rc = st.step();
    if (rc != SQLITE_ROW) {
        setResultError(rc);
        return 0;
    }
    clearError();
    return st.int64(0);
}

Result KeyedFile::begin()
{
    if (!db_) {
        setError(NotOpenErr);
        return Result::current();
    }
    // Transactions do not nest: a second begin() is an error and leaves the first one running.
    if (inTransaction_) {
        setError(IsOpenErr);
        return Result::current();
    }
    // A transaction that may write waits for the page check, whose reading
    // would hold its commit off.
    if (!isReadOnly() && !finishPageCheck())
        return Result::current();
    // IMMEDIATE takes the write lock now, so a file that is busy is reported here and not at some
    // later change.
    const int rc = execute(db_, isReadOnly() ? "BEGIN" : "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) {
        setResultError(rc);
        return Result::current();
    }
    inTransaction_ = true;
    clearError();
    return {};
}

Result KeyedFile::commit()
{
    return endTransaction(true);
}

Result KeyedFile::rollback()
{
    return endTransaction(false);
}

Result KeyedFile::endTransaction(bool keep)
{
    if (!db_) {
        setError(NotOpenErr);
        return Result::current();
    }
    const int rc = execute(db_, keep ? "COMMIT" : "ROLLBACK");
    const bool failedCommit = keep && rc != SQLITE_OK;
    // Read before the rollback below replaces them.
    const QString text = failedCommit ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
    const int systemError = failedCommit ? sqlite3_system_errno(db_) : 0;
    if (failedCommit)
        execute(db_, "ROLLBACK"); // a failed commit leaves nothing half done
    inTransaction_ = false;
    // After a rollback, records that next() had gone past may be gone or changed, so its query
    // must start afresh. A successful commit leaves the reading where it was.
    if (!keep || failedCommit) {
        streaming_ = false;
        cursorStale_ = true;
    }
    setResultError(rc);
    // setResultError() took its message from the connection, whose latest call was the rollback.
    // The text saved from the commit takes its place.
    if (failedCommit && errorCode() == FileSystemErr)
        setFileError(text, QString::number(rc), storeHappened(rc, text, systemError));
    return Result::current();
}

void KeyedFile::rollbackKeepingError()
{
    // Does nothing without a transaction, so it can be called on any way out after a failure.
    if (!inTransaction_ && !streaming_)
        return;
    const SavedError saved;
    static_cast<void>(rollback()); // the failure kept is the one that counts
    saved.restore();
}

Result KeyedFile::stream()
{
    if (!db_) {
        setError(NotOpenErr);
        return Result::current();
    }
    // In a transaction of the caller's the appends are grouped already. streaming_ stays false
    // then, so flush() does not commit what the caller began.
    if (inTransaction_ || streaming_) {
        clearError();
        return {};
    }
    if (begin())
        streaming_ = true;
    return Result::current();
}

Result KeyedFile::flush()
{
    if (!db_) {
        setError(NotOpenErr);
        return Result::current();
    }
    if (!streaming_) {
        clearError();
        return {};
    }
    // Cleared before the commit, so a failure ends the bulk mode too and a later stream() begins a
    // new transaction.
    streaming_ = false;
    return commit();
}

Transaction::Transaction(KeyedFile& file) : file_(file)
{
    // When begin() fails, for one because a transaction is already running, this object owns
    // nothing and its destructor leaves the other transaction alone.
    started_ = bool(file_.begin());
}

Transaction::~Transaction()
{
    if (started_)
        file_.rollbackKeepingError();
}

Result Transaction::commit()
{
    // Also reached by a second commit(), as the first one cleared the flag.
    if (!started_) {
        setError(NotOpenErr);
        return Result::current();
    }
    // A commit that fails is rolled back by endTransaction() itself, so nothing remains for the
    // destructor to undo.
    started_ = false;
    return file_.commit();
}

} // namespace rt
