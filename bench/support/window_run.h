// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a benchmark that drives the real windows needs before its
// QApplication: no display, and settings of the run's own, apart from the
// user's and other runs'.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace bench {

class WindowRun
{
public:
    WindowRun()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HOME", QFile::encodeName(home_.path()));
        QStandardPaths::setTestModeEnabled(true);
    }

private:
    QTemporaryDir home_;
};

// The main of a Google Benchmark program over the windows.
inline int runWindowBenchmarks(int argc, char** argv)
{
    const WindowRun run;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
