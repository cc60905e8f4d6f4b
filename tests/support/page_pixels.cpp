#include "support/page_pixels.h"

#include "runtime/page_queue.h"
#include "runtime/report_engine.h"

#include <QPainter>

namespace support {

QImage renderPage(const rt::PageQueue& queue, int index, int dpi)
{
    const QSizeF paper = queue.layout.fullRect(QPageLayout::Inch).size();
    QImage image(qRound(paper.width() * dpi), qRound(paper.height() * dpi), QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    QPainter painter(&image);
    rt::drawPage(painter, queue.pages.at(static_cast<std::size_t>(index)).picture,
                 QRectF(QPointF(0, 0), QSizeF(image.size())), queue.layout);
    painter.end();
    return image;
}

bool isDark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 160;
}

int darkPixels(const QImage& image, const QRectF& inches, int dpi)
{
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

} // namespace support
