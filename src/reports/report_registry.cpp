// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_registry.h"

#include "data/captions.h"
#include "reports/custom_report.h"
#include "reports/full_reports.h"
#include "reports/label_sheets.h"
#include "reports/list_shown_report.h"
#include "reports/short_reports.h"
#include "reports/summary_report.h"
#include "runtime/text.h"

namespace rpt {

using namespace Qt::StringLiterals;

// Holds the table of reports, labels and report windows, and finds a row in it by name.
// makeEntries builds the rows once, when reportEntries is first called, and findReport hands out
// pointers into that one table. A row carries a factory instead of a finished report, so a caller
// makes a new procedure for each run. Menu texts keep a caption's number and look it up in FIELD
// each time plain or item is called, so a caption changed after the table was built still shows.
QString MenuText::plain() const
{
    // With caption 0 the text is `before` alone and `after` is ignored. Otherwise the caption
    // loses its trailing blanks first, or they would stand in the middle of the text: "Title   "
    // gives "Print Sorted by Title - Short Report".
    return caption ? before + rt::trimRight(FIELD.at(size_t(caption))) + after : before;
}

QString MenuText::item() const
{
    // Only the caption has its "&" doubled, so "Rock & Pop" is passed on as "Rock && Pop". An "&"
    // written in `before` or `after` stays single and would mark an access key.
    return caption
               ? before + rt::trimRight(FIELD.at(size_t(caption))).replace(u'&', u"&&"_s) + after
               : before;
}

namespace {

MakeReport shortReport(QStringView procedure)
{
    // withoutOptions keeps a copy of its arguments in the factory. The std::cref makes that a copy
    // of the reference, so each run reads the member found here, which must live as long as the
    // table. The name must be one that findShortMember knows, as its result is dereferenced at
    // once.
    return withoutOptions<ShortReport>(std::cref(*findShortMember(procedure)));
}

MakeReport labels(const char* procedure)
{
    // As with the short reports, the sheet is looked up while the table is being built, not when
    // the labels are run, so the name must be one labelSheet finds.
    return labelRun(*labelSheet(QLatin1String(procedure)));
}

MenuText sortedBy(int caption, const QString& what)
{
    // The caption goes in as a number, not as text. Reading FIELD here would freeze the name the
    // field had when the table was built.
    return {u"Print Sorted by "_s, caption, what};
}

MenuText shortText(int caption)
{
    return sortedBy(caption, u" - Short Report"_s);
}

// Short names for the rows below. A row that sets no menu keeps ReportMenu::None, as SUMMARYREPORT
// does, and its menu counterpart is the separate row SUMMARYWINDOW.
constexpr ReportMenu Reports = ReportMenu::Reports;
constexpr ReportMenu Labels = ReportMenu::Labels;

// qdz lists the rows in this order; the menus follow the control numbers.
std::vector<ReportEntry> makeEntries()
{
    // Designated initializers must follow the order in which ReportEntry declares its members, and
    // a member left out keeps its default there. The rows pass through an initializer list, which
    // copies them, so whatever a row holds, its factories included, must be copyable. Position
    // here and control number are independent: PRINTTITLELIST has number 23 and comes before
    // JUSTTITLEREPORT, number 24, in the menu, though it stands far below it here. A row may lack
    // `make`, as PRINTLISTSHOWN and SUMMARYWINDOW do, so test it before calling it.
    return {
        {.procedure = u"JUSTTITLEREPORT"_s,
         .command = u"short-title"_s,
         .menu = Reports,
         .control = u"JUSTTITLEREPORT"_s,
         .number = 24,
         .separated = true,
         .text = shortText(1),
         .make = shortReport(u"JUSTTITLEREPORT")},
        {.procedure = u"JUSTARTISTREPORT"_s,
         .command = u"short-publisher"_s,
         .menu = Reports,
         .control = u"JUSTARTISTREPORT"_s,
         .number = 25,
         .text = shortText(3),
         .make = shortReport(u"JUSTARTISTREPORT")},
        {.procedure = u"JUSTCATEGORYREPORT"_s,
         .command = u"short-category"_s,
         .menu = Reports,
         .control = u"JUSTCATEGORYREPORT"_s,
         .number = 26,
         .text = shortText(2),
         .make = shortReport(u"JUSTCATEGORYREPORT")},
        {.procedure = u"JUSTRATINGREPORT"_s,
         .command = u"short-edition"_s,
         .menu = Reports,
         .control = u"JUSTRATINGREPORT"_s,
         .number = 27,
         .text = shortText(6),
         .make = shortReport(u"JUSTRATINGREPORT")},
        {.procedure = u"JUSTDATEREPORT"_s,
         .command = u"short-issue-date"_s,
         .menu = Reports,
         .control = u"JUSTDATEREPORT"_s,
         .number = 28,
         .text = shortText(10),
         .make = shortReport(u"JUSTDATEREPORT")},
        {.procedure = u"JUSTMEDIAREPORT"_s,
         .command = u"short-group"_s,
         .menu = Reports,
         .control = u"JUSTMEDIAREPORT"_s,
         .number = 29,
         .text = shortText(5),
         .make = shortReport(u"JUSTMEDIAREPORT")},
        {.procedure = u"JUSTLABELREPORT"_s,
         .command = u"short-artist"_s,
         .menu = Reports,
         .control = u"JUSTLABELREPORT"_s,
         .number = 30,
         .text = shortText(9),
         .make = shortReport(u"JUSTLABELREPORT")},
        {.procedure = u"JUSTLOCATIONREPORT"_s,
         .command = u"short-series"_s,
         .menu = Reports,
         .control = u"JUSTLOCATIONREPORT"_s,
         .number = 31,
         .text = shortText(4),
         .make = shortReport(u"JUSTLOCATIONREPORT")},
        // The menu item keeps the name the window description gives it.
        {.procedure = u"JUSTLENDDATEREPORT"_s,
         .command = u"short-buy-date"_s,
         .menu = Reports,
         .control = u"JUSTLENTDATEREPORT"_s,
         .number = 32,
         .text = shortText(16),
         .make = shortReport(u"JUSTLENDDATEREPORT")},
        {.procedure = u"JUSTCUSTOM1REPORT"_s,
         .command = u"short-custom1"_s,
         .menu = Reports,
         .control = u"JUSTCUSTOM1REPORT"_s,
         .number = 33,
         .text = shortText(17),
         .make = shortReport(u"JUSTCUSTOM1REPORT")},
        {.procedure = u"JUSTCUSTOM2REPORT"_s,
         .command = u"short-custom2"_s,
         .menu = Reports,
         .control = u"JUSTCUSTOM2REPORT"_s,
         .number = 34,
         .text = shortText(18),
         .make = shortReport(u"JUSTCUSTOM2REPORT")},
        {.procedure = u"JUSTVALUEREPORT"_s,
         .command = u"short-value"_s,
         .menu = Reports,
         .control = u"JUSTVALUEREPORT"_s,
         .number = 35,
         .separated = true,
         .text = shortText(8),
         .make = shortReport(u"JUSTVALUEREPORT")},
        {.procedure = u"PRINTTITLELIST"_s,
         .command = u"title-list"_s,
         .menu = Reports,
         .control = u"PRINTTITLELIST"_s,
         .number = 23,
         .separated = true,
         .text = {u"Print "_s, 1, u" List"_s},
         .make = withoutOptions<PRINTTITLELIST>()},
        {.procedure = u"TITLEREPORT"_s,
         .command = u"full"_s,
         .menu = Reports,
         .control = u"TITLEREPORT"_s,
         .number = 36,
         .separated = true,
         .text = sortedBy(1, u" - All Fields Included"_s),
         .make = withoutOptions<TITLEREPORT>()},
        {.procedure = u"TITLEREVIEWREPORT"_s,
         .command = u"story"_s,
         .menu = Reports,
         .control = u"TITLEREVIEWREPORT"_s,
         .number = 37,
         .text = sortedBy(1, u" - Story Included"_s),
         .make = withoutOptions<TITLEREVIEWREPORT>()},
        // The menu's item opens the options window, which runs the report.
        {.procedure = u"CUSTOMREPORT2"_s,
         .command = u"custom"_s,
         .menu = Reports,
         .control = u"CUSTOMREPORT"_s,
         .number = 22,
         .text = {u"Custom Report"_s},
         .start = MenuStart::Options,
         .make = customReportRun()},
        {.procedure = u"SUMMARYREPORT"_s,
         .command = u"summary"_s,
         .text = {u"Collection Summary"_s},
         .make = makeSummaryReport},
        {.procedure = u"PRINTLISTSHOWN"_s,
         .menu = Reports,
         .control = u"PRINTLISTSHOWN"_s,
         .number = 42,
         .separated = true,
         .text = {u"Print List Shown..."_s},
         .start = MenuStart::ShownList,
         .makeForList =
             [](std::vector<qint32> positions, QString listName) {
                 // Both parameters arrive by value and are moved on, so the report owns its
                 // positions and name and does not depend on the caller's list staying as it was.
                 return std::make_unique<ListShownReport>(std::move(positions),
                                                          std::move(listName));
             }},
        {.procedure = u"SUMMARYWINDOW"_s,
         .menu = Reports,
         .control = u"COLLECTIONSUMMARY"_s,
         .number = 43,
         .separated = true,
         .text = {u"Collection Summary..."_s},
         .start = MenuStart::Window},
        {.procedure = u"AVERY5160"_s,
         .command = u"labels-5160"_s,
         .menu = Labels,
         .control = u"AVERY5160"_s,
         .number = 15,
         .text = {u"Print Address Labels (1\" x 2.63\")"_s},
         .make = labels("AVERY5160")},
        {.procedure = u"AUDIOCASSETTE5198"_s,
         .command = u"labels-5198"_s,
         .menu = Labels,
         .control = u"AUDIOCASSETTE5198"_s,
         .number = 16,
         .text = {u"Print Audio Cassette (1.67\" x 3.5\")"_s},
         .make = labels("AUDIOCASSETTE5198")},
        {.procedure = u"BUSINESSCARDS5371"_s,
         .command = u"labels-5371"_s,
         .menu = Labels,
         .control = u"BUSINESSCARDS5371"_s,
         .number = 17,
         .text = {u"Print Business Cards (2\" x 3.5\")"_s},
         .make = labels("BUSINESSCARDS5371")},
        {.procedure = u"DISKETTE5196"_s,
         .command = u"labels-5196"_s,
         .menu = Labels,
         .control = u"DISKETTE5196"_s,
         .number = 18,
         .text = {u"Print Diskette Labels (2.75\" x 2.75\")"_s},
         .make = labels("DISKETTE5196")},
        {.procedure = u"FILEFOLDER5066"_s,
         .command = u"labels-5066"_s,
         .menu = Labels,
         .control = u"FILEFOLDER5066"_s,
         .number = 21,
         .text = {u"Print File Folder Labels (.5\" x 3\")"_s},
         .make = labels("FILEFOLDER5066")},
        {.procedure = u"NOTECARD5315"_s,
         .command = u"labels-5315"_s,
         .menu = Labels,
         .control = u"NOTECARD5315"_s,
         .number = 19,
         .text = {u"Print Note Cards (3.75\" x 5\")"_s},
         .make = labels("NOTECARD5315")},
        {.procedure = u"RETURNADDRESS5167"_s,
         .command = u"labels-5167"_s,
         .menu = Labels,
         .control = u"RETURNADDRESS5167"_s,
         .number = 20,
         .text = {u"Print Return Address Labels (.5\" x 1.75\")"_s},
         .make = labels("RETURNADDRESS5167")},
    };
}

} // namespace

const std::vector<ReportEntry>& reportEntries()
{
    // Built on the first call and constant afterwards. The vector never grows or moves its rows,
    // so a pointer or reference to a row stays valid until the program ends.
    static const std::vector<ReportEntry> entries = makeEntries();
    return entries;
}

const ReportEntry* findReport(QStringView name)
{
    // The first match in table order wins. "SHORT-TITLE" finds JUSTTITLEREPORT by its command. The
    // control name is not compared, so "CUSTOMREPORT" finds nothing while "CUSTOMREPORT2" and
    // "custom" find the same row. The test for an empty command keeps an empty name from matching
    // a row without one, such as PRINTLISTSHOWN.
    for (const ReportEntry& e : reportEntries())
        if (name.compare(e.procedure, Qt::CaseInsensitive) == 0 ||
            (!e.command.isEmpty() && name.compare(e.command, Qt::CaseInsensitive) == 0))
            return &e;
    // An unknown name is an ordinary result, with no message given here; the caller must test for
    // null.
    return nullptr;
}

} // namespace rpt
