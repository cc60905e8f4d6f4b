// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/qdz/qdz_sheet.h"

#include "exchange/sheet_export.h"
#include "exchange/sheet_import.h"
#include "tools/qdz/qdz_command.h"
#include "tools/qdz/qdz_report.h"

#include <algorithm>

// Moves entries between spreadsheets saved as text and collection files. Each of the two commands
// turns its arguments into one object, a SheetImportRequest or a SheetExport, lets the exchange
// code do the work and reports the outcome. Both take exactly two file names, which may stand
// anywhere among the options, and return 2 for a usage mistake before either file is opened. The
// program's captions have to be read before columns are matched by caption.
const char* const importSheetUsage =
    "  import-sheet SHEET.csv OUT.qdz [--append] [--map \"Header=Caption,...\"]\n"
    "                           read a spreadsheet saved as text (comma, semicolon\n"
    "                           or tab separated, with a header row) into a new\n"
    "                           collection file, or after the entries of OUT with\n"
    "                           --append; columns go to the fields their headers\n"
    "                           name, --map names the others (\"Not imported\" for\n"
    "                           none); rows without a title are skipped; a sheet or\n"
    "                           collection that cannot be read or written leaves\n"
    "                           OUT as it was\n";

int runImportSheetCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const auto usageError = [&err](const QString& text) {
        err << "qdz: " << text << "; see qdz --help\n";
        err.flush();
        return 2;
    };
    SheetImportRequest request;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == u"--append") {
            request.append = true;
        } else if (a == u"--map") {
            if (i + 1 >= arguments.size())
                return usageError(QStringLiteral("--map needs \"Header=Caption,...\""));
            // Takes the next argument as the map whatever it looks like and moves the index past
            // it. A second --map replaces the first, and the text itself is not checked here.
            request.map = arguments[++i];
        } else if (a.startsWith(u"--")) {
            return usageError(QStringLiteral("unknown option \"%1\" for import-sheet").arg(a));
        } else {
            files << a;
        }
    }
    // Both names are required: unlike import, this command derives no target name from the source.
    if (files.size() != 2)
        return usageError(QStringLiteral("wrong number of arguments for import-sheet"));
    readProgramCaptions();
    // Filled only after readProgramCaptions(), so that the columns are matched against the
    // captions of the program itself.
    request.captions = FIELD;
    const SheetImportResult result = importSheet(files[0], files[1], request);
    // On failure only the error text is used and the summary is not looked at.
    if (!result.ok) {
        err << "qdz: nothing imported from \"" << files[0] << "\": " << result.error << '\n';
        err.flush();
        return 1;
    }
    const SheetSummary& summary = result.summary;
    // Skipped rows, doubtful values and cut values are all reported on the error stream, yet the
    // status stays 0: the import as a whole has succeeded.
    for (const SheetNote& skip : summary.skipped)
        err << "qdz: \"" << files[0] << "\" line " << skip.line << ": skipped: " << skip.reason
            << '\n';
    for (const SheetNote& note : summary.notes)
        err << "qdz: warning: \"" << files[0] << "\" line " << note.line << ", " << note.column
            << " \"" << note.value << "\": " << note.reason << '\n';
    if (summary.cut > 0)
        err << "qdz: warning: " << summary.cut << " value(s) cut to their field's width\n";
    err.flush();
    out << "imported " << summary.imported << " rows into \"" << files[1] << "\"";
    // The count is added only when rows were skipped, as in: imported 40 rows into "b.qdz", 2
    // skipped.
    if (!summary.skipped.empty())
        out << ", " << summary.skipped.size() << " skipped";
    out << '\n';
    out.flush();
    return 0;
}

namespace {

// Joins the heading of each sheet column, in the order of sheetColumns(), for the messages that
// tell the user which names --fields can take.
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
    // Read before the loop, because --fields looks up its names by caption while the arguments are
    // still being parsed.
    readProgramCaptions();
    SheetExport sheet;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--bom") {
            sheet.byteOrderMark = true;
        } else if (argument == u"--fields") {
            // The step to the value is part of the test: reaching the size of the list means that
            // nothing follows --fields, and the function returns before the index is used.
            if (++i == arguments.size()) {
                err_ << "qdz: --fields needs a list of captions; see qdz --help\n";
                err_.flush();
                return Usage;
            }
            // A repeated --fields starts afresh, so the last list counts and the test for doubled
            // names covers one list only.
            sheet.columns.clear();
            // Empty parts are dropped, so "Title,,Price" gives two names and a trailing comma does
            // no harm.
            for (const QString& name : arguments[i].split(u',', Qt::SkipEmptyParts)) {
                const SheetColumn* column = sheetColumnNamed(name);
                // The null test comes first, so an unknown name never gets into the list. Doubles
                // are found by comparing column pointers, so two spellings that lead to the same
                // column are caught as well.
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
            // Reached with a text such as "," that holds no name at all. It is refused here so
            // that an empty selection is not passed on as if it had been asked for.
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
    // Has to come before run(), which is given the second name as its target.
    if (sameFile(files[0], files[1])) {
        err_ << "qdz: \"" << files[1] << "\" would replace the file it is made from\n";
        err_.flush();
        return Failed;
    }
    // fail() follows directly because it reads the current error left by the run. Any failure not
    // marked as Source is blamed on the target.
    if (!sheet.run(files[0], files[1])) {
        return sheet.failed() == SheetExport::Failed::Source
                   ? fail(QStringLiteral("cannot read"), files[0])
                   : fail(QStringLiteral("cannot write"), files[1]);
    }
    out_ << "exported " << sheet.rows() << " entries into \"" << files[1] << "\"\n";
    out_.flush();
    return Ok;
}
