// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/report_frame.h"

#include <QString>
#include <vector>

namespace rpt {

// The entries of a list as it is shown (a tab, a find result), in its
// order: title, publisher, category and value, one line each, and the sum
// of the values printed at the end. A position whose record is gone or no
// longer a live entry is left out.
class ListShownReport final : public ReportProcedure
{
public:
    // `positions`: the record positions in the order shown; `listName`: the
    // list's name for the title line (a category, a find), or none.
    explicit ListShownReport(std::vector<qint32> positions, QString listName = {})
        : positions_(std::move(positions)), listName_(std::move(listName))
    {
    }

    rt::ReportLayout layout() const override;
    rt::Band pageHeader() const override;
    rt::Band pageFooter() const override;
    QString orderKey() const override { return {}; }
    Filter filter() const override { return liveEntries(); }
    std::unique_ptr<ProcessView> makeView(rt::KeyedFile& file) const override;
    void printDetail(rt::ReportEngine& REPORT, const Record& record) override;
    void printClosing(rt::ReportEngine& REPORT) override;

    // The sum of the values printed, in cents.
    qint64 totalValue() const { return totalValue_; }

private:
    std::vector<qint32> positions_;
    QString listName_;
    qint64 totalValue_ = 0;
};

} // namespace rpt
