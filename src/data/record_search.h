// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/keyed_file.h"

#include <functional>
#include <QString>
#include <vector>

// A record the find matched: its position and the key the result lists.
struct FoundRecord
{
    qint32 position = 0;
    QString sortKey;    // the title key, or the publisher key when the title key is blank
    quint8 keyType = 0; // 1 title key, 2 publisher key
};

// The find's scan: every record after the first (the header record), in
// physical order, whose deletion flag is clear and whose record image
// contains `text` without its trailing blanks. The image is every field in
// record order, texts blank-padded to their width in characters, numbers as
// their stored bytes (low byte first, one character each); with ignoreCase
// it is upper-cased as QString::toUpper does, and `text` is taken as given.
// When the file cannot be read to its end (another program holds it, a
// read fails), the result is empty and the failure the current error;
// otherwise the error is clear.
//
// `held` may give a key the caller already holds for a record's key field
// (Record::TITLEKEY_FIELD or Record::ARTISTKEY_FIELD), or null: when the
// key the file gives is that same text, the result shares the caller's
// string instead of making its own. The keys are the file's either way. A
// large file is scanned on several threads, which call `held` at the same
// time.
using HeldKey = std::function<const QString*(qint32 position, int field)>;
std::vector<FoundRecord> findRecords(rt::KeyedFile& file, const QString& text, bool ignoreCase,
                                     const HeldKey& held = {});
