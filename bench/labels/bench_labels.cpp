// SPDX-License-Identifier: GPL-3.0-or-later
// The custom report's range list over a generated collection (100,000
// entries unless QUIRLANE_BENCH_RECORDS says otherwise): the rebuild that runs
// on every event of the sort-by box, and the same with the list handed to the
// two range boxes' model.
//
//   bench_labels --benchmark_filter=RangeList
//
// The data is made once with gen-collection (--seed 7) and kept in
// QUIRLANE_BENCH_DATA, shared with bench_exchange.

#include "../support/generated_collection.h"
#include "data/captions.h"
#include "data/collection.h"
#include "reports/custom_fields.h"
#include "runtime/current_error.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QStringListModel>

namespace {

void openCollection()
{
    if (TESSARY.isOpen())
        return;
    TESSARY.setName(bench::collectionFile());
    if (!TESSARY.open())
        bench::abortWith(QStringLiteral("cannot open: ") + rt::errorText());
}

// The sort-by captions measured, by FIELDn.
constexpr int captions[] = {1, 3, 2, 8};

void BM_RangeListRebuild(benchmark::State& state)
{
    openCollection();
    const QString caption = FIELD[static_cast<std::size_t>(captions[state.range(0)])];
    for (auto _ : state) {
        if (!rebuildCustomQueue(TESSARY, caption))
            state.SkipWithError("rebuild failed");
    }
    state.SetLabel(caption.toStdString());
    state.counters["values"] = CUSTOMQUEUE.records();
}
BENCHMARK(BM_RangeListRebuild)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(2);

// The whole event of the options window: the rebuild, then the values put
// into the model behind the two range boxes.
void BM_RangeListEvent(benchmark::State& state)
{
    openCollection();
    const QString caption = FIELD[static_cast<std::size_t>(captions[state.range(0)])];
    QStringListModel model;
    for (auto _ : state) {
        rebuildCustomQueue(TESSARY, caption);
        QStringList values;
        values.reserve(CUSTOMQUEUE.records());
        for (const CustomQueueEntry& e : CUSTOMQUEUE.rows())
            values << e.QUEUEKEY;
        model.setStringList(values);
    }
    state.SetLabel(caption.toStdString());
}
BENCHMARK(BM_RangeListEvent)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    readCaptions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TESSARY.closeKeepingError();
    return 0;
}
