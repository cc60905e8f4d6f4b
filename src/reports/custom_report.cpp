#include "reports/custom_report.h"

#include "data/captions.h"
#include "reports/page_band.h"
#include "reports/print_pages.h"
#include "runtime/text.h"

#include <QApplication>

namespace rpt {

namespace {

const QColor darkBlue(0, 0, 128);
constexpr qreal textWidth = 2.656;
constexpr qreal textHeight = 0.167;
constexpr qreal blockWidth = 5.063;

} // namespace

void defaultRange()
{
    if (rt::trimRight(RANGELOW).isEmpty())
        RANGELOW = QStringLiteral("0");
    if (rt::trimRight(RANGEHIGH).isEmpty())
        RANGEHIGH = QStringLiteral("zzzzzzzzzzzz");
}

CustomReport::CustomReport() : sort_(sortField(CUSTOMKEY)), low_(RANGELOW), high_(RANGEHIGH) {}

rt::ReportLayout CustomReport::layout() const
{
    rt::ReportLayout layout;
    layout.area = QRectF(1.0, 1.0, 6.0, 8.0);
    layout.header = QPointF(1.0, 0.3);
    layout.footer = QPointF(1.0, 10.005);
    return layout;
}

rt::Band CustomReport::pageHeader() const
{
    rt::Band header;
    header.width = 6.0;
    header.text(QRectF(0.073, 0, 6.0, 0), arial(16, true, true, darkBlue),
                QStringLiteral("Quirlane - Custom Report"), Qt::AlignHCenter);
    return header;
}

rt::Band CustomReport::pageFooter() const
{
    return sortedPageFooter(0.167, 8);
}

QString CustomReport::orderKey() const
{
    return sort_ ? QString::fromLatin1(sort_->key) : QString();
}

Filter CustomReport::filter() const
{
    Filter filter = liveEntries();
    if (sort_) {
        // The typed ends are values compared on the record, never statement text.
        filter.where(sort_->field, Compare::GreaterOrEqual, low_, true)
            .where(sort_->field, Compare::LessOrEqual, high_, true);
    }
    return filter;
}

void CustomReport::printDetail(rt::ReportEngine& REPORT, const Record& record)
{
    for (const CustomField* field : customBands()) {
        if (*field->choice)
            REPORT.printBand(customBand(*field, record));
    }
    REPORT.printBand(separatorBand());
}

bool CustomReport::printChosen() const
{
    return GLOBALRESPONSE == RequestCompleted && PRINTOK == 1;
}

rt::Band customBand(const CustomField& field, const Record& record)
{
    rt::Band band;
    if (field.caption == 0) {
        const bool history = field.field == Record::CONTENTS_FIELD;
        band.text(QRectF(0.100, 0.063, 0, 0), arial(8, true),
                  history ? QStringLiteral("History:") : QStringLiteral("Story and Characters:"));
        band.textBlock(QRectF(0.400, 0.263, blockWidth, 0), arial(7, false, true),
                       record.text(field.field));
        return band;
    }
    band.text(QRectF(0.100, 0.063, textWidth, textHeight), arial(8, true),
              printedCaption(field.caption));
    const QString value = field.field == Record::VALUE_FIELD
                              ? printedCurrency(record.VALUE)
                              : printedText(record.text(field.field), field.printedWidth);
    band.text(QRectF(1.500, 0.063, textWidth, textHeight),
              arial(8, false, field.field == Record::TITLE_FIELD), value);
    return band;
}

rt::Band separatorBand()
{
    rt::Band band;
    band.line(QPointF(0.094, 0.009), QPointF(0.094 + 5.792, 0.009));
    return band;
}

} // namespace rpt

void CUSTOMREPORT2()
{
    rpt::defaultRange();
    if (!sortField(CUSTOMKEY)) {
        GLOBALRESPONSE = RequestCancelled;
        return;
    }
    rpt::CustomReport report;
    rpt::runReport(report, QApplication::activeWindow());
}
