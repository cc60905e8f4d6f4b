// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/csv_export.h"

#include "runtime/current_error.h"
#include "runtime/interaction.h"

void CsvExport::ASSIGNRECORD()
{
    CSV.clear();
    copyExchanged(CSV, IN);
}

ConvertTurn CsvExport::convertNext()
{
    const rt::Result read = TESSARY1.next();
    if (read.code() == rt::NoRecordErr) {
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
    ASSIGNRECORD();
    if (!step(FILMCSV.append(), ConvertStep::Append)) {
        return fail();
    }
    ++COUNT;
    return ConvertTurn::Converted;
}

void CsvExport::closeFiles()
{
    const rt::SavedError saved;
    // Its part file is abandoned below: a last write that failed loses nothing kept.
    static_cast<void>(FILMCSV.close());
    TESSARY1.closeKeepingError();
    abandon();
    if (saved.code() != rt::NoError)
        saved.restore();
}
