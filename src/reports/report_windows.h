// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/report_frame.h"

#include <functional>
#include <QString>

class QPrinter;
class QWidget;

// The run frame with its windows, apart from the frame itself so that a run
// without windows (qdz) needs no widgets.
namespace rpt {

// The frame with its windows: the progress window, PRINTPAGES, the preview
// and the system's print dialog. Sets GLOBALRESPONSE. False when the
// procedure's options step was cancelled (nothing ran, the file untouched).
bool runReport(ReportProcedure& procedure, QWidget* parent = nullptr);

// How the pages reach a printer of the system: the print dialog by default;
// tests put a printer of their own (a PDF file) in its place. False: nothing
// printed.
using PrinterChoice = std::function<bool(QPrinter& printer, QWidget* parent)>;
void setPrinterChoice(PrinterChoice choose);
bool printQueuedPages(const rt::PageQueue& queue, QWidget* parent);

// The menu's call: runs the procedure with its windows. True when it ran (and
// so gave the collection file back, which the main window reopens); false
// for an unknown name or an options step the user cancelled.
bool runReportByName(const QString& procedure, QWidget* parent = nullptr);

} // namespace rpt
