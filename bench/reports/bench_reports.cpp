// SPDX-License-Identifier: GPL-3.0-or-later
// Reports through the main window over a large collection, offscreen: from
// choosing the menu item to the first preview page, the pages built, and the
// resident memory while the preview shows them. The page choice is answered
// with Print (all pages), the preview closed without printing.
//
//   bench_reports COLLECTION.qdz [PROCEDURE...]   (default: PRINTTITLELIST
//                                                  JUSTTITLEREPORT TITLEREPORT)
#include "../support/window_run.h"
#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "data/captions.h"
#include "data/collection.h"
#include "preview/report_preview.h"
#include "reports/report_frame.h"
#include "runtime/scripted_interaction.h"

#include <cstdio>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Runs each named report through its menu action and prints one table row for it. The main
// function prepares the environment, the remembered collection and one window that all procedures
// share; measure then triggers an action and lets a timer answer the dialogs it opens. Resident
// memory is read while the preview is still up, the peak when the row is printed.
long statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The colon ends the name, so only the exact field matches; from "VmRSS: 204800 kB" the
    // trimmed rest is split at the space and gives 204800.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return 0;
}

struct Figures
{
    // Stays -1 if no preview came up, which tells a missing preview from a fast one.
    qint64 toPreviewMs = -1;
    QString pages;
    long residentKb = 0;
};

Figures measure(PELQUIN& window, const QString& procedure)
{
    Figures figures;
    QElapsedTimer clock;
    QTimer answer;
    answer.setInterval(1);
    // The trigger() call below does not return while a modal dialog runs its own event loop, and
    // this timer fires inside that loop to press the buttons. The locals captured by reference
    // stay valid because the timer is stopped before they go.
    QObject::connect(&answer, &QTimer::timeout, &window, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (modal->objectName() == u"PRINTPAGES") {
            modal->findChild<QPushButton*>(QStringLiteral("OK"))->click();
        } else if (auto* preview = qobject_cast<PREVIEW::ReportPreview*>(modal)) {
            // The preview is up with its first page drawn.
            figures.toPreviewMs = clock.elapsed();
            figures.pages = preview->statusZone(2);
            figures.residentKb = statusKilobytes("VmRSS");
            preview->close();
        }
    });
    answer.start();
    clock.start();
    window.action(procedure)->trigger();
    answer.stop();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    // QApplication picks its platform when it is constructed, so the environment must be set
    // before it.
    const bench::WindowRun run;
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_reports COLLECTION.qdz [PROCEDURE...]\n");
        return 2;
    }
    QStringList procedures;
    for (int i = 2; i < argc; ++i)
        procedures << QString::fromLocal8Bit(argv[i]);
    if (procedures.isEmpty())
        procedures = {QStringLiteral("PRINTTITLELIST"), QStringLiteral("JUSTTITLEREPORT"),
                      QStringLiteral("TITLEREPORT")};

    rt::ScriptedInteraction seam;
    procedureCalls().FILMSPLASH = [] {};
    rememberCollection(QString::fromLocal8Bit(argv[1]));
    auto window = std::make_unique<PELQUIN>();
    window->startUp(429);
    std::printf("%-16s %14s %16s %14s %14s\n", "procedure", "to preview ms", "pages", "RSS MB",
                "peak RSS MB");
    for (const QString& procedure : procedures) {
        const Figures f = measure(*window, procedure);
        // VmHWM is the peak of the process so far, so a small report after a large one repeats the
        // larger figure.
        std::printf("%-16s %14lld %16s %14.1f %14.1f\n", qPrintable(procedure),
                    static_cast<long long>(f.toPreviewMs), qPrintable(f.pages),
                    double(f.residentKb) / 1024.0, double(statusKilobytes("VmHWM")) / 1024.0);
        std::fflush(stdout);
    }
    window.reset();
    TESSARY.closeKeepingError();
    return 0;
}
