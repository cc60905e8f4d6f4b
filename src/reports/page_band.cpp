// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/page_band.h"

#include "data/captions.h"
#include "runtime/text.h"

namespace rpt {

rt::ReportFont arial(qreal pointSize, bool bold, bool italic, const QColor& color)
{
    rt::ReportFont font;
    font.family = QStringLiteral("Arial");
    font.pointSize = pointSize;
    font.bold = bold;
    font.italic = italic;
    font.color = color;
    return font;
}

QString printedCaption(int n)
{
    // The number is used directly as the index into FIELD, so caption 1 is FIELD.at(1).
    return printedText(FIELD.at(std::size_t(n)), n == 10 ? 15 : 9);
}

QString printedText(const QString& text, int characters)
{
    // Cut first, then trim: the cut can leave a blank at the new end. "AB CD" cut to 3 is "AB ",
    // printed as "AB".
    return rt::trimRight(rt::cutToWidth(text, characters));
}

QString printedCurrency(const rt::Decimal& amount)
{
    return printedAmount(amount.cents());
}

QString printedAmount(qint64 cents)
{
    return rt::formatCurrencyCents(cents);
}

QString printedDate(const QString& stored)
{
    bool ok = false;
    const qint32 day = stored.trimmed().toInt(&ok);
    // Text that is not a whole number, or a number of zero or less, is no day number and is
    // printed as it stands, up to 20 characters.
    return ok && day > 0 ? rt::formatDatePicture(day) : printedText(stored, 20);
}

// The two texts are placed separately, so the caller must leave room for the fixed part before
// captionAt. With captionWidth 0 the caption takes its own size.
void addTitleLine(rt::Band& band, const QPointF& titleAt, const QPointF& captionAt,
                  const QString& caption, qreal captionWidth)
{
    const rt::ReportFont font = arial(16, true, true, darkRed);
    band.text(QRectF(titleAt, QSizeF(0, 0.406)), font, QStringLiteral("Quirlane sorted by -"));
    band.text(QRectF(captionAt, QSizeF(captionWidth, 0.406)), font, caption);
}

void addHeadingBox(rt::Band& band, const QRectF& box)
{
    band.box(box, lightYellow, Qt::black);
}

void addDetailRule(rt::Band& band)
{
    band.line(QPointF(0, 0.010), QPointF(bandWidth, 0.010));
}

rt::Band sortedPageFooter(qreal height, qreal numberPointSize)
{
    rt::Band footer;
    footer.width = 6.0;
    footer.height = height;
    footer.text(QRectF(5.177, 0, 0, 0), arial(8), QStringLiteral("Page #"));
    // The number's box is as high as the band and ends at 5.552 + 0.375 = 5.927. Right alignment
    // lets longer numbers grow to the left, towards "Page #".
    footer.pageNumber(QRectF(5.552, 0, 0.375, height), arial(numberPointSize), Qt::AlignRight);
    return footer;
}

} // namespace rpt
