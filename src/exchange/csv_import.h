#pragma once

#include "data/record.h"
#include "exchange/exchange_file.h"
#include "runtime/delimited_file.h"
#include "runtime/keyed_file.h"

#include <functional>
#include <vector>

// The converter core of FROMCSV: an exchange file read into a new collection
// file, every line a record in order. The steps are methods so that the
// window procedure can run its converter check after each; run() does them
// all. Every step sets the current error and answers whether it succeeded.
class CsvImport
{
public:
    CsvImport();
    ~CsvImport();
    CsvImport(const CsvImport&) = delete;
    CsvImport& operator=(const CsvImport&) = delete;

    Record IN;  // TESSARY1's buffer
    Record CSV; // FILMCSV's buffer
    rt::KeyedFile TESSARY1;
    rt::DelimitedFile FILMCSV;
    qint32 COUNT = 0;
    // How the exchange file is opened (default read/write, deny write).
    quint8 sourceMode = rt::defaultOpenMode;

    // Step 1: both buffers cleared, nothing counted.
    void clear();
    // Step 3: CSVFILE is the chosen file, FILM1FILE the collection to make.
    void setFiles(const QString& source, const QString& target);
    const QString& CSVFILE() const { return FILMCSV.name(); }
    const QString& FILM1FILE() const { return TESSARY1.name(); }
    // Step 4.
    bool openSource();
    // Step 5: positions the exchange file and creates the collection file.
    bool createTarget();
    // Step 6.
    bool openTarget();
    // Step 7: bulk mode for both files.
    bool startBulk();
    // One turn of step 8: read a line, append it as a record. At the end of
    // the data the collection is flushed, its keys built and both files closed.
    ConvertTurn convertNext();
    // Closes both files, keeping what was appended; the current error stays
    // as it was when there was one.
    void closeFiles();
    // The step that failed last (None after a clean run).
    ConvertStep failedStep() const { return failed_; }

    // Exchange record to collection record.
    void ASSIGNRECORD();

    // Steps 1 and 3 to 8 in one go; `progress` hears COUNT after every record.
    // Both files are closed afterwards; on failure the error is left current.
    ConvertResult run(const QString& source, const QString& target,
                      const std::function<void(qint32)>& progress = {});

    // Values the reads could not take as they stood (amounts beyond seven
    // digits, read as zero); empties the list.
    std::vector<rt::ReadIssue> takeIssues() { return FILMCSV.takeIssues(); }

private:
    bool step(ConvertStep which);

    ConvertStep failed_ = ConvertStep::None;
};
