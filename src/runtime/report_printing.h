// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/page_queue.h"

class QPrinter;

namespace rt {

// Sends the queued pages to `printer`, each scaled to its paper. Apart from
// the report engine, which draws without Qt Widgets.
void printPages(const PageQueue& queue, QPrinter& printer);

} // namespace rt
