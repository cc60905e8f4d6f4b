#pragma once

#include <QByteArray>

namespace support {

// Writers for the binary pictures the tests build: numbers in little-endian
// byte order, as the PC picture formats store them.
void appendLittle16(QByteArray& out, quint16 value);
void appendLittle32(QByteArray& out, quint32 value);
// Overwrites the two bytes at `at`.
void putLittle16(QByteArray& out, qsizetype at, quint16 value);

// The 128-byte header of a run-length encoded PCX of 8 bits per pixel and
// plane, claiming `width` x `height` pixels; no pixel data follows.
QByteArray pcxHeader(quint16 width, quint16 height, char planes);

} // namespace support
