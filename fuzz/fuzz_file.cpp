// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

QString fuzzInputFile(const char* suffix, const std::uint8_t* data, std::size_t size)
{
    // A folder of the process's own, which goes at its end with what the
    // targets made beside the input (a converted file, a journal).
    static const QTemporaryDir folder(
        QDir::temp().filePath(QStringLiteral("quirlane-fuzz-XXXXXX")));
    if (!folder.isValid())
        __builtin_trap();
    QString path = folder.filePath(QStringLiteral("input") + QLatin1String(suffix));
    for (const char* companion : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(companion));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The image readers' warnings about broken files would be most of the log.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static int argc = 1;
    static char name[] = "quirlane-fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}
