// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <QString>
#include <sqlite3.h>

namespace rt {

// A connection that closes itself.
struct ConnectionClose
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionClose>;

// A prepared statement that finalizes itself. Values are bound by position
// (1-based) and read by column (0-based), as SQLite counts.
class Statement
{
public:
    Statement() = default;
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return stmt_ != nullptr; }
    int prepareResult() const { return prepareResult_; }
    sqlite3_stmt* handle() const { return stmt_; }

    void bind(int index, qint64 value);
    void bind(int index, const QString& text);
    void bindNull(int index);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    void reset();

    qint64 int64(int column) const { return sqlite3_column_int64(stmt_, column); }
    QString text(int column) const;
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepareResult_ = SQLITE_OK;
};

// UTF-8 bytes as text, every character kept: QString::fromUtf8 would drop a
// leading byte order mark, which in a stored or exchanged value is data.
QString utf8Text(const char* data, qsizetype size);

// Runs one or more statements without results; returns the SQLite result code.
int execute(sqlite3* db, const char* sql);

// Whether a read on `db` keeps every other connection to its file on the
// same snapshot: only in a rollback-journal mode, where its shared lock keeps
// any writer from committing; under a write-ahead log each connection would
// take one of its own. SQLITE_OK, or the result code of asking the mode.
int oneSnapshot(sqlite3* db, bool& shared);

} // namespace rt
