// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/csv_export.h"

#include "runtime/current_error.h"
#include "runtime/interaction.h"

// Turns a stored collection into delimited lines, one for each turn, through a scan made on the
// first turn. The end of the data settles the page check, flushes and closes the new file, and
// then gives it its final name. A failed turn leaves through closeFiles(), which drops the part
// file.
void CsvExport::ASSIGNRECORD()
{
    CSV.clear();
    copyExchanged(CSV, IN);
}

void CsvExport::formatExchanged(const rt::StoredRecord& record, std::string& out)
{
    // Built once, on the first call, and only read afterwards, so threads can share it. A flag is
    // true where ASSIGNRECORD would leave the field blank.
    static const std::vector<bool> blank = [] {
        std::vector<bool> b(exchangeLayout().fields.size());
        for (const FieldDescription& f : recordFields)
            b[size_t(f.field)] = !f.exchanged;
        return b;
    }();
    rt::DelimitedFile::formatStored(exchangeLayout(), record, blank, out);
}

bool CsvExport::openSource()
{
    return step(TESSARY1.open(sourceMode, true), ConvertStep::OpenSource);
}

ConvertTurn CsvExport::convertNext()
{
    if (!scan_)
        scan_ = std::make_unique<rt::RecordScan>(TESSARY1, &CsvExport::formatExchanged);
    std::string_view line;
    const rt::Result read = scan_->next(line);
    if (read.code() == rt::NoRecordErr) {
        scan_.reset();
        // This comes before finish(): a damaged page has to fail the run while the part file can
        // still be dropped.
        if (!step(TESSARY1.finishPageCheck(), ConvertStep::Read))
            return fail();
        if (!step(TESSARY1.flush(), ConvertStep::Finish) ||
            !step(FILMCSV.flush(), ConvertStep::Finish) ||
            !step(FILMCSV.close(), ConvertStep::Finish) || !finish()) {
            return fail();
        }
        TESSARY1.closeKeepingError();
        return ConvertTurn::Finished;
    }
    if (!step(read, ConvertStep::Read)) {
        return fail();
    }
    if (beepEachRecord)
        rt::beep(rt::Beep::Exclamation);
    if (!step(FILMCSV.appendLine(line), ConvertStep::Append)) {
        return fail();
    }
    ++COUNT;
    return ConvertTurn::Converted;
}

void CsvExport::closeFiles()
{
    // Saved first, because the closes below can clear or replace the error.
    const rt::SavedError saved;
    scan_.reset(); // before the file it reads closes
    // Its part file is abandoned below: a last write that failed loses nothing kept.
    static_cast<void>(FILMCSV.close());
    TESSARY1.closeKeepingError();
    abandon();
    if (saved.code() != rt::NoError)
        saved.restore();
}
