// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/short_reports.h"

#include "reports/page_band.h"

#include <algorithm>
#include <array>

namespace rpt {

namespace {

using R = Record;
constexpr qreal leftWide = 3.146;
constexpr qreal rightWide = 2.5;

// Row 1 of the two-row members: sort field at the left, another at the right.
constexpr ShortColumn leftColumn(int field, int characters, Picture picture = Picture::Text)
{
    return {field, picture, characters, QPointF(0.063, 0.052), leftWide};
}
constexpr ShortColumn rightColumn(int field, int characters, Picture picture = Picture::Text)
{
    return {field, picture, characters, QPointF(3.344, 0.052), rightWide};
}

// Members in the order of the Reports menu. Positions in inches.
const std::array<ShortMember, 12> members = {{
    {u"JUSTTITLEREPORT",
     1,
     u"TITLEKEYKEY",
     {R::TITLE_FIELD, Picture::Text, 45, QPointF(0.052, 0.052), 3.271},
     {R::ARTIST_FIELD, Picture::Text, 35, QPointF(3.354, 0.052), 2.688},
     3,
     false,
     0.656,
     4.219,
     0,
     QPointF(0.021, 0.802),
     0.844,
     0.052,
     3.354,
     false,
     false},
    {u"JUSTARTISTREPORT",
     3,
     u"ARTISTKEYKEY",
     {R::ARTIST_FIELD, Picture::Text, 35, QPointF(0.052, 0.052), 2.688},
     {R::TITLE_FIELD, Picture::Text, 45, QPointF(2.740, 0.052), 3.167},
     1,
     false,
     0.479,
     4.063,
     0,
     QPointF(0.010, 0.844),
     0.875,
     0.052,
     2.740,
     false,
     false},
    {u"JUSTCATEGORYREPORT",
     2,
     u"CATEGORYKEY",
     {R::CATEGORY_FIELD, Picture::Text, 30, QPointF(0.052, 0.073), leftWide},
     {},
     0,
     true,
     0.531,
     4.094,
     0,
     QPointF(0.021, 0.813),
     0.875,
     0.052,
     3.354,
     false,
     false},
    {u"JUSTRATINGREPORT", 6, u"RATINGKEY", leftColumn(R::RATING_FIELD, 30),
     rightColumn(R::CATEGORY_FIELD, 80), 2, true, 0.490, 4.073, 0, QPointF(0.021, 0.813), 0.875,
     0.063, 3.344, false, false},
    {u"JUSTDATEREPORT", 10, u"COPYDATEKEY", leftColumn(R::COPYDATE_FIELD, 50),
     rightColumn(R::CATEGORY_FIELD, 80), 2, true, 0.177, 3.760, 1.948, QPointF(0.021, 0.813), 0.875,
     0.063, 3.344, false, false},
    {u"JUSTMEDIAREPORT", 5, u"MEDIAKEY", leftColumn(R::MEDIA_FIELD, 80),
     rightColumn(R::CATEGORY_FIELD, 30), 2, true, 0.510, 4.115, 0, QPointF(0.021, 0.813), 0.875,
     0.063, 3.344, false, false},
    {u"JUSTLABELREPORT", 9, u"LABELKEY", leftColumn(R::LABEL_FIELD, 35),
     rightColumn(R::CATEGORY_FIELD, 30), 2, true, 0.667, 4.260, 0, QPointF(0.021, 0.813), 0.875,
     0.063, 3.344, false, false},
    {u"JUSTLOCATIONREPORT", 4, u"LOCATIONKEY", leftColumn(R::LOCATION_FIELD, 80),
     rightColumn(R::CATEGORY_FIELD, 80), 2, true, 0.552, 4.167, 0, QPointF(0.021, 0.813), 0.875,
     0.063, 3.344, false, false},
    {u"JUSTLENDDATEREPORT",
     16,
     u"LENDDATEKEY",
     {R::LENDDATE_FIELD, Picture::Date, 20, QPointF(0.073, 0.073), leftWide},
     {R::LENTTO_FIELD, Picture::Text, 50, QPointF(3.344, 0.083), 2.531},
     15,
     true,
     0.542,
     4.146,
     0,
     QPointF(0.021, 0.813),
     0.875,
     0.063,
     3.344,
     true,
     false},
    {u"JUSTCUSTOM1REPORT", 17, u"CUSTOM1KEY", leftColumn(R::CUSTOM1_FIELD, 35),
     rightColumn(R::CATEGORY_FIELD, 30), 2, true, 0.604, 4.167, 0, QPointF(0.021, 0.813), 0.875,
     0.063, 3.344, false, false},
    {u"JUSTCUSTOM2REPORT", 18, u"CUSTOM2KEY", leftColumn(R::CUSTOM2_FIELD, 35),
     rightColumn(R::CATEGORY_FIELD, 30), 2, true, 0.563, 4.156, 0, QPointF(0.021, 0.813), 0.875,
     0.063, 3.344, false, false},
    {u"JUSTVALUEREPORT", 8, u"VALUEKEY", leftColumn(R::VALUE_FIELD, 0, Picture::Currency),
     rightColumn(R::BUYPRICE_FIELD, 0, Picture::Currency), 14, true, 0.552, 4.104, 0,
     QPointF(0.021, 0.813), 0.875, 0.063, 3.344, false, true},
}};

QString printed(const ShortColumn& column, const Record& record)
{
    switch (column.picture) {
    case Picture::Currency:
        return printedCurrency(column.field == R::VALUE_FIELD ? record.VALUE : record.BUYPRICE);
    case Picture::Date:
        return printedDate(record.text(column.field));
    case Picture::Text:
        break;
    }
    return printedText(record.text(column.field), column.characters);
}

} // namespace

std::span<const ShortMember> shortMembers()
{
    return members;
}

const ShortMember* findShortMember(QStringView procedure)
{
    for (const ShortMember& m : members)
        if (procedure.compare(QStringView(m.procedure), Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

rt::ReportLayout ShortReport::layout() const
{
    rt::ReportLayout layout;
    layout.area = QRectF(1.0, 2.0, 6.0, 8.0);
    layout.header = QPointF(1.0, 0.6);
    layout.footer = QPointF(1.0, member_.totals ? 10.0 : 10.005);
    return layout;
}

rt::Band ShortReport::pageHeader() const
{
    rt::Band header;
    header.width = 6.0;
    header.height = member_.twoRow ? 1.406 : 1.063;
    addTitleLine(header, QPointF(member_.titleX, 0.24), QPointF(member_.captionX, 0.24),
                 printedCaption(member_.caption), member_.captionWidth);
    addHeadingBox(header, QRectF(member_.boxAt, QSizeF(bandWidth, member_.twoRow ? 0.521 : 0.260)));
    const rt::ReportFont bold = arial(9, true);
    header.text(QRectF(member_.leftX, member_.headingY, 0, 0), bold,
                printedCaption(member_.caption));
    if (member_.rightHeading)
        header.text(QRectF(member_.rightX,
                           member_.twoRow ? member_.headingY - 0.010 : member_.headingY, 0, 0),
                    bold, printedCaption(member_.rightHeading));
    if (member_.twoRow) {
        header.text(QRectF(member_.leftX, 1.104, 0, 0), bold, printedCaption(1));
        header.text(QRectF(member_.rightX, 1.104, 0, 0), bold, printedCaption(3));
    }
    return header;
}

rt::Band ShortReport::pageFooter() const
{
    return member_.totals ? sortedPageFooter(0.198) : sortedPageFooter();
}

QString ShortReport::orderKey() const
{
    return QString::fromUtf16(member_.orderKey);
}

Filter ShortReport::filter() const
{
    return liveEntriesWith(member_.sort.field);
}

void ShortReport::printDetail(rt::ReportEngine& REPORT, const Record& record)
{
    rt::Band band;
    band.height = member_.twoRow ? 0.469 : 0.240;
    addDetailRule(band);
    const rt::ReportFont regular = arial(9);
    const rt::ReportFont sortFont = member_.allRegular ? regular : arial(9, true);
    const auto column = [&](const ShortColumn& c, const rt::ReportFont& font) {
        if (c.field >= 0)
            band.text(QRectF(c.at, QSizeF(c.width, 0)), font, printed(c, record));
    };
    column(member_.sort, sortFont);
    column(member_.right, regular);
    if (member_.twoRow) {
        band.text(QRectF(member_.leftX, 0.281, leftWide, 0), regular,
                  printedText(record.TITLE, 45));
        band.text(QRectF(member_.rightX, 0.281, 2.688, 0), regular, printedText(record.ARTIST, 35));
    }
    REPORT.printBand(band);
    totalValue_ += record.VALUE.cents();
    totalPrice_ += record.BUYPRICE.cents();
}

void ShortReport::printClosing(rt::ReportEngine& REPORT)
{
    if (member_.totals)
        REPORT.printBand(valueTotalsBand(REPORT, totalValue_, totalPrice_));
}

rt::Band valueTotalsBand(const rt::ReportEngine& REPORT, qint64 totalValue, qint64 totalPrice)
{
    struct Row
    {
        QString label;
        qreal labelX;
        qreal y;
        qreal boxX; // the sum's box, right-aligned up to `right`
        QString sum;
    };
    const Row rows[] = {
        {QStringLiteral("Total Value of Collection:"), 3.521, 0.094, 5.021,
         printedAmount(totalValue)},
        {QStringLiteral("Total Purchase Price of Collection:"), 2.938, 0.271, 5.000,
         printedAmount(totalPrice)},
    };
    constexpr qreal right = 5.636;
    constexpr qreal spare = 0.01; // inches: rounding never costs a digit
    const rt::ReportFont bold = arial(9, true);
    const qreal gap = REPORT.textWidth(bold, QStringLiteral(" "));
    // A sum wider than the room after its label moves both labels left by
    // the same distance, a blank clear of the sums, so that every digit shows.
    qreal shift = 0;
    for (const Row& r : rows) {
        const qreal labelEnd = r.labelX + REPORT.textWidth(bold, r.label);
        const qreal sumStart = right - REPORT.textWidth(bold, r.sum) - spare;
        shift = std::max(shift, labelEnd + gap - sumStart);
    }
    rt::Band band;
    band.height = 0.510;
    for (const Row& r : rows) {
        band.text(QRectF(r.labelX - shift, r.y, 0, 0), bold, r.label);
        const qreal sumX = std::min(r.boxX, right - REPORT.textWidth(bold, r.sum) - spare);
        band.text(QRectF(sumX, r.y, right - sumX, 0), bold, r.sum, Qt::AlignRight);
    }
    return band;
}

} // namespace rpt
