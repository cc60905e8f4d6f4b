// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/custom_fields.h"
#include "reports/report_registry.h"

namespace rpt {

// The custom report: per entry the chosen fields' bands in print order and a
// separator, in the order of the sort-by field's key, limited to the range
// (a blank end of it sets no bound).
// Reads the choices when made.
class CustomReport final : public ReportProcedure
{
public:
    CustomReport();

    rt::ReportLayout layout() const override;
    rt::Band pageHeader() const override;
    rt::Band pageFooter() const override;
    QString orderKey() const override;
    Filter filter() const override;
    void printDetail(rt::ReportEngine& REPORT, const Record& record) override;
    QString progressCaption() const override { return QStringLiteral("Report"); }
    // Only when the preview chose to print and the page choice said Print.
    bool printChosen() const override;

private:
    const CustomField* sort_;
    QString low_;
    QString high_;
};

// The bands of one field for a record, and the line after every entry.
rt::Band customBand(const CustomField& field, const Record& record);
rt::Band separatorBand();

// A run of the custom report: "--fields CAPTION,...", "--sort CAPTION",
// "--low TEXT", "--high TEXT" set the choices; without options it runs over
// the choices as they stand.
MakeReport customReportRun();

} // namespace rpt

// Runs the custom report over the choices, with its windows. Nothing runs
// without a sort-by field.
void CUSTOMREPORT2();
