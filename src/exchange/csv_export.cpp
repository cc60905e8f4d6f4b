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
    const bool read = TESSARY1.next();
    if (!read && rt::errorCode() == rt::NoRecordErr) {
        if (step(TESSARY1.flush(), ConvertStep::Finish))
            FILMCSV.flush();
        if (step(ConvertStep::Finish))
            FILMCSV.close();
        if (!step(ConvertStep::Finish) || !finish()) {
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
    FILMCSV.append();
    if (!step(ConvertStep::Append)) {
        return fail();
    }
    ++COUNT;
    return ConvertTurn::Converted;
}

void CsvExport::closeFiles()
{
    const rt::SavedError saved;
    FILMCSV.close();
    TESSARY1.closeKeepingError();
    abandon();
    if (saved.code() != rt::NoError)
        saved.restore();
}
