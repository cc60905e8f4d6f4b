// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/qdz/qdz_command.h"

#include "data/record.h"
#include "exchange/csv_export.h"
#include "exchange/csv_import.h"
#include "exchange/exchange_check.h"
#include "exchange/exchange_file.h"
#include "quirlane_version.h"
#include "runtime/current_error.h"
#include "runtime/keyed_file.h"
#include "runtime/os_file.h"
#include "tools/qdz/qdz_report.h"
#include "tools/qdz/qdz_sheet.h"

#include <QFileInfo>
#include <QSet>

namespace {

QString quoted(const QString& file)
{
    // The name goes in as it is: a quote mark inside it is not escaped, so the result suits
    // messages and is not meant to be parsed back.
    return u'"' + file + u'"';
}

} // namespace

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo ia(a), ib(b);
    // Both must exist before canonical paths are compared: canonicalFilePath() returns an empty
    // string for a missing file, so two different missing files would otherwise count as the same.
    if (ia.exists() && ib.exists())
        return ia.canonicalFilePath() == ib.canonicalFilePath();
    // With either one missing only the text of the absolute paths can be compared. Symbolic links
    // stay unresolved here, but the same name given twice is still caught when nothing exists
    // under it yet.
    return ia.absoluteFilePath() == ib.absoluteFilePath();
}

void QdzCommand::usage(QTextStream& s)
{
    // The help is one expression: the two constants put in near the end are defined beside the
    // commands they describe, so a changed option is documented in the file that parses it. Their
    // text has to keep the column layout used here.
    s << "Usage: qdz COMMAND ARGUMENTS\n"
         "\n"
         "Converts Quirlane collection files to and from comma-delimited exchange files,\n"
         "and prints their reports as PDF files.\n"
         "\n"
         "Commands:\n"
         "  import IN.csv [OUT.qdz] [--strict]\n"
         "                           read an exchange file into a new collection file,\n"
         "                           every line one record in order (OUT defaults to IN\n"
         "                           with the extension QDZ; an existing OUT is replaced\n"
         "                           only when the import succeeds); a file whose first\n"
         "                           lines do not hold 31 values each is warned of, and\n"
         "                           with --strict refused\n"
         "  export IN.qdz [OUT.csv]  write every record of a collection file, the header\n"
         "                           record first, as one line each (OUT defaults to IN\n"
         "                           with the extension CSV; an existing OUT is replaced\n"
         "                           only when the export succeeds)\n"
         "  export-sheet IN.qdz OUT.csv [--fields \"CAPTION,...\"] [--bom]\n"
         "                           write the live entries as a spreadsheet: a row of\n"
         "                           captions, then one row per entry, dates as\n"
         "                           mm/dd/yyyy and amounts as numbers; --fields names\n"
         "                           the columns in their order, --bom starts the UTF-8\n"
         "                           file with a byte-order mark\n"
         "  info FILE.qdz            records, live entries, flagged records, header record,\n"
         "                           categories and publishers, one \"key: value\" a line\n"
         "  summary IN.qdz [--by category|publisher|series] [--csv]\n"
         "          [--sort name|entries|value|price|share] [--descending]\n"
         "                           the live entries counted and their value and buy\n"
         "                           price summed; with --by, also each category,\n"
         "                           publisher or series with its share of the value,\n"
         "                           in name order unless --sort says otherwise; with\n"
         "                           --csv as comma-delimited lines: the table of groups\n"
         "                           when --by is given, else the figures of the whole\n"
      << importSheetUsage << reportUsage
      << "  --help                   show this text\n"
         "  --version                show the version\n"
         "\n"
         "Only regular files are read and written: a pipe, device or folder is refused.\n"
         "A target that is a symbolic link is written through to the file it names; a\n"
         "link that loops is refused. A new file is built beside its target and takes\n"
         "its name only when complete and on the disk.\n";
    s.flush();
}

