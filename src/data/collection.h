// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/record.h"
#include "runtime/keyed_file.h"

#include <QString>
#include <vector>

// The collection file and its program-wide buffers.
extern Record MOV;           // the record buffer of TESSARY, bound to the entry fields
extern Record CHG;           // second image: the parked edit, the record being searched
extern Record CURRENTRECORD; // snapshot of the record as displayed
extern rt::KeyedFile TESSARY;
extern QString TESSARYFILE; // text 100

// Clears a buffer and stamps it as created and changed now, as the header
// record and every new entry start.
void stampNew(Record& record);

// Creates a collection file holding only its header record; the file is left
// closed. Reports through the current error; `step` tells which step failed
// (0 create, 1 open, 2 add the header record).
bool createCollection(rt::KeyedFile& file, int* failedStep = nullptr);

// The purge's rule over the records table, for a statement: true of a
// record that is no live entry (flagged, or its title blank) and that the
// purge at open deletes. The open's read, the purge and the summary's read
// all test this one condition.
inline constexpr char leftOutCondition[] = "(deleted <> 0 OR title = '')";

// What the entry list needs of one live entry.
struct LiveEntry
{
    qint32 position = 0;
    QString titleKey;
    QString artistKey;
    QString category;
    QString artist;
};

// The purge at open: every record after the first (the header record) that
// is flagged or has a blank title is deleted, in one transaction; the others
// are handed back in physical order. The file must be open for writing. Sets
// the current error; on failure nothing is deleted and nothing handed back.
std::vector<LiveEntry> purgeAtOpen(rt::KeyedFile& file);

// Live entries as read in parts, one thread each; the parts follow one
// another in physical order.
struct LiveEntries
{
    std::vector<std::vector<LiveEntry>> parts;

    size_t size() const;
    // Every entry, in physical order.
    std::vector<LiveEntry*> all();
};

// The purge's two halves, for a caller that shows the entries before the
// file's page check has ended: the live entries, with the positions of the
// records that go in `doomed` (nothing written); then the deletion of those
// that still qualify, which waits for the page check. Both set the current
// error; a failed read hands back nothing.
LiveEntries readLiveEntries(rt::KeyedFile& file, std::vector<qint64>& doomed);
bool deleteLeftOut(rt::KeyedFile& file, const std::vector<qint64>& doomed);
