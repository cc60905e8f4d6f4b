// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/list_shown_report.h"

#include "reports/page_band.h"
#include "runtime/current_error.h"

namespace rpt {

namespace {

// The records at given positions, in the order given, that pass the filter.
class PositionView final : public ProcessView
{
public:
    // Both references are kept, not copied: the file and the position list must outlive the view.
    // The filter is the view's own copy, because next() here tests records itself instead of
    // reading through the statement that ProcessView::open() prepares.
    PositionView(rt::KeyedFile& file, const std::vector<qint32>& positions, Filter filter)
        : ProcessView(file), file_(file), positions_(positions), filter_(std::move(filter))
    {
    }

    // Walks the list with next_ and fetches by position, so the order shown is kept whatever key
    // was set. A position listed twice is read twice. Nothing here rewinds next_, so one view
    // serves one pass.
    rt::Result next() override
    {
        // The fetch below fills the file's buffer, so this one reference shows whichever record
        // was read last. The cast throws if the buffer is not a Record.
        auto& record = dynamic_cast<Record&>(file_.buffer());
        while (next_ < positions_.size()) {
            // A record deleted since the list was shown is passed over.
            rt::Result read = file_.fetch(positions_[next_++]);
            if (!read) {
                if (read.code() == rt::RecordNotFoundErr)
                    continue;
                // Passing this over like a missing record would leave a value out of the sum
                // without notice. next_ has already moved on, so a further call goes to the
                // following position.
                return read; // a failed or damaged read
            }
            // The conditions are tested here in full, since no SQL statement has narrowed the
            // records beforehand.
            if (filter_.accepts(record))
                return read;
        }
        // The same end code as ProcessView::next(), so a caller can loop over both kinds of view
        // alike. Calls after the end give it again.
        rt::setError(rt::NoRecordErr);
        return rt::Result::current();
    }

private:
    rt::KeyedFile& file_;
    const std::vector<qint32>& positions_;
    Filter filter_;
    size_t next_ = 0;
};

// Positions in inches from the band's top left corner.
constexpr qreal titleX = 0.052;
constexpr qreal publisherX = 2.45;
constexpr qreal categoryX = 4.0;
// The right edge is 4.95 + 0.986 = 5.936. totalBox ends there too (3.95 + 1.986), which puts the
// sum under the values it adds up; change both together.
constexpr QRectF valueBox(4.95, 0, 0.986, 0);
// The sum is right-aligned in a box as wide as the widest sum of values a
// file can hold, its label right-aligned before it.
constexpr QRectF totalBox(3.95, 0.094, 1.986, 0);
constexpr QRectF totalLabel(0.063, 0.094, 3.8, 0);

} // namespace

// The three parts must not overlap: the header starts at 0.6 and is 1.063 high, so it ends at
// 1.663, above the detail area at 2.0. That area ends at 2.0 + 8.0 = 10.0, just above the footer
// at 10.005.
rt::ReportLayout ListShownReport::layout() const
{
    rt::ReportLayout layout;
    layout.area = QRectF(1.0, 2.0, 6.0, 8.0);
    layout.header = QPointF(1.0, 0.6);
    layout.footer = QPointF(1.0, 10.005);
    return layout;
}

rt::Band ListShownReport::pageHeader() const
{
    rt::Band header;
    header.width = 6.0;
    header.height = 1.063;
    const rt::ReportFont title = arial(16, true, true, darkRed);
    header.text(QRectF(0.3, 0.24, 0, 0.406), title,
                listName_.isEmpty() ? QStringLiteral("Quirlane list shown")
                                    : QStringLiteral("Quirlane list shown -"));
    // The name's box ends at 3.9 + 2.036 = 5.936, in line with the value column. Without a name
    // the title also loses its dash.
    if (!listName_.isEmpty())
        header.text(QRectF(3.9, 0.24, 2.036, 0.406), title, printedText(listName_, 15));
    addHeadingBox(header, QRectF(0.021, 0.802, bandWidth, 0.260));
    const rt::ReportFont bold = arial(9, true);
    // Captions are picked by field number, not by column: the columns run 1, 3, 2, 8 from left to
    // right and must match the order in printDetail().
    header.text(QRectF(titleX, 0.844, 0, 0), bold, printedCaption(1));
    header.text(QRectF(publisherX, 0.844, 0, 0), bold, printedCaption(3));
    header.text(QRectF(categoryX, 0.844, 0, 0), bold, printedCaption(2));
    header.text(QRectF(valueBox.x(), 0.844, valueBox.width(), 0), bold, printedCaption(8),
                Qt::AlignRight);
    return header;
}

rt::Band ListShownReport::pageFooter() const
{
    return sortedPageFooter();
}

std::unique_ptr<ProcessView> ListShownReport::makeView(rt::KeyedFile& file) const
{
    // The view refers to positions_ in this report, so the report has to live until the view is
    // destroyed.
    return std::make_unique<PositionView>(file, positions_, filter());
}

void ListShownReport::printDetail(rt::ReportEngine& REPORT, const Record& record)
{
    rt::Band band;
    band.height = 0.240;
    addDetailRule(band);
    const rt::ReportFont regular = arial(9);
    // Column widths come from the next column's start less a gap of 0.05: the title gets 2.45 -
    // 0.052 - 0.05 = 2.348 inches. Moving a column start therefore resizes its left neighbour as
    // well.
    band.text(QRectF(titleX, 0.052, publisherX - titleX - 0.05, 0), arial(9, true),
              printedText(record.TITLE, 32));
    band.text(QRectF(publisherX, 0.052, categoryX - publisherX - 0.05, 0), regular,
              printedText(record.ARTIST, 20));
    band.text(QRectF(categoryX, 0.052, valueBox.x() - categoryX - 0.05, 0), regular,
              printedText(record.CATEGORY, 14));
    band.text(QRectF(valueBox.x(), 0.052, valueBox.width(), 0), regular,
              printedCurrency(record.VALUE), Qt::AlignRight);
    REPORT.printBand(band);
    // Added as whole cents, so no rounding builds up: 12.50 and 3.25 give 1250 + 325 = 1575.
    // Records the view passed over don't reach this line and don't count.
    totalValue_ += record.VALUE.cents();
}

void ListShownReport::printClosing(rt::ReportEngine& REPORT)
{
    rt::Band band;
    band.height = 0.510;
    const rt::ReportFont bold = arial(9, true);
    band.text(totalLabel, bold, QStringLiteral("Total ") + printedCaption(8) + u':',
              Qt::AlignRight);
    // The sum goes through printedAmount() because it is a plain count of cents, not a Decimal.
    band.text(totalBox, bold, printedAmount(totalValue_), Qt::AlignRight);
    REPORT.printBand(band);
}

} // namespace rpt
