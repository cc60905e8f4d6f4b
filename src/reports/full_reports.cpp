// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/full_reports.h"

#include "reports/page_band.h"

#include <algorithm>

namespace rpt {

namespace {

// Lays out three reports over the live entries in title order, each as a heading band per page and
// one detail band per record, with positions in inches. TitleOrderReport supplies the order, the
// filter and the footer; the derived classes supply the page area and the two bands. Headings and
// details are placed by separate numbers, so a column moved in one must be moved in the other too.
// The helpers before the classes hold what the reports share: the header and footer positions, the
// header width and the right-aligned column.
rt::ReportLayout titleOrderLayout(const QRectF& area)
{
    rt::ReportLayout layout;
    layout.area = area;
    layout.header = QPointF(1.0, 0.6);
    layout.footer = QPointF(1.0, 10.005);
    return layout;
}

// The height is fixed by the caller. Added to the header's position of 0.6 it must stay above the
// top of the report's area, or the heading would run into the first record.
rt::Band headerBand(qreal height)
{
    rt::Band header;
    header.width = 6.0;
    header.height = height;
    return header;
}

// The right-hand column of the full report ends here; its texts are
// right-aligned against it.
constexpr qreal rightEdge = 5.938;

void rightAligned(rt::Band& band, qreal x, qreal y, const rt::ReportFont& font, const QString& text)
{
    band.text(QRectF(x, y, rightEdge - x, 0), font, text, Qt::AlignRight);
}

// An amount of the right-hand column: its box reaches as far left as the
// widest amount needs, so that no digit is ever cut.
void amount(rt::Band& band, const rt::ReportEngine& REPORT, qreal x, qreal y,
            const rt::ReportFont& font, const rt::Decimal& value)
{
    // The largest amount with a minus sign is measured in the font to be used. If it needs 0.9
    // inches, a box asked for at 5.313 starts at 5.038 instead; if it needs 0.5, the box stays at
    // 5.313. The box is widened to the left and never narrowed.
    const qreal widest = REPORT.textWidth(font, printedAmount(-rt::Decimal::maxCents));
    rightAligned(band, std::min(x, rightEdge - widest), y, font, printedCurrency(value));
}

} // namespace

rt::Band TitleOrderReport::pageFooter() const
{
    return sortedPageFooter();
}

rt::ReportLayout PRINTTITLELIST::layout() const
{
    // The heading band ends at 0.6 + 0.833 = 1.433, clear of the area's top at 2.0. The area ends
    // at 10.0, just above the footer at 10.005.
    return titleOrderLayout(QRectF(1.0, 2.0, 6.0, 8.0));
}

rt::Band PRINTTITLELIST::pageHeader() const
{
    rt::Band header = headerBand(0.833);
    addTitleLine(header, QPointF(0.677, 0.125), QPointF(4.344, 0.125), printedCaption(1));
    // The box ends at 0.521 + 0.271 = 0.792, inside the band's height of 0.833; a taller box needs
    // a taller band.
    addHeadingBox(header, QRectF(0.010, 0.521, bandWidth, 0.271));
    header.text(QRectF(0.063, 0.563, 0, 0), arial(10), printedCaption(1));
    return header;
}

void PRINTTITLELIST::printDetail(rt::ReportEngine& REPORT, const Record& record)
{
    rt::Band band;
    // The title's box ends at 0.063 + 0.208 = 0.271, which leaves a little room below it. About 26
    // bands of this height fit the 8.0 inches of the area.
    band.height = 0.302;
    addDetailRule(band);
    // The title prints whole: one too wide for its box wraps inside it.
    band.wrappingText(QRectF(0.052, 0.063, 5.865, 0.208), arial(10, true, true),
                      record.TITLE.str());
    REPORT.printBand(band);
}

rt::ReportLayout TITLEREVIEWREPORT::layout() const
{
    return titleOrderLayout(QRectF(1.0, 2.0, 6.0, 8.0));
}

rt::Band TITLEREVIEWREPORT::pageHeader() const
{
    // Taller than the title list's heading, yet it ends at 0.6 + 1.063 = 1.663 and so still clears
    // the same area top of 2.0.
    rt::Band header = headerBand(1.063);
    addTitleLine(header, QPointF(0.583, 0.292), QPointF(4.188, 0.313), printedCaption(1));
    addHeadingBox(header, QRectF(0.021, 0.802, bandWidth, 0.260));
    // The two captions stand at 0.052 and 3.354, the same x positions as the title and artist in
    // printDetail.
    header.text(QRectF(0.052, 0.844, 0, 0), arial(9, true), printedCaption(1));
    header.text(QRectF(3.354, 0.844, 0, 0), arial(9, true), printedCaption(3));
    return header;
}

void TITLEREVIEWREPORT::printDetail(rt::ReportEngine& REPORT, const Record& record)
{
    rt::Band band;
    band.height = 0.521;
    addDetailRule(band);
    // The title is limited to 45 characters here, unlike in the title list. Its box ends at 3.323,
    // just before the artist's at 3.354.
    band.text(QRectF(0.052, 0.052, 3.271, 0.208), arial(9, true), printedText(record.TITLE, 45));
    band.text(QRectF(3.354, 0.052, 2.635, 0.208), arial(9), printedText(record.ARTIST, 35));
    band.text(QRectF(0.219, 0.250, 0, 0), arial(8, true, true), QStringLiteral("Story:"));
    // The text under the Story heading comes from SONGS, the same field that TITLEREPORT prints as
    // its story.
    band.textBlock(QRectF(0.208, 0.427, 5.646, 0.052), arial(8, false, true), record.SONGS.str());
    REPORT.printBand(band);
}

rt::ReportLayout TITLEREPORT::layout() const
{
    // The area starts lower than in the other two reports because this heading ends at 0.6 + 1.750
    // = 2.350. It ends at 9.698, still above the footer.
    return titleOrderLayout(QRectF(1.0, 2.5, 6.0, 7.198));
}

rt::Band TITLEREPORT::pageHeader() const
{
    rt::Band header = headerBand(1.750);
    addTitleLine(header, QPointF(0.583, 0.135), QPointF(4.167, 0.135), printedCaption(1));
    addHeadingBox(header, QRectF(0.010, 0.542, bandWidth, 1.198));
    const rt::ReportFont bold = arial(9, true);
    // One caption of the heading: its number for printedCaption and its place. For a right-aligned
    // one, x is the left edge of its box, not where the text begins.
    struct Legend
    {
        int caption;
        qreal x;
        qreal y;
        bool right = false; // right-aligned between x and the right edge
    };
    // The rows mirror those of printDetail: each caption stands where its field stands in the
    // record, in the left, middle or right column. Caption 7, alone in the last row, belongs to
    // LENGTH. A field moved or added there needs the same change here.
    static const Legend legend[] = {
        {.caption = 1, .x = 0.063, .y = 0.563},
        {.caption = 3, .x = 2.583, .y = 0.563},
        {.caption = 8, .x = 4.823, .y = 0.563, .right = true},
        {.caption = 2, .x = 0.063, .y = 0.750},
        {.caption = 9, .x = 2.583, .y = 0.750},
        {.caption = 11, .x = 5.073, .y = 0.760, .right = true},
        {.caption = 4, .x = 0.063, .y = 0.938},
        {.caption = 5, .x = 2.583, .y = 0.938},
        {.caption = 6, .x = 4.854, .y = 0.948, .right = true},
        {.caption = 13, .x = 0.063, .y = 1.135},
        {.caption = 17, .x = 2.583, .y = 1.135},
        {.caption = 12, .x = 4.542, .y = 1.135, .right = true},
        {.caption = 10, .x = 0.063, .y = 1.333},
        {.caption = 18, .x = 2.583, .y = 1.333},
        {.caption = 14, .x = 4.604, .y = 1.333, .right = true},
        {.caption = 7, .x = 5.219, .y = 1.500, .right = true},
    };
    for (const Legend& l : legend) {
        // Both kinds take their text from printedCaption whenever a header is built; only the
        // positions are fixed in the table.
        if (l.right)
            rightAligned(header, l.x, l.y, bold, printedCaption(l.caption));
        else
            header.text(QRectF(l.x, l.y, 0, 0), bold, printedCaption(l.caption));
    }
    return header;
}

void TITLEREPORT::printDetail(rt::ReportEngine& REPORT, const Record& record)
{
    rt::Band band;
    band.height = 1.583;
    addDetailRule(band);
    const rt::ReportFont regular = arial(9);
    // Writes into the band above through a reference. The height of 0 sets no fixed box height;
    // the width is what keeps a text out of the next column.
    const auto left = [&](qreal x, qreal y, qreal width, const QString& text,
                          const rt::ReportFont& font) {
        band.text(QRectF(x, y, width, 0), font, text);
    };
    // Long text is limited twice, first to a number of characters and then by the box. This one
    // ends at 2.480, before the middle column at 2.583.
    left(0.063, 0.073, 2.417, printedText(record.TITLE, 45), arial(9, true));
    left(2.583, 0.073, 2.146, printedText(record.ARTIST, 80), regular);
    // Amounts go through amount() and not rightAligned(), so that their box can grow to the left
    // when the digits need it.
    amount(band, REPORT, 5.313, 0.063, regular, record.VALUE);
    left(0.063, 0.250, 2.406, printedText(record.CATEGORY, 80), regular);
    left(2.583, 0.250, 2.135, printedText(record.LABEL, 35), regular);
    rightAligned(band, 4.844, 0.250, regular, printedText(record.ENGINEER, 20));
    left(0.063, 0.427, 2.417, printedText(record.LOCATION, 80), regular);
    // Widths in the middle column vary because the right-hand boxes start at different places.
    // This one ends at 4.396, before the rating's box at 4.563.
    left(2.583, 0.427, 1.813, printedText(record.MEDIA, 35), regular);
    rightAligned(band, 4.563, 0.417, regular, printedText(record.RATING, 30));
    left(0.063, 0.594, 2.396, printedText(record.CONDITION, 80), regular);
    left(2.583, 0.594, 1.823, printedText(record.CUSTOM1, 35), regular);
    rightAligned(band, 4.500, 0.594, regular, printedText(record.PRODUCER, 80));
    left(0.063, 0.760, 2.396, printedText(record.COPYDATE, 50), regular);
    left(2.583, 0.771, 1.844, printedText(record.CUSTOM2, 35), regular);
    amount(band, REPORT, 5.156, 0.760, regular, record.BUYPRICE);
    rightAligned(band, 4.552, 0.927, regular, printedText(record.LENGTH, 25));

    const rt::ReportFont heading = arial(8, true, true);
    const rt::ReportFont story = arial(8, false, true);
    band.text(QRectF(0.219, 0.969, 0, 0), heading, QStringLiteral("Story and Characters:"));
    // SONGS goes under Story and Characters and CONTENTS under History, the same pairing that
    // customBand uses.
    band.textBlock(QRectF(0.208, 1.135, 5.615, 0.052), story, record.SONGS.str());
    band.text(QRectF(0.208, 1.250, 0, 0), heading, QStringLiteral("History:"));
    band.textBlock(QRectF(0.219, 1.479, 5.615, 0.052), story, record.CONTENTS.str());
    REPORT.printBand(band);
}

} // namespace rpt
