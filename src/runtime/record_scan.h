// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/current_error.h"
#include "runtime/keyed_file.h"
#include "runtime/sqlite_db.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace rt {

// One record of a keyed file as the store hands it over: a text's stored
// UTF-8 bytes and a number as stored, field by field in layout order. Valid
// only while the call it is given to lasts.
class StoredRecord
{
public:
    explicit StoredRecord(sqlite3_stmt* row) : row_(row) {}

    qint64 position() const { return sqlite3_column_int64(row_, 0); }
    std::string_view bytes(int field) const
    {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(row_, field + 1));
        return data ? std::string_view(data, size_t(sqlite3_column_bytes(row_, field + 1)))
                    : std::string_view();
    }
    qint64 number(int field) const { return sqlite3_column_int64(row_, field + 1); }

private:
    sqlite3_stmt* row_; // column 0 the position, then the fields
};

// Every record of an open keyed file in physical order, the header record
// first, each turned into bytes by `format` (a line of an exchange file), and
// handed to the caller one record at a time. A large file is read on several
// threads, in stretches of positions dealt out in turn, each thread on a
// read-only connection of its own, while a read on the file's connection
// keeps writers out so that every stretch sees the same file; a few
// stretches are read ahead of the caller, never more, so that memory stays
// the same at any size. A small file, or one in a write transaction or under
// a write-ahead log, is read on the file's own connection as the caller asks.
//
// `format` runs on the reading threads: it may only use what it is given and
// what does not change meanwhile. The file must stay open, and is not to be
// used otherwise, until the scan is destroyed.
class RecordScan
{
public:
    using Format = std::function<void(const StoredRecord& record, std::string& out)>;

    RecordScan(KeyedFile& file, Format format);
    ~RecordScan();
    RecordScan(const RecordScan&) = delete;
    RecordScan& operator=(const RecordScan&) = delete;

    // The next record's bytes, valid until the next call: NoRecordErr after
    // the last record, and a failure to read a record (a damaged one, a
    // store error) as the error its read in order would set, once every
    // record before it has been handed over.
    Result next(std::string_view& bytes);

    // For tests: the positions in a stretch (0: the usual number).
    static void setStretchPositions(qint64 positions);

private:
    struct Stretch;

    Result start();
    // Reads stretch `index` into `into` on a connection.
    void read(sqlite3* db, Statement& st, qint64 index, Stretch& into) const;
    void work(qint64 part, sqlite3* db);
    Result failure(const Stretch& stretch);
    // Ends the reading threads and closes their connections.
    void stopThreads();

    KeyedFile& file_;
    Format format_;
    QByteArray sql_;
    bool started_ = false;
    Statement held_;       // under way while the scan lasts: it holds the read
    qint64 after_ = 0;     // the position before the first record
    qint64 last_ = 0;      // the last position
    qint64 stretches_ = 0; // how many stretches of positions there are
    qint64 positions_ = 0; // in a stretch

    // The stretch being handed over, and where in it.
    qint64 current_ = 0;
    size_t line_ = 0;
    Stretch* at_ = nullptr;

    // Reading on the file's own connection.
    std::unique_ptr<Stretch> own_;
    std::unique_ptr<Statement> ownStatement_;

    // Reading on threads: stretch i goes to thread i % threads and to slot
    // i % slots, which it may fill once the caller is past stretch i - slots.
    std::vector<std::unique_ptr<Stretch>> slots_;
    qint64 threadCount_ = 0;
    std::vector<std::thread> threads_;
    std::vector<Connection> connections_; // kept for a failure's message
    std::mutex guard_;                    // over the slots' state and done_
    std::condition_variable filled_, freed_;
    qint64 done_ = 0; // stretches the caller is past
    std::atomic<bool> stopping_{false};
};

} // namespace rt
