// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/procedure_globals.h"
#include "data/record.h"
#include "reports/process_view.h"
#include "runtime/page_queue.h"
#include "runtime/report_engine.h"

#include <functional>
#include <memory>
#include <QString>
#include <QtGlobal>

class QPagedPaintDevice;

// The page choice of a report run: PRINTOK 1 when the user pressed Print, 0
// otherwise; on Print the first and last page, both -1 for all pages.
extern quint8 PRINTOK;
extern qint32 PRINTPROPFROM;
extern qint32 PRINTPROPTO;

namespace rpt {

// The number of report runs holding a use of the collection file
// (TESSARY::USED); only report runs change it.
extern qint32 TESSARY_USED;

// What one report or label procedure supplies to the run frame; everything
// else is the frame's, the same for every procedure.
class ReportProcedure
{
public:
    virtual ~ReportProcedure() = default;

    // A cancellable step before the run (an options window), taken only when
    // run with windows; false: nothing runs and the file is not touched.
    virtual bool prepare() { return true; }

    // Report structure: the paper, detail area and band positions, and the
    // bands printed on every page (captions are read when the run starts).
    virtual rt::ReportLayout layout() const = 0;
    virtual rt::Band pageHeader() const { return {}; }
    virtual rt::Band pageFooter() const { return {}; }

    // The key of the collection file whose order the run follows (empty:
    // physical order) and the filter a record must satisfy.
    virtual QString orderKey() const = 0;
    virtual Filter filter() const = 0;

    // The view the run reads through; a procedure whose records are not a
    // key's order gives a view of its own.
    virtual std::unique_ptr<ProcessView> makeView(rt::KeyedFile& file) const;

    // The detail band(s) for the record in MOV: bands, labels, a separator.
    virtual void printDetail(rt::ReportEngine& REPORT, const Record& record) = 0;
    // Bands printed once after the scan, however it ended.
    virtual void printClosing(rt::ReportEngine& REPORT) { Q_UNUSED(REPORT); }

    // The progress window's caption while the report runs.
    virtual QString progressCaption() const { return QStringLiteral("Generating Report"); }
    // Whether the previewed pages go to the printer (GLOBALRESPONSE is 1).
    virtual bool printChosen() const;
};

// One run of the frame over a procedure, step by step; the windowed and the
// headless drivers below call the steps in the frame's order. The run always
// leaves through PROCEDURERETURN (at the latest when destroyed), so
// TESSARY_USED comes back to its value before the run.
class ReportRun
{
public:
    explicit ReportRun(ReportProcedure& procedure);
    ~ReportRun();
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    // Entry: takes a use of the collection file (CHECKOPEN on the first).
    void enter();
    // Sets the order key, the filter and the view, and finds the first record.
    // False when no record passes (the run ends as cancelled).
    bool findFirst();
    // After the page choice: the range and the preview target, the queue of
    // pages or, without a preview, a device the pages are drawn onto.
    void startPages(qint32 first, qint32 last, QPagedPaintDevice* direct = nullptr);
    // One timer step: at most RECORDSPERCYCLE detail bands. True when the data
    // ran out (LOCALRESPONSE 1).
    bool step();
    void cancel() { LOCALRESPONSE = RequestCancelled; }
    // After the event loop: quick scan off, closing bands, the last page.
    void finish();
    // Gives the file back and sets GLOBALRESPONSE; safe to call twice.
    void PROCEDURERETURN();

    bool completed() const { return LOCALRESPONSE == 1; }
    // A warning was shown: the filter or view failed (36), a read failed (35).
    bool viewFailed() const { return viewFailed_; }
    bool readFailed() const { return readFailed_; }
    rt::PageQueue& pages() { return PRINTPREVIEWQUEUE; }
    const rt::ReportEngine& report() const { return REPORT; }
    ReportProcedure& procedure() { return procedure_; }

    // Called when the whole percent changes (at most 100 times a run).
    std::function<void(int percent, const QString& text)> onProgress;
    // Replaces the view: for a run over the file as the window's open leaves
    // it (qdz), or for tests that need a failing read.
    static void setViewFactory(std::function<std::unique_ptr<ProcessView>(rt::KeyedFile&)> make);

    qint32 LOCALRESPONSE = 0;
    bool FILESOPENED = false;
    qint32 RECORDSTOPROCESS = 0;
    qint32 RECORDSPERCYCLE = 0;
    qint32 RECORDSPROCESSED = 0;
    quint8 PERCENTPROGRESS = 0;
    quint8 RECORDSTATUS = 0;
    quint8 PROGRESS_THERMOMETER = 0;
    QString percentText;

private:
    void GETNEXTRECORD();
    void VALIDATERECORD();
    void fetch();

    ReportProcedure& procedure_;
    rt::ReportEngine REPORT;
    rt::PageQueue PRINTPREVIEWQUEUE;
    std::unique_ptr<ProcessView> view_;
    bool reportOpen_ = false;
    bool direct_ = false;
    bool quickScan_ = false;
    bool left_ = false;
    bool entered_ = false;
    bool viewFailed_ = false;
    bool readFailed_ = false;
};

// What the user is told when the page range chosen holds no page of the
// report (the window ends the sentence, qdz adds what it did not write).
QString noPageInRange();

// The frame without windows: the page range given, the pages written as a
// PDF file. A run that builds no page (nothing passes the filter, the range
// holds no page) or meets a warning writes no file.
struct PdfResult
{
    bool written = false;
    int pages = 0;   // pages written
    int records = 0; // records printed
    QString error;   // why nothing was written
};
PdfResult runReportToPdf(ReportProcedure& procedure, const QString& path, qint32 first = -1,
                         qint32 last = -1);

} // namespace rpt
