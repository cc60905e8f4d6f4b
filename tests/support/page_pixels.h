// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRectF>

namespace rt {
struct PageQueue;
}

namespace support {

// Page `index` of a queue drawn on white at `dpi` pixels per inch. The image
// claims that resolution too, which the drawing must not go by.
QImage renderPage(const rt::PageQueue& queue, int index, int dpi);

// Ink: a pixel darker than light grey, so that the soft edges of text count.
bool isDark(const QImage& image, int x, int y);
// The dark pixels inside a rectangle given in inches of an image of `dpi`.
int darkPixels(const QImage& image, const QRectF& inches, int dpi);
// The smallest rectangle (inches) holding every dark pixel inside `inches`;
// null when there is none.
QRectF inkBounds(const QImage& image, const QRectF& inches, int dpi);
// The smallest rectangle (inches) holding every pixel in which two images of
// one size differ; null when they are the same.
QRectF differenceBounds(const QImage& a, const QImage& b, int dpi);

} // namespace support
