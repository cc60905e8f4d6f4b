// SPDX-License-Identifier: GPL-3.0-or-later
// The main window over 20,000 entries spread over 2,000 to 20,000 distinct
// categories, one tab each, driven offscreen: start-up to the first entry
// shown with every tab built and painted, and choosing a tab far along the
// bar against choosing one of ten.
#include "../support/generated_collection.h"
#include "../support/window_run.h"
#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "app/tab_sheet.h"
#include "data/captions.h"
#include "data/collection.h"
#include "runtime/keyed_file.h"
#include "runtime/scripted_interaction.h"
#include "runtime/settings_file.h"
#include "window_start.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <QApplication>
#include <QFileInfo>

namespace {

constexpr int entries = 20'000;

// A collection of `entries` entries whose categories take `categories`
// distinct values, entered in an order unlike theirs; made once.
QString categoryCollection(int categories)
{
    QString file =
        bench::scratch(QStringLiteral("categories-%1-of-%2.qdz").arg(categories).arg(entries));
    if (QFileInfo::exists(file))
        return file;
    Record buffer;
    rt::KeyedFile out(collectionLayout(), buffer);
    out.setName(file);
    if (!createCollection(out) || !out.open() || !out.begin())
        bench::abortWith(QStringLiteral("cannot create ") + file);
    for (int i = 0; i < entries; ++i) {
        stampNew(buffer);
        buffer.TITLE = QStringLiteral("Title %1").arg(i, 5, 10, QLatin1Char('0'));
        const int c = int((qint64(i) * 7919) % categories);
        buffer.CATEGORY = QStringLiteral("Category %1").arg(c, 5, 10, QLatin1Char('0'));
        BUILDKEYS(buffer);
        if (!out.add())
            bench::abortWith(QStringLiteral("cannot add to ") + file);
    }
    if (!out.commit() || !out.close())
        bench::abortWith(QStringLiteral("cannot write ") + file);
    return file;
}

struct Session
{
    explicit Session(int categories)
    {
        procedureCalls().FILMSPLASH = [] {};
        rememberCollection(categoryCollection(categories));
    }
    rt::ScriptedInteraction seam;
};

using bench::startWindow;
using bench::stopWindow;

TabSheet* sheetOf(PELQUIN& window)
{
    return window.findChild<TabSheet*>(QStringLiteral("SHEET"));
}

// Start-up until the first entry is shown and the window, its tab bar among
// it, has painted once.
void BM_OpenWithCategories(benchmark::State& state)
{
    const int categories = int(state.range(0));
    Session session(categories);
    for (auto _ : state) {
        auto window = startWindow();
        benchmark::DoNotOptimize(window->grab());
        if (window->totalEntries() != entries || window->selectedRow() != 1 ||
            sheetOf(*window)->count() != categories + 1)
            state.SkipWithError("the collection did not open with its tabs");
        state.PauseTiming();
        stopWindow(window);
        state.ResumeTiming();
    }
    state.counters["tabs"] = categories;
}

// Choosing tabs in turn, from the middle of the bar to its end and back;
// with ten categories as the measure to compare with.
void BM_ChooseTab(benchmark::State& state)
{
    const int categories = int(state.range(0));
    Session session(categories);
    auto window = startWindow();
    TabSheet* sheet = sheetOf(*window);
    const int picks[] = {categories / 2, categories, 1, categories - 1};
    size_t i = 0;
    for (auto _ : state) {
        sheet->setCurrentIndex(picks[i++ % std::size(picks)]);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(sheet->grab());
    }
    if (window->entryLists().TABQUEUE.isEmpty())
        state.SkipWithError("the chosen tab lists no entry");
    stopWindow(window);
}

} // namespace

BENCHMARK(BM_OpenWithCategories)
    ->Arg(2'000)
    ->Arg(8'000)
    ->Arg(20'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_ChooseTab)
    ->Arg(10)
    ->Arg(2'000)
    ->Arg(20'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv);
}
