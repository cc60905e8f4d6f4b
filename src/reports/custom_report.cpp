// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/custom_report.h"

#include "data/captions.h"
#include "reports/page_band.h"
#include "runtime/text.h"

namespace rpt {

namespace {

// Turns the stored choices into a printed report: for every record the bands of the chosen fields,
// then a separator line. A CustomReport copies the sort field and range when it is constructed,
// and orderKey and filter work from those copies, while printDetail reads the choice flags as it
// prints. customReportRun is the way in for textual options: it checks them, stores them in the
// same shared choices and only then constructs the report.
constexpr qreal textWidth = 2.656;
constexpr qreal textHeight = 0.167;
// A long text starts at 0.400, so it ends at 5.463, inside the 6.0 width of the layout's area.
constexpr qreal blockWidth = 5.063;

} // namespace

// sort_ is null when CUSTOMKEY names no sortable field, and orderKey and filter both allow for
// that. Later changes to the range variables do not reach this report.
CustomReport::CustomReport() : sort_(sortField(CUSTOMKEY)), low_(RANGELOW), high_(RANGEHIGH) {}

rt::ReportLayout CustomReport::layout() const
{
    rt::ReportLayout layout;
    // The area runs from 1.0 to 9.0 down the page, between the header at 0.3 and the footer at
    // 10.005.
    layout.area = QRectF(1.0, 1.0, 6.0, 8.0);
    layout.header = QPointF(1.0, 0.3);
    layout.footer = QPointF(1.0, 10.005);
    return layout;
}

rt::Band CustomReport::pageHeader() const
{
    rt::Band header;
    header.width = 6.0;
    header.text(QRectF(0.073, 0, 6.0, 0), arial(16, true, true, Qt::darkBlue),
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
    // Starts from the live entries, and each end that is not blank narrows them, the end value
    // itself included. A low of B with a blank high adds just the one condition; without a sort
    // field no range applies.
    Filter filter = liveEntries();
    if (!sort_)
        return filter;
    // A blank end sets no bound: with neither, every live entry prints, those
    // beginning beyond Z included. The typed ends are values compared on the
    // record, never statement text.
    if (!rt::trimRight(low_).isEmpty())
        filter.where(sort_->field, Compare::GreaterOrEqual, low_, true);
    if (!rt::trimRight(high_).isEmpty())
        filter.where(sort_->field, Compare::LessOrEqual, high_, true);
    return filter;
}

void CustomReport::printDetail(rt::ReportEngine& REPORT, const Record& record)
{
    // The order comes from customBands(), not from the order in which fields were ticked or named.
    // With nothing chosen, a record still prints its separator.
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
    // Fields without a caption number are long texts, printed as a heading with a block below it.
    // One other than CONTENTS_FIELD gets the story heading, so a further long field would need its
    // own case here.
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
    // VALUE is formatted from the record's amount; other fields print as text limited to their own
    // printed width.
    const QString value = field.field == Record::VALUE_FIELD
                              ? printedCurrency(record.VALUE)
                              : printedText(record.text(field.field), field.printedWidth);
    band.text(QRectF(1.500, 0.063, textWidth, textHeight),
              arial(8, false, field.field == Record::TITLE_FIELD), value);
    return band;
}

namespace {

// Serves the error messages of takeOptions, which list either every field or just those with a
// sort key.
QString captionList(bool sortable)
{
    QStringList out;
    for (const CustomField& f : customFields()) {
        if (!sortable || f.key)
            out << rt::trimRight(customCaption(f));
    }
    return out.join(QStringLiteral(", "));
}

// The choice whose caption is `text`, letter case aside.
const CustomField* namedField(const QString& text)
{
    for (const CustomField& f : customFields()) {
        // The whole caption must match once outer blanks are dropped: " title " finds Title, but
        // "tit" does not.
        if (rt::trimRight(customCaption(f)).compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

// The choices from qdz's options; false with `error` set when one is wrong.
bool takeOptions(const QStringList& options, QString& error)
{
    // The values are gathered here first, and the shared choices are written only after every
    // check has passed. A wrong option thus leaves the earlier choices as they were.
    QString fields;
    QString sort;
    QString low;
    QString high;
    // Options come as name and value pairs, hence the step of two. A name given twice keeps its
    // last value.
    for (qsizetype i = 0; i < options.size(); i += 2) {
        const QString& name = options[i];
        QString* target = name == QLatin1String("--fields") ? &fields
                          : name == QLatin1String("--sort") ? &sort
                          : name == QLatin1String("--low")  ? &low
                          : name == QLatin1String("--high") ? &high
                                                            : nullptr;
        if (!target) {
            error = QStringLiteral("The custom report takes --fields, --sort, --low and --high; "
                                   "\"%1\" is not known")
                        .arg(name);
            return false;
        }
        // Catches a name at the end of the list: with three options, i is 2 and there is no index
        // 3.
        if (i + 1 >= options.size()) {
            error = QStringLiteral("%1 needs a value").arg(name);
            return false;
        }
        *target = options[i + 1];
    }
    std::vector<const CustomField*> chosen;
    // Empty parts are skipped, so "Title,,Artist" names two fields. Without --fields the list is
    // empty and every field ends up switched off.
    for (const QString& caption : fields.split(u',', Qt::SkipEmptyParts)) {
        const CustomField* f = namedField(caption);
        if (!f) {
            error = QStringLiteral("\"%1\" is no field of the custom report. The fields are: %2")
                        .arg(caption.trimmed(), captionList(false));
            return false;
        }
        chosen.push_back(f);
    }
    // Once any option is given, --sort is required; a CUSTOMKEY set earlier does not stand in for
    // it.
    const CustomField* sorted = namedField(sort);
    if (!sorted || !sorted->key) {
        error = sort.isEmpty()
                    ? QStringLiteral("Give the field to sort by with --sort. The fields to sort "
                                     "by are: %1")
                          .arg(captionList(true))
                    : QStringLiteral("The custom report cannot be sorted by \"%1\". The fields "
                                     "to sort by are: %2")
                          .arg(sort.trimmed(), captionList(true));
        return false;
    }
    // All flags are cleared first, so the run prints exactly the named fields and none left over
    // from before.
    for (const CustomField& f : customFields())
        *f.choice = 0;
    for (const CustomField* f : chosen)
        *f->choice = 1;
    // Stores the field's own caption, not the typed one, so the letter case used in the option
    // does not matter.
    CUSTOMKEY = rt::trimRight(customCaption(*sorted));
    RANGELOW = rt::trimRight(rt::cutToWidth(low, rangeWidth));
    RANGEHIGH = rt::trimRight(rt::cutToWidth(high, rangeWidth));
    return true;
}

} // namespace

MakeReport customReportRun()
{
    return [](const QStringList& options, QString& error) -> std::unique_ptr<ReportProcedure> {
        // Without options the stored choices stand, which is why the sort field is checked again
        // below. Each null result comes with error set.
        if (!options.isEmpty() && !takeOptions(options, error))
            return nullptr;
        if (!sortField(CUSTOMKEY)) {
            error = QStringLiteral("Choose the field to sort by");
            return nullptr;
        }
        return std::make_unique<CustomReport>();
    };
}

rt::Band separatorBand()
{
    rt::Band band;
    band.line(QPointF(0.094, 0.009), QPointF(0.094 + 5.792, 0.009));
    return band;
}

} // namespace rpt
