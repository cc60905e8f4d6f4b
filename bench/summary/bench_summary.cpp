// SPDX-License-Identifier: GPL-3.0-or-later
// The collection summary over generated collections of 100,000 and
// 1,000,000 entries: from the file's name to every figure, as `qdz summary`
// reads it (the open, its page check beside the read, the read and the
// groups), the read of the summary window, and the groups ordered for a
// table.
//
//   bench_summary [--benchmark_filter=Summary/1000000]
//
// The data is made once with gen-collection (--seed 7) and an import, and
// kept in QUIRLANE_BENCH_DATA.

#include "../support/generated_collection.h"
#include "data/collection.h"
#include "data/collection_summary.h"
#include "runtime/current_error.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Summary(benchmark::State& state)
{
    const QString file = bench::collectionFile(int(state.range(0)));
    CollectionSummary summary;
    for (auto _ : state) {
        if (!summary.readFile(file))
            state.SkipWithError(rt::errorText().toLocal8Bit().constData());
    }
    state.SetItemsProcessed(state.iterations() * summary.total().entries);
    state.counters["entries"] = double(summary.total().entries);
    state.counters["categories"] = double(summary.groups(SummaryGrouping::Category).size());
    state.counters["publishers"] = double(summary.groups(SummaryGrouping::Publisher).size());
    state.counters["series"] = double(summary.groups(SummaryGrouping::Series).size());
}
BENCHMARK(BM_Summary)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MinTime(2);

// The read alone, on a file already open and checked: what is left of the
// summary once the page check has run.
void BM_SummaryReadOpenFile(benchmark::State& state)
{
    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(bench::collectionFile(int(state.range(0))));
    if (!file.open(rt::ReadOnly | rt::DenyNone))
        state.SkipWithError(rt::errorText().toLocal8Bit().constData());
    CollectionSummary summary;
    for (auto _ : state) {
        if (!summary.read(file))
            state.SkipWithError(rt::errorText().toLocal8Bit().constData());
    }
    file.closeKeepingError();
    state.SetItemsProcessed(state.iterations() * summary.total().entries);
}
BENCHMARK(BM_SummaryReadOpenFile)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// The summary window's read: one stretch on a connection of its own, on
// the thread beside the program's.
void BM_SummaryOnConnection(benchmark::State& state)
{
    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(bench::collectionFile(int(state.range(0))));
    if (!file.open(rt::ReadOnly | rt::DenyNone))
        state.SkipWithError(rt::errorText().toLocal8Bit().constData());
    CollectionSummary summary;
    for (auto _ : state) {
        const rt::Connection reader = file.openReader();
        if (!reader || summary.readConnection(reader.get()) != SQLITE_DONE)
            state.SkipWithError("the read on a connection of its own failed");
    }
    file.closeKeepingError();
    state.SetItemsProcessed(state.iterations() * summary.total().entries);
}
BENCHMARK(BM_SummaryOnConnection)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// The series, the largest grouping of the generated data, ordered by value
// as a table shows them.
void BM_SummarySeriesByValue(benchmark::State& state)
{
    CollectionSummary summary;
    if (!summary.readFile(bench::collectionFile(int(state.range(0)))))
        state.SkipWithError(rt::errorText().toLocal8Bit().constData());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            summary.groups(SummaryGrouping::Series, SummaryColumn::Value, Qt::DescendingOrder));
}
BENCHMARK(BM_SummarySeriesByValue)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
