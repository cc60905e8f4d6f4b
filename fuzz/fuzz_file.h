// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <QString>

// A file of this process's own in a temporary folder, holding one input;
// the folder is removed when the process exits.
QString fuzzInputFile(const char* suffix, const std::uint8_t* data, std::size_t size);

// A GUI application, offscreen and with Qt's messages silenced, for the
// targets that lay out text or read pictures, unless one is there.
void ensureGuiApplication();
