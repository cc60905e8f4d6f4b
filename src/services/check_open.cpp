// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/check_open.h"

#include "runtime/current_error.h"
#include "runtime/interaction.h"
#include "services/standard_warning.h"

using namespace Qt::StringLiterals;

namespace {

// Creates the missing file and opens it. True when it is open; any failure
// ends the program through warning 4 or 5.
bool CREATEFILE(rt::KeyedFile& file, quint8 openMode)
{
    if (!file.create())
        STANDARDWARNING(4, file.name());
    if (file.open(openMode))
        return true;
    STANDARDWARNING(5, file.name());
    return false;
}

} // namespace

void CHECKOPEN(rt::KeyedFile& file, std::optional<quint8> OVERRIDECREATE,
               std::optional<quint8> OVERRIDEOPENMODE)
{
    const quint8 OPENMODE = OVERRIDEOPENMODE.value_or(rt::defaultOpenMode);

    rt::Result opened = file.open(OPENMODE);
    if (opened.code() == rt::IsLockedErr) {
        file.send(u"Recover=10"_s);
        opened = file.open(OPENMODE);
    }
    if (opened)
        return;

    switch (rt::errorCode()) {
    case rt::NoError:
    case rt::IsOpenErr:
        return;
    case rt::FileNotFoundErr:
        // Left out: the failure is reported below.
        if (!OVERRIDECREATE)
            break;
        if (*OVERRIDECREATE == 1) {
            if (CREATEFILE(file, OPENMODE))
                return;
            break;
        }
        STANDARDWARNING(4, file.name());
        break;
    case rt::BadKeyErr:
        STANDARDWARNING(2, file.name()); // answered No, it ends the program
        if (!file.build())
            STANDARDWARNING(3, file.name());
        if (file.open(OPENMODE))
            return;
        break;
    case rt::BadRecordErr:
        STANDARDWARNING(1, file.name());
        break;
    default:
        break;
    }

    if (rt::errorCode() != rt::NoError) {
        if (STANDARDWARNING(30, file.name()) != 0)
            rt::halt(u"Disk Error"_s, 0);
    }
}
