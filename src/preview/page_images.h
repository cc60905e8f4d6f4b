// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/page_queue.h"

#include <deque>
#include <map>
#include <QPixmap>
#include <QSize>

namespace PREVIEW {

// The pages of a queue played into pixmaps of the sizes the window asks for.
// Each size keeps its own pixmaps, so paging through thumbnails or a zoom
// draws a page once; the oldest sizes are dropped when the cache grows large.
class PageImages
{
public:
    explicit PageImages(const rt::PageQueue& queue);

    // Page `page` (from 1) scaled to `pixels`; a null pixmap for a page not in
    // the queue or an empty size.
    QPixmap image(int page, const QSize& pixels);

    // The paper in points, as the page's layout and orientation give it.
    QSizeF paperPoints() const { return paper_; }

    // Bytes the cache may hold beyond the size in use.
    void setBudget(qint64 bytes) { budget_ = bytes; }

private:
    static quint64 sizeKey(const QSize& pixels);
    void trim(quint64 keep);

    const rt::PageQueue& queue_;
    QSizeF paper_;
    qint64 budget_ = qint64(256) * 1024 * 1024;
    qint64 held_ = 0;
    std::map<quint64, std::map<int, QPixmap>> bySize_;
    std::deque<quint64> order_; // least recently used size first
};

} // namespace PREVIEW
