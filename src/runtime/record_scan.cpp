// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/record_scan.h"

#include "runtime/parallel.h"

#include <algorithm>
#include <system_error>

namespace rt {
namespace {

// About 600 KB of exchange lines: large enough that a thread seldom waits
// for another, small enough that the stretches read ahead stay a few MB.
constexpr qint64 defaultStretchPositions = 1024;
// Each scan copies this into its own positions_ when it starts, so a change affects only scans
// started afterwards.
qint64 stretchPositions = defaultStretchPositions;

} // namespace

// A slot changes hands: a reading thread fills it while `filled` is false, and the caller reads it
// once `filled` is true.
struct RecordScan::Stretch
{
    std::string bytes;
    // With ends {5, 9} the first record is bytes 0 to 4 and the second bytes 5 to 8.
    std::vector<size_t> ends; // of each record's bytes
    // How the read ended after those records: SQLITE_DONE, a store error on
    // `db`, or a damaged record at `position` (`field` not -1).
    int result = SQLITE_DONE;
    sqlite3* db = nullptr;
    qint64 position = 0;
    int field = -1;
    // Which stretch the slot holds once filled.
    qint64 index = -1;
    bool filled = false;

    // A damaged record leaves `result` at SQLITE_DONE, so `field` has to be tested as well.
    bool failed() const { return result != SQLITE_DONE || field >= 0; }
};

void RecordScan::setStretchPositions(qint64 positions)
{
    stretchPositions = positions > 0 ? positions : defaultStretchPositions;
}

RecordScan::RecordScan(KeyedFile& file, Format format) : file_(file), format_(std::move(format))
{
    QByteArray columns;
    // The position is column 0, so field n is column n + 1, as StoredRecord expects. Quotes within
    // a name are doubled to keep it one identifier.
    for (const FieldDef& f : file_.layout().fields)
        columns += ", \"" + f.name.toUtf8().replace('"', "\"\"") + '"';
    sql_ = "SELECT pos" + columns + " FROM records WHERE pos > ?1 AND pos <= ?2 ORDER BY pos";
}

RecordScan::~RecordScan()
{
    stopThreads();
    // Before the held read ends.
    ownStatement_.reset();
}

Result RecordScan::start()
{
    started_ = true;
    sqlite3* db = file_.handle();
    if (!db) {
        setError(NotOpenErr);
        return Result::current();
    }
    // Under way until the scan ends, this statement holds the read.
    held_ = Statement(db, "SELECT (SELECT min(pos) FROM records), (SELECT max(pos) FROM records)");
    const int rc = held_.isValid() ? held_.step() : held_.prepareResult();
    if (rc != SQLITE_ROW) {
        file_.setResultError(rc);
        return Result::current();
    }
    positions_ = stretchPositions;
    // An empty table gives nulls here; stretches_ then stays 0 and next() answers NoRecordErr.
    if (!held_.isNull(0)) {
        after_ = held_.int64(0) - 1;
        last_ = held_.int64(1);
        // Rounded up: positions 1 to 2500 in stretches of 1024 give (2500 + 1023) / 1024 = 3, the
        // last one short.
        stretches_ = (last_ - after_ + positions_ - 1) / positions_;
    }
    // Changes of a write transaction are seen by this connection alone.
    bool shared = false;
    if (sqlite3_txn_state(db, "main") != SQLITE_TXN_WRITE)
        oneSnapshot(db, shared); // when the mode cannot be had, one thread reads
    const int threads = shared ? partsFor(size_t(stretches_), 2) : 1;
    for (int part = 0; threads > 1 && part < threads; ++part) {
        Connection reader = file_.openReader();
        if (!reader)
            break;
        connections_.push_back(std::move(reader));
    }
    // Reading on threads needs every connection asked for; with fewer, the scan falls back to the
    // file's own connection below.
    if (int(connections_.size()) == threads && threads > 1) {
        threadCount_ = threads;
        // Two slots a thread let it fill its next stretch while the one before still waits for the
        // caller.
        for (int part = 0; part < 2 * threads; ++part)
            slots_.push_back(std::make_unique<Stretch>());
        try {
            for (qint64 part = 0; part < threadCount_; ++part)
                threads_.emplace_back(&RecordScan::work, this, part,
                                      connections_[size_t(part)].get());
        } catch (const std::system_error&) {
            stopThreads();
        }
    }
    if (threads_.empty()) {
        connections_.clear();
        slots_.clear();
        own_ = std::make_unique<Stretch>();
        ownStatement_ = std::make_unique<Statement>(db, sql_.constData());
    }
    clearError();
    return {};
}

void RecordScan::read(sqlite3* db, Statement& st, qint64 index, Stretch& into) const
{
    into.bytes.clear();
    into.ends.clear();
    into.result = SQLITE_DONE;
    into.db = db;
    into.field = -1;
    if (!st.isValid()) {
        into.result = st.prepareResult();
        return;
    }
    // The lower bound is exclusive and the upper inclusive, so neighbours share a bound without
    // reading a record twice: with after_ 0, stretch 1 covers 1025 to 2048.
    const qint64 after = after_ + index * positions_;
    st.reset();
    st.bind(1, after);
    st.bind(2, std::min(last_, after + positions_));
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        into.field = file_.unfitField(st.handle(), 1);
        if (into.field >= 0) {
            into.position = st.int64(0);
            st.reset();
            return;
        }
        format_(StoredRecord(st.handle()), into.bytes);
        into.ends.push_back(into.bytes.size());
        // Cut short only when the threads are being stopped, and then nobody reads the stretch.
        if (stopping_.load(std::memory_order_relaxed))
            break;
    }
    // A failed step's message stays on the connection for the report.
    into.result = rc == SQLITE_ROW ? SQLITE_DONE : rc;
    if (rc == SQLITE_DONE)
        st.reset();
}

