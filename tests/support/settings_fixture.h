// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace support {

// Replaces the program's settings file with `text`; a null text removes it.
// Records a test failure when the file cannot be written.
void writeSettings(const QByteArray& text);

} // namespace support