// Picks the command by exact, case-sensitive comparison and hands on the remaining arguments.
// Import, export and info have their arguments counted here, summary is only refused when it has
// none, and report, import-sheet and export-sheet check their own and return the same 0, 1 and 2
// as Status.
int QdzCommand::run(const QStringList& arguments)
{
    if (arguments.isEmpty()) {
        // With no command given the help is an error message, so it goes to the error stream with
        // status 2. Asked for by --help, it goes to the output stream with status 0.
        usage(err_);
        return Usage;
    }
    const QString& command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == u"--help" || command == u"-h" || command == u"help") {
        usage(out_);
        return Ok;
    }
    if (command == u"--version") {
        out_ << "qdz " QUIRLANE_VERSION "\n";
        out_.flush();
        return Ok;
    }
    auto wrongCount = [&]() {
        err_ << "qdz: wrong number of arguments for " << command << "; see qdz --help\n";
        err_.flush();
        return Usage;
    };
    if (command == u"import" || command == u"export") {
        const bool import = command == u"import";
        QStringList files = rest;
        // Every --strict is taken out before the names are counted, so it may stand anywhere:
        // "import --strict a.csv" leaves one file and the target name is derived from it. For
        // export the condition stops early and the list is left untouched.
        const bool strict = import && files.removeAll(QStringLiteral("--strict")) > 0;
        if (files.size() < 1 || files.size() > 2)
            return wrongCount();
        const QString target =
            files.size() == 2
                ? files[1]
                : targetName(files[0], import ? QStringLiteral("QDZ") : QStringLiteral("CSV"));
        // Checked before either file is opened, and on the derived name as well as on a given one.
        // The command line is well formed at this point, hence Failed and not Usage.
        if (sameFile(files[0], target)) {
            err_ << "qdz: " << quoted(target) << " would replace the file it is made from\n";
            err_.flush();
            return Failed;
        }
        return import ? importFile(files[0], target, strict) : exportFile(files[0], target);
    }
    if (command == u"report")
        return runReportCommand(rest, out_, err_);
    if (command == u"import-sheet")
        return runImportSheetCommand(rest, out_, err_);
    if (command == u"summary") {
        if (rest.isEmpty())
            return wrongCount();
        return summary(rest);
    }
    if (command == u"export-sheet")
        return exportSheet(rest);
    if (command == u"info") {
        if (rest.size() != 1)
            return wrongCount();
        return info(rest[0]);
    }
    err_ << "qdz: unknown command " << quoted(command) << "; see qdz --help\n";
    err_.flush();
    return Usage;
}

// The reason is not passed in but read from rt::failureText() during the call, so call this
// straight after the step that failed, before another file operation can change the current error.
int QdzCommand::fail(const QString& what, const QString& file)
{
    err_ << "qdz: " << what << ' ' << quoted(file) << ": " << rt::failureText() << '\n';
    err_.flush();
    return Failed;
}

int QdzCommand::importFile(const QString& source, const QString& target, bool strict)
{
    // The captions are read first because FIELD is handed to the check on the next line.
    readProgramCaptions();
    // An empty text means no problem was found. With --strict a problem ends the command before
    // the conversion starts, so the target is not touched; without it the same text is only a
    // warning and the import goes on.
    if (const QString problem = exchangeFileProblem(source, FIELD); !problem.isEmpty()) {
        if (strict) {
            err_ << "qdz: refused " << quoted(source) << " (--strict): " << problem << '\n';
            err_.flush();
            return Failed;
        }
        err_ << "qdz: warning: " << quoted(source) << ": " << problem
             << " To import it as a spreadsheet, use qdz import-sheet.\n";
    }
    CsvImport conversion;
    // Has to be set before run(). It asks for the source read only, with writing denied to others
    // while the lines are being read.
    conversion.sourceMode = rt::ReadOnly | rt::DenyWrite;
    const ConvertResult result = conversion.run(source, target);
    // The issues are printed before the result is looked at, so they appear for a failed
    // conversion too. They are warnings only and do not change the exit status.
    for (const rt::ReadIssue& issue : conversion.takeIssues()) {
        err_ << "qdz: warning: " << quoted(source) << " line " << issue.line << ": "
             << issue.fieldName.toUpper() << " value " << quoted(issue.value) << ": "
             << issue.reason << '\n';
    }
    if (const qint64 unsplit = conversion.unsplitLines()) {
        err_ << "qdz: warning: " << quoted(source) << ": " << unsplit
             << " line(s) end in a carriage return alone among lines that end in a line feed; "
                "they could not be split and were read as part of the record around them\n";
    }
    // Flushed before settle() writes the closing line, so that on a terminal the warnings come
    // ahead of it.
    err_.flush();
    return settle(result, source, target, "imported");
}

