// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QProcess;

namespace support {

// How a program the test started ended: its exit code (-1 when it did not
// end by itself within the time or was stopped by a signal) and what it
// wrote.
struct ProgramRun
{
    int exitCode = -1;
    bool signalled = false;
    QString out;
    QString err;
};

// Waits for a started program. One still running after `waitMs` is killed:
// a hang shows as a failed run.
ProgramRun finishRun(QProcess& process, int waitMs = 60'000);

} // namespace support
