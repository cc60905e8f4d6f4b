// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/page_queue.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

// What a page draws, recorded by replaying its picture: texts with their
// baseline origin and font, lines and rectangles, all in inches from the
// paper's top left corner.
struct DrawnText
{
    QString text;
    QPointF at;    // left end of the baseline
    qreal end = 0; // right end of the baseline
    QString family;
    qreal pointSize = 0;
    bool bold = false;
    bool italic = false;
    QColor color;
};

struct DrawnPage
{
    std::vector<DrawnText> texts;
    std::vector<QLineF> lines;
    std::vector<QRectF> rects;

    // The texts equal to `text`, in drawing order.
    std::vector<DrawnText> find(const QString& text) const;
    const DrawnText* first(const QString& text) const;
    // Texts that start with `prefix`.
    int count(const QString& prefix) const;
};

DrawnPage drawnPage(const rt::PageQueue& queue, int index);
