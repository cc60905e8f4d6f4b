// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/csv_import.h"
#include "fuzz_file.h"
#include "fuzz_targets.h"
#include "reports/report_registry.h"
#include "tools/qdz/qdz_report.h"

#include <QFile>
#include <QTextStream>

int fuzzReportRun(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    ensureGuiApplication();
    // The first byte chooses the report, the second its options; the rest
    // is the collection, as an exchange file read into a collection file.
    std::vector<const rpt::ReportEntry*> reports;
    for (const rpt::ReportEntry& e : rpt::reportEntries())
        if (!e.command.isEmpty())
            reports.push_back(&e);
    const rpt::ReportEntry& entry = *reports[data[0] % reports.size()];
    const unsigned options = data[1];
    const QString exchange = fuzzInputFile(".csv", data + 2, size - 2);
    const QString collection = exchange + QStringLiteral(".qdz");
    const QString pdf = exchange + QStringLiteral(".pdf");
    QFile::remove(pdf);
    CsvImport import;
    if (!import.run(exchange, collection).ok())
        return 0; // the disk's failure, not the content's

    QStringList arguments{entry.command, collection, pdf};
    if (entry.command == u"custom") {
        arguments << QStringLiteral("--sort") << QStringLiteral("Comic");
        if (options & 0x10)
            arguments << QStringLiteral("--fields") << QStringLiteral("Comic,Publisher,Story");
        if (options & 0x20)
            arguments << QStringLiteral("--low") << QStringLiteral("b");
        if (options & 0x40)
            arguments << QStringLiteral("--high") << QStringLiteral("t");
    } else if (entry.command.startsWith(u"labels-") && (options & 0x10)) {
        arguments << QStringLiteral("--skip") << QString::number(options >> 5);
    }
    const int from = 1 + int(options & 3);
    if (options & 4)
        arguments << QStringLiteral("--from") << QString::number(from);
    if (options & 8)
        arguments << QStringLiteral("--to") << QString::number(from + int(options >> 6));

    QString said;
    QTextStream out(&said);
    QTextStream err(&said);
    const int status = runReportCommand(arguments, out, err);
    // The arguments are sound: no usage error; a failure is told, and a
    // success leaves a PDF.
    if (status == 2 || (status != 0 && said.isEmpty()))
        __builtin_trap();
    if (status == 0) {
        QFile written(pdf);
        if (!written.open(QIODevice::ReadOnly) || !written.read(5).startsWith("%PDF"))
            __builtin_trap();
    }
    return 0;
}
