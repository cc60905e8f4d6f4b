// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange file, the converters and the purge at open over a generated
// collection (100,000 entries unless QUIRLANE_BENCH_RECORDS says otherwise).
//
//   bench_exchange --benchmark_filter=Import
//
// The data is made once with gen-collection (--seed 7) and kept in
// QUIRLANE_BENCH_DATA; bench/compare.sh sets the sqlite3 shell beside it.

#include "../support/generated_collection.h"
#include "data/collection.h"
#include "data/record.h"
#include "exchange/csv_export.h"
#include "exchange/csv_import.h"
#include "exchange/exchange_file.h"
#include "runtime/current_error.h"
#include "runtime/delimited_file.h"
#include "runtime/keyed_file.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

using bench::collectionFile;
using bench::exchangeFile;
using bench::recordCount;
using bench::scratch;

void check(benchmark::State& state, const char* what)
{
    if (rt::errorCode() != rt::NoError)
        state.SkipWithError((QLatin1String(what) + QStringLiteral(": ") + rt::errorText() + u' ' +
                             rt::fileErrorText())
                                .toLocal8Bit()
                                .constData());
}

void setBytes(benchmark::State& state, qint64 records)
{
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() * QFileInfo(exchangeFile()).size());
}

// Reading every line of the exchange file into a record buffer.
void BM_ParseExchangeFile(benchmark::State& state)
{
    Record csv;
    rt::DelimitedFile file(exchangeLayout(), csv);
    file.setName(exchangeFile());
    qint64 records = 0;
    for (auto _ : state) {
        records = 0;
        if (file.open(rt::ReadOnly | rt::DenyNone) && file.set())
            while (file.next())
                ++records;
        if (rt::errorCode() != rt::NoRecordErr)
            check(state, "parse");
        if (!file.close())
            check(state, "close");
    }
    setBytes(state, records);
}
BENCHMARK(BM_ParseExchangeFile)->Unit(benchmark::kMillisecond)->MinTime(2);

// FROMCSV's core, as qdz import runs it: read, append, build the keys.
void BM_Import(benchmark::State& state)
{
    const QString target = scratch(QStringLiteral("import-target.qdz"));
    qint32 records = 0;
    for (auto _ : state) {
        CsvImport conversion;
        records = conversion.run(exchangeFile(), target).count;
        check(state, "import");
    }
    QFile::remove(target);
    setBytes(state, records);
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3);

// The import without the key build, to tell the two apart.
void BM_ImportAppendOnly(benchmark::State& state)
{
    const QString target = scratch(QStringLiteral("append-target.qdz"));
    qint64 records = 0;
    for (auto _ : state) {
        Record in, csv;
        rt::KeyedFile collection(collectionLayout(), in);
        rt::DelimitedFile source(exchangeLayout(), csv);
        collection.setName(target);
        source.setName(exchangeFile());
        bool ok = collection.create() && collection.open() &&
                  source.open(rt::ReadOnly | rt::DenyNone) && collection.stream();
        records = 0;
        rt::Result read;
        while (ok && (read = source.next())) {
            in = csv;
            ok = bool(collection.append());
            ++records;
        }
        if (ok && read.code() == rt::NoRecordErr)
            static_cast<void>(collection.flush()); // its error is checked next
        check(state, "append");
        collection.closeKeepingError();
        static_cast<void>(source.close()); // read only: nothing to lose
    }
    QFile::remove(target);
    setBytes(state, records);
}
BENCHMARK(BM_ImportAppendOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// Building every key of a full collection file.
void BM_BuildKeys(benchmark::State& state)
{
    const QString target = scratch(QStringLiteral("build-target.qdz"));
    Record in;
    rt::KeyedFile collection(collectionLayout(), in);
    collection.setName(target);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        QFile::copy(collectionFile(), target);
        state.ResumeTiming();
        if (!collection.build())
            check(state, "build");
    }
    QFile::remove(target);
}
BENCHMARK(BM_BuildKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

// TOCSV's core, as qdz export runs it.
void BM_Export(benchmark::State& state)
{
    const QString target = scratch(QStringLiteral("export-target.csv"));
    qint32 records = 0;
    for (auto _ : state) {
        CsvExport conversion;
        records = conversion.run(collectionFile(), target).count;
        check(state, "export");
    }
    QFile::remove(target);
    setBytes(state, records);
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reading the collection in physical order into the buffer, export's read half.
void BM_ReadCollection(benchmark::State& state)
{
    Record in;
    rt::KeyedFile collection(collectionLayout(), in);
    collection.setName(collectionFile());
    qint64 records = 0;
    for (auto _ : state) {
        records = 0;
        if (collection.open(rt::ReadOnly | rt::DenyNone) && collection.set()) {
            while (collection.next())
                ++records;
            if (rt::errorCode() == rt::NoRecordErr) // the end of the file
                rt::clearError();
        }
        check(state, "read");
        collection.closeKeepingError();
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_ReadCollection)->Unit(benchmark::kMillisecond)->Iterations(5);

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// The purge at open and the entries the list needs; the figure for memory is
// what the loaded list keeps allocated once the file is closed again.
void BM_PurgeAndLoad(benchmark::State& state)
{
    const QString target = scratch(QStringLiteral("purge-target.qdz"));
    Record mov;
    rt::KeyedFile collection(collectionLayout(), mov);
    collection.setName(target);
    std::size_t listBytes = 0;
    qint64 residentGrowth = 0;
    std::size_t entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        QFile::copy(collectionFile(), target);
        malloc_trim(0);
        const std::size_t before = mallinfo2().uordblks;
        const qint64 residentBefore = residentBytes();
        state.ResumeTiming();

        std::vector<LiveEntry> live;
        if (collection.open())
            live = purgeAtOpen(collection);
        check(state, "purge");
        collection.closeKeepingError();

        state.PauseTiming();
        entries = live.size();
        listBytes = mallinfo2().uordblks - before;
        residentGrowth = residentBytes() - residentBefore;
        live = {};
        state.ResumeTiming();
    }
    QFile::remove(target);
    state.counters["entries"] = double(entries);
    state.counters["list_MB"] = double(listBytes) / 1e6;
    state.counters["rss_growth_MB"] = double(residentGrowth) / 1e6;
}
BENCHMARK(BM_PurgeAndLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
