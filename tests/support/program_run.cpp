// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_run.h"

#include <QProcess>

namespace support {

// Turns a started process into a ProgramRun; on a timeout it kills the process, waits for its end
// and returns the defaults: exitCode -1, signalled false and no output.
ProgramRun finishRun(QProcess& process, int waitMs)
{
    ProgramRun run;
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.signalled = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = run.signalled ? -1 : process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace support
