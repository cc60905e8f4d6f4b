// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Handed between procedures: what the caller asks, and how the callee ended
// (1 completed, 2 cancelled).
extern qint32 GLOBALREQUEST;
extern qint32 GLOBALRESPONSE;

inline constexpr qint32 RequestCompleted = 1;
inline constexpr qint32 RequestCancelled = 2;