void RecordScan::work(qint64 part, sqlite3* db)
{
    // One read transaction for all of this thread's stretches.
    const int begun = execute(db, "BEGIN");
    Statement st(db, sql_.constData());
    // With three threads, thread 1 takes stretches 1, 4, 7 and so on.
    for (qint64 index = part; index < stretches_; index += threadCount_) {
        Stretch* slot = nullptr;
        {
            std::unique_lock lock(guard_);
            // With six slots and done_ at 0, stretches 0 to 5 may be filled; stretch 6 shares slot
            // 0 and waits until done_ is 1.
            freed_.wait(lock, [&] { return stopping_ || index < done_ + qint64(slots_.size()); });
            if (stopping_)
                return;
            slot = slots_[size_t(index % qint64(slots_.size()))].get();
        }
        try {
            if (begun == SQLITE_OK) {
                read(db, st, index, *slot);
            } else {
                // The failure travels in the slot, so the caller meets it in its turn, after the
                // records of earlier stretches.
                slot->bytes.clear();
                slot->ends.clear();
                slot->result = begun;
                slot->db = db;
            }
        } catch (...) {
            // An exception leaving the thread's function would end the process, so it is handed
            // over as a failed stretch.
            slot->bytes.clear();
            slot->ends.clear();
            slot->result = SQLITE_NOMEM;
            slot->db = nullptr;
        }
        // Taken before the slot is published, since from then on the caller may release it.
        const bool failed = slot->failed();
        {
            const std::lock_guard lock(guard_);
            slot->index = index;
            slot->filled = true;
        }
        filled_.notify_all();
        if (failed)
            return; // a failed step's message stays on the connection
    }
}

Result RecordScan::next(std::string_view& bytes)
{
    if (!started_ && !start()) {
        started_ = false; // tried again, and failing alike, by the next call
        return Result::current();
    }
    // A stretch without records, where positions have a gap, is passed over by going round again.
    for (;;) {
        if (!at_) {
            if (current_ >= stretches_) {
                setError(NoRecordErr);
                return Result::current();
            }
            if (own_) {
                read(file_.handle(), *ownStatement_, current_, *own_);
                at_ = own_.get();
            } else {
                Stretch* slot = slots_[size_t(current_ % qint64(slots_.size()))].get();
                std::unique_lock lock(guard_);
                filled_.wait(lock, [&] { return slot->filled && slot->index == current_; });
                at_ = slot;
            }
            line_ = 0;
        }
        if (line_ < at_->ends.size()) {
            const size_t from = line_ > 0 ? at_->ends[line_ - 1] : 0;
            // The view points into the stretch's buffer, which is released or refilled only by a
            // later call.
            bytes = std::string_view(at_->bytes).substr(from, at_->ends[line_] - from);
            ++line_;
            clearError();
            return {};
        }
        // at_ stays where it is, so further calls report the same failure.
        if (at_->failed())
            return failure(*at_);
        if (!own_) {
            {
                const std::lock_guard lock(guard_);
                at_->filled = false;
                ++done_;
            }
            freed_.notify_all();
        }
        at_ = nullptr;
        ++current_;
    }
}

Result RecordScan::failure(const Stretch& stretch)
{
    if (stretch.field >= 0)
        return file_.damagedRecord(stretch.position, stretch.field);
    file_.setResultError(stretch.result, stretch.db);
    return Result::current();
}

void RecordScan::stopThreads()
{
    {
        const std::lock_guard lock(guard_);
        // Set under the lock, so that a thread between testing the flag and going to sleep cannot
        // miss the wake-up.
        stopping_ = true;
    }
    freed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
    connections_.clear();
    slots_.clear();
    at_ = nullptr;
    // start() may go on to read on the file's own connection after this, and read() would stop
    // after one record if the flag stayed set.
    stopping_ = false;
}

} // namespace rt
