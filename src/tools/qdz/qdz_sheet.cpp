// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/sheet_export.h"
#include "tools/qdz/qdz_command.h"
#include "tools/qdz/qdz_report.h"

#include <algorithm>

namespace {

QString headings()
{
    QStringList all;
    for (const SheetColumn& column : sheetColumns())
        all << sheetHeading(column);
    return all.join(QStringLiteral(", "));
}

} // namespace

int QdzCommand::exportSheet(const QStringList& arguments)
{
    readProgramCaptions();
    SheetExport sheet;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--bom") {
            sheet.byteOrderMark = true;
        } else if (argument == u"--fields") {
            if (++i == arguments.size()) {
                err_ << "qdz: --fields needs a list of captions; see qdz --help\n";
                err_.flush();
                return Usage;
            }
            sheet.columns.clear();
            for (const QString& name : arguments[i].split(u',', Qt::SkipEmptyParts)) {
                const SheetColumn* column = sheetColumnNamed(name);
                const char* problem = !column ? "no field is captioned"
                                      : std::find(sheet.columns.begin(), sheet.columns.end(),
                                                  column) != sheet.columns.end()
                                          ? "the field is named twice:"
                                          : nullptr;
                if (problem) {
                    err_ << "qdz: " << problem << " \"" << name.trimmed()
                         << "\"; the fields are: " << headings() << '\n';
                    err_.flush();
                    return Usage;
                }
                sheet.columns.push_back(column);
            }
            if (sheet.columns.empty()) {
                err_ << "qdz: --fields names no field; the fields are: " << headings() << '\n';
                err_.flush();
                return Usage;
            }
        } else if (argument.startsWith(u"--")) {
            err_ << "qdz: unknown option \"" << argument << "\" for export-sheet; see qdz --help\n";
            err_.flush();
            return Usage;
        } else {
            files << argument;
        }
    }
    if (files.size() != 2) {
        err_ << "qdz: wrong number of arguments for export-sheet; see qdz --help\n";
        err_.flush();
        return Usage;
    }
    if (sameFile(files[0], files[1])) {
        err_ << "qdz: \"" << files[1] << "\" would replace the file it is made from\n";
        err_.flush();
        return Failed;
    }
    if (!sheet.run(files[0], files[1])) {
        return sheet.failed() == SheetExport::Failed::Source
                   ? fail(QStringLiteral("cannot read"), files[0])
                   : fail(QStringLiteral("cannot write"), files[1]);
    }
    out_ << "exported " << sheet.rows() << " entries into \"" << files[1] << "\"\n";
    out_.flush();
    return Ok;
}
