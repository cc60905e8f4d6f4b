// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"
#include "app/first_start.h"
#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "data/collection.h"
#include "runtime/os_file.h"
#include "runtime/qt_interaction.h"

#include <cstdio>
#include <QApplication>

namespace {

QStringList rawArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    // --help and --version answer before Qt looks for a display.
    const CommandLine asked = readCommandLine(rawArguments(argc, argv));
    if (asked.action == CommandLine::Help || asked.action == CommandLine::Version) {
        const QString text = asked.action == CommandLine::Help ? commandLineHelp() : versionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quirlane"));
    // The desktop entry's name, by which a desktop finds the window's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.quirlane"));
    // Qt has taken its own options (-platform, -style ...) out by now.
    const CommandLine line = readCommandLine(QApplication::arguments().mid(1));
    if (line.action == CommandLine::Wrong) {
        std::fprintf(stderr, "quirlane: %s; see quirlane --help\n",
                     line.problem.toLocal8Bit().constData());
        return 2;
    }
    rt::QtInteraction interaction;
    interaction.setHelpHandler(&showProgramHelp);
    rt::setInteraction(&interaction);
    // A halt ends the program; the collection file is closed first.
    rt::addHaltCleanup([] { TESSARY.closeKeepingError(); });
    // A kill by SIGTERM or Ctrl-C leaves no half-built file behind.
    rt::removePartsOnSignals();
    if (!line.file.isEmpty())
        openAtStart(line.file);
    prepareFirstStart(QCoreApplication::applicationDirPath());
    runPELQUIN();
    rt::setInteraction(nullptr);
    return 0;
}
