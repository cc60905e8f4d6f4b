// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/interaction.h"

#include <functional>
#include <QString>

// The procedures the main window calls that live in other layers, in one
// place: each slot holds the real procedure once it exists, or a notice that
// the command is not available yet. Tests replace slots (the splash, say).
struct ProcedureCalls
{
    std::function<void()> FILMSPLASH;
    std::function<void()> ABOUTTESSARY;
    std::function<void()> NEWFILEOPENED;
    std::function<void()> PRESSADD;
    // The windows after which the entry is saved; false when none was shown.
    std::function<bool()> VIEWGRAPHIC;
    std::function<bool()> COMMENTWINDOW;
    std::function<bool()> SONGSWINDOW;
    std::function<void()> CUSTOMNAMES;
    std::function<void()> TOCSV;
    std::function<void()> FROMCSV;
    std::function<void(QString& FINDSTRING, quint8& IGNORECASE)> GETFINDSTRING;
    // CUSTOMOPTIONS; returns CANCELPRINT (1 = nothing was run).
    std::function<int()> CUSTOMOPTIONS;
    // A report or label procedure by name; true when it ran (and so closed
    // the collection file, which the main window then reopens).
    std::function<bool(const QString& procedure, const QString& itemText)> report;

    QString productPage;
    QString homePage;
};

ProcedureCalls& procedureCalls();
// Puts every slot back to its built-in procedure.
void resetProcedureCalls();

// "This command is not available yet." under the command's text.
void notAvailableYet(const QString& itemText);

// The help viewer behind the interaction seam's showHelp.
void showProgramHelp(rt::HelpPlace place, const QString& keyword);
