#pragma once

#include <QByteArray>
#include <QString>

namespace rt {

// The file drivers' shared dealings with the operating system.

// The absolute path of a file name, encoded for system calls.
QByteArray nativePath(const QString& name);
// Sets the current error for a failed system call's errno.
void setErrnoError(int err);
// True when another opener holds the file open for writing (its exclusive
// lock), so that it must not be replaced under it.
bool heldByWriter(const QByteArray& path);

// The checks before opening an existing file: a blank name or a missing file
// (2), a missing folder (3), a folder in its place (5). False with the error set.
bool checkExisting(const QString& name);
// The checks before creating or replacing a file: those of a missing folder
// and a folder in its place, and a file another writer holds (32).
bool checkReplaceable(const QString& name);

} // namespace rt
