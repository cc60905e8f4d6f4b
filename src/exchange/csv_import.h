// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/conversion.h"

#include <vector>

// The converter core of FROMCSV: an exchange file read into a new collection
// file, every line a record in order. The steps are methods so that the
// window procedure can run its converter check after each.
class CsvImport : public Conversion<CsvImport>
{
public:
    CsvImport() = default;
    ~CsvImport() { closeFiles(); }

    // How the exchange file is opened (default read/write, deny write).
    quint8 sourceMode = rt::defaultOpenMode;

    rt::DelimitedFile& source() { return FILMCSV; }
    rt::KeyedFile& target() { return TESSARY1; }

    // One turn of step 8: read a line, append it as a record. At the end of
    // the data the collection is flushed, its keys built and both files closed.
    // Running out of memory is a failed turn like any other: the new file
    // is removed.
    ConvertTurn convertNext();
    // Closes both files and removes an unfinished new file; the current
    // error stays as it was when there was one.
    void closeFiles();

    // Exchange record to collection record; a record that carries neither
    // key but a title gets its keys built as a save builds them.
    void ASSIGNRECORD();

    // Values the reads could not take as they stood (amounts beyond seven
    // digits, read as zero); empties the list.
    std::vector<rt::ReadIssue> takeIssues() { return FILMCSV.takeIssues(); }
    // Lines that end in a carriage return alone in a file that holds line
    // feeds too: each was read as part of the record around it.
    qint64 unsplitLines() const { return FILMCSV.unsplitLines(); }

private:
    ConvertTurn convertOne();
};
