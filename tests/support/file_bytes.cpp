// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/file_bytes.h"

#include <QFile>

namespace support {

// Moves whole byte arrays to and from disk, with a QFile that closes itself when the call returns.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// An empty file gives the same result as an unreadable one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace support
