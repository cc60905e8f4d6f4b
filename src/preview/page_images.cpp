// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/page_images.h"

#include "runtime/report_engine.h"

#include <algorithm>
#include <QPainter>

namespace PREVIEW {

// Plays recorded pages into white pixmaps and caches them by pixel size, then by page number. A
// request moves its size to the back of order_, then returns the cached pixmap or draws one and
// adds its estimated bytes to held_. trim afterwards drops whole sizes from the front of order_.
// The queue is held by reference, so it must outlive this object.
PageImages::PageImages(const rt::PageQueue& queue)
    : queue_(queue), paper_(queue.layout.fullRectPoints().size())
{
    if (paper_.isEmpty())
        paper_ = QSizeF(612, 792);
}

quint64 PageImages::sizeKey(const QSize& pixels)
{
    return (quint64(quint32(pixels.width())) << 32) | quint32(pixels.height());
}

QPixmap PageImages::image(int page, const QSize& pixels)
{
    if (page < 1 || page > queue_.records() || pixels.isEmpty())
        return {};
    const quint64 key = sizeKey(pixels);
    // Done before the lookup so that a cache hit also counts as use of the size.
    const auto used = std::find(order_.begin(), order_.end(), key);
    if (used != order_.end())
        order_.erase(used);
    order_.push_back(key);

    auto& pages = bySize_[key];
    if (const auto found = pages.find(page); found != pages.end())
        return found->second;

    QPixmap pixmap(pixels);
    pixmap.fill(Qt::white);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        rt::drawPage(painter, queue_.pages[std::size_t(page - 1)].picture,
                     QRectF(QPointF(0, 0), QSizeF(pixels)), queue_.layout);
    }
    pages.emplace(page, pixmap);
    // Counts four bytes per pixel, so 100 by 100 adds 40000. trim subtracts by the same formula,
    // with width and height unpacked from the key; change both together.
    held_ += qint64(pixels.width()) * pixels.height() * 4;
    trim(key);
    return pixmap;
}

void PageImages::trim(quint64 keep)
{
    while (held_ > budget_ && order_.size() > 1) {
        const quint64 oldest = order_.front();
        if (oldest == keep)
            break;
        order_.pop_front();
        const auto found = bySize_.find(oldest);
        if (found == bySize_.end())
            continue;
        const qint64 w = qint64(oldest >> 32);
        const qint64 h = qint64(oldest & 0xffffffffu);
        held_ -= w * h * 4 * qint64(found->second.size());
        bySize_.erase(found);
    }
}

} // namespace PREVIEW
