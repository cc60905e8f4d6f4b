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

} // namespace rt
