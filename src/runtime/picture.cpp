// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/picture.h"

#include <atomic>
#include <Magick++.h>
#include <mutex>
#include <optional>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <string>

namespace rt {
namespace {

using Clock = std::chrono::steady_clock;

// Beyond this the file is not a picture the program could show anyway. The
// bounds are checked against what the file claims before it is decoded: 32
// million pixels take 128 MB as an image and twice that while decoding.
constexpr qint64 maxPictureBytes = qint64(256) * 1024 * 1024;
constexpr unsigned maxPictureSide = 16384;
constexpr qint64 maxPicturePixels = qint64(32) * 1000 * 1000;
constexpr int maxDecodeMegabytes = 512;
// A load the reading thread has not finished by the time limit is given up
// a little later, once the decode has had its chance to stop by itself.
constexpr std::chrono::milliseconds giveUpGrace{200};

// Where the metafile coder finds the fonts for a metafile's text; without
// them it fails in ways of its own, so such a file shows as no picture.
const char* const metafileFonts = "/usr/share/fonts/type1/urw-base35";

// The kinds the program offers, told by their first bytes.
enum class Kind
{
    None,
    Gif,
    Jpeg,
    Bmp,
    Icon,
    Png,
    Pcx,
    Metafile,
};

Kind kindOf(const QByteArray& head)
{
    const auto byte = [&](qsizetype i) {
        return i < head.size() ? static_cast<unsigned char>(head[i]) : 0x100u;
    };
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return Kind::Gif;
    if (byte(0) == 0xFF && byte(1) == 0xD8 && byte(2) == 0xFF)
        return Kind::Jpeg;
    if (head.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n")))
        return Kind::Png;
    if (head.startsWith("BM") && head.size() >= 14)
        return Kind::Bmp;
    if (head.startsWith(QByteArrayLiteral("\0\0\1\0")) && (byte(4) | byte(5)) != 0)
        return Kind::Icon;
    // A placeable metafile's key, or a plain one's header (type 1 or 2, 9 words).
    if (head.startsWith(QByteArrayLiteral("\xD7\xCD\xC6\x9A")) ||
        head.startsWith(QByteArrayLiteral("\x01\x00\x09\x00")) ||
        head.startsWith(QByteArrayLiteral("\x02\x00\x09\x00")))
        return Kind::Metafile;
    // Maker 10, a version, run-length or plain, and a bit depth.
    const unsigned version = byte(1), depth = byte(3);
    if (byte(0) == 0x0A && (version == 0 || (version >= 2 && version <= 5)) && byte(2) <= 1 &&
        (depth == 1 || depth == 2 || depth == 4 || depth == 8))
        return Kind::Pcx;
    return Kind::None;
}

const char* qtFormat(Kind kind)
{
    switch (kind) {
    case Kind::Gif:
        return "gif";
    case Kind::Jpeg:
        return "jpeg";
    case Kind::Bmp:
        return "bmp";
    case Kind::Icon:
        return "ico";
    case Kind::Png:
        return "png";
    default:
        return nullptr;
    }
}

const char* magickFormat(Kind kind)
{
    switch (kind) {
    case Kind::Gif:
        return "GIF";
    case Kind::Jpeg:
        return "JPEG";
    case Kind::Bmp:
        return "BMP";
    case Kind::Icon:
        return "ICO";
    case Kind::Png:
        return "PNG";
    case Kind::Pcx:
        return "PCX";
    case Kind::Metafile:
        return "WMF";
    case Kind::None:
        break;
    }
    return nullptr;
}

// When a decode has to stop: at a time, or when the one who asked for it
// has gone.
struct Deadline
{
    Clock::time_point at;
    const std::atomic<bool>* stop = nullptr;

    bool passed() const
    {
        return (stop && stop->load(std::memory_order_relaxed)) || Clock::now() >= at;
    }
};

// The deadline of the decode running on this thread, for the coders' monitor.
thread_local const Deadline* runningDecode = nullptr;

struct DecodeOnThisThread
{
    explicit DecodeOnThisThread(const Deadline& deadline) { runningDecode = &deadline; }
    ~DecodeOnThisThread() { runningDecode = nullptr; }
    DecodeOnThisThread(const DecodeOnThisThread&) = delete;
    DecodeOnThisThread& operator=(const DecodeOnThisThread&) = delete;
};

// GraphicsMagick's coders report their progress here; a failure stops them.
MagickPassFail monitorDecode(const char*, const MagickLib::magick_int64_t,
                             const MagickLib::magick_uint64_t, MagickLib::ExceptionInfo*)
{
    return runningDecode && runningDecode->passed() ? MagickFail : MagickPass;
}

// Qt's readers read the file as they decode; a read past the deadline fails.
class DeadlineFile final : public QFile
{
public:
    DeadlineFile(const QString& name, const Deadline& deadline) : QFile(name), deadline_(deadline)
    {
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (deadline_.passed())
            return -1;
        return QFile::readData(data, maxSize);
    }

private:
    const Deadline& deadline_;
};

bool withinBounds(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= maxPictureSide && height <= maxPictureSide &&
           width * height <= maxPicturePixels;
}

Picture none(const QString& reason)
{
    return Picture{QImage(), reason};
}

Picture tooLarge(qint64 width, qint64 height)
{
    return none(QStringLiteral("The picture is too large to show (%1 x %2 pixels).")
                    .arg(width)
                    .arg(height));
}

Picture tookTooLong()
{
    return none(QStringLiteral("The picture took too long to read; it was given up."));
}

Picture damaged()
{
    return none(QStringLiteral("The picture cannot be read: the file is damaged or cut short."));
}

void initializeMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        // A small file that claims a huge picture is refused before it is decoded.
        MagickLib::SetMagickResourceLimit(MagickLib::WidthResource, maxPictureSide);
        MagickLib::SetMagickResourceLimit(MagickLib::HeightResource, maxPictureSide);
        MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, maxPicturePixels);
        MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource,
                                          qint64(maxDecodeMegabytes) * 1024 * 1024);
        MagickLib::SetMagickResourceLimit(MagickLib::MapResource,
                                          qint64(maxDecodeMegabytes) * 1024 * 1024);
        // Nothing spills to temporary files on disk.
        MagickLib::SetMagickResourceLimit(MagickLib::DiskResource, 0);
        // A decode runs on one thread.
        MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, 1);
        MagickLib::SetMonitorHandler(monitorDecode);
    });
}

