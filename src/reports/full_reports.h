// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/report_frame.h"

namespace rpt {

// The reports of every live entry in title order: PRINTTITLELIST (the whole
// title, one line each), TITLEREPORT (almost every field, story and history)
// and TITLEREVIEWREPORT (title, publisher and story).
class TitleOrderReport : public ReportProcedure
{
public:
    QString orderKey() const override { return QStringLiteral("TITLEKEYKEY"); }
    Filter filter() const override { return liveEntries(); }
    rt::Band pageFooter() const override;
};

class PRINTTITLELIST final : public TitleOrderReport
{
public:
    rt::ReportLayout layout() const override;
    rt::Band pageHeader() const override;
    void printDetail(rt::ReportEngine& REPORT, const Record& record) override;
};

class TITLEREPORT final : public TitleOrderReport
{
public:
    rt::ReportLayout layout() const override;
    rt::Band pageHeader() const override;
    void printDetail(rt::ReportEngine& REPORT, const Record& record) override;
};

class TITLEREVIEWREPORT final : public TitleOrderReport
{
public:
    rt::ReportLayout layout() const override;
    rt::Band pageHeader() const override;
    void printDetail(rt::ReportEngine& REPORT, const Record& record) override;
};

} // namespace rpt
