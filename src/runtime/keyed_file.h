// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/current_error.h"
#include "runtime/record_layout.h"
#include "runtime/sqlite_db.h"

#include <functional>
#include <memory>
#include <optional>
#include <QString>

namespace rt {

// Access modes: an access part OR a sharing part.
enum AccessMode : quint8
{
    ReadOnly = 0x00,
    WriteOnly = 0x01,
    ReadWrite = 0x02,
    DenyAll = 0x10,
    DenyWrite = 0x20,
    DenyRead = 0x30,
    DenyNone = 0x40,
};
inline constexpr quint8 defaultOpenMode = ReadWrite | DenyWrite; // 34

// A keyed record file: one SQLite database holding one table of records in
// insertion order, with one index per key. Record positions are the rowids,
// never reused. Every operation sets the current error (runtime numbering).
//
// A file opened for writing holds an exclusive lock on it, so a second
// opener for writing gets error 32; read-only openers are let in. Each
// operation also answers with its Result, which carries the error it set.
class KeyedFile
{
public:
    KeyedFile(const FileLayout& layout, RecordBuffer& buffer);
    ~KeyedFile();
    KeyedFile(const KeyedFile&) = delete;
    KeyedFile& operator=(const KeyedFile&) = delete;

    const FileLayout& layout() const { return layout_; }
    RecordBuffer& buffer() { return buffer_; }
    void setName(const QString& name) { name_ = name; }
    const QString& name() const { return name_; }
    bool isOpen() const { return db_ != nullptr; }
    quint8 openMode() const { return mode_; }
    bool isReadOnly() const { return (mode_ & 0x0F) == ReadOnly; }

    // Creates an empty file, replacing one of that name; leaves this file closed.
    Result create();
    // With pagesLater, the check that reads every page of a large file runs
    // on a connection of its own beside the caller's work, which may read
    // meanwhile; every change waits for it, and fails as finishPageCheck
    // does. A file of fewer pages than pagesLaterFrom is checked at the open.
    Result open(quint8 mode = defaultOpenMode, bool pagesLater = false);
    static constexpr qint64 defaultPagesLaterFrom = 4096; // 16 MB of 4 KB pages, some 30 ms
    void setPagesLaterFrom(qint64 pages) { pagesLaterFrom_ = pages; }
    // False (the file refused as damaged) when the page check of this open
    // found a fault; true when it passed or none was left to run. Waits for a
    // check still running, and answers the same until the file is closed.
    Result finishPageCheck();
    // Whether the page check of this open is still running.
    bool pageCheckRunning() const;
    // Whether this open left the page check to run beside the caller.
    bool pageCheckLater() const { return pageCheck_ != nullptr; }
    // Called on the page check's own thread as a check left to run beside
    // the caller ends, passed or not: it may only hand the news on to the
    // thread that uses the file (a queued call), and must not throw.
    // Replacing it waits for a call in progress, so that once replaced the
    // one before is never called again.
    void setPageCheckEnded(std::function<void()> ended);
    // Reads the records after the first one (the header record) in stretches
    // of positions: a large file on several threads, one stretch per `grain`
    // positions, each on a read-only connection of its own, while a read on
    // this connection keeps writers out, so that every stretch sees the same
    // file; a file in a transaction (whose changes only this connection
    // sees) in one stretch on this connection. stretches(n) is told how many
    // there are before any is read; read(stretch, db, after, last) reads the
    // positions above `after` up to `last` and answers SQLITE_DONE when it
    // ended well. False, with the first failure as the current error, when a
    // stretch failed.
    Result readInStretches(
        size_t grain, const std::function<void(int)>& stretches,
        const std::function<int(int stretch, sqlite3* db, qint64 after, qint64 last)>& read);
    // A read-only connection of its own to the open file, for reading on
    // another thread beside this one; null when the file is closed or could
    // not be reached again as the same file. Safe to call from any thread
    // while the file stays open.
    Connection openReader() const;
    // Closing always succeeds: whatever was not committed is rolled back.
    Result close();
    // Closes (which cannot fail) and keeps the current error: for leaving a
    // file, a destructor, or the way out after a failure being reported.
    void closeKeepingError();
    // Copies the file, open or closed, to a new name (replacing it, unless
    // another program holds it open for writing: 32).
    Result copy(const QString& target);
    // Rebuilds every key; works on a closed file too.
    Result build();
    // Driver option strings; answers with the driver's reply (empty when none).
    QString send(const QString& option);

    // Physical order: set() positions before the first record, next() reads
    // the following one into the buffer (error 33 after the last).
    Result set();
    Result next();
    // Reads the record at a position into the buffer (error 35 when absent).
    Result fetch(qint64 position);
    // Position of the current record: the one last read, added or rewritten.
    qint64 position() const { return current_; }

