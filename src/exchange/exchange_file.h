// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/record.h"
#include "runtime/record_layout.h"

#include <QString>

// The exchange file FILMCSV: the collection record's fields in the same
// order, without keys. Its buffers (CSV) are Records too.
const rt::FileLayout& exchangeLayout();

// Both converters' ASSIGNRECORD after clearing `to`: the fields marked
// exchanged in recordFields; GIVENTO, DATEGIVEN and LISTBYSTARS stay blank
// and zero.
void copyExchanged(Record& to, const Record& from);

// The file chosen in either converter's file dialog, kept between runs so
// that both dialogs open on the last choice; and the file a converter makes.
extern QString SOURCENAME; // text 260
extern QString TARGETNAME; // text 260

// The chosen name with its extension replaced: everything up to and
// including the last full stop after the last slash or backslash, then
// `extension` ("QDZ", "CSV"). A name without such a full stop gets one.
QString targetName(const QString& source, const QString& extension);
// The same for a name the user chose: an extension written in lower case
// ("my31.csv") gives the new one in lower case too ("my31.qdz").
QString chosenTargetName(const QString& source, const QString& extension);
// The name of a file beside `target` whose name differs from it in letter
// case only ("my31.QDZ" beside "my31.qdz"); blank when there is none, or
// when `target` itself exists.
QString letterCaseTwin(const QString& target);

// Which step of a conversion failed; the error it set is left current.
enum class ConvertStep
{
    None,
    OpenSource,   // the chosen file in its open mode
    CreateTarget, // the new file
    OpenTarget,   // the new file after creation
    Read,         // a read other than the end of the data
    Append,       // a record or line of the new file
    Finish,       // flushing, building the keys, closing
};

struct ConvertResult
{
    ConvertStep failed = ConvertStep::None;
    qint32 count = 0; // records converted

    bool ok() const { return failed == ConvertStep::None; }
};

// How one turn of a converter's loop ended.
enum class ConvertTurn
{
    Converted, // one more record; COUNT counts it
    Finished,  // end of the data: both files flushed and closed
    Failed,    // the error is current and ConvertResult tells the step
};
