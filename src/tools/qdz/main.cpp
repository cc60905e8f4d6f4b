// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/os_file.h"
#include "tools/qdz/qdz_command.h"

#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QGuiApplication>

int main(int argc, char* argv[])
{
    // Reports lay text out in fonts and write PDF, which takes the GUI half of
    // Qt; no display is needed for it.
    const bool report = argc > 1 && qstrcmp(argv[1], "report") == 0;
    if (report && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (report)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qdz"));
    // A kill by SIGTERM or Ctrl-C leaves no half-built file behind.
    rt::removePartsOnSignals();
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return QdzCommand(out, err).run(arguments);
}
