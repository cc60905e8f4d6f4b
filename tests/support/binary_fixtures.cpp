#include "support/binary_fixtures.h"

namespace support {

void appendLittle16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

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

} // namespace support
