// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/current_error.h"

#include <QString>

namespace rt {

// The folder that holds the program's settings files (honours XDG_CONFIG_HOME).
QString configFolder();
// Full path of a settings file given without a directory; an existing file
// whose name differs only in letter case is the same file.
QString settingsPath(const QString& fileName);

// INI files: "[section]" lines followed by "key=value" lines. Section and key
// names match without regard to case. A missing file, section or key reads as
// the default.
QString getIni(const QString& section, const QString& key, const QString& defaultValue,
               const QString& fileName);
// Writes one value, keeping every other line of the file. Fails when the
// file could not be written, carrying why; the current error stays as it was.
Result putIni(const QString& section, const QString& key, const QString& value,
              const QString& fileName);

} // namespace rt
