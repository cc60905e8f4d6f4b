// The custom report's range list over a generated collection (100,000
// entries unless QUIRLANE_BENCH_RECORDS says otherwise): the rebuild that runs
// on every event of the sort-by box, and the same with the list handed to the
// two range boxes' model.
//
//   bench_labels --benchmark_filter=RangeList
//
// The data is made once with gen-collection (--seed 7) and kept in
// QUIRLANE_BENCH_DATA, shared with bench_exchange.

#include "data/captions.h"
#include "data/collection.h"
#include "exchange/csv_import.h"
#include "reports/custom_fields.h"
#include "runtime/current_error.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringListModel>

namespace {

QString env(const char* name, const QString& fallback)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : QString::fromLocal8Bit(value);
}

int recordCount()
{
    return env("QUIRLANE_BENCH_RECORDS", QStringLiteral("100000")).toInt();
}

QString scratch(const QString& name)
{
    const QString dir = env("QUIRLANE_BENCH_DATA", QStringLiteral(QUIRLANE_BENCH_DATA));
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

void abortWith(const QString& why)
{
    std::fprintf(stderr, "bench_labels: %s\n", qPrintable(why));
    std::exit(1);
}

// The generated collection as a collection file, made on first use.
QString collectionFile()
{
    const QString file = scratch(QStringLiteral("collection-%1-seed7.qdz").arg(recordCount()));
    if (QFileInfo::exists(file))
        return file;
    const QString csv = scratch(QStringLiteral("collection-%1-seed7.csv").arg(recordCount()));
    if (QFileInfo(csv).size() == 0) {
        QProcess gen;
        gen.setStandardOutputFile(csv);
        gen.start(QStringLiteral("python3"),
                  {env("QUIRLANE_GEN_COLLECTION", QStringLiteral(QUIRLANE_GEN_COLLECTION)),
                   QStringLiteral("--records"), QString::number(recordCount()),
                   QStringLiteral("--seed"), QStringLiteral("7")});
        if (!gen.waitForFinished(600'000) || gen.exitCode() != 0) {
            QFile::remove(csv);
            abortWith(QStringLiteral("cannot run gen-collection"));
        }
    }
    CsvImport conversion;
    if (!conversion.run(csv, file).ok())
        abortWith(QStringLiteral("cannot import: ") + rt::errorText());
    return file;
}

void openCollection()
{
    if (TESSARY.isOpen())
        return;
    TESSARY.setName(collectionFile());
    TESSARY.open();
    if (rt::errorCode() != rt::NoError)
        abortWith(QStringLiteral("cannot open: ") + rt::errorText());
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
    TESSARY.close();
    return 0;
}
