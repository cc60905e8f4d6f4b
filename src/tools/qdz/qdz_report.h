// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTextStream>

// `qdz report NAME COLLECTION.qdz OUT.pdf [--from N] [--to M]` and
// `qdz report --list`: a report procedure run without windows, its pages
// written as PDF. Returns the exit status (0, 1 failed, 2 usage).
int runReportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The captions of the program's own settings file, not of a qdz one.
void readProgramCaptions();

// The lines of `qdz --help` that describe the command.
extern const char* const reportUsage;
