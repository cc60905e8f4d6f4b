// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/binary_fixtures.h"

#include <algorithm>

namespace support {
namespace {

void appendLittle32(QByteArray& out, quint32 value)
{
    appendLittle16(out, quint16(value & 0xFFFF));
    appendLittle16(out, quint16(value >> 16));
}

void putLittle16(QByteArray& out, qsizetype at, quint16 value)
{
    out[at] = char(value & 0xFF);
    out[at + 1] = char(value >> 8);
}

} // namespace

void appendLittle16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

QByteArray pcxHeader(quint16 width, quint16 height, char planes)
{
    QByteArray out(128, '\0');
    out[0] = 0x0A; // maker
    out[1] = 5;    // version
    out[2] = 1;    // run-length encoded
    out[3] = 8;    // bits per pixel and plane
    putLittle16(out, 8, quint16(width - 1));
    putLittle16(out, 10, quint16(height - 1));
    putLittle16(out, 12, 72); // dots per inch
    putLittle16(out, 14, 72);
    out[65] = planes;
    putLittle16(out, 66, width); // bytes per line
    putLittle16(out, 68, 1);     // palette: colour
    return out;
}

QByteArray metafileRecord(quint16 function, const QByteArray& params)
{
    QByteArray out;
    appendLittle32(out, quint32(3 + params.size() / 2));
    appendLittle16(out, function);
    return out + params;
}

QByteArray metafileRecord(quint16 function, std::initializer_list<quint16> params)
{
    QByteArray words;
    for (const quint16 word : params)
        appendLittle16(words, word);
    return metafileRecord(function, words);
}

QByteArray placeableMetafile(quint16 width, quint16 height, quint16 unitsPerInch, quint16 objects,
                             const QByteArray& records)
{
    QByteArray out;
    // Placeable header: key, handle, bounding box, units per inch, reserved,
    // and the checksum of those ten words.
    const quint16 header[] = {0xCDD7, 0x9AC6, 0, 0, 0, width, height, unitsPerInch, 0, 0};
    quint16 checksum = 0;
    for (const quint16 word : header) {
        appendLittle16(out, word);
        checksum ^= word;
    }
    appendLittle16(out, checksum);
    // The longest record, in words, as its size field says.
    quint32 longest = 0;
    for (qsizetype at = 0; at + 4 <= records.size();) {
        const quint32 words = quint8(records[at]) | quint8(records[at + 1]) << 8 |
                              quint8(records[at + 2]) << 16 |
                              quint32(quint8(records[at + 3])) << 24;
        longest = std::max(longest, words);
        at += qsizetype(words) * 2;
    }
    // Metafile header, sizes in words.
    appendLittle16(out, 1);      // in memory
    appendLittle16(out, 9);      // header size
    appendLittle16(out, 0x0300); // version
    appendLittle32(out, quint32(9 + records.size() / 2));
    appendLittle16(out, objects);
    appendLittle32(out, longest);
    appendLittle16(out, 0);
    return out + records;
}

} // namespace support
