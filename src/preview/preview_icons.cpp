// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/preview_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace PREVIEW {

namespace {

// Paints the preview's icons and zoom cursor in one 32 by 32 coordinate space. The public
// functions pass a drawing routine to picture, which prepares a transparent, antialiased pixmap
// and hands over the painter. The crossed-out printer is drawn over the plain one, and the zoom
// icon and cursor share the same lens.
constexpr int side = 32;

void drawPrinter(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10)); // paper going in
    p.setBrush(QColor(190, 190, 190));
    p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2); // body
    p.setBrush(Qt::white);
    // Drawn after the body, which ends at y 24, so this sheet starting at y 20 covers its lower
    // edge.
    p.drawRect(QRectF(8, 20, 16, 9)); // paper coming out
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(11, 23.5), QPointF(21, 23.5));
    p.drawLine(QPointF(11, 26), QPointF(19, 26));
    p.setBrush(QColor(0, 160, 0));
    p.drawEllipse(QPointF(25, 16), 1.3, 1.3);
}

void drawLens(QPainter& p)
{
    // The handle comes first so that the lens paints over its near end.
    p.setPen(QPen(QColor(90, 60, 20), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 19), QPointF(29, 29));
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(225, 240, 255));
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.setPen(QPen(Qt::black, 2.2));
    p.drawLine(QPointF(8, 12), QPointF(16, 12));
    p.drawLine(QPointF(12, 8), QPointF(12, 16));
}

template <typename Draw> QPixmap picture(Draw draw)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pixmap;
}

} // namespace

QIcon printIcon()
{
    return QIcon(picture(drawPrinter));
}

QIcon noPrintIcon()
{
    return QIcon(picture([](QPainter& p) {
        drawPrinter(p);
        p.setPen(QPen(QColor(220, 0, 0), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(28, 28));
        p.drawLine(QPointF(28, 4), QPointF(4, 28));
    }));
}

QIcon zoomIcon()
{
    return QIcon(picture(drawLens));
}

QCursor zoomCursor()
{
    // The hot spot repeats the ellipse centre in drawLens; move both together.
    return QCursor(picture(drawLens), 12, 12);
}

} // namespace PREVIEW
