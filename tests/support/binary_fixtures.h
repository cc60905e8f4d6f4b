// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>
#include <QByteArray>

namespace support {

// The binary pictures the tests build. Their numbers are little-endian, as
// the PC picture formats store them.
void appendLittle16(QByteArray& out, quint16 value);

// The 128-byte header of a run-length encoded PCX of 8 bits per pixel and
// plane, claiming `width` x `height` pixels; no pixel data follows.
QByteArray pcxHeader(quint16 width, quint16 height, char planes);

// One Windows metafile record: its size in 16-bit words, its function and
// its parameters (whole words).
QByteArray metafileRecord(quint16 function, const QByteArray& params);
QByteArray metafileRecord(quint16 function, std::initializer_list<quint16> params);
// A placeable Windows metafile of `width` x `height` units, `unitsPerInch`
// of them to the inch, that creates `objects` objects: its headers, then
// `records`, the last of them the end record (function 0).
QByteArray placeableMetafile(quint16 width, quint16 height, quint16 unitsPerInch, quint16 objects,
                             const QByteArray& records);

} // namespace support
