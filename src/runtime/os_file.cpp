#include "runtime/os_file.h"

#include "runtime/current_error.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {
namespace {

// Part files being built, kept as plain bytes so that a signal handler can
// remove them without allocating.
constexpr int partSlots = 8;
constexpr std::size_t partPathMax = 4096;
std::array<char[partPathMax], partSlots> liveParts{};
std::array<std::atomic<bool>, partSlots> livePartUsed{};

const char* const partCompanions[] = {"", "-journal", "-wal", "-shm"};

void registerPart(const QByteArray& path)
{
    if (path.size() + 16 >= qsizetype(partPathMax))
        return;
    for (int i = 0; i < partSlots; ++i) {
        if (!livePartUsed[i].load()) {
            std::memcpy(liveParts[i], path.constData(), std::size_t(path.size()) + 1);
            livePartUsed[i].store(true);
            return;
        }
    }
}

void unregisterPart(const QByteArray& path)
{
    for (int i = 0; i < partSlots; ++i)
        if (livePartUsed[i].load() && path == liveParts[i])
            livePartUsed[i].store(false);
}

void unlinkWithCompanions(const char* path)
{
    char name[partPathMax + 16];
    const std::size_t n = std::strlen(path);
    // A name beyond the buffer is beyond what the system takes, so no such
    // file can exist.
    if (n >= sizeof(name))
        return;
    std::memcpy(name, path, n + 1);
    for (const char* suffix : partCompanions) {
        const std::size_t m = std::strlen(suffix);
        if (n + m >= sizeof(name))
            continue;
        std::memcpy(name + n, suffix, m + 1);
        ::unlink(name);
    }
}

extern "C" void removePartsAndEnd(int signal)
{
    // The interrupted code may still read errno if the signal is held back.
    const int interrupted = errno;
    for (int i = 0; i < partSlots; ++i)
        if (livePartUsed[i].load())
            unlinkWithCompanions(liveParts[i]);
    errno = interrupted;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool processRuns(qint64 pid)
{
    if (pid <= 0 || pid > 0x7FFFFFFF)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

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

void setNotRegularError()
{
    setFileError(QStringLiteral("Not a regular file: a device, a pipe or a socket cannot be used"),
                 QStringLiteral("ENOTREG"));
}

bool heldByWriter(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    bool held = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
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
    if (!info.isFile()) {
        setNotRegularError();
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
    const QFileInfo info(writeTarget(name));
    if (!QFileInfo::exists(info.absolutePath())) {
        setError(PathNotFoundErr);
        return false;
    }
    if (info.isDir()) {
        setError(AccessDeniedErr);
        return false;
    }
    if (info.exists() && !info.isFile()) {
        setNotRegularError();
        return false;
    }
    if (info.exists() && heldByWriter(nativePath(info.filePath()))) {
        setError(IsLockedErr);
        return false;
    }
    return true;
}

int openRegular(const QString& name, int flags)
{
    const int fd = ::open(nativePath(name).constData(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        setErrnoError(errno);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        if (folder)
            setError(AccessDeniedErr);
        else
            setNotRegularError();
        return -1;
    }
    // Regular files never block; later reads and writes need no flag.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

QString writeTarget(const QString& name)
{
    QString path = QFileInfo(name).absoluteFilePath();
    // A chain of links, relative or absolute, ends at the file to replace;
    // a loop is cut off.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            break;
        const QString next = info.symLinkTarget();
        if (next.isEmpty())
            break;
        path = QFileInfo(next).absoluteFilePath();
    }
    return path;
}

QString partName(const QString& target)
{
    static int counter = 0;
    const QFileInfo info(QFileInfo(target).absoluteFilePath());
    // Built by concatenation: a folder or file name may hold "%1".
    QString part = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                   QStringLiteral(".qdz-") + QString::number(QCoreApplication::applicationPid()) +
                   u'-' + QString::number(++counter) + QStringLiteral(".part");
    registerPart(QFile::encodeName(part));
    return part;
}

void removeStaleParts(const QString& target)
{
    const QFileInfo info(QFileInfo(target).absoluteFilePath());
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+\\.qdz-([0-9]{1,10})(-[0-9]+)?\\.part(-journal|-wal|-shm)?$"));
    const QDir dir(info.absolutePath());
    const QStringList names =
        dir.entryList({QStringLiteral(".*.part*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch() && !processRuns(match.captured(1).toLongLong()))
            QFile::remove(dir.filePath(name));
    }
}

bool commitPart(const QString& part, const QString& target)
{
    const QByteArray from = QFile::encodeName(part);
    const QByteArray to = QFile::encodeName(target);
    // The replacement keeps the permissions of the file it replaces.
    struct stat st;
    if (::stat(to.constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::chmod(from.constData(), st.st_mode & 07777);
    if (::rename(from.constData(), to.constData()) != 0) {
        const int err = errno;
        removePart(part);
        setErrnoError(err);
        return false;
    }
    unlinkWithCompanions(from.constData()); // a journal left beside it
    unregisterPart(from);
    return true;
}

void removePart(const QString& part)
{
    const QByteArray path = QFile::encodeName(part);
    unlinkWithCompanions(path.constData());
    unregisterPart(path);
}

void removePartsOnSignals()
{
    std::signal(SIGTERM, &removePartsAndEnd);
    std::signal(SIGINT, &removePartsAndEnd);
}

} // namespace rt
