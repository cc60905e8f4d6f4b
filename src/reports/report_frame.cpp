// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_frame.h"

#include "data/collection.h"
#include "runtime/current_error.h"
#include "runtime/interaction.h"
#include "runtime/report_engine.h"
#include "services/check_open.h"
#include "services/standard_warning.h"

#include <cstdio>
#include <QPdfWriter>

// Runs a report over the collection file from opening to giving it back, for the windowed run and,
// in runReportToPdf, for one that writes a PDF. The order is enter, findFirst, startPages, step
// until it returns true, finish, PROCEDURERETURN. Reading keeps one record ahead of printing:
// findFirst leaves the first record in the file's buffer, and step prints what is there before it
// fetches the next. LOCALRESPONSE carries the outcome between the steps and ends up in
// GLOBALRESPONSE.
quint8 PRINTOK = 0;
qint32 PRINTPROPFROM = -1;
qint32 PRINTPROPTO = -1;

namespace rpt {

qint32 TESSARY_USED = 0;

namespace {

// A static inside the function, so it exists before its first use. While it is empty, findFirst
// takes the procedure's own makeView.
std::function<std::unique_ptr<ProcessView>(rt::KeyedFile&)>& viewFactory()
{
    static std::function<std::unique_ptr<ProcessView>(rt::KeyedFile&)> make;
    return make;
}
} // namespace

bool ReportProcedure::printChosen() const
{
    return GLOBALRESPONSE == RequestCompleted;
}

std::unique_ptr<ProcessView> ReportProcedure::makeView(rt::KeyedFile& file) const
{
    return std::make_unique<ProcessView>(file);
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
    // A fixed scale for the percentage, not a count of the file: the bar stands at 100 from the
    // 500th record on, however many follow.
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
    view_ = viewFactory() ? viewFactory()(TESSARY) : procedure_.makeView(TESSARY);
    // A refused order key does not end the method: the filter is still set and the view opened.
    // viewFailed_ keeps the failure for the caller.
    const bool orderFailed = !view_->setOrder(procedure_.orderKey());
    view_->setFilter(procedure_.filter());
    if (orderFailed) {
        viewFailed_ = true;
        STANDARDWARNING(36);
    }
    if (!view_->open()) {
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
    // Bound once for the whole batch: each fetch refills this same buffer, so the reference shows
    // the new record without being taken again.
    auto& record = static_cast<const Record&>(TESSARY.buffer());
    // With 60 records the steps print 25, 25 and 10. With exactly 25 the first step already
    // returns true, because the fetch after the last band meets the end.
    for (int n = 0; n < RECORDSPERCYCLE; ++n) {
        procedure_.printDetail(REPORT, record);
        fetch();
        if (RECORDSTATUS == 1) {
            LOCALRESPONSE = RequestCompleted;
            break;
        }
        // The successful read has just set RequestCompleted. It is turned back so that a window
        // closed between two steps leaves a cancelled run.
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
    // Without entered_, a run that never took a use of the file would lower the count for one that
    // did.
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
    const bool read = view_ && view_->next();
    // With no view the error is set to the plain end of data, so the test below raises no warning.
    if (!view_)
        rt::setError(rt::NoRecordErr);
    if (!read) {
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
        // Whole division: 4 records give 400 / 500 = 0 and 5 give 1, so onProgress is called once
        // in five records. The product is taken in 64 bits so that it cannot overflow.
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
    // Status 1 means the data ended, 0 that the record is to be printed.
    RECORDSTATUS = 1;
    if (LOCALRESPONSE != RequestCancelled)
        RECORDSTATUS = 0;
}

void ReportRun::fetch()
{
    // VALIDATERECORD sets only 0 or 1, so one pass is enough; another status would skip the record
    // and read on.
    do {
        GETNEXTRECORD();
        VALIDATERECORD();
    } while (RECORDSTATUS != 0 && RECORDSTATUS != 1);
}

QString noPageInRange()
{
    return QStringLiteral("No page of the report lies in the range chosen");
}

PdfResult runReportToPdf(ReportProcedure& procedure, const QString& path, qint32 first, qint32 last)
{
    PdfResult result;
    ReportRun run(procedure);
    run.enter();
    const bool found = run.findFirst();
    // Tested before found, since a view or read that failed can also yield no record and would be
    // reported as an empty result.
    if (run.viewFailed() || run.readFailed()) {
        result.error = QStringLiteral("The collection file could not be read as the report needs; "
                                      "nothing was written.");
        return result;
    }
    if (!found) {
        result.error = QStringLiteral("No entry passes the report's filter; nothing was written.");
        return result;
    }
    // Written as collection files are: a failure leaves the file that was
    // there as it was. The pages go straight into the file; none is kept.
    int pages = 0;
    QString failure;
    const bool written = rt::writePdf(path, [&](QPdfWriter& writer) {
        run.startPages(first, last, &writer);
        // A failed read ends the data like its end does.
        while (!run.step()) {
        }
        run.finish();
        result.records = run.RECORDSPROCESSED;
        // Asked after finish, which ends the last page.
        pages = run.report().directPages();
        if (run.readFailed())
            failure = QStringLiteral("A record of the collection file could not be read; "
                                     "nothing was written.");
        else if (!run.report().directOk())
            failure = QStringLiteral("The pages could not be drawn into the file; nothing was "
                                     "written.");
        else if (pages == 0)
            failure = noPageInRange() + QStringLiteral("; nothing was written.");
        return failure.isEmpty();
    });
    if (!written) {
        // An empty failure here means that the pages were accepted and the writing itself failed.
        result.error = !failure.isEmpty()
                           ? failure
                           : QStringLiteral("The file could not be written: %1. A file of that "
                                            "name was left as it was.")
                                 .arg(rt::failureText());
        return result;
    }
    result.written = true;
    result.pages = pages;
    return result;
}

} // namespace rpt
