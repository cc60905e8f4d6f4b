// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/dialog_units.h"

#include <cmath>
#include <QFontMetricsF>
#include <QStringList>

namespace rt {

// Turns dialog units into pixels and back for one font. The constructor measures the font once
// into xUnit_ and yUnit_; every conversion after that multiplies or divides by one of the two. The
// point, size and rectangle forms are built from the single-axis ones, so they share their
// rounding.
DialogUnits::DialogUnits() : DialogUnits(windowFont()) {}

DialogUnits::DialogUnits(const QFont& font) : font_(font)
{
    const QFontMetricsF metrics(font_);
    // The average over the letters, as the dialog base unit has always been
    // measured; a font's own declared average varies too much between fonts.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Divides by the 52 letters: an advance of 364 pixels gives an average of 7, and so an x unit
    // of 1.75.
    const double average = metrics.horizontalAdvance(letters) / double(letters.size());
    // A font that measures nothing keeps the factor at 1, so xUnits() and yUnits() have no zero to
    // divide by.
    if (average > 0)
        xUnit_ = average / 4;
    if (metrics.height() > 0)
        yUnit_ = metrics.height() / 8;
}

QFont DialogUnits::windowFont(const QString& family, qreal pointSize)
{
    QFont font;
    if (family.isEmpty() || family.compare(u"MS Sans Serif", Qt::CaseInsensitive) == 0) {
        font.setFamilies(QStringList(QStringLiteral("sans-serif")));
        font.setStyleHint(QFont::SansSerif);
    } else {
        font.setFamilies(QStringList(family));
    }
    // A point size must be above zero, so zero or less becomes 8.
    font.setPointSizeF(pointSize > 0 ? pointSize : 8);
    return font;
}

int DialogUnits::xPixels(double units) const
{
    // Halves round away from zero: 50 units at 1.75 are 87.5 and give 88.
    return static_cast<int>(std::lround(units * xUnit_));
}

int DialogUnits::yPixels(double units) const
{
    return static_cast<int>(std::lround(units * yUnit_));
}

QPoint DialogUnits::toPixels(const QPointF& units) const
{
    return {xPixels(units.x()), yPixels(units.y())};
}

QSize DialogUnits::toPixels(const QSizeF& units) const
{
    return {xPixels(units.width()), yPixels(units.height())};
}

QRect DialogUnits::toPixels(const QRectF& units) const
{
    return {toPixels(units.topLeft()), toPixels(units.size())};
}

double DialogUnits::xUnits(int pixels) const
{
    return pixels / xUnit_;
}

double DialogUnits::yUnits(int pixels) const
{
    return pixels / yUnit_;
}

QPointF DialogUnits::toUnits(const QPoint& pixels) const
{
    return {xUnits(pixels.x()), yUnits(pixels.y())};
}

QSizeF DialogUnits::toUnits(const QSize& pixels) const
{
    return {xUnits(pixels.width()), yUnits(pixels.height())};
}

QRectF DialogUnits::toUnits(const QRect& pixels) const
{
    return {toUnits(pixels.topLeft()), toUnits(pixels.size())};
}

} // namespace rt
