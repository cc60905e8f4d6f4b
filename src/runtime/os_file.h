// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/current_error.h"

#include <functional>
#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace rt {

// The file drivers' shared dealings with the operating system.

// The absolute path of a file name, encoded for system calls.
QByteArray nativePath(const QString& name);
// Sets the current error for a failed system call's errno, with what
// happened in plain words where the error code alone would not say.
void setErrnoError(int err);
// What an errno means in plain words followed by the system's text, as
// "the disk is full (no space left on device)"; the system's text alone
// when there is nothing plainer to say.
QString happenedFor(int err);
// Sets the current error for a name that is a device, a pipe or a socket.
void setNotRegularError();
// True when another opener holds the file open for writing (its exclusive
// lock), so that it must not be replaced under it.
bool heldByWriter(const QByteArray& path);

// The checks before opening an existing file: a blank name or a missing file
// (2), a missing folder (3), a folder in its place (5), a device or pipe.
// False with the error set.
Result checkExisting(const QString& name);
// The checks before creating or replacing a file: those of a missing folder,
// a folder, device or pipe in its place, a symbolic link that loops, and a
// file another writer holds (32).
Result checkReplaceable(const QString& name);
// Opens an existing regular file without ever waiting on a pipe or device;
// -1 with the error set otherwise.
int openRegular(const QString& name, int flags);

// The file a write to `name` replaces: a symbolic link is followed to the
// file it names, so that the link stays and its file gets the new content.
QString writeTarget(const QString& name);
// Creates an empty file beside `target` for building its replacement, under
// a hidden name of its own (".NAME.qdz-PID-N.part") that no other file or
// link held: created exclusively, never through a link. Removed by a SIGTERM
// or SIGINT (removePartsOnSignals). Empty with the error set when it cannot
// be made.
QString createPart(const QString& target);
// Removes what processes that no longer run left of their part files in the
// folder of `target`.
void removeStaleParts(const QString& target);
// Gives a finished part file its target's name: the part is synced to the
// disk, renamed onto the target (keeping the target's permissions), and the
// folder synced, so that a power cut leaves the old file or the new one.
// False with the error set (the part removed) when that fails.
Result commitPart(const QString& part, const QString& target);
// Removes a part file and what SQLite may have left beside it.
void removePart(const QString& part);
// Makes SIGTERM and SIGINT remove this process's part files before it ends.
void removePartsOnSignals();

// The steps by which commitPart brings a file to the disk, in order; tests
// watch them (a null watch, the default, watches nothing).
enum class DiskStep
{
    SyncFile,
    Rename,
    SyncFolder,
};
using DiskStepWatch = std::function<void(DiskStep step, const QString& path)>;
void setDiskStepWatch(DiskStepWatch watch);

// A new file written beside the file it replaces: the checks of the target
// (checkReplaceable), a link followed to its file, leftovers of dead
// processes removed, the part created (createPart); written as a device, and
// put in place by commit(). A part not committed is removed.
class PartFile final : public QIODevice
{
public:
    PartFile() = default;
    ~PartFile() override;
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // False with the error set when the target is refused or no part can be made.
    Result create(const QString& name);
    // The file the part replaces once committed (a link's file), and the part,
    // for a writer that writes it by name (the record store).
    const QString& target() const { return target_; }
    const QString& part() const { return part_; }
    // Everything written is in the file, which takes the target's name:
    // false with the error of the first failed write, or of the rename.
    Result commit();
    // Removes the part, keeping the current error.
    void abandon();
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool writeOut();

    QString target_;
    QString part_;
    int fd_ = -1;
    int writeError_ = 0; // errno of the first failed write
    QByteArray pending_;
};

} // namespace rt
