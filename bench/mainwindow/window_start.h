// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window as the program starts it, and its end with the file closed,
// for the benchmarks that time its start-up.

#include "app/pelquin.h"
#include "data/collection.h"

#include <memory>

namespace bench {

inline std::unique_ptr<PELQUIN> startWindow()
{
    auto window = std::make_unique<PELQUIN>();
    window->startUp(429);
    return window;
}

inline void stopWindow(std::unique_ptr<PELQUIN>& window)
{
    window.reset();
    TESSARY.closeKeepingError();
}

} // namespace bench
