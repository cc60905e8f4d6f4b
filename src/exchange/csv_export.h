// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/conversion.h"
#include "runtime/record_scan.h"

#include <memory>
#include <string>

// The converter core of TOCSV: every record of a collection file, in
// physical order and the header record first, written as one line of a new
// exchange file. The steps are methods so that the window procedure can run
// its converter check after each.
class CsvExport : public Conversion<CsvExport>
{
public:
    CsvExport() = default;
    ~CsvExport() { closeFiles(); }

    // The collection is only read, and shared, so that the file the main
    // window holds open can be exported.
    quint8 sourceMode = rt::ReadOnly | rt::DenyNone;
    // The exclamation beep once for every record, as the menu command sounds it.
    bool beepEachRecord = false;

    rt::KeyedFile& source() { return TESSARY1; }
    rt::DelimitedFile& target() { return FILMCSV; }

    // Opens the chosen file in the source mode. The check of every page of a
    // large file runs beside the conversion, which fails at its end, with
    // nothing made, when the check found a damaged page.
    bool openSource();
    // One turn of the conversion: read a record, append it as a line. At the end of
    // the data both files are flushed and closed.
    ConvertTurn convertNext();
    // Closes both files and removes an unfinished new file; the current
    // error stays as it was when there was one.
    void closeFiles();

    // Collection record to exchange record.
    void ASSIGNRECORD();
    // A stored collection record as the line its ASSIGNRECORD makes. Safe on
    // any thread.
    static void formatExchanged(const rt::StoredRecord& record, std::string& out);

private:
    // The records are read through it rather than the buffer IN: their texts
    // go to the new file as stored, a large file read on several threads.
    std::unique_ptr<rt::RecordScan> scan_;
};
