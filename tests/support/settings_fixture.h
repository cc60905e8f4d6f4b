#pragma once

#include "data/captions.h"
#include "runtime/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// Replaces the program's settings file with `text`; a null text removes it.
inline void writeSettings(const QByteArray& text)
{
    const QString path = rt::settingsPath(settingsFileName);
    QFile::remove(path);
    if (text.isNull())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}
