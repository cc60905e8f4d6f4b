// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/report_frame.h"

#include <functional>
#include <memory>
#include <QString>
#include <QStringList>
#include <vector>

namespace rpt {

// One report or label procedure, by the names the menus and qdz use.
struct ReportEntry
{
    QString procedure;                 // as the main window calls it: "JUSTTITLEREPORT"
    QString command;                   // as qdz names it: "short-title"
    std::function<QString()> menuText; // built from the captions in force
    // A new run of the procedure. `options` are qdz's arguments beyond the
    // common ones (--from, --to); an option it does not take leaves `error`
    // set and returns null. The menu passes none.
    std::function<std::unique_ptr<ReportProcedure>(const QStringList& options, QString& error)>
        make;
};

// Every procedure, in the order of the menus.
const std::vector<ReportEntry>& reportEntries();
// By procedure or command name, ignoring letter case; null when none.
const ReportEntry* findReport(QStringView name);

// A factory for a procedure that takes no options.
template <typename Procedure, typename... Args> auto withoutOptions(Args... args)
{
    return
        [args...](const QStringList& options, QString& error) -> std::unique_ptr<ReportProcedure> {
            if (!options.isEmpty()) {
                error = QStringLiteral("This report takes no option \"%1\".").arg(options.first());
                return nullptr;
            }
            return std::make_unique<Procedure>(args...);
        };
}

} // namespace rpt
