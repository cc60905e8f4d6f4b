// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Shows numbered standard warning WARNINGID (1 to 38) with the texts put in
// and returns the button pressed (runtime numbering). The fatal warnings
// (1, 3, 4, 5, 22, and 2 answered No) end the program through rt::halt.
// Warnings 34, 35 and 36 return 0; any other number shows nothing and
// returns 0. The current error is read to word ERRORTEXT.
int STANDARDWARNING(int WARNINGID, const QString& WARNINGTEXT1 = {},
                    const QString& WARNINGTEXT2 = {});
