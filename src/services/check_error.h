// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// After an operation whose failure matters: shows the current error, if any,
// under CAPTION and lets the program go on.
void CHECKERROR(const QString& CAPTION);

// The converters' own check: shows "Error: " and the current error text and
// returns the error code; 0, showing nothing, when there is no error.
int CHECKERROR();
