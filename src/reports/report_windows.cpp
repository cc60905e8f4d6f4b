// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_windows.h"

#include "preview/report_preview.h"
#include "reports/print_pages.h"
#include "reports/report_registry.h"
#include "runtime/current_error.h"
#include "runtime/dialog_units.h"
#include "runtime/interaction.h"
#include "runtime/report_engine.h"
#include "runtime/report_printing.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace rpt {

namespace {

// Runs a report with its windows, from the progress window to the printer. runReport enters a
// ReportRun and opens ProgressWindow, which finds the first record, asks for the pages and then
// takes the run's steps from a timer. Once that window has closed, runReport finishes the pages,
// previews them and, if printing was chosen, hands the queue to printQueuedPages. The run's
// LOCALRESPONSE tells a completed run from a cancelled one throughout.
bool chooseWithDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    // The pages held are the range chosen before the run.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    return dialog.exec() == QDialog::Accepted;
}

PrinterChoice& printerChoice()
{
    // Starts as the print dialog. A choice set by setPrinterChoice holds for every later print
    // until it is replaced.
    static PrinterChoice choose = chooseWithDialog;
    return choose;
}

} // namespace

namespace {

// "Progress...": the bar, the percent text and Cancel, over the steps of a run.
class ProgressWindow final : public QDialog
{
public:
    ProgressWindow(ReportRun& run, QWidget* parent) : QDialog(parent), run_(run)
    {
        // The sizes below are in dialog units and depend on the font, so the window is given the
        // same font they are converted with.
        const rt::DialogUnits units(rt::DialogUnits::windowFont());
        setObjectName(QStringLiteral("PROGRESSWINDOW"));
        setFont(units.font());
        setWindowTitle(QStringLiteral("Progress..."));
        setFixedSize(units.toPixels(QSizeF(142, 59)));
        bar_ = new QProgressBar(this);
        bar_->setObjectName(QStringLiteral("PROGRESS:THERMOMETER"));
        bar_->setRange(0, 100);
        bar_->setTextVisible(false);
        bar_->setGeometry(units.toPixels(QRectF(15, 15, 111, 12)));
        userString_ = new QLabel(this);
        userString_->setObjectName(QStringLiteral("PROGRESS:USERSTRING"));
        userString_->setAlignment(Qt::AlignCenter);
        userString_->setGeometry(units.toPixels(QRectF(0, 3, 141, 10)));
        pctText_ = new QLabel(this);
        pctText_->setObjectName(QStringLiteral("PROGRESS:PCTTEXT"));
        pctText_->setAlignment(Qt::AlignCenter);
        pctText_->setGeometry(units.toPixels(QRectF(0, 30, 141, 10)));
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("PROGRESS:CANCEL"));
        cancel->setGeometry(units.toPixels(QRectF(45, 42, 50, 15)));
        connect(cancel, &QPushButton::clicked, this, [this] {
            run_.cancel();
            reject();
        });

        bar_->setValue(0);
        pctText_->setText(run_.percentText);
        setWindowTitle(run_.procedure().progressCaption());
        userString_->clear();
        // The callback holds this window, while the run outlives it; the destructor must therefore
        // clear it.
        run_.onProgress = [this](int percent, const QString& text) {
            bar_->setValue(percent);
            pctText_->setText(text);
        };

        // Steps follow each other as fast as the loop allows; Cancel and
        // repainting are handled between them.
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, &ProgressWindow::takeTimer);
        // Queued, so that it runs inside exec(). Called directly from here, its reject() would
        // come before the loop had started and could not end it.
        QMetaObject::invokeMethod(this, &ProgressWindow::takeOpened, Qt::QueuedConnection);
    }

    ~ProgressWindow() override { run_.onProgress = nullptr; }

    bool pageChoiceCancelled() const { return pageChoiceCancelled_; }

    // Closed before the data ran out, in any way: LOCALRESPONSE stays 2,
    // the run is cancelled.
    void done(int result) override
    {
        // Accept, reject and closing the window all pass through here, so no further step is taken
        // once the window is done.
        timer_.stop();
        QDialog::done(result);
    }

