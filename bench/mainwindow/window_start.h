// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window as the program starts it, and its end with the file closed,
// for the benchmarks that time its start-up.

#include "app/pelquin.h"
#include "data/collection.h"

#include <memory>
#include <QFile>

namespace bench {

inline std::unique_ptr<PELQUIN> startWindow()
{
    auto window = std::make_unique<PELQUIN>();
    window->startUp(429);
    return window;
}

// A figure of /proc/self/status in kilobytes ("VmRSS", "VmHWM"), 0 when unknown.
inline long residentKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return 0;
}

inline void stopWindow(std::unique_ptr<PELQUIN>& window)
{
    window.reset();
    TESSARY.closeKeepingError();
}

} // namespace bench
