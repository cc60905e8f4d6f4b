// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/collection_summary.h"
#include "reports/report_frame.h"

#include <QStringList>
#include <vector>

namespace rpt {

// Which groups a summary shows, and in what order.
struct SummaryChoice
{
    SummaryGrouping by = SummaryGrouping::Category;
    SummaryColumn column = SummaryColumn::Name;
    Qt::SortOrder order = Qt::AscendingOrder;
};

// Reads "--by category|publisher|series", "--sort name|entries|value|price|share"
// and "--descending"; false with `error` set for anything else. `byGiven`
// tells whether --by was among them.
bool parseSummaryOptions(const QStringList& options, SummaryChoice& choice, QString& error,
                         bool* byGiven = nullptr);

// A summary's figures as shown, captions as renamed: the whole collection as
// label and value, then the groups as rows under their headings (the
// grouped field's caption, "Entries", the value's caption, the buy price's
// caption, "Share"). Plain: the numbers as a spreadsheet reads them
// ("1234567", "-1234.50", "12.5") instead of their pictures.
struct SummaryTexts
{
    struct Figure
    {
        QString label;
        QString value;
    };
    std::vector<Figure> figures;
    QStringList headings;
    std::vector<QStringList> rows;
};
SummaryTexts summaryTexts(const CollectionSummary& summary, const SummaryChoice& choice,
                          bool plain = false);
// The two halves of it: the figures of the whole, and the table's headings.
std::vector<SummaryTexts::Figure> summaryFigures(const CollectionSummary& summary,
                                                 bool plain = false);
QStringList summaryHeadings(SummaryGrouping by);

// The caption of the field grouped by, as renamed.
QString summaryGroupingCaption(SummaryGrouping by);
// A group's name as shown: "(no Category)" for the entries where the field is blank.
QString summaryGroupName(const QString& name, SummaryGrouping by);
// A count with its thousands apart: "1,234,567".
QString summaryCount(qint64 count);
// A sum in the currency picture, "$0.00" when zero.
QString summaryAmount(qint64 cents);
// A share in tenths of a per cent as "12.5%"; empty when there is none.
QString summaryShare(std::optional<qint64> tenths);

// The collection summary as a report: the frame's scan sums the live
// entries, the groups and the figures of the whole are printed after it.
class SummaryReport final : public ReportProcedure
{
public:
    explicit SummaryReport(const SummaryChoice& choice = {}) : choice_(choice) {}

    rt::ReportLayout layout() const override;
    rt::Band pageHeader() const override;
    rt::Band pageFooter() const override;
    QString orderKey() const override { return {}; }
    Filter filter() const override;
    void printDetail(rt::ReportEngine& REPORT, const Record& record) override;
    void printClosing(rt::ReportEngine& REPORT) override;

    const CollectionSummary& summary() const { return summary_; }
    // The rows and figures of `texts` onto the report's pages.
    static void printTexts(rt::ReportEngine& REPORT, const SummaryTexts& texts);

private:
    SummaryChoice choice_;
    CollectionSummary summary_;
};

// The registry's factory: the options of parseSummaryOptions.
std::unique_ptr<ReportProcedure> makeSummaryReport(const QStringList& options, QString& error);

} // namespace rpt
