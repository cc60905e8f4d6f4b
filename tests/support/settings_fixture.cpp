// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/settings_fixture.h"

#include "data/captions.h"
#include "runtime/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace support {

// Deletes the old file first, so a null text ends there with no file left, while an empty text
// that is not null goes on to create an empty file.
void writeSettings(const QByteArray& text)
{
    const QString path = rt::settingsPath(settingsFileName);
    QFile::remove(path);
    if (text.isNull())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QVERIFY(file.write(text) == text.size());
}

} // namespace support
