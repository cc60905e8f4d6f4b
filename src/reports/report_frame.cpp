#include "reports/report_frame.h"

#include "data/collection.h"
#include "preview/report_preview.h"
#include "reports/print_pages.h"
#include "runtime/current_error.h"
#include "runtime/dialog_units.h"
#include "runtime/interaction.h"
#include "runtime/report_printing.h"
#include "services/check_open.h"
#include "services/standard_warning.h"

#include <cstdio>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace rpt {

qint32 TESSARY_USED = 0;

namespace {

std::function<std::unique_ptr<ProcessView>(rt::KeyedFile&)>& viewFactory()
{
    static std::function<std::unique_ptr<ProcessView>(rt::KeyedFile&)> make;
    return make;
}

bool chooseWithDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    // The pages held are the range chosen before the run.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    return dialog.exec() == QDialog::Accepted;
}

PrinterChoice& printerChoice()
{
    static PrinterChoice choose = chooseWithDialog;
    return choose;
}

} // namespace

bool ReportProcedure::printChosen() const
{
    return GLOBALRESPONSE == RequestCompleted;
}

ReportRun::ReportRun(ReportProcedure& procedure) : procedure_(procedure) {}

ReportRun::~ReportRun()
{
    PROCEDURERETURN();
}

void ReportRun::setViewFactory(std::function<std::unique_ptr<ProcessView>(rt::KeyedFile&)> make)
{
    viewFactory() = std::move(make);
}

void ReportRun::enter()
{
    PRINTPREVIEWQUEUE.free();
    LOCALRESPONSE = RequestCancelled;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    entered_ = true;
    if (TESSARY_USED == 0)
        CHECKOPEN(TESSARY, 1);
    ++TESSARY_USED;
    FILESOPENED = true;
    RECORDSTOPROCESS = 500;
    RECORDSPERCYCLE = 25;
    RECORDSPROCESSED = 0;
    PERCENTPROGRESS = 0;
    PROGRESS_THERMOMETER = 0;
    percentText = QStringLiteral("0% Completed");
    TESSARY.send(QStringLiteral("QUICKSCAN=on"));
    quickScan_ = true;
}

bool ReportRun::findFirst()
{
    view_ = viewFactory() ? viewFactory()(TESSARY) : std::make_unique<ProcessView>(TESSARY);
    view_->setOrder(procedure_.orderKey());
    const bool orderFailed = rt::errorCode() != rt::NoError;
    view_->setFilter(procedure_.filter());
    if (orderFailed || rt::errorCode() != rt::NoError) {
        viewFailed_ = true;
        STANDARDWARNING(36);
    }
    view_->open();
    if (rt::errorCode() != rt::NoError) {
        viewFailed_ = true;
        STANDARDWARNING(36);
        // The view delivers nothing when it could not open at all.
        view_->close();
    }
    fetch();
    if (RECORDSTATUS == 1)
        LOCALRESPONSE = RequestCancelled;
    return LOCALRESPONSE != RequestCancelled;
}

void ReportRun::startPages(qint32 first, qint32 last, QPagedPaintDevice* direct)
{
    direct_ = direct != nullptr;
    if (direct)
        REPORT.beginDirect(procedure_.layout(), *direct);
    else
        REPORT.begin(procedure_.layout(), PRINTPREVIEWQUEUE);
    REPORT.setPageHeader(procedure_.pageHeader());
    REPORT.setPageFooter(procedure_.pageFooter());
    REPORT.setPageRange(first, last);
    reportOpen_ = true;
}

bool ReportRun::step()
{
    auto& record = static_cast<const Record&>(TESSARY.buffer());
    for (int n = 0; n < RECORDSPERCYCLE; ++n) {
        procedure_.printDetail(REPORT, record);
        fetch();
        if (RECORDSTATUS == 1) {
            LOCALRESPONSE = RequestCompleted;
            break;
        }
        LOCALRESPONSE = RequestCancelled;
    }
    return LOCALRESPONSE == RequestCompleted;
}

void ReportRun::finish()
{
    if (quickScan_) {
        TESSARY.send(QStringLiteral("QUICKSCAN=off"));
        quickScan_ = false;
    }
    if (!reportOpen_)
        return;
    procedure_.printClosing(REPORT);
    // A run cancelled keeps its last page out of the queue; a direct run lets
    // go of its device whatever happened.
    if (LOCALRESPONSE == RequestCompleted || direct_)
        REPORT.end();
}

void ReportRun::PROCEDURERETURN()
{
    if (left_ || !entered_)
        return;
    left_ = true;
    if (quickScan_) {
        TESSARY.send(QStringLiteral("QUICKSCAN=off"));
        quickScan_ = false;
    }
    if (view_)
        view_->close();
    if (FILESOPENED) {
        FILESOPENED = false;
        if (--TESSARY_USED == 0)
            TESSARY.closeKeepingError();
    }
    GLOBALRESPONSE = LOCALRESPONSE == 0 ? RequestCancelled : LOCALRESPONSE;
}

