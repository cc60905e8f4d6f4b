// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A collection file made for a report test, and a headless run of a report
// procedure over it that hands back the pages as drawn.

#include "data/collection.h"
#include "reports/report_frame.h"
#include "runtime/current_error.h"
#include "support/drawn_page.h"

#include <QTest>
#include <vector>

namespace test {

struct Entry
{
    Entry(QString t, QString c = {}, QString a = {}, QString l = {}, QString n = {}, quint8 d = 0)
        : title(std::move(t)), category(std::move(c)), artist(std::move(a)), location(std::move(l)),
          length(std::move(n)), deleted(d)
    {
    }

    QString title;
    QString category;
    QString artist;   // publisher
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
    QVERIFY(TESSARY.close());
    TESSARY.setName(path);
    QVERIFY(createCollection(TESSARY));
    QVERIFY(TESSARY.open());
    for (const Record& r : records) {
        MOV = r;
        QVERIFY(TESSARY.add());
    }
}

inline std::vector<Record> recordsOf(const std::vector<Entry>& entries)
{
    std::vector<Record> out;
    out.reserve(entries.size());
    for (const Entry& e : entries)
        out.push_back(recordOf(e));
    return out;
}

// The frame's steps without windows, all pages as drawn; empty when nothing
// passed the filter.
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
    std::vector<DrawnPage> pages;
    pages.reserve(size_t(run.pages().records()));
    for (int i = 0; i < run.pages().records(); ++i)
        pages.push_back(drawnPage(run.pages(), i));
    if (keep)
        *keep = run.pages();
    return pages;
}

// The texts of a page that start with `prefix`, in drawing order.
inline QStringList starting(const DrawnPage& page, const QString& prefix)
{
    QStringList out;
    for (const DrawnText& t : page.texts) {
        if (t.text.startsWith(prefix))
            out << t.text;
    }
    return out;
}

} // namespace test
