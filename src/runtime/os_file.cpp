#include "runtime/os_file.h"

#include "runtime/current_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QFile>
#include <QFileInfo>
#include <sys/file.h>
#include <unistd.h>

namespace rt {

QByteArray nativePath(const QString& name)
{
    return QFile::encodeName(QFileInfo(name).absoluteFilePath());
}

void setErrnoError(int err)
{
    switch (err) {
    case ENOENT:
        setError(FileNotFoundErr);
        return;
    case ENOTDIR:
        setError(PathNotFoundErr);
        return;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        setError(AccessDeniedErr);
        return;
    case EWOULDBLOCK:
        setError(IsLockedErr);
        return;
    default:
        setFileError(QString::fromLocal8Bit(std::strerror(err)), QString::number(err));
    }
}

bool heldByWriter(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool checkExisting(const QString& name)
{
    if (name.trimmed().isEmpty()) {
        setError(FileNotFoundErr);
        return false;
    }
    const QFileInfo info(QFileInfo(name).absoluteFilePath());
    if (!info.exists()) {
        setError(QFileInfo::exists(info.absolutePath()) ? FileNotFoundErr : PathNotFoundErr);
        return false;
    }
    if (info.isDir()) {
        setError(AccessDeniedErr);
        return false;
    }
    return true;
}

bool checkReplaceable(const QString& name)
{
    if (name.trimmed().isEmpty()) {
        setError(FileNotFoundErr);
        return false;
    }
    const QFileInfo info(QFileInfo(name).absoluteFilePath());
    if (!QFileInfo::exists(info.absolutePath())) {
        setError(PathNotFoundErr);
        return false;
    }
    if (info.isDir()) {
        setError(AccessDeniedErr);
        return false;
    }
    if (info.exists() && heldByWriter(nativePath(name))) {
        setError(IsLockedErr);
        return false;
    }
    return true;
}

} // namespace rt
