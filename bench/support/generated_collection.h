// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The generated collection the benchmarks share: made once with
// the project's gen-collection (--seed 7) and kept in QUIRLANE_BENCH_DATA, 100,000 entries
// unless QUIRLANE_BENCH_RECORDS says otherwise.

#include "exchange/csv_import.h"
#include "runtime/current_error.h"

#include <cstdio>
#include <cstdlib>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace bench {

inline QString env(const char* name, const QString& fallback)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : QString::fromLocal8Bit(value);
}

inline int recordCount()
{
    return env("QUIRLANE_BENCH_RECORDS", QStringLiteral("100000")).toInt();
}

inline QString dataDir()
{
    QString dir = env("QUIRLANE_BENCH_DATA", QStringLiteral(QUIRLANE_BENCH_DATA));
    QDir().mkpath(dir);
    return dir;
}

inline QString scratch(const QString& name)
{
    return dataDir() + u'/' + name;
}

[[noreturn]] inline void abortWith(const QString& why)
{
    std::fprintf(stderr, "benchmark data: %s\n", qPrintable(why));
    std::exit(1); // NOLINT(concurrency-mt-unsafe): the data is made on the main thread
}

// The generated exchange file of `records` entries, made on first use.
inline QString exchangeFile(int records)
{
    QString file = scratch(QStringLiteral("collection-%1-seed7.csv").arg(records));
    if (QFileInfo(file).size() > 0)
        return file;
    const QString tool = env("QUIRLANE_GEN_COLLECTION", QStringLiteral(QUIRLANE_GEN_COLLECTION));
    QProcess gen;
    gen.start(tool, {QStringLiteral("--records"), QString::number(records),
                     QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("-o"), file});
    if (!gen.waitForFinished(600'000) || gen.exitCode() != 0) {
        QFile::remove(file);
        abortWith(QStringLiteral("cannot run %1").arg(tool));
    }
    return file;
}

// The same collection as a collection file, made by one import. A benchmark
// that changes its file names a copy of its own.
inline QString collectionFile(int records, const QString& name = QStringLiteral("collection"))
{
    QString file = scratch(QStringLiteral("%1-%2-seed7.qdz").arg(name).arg(records));
    if (QFileInfo::exists(file))
        return file;
    CsvImport conversion;
    if (!conversion.run(exchangeFile(records), file).ok())
        abortWith(QStringLiteral("cannot import: ") + rt::errorText());
    return file;
}

inline const QString& exchangeFile()
{
    static const QString path = exchangeFile(recordCount());
    return path;
}

inline const QString& collectionFile()
{
    static const QString path = collectionFile(recordCount());
    return path;
}

} // namespace bench
