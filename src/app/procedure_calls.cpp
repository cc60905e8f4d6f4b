// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/procedure_calls.h"

#include "app/get_find_string.h"
#include "reports/custom_options.h"
#include "reports/report_registry.h"
#include "reports/report_windows.h"
#include "windows/about_tessary.h"
#include "windows/comment_window.h"
#include "windows/custom_names.h"
#include "windows/exchange_commands.h"
#include "windows/film_splash.h"
#include "windows/help_viewer.h"
#include "windows/notice_window.h"
#include "windows/view_graphic.h"
#include "windows/web_addresses.h"

#include <QApplication>

namespace {

// Fills a fresh table with a callable for each slot and the two page addresses. The addresses are
// fetched here, once per build, while the procedures run only when their slot is called.
ProcedureCalls builtIn()
{
    ProcedureCalls calls;
    calls.FILMSPLASH = [] { FILMSPLASH(); };
    calls.ABOUTTESSARY = [] { ABOUTTESSARY(); };
    calls.NEWFILEOPENED = [] { NEWFILEOPENED(); };
    calls.PRESSADD = [] { PRESSADD(); };
    calls.VIEWGRAPHIC = [] { return VIEWGRAPHIC(); };
    calls.COMMENTWINDOW = [] { return COMMENTWINDOW(); };
    calls.SONGSWINDOW = [] { return SONGSWINDOW(); };
    calls.CUSTOMNAMES = [] { CUSTOMNAMES(); };
    calls.TOCSV = [] { TOCSV(); };
    calls.FROMCSV = [] { FROMCSV(); };
    calls.GETFINDSTRING = [](QString& text, quint8& ignoreCase) {
        GETFINDSTRING(text, ignoreCase);
    };
    calls.CUSTOMOPTIONS = [] { return CUSTOMOPTIONS(); };
    calls.report = [](const QString& procedure, const QString& itemText) {
        // A name the registry doesn't know ends in the notice and false, so the caller doesn't
        // take the collection file as closed by a run.
        if (!rpt::findReport(procedure)) {
            notAvailableYet(itemText);
            return false;
        }
        return rpt::runReportByName(procedure, QApplication::activeWindow());
    };
    calls.productPage = windows::productPageAddress();
    calls.homePage = windows::homePageAddress();
    return calls;
}

} // namespace

ProcedureCalls& procedureCalls()
{
    // Built on the first call and shared from then on; callers get a reference, so a slot replaced
    // through it stays replaced for everyone.
    static ProcedureCalls calls = builtIn();
    return calls;
}

void resetProcedureCalls()
{
    // Assigns into the same object, so references obtained earlier stay valid and see the restored
    // slots.
    procedureCalls() = builtIn();
}

void notAvailableYet(const QString& itemText)
{
    // The item's text without its access key; "&&" stands for "&".
    QString caption;
    for (qsizetype i = 0; i < itemText.size(); ++i) {
        // The increment steps past the marker, so the character after it is kept as it is: "E&xit"
        // gives "Exit", "A&&B" gives "A&B". A lone "&" at the end stops the loop before it reads
        // beyond the text.
        if (itemText.at(i) == u'&' && ++i == itemText.size())
            break;
        caption += itemText.at(i);
    }
    rt::message(QStringLiteral("This command is not available yet."), caption,
                rt::Icon::Information);
}

void showProgramHelp(rt::HelpPlace place, const QString& keyword)
{
    showHelp(place, keyword);
}
