#pragma once

#include "runtime/keyed_file.h"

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
// A read error ends the scan as the end of the file does.
std::vector<FoundRecord> findRecords(rt::KeyedFile& file, const QString& text, bool ignoreCase);
