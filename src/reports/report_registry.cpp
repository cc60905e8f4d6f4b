// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_registry.h"

#include "data/captions.h"
#include "reports/custom_report.h"
#include "reports/full_reports.h"
#include "reports/label_sheets.h"
#include "reports/short_reports.h"
#include "reports/summary_report.h"
#include "runtime/text.h"

namespace rpt {

namespace {

QString titleCaption()
{
    return rt::trimRight(FIELD[1]);
}

std::vector<ReportEntry> makeEntries()
{
    std::vector<ReportEntry> entries;
    for (const ShortMember& m : shortMembers())
        entries.push_back({QString::fromUtf16(m.procedure), QString::fromUtf16(m.command),
                           [&m] { return shortMenuText(m); }, withoutOptions<ShortReport>(m)});
    entries.push_back(
        {QStringLiteral("PRINTTITLELIST"), QStringLiteral("title-list"),
         [] { return QStringLiteral("Print ") + titleCaption() + QStringLiteral(" List"); },
         withoutOptions<PRINTTITLELIST>()});
    entries.push_back({QStringLiteral("TITLEREPORT"), QStringLiteral("full"),
                       [] {
                           return QStringLiteral("Print Sorted by ") + titleCaption() +
                                  QStringLiteral(" - All Fields Included");
                       },
                       withoutOptions<TITLEREPORT>()});
    entries.push_back({QStringLiteral("TITLEREVIEWREPORT"), QStringLiteral("story"),
                       [] {
                           return QStringLiteral("Print Sorted by ") + titleCaption() +
                                  QStringLiteral(" - Story Included");
                       },
                       withoutOptions<TITLEREVIEWREPORT>()});
    entries.push_back(customReportEntry());
    entries.push_back({QStringLiteral("SUMMARYREPORT"), QStringLiteral("summary"),
                       [] { return QStringLiteral("Collection Summary"); }, makeSummaryReport});
    for (const LabelSheet& sheet : labelSheets())
        entries.push_back(labelEntry(sheet));
    return entries;
}

} // namespace

const std::vector<ReportEntry>& reportEntries()
{
    static const std::vector<ReportEntry> entries = makeEntries();
    return entries;
}

const ReportEntry* findReport(QStringView name)
{
    for (const ReportEntry& e : reportEntries())
        if (name.compare(e.procedure, Qt::CaseInsensitive) == 0 ||
            name.compare(e.command, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

} // namespace rpt
