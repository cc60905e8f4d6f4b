// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace rt {

// Window geometry in dialog units of a font: an x unit is a quarter of the
// font's average character width, a y unit an eighth of its height.
class DialogUnits
{
public:
    // The default window font, "MS Sans Serif" 8 point.
    DialogUnits();
    explicit DialogUnits(const QFont& font);

    // The font a window description names; "MS Sans Serif" (the default
    // window font) becomes the system's sans-serif at the same size.
    static QFont windowFont(const QString& family = QStringLiteral("MS Sans Serif"),
                            qreal pointSize = 8);

    const QFont& font() const { return font_; }
    // Pixels per unit.
    double xUnit() const { return xUnit_; }
    double yUnit() const { return yUnit_; }

    int xPixels(double units) const;
    int yPixels(double units) const;
    QPoint toPixels(const QPointF& units) const;
    QSize toPixels(const QSizeF& units) const;
    // Position and size converted separately, so a width does not depend on
    // where the control sits.
    QRect toPixels(const QRectF& units) const;

    double xUnits(int pixels) const;
    double yUnits(int pixels) const;
    QPointF toUnits(const QPoint& pixels) const;
    QSizeF toUnits(const QSize& pixels) const;
    QRectF toUnits(const QRect& pixels) const;

private:
    QFont font_;
    double xUnit_ = 1;
    double yUnit_ = 1;
};

} // namespace rt
