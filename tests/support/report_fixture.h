#pragma once

// A collection file made for a report test, and a headless run of a report
// procedure over it that hands back the pages as drawn.

#include "data/collection.h"
#include "page_recorder.h"
#include "reports/report_frame.h"
#include "runtime/current_error.h"

#include <QTest>

#include <vector>

namespace test {

struct Entry
{
    QString title;
    QString category;
    QString artist; // publisher
    QString location; // series
    QString length;   // issue number
    quint8 deleted = 0;
};

inline Record recordOf(const Entry& e)
{
    Record r;
    r.TITLE = e.title;
    r.CATEGORY = e.category;
    r.ARTIST = e.artist;
    r.LOCATION = e.location;
    r.LENGTH = e.length;
    r.DELETED = e.deleted;
    BUILDKEYS(r);
    return r;
}

// TESSARY as a new collection at `path` holding the records after its header
// record, left open as the main window leaves it.
inline void makeCollection(const QString& path, const std::vector<Record>& records)
{
    TESSARY.close();
    TESSARY.setName(path);
    QVERIFY(createCollection(TESSARY));
    TESSARY.open();
    QCOMPARE(rt::errorCode(), 0);
    for (const Record& r : records) {
        MOV = r;
        TESSARY.add();
        QCOMPARE(rt::errorCode(), 0);
    }
}

inline std::vector<Record> recordsOf(const std::vector<Entry>& entries)
{
    std::vector<Record> out;
    for (const Entry& e : entries)
        out.push_back(recordOf(e));
    return out;
}

// The frame's steps without windows, all pages; empty when nothing passed.
inline std::vector<DrawnPage> runPages(rpt::ReportProcedure& procedure,
                                       rt::PageQueue* keep = nullptr)
{
    rpt::ReportRun run(procedure);
    run.enter();
    if (!run.findFirst())
        return {};
    run.startPages(-1, -1);
    while (!run.step()) {
    }
    run.finish();
    std::vector<DrawnPage> pages = record(run.pages());
    if (keep)
        *keep = run.pages();
    return pages;
}

} // namespace test