    // Adds the buffer as a new record, keys kept.
    Result add();
    // Adds the buffer as a new record without key upkeep; build() afterwards.
    Result append();
    // Rewrites the current record from the buffer.
    Result put();
    // Deletes the current record.
    Result remove();
    [[nodiscard]] qint64 records();

    Result begin();
    Result commit();
    Result rollback();
    // Rolls back a transaction under way, keeping the current error: the way
    // out of a change that failed and is being reported.
    void rollbackKeepingError();
    bool inTransaction() const { return inTransaction_; }
    // Bulk mode: many appends in one transaction, committed by flush().
    Result stream();
    Result flush();

    // For the layers above (views, purges): statements on the open file.
    sqlite3* handle() const { return db_; }
    // Marks a read in physical order as needing a fresh seek after an outside change.
    void invalidateCursor() { cursorStale_ = true; }
    // Sets the current error from a SQLite result code (OK clears it).
    void setResultError(int sqliteResult);
    // The same for a result of another connection to this file (null: one
    // that has no message of its own to add).
    void setResultError(int sqliteResult, sqlite3* connection);

    // The SQL that creates the table and each key; used by create and rebuild.
    QString tableSql() const;
    QString keySql(const KeyDef& key) const;
    static QString keyIndexName(const KeyDef& key);
    // Loads the buffer from a statement whose column 0 holds the position and
    // column `first` the first field; false with the error set (a damaged
    // record) when a value does not fit its field, which is then cleared.
    Result loadBuffer(const Statement& st, int first);
    // The first field whose value in those columns no field of its kind
    // holds, as loadBuffer finds it; -1 when every value fits. Safe on any
    // thread.
    int unfitField(sqlite3_stmt* st, int first) const;
    // Sets the error loadBuffer sets for such a record; always a failure.
    Result damagedRecord(qint64 position, int field);
    // Binds the buffer's fields to parameters first, first + 1, ...
    void bindBuffer(Statement& st, int first) const;

private:
    // Opens the named file after every check but, when asked, that of its keys.
    Result openChecked(quint8 mode, bool checkKeys, bool pagesLater = false);
    // The header read from the open descriptor; journalled: a journal or log
    // must be worked back into the file first.
    bool checkHeader(int fd, const QString& path, bool& journalled, int& error) const;
    // Only the program's own table and, when checkKeys, all its keys as made.
    Result checkSchema(bool checkKeys);
    // Positions within 32 bits and, unless pagesLater, every page sound.
    Result checkContent(bool pagesLater);
    // Sets the error for a file refused by these checks, with why in plain
    // words; always a failure.
    Result refuse(int result, const QString& why);
    // Rolls back a journal a stopped writer left, for a reader's sake.
    bool recover(const QString& path);
    Result insert(bool keepKeys);
    // Commits (keep) or rolls back the transaction under way.
    Result endTransaction(bool keep);
    // Checks shared by every change; needsCurrent: one that acts on the current record.
    bool prepareChange(bool needsCurrent);
    // Runs a change statement with the buffer's fields bound from parameter 1
    // and/or the current position at positionParam (0: none).
    bool runChange(Statement& st, bool bindFields, int positionParam);
    bool dropKeys();
    bool createKeys();
    Statement& cached(std::unique_ptr<Statement>& slot, const QByteArray& sql);
    void resetStatements();

    const FileLayout& layout_;
    RecordBuffer& buffer_;
    QString name_;
    QByteArray path_; // of the open file, as the store takes it
    sqlite3* db_ = nullptr;
    int lockFd_ = -1;
    quint8 mode_ = 0;
    qint64 current_ = 0;
    qint64 lastRead_ = 0;
    bool cursorStale_ = true;
    bool cursorDone_ = false;
    bool inTransaction_ = false;
    bool streaming_ = false;
    bool keysDropped_ = false;
    struct PageCheck;
    std::unique_ptr<PageCheck> pageCheck_;
    struct PageCheckNotice;
    std::shared_ptr<PageCheckNotice> pageCheckNotice_;
    qint64 pagesLaterFrom_ = defaultPagesLaterFrom;

    // The statements' texts, made once: the layout never changes.
    QByteArray nextSql_, fetchSql_, insertSql_, updateSql_;
    std::unique_ptr<Statement> nextStmt_, fetchStmt_, insertStmt_, updateStmt_, deleteStmt_;
};

// A transaction on an open file that rolls back unless committed, so that
// every way out of a multi-statement change leaves nothing half done. The
// current error is kept through the rollback.
class Transaction
{
public:
    explicit Transaction(KeyedFile& file);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // False with the error set when the transaction could not begin.
    bool started() const { return started_; }
    // False with the error set when the commit failed (nothing was kept).
    Result commit();

private:
    KeyedFile& file_;
    bool started_ = false;
};

} // namespace rt
