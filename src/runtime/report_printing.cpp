// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/report_printing.h"

#include "runtime/report_engine.h"

#include <QPrinter>

namespace rt {

// Fits the queued pages to the printer's full sheet in device pixels and replays them; an empty
// queue succeeds with the printer left untouched. The layout is set first because the target
// rectangle is measured from it.
bool printPages(const PageQueue& queue, QPrinter& printer)
{
    if (queue.pages.empty())
        return true;
    printer.setFullPage(true);
    printer.setPageLayout(queue.layout);
    const QRectF target = printer.pageLayout().fullRectPixels(printer.resolution());
    return replayPages(queue, printer, target) && printer.printerState() != QPrinter::Error;
}

} // namespace rt
