#pragma once

#include "data/record.h"
#include "exchange/exchange_file.h"
#include "runtime/delimited_file.h"
#include "runtime/keyed_file.h"

#include <functional>

// The converter core of TOCSV: every record of a collection file, in
// physical order and the header record first, written as one line of a new
// exchange file. The steps are methods so that the window procedure can run
// its converter check after each; run() does them all. Every step sets the
// current error and answers whether it succeeded.
class CsvExport
{
public:
    CsvExport();
    ~CsvExport();
    CsvExport(const CsvExport&) = delete;
    CsvExport& operator=(const CsvExport&) = delete;

    Record IN;  // TESSARY1's buffer
    Record CSV; // FILMCSV's buffer
    rt::KeyedFile TESSARY1;
    rt::DelimitedFile FILMCSV;
    qint32 COUNT = 0;
    // The collection is only read, and shared, so that the file the main
    // window holds open can be exported.
    quint8 sourceMode = rt::ReadOnly | rt::DenyNone;
    // The exclamation beep once for every record, as the menu command sounds it.
    bool beepEachRecord = false;

    // Step 1: both buffers cleared, nothing counted.
    void clear();
    // Step 3: FILM1FILE is the chosen collection, CSVFILE the exchange file to make.
    void setFiles(const QString& source, const QString& target);
    const QString& CSVFILE() const { return FILMCSV.name(); }
    const QString& FILM1FILE() const { return TESSARY1.name(); }
    // Step 4.
    bool openSource();
    // Step 5: positions the collection and creates (empties) the exchange file.
    bool createTarget();
    // Step 6.
    bool openTarget();
    // Step 7: bulk mode for both files.
    bool startBulk();
    // One turn of step 8: read a record, append it as a line. At the end of
    // the data both files are flushed and closed.
    ConvertTurn convertNext();
    // Closes both files, keeping the lines written; the current error stays
    // as it was when there was one.
    void closeFiles();
    ConvertStep failedStep() const { return failed_; }

    // Collection record to exchange record.
    void ASSIGNRECORD();

    // Steps 1 and 3 to 8 in one go; `progress` hears COUNT after every record.
    // Both files are closed afterwards; on failure the error is left current.
    ConvertResult run(const QString& source, const QString& target,
                      const std::function<void(qint32)>& progress = {});

private:
    bool step(ConvertStep which);

    ConvertStep failed_ = ConvertStep::None;
};
