// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/captions.h"

#include <QString>

// A look at the first lines of a file before it is converted as an exchange
// file: blank when they look like one (or the file cannot be read, which the
// conversion reports itself); otherwise what is wrong, as a sentence: "This
// file does not look like a Quirlane exchange file: line 1 has 8 values,
// not 31." A line with other than 31 values, or a first line of column
// names (no number among them, two or more of them names of fields), is
// what a spreadsheet gives.
QString exchangeFileProblem(const QString& path, const CaptionSet& captions);

// The question the menu command asks after the problem.
inline const QString importAsSheetQuestion = QStringLiteral("Import it as a spreadsheet instead?");
