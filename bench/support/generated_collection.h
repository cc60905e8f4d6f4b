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
    const QString dir = env("QUIRLANE_BENCH_DATA", QStringLiteral(QUIRLANE_BENCH_DATA));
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
    std::exit(1);
}

// The generated exchange file, made on first use.
inline const QString& exchangeFile()
{
    static const QString path = [] {
        const QString file = scratch(QStringLiteral("collection-%1-seed7.csv").arg(recordCount()));
        if (QFileInfo(file).size() > 0)
            return file;
        const QString tool =
            env("QUIRLANE_GEN_COLLECTION", QStringLiteral(QUIRLANE_GEN_COLLECTION));
        QProcess gen;
        gen.start(tool,
                  {QStringLiteral("--records"), QString::number(recordCount()),
                   QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("-o"), file});
        if (!gen.waitForFinished(600'000) || gen.exitCode() != 0) {
            QFile::remove(file);
            abortWith(QStringLiteral("cannot run %1").arg(tool));
        }
        return file;
    }();
    return path;
}

// The same collection as a collection file, made by one import.
inline const QString& collectionFile()
{
    static const QString path = [] {
        const QString file = scratch(QStringLiteral("collection-%1-seed7.qdz").arg(recordCount()));
        if (QFileInfo::exists(file))
            return file;
        CsvImport conversion;
        if (!conversion.run(exchangeFile(), file).ok())
            abortWith(QStringLiteral("cannot import: ") + rt::errorText());
        return file;
    }();
    return path;
}

} // namespace bench