private:
    void takeOpened()
    {
        // With no record to print the window closes before the page choice is offered.
        if (!run_.findFirst()) {
            reject();
            return;
        }
        PRINTPAGES(this);
        if (PRINTOK == 0) {
            run_.cancel();
            pageChoiceCancelled_ = true;
            reject();
            return;
        }
        // No device is given, so the pages collect in the run's queue for the preview.
        run_.startPages(PRINTPROPFROM, PRINTPROPTO);
        timer_.start();
    }

    void takeTimer()
    {
        if (run_.step()) {
            timer_.stop();
            accept();
        }
    }

    ReportRun& run_;
    QProgressBar* bar_ = nullptr;
    QLabel* userString_ = nullptr;
    QLabel* pctText_ = nullptr;
    QTimer timer_;
    bool pageChoiceCancelled_ = false;
};

} // namespace

bool runReport(ReportProcedure& procedure, QWidget* parent)
{
    // The only case that returns false. A run the user cancels, or one that finds nothing, still
    // returns true.
    if (!procedure.prepare())
        return false;
    ReportRun run(procedure);
    run.enter();
    // Copied out because the window is destroyed at the end of the block, before the run goes on.
    bool pageChoiceCancelled = false;
    {
        ProgressWindow window(run, parent);
        window.exec();
        pageChoiceCancelled = window.pageChoiceCancelled();
    }
    if (pageChoiceCancelled) {
        run.PROCEDURERETURN();
        return true;
    }
    // Must come before the queue is looked at: the last page enters it only here, and a report of
    // one page would otherwise seem empty.
    run.finish();
    if (run.completed() && run.pages().pages.empty()) {
        // The range chosen lies beyond the report (or holds no page at all):
        // said, and the run ends as a cancelled one.
        rt::message(noPageInRange() + u'.', QStringLiteral("Choose Pages to Print"),
                    rt::Icon::Exclamation);
        // Makes PROCEDURERETURN report a cancelled run, although the data was read to its end.
        run.cancel();
    } else if (run.completed()) {
        REPORTPREVIEW(run.pages(), parent);
        // Asked before PROCEDURERETURN, which overwrites the GLOBALRESPONSE that printChosen reads
        // by default.
        if (procedure.printChosen())
            printQueuedPages(run.pages(), parent);
    }
    // Freed only now, as the preview and the printing both work on this queue.
    run.pages().free();
    run.PROCEDURERETURN();
    return true;
}

void setPrinterChoice(PrinterChoice choose)
{
    // An empty function brings the print dialog back.
    printerChoice() = choose ? std::move(choose) : PrinterChoice(chooseWithDialog);
}

bool printQueuedPages(const rt::PageQueue& queue, QWidget* parent)
{
    if (queue.pages.empty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // Set before the choice is made, so the dialog starts from the report's own paper.
    printer.setPageLayout(queue.layout);
    if (!printerChoice()(printer, parent))
        return false;
    // Printing to a file writes it as collection files are written, never
    // straight over the file that was there.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const QString file = printer.outputFileName();
        if (rt::savePdf(queue, file))
            return true;
        rt::message(QStringLiteral("The report could not be printed to the file \"%1\": %2.|A "
                                   "file of that name was left as it was.")
                        .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()),
                             rt::failureText()),
                    QStringLiteral("Print"), rt::Icon::Exclamation);
        return false;
    }
    // A printer that cannot be started is no error state of its own.
    if (!rt::printPages(queue, printer)) {
        rt::message(QStringLiteral("The report could not be sent to the printer \"%1\". Check the "
                                   "printer and try again.")
                        .arg(printer.printerName()),
                    QStringLiteral("Print"), rt::Icon::Exclamation);
        return false;
    }
    return true;
}

bool runReportByName(const QString& procedure, QWidget* parent)
{
    const ReportEntry* entry = findReport(procedure);
    // Rows for the shown list or a window have no `make` and cannot be run by name.
    if (!entry || !entry->make)
        return false;
    QString error;
    // The report is held here until runReport returns, since the run keeps only a reference to it.
    // The text in `error` is not shown; the caller just gets false.
    const std::unique_ptr<ReportProcedure> report = entry->make({}, error);
    if (!report)
        return false;
    return runReport(*report, parent);
}

} // namespace rpt
