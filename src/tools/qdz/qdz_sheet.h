// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTextStream>

// `qdz import-sheet SHEET.csv COLLECTION.qdz [--append] [--map "Header=Caption,..."]`:
// a spreadsheet's rows as new entries, columns mapped by their headers.
// Returns the exit status (0, 1 failed, 2 usage).
int runImportSheetCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The lines of `qdz --help` that describe the command.
extern const char* const importSheetUsage;
