// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/procedure_globals.h"

// Defines the request and response values shared by the whole program; both start at 0, neither
// completed nor cancelled.
qint32 GLOBALREQUEST = 0;
qint32 GLOBALRESPONSE = 0;
