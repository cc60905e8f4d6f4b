// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/sqlite_db.h"

#include <cstring>
#include <utility>

namespace rt {

// Wraps SQLite's C interface so that a prepared statement has one owner, which finalizes it. A
// caller prepares, checks isValid(), binds values, steps and reads columns, then calls reset()
// before running it again. A failed prepare leaves a null handle and keeps the result code for
// prepareResult().
Statement::Statement(sqlite3* db, const char* sql)
{
    prepareResult_ = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (prepareResult_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), prepareResult_(other.prepareResult_)
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // The handle held so far must be finalized before it is replaced, or it would leak. The
        // self-assignment test keeps this from destroying the handle that is to stay.
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        prepareResult_ = other.prepareResult_;
    }
    return *this;
}

void Statement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(stmt_, index, value);
}

void Statement::bind(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because `utf8` is gone when this
    // method returns.
    sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(stmt_, index);
}

int Statement::step()
{
    return sqlite3_step(stmt_);
}

void Statement::reset()
{
    // Resetting alone keeps the old bindings. Clearing them too makes a parameter that is not
    // bound again NULL instead of the previous run's value.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

QString Statement::text(int column) const
{
    // The text is fetched before its size because the fetch may convert the value to UTF-8, and
    // the byte count must be that of the converted form. An SQL NULL gives a null string.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? utf8Text(data, size) : QString();
}

QString utf8Text(const char* data, qsizetype size)
{
    static constexpr char mark[] = "\xEF\xBB\xBF";
    if (size < 3 || std::memcmp(data, mark, 3) != 0)
        return QString::fromUtf8(data, size);
    QString marks;
    // All leading marks are taken off here, so fromUtf8 finds none to drop: two marks and "a" are
    // 7 bytes, of which 1 is left to decode.
    for (; size >= 3 && std::memcmp(data, mark, 3) == 0; data += 3, size -= 3)
        marks += QChar(QChar::ByteOrderMark);
    return marks + QString::fromUtf8(data, size);
}

int execute(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

int oneSnapshot(sqlite3* db, bool& shared)
{
    shared = false;
    Statement mode(db, "PRAGMA journal_mode");
    const int rc = mode.step();
    if (rc != SQLITE_ROW)
        return rc;
    shared = mode.text(0).compare(u"wal", Qt::CaseInsensitive) != 0;
    return SQLITE_OK;
}

} // namespace rt
