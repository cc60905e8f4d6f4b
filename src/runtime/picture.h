#pragma once

#include <QImage>
#include <QString>

namespace rt {

// Reads a picture file at its natural size. GIF, JPEG, BMP, ICO and PNG go
// through Qt's readers; PCX, Windows metafiles and anything else Qt cannot
// read go through GraphicsMagick. A missing or unreadable file gives a null
// image, and so does one that claims more pixels than the program shows
// (checked before decoding, so that a small file cannot claim gigabytes) or
// a metafile when the fonts for its text are not installed.
QImage loadPicture(const QString& path);

} // namespace rt
