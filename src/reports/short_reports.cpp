// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/short_reports.h"

#include "reports/page_band.h"

#include <algorithm>
#include <array>

namespace rpt {

namespace {

using R = Record;
// With the left column starting at 0.063, this width ends it at 3.209, which is 0.135 short of the
// right column at 3.344. The title in row 2 uses the same width, so widening it can make both rows
// run into their right-hand neighbours.
constexpr qreal leftWide = 3.146;
constexpr qreal rightWide = 2.5;

// Row 1 of the two-row members: sort field at the left, another at the right.
constexpr ShortColumn leftColumn(int field, int characters, Picture picture = Picture::Text)
{
    return {.field = field,
            .picture = picture,
            .characters = characters,
            .at = {0.063, 0.052},
            .width = leftWide};
}
// The column starts at 3.344 and is 2.5 wide, so it ends at 5.844, inside the 6.0 inches of the
// page area. For a currency column the character count is passed as 0, because printed() doesn't
// look at it there.
constexpr ShortColumn rightColumn(int field, int characters, Picture picture = Picture::Text)
{
    return {.field = field,
            .picture = picture,
            .characters = characters,
            .at = {3.344, 0.052},
            .width = rightWide};
}

// Members in the order of the Reports menu. Positions in inches.
const std::array<ShortMember, 12> members = {{
    {.procedure = u"JUSTTITLEREPORT",
     .caption = 1,
     .orderKey = u"TITLEKEYKEY",
     .sort = {.field = R::TITLE_FIELD, .characters = 45, .at = {0.052, 0.052}, .width = 3.271},
     .right = {.field = R::ARTIST_FIELD, .characters = 35, .at = {3.354, 0.052}, .width = 2.688},
     .rightHeading = 3,
     .titleX = 0.656,
     .captionX = 4.219,
     .boxAt = {0.021, 0.802},
     .headingY = 0.844,
     .leftX = 0.052,
     .rightX = 3.354},
    {.procedure = u"JUSTARTISTREPORT",
     .caption = 3,
     .orderKey = u"ARTISTKEYKEY",
     .sort = {.field = R::ARTIST_FIELD, .characters = 35, .at = {0.052, 0.052}, .width = 2.688},
     .right = {.field = R::TITLE_FIELD, .characters = 45, .at = {2.740, 0.052}, .width = 3.167},
     .rightHeading = 1,
     .titleX = 0.479,
     .captionX = 4.063,
     .boxAt = {0.010, 0.844},
     .headingY = 0.875,
     .leftX = 0.052,
     .rightX = 2.740},
    {.procedure = u"JUSTCATEGORYREPORT",
     .caption = 2,
     .orderKey = u"CATEGORYKEY",
     .sort =
         {.field = R::CATEGORY_FIELD, .characters = 30, .at = {0.052, 0.073}, .width = leftWide},
     .twoRow = true,
     .titleX = 0.531,
     .captionX = 4.094,
     .boxAt = {0.021, 0.813},
     .headingY = 0.875,
     .leftX = 0.052,
     .rightX = 3.354},
    {.procedure = u"JUSTRATINGREPORT",
     .caption = 6,
     .orderKey = u"RATINGKEY",
     .sort = leftColumn(R::RATING_FIELD, 30),
     .right = rightColumn(R::CATEGORY_FIELD, 80),
     .rightHeading = 2,
     .twoRow = true,
     .titleX = 0.490,
     .captionX = 4.073,
     .boxAt = {0.021, 0.813},
     .headingY = 0.875,
     .leftX = 0.063,
     .rightX = 3.344},
    {.procedure = u"JUSTDATEREPORT",
     .caption = 10,
     .orderKey = u"COPYDATEKEY",
     .sort = leftColumn(R::COPYDATE_FIELD, 50),
     .right = rightColumn(R::CATEGORY_FIELD, 80),
     .rightHeading = 2,
     .twoRow = true,
     .titleX = 0.177,
     .captionX = 3.760,
     .captionWidth = 1.948,
     .boxAt = {0.021, 0.813},
     .headingY = 0.875,
     .leftX = 0.063,
     .rightX = 3.344},
    {.procedure = u"JUSTMEDIAREPORT",
     .caption = 5,
     .orderKey = u"MEDIAKEY",
     .sort = leftColumn(R::MEDIA_FIELD, 80),
     .right = rightColumn(R::CATEGORY_FIELD, 30),
     .rightHeading = 2,
     .twoRow = true,
     .titleX = 0.510,
     .captionX = 4.115,
     .boxAt = {0.021, 0.813},
     .headingY = 0.875,
     .leftX = 0.063,
     .rightX = 3.344},
    {.procedure = u"JUSTLABELREPORT",
     .caption = 9,
     .orderKey = u"LABELKEY",
     .sort = leftColumn(R::LABEL_FIELD, 35),
     .right = rightColumn(R::CATEGORY_FIELD, 30),
     .rightHeading = 2,
     .twoRow = true,
     .titleX = 0.667,
     .captionX = 4.260,
     .boxAt = {0.021, 0.813},
     .headingY = 0.875,
     .leftX = 0.063,
     .rightX = 3.344},
    {.procedure = u"JUSTLOCATIONREPORT",
     .caption = 4,
     .orderKey = u"LOCATIONKEY",
     .sort = leftColumn(R::LOCATION_FIELD, 80),
     .right = rightColumn(R::CATEGORY_FIELD, 80),
     .rightHeading = 2,
     .twoRow = true,
     .titleX = 0.552,
     .captionX = 4.167,
     .boxAt = {0.021, 0.813},
     .headingY = 0.875,
     .leftX = 0.063,
     .rightX = 3.344},
    {.procedure = u"JUSTLENDDATEREPORT",
     .caption = 16,
     .orderKey = u"LENDDATEKEY",
     .sort = {.field = R::LENDDATE_FIELD,
              .picture = Picture::Date,
              .characters = 20,
              .at = {0.073, 0.073},
              .width = leftWide},
     .right = {.field = R::LENTTO_FIELD, .characters = 50, .at = {3.344, 0.083}, .width = 2.531},
     .rightHeading = 15,
     .twoRow = true,
     .titleX = 0.542,
     .captionX = 4.146,
     .boxAt = {0.021, 0.813},
     .headingY = 0.875,
     .leftX = 0.063,
     .rightX = 3.344,
     .allRegular = true},
    {.procedure = u"JUSTCUSTOM1REPORT",
     .caption = 17,
     .orderKey = u"CUSTOM1KEY",
     .sort = leftColumn(R::CUSTOM1_FIELD, 35),
     .right = rightColumn(R::CATEGORY_FIELD, 30),
     .rightHeading = 2,
     .twoRow = true,
     .titleX = 0.604,
     .captionX = 4.167,
     .boxAt = {0.021, 0.813},
     .headingY = 0.875,
     .leftX = 0.063,
     .rightX = 3.344},
    {.procedure = u"JUSTCUSTOM2REPORT",
     .caption = 18,
     .orderKey = u"CUSTOM2KEY",
     .sort = leftColumn(R::CUSTOM2_FIELD, 35),
     .right = rightColumn(R::CATEGORY_FIELD, 30),
     .rightHeading = 2,
     .twoRow = true,
     .titleX = 0.563,
     .captionX = 4.156,
     .boxAt = {0.021, 0.813},
     .headingY = 0.875,
     .leftX = 0.063,
     .rightX = 3.344},
    {.procedure = u"JUSTVALUEREPORT",
     .caption = 8,
     .orderKey = u"VALUEKEY",
     .sort = leftColumn(R::VALUE_FIELD, 0, Picture::Currency),
     .right = rightColumn(R::BUYPRICE_FIELD, 0, Picture::Currency),
     .rightHeading = 14,
     .twoRow = true,
     .titleX = 0.552,
     .captionX = 4.104,
     .boxAt = {0.021, 0.813},
     .headingY = 0.875,
     .leftX = 0.063,
     .rightX = 3.344,
     .totals = true},
}};

// Turns one field of a record into the text of its column. The character limit applies to
// Picture::Text alone; dates and sums are printed as their pictures give them, so the 20
// characters declared for the lend date have no effect.
QString printed(const ShortColumn& column, const Record& record)
{
    switch (column.picture) {
    case Picture::Currency:
        // Sums are read from the record's typed members, not through text(). Any currency column
        // other than VALUE_FIELD prints BUYPRICE, so a third amount in the table would need its
        // own branch here.
        return printedCurrency(column.field == R::VALUE_FIELD ? record.VALUE : record.BUYPRICE);
    case Picture::Date:
        return printedDate(record.text(column.field));
    case Picture::Text:
        // Text leaves the switch for the return below, which also gives the function a result on
        // every path.
        break;
    }
    return printedText(record.text(column.field), column.characters);
}

} // namespace

// The span looks into the constant table and copies nothing. It stays valid as long as the program
// runs, and its order is the menu order of the table.
std::span<const ShortMember> shortMembers()
{
    return members;
}

// Searches the table from the top and ignores case, so "justtitlereport" finds the first member.
// The result points into the table: the caller doesn't own it and may keep it.
const ShortMember* findShortMember(QStringView procedure)
{
    for (const ShortMember& m : members)
        if (procedure.compare(QStringView(m.procedure), Qt::CaseInsensitive) == 0)
            return &m;
    // An unknown or empty name ends here, so callers must test the pointer before they build a
    // ShortReport, which takes a reference.
    return nullptr;
}

rt::ReportLayout ShortReport::layout() const
{
    rt::ReportLayout layout;
    layout.area = QRectF(1.0, 2.0, 6.0, 8.0);
    layout.header = QPointF(1.0, 0.6);
    // The area for the entries ends at 2.0 + 8.0 = 10.0. The footer starts exactly there in the
    // report with totals and 0.005 lower in the others.
    layout.footer = QPointF(1.0, member_.totals ? 10.0 : 10.005);
    return layout;
}

rt::Band ShortReport::pageHeader() const
{
    rt::Band header;
    header.width = 6.0;
    // The taller header makes room for the second line of headings at 1.104.
    header.height = member_.twoRow ? 1.406 : 1.063;
    addTitleLine(header, QPointF(member_.titleX, 0.24), QPointF(member_.captionX, 0.24),
                 printedCaption(member_.caption), member_.captionWidth);
    // Two lines of headings need the box of 0.521: placed at 0.813 it ends at 1.334, still within
    // the header's 1.406.
    addHeadingBox(header, QRectF(member_.boxAt, QSizeF(bandWidth, member_.twoRow ? 0.521 : 0.260)));
    const rt::ReportFont bold = arial(9, true);
    header.text(QRectF(member_.leftX, member_.headingY, 0, 0), bold,
                printedCaption(member_.caption));
    // The category report leaves rightHeading at 0 and its right column at field -1, so heading
    // and column are missing together. A member that sets one of them needs the other too.
    if (member_.rightHeading)
        header.text(QRectF(member_.rightX,
                           member_.twoRow ? member_.headingY - 0.010 : member_.headingY, 0, 0),
                    bold, printedCaption(member_.rightHeading));
    // These headings belong to row 2 of printDetail: caption 1 over the title at leftX, caption 3
    // over the artist at rightX. The row is the same for every two-row member, so it isn't in the
    // table; a change of order must be made in both methods.
    if (member_.twoRow) {
        header.text(QRectF(member_.leftX, 1.104, 0, 0), bold, printedCaption(1));
        header.text(QRectF(member_.rightX, 1.104, 0, 0), bold, printedCaption(3));
    }
    return header;
}

rt::Band ShortReport::pageFooter() const
{
    // Goes together with layout(), where the same flag moves the footer's start.
    return member_.totals ? sortedPageFooter(0.198) : sortedPageFooter();
}

QString ShortReport::orderKey() const
{
    // Reads up to the terminating zero of the table's UTF-16 literal and makes a QString of its
    // own from it.
    return QString::fromUtf16(member_.orderKey);
}

Filter ShortReport::filter() const
{
    // Only the sort field is tested. An entry with a blank right-hand column is still printed, and
    // an entry the filter drops is missing from the sums as well.
    return liveEntriesWith(member_.sort.field);
}

// Builds one band per entry, prints it, then adds the entry to the running sums that printClosing
// needs.
void ShortReport::printDetail(rt::ReportEngine& REPORT, const Record& record)
{
    rt::Band band;
    // Row 2 starts at 0.281, below the end of a one-row band of 0.240, hence the taller band.
    band.height = member_.twoRow ? 0.469 : 0.240;
    addDetailRule(band);
    const rt::ReportFont regular = arial(9);
    const rt::ReportFont sortFont = member_.allRegular ? regular : arial(9, true);
    const auto column = [&](const ShortColumn& c, const rt::ReportFont& font) {
        // A column with field -1 is skipped, otherwise printed() would ask the record for a field
        // that doesn't exist. The category report relies on this for its empty right column.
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
    // The sums run for every member, though only one with `totals` prints them. They are whole
    // cents, so adding many entries brings no rounding error. They start at zero with the object
    // and are not reset, so each run needs a new ShortReport.
    totalValue_ += record.VALUE.cents();
    totalPrice_ += record.BUYPRICE.cents();
}

void ShortReport::printClosing(rt::ReportEngine& REPORT)
{
    if (member_.totals)
        REPORT.printBand(valueTotalsBand(REPORT, totalValue_, totalPrice_));
}

// Works in two passes: the first measures both rows to find one common shift, the second places
// labels and sums with it. The engine is used only to measure text; printing the band is left to
// the caller.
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
        {.label = QStringLiteral("Total Value of Collection:"),
         .labelX = 3.521,
         .y = 0.094,
         .boxX = 5.021,
         .sum = printedAmount(totalValue)},
        {.label = QStringLiteral("Total Purchase Price of Collection:"),
         .labelX = 2.938,
         .y = 0.271,
         .boxX = 5.000,
         .sum = printedAmount(totalPrice)},
    };
    // Both sums end at this edge, so their digits line up on the right whatever their lengths.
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
        // Takes the larger need of the two rows; starting from 0, it never moves labels to the
        // right. For example, a label ending at 5.00, a blank of 0.04 and a sum 0.90 wide give a
        // sumStart of 5.636 - 0.90 - 0.01 = 4.726 and a shift of 5.00 + 0.04 - 4.726 = 0.314.
        shift = std::max(shift, labelEnd + gap - sumStart);
    }
    rt::Band band;
    band.height = 0.510;
    for (const Row& r : rows) {
        band.text(QRectF(r.labelX - shift, r.y, 0, 0), bold, r.label);
        // A short sum keeps its declared box, a long one pushes the box's left side outwards. In
        // the first row a sum 0.50 wide stays at 5.021, while one 0.90 wide starts at 4.726. The
        // width is taken from `right`, so the right edge stays put either way.
        const qreal sumX = std::min(r.boxX, right - REPORT.textWidth(bold, r.sum) - spare);
        band.text(QRectF(sumX, r.y, right - sumX, 0), bold, r.sum, Qt::AlignRight);
    }
    return band;
}

} // namespace rpt