// Nothing when Qt's reader cannot take the file: GraphicsMagick's coder of
// the same kind may.
std::optional<Picture> readWithQt(const QString& path, Kind kind, const Deadline& deadline)
{
    const auto failed = [&]() -> std::optional<Picture> {
        if (deadline.passed())
            return tookTooLong();
        return std::nullopt;
    };
    DeadlineFile file(path, deadline);
    if (!file.open(QIODevice::ReadOnly))
        return failed();
    QImageReader reader(&file, qtFormat(kind));
    // Only the reader of the kind the content shows, never one the name suggests.
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(maxDecodeMegabytes);
    if (!reader.canRead())
        return failed();
    // A size the header claims beyond the bounds is no picture; one it does
    // not tell is bounded by the allocation limit.
    const QSize claimed = reader.size();
    if (claimed.isValid() && !withinBounds(claimed.width(), claimed.height()))
        return tooLarge(claimed.width(), claimed.height());
    QImage image = reader.read();
    if (image.isNull() || deadline.passed())
        return failed();
    if (!withinBounds(image.width(), image.height()))
        return tooLarge(image.width(), image.height());
    return Picture{std::move(image), {}};
}

Picture readWithMagick(const QString& path, Kind kind, const Deadline& deadline)
{
    if (kind == Kind::Metafile && !QFileInfo::exists(QString::fromLatin1(metafileFonts)))
        return none(QStringLiteral("The metafile cannot be drawn: the fonts for its text are not "
                                   "installed."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return damaged();
    const QByteArray bytes = file.readAll();
    initializeMagick();
    const DecodeOnThisThread decoding(deadline);
    try {
        // Read from memory, not by name: a name is parsed for "format:" prefixes
        // and frame ranges, which a user's file name must not trigger.
        Magick::Blob blob(bytes.constData(), static_cast<size_t>(bytes.size()));
        const std::string format = magickFormat(kind);
        // The size the file claims, read without decoding it.
        Magick::Image probe;
        probe.quiet(true);
        probe.subRange(1);
        probe.magick(format);
        probe.ping(blob);
        if (!withinBounds(probe.columns(), probe.rows()))
            return tooLarge(probe.columns(), probe.rows());
        Magick::Image image;
        image.quiet(true); // a warning about a readable picture is no failure
        image.subRange(1); // the first frame only
        image.magick(format);
        image.read(blob);
        if (deadline.passed())
            return tookTooLong();
        const unsigned width = image.columns();
        const unsigned height = image.rows();
        if (!withinBounds(width, height))
            return tooLarge(width, height);
        QImage out(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888);
        if (out.isNull())
            return tooLarge(width, height);
        // RGBA rows are exactly width * 4 bytes, which is QImage's row length too.
        image.write(0, 0, width, height, "RGBA", Magick::CharPixel, out.bits());
        return Picture{std::move(out), {}};
    } catch (const Magick::Exception&) {
        return deadline.passed() ? tookTooLong() : damaged();
    } catch (const std::exception&) {
        return deadline.passed() ? tookTooLong() : damaged();
    }
}

Picture read(const QString& path, std::chrono::milliseconds limit, const std::atomic<bool>* stop)
{
    if (path.isEmpty())
        return {};
    const Deadline deadline{Clock::now() + limit, stop};
    const QFileInfo info(path);
    if (!info.exists())
        return none(QStringLiteral("The file %1 does not exist.").arg(path));
    if (!info.isFile())
        return none(QStringLiteral("%1 is not a file.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return none(QStringLiteral("The file cannot be read: %1.").arg(file.errorString()));
    if (file.size() <= 0)
        return none(QStringLiteral("The file is empty."));
    if (file.size() > maxPictureBytes)
        return none(QStringLiteral("The file is larger than a picture the program shows."));
    const Kind kind = kindOf(file.read(16));
    file.close();
    if (kind == Kind::None)
        return none(QStringLiteral("The file is not a picture of a kind the program shows (GIF, "
                                   "JPEG, BMP, PCX, Windows metafile, icon or PNG)."));
    if (qtFormat(kind)) {
        if (std::optional<Picture> picture = readWithQt(path, kind, deadline))
            return *std::move(picture);
    }
    return readWithMagick(path, kind, deadline);
}

QThreadPool& pictureThreads()
{
    // Threads of their own: a decode never waits behind other work, nor
    // holds it up.
    static QThreadPool pool;
    static std::once_flag once;
    std::call_once(once, [] { pool.setMaxThreadCount(2); });
    return pool;
}

} // namespace

Picture readPicture(const QString& path, std::chrono::milliseconds limit)
{
    return read(path, limit, nullptr);
}

QImage loadPicture(const QString& path)
{
    return readPicture(path).image;
}

struct PictureLoader::Shared
{
    std::mutex mutex;
    QObject* context = nullptr; // null once the loader has gone
    PictureLoader* loader = nullptr;
};

struct PictureLoader::Job
{
    QString path;
    Shown shown;
    std::atomic<bool> stop{false};
    bool delivered = false;
};

PictureLoader::PictureLoader(QObject* context, std::chrono::milliseconds limit)
    : context_(context), limit_(limit), shared_(std::make_shared<Shared>())
{
    shared_->context = context;
    shared_->loader = this;
}

PictureLoader::~PictureLoader()
{
    if (current_)
        current_->stop = true;
    const std::lock_guard lock(shared_->mutex);
    shared_->context = nullptr;
    shared_->loader = nullptr;
}

bool PictureLoader::busy() const
{
    return current_ && !current_->delivered;
}

void PictureLoader::deliver(const std::shared_ptr<Job>& job, const Picture& picture)
{
    if (job != current_ || job->delivered)
        return;
    job->delivered = true;
    job->stop = true;
    const Shown shown = job->shown; // it may start the next load
    if (shown)
        shown(picture);
}

void PictureLoader::load(const QString& path, Shown shown)
{
    if (current_)
        current_->stop = true;
    auto job = std::make_shared<Job>();
    job->path = path;
    job->shown = std::move(shown);
    current_ = job;
    if (path.isEmpty()) {
        deliver(job, {});
        return;
    }
    const std::shared_ptr<Shared> shared = shared_;
    const std::chrono::milliseconds limit = limit_;
    pictureThreads().start([job, shared, limit] {
        if (job->stop)
            return;
        Picture picture = read(job->path, limit, &job->stop);
        const std::lock_guard lock(shared->mutex);
        if (!shared->context)
            return;
        QMetaObject::invokeMethod(
            shared->context,
            [job, shared, picture = std::move(picture)] {
                if (shared->loader)
                    shared->loader->deliver(job, picture);
            },
            Qt::QueuedConnection);
    });
    QTimer::singleShot(limit_ + giveUpGrace, context_, [job, shared] {
        if (shared->loader)
            shared->loader->deliver(job, tookTooLong());
    });
}

} // namespace rt
