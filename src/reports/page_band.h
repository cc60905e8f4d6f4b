// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/report_engine.h"
#include "runtime/values.h"

#include <QString>

// Pieces the report procedures share: fonts, the title line and heading box
// of the sorted reports, the page footer, the pictures of printed values.
namespace rpt {

inline const QColor darkRed{128, 0, 0};
inline const QColor lightYellow{255, 255, 128};
inline constexpr qreal bandWidth = 5.979; // the rule and the heading box across a band

rt::ReportFont arial(qreal pointSize, bool bold = false, bool italic = false,
                     const QColor& color = Qt::black);

// FIELDn as printed: at most 9 characters, FIELD10 at most 15, no trailing blanks.
QString printedCaption(int n);
// At most `characters` characters of a text (a text picture of that width).
QString printedText(const QString& text, int characters);
// The currency picture: "$99,999.99" style, blank when zero.
QString printedCurrency(const rt::Decimal& amount);
// The same picture for a sum in cents, which may pass the bound of one amount.
QString printedAmount(qint64 cents);
// A date kept as its day number in digits, as month/day/four-digit year.
QString printedDate(const QString& stored);

// "Quirlane sorted by -" and the sort caption, Arial 16 bold italic dark red.
void addTitleLine(rt::Band& band, const QPointF& titleAt, const QPointF& captionAt,
                  const QString& caption, qreal captionWidth = 0);
// The light yellow box that holds the column headings.
void addHeadingBox(rt::Band& band, const QRectF& box);
// The rule across a detail band at its top.
void addDetailRule(rt::Band& band);

// "Page #" and the page number at the foot of every page.
rt::Band sortedPageFooter(qreal height = 0.167, qreal numberPointSize = 9);

} // namespace rpt