int QdzCommand::exportFile(const QString& source, const QString& target)
{
    CsvExport conversion;
    const ConvertResult result = conversion.run(source, target);
    return settle(result, source, target, "exported");
}

// Turns the step at which a conversion stopped into a message about the file to blame, and a
// finished conversion into the closing line. The word in done starts that line, as in: imported
// 120 records into "a.qdz".
int QdzCommand::settle(const ConvertResult& result, const QString& source, const QString& target,
                       const char* done)
{
    switch (result.failed) {
    case ConvertStep::None:
        break;
    case ConvertStep::OpenSource:
    case ConvertStep::Read:
        return fail(QStringLiteral("cannot read"), source);
    case ConvertStep::CreateTarget:
        return fail(QStringLiteral("cannot create"), target);
    // Every step not named above is reported as a failure to write the target. A step newly added
    // to ConvertStep lands here without a compiler warning, so one that concerns the source needs
    // its own case.
    default:
        return fail(QStringLiteral("cannot write"), target);
    }
    out_ << done << ' ' << result.count << " records into " << quoted(target) << '\n';
    out_.flush();
    return Ok;
}

// Reads the collection once from front to back and prints only after the last record, so a read
// error midway gives a message and no partial figures. With a blank header, three titled entries
// and one flagged record it reports 5 records, 3 live entries, 1 flagged record and a header.
int QdzCommand::info(const QString& file)
{
    // The file object is tied to this buffer, and each next() shows its record through it.
    // Declared first, the buffer is destroyed last and outlives the file.
    Record record;
    rt::KeyedFile collection(collectionLayout(), record);
    collection.setName(file);
    // Nothing is denied to others, so the file can be described while another program has it open.
    if (!collection.open(rt::ReadOnly | rt::DenyNone))
        return fail(QStringLiteral("cannot read"), file);
    qint64 records = 0, live = 0, flagged = 0;
    bool header = false;
    QSet<QString> categories, publishers;
    if (!collection.set())
        return fail(QStringLiteral("cannot read"), file);
    for (;;) {
        if (!collection.next()) {
            // next() returns false both at the end and on a fault. Only NoRecordErr means the end;
            // any other code is a real read error.
            if (rt::errorCode() == rt::NoRecordErr)
                break;
            return fail(QStringLiteral("cannot read"), file);
        }
        ++records;
        // Counted ahead of the header test, so a flagged first record is included in the flagged
        // records although it is never a live entry.
        if (record.DELETED != 0)
            ++flagged;
        // The first record is the header record whatever it holds; it
        // counts as a proper one when it is blank and not flagged.
        if (records == 1) {
            header = record.TITLE.isBlank() && record.DELETED == 0;
            continue;
        }
        // An unflagged record without a title is counted in the records and nowhere else.
        if (record.DELETED != 0 || record.TITLE.isBlank())
            continue;
        ++live;
        // The sets keep one copy of each text, so ten entries of one category add one to the
        // figure. Blank values are left out and do not form a group.
        if (!record.CATEGORY.isBlank())
            categories.insert(record.CATEGORY.str());
        if (!record.ARTIST.isBlank())
            publishers.insert(record.ARTIST.str());
    }
    collection.closeKeepingError();
    out_ << "file: " << QFileInfo(file).absoluteFilePath() << '\n'
         << "records: " << records << '\n'
         << "live entries: " << live << '\n'
         << "flagged records: " << flagged << '\n'
         << "header record: " << (header ? "yes" : "no") << '\n'
         << "categories: " << categories.size() << '\n'
         << "publishers: " << publishers.size() << '\n';
    out_.flush();
    return Ok;
}
