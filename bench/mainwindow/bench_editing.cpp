// SPDX-License-Identifier: GPL-3.0-or-later
// The editing loop and the find of the main window at scale, driven
// offscreen: start-up to the first entry, a save and its undo at 10,000 to
// 1,000,000 entries against the sqlite3 shell's same transaction, and the find against the sqlite3
// shell scanning every text column with instr, timed in the same run.
//
// The collections come from the project's gen-collection (--seed 7), made
// once and kept in the build's bench-data folder.
#include "../support/generated_collection.h"
#include "../support/window_run.h"
#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "data/captions.h"
#include "data/collection.h"
#include "data/record.h"
#include "data/record_search.h"
#include "runtime/keyed_file.h"
#include "runtime/scripted_interaction.h"
#include "runtime/settings_file.h"
#include "window_start.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <thread>
#include <vector>

namespace {

// A collection of `entries` entries from the project's gen-collection
// (--seed 7), a copy of its own since the benchmark saves into it.
QString collection(int entries)
{
    return bench::collectionFile(entries, QStringLiteral("editing"));
}

struct Session
{
    explicit Session(int entries)
    {
        procedureCalls().FILMSPLASH = [] {};
        procedureCalls().PRESSADD = [] {};
        rememberCollection(collection(entries));
    }
    rt::ScriptedInteraction seam;
};

std::unique_ptr<PELQUIN> startWindow()
{
    auto window = std::make_unique<PELQUIN>();
    window->startUp(429);
    window->activateWindow();
    QCoreApplication::processEvents();
    return window;
}

// Until the open's page check has ended and the purge is done, a change
// waits for it: that is the open's time, not the change's.
void settle()
{
    while (TESSARY.pageCheckRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QCoreApplication::processEvents();
    QThread::msleep(60);
    QCoreApplication::processEvents();
}

void stopWindow(std::unique_ptr<PELQUIN>& window)
{
    window.reset();
    TESSARY.closeKeepingError();
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_StartToFirstEntry(benchmark::State& state)
{
    const int entries = int(state.range(0));
    Session session(entries);
    long resident = 0;
    for (auto _ : state) {
        auto window = startWindow();
        if (window->totalEntries() != entries || window->selectedRow() != 1)
            state.SkipWithError("the collection did not open");
        state.PauseTiming();
        resident = std::max(resident, bench::residentKilobytes("VmRSS"));
        stopWindow(window);
        state.ResumeTiming();
    }
    // Resident once the first entry is shown, the largest of the starts.
    state.counters["VmRSS_MB"] = double(resident) / 1024.0;
}

// From the start to the end of the open's page check, before which a change
// waits: the first entry shown, then the check.
void BM_StartToPageCheckEnd(benchmark::State& state)
{
    const int entries = int(state.range(0));
    Session session(entries);
    std::vector<double> shown;
    std::vector<double> checked;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto window = startWindow();
        shown.push_back(seconds(timer));
        while (TESSARY.pageCheckRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        checked.push_back(seconds(timer));
        state.PauseTiming();
        stopWindow(window);
        state.ResumeTiming();
    }
    std::sort(shown.begin(), shown.end());
    std::sort(checked.begin(), checked.end());
    state.counters["shown_ms"] = shown[shown.size() / 2] * 1000;
    state.counters["checked_ms"] = checked[checked.size() / 2] * 1000;
}

// Edits the Media field of the entry in the middle of the list, as typing
// into it does, ready for Save.
void touchMiddleEntry(PELQUIN& window, int round)
{
    window.selectRow(window.entryLists().ALLQUEUE.records() / 2);
    window.DISPLAYSELECTION();
    auto* media = window.findChild<QLineEdit*>(QStringLiteral("MOV:MEDIA"));
    media->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    media->setText(QStringLiteral("Edition %1").arg(round));
    media->editingFinished();
    // Offscreen, the focus may not reach the field; Save is what a touch enables.
    window.action(QStringLiteral("FILMSAVE"))->setEnabled(true);
}

// The shell's transaction for a save: the edited entry's new version added
// and the old one marked deleted, as the window stores it. Best of three
// runs, process start included, on a copy of its own; 0 without a shell.
double shellSaveSeconds(int entries)
{
    const QString file = bench::collectionFile(entries, QStringLiteral("editing-shell"));
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        const QString sql =
            QStringLiteral("BEGIN; CREATE TEMP TABLE edited AS SELECT * FROM records WHERE pos = "
                           "(SELECT max(pos) / 2 FROM records); "
                           "UPDATE edited SET pos = NULL, media = 'Edition %1'; "
                           "INSERT INTO records SELECT * FROM edited; "
                           "UPDATE records SET deleted = 1 WHERE pos = (SELECT max(pos) / 2 FROM "
                           "records); COMMIT;")
                .arg(run);
        QProcess shell;
        QElapsedTimer timer;
        timer.start();
        shell.start(QStringLiteral("sqlite3"), {file, sql});
        if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
            return 0;
        const double s = seconds(timer);
        best = run == 0 ? s : std::min(best, s);
    }
    return best;
}

// The least, middle and greatest time of the timed steps, in milliseconds,
// and the middle one over the shell's transaction.
void reportSteps(benchmark::State& state, std::vector<double> steps, double shell)
{
    if (steps.empty())
        return;
    std::sort(steps.begin(), steps.end());
    const double median = steps[steps.size() / 2];
    state.counters["min_ms"] = steps.front() * 1000;
    state.counters["median_ms"] = median * 1000;
    state.counters["max_ms"] = steps.back() * 1000;
    if (shell > 0) {
        state.counters["shell_ms"] = shell * 1000;
        state.counters["ratio"] = median / shell;
    }
}

void BM_Save(benchmark::State& state)
{
    const double shell = shellSaveSeconds(int(state.range(0)));
    Session session(int(state.range(0)));
    auto window = startWindow();
    settle();
    int round = 0;
    std::vector<double> steps;
    for (auto _ : state) {
        state.PauseTiming();
        touchMiddleEntry(*window, ++round);
        state.ResumeTiming();
        // The list's own work after the command counts too.
        QElapsedTimer timer;
        timer.start();
        window->action(QStringLiteral("FILMSAVE"))->trigger();
        QCoreApplication::processEvents();
        steps.push_back(seconds(timer));
    }
    if (window->editHistory().UNDOQUEUE.records() != round)
        state.SkipWithError("a save did not happen");
    reportSteps(state, steps, shell);
    stopWindow(window);
}

void BM_Undo(benchmark::State& state)
{
    const double shell = shellSaveSeconds(int(state.range(0)));
    Session session(int(state.range(0)));
    auto window = startWindow();
    settle();
    int round = 0;
    std::vector<double> steps;
    for (auto _ : state) {
        state.PauseTiming();
        touchMiddleEntry(*window, ++round);
        window->action(QStringLiteral("FILMSAVE"))->trigger();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        window->action(QStringLiteral("FILMUNDO"))->trigger();
        QCoreApplication::processEvents();
        steps.push_back(seconds(timer));
    }
    if (window->editHistory().UNDOQUEUE.records() != 0)
        state.SkipWithError("an undo did not happen");
    reportSteps(state, steps, shell);
    stopWindow(window);
}

// The shell's scan of every text column, upper-cased when the case is ignored.
QString shellQuery(const QString& needle, bool ignoreCase)
{
    QStringList tests;
    for (const rt::FieldDef& f : collectionLayout().fields) {
        if (f.kind != rt::FieldKind::Text)
            continue;
        const QString column = ignoreCase ? QStringLiteral("upper(%1)").arg(f.name) : f.name;
        tests << QStringLiteral("instr(%1, '%2') > 0").arg(column, needle);
    }
    return QStringLiteral("SELECT pos FROM records WHERE pos > (SELECT min(pos) FROM records) "
                          "AND deleted = 0 AND (%1);")
        .arg(tests.join(QStringLiteral(" OR ")));
}

// Best of three runs of the shell, process start included; 0 without a shell.
double shellSeconds(const QString& file, const QString& query, int* rows)
{
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        QProcess shell;
        QElapsedTimer timer;
        timer.start();
        shell.start(QStringLiteral("sqlite3"), {file, query});
        if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
            return 0;
        const double s = seconds(timer);
        *rows = int(shell.readAllStandardOutput().count('\n'));
        best = run == 0 ? s : std::min(best, s);
    }
    return best;
}

// range(0): entries; range(1): 0 no match with case, 1 no match ignoring
// case, 2 a text in every entry.
void BM_FindVersusShell(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const int mode = int(state.range(1));
    Session session(entries);
    const QString text = mode == 2 ? QStringLiteral("e") : QStringLiteral("xqzv");
    const bool ignoreCase = mode == 1;
    procedureCalls().GETFINDSTRING = [&](QString& s, quint8& ic) {
        s = text;
        ic = ignoreCase ? 1 : 0;
    };
    auto window = startWindow();
    settle();
    int shellRows = 0;
    const double shell =
        shellSeconds(collection(entries),
                     shellQuery(ignoreCase ? text.toUpper() : text, ignoreCase), &shellRows);
    double best = 0;
    int found = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        window->action(QStringLiteral("FILMFIND"))->trigger();
        const double s = seconds(timer);
        state.SetIterationTime(s);
        best = best == 0 ? s : std::min(best, s);
        found = window->pendingFind() ? window->entryLists().TABQUEUE.records() : 0;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["found"] = found;
    state.counters["shell_rows"] = shellRows;
    if (shell > 0) {
        state.counters["shell_ms"] = shell * 1000;
        state.counters["best_ms"] = best * 1000;
        state.counters["ratio"] = best / shell;
    }
    stopWindow(window);
}

// The find's scan alone, without the window: findRecords on the file opened
// for reading, after its page check. Best of the iterations in best_ms.
void BM_FindScan(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const int mode = int(state.range(1));
    const QString text = mode == 2 ? QStringLiteral("e") : QStringLiteral("xqzv");
    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(collection(entries));
    if (!file.open(rt::ReadOnly | rt::DenyNone)) {
        state.SkipWithError("cannot open the collection");
        return;
    }
    double best = 0;
    size_t found = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        found = findRecords(file, text, mode == 1).size();
        const double s = seconds(timer);
        state.SetIterationTime(s);
        best = best == 0 ? s : std::min(best, s);
    }
    state.counters["found"] = double(found);
    state.counters["best_ms"] = best * 1000;
    file.closeKeepingError();
}

} // namespace

BENCHMARK(BM_StartToFirstEntry)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_StartToPageCheckEnd)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Save)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);
BENCHMARK(BM_Undo)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);
BENCHMARK(BM_FindVersusShell)
    ->ArgsProduct({{100'000, 1'000'000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_FindScan)
    ->ArgsProduct({{100'000, 1'000'000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv);
}
