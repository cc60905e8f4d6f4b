// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/page_queue.h"

class QPrinter;

namespace rt {

// Sends the queued pages to `printer`, each scaled to its paper; false when
// the printer could not be started or failed. Apart from the report engine,
// which draws without Qt Widgets.
[[nodiscard]] bool printPages(const PageQueue& queue, QPrinter& printer);

} // namespace rt