void ReportRun::GETNEXTRECORD()
{
    if (view_)
        view_->next();
    else
        rt::setError(rt::NoRecordErr);
    if (rt::errorCode() != rt::NoError) {
        if (rt::errorCode() != rt::NoRecordErr) {
            readFailed_ = true;
            STANDARDWARNING(35, QStringLiteral("Tessary"));
        }
        LOCALRESPONSE = RequestCancelled;
        return;
    }
    LOCALRESPONSE = RequestCompleted;
    ++RECORDSPROCESSED;
    if (PERCENTPROGRESS < 100) {
        const qint64 percent = qint64(RECORDSPROCESSED) * 100 / RECORDSTOPROCESS;
        PERCENTPROGRESS = quint8(std::min<qint64>(percent, 100));
        if (PERCENTPROGRESS != PROGRESS_THERMOMETER) {
            PROGRESS_THERMOMETER = PERCENTPROGRESS;
            percentText = QStringLiteral("%1% Completed").arg(PERCENTPROGRESS, 3);
            if (onProgress)
                onProgress(PERCENTPROGRESS, percentText);
        }
    }
}

void ReportRun::VALIDATERECORD()
{
    RECORDSTATUS = 1;
    if (LOCALRESPONSE != RequestCancelled)
        RECORDSTATUS = 0;
}

void ReportRun::fetch()
{
    do {
        GETNEXTRECORD();
        VALIDATERECORD();
    } while (RECORDSTATUS != 0 && RECORDSTATUS != 1);
}

namespace {

// "Progress...": the bar, the percent text and Cancel, over the steps of a run.
class ProgressWindow final : public QDialog
{
public:
    ProgressWindow(ReportRun& run, QWidget* parent) : QDialog(parent), run_(run)
    {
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
        run_.onProgress = [this](int percent, const QString& text) {
            bar_->setValue(percent);
            pctText_->setText(text);
        };

        // Steps follow each other as fast as the loop allows; Cancel and
        // repainting are handled between them.
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, &ProgressWindow::takeTimer);
        QMetaObject::invokeMethod(this, &ProgressWindow::takeOpened, Qt::QueuedConnection);
    }

    ~ProgressWindow() override { run_.onProgress = nullptr; }

    bool pageChoiceCancelled() const { return pageChoiceCancelled_; }

    // Closed before the data ran out, in any way: LOCALRESPONSE stays 2,
    // the run is cancelled.
    void done(int result) override
    {
        timer_.stop();
        QDialog::done(result);
    }

private:
    void takeOpened()
    {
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
    if (!procedure.prepare())
        return false;
    ReportRun run(procedure);
    run.enter();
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
    run.finish();
    if (run.completed()) {
        REPORTPREVIEW(run.pages(), parent);
        if (procedure.printChosen())
            printQueuedPages(run.pages(), parent);
    }
    run.pages().free();
    run.PROCEDURERETURN();
    return true;
}

PdfResult runReportToPdf(ReportProcedure& procedure, const QString& path, qint32 first, qint32 last)
{
    PdfResult result;
    ReportRun run(procedure);
    run.enter();
    const bool found = run.findFirst();
    if (run.viewFailed() || run.readFailed()) {
        result.error = QStringLiteral("The collection file could not be read as the report needs; "
                                      "nothing was written.");
        return result;
    }
    if (!found) {
        result.error = QStringLiteral("No entry passes the report's filter; nothing was written.");
        return result;
    }
    // Written beside the target and renamed when complete, so a failure
    // leaves no half-written file under the target's name. The pages go
    // straight into the file; none is kept.
    const QFileInfo target(QFileInfo(path).absoluteFilePath());
    const QString building =
        target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    const auto fail = [&](const QString& error) {
        QFile::remove(building);
        result.error = error;
        return result;
    };
    int pages = 0;
    {
        QPdfWriter writer(building);
        writer.setCreator(QStringLiteral("Quirlane"));
        run.startPages(first, last, &writer);
        // A failed read ends the data like its end does.
        while (!run.step()) {
        }
        run.finish();
        result.records = run.RECORDSPROCESSED;
        pages = run.report().directPages();
        if (run.readFailed())
            return fail(QStringLiteral("A record of the collection file could not be read; "
                                       "nothing was written."));
        if (pages == 0)
            return fail(QStringLiteral("No page of the report lies in the range asked for; "
                                       "nothing was written."));
        if (!run.report().directOk())
            return fail(QStringLiteral("The file could not be written."));
    }
    if (std::rename(QFile::encodeName(building).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return fail(QStringLiteral("The file could not be given its name."));
    result.written = true;
    result.pages = pages;
    return result;
}

void setPrinterChoice(PrinterChoice choose)
{
    printerChoice() = choose ? std::move(choose) : PrinterChoice(chooseWithDialog);
}

bool printQueuedPages(const rt::PageQueue& queue, QWidget* parent)
{
    if (queue.pages.empty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(queue.layout);
    if (!printerChoice()(printer, parent))
        return false;
    rt::printPages(queue, printer);
    if (printer.printerState() == QPrinter::Error) {
        rt::message(QStringLiteral("The report could not be sent to the printer \"%1\". Check the "
                                   "printer and try again.")
                        .arg(printer.printerName()),
                    QStringLiteral("Print"), rt::Icon::Exclamation);
        return false;
    }
    return true;
}

} // namespace rpt
