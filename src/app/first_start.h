// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The example collection delivered with the program: the folder holding
// Example.qdz and its covers, found from the program's own folder (under the
// installation prefix, or in the build tree); empty when there is none.
QString deliveredExample(const QString& programFolder);

// Makes `folder` hold a copy of the delivered example, Example.qdz and its
// covers, unless it has an Example.qdz already (the user's own by now, which
// stays as it is). False when the copy cannot be made.
bool copyExample(const QString& delivered, const QString& folder);

// A first start (no collection remembered, no Example.qdz in the current
// folder, as when started from the desktop menu) moves to the user's data
// folder, holding a copy of the example, so that the example opens there and
// never from the installation. Later starts open the remembered file.
void prepareFirstStart(const QString& programFolder);
