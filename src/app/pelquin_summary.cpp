// SPDX-License-Identifier: GPL-3.0-or-later
// The collection summary beside the main window: its window, the groups it
// shows in the list and its printout.
#include "app/pelquin.h"
#include "reports/report_windows.h"
#include "reports/summary_report.h"
#include "runtime/interaction.h"
#include "windows/summary_window.h"

#include <algorithm>
#include <QAction>

void PELQUIN::openWindow(const QString& procedure)
{
    if (procedure == u"SUMMARYWINDOW")
        openSummary();
}

void PELQUIN::openSummary()
{
    if (!summary_) {
        SummaryWindow::Commands commands;
        commands.connect = [] { return TESSARY.openReader(); };
        commands.showGroup = [this](SummaryGrouping by, const QString& name) {
            showSummaryGroup(by, name);
        };
        commands.print = [this](const rpt::SummaryChoice& choice) { printSummary(choice); };
        summary_ = new SummaryWindow(std::move(commands), this);
        summary_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Each time the command is chosen the figures are those of the file as it stands.
    summary_->showCaptions();
    summary_->compute();
    summary_->show();
    summary_->raise();
    summary_->activateWindow();
}

void PELQUIN::showSummaryGroup(SummaryGrouping by, const QString& name)
{
    if (!keepOrDropEdits())
        return;
    finishPurge();
    // A category with a tab is shown as the tab shows it.
    if (by == SummaryGrouping::Category && !name.isEmpty()) {
        const auto& categories = lists.CATEGORYQUEUE.rows();
        const auto it = std::find_if(categories.cbegin(), categories.cend(),
                                     [&](const CategoryEntry& e) { return e.CATEGORY == name; });
        if (it != categories.cend()) {
            selectTab(tabNumber(int(it - categories.cbegin()) + 1));
            changeTab(false);
            activateWindow();
            return;
        }
    }
    // Any other group as a find result: its entries as the list holds them.
    const std::vector<qint32> positions = summaryGroupPositions(TESSARY, by, name);
    if (rt::errorCode() != rt::NoError) {
        rt::message(QStringLiteral("The entries could not be read: %1.|The list stays as it was; "
                                   "try again.")
                        .arg(rt::failureText()),
                    QStringLiteral("Collection Summary"), rt::Icon::Exclamation);
        return;
    }
    std::vector<FoundRecord> found;
    for (const ListEntry& row : lists.ALLQUEUE.rows()) {
        if (!std::binary_search(positions.cbegin(), positions.cend(), row.POINTER))
            continue;
        const bool byTitle = !row.TITLEKEY.isEmpty();
        found.push_back(
            {row.POINTER, byTitle ? row.TITLEKEY : row.STARKEY, quint8(byTitle ? 1 : 2)});
    }
    if (found.empty()) {
        rt::message(QStringLiteral("The collection holds none of these entries any more.|Choose "
                                   "Refresh in the summary to count the entries again."),
                    QStringLiteral("Collection Summary"));
        return;
    }
    const QString tab = name.isEmpty()
                            ? rpt::summaryGroupName(name, by)
                            : rpt::summaryGroupingCaption(by) + QStringLiteral(" \"") + name + u'"';
    showAsFound(std::move(found), tab, false);
    activateWindow();
}

void PELQUIN::printSummary(const rpt::SummaryChoice& choice)
{
    finishPurge();
    rpt::SummaryReport report(choice);
    // The run gives the collection file back; the list is read again, as
    // after every report.
    if (rpt::runReport(report, summary_))
        OPENTESSARY();
}
