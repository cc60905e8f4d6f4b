// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/csv_import.h"

#include "runtime/current_error.h"

#include <new>

void CsvImport::ASSIGNRECORD()
{
    IN.clear();
    copyExchanged(IN, CSV);
    // A file made by hand or by another program may leave the keys out; an
    // entry without them would never be listed. Stored keys stay as they are.
    if (IN.TITLEKEY.isBlank() && IN.ARTISTKEY.isBlank() && !IN.TITLE.isBlank())
        BUILDKEYS(IN);
}

namespace {

void tooLargeToConvert()
{
    rt::setFileError(QStringLiteral("The file is too large to convert: there is not enough "
                                    "memory for it"),
                     QStringLiteral("ENOMEM"));
}

// The reader's code and the store's for memory that ran out.
bool outOfMemory()
{
    const QString code = rt::fileErrorCode();
    return rt::errorCode() == rt::FileSystemErr &&
           (code == u"ENOMEM" || code == u"7" || code == u"3082");
}

} // namespace

ConvertTurn CsvImport::convertNext()
{
    try {
        const ConvertTurn turn = convertOne();
        if (turn == ConvertTurn::Failed && outOfMemory())
            tooLargeToConvert();
        return turn;
    } catch (const std::bad_alloc&) {
        tooLargeToConvert();
        step(ConvertStep::Read);
        return fail();
    }
}

ConvertTurn CsvImport::convertOne()
{
    const rt::Result read = FILMCSV.next();
    if (read.code() == rt::NoRecordErr) {
        // The keys are built only from a source read to its end.
        if (!step(TESSARY1.flush(), ConvertStep::Finish) ||
            !step(FILMCSV.flush(), ConvertStep::Finish) ||
            !step(TESSARY1.build(), ConvertStep::Finish) ||
            !step(TESSARY1.close(), ConvertStep::Finish) ||
            !step(FILMCSV.close(), ConvertStep::Finish) || !finish()) {
            return fail();
        }
        return ConvertTurn::Finished;
    }
    if (!step(read, ConvertStep::Read)) {
        return fail();
    }
    ASSIGNRECORD();
    if (!step(TESSARY1.append(), ConvertStep::Append)) {
        return fail();
    }
    ++COUNT;
    return ConvertTurn::Converted;
}

void CsvImport::closeFiles()
{
    const rt::SavedError saved;
    TESSARY1.closeKeepingError();
    static_cast<void>(FILMCSV.close()); // the source: nothing of it is written
    abandon();
    if (saved.code() != rt::NoError)
        saved.restore();
}
