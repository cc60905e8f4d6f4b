// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCursor>
#include <QIcon>

namespace PREVIEW {

// The stock pictures of the preview, drawn rather than loaded so the window
// needs no resources.
QIcon printIcon();
QIcon noPrintIcon();
QIcon zoomIcon();
// A magnifying glass with a plus sign, hot spot at the middle of the lens.
QCursor zoomCursor();

} // namespace PREVIEW
