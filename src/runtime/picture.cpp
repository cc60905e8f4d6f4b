#include "runtime/picture.h"

#include <Magick++.h>
#include <mutex>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <string>

namespace rt {
namespace {

// Beyond this the file is not a picture the program could show anyway. The
// bounds are checked against what the file claims before it is decoded: 32
// million pixels take 128 MB as an image and twice that while decoding.
constexpr qint64 maxPictureBytes = qint64(256) * 1024 * 1024;
constexpr unsigned maxPictureSide = 16384;
constexpr qint64 maxPicturePixels = qint64(32) * 1000 * 1000;
constexpr int maxDecodeMegabytes = 512;

// Where the metafile coder finds the fonts for a metafile's text; without
// them it fails in ways of its own, so such a file shows as no picture.
const char* const metafileFonts = "/usr/share/fonts/type1/urw-base35";

bool withinBounds(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= maxPictureSide && height <= maxPictureSide &&
           width * height <= maxPicturePixels;
}

bool isMetafile(const QByteArray& bytes, const std::string& hint)
{
    if (hint == "WMF")
        return true;
    // A placeable metafile's key, or a plain one's header (type 1 or 2, 9 words).
    return bytes.startsWith(QByteArrayLiteral("\xD7\xCD\xC6\x9A")) ||
           bytes.startsWith(QByteArrayLiteral("\x01\x00\x09\x00")) ||
           bytes.startsWith(QByteArrayLiteral("\x02\x00\x09\x00"));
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
        // The program runs on one thread.
        MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, 1);
    });
}

// The suffixes that may name the coder: a metafile without its placeable
// header has no signature to be recognised by. Any other file is recognised
// from its content alone, so that a suffix never picks a coder such as TXT
// that would turn any file into a picture.
std::string magickHint(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"wmf" || suffix == u"apm")
        return "WMF";
    if (suffix == u"pcx")
        return "PCX";
    if (suffix == u"dcx")
        return "DCX";
    return {};
}

QImage readWithMagick(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || file.size() > maxPictureBytes)
        return {};
    const QByteArray bytes = file.readAll();
    initializeMagick();
    try {
        // Read from memory, not by name: a name is parsed for "format:" prefixes
        // and frame ranges, which a user's file name must not trigger.
        Magick::Blob blob(bytes.constData(), static_cast<size_t>(bytes.size()));
        const std::string hint = magickHint(path);
        if (isMetafile(bytes, hint) && !QFileInfo::exists(QString::fromLatin1(metafileFonts)))
            return {};
        // The size the file claims, read without decoding it.
        Magick::Image probe;
        probe.quiet(true);
        probe.subRange(1);
        if (!hint.empty())
            probe.magick(hint);
        probe.ping(blob);
        if (!withinBounds(probe.columns(), probe.rows()))
            return {};
        Magick::Image image;
        image.quiet(true); // a warning about a readable picture is no failure
        image.subRange(1); // the first frame only
        if (!hint.empty())
            image.magick(hint);
        image.read(blob);
        const std::string format = image.magick();
        if (format == "TXT" || format == "TEXT")
            return {};
        const unsigned width = image.columns();
        const unsigned height = image.rows();
        if (!withinBounds(width, height))
            return {};
        QImage out(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888);
        if (out.isNull())
            return {};
        // RGBA rows are exactly width * 4 bytes, which is QImage's row length too.
        image.write(0, 0, width, height, "RGBA", Magick::CharPixel, out.bits());
        return out;
    } catch (const Magick::Exception&) {
        return {};
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

QImage loadPicture(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    {
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        reader.setAllocationLimit(maxDecodeMegabytes);
        if (reader.canRead()) {
            // A size the header claims beyond the bounds is no picture; one it
            // does not tell is bounded by the allocation limit.
            const QSize claimed = reader.size();
            if (claimed.isValid() && !withinBounds(claimed.width(), claimed.height()))
                return {};
            QImage image = reader.read();
            if (!image.isNull())
                return image;
        }
    }
    return readWithMagick(path);
}

} // namespace rt
