// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/report_frame.h"

#include <functional>
#include <memory>
#include <QString>
#include <QStringList>
#include <vector>

namespace rpt {

// The main window's menu a row stands in.
enum class ReportMenu
{
    None, // qdz only
    Labels,
    Reports
};

// What the row's menu item does.
enum class MenuStart
{
    // The procedure runs with its windows; the window gives up the
    // collection file for the run and opens it again after it.
    Run,
    // The procedure's options window comes first and runs it (or not).
    Options,
    // A run over the entries the main window's list shows, in its order.
    ShownList,
    // A window of the program's own, named by the row's procedure; no run,
    // the collection stays open.
    Window
};

// A menu text, with the caption in force of one field put between two
// texts: a field renamed in the settings file renames the item.
struct MenuText
{
    QString before{};
    int caption = 0; // FIELDn; 0: `before` alone
    QString after{};

    // As qdz lists it.
    QString plain() const;
    // As the menu shows it: an "&" of the caption stands for itself, not for
    // an access key.
    QString item() const;
};

using MakeReport =
    std::function<std::unique_ptr<ReportProcedure>(const QStringList& options, QString& error)>;
// A run over record positions in the order given, under the list's name.
using MakeListReport = std::function<std::unique_ptr<ReportProcedure>(std::vector<qint32> positions,
                                                                      QString listName)>;

// One report, label or report window: its names, its menu item and its
// procedure. The menus, their captions, the menu's runs and qdz's list are
// built from these rows.
struct ReportEntry
{
    QString procedure{}; // as the main window calls it: "JUSTTITLEREPORT"
    QString command{};   // as qdz names it: "short-title"; none: the menu alone
    ReportMenu menu = ReportMenu::None;
    QString control{};      // the menu item's name; its text is `text`
    int number = 0;         // the menu item's control number
    bool separated = false; // a separator above the item
    MenuText text{};
    MenuStart start = MenuStart::Run;
    // A new run of the procedure. `options` are qdz's arguments beyond the
    // common ones (--from, --to); an option it does not take leaves `error`
    // set and returns null. The menu passes none. Null for a list run or a
    // window.
    MakeReport make{};
    // ShownList: the run over the list shown.
    MakeListReport makeForList{};

    QString menuText() const { return text.plain(); }
};

// Every row: qdz's list in its order. A menu places its rows by their
// control numbers.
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
