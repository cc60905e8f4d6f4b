// SPDX-License-Identifier: GPL-3.0-or-later
// The main window over a 100,000-entry collection, driven offscreen: start-up
// to the first entry shown, a letter jump, the re-sort, scrolling, and the
// resident memory afterwards.
#include "../support/generated_collection.h"
#include "../support/window_run.h"
#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "data/captions.h"
#include "data/collection.h"
#include "runtime/keyed_file.h"
#include "runtime/scripted_interaction.h"
#include "runtime/settings_file.h"
#include "window_start.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QToolButton>

namespace {

// Times a real PELQUIN window with Google Benchmark. Each benchmark first builds a Session, which
// names the generated collection as the one to open, and only then calls startWindow, so that
// order has to stay. Widgets are found by object name and driven by clicks and scrolls, and
// stopWindow ends the window and closes the file before the next benchmark.
constexpr int entries = 100'000;

// The generator's collection, a copy of its own since the re-sort purges it.
QString bigCollection()
{
    return bench::collectionFile(entries, QStringLiteral("mainwindow"));
}

struct Session
{
    Session()
    {
        procedureCalls().FILMSPLASH = [] {};
        rememberCollection(bigCollection());
    }
    rt::ScriptedInteraction seam;
};

using bench::residentKilobytes;
using bench::startWindow;
using bench::stopWindow;

void BM_StartToFirstEntry(benchmark::State& state)
{
    Session session;
    for (auto _ : state) {
        auto window = startWindow();
        if (window->totalEntries() != entries || window->selectedRow() != 1)
            state.SkipWithError("the collection did not open");
        // Closing stays out of the measured time, yet has to happen in each pass so that the next
        // start finds no window and no open file.
        state.PauseTiming();
        stopWindow(window);
        state.ResumeTiming();
    }
}

void BM_LetterJump(benchmark::State& state)
{
    Session session;
    auto window = startWindow();
    const QString letters = QStringLiteral("MCZAQ");
    int i = 0;
    for (auto _ : state) {
        // The index wraps after five clicks, M C Z A Q and then M again, so no two jumps in a row
        // ask for the same letter.
        const QChar letter = letters.at(i++ % letters.size());
        window->findChild<QToolButton*>(QString(letter))->click();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = window->entryLists().ALLQUEUE.records();
    stopWindow(window);
}

void BM_Resort(benchmark::State& state)
{
    Session session;
    auto window = startWindow();
    auto* sort = window->findChild<QCheckBox*>(QStringLiteral("LISTBYSTARS"));
    for (auto _ : state) {
        // Each click flips the box, so the six registered passes make three changes each way.
        sort->click();
        QCoreApplication::processEvents();
    }
    stopWindow(window);
}

void BM_ScrollToEnd(benchmark::State& state)
{
    Session session;
    auto window = startWindow();
    auto* list = window->findChild<QListView*>(QStringLiteral("FILMLIST"));
    int i = 0;
    for (auto _ : state) {
        if (i++ % 2)
            list->scrollToTop();
        else
            list->scrollToBottom();
        // Grabbing paints the viewport at once, so drawing the rows is timed along with the
        // scroll.
        benchmark::DoNotOptimize(list->viewport()->grab());
    }
    stopWindow(window);
}

void BM_ResidentMemory(benchmark::State& state)
{
    Session session;
    std::unique_ptr<PELQUIN> window;
    // Registered for one pass: a second would build a new window while the old one still lived.
    for (auto _ : state)
        window = startWindow();
    state.counters["VmRSS_MB"] = double(residentKilobytes("VmRSS")) / 1024.0;
    // The peak covers the whole process, including benchmarks run before this one.
    state.counters["VmHWM_MB"] = double(residentKilobytes("VmHWM")) / 1024.0;
    stopWindow(window);
}

} // namespace

BENCHMARK(BM_StartToFirstEntry)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LetterJump)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Resort)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_ScrollToEnd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResidentMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv);
}
