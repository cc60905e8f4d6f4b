// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/conversion.h"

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

    // One turn of the conversion: read a record, append it as a line. At the end of
    // the data both files are flushed and closed.
    ConvertTurn convertNext();
    // Closes both files and removes an unfinished new file; the current
    // error stays as it was when there was one.
    void closeFiles();

    // Collection record to exchange record.
    void ASSIGNRECORD();
};
