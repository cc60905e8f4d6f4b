// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/report_filter.h"
#include "runtime/keyed_file.h"
#include "runtime/sqlite_db.h"

#include <memory>
#include <QString>

namespace rpt {

// The records of a keyed file in the order of one of its keys, restricted by
// a filter. Conditions the store decides exactly go into the statement with
// their values bound; the others are tested on each record read. Like the
// key it follows, the view leaves out records whose key fields are all blank.
// Every operation sets the current error and answers with its Result.
class ProcessView
{
public:
    enum Records
    {
        AllRecords,
        // The file as the window's open leaves it: the records its purge
        // deletes (after the first, those flagged or with a blank title) are
        // left out, and the file itself is not changed.
        AsOpened
    };

    explicit ProcessView(rt::KeyedFile& file, Records records = AllRecords)
        : file_(file), records_(records)
    {
    }
    virtual ~ProcessView();
    ProcessView(const ProcessView&) = delete;
    ProcessView& operator=(const ProcessView&) = delete;

    // A key of the file by name; empty: physical order, no record left out.
    // An unknown name is refused (error 30) and leaves physical order.
    rt::Result setOrder(const QString& keyName);
    // Cannot fail: the current error is cleared.
    void setFilter(const Filter& filter);
    rt::Result open();
    // Reads the next accepted record into the file's buffer; error 33 after
    // the last.
    virtual rt::Result next();
    // Cannot fail; the current error stays as it was.
    void close();

    // The statement the view runs, for reading (values appear as ?N).
    QString sql() const;

private:
    rt::KeyedFile& file_;
    Records records_;
    const rt::KeyDef* key_ = nullptr;
    Filter filter_;
    std::vector<Condition> checked_; // tested on the record
    std::unique_ptr<rt::Statement> statement_;
};

} // namespace rpt
