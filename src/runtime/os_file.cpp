// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <utility>

namespace rt {
namespace {

// Part files being built, kept as plain bytes so that a signal handler can
// remove them without allocating.
constexpr int partSlots = 8;
// What a PartFile gathers before it writes.
constexpr qsizetype pendingMax = qsizetype(64) * 1024;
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

DiskStepWatch& diskStepWatch()
{
    static DiskStepWatch watch;
    return watch;
}

void watched(DiskStep step, const QString& path)
{
    if (diskStepWatch())
        diskStepWatch()(step, path);
}

// The system's text for an errno, as it reads inside a sentence.
QString systemText(int err)
{
    QString text = qt_error_string(err);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

// What the system's text leaves unclear, in plain words; empty when it is
// plain enough.
QString plainWords(int err)
{
    switch (err) {
    case ENOSPC:
        return QStringLiteral("the disk is full");
    case EDQUOT:
        return QStringLiteral("the disk space allowed to this user is used up");
    case EFBIG:
        return QStringLiteral("the file would grow beyond the largest size the system allows");
    case EIO:
        return QStringLiteral("the disk could not be read or written");
    case ELOOP:
        return QStringLiteral("the name is a symbolic link that leads round in a loop");
    case EROFS:
        return QStringLiteral("the disk may only be read");
    case ENAMETOOLONG:
        return QStringLiteral("the name is longer than the system allows");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("too many files are open");
    default:
        return {};
    }
}

// Creates a part file exclusively, never through a link, under the first
// name no file holds; its descriptor, or -1 with the error set.
int openNewPart(const QString& target, QString& part)
{
    static std::atomic<int> counter{0};
    const QFileInfo info(QFileInfo(target).absoluteFilePath());
    // Built by concatenation: a folder or file name may hold "%1".
    const QString stem = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                         QStringLiteral(".qdz-") +
                         QString::number(QCoreApplication::applicationPid()) + u'-';
    for (int tries = 0; tries < 1000; ++tries) {
        part = stem + QString::number(++counter) + QStringLiteral(".part");
        const QByteArray path = QFile::encodeName(part);
        // Known before it exists, so that a signal meanwhile removes it.
        registerPart(path);
        const int fd =
            ::open(path.constData(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0)
            return fd;
        const int err = errno;
        unregisterPart(path);
        if (err != EEXIST) {
            setErrnoError(err);
            part.clear();
            return -1;
        }
    }
    setErrnoError(EEXIST);
    part.clear();
    return -1;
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
    case EISDIR:
        setError(AccessDeniedErr);
        return;
    case EROFS:
        setError(AccessDeniedErr, happenedFor(err));
        return;
    case EWOULDBLOCK:
        setError(IsLockedErr);
        return;
    default:
        setFileError(qt_error_string(err), QString::number(err),
                     plainWords(err).isEmpty() ? QString() : happenedFor(err));
    }
}

QString happenedFor(int err)
{
    const QString words = plainWords(err);
    return words.isEmpty() ? systemText(err)
                           : words + QStringLiteral(" (") + systemText(err) + u')';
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

Result checkExisting(const QString& name)
{
    if (name.trimmed().isEmpty()) {
        setError(FileNotFoundErr);
        return Result::current();
    }
    const QFileInfo info(QFileInfo(name).absoluteFilePath());
    if (!info.exists()) {
        setError(QFileInfo::exists(info.absolutePath()) ? FileNotFoundErr : PathNotFoundErr);
        return Result::current();
    }
    if (info.isDir()) {
        setError(AccessDeniedErr);
        return Result::current();
    }
    if (!info.isFile()) {
        setNotRegularError();
        return Result::current();
    }
    return {};
}

Result checkReplaceable(const QString& name)
{
    if (name.trimmed().isEmpty()) {
        setError(FileNotFoundErr);
        return Result::current();
    }
    const QFileInfo info(writeTarget(name));
    // A chain of links that never ends at a file: nothing to write through to.
    if (info.isSymLink()) {
        setErrnoError(ELOOP);
        return Result::current();
    }
    if (!QFileInfo::exists(info.absolutePath())) {
        setError(PathNotFoundErr);
        return Result::current();
    }
    if (info.isDir()) {
        setError(AccessDeniedErr);
        return Result::current();
    }
    if (info.exists() && !info.isFile()) {
        setNotRegularError();
        return Result::current();
    }
    if (info.exists() && heldByWriter(nativePath(info.filePath()))) {
        setError(IsLockedErr);
        return Result::current();
    }
    return {};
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

QString createPart(const QString& target)
{
    QString part;
    const int fd = openNewPart(target, part);
    if (fd >= 0)
        ::close(fd);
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

Result commitPart(const QString& part, const QString& target)
{
    const QByteArray from = QFile::encodeName(part);
    const QByteArray to = QFile::encodeName(target);
    const auto fail = [&](int err) {
        removePart(part);
        setErrnoError(err);
        return Result::current();
    };
    // On the disk before it takes the name: a power cut after the rename
    // must not find the name on an empty file.
    const int fd = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(EINVAL);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(err);
    }
    ::close(fd);
    watched(DiskStep::SyncFile, part);
    // The replacement keeps the permissions of the file it replaces.
    if (::stat(to.constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::chmod(from.constData(), st.st_mode & 07777);
    if (::rename(from.constData(), to.constData()) != 0)
        return fail(errno);
    watched(DiskStep::Rename, target);
    unlinkWithCompanions(from.constData()); // a journal left beside it
    unregisterPart(from);
    // The rename itself on the disk. Should this fail, a power cut leaves
    // the old file, which is no loss.
    const QString folder = QFileInfo(target).absolutePath();
    const int dirFd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        if (::fsync(dirFd) == 0)
            watched(DiskStep::SyncFolder, folder);
        ::close(dirFd);
    }
    return {};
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

void setDiskStepWatch(DiskStepWatch watch)
{
    diskStepWatch() = std::move(watch);
}

PartFile::~PartFile()
{
    abandon();
}

Result PartFile::create(const QString& name)
{
    abandon();
    if (!checkReplaceable(name))
        return Result::current();
    target_ = writeTarget(name);
    removeStaleParts(target_);
    fd_ = openNewPart(target_, part_);
    if (fd_ < 0)
        return Result::current();
    writeError_ = 0;
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    clearError();
    return {};
}

qint64 PartFile::readData(char*, qint64)
{
    return -1;
}

qint64 PartFile::writeData(const char* data, qint64 size)
{
    if (fd_ < 0)
        return -1;
    // After a failed write the rest is taken and dropped: the first failure
    // is the one commit() reports, whoever writes ignores the answers.
    if (writeError_ == 0) {
        pending_.append(data, size);
        if (pending_.size() >= pendingMax)
            writeOut();
    }
    return size;
}

bool PartFile::writeOut()
{
    const char* p = pending_.constData();
    qsizetype left = pending_.size();
    while (left > 0 && writeError_ == 0) {
        const ssize_t n = ::write(fd_, p, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            writeError_ = n < 0 ? errno : ENOSPC;
        else {
            p += n;
            left -= n;
        }
    }
    pending_.clear();
    return writeError_ == 0;
}

Result PartFile::commit()
{
    if (fd_ < 0) {
        setError(NotOpenErr);
        return Result::current();
    }
    writeOut();
    if (::close(fd_) != 0 && writeError_ == 0)
        writeError_ = errno;
    fd_ = -1;
    QIODevice::close();
    if (writeError_ != 0) {
        setErrnoError(writeError_);
        abandon();
        return Result::current();
    }
    const QString part = std::exchange(part_, QString());
    if (!commitPart(part, target_))
        return Result::current();
    clearError();
    return {};
}

void PartFile::abandon()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (isOpen())
        QIODevice::close();
    pending_.clear();
    if (!part_.isEmpty())
        removePart(std::exchange(part_, QString()));
}

} // namespace rt
