#pragma once

#include <QByteArray>
#include <QString>

namespace rt {

// The file drivers' shared dealings with the operating system.

// The absolute path of a file name, encoded for system calls.
QByteArray nativePath(const QString& name);
// Sets the current error for a failed system call's errno.
void setErrnoError(int err);
// Sets the current error for a name that is a device, a pipe or a socket.
void setNotRegularError();
// True when another opener holds the file open for writing (its exclusive
// lock), so that it must not be replaced under it.
bool heldByWriter(const QByteArray& path);

// The checks before opening an existing file: a blank name or a missing file
// (2), a missing folder (3), a folder in its place (5), a device or pipe.
// False with the error set.
bool checkExisting(const QString& name);
// The checks before creating or replacing a file: those of a missing folder,
// a folder, device or pipe in its place, and a file another writer holds (32).
bool checkReplaceable(const QString& name);
// Opens an existing regular file without ever waiting on a pipe or device;
// -1 with the error set otherwise.
int openRegular(const QString& name, int flags);

// The file a write to `name` replaces: a symbolic link is followed to the
// file it names, so that the link stays and its file gets the new content.
QString writeTarget(const QString& name);
// A hidden name beside `target` for building its replacement, unique to
// this process: ".NAME.qdz-PID-N.part".
QString partName(const QString& target);
// Removes what processes that no longer run left of their part files in the
// folder of `target`.
void removeStaleParts(const QString& target);
// Gives a finished part file its target's name; false with the error set
// (the part removed) when that fails.
bool commitPart(const QString& part, const QString& target);
// Removes a part file and what SQLite may have left beside it.
void removePart(const QString& part);
// Makes SIGTERM and SIGINT remove this process's part files before it ends.
void removePartsOnSignals();

} // namespace rt
