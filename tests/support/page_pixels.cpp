// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/page_pixels.h"

#include "runtime/page_queue.h"
#include "runtime/report_engine.h"

#include <algorithm>
#include <QPainter>

namespace support {

// Draws a queued page into an image and measures the ink in it, or where two images differ.
// renderPage sizes the image from the paper and has rt::drawPage fill it. The measuring functions
// work on pixels and convert from and to inches, so they must be given the dpi the image was drawn
// at.
QImage renderPage(const rt::PageQueue& queue, int index, int dpi)
{
    const QSizeF paper = queue.layout.fullRect(QPageLayout::Inch).size();
    QImage image(qRound(paper.width() * dpi), qRound(paper.height() * dpi), QImage::Format_RGB32);
    image.fill(Qt::white);
    // An inch is 0.0254 m, so 300 dpi becomes 11811 dots per meter.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    QPainter painter(&image);
    rt::drawPage(painter, queue.pages.at(static_cast<std::size_t>(index)).picture,
                 QRectF(QPointF(0, 0), QSizeF(image.size())), queue.layout);
    painter.end();
    return image;
}

// Grey runs from 0 for black to 255 for white: 128 counts as dark, 192 does not. The pixel must
// lie inside the image.
bool isDark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 160;
}

int darkPixels(const QImage& image, const QRectF& inches, int dpi)
{
    // Clipping keeps every pixel read inside the image; an area wholly outside leaves an empty
    // rectangle, and the loops do not run.
    const QRect r = QRect(qRound(inches.left() * dpi), qRound(inches.top() * dpi),
                          qRound(inches.width() * dpi), qRound(inches.height() * dpi))
                        .intersected(image.rect());
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            count += isDark(image, x, y) ? 1 : 0;
    }
    return count;
}

namespace {

// Grows `bounds` (pixels) by the pixel at x, y.
void take(QRect& bounds, int x, int y)
{
    bounds = bounds.isNull() ? QRect(x, y, 1, 1) : bounds.united(QRect(x, y, 1, 1));
}

// A null rectangle stays null, so callers can tell that nothing was found. A single pixel at 100
// dpi is 0.01 inch wide.
QRectF inches(const QRect& pixels, int dpi)
{
    if (pixels.isNull())
        return {};
    return {qreal(pixels.x()) / dpi, qreal(pixels.y()) / dpi, qreal(pixels.width()) / dpi,
            qreal(pixels.height()) / dpi};
}

} // namespace

QRectF inkBounds(const QImage& image, const QRectF& area, int dpi)
{
    const QRect r = QRect(qRound(area.left() * dpi), qRound(area.top() * dpi),
                          qRound(area.width() * dpi), qRound(area.height() * dpi))
                        .intersected(image.rect());
    QRect bounds;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (isDark(image, x, y))
                take(bounds, x, y);
        }
    }
    return inches(bounds, dpi);
}

QRectF differenceBounds(const QImage& a, const QImage& b, int dpi)
{
    QRect bounds;
    // Only the part that both images cover is compared.
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            // The comparison is exact: the slightest change of color counts, however light the
            // pixel.
            if (a.pixel(x, y) != b.pixel(x, y))
                take(bounds, x, y);
        }
    }
    return inches(bounds, dpi);
}

} // namespace support
