// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/keyed_file.h"

#include <optional>
#include <QtGlobal>

// Opens a keyed file and deals with every outcome: a missing file is created
// when OVERRIDECREATE is 1, a file whose keys must be rebuilt is rebuilt when
// the user agrees, a locked file gets one more try. Returns only with the
// file open; any failure left ends the program through the standard warnings.
// OVERRIDEOPENMODE replaces the default access mode 34.
void CHECKOPEN(rt::KeyedFile& file, std::optional<quint8> OVERRIDECREATE = std::nullopt,
               std::optional<quint8> OVERRIDEOPENMODE = std::nullopt);
