// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/csv_export.h"

#include "runtime/current_error.h"
#include "runtime/interaction.h"

void CsvExport::ASSIGNRECORD()
{
    CSV.clear();
    CSV.TITLE = IN.TITLE;
    CSV.LENDDATE = IN.LENDDATE;
    CSV.BUYPRICE = IN.BUYPRICE;
    CSV.CATEGORY = IN.CATEGORY;
    CSV.ARTIST = IN.ARTIST;
    CSV.LENTTO = IN.LENTTO;
    CSV.LOCATION = IN.LOCATION;
    CSV.LENGTH = IN.LENGTH;
    CSV.MEDIA = IN.MEDIA;
    CSV.VALUE = IN.VALUE;
    CSV.LABEL = IN.LABEL;
    CSV.COPYDATE = IN.COPYDATE;
    CSV.ENGINEER = IN.ENGINEER;
    CSV.CUSTOM1 = IN.CUSTOM1;
    CSV.PRODUCER = IN.PRODUCER;
    CSV.CUSTOM2 = IN.CUSTOM2;
    CSV.CONDITION = IN.CONDITION;
    CSV.GRAPHICFILE = IN.GRAPHICFILE;
    CSV.DELETED = IN.DELETED;
    CSV.CREATEDDATE = IN.CREATEDDATE;
    CSV.CREATEDTIME = IN.CREATEDTIME;
    CSV.CHANGEDDATE = IN.CHANGEDDATE;
    CSV.CHANGEDTIME = IN.CHANGEDTIME;
    CSV.ARTISTKEY = IN.ARTISTKEY;
    CSV.TITLEKEY = IN.TITLEKEY;
    CSV.CONTENTS = IN.CONTENTS;
    CSV.RATING = IN.RATING;
    CSV.SONGS = IN.SONGS;
    // GIVENTO, DATEGIVEN and LISTBYSTARS go out empty, empty and 0.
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
