// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/captions.h"
#include "data/record.h"

#include <optional>
#include <QStringList>
#include <vector>

// One row of a spreadsheet: its values as written, and the physical line of
// the file on which it begins (the header row is line 1 unless blank lines
// come before it).
struct SheetRow
{
    qint64 line = 0;
    QStringList values;
};

// A spreadsheet saved as text: a header row of column names, then the rows.
struct Sheet
{
    QChar separator = u',';   // ',', ';' or '\t', as the header row shows
    bool windows1252 = false; // a line was not UTF-8 and was read as Windows-1252
    qint64 headerLine = 0;
    QStringList headers;
    std::vector<SheetRow> rows;

    // Up to `count` values of a column that are not blank, from the top.
    QStringList samples(int column, int count = 3) const;
};

// A field a column can go to, with the name it is shown and chosen by.
struct SheetField
{
    int field = -1; // Record::Field
    QString name;
};

// Two-digit years are read as the years from the pivot on, a century long:
// with 1930, "45" is 1945 and "29" is 2029.
inline constexpr int defaultPivotYear = 1930;

// A row not imported, or a value not taken as it stood.
struct SheetNote
{
    qint64 line = 0;
    QString column; // the column's header; blank for a whole row
    QString value;
    QString reason;
};

// What an import did, for the user to read at the end.
struct SheetSummary
{
    qint32 imported = 0;
    std::vector<SheetNote> skipped; // rows not imported, with why
    qint32 cut = 0;                 // texts cut to their field's width
    std::vector<SheetNote> notes;   // amounts and dates not read as such

    // Several lines, "|" between them, as a message shows them.
    QString text() const;
};

// Columns mapped to fields: for each column the Record field its values go
// to, or notImported.
using SheetMapping = std::vector<int>;

// Reading a collector's spreadsheet into collection records. Nothing here
// knows a window: the menu command and qdz import-sheet share it all.
class SheetImport
{
public:
    static constexpr int notImported = -1;

    // Reads a file whole (nothing with the current error set when it cannot
    // be read). A UTF-8 byte order mark is passed over; a line that is not
    // UTF-8 is read as Windows-1252.
    static std::optional<Sheet> read(const QString& path);
    // The same for bytes already read.
    static Sheet parse(QByteArrayView bytes);
    // Rows of delimited text with quotes as spreadsheets write them; line
    // breaks inside quotes belong to the value (as "\n"). Blank lines give no
    // row. At most maxRows rows (-1: all). Without `complete` (the text is
    // the start of a longer file) a last row without its line end is left out.
    static std::vector<SheetRow> split(QStringView text, QChar separator, qsizetype maxRows = -1,
                                       bool complete = true);

    // The fields a column may go to: the eighteen captioned ones under their
    // captions in force, then history, story and picture.
    static std::vector<SheetField> fields(const CaptionSet& captions);
    static QString fieldName(int field, const CaptionSet& captions);
    // The field a column name stands for: a caption in force, a default
    // caption, or a common name ("Title", "Price", "Bought"); letter case,
    // blanks and marks do not count. notImported when none.
    static int fieldNamed(QStringView name, const CaptionSet& captions);
    // Each column by its header; a field already taken by a column to the
    // left leaves the later one not imported.
    static SheetMapping guessMapping(const QStringList& headers, const CaptionSet& captions);
    // Applies "Header=Caption,Header2=Not imported" over a mapping; a column
    // named takes its field from any other column. False with why in `error`.
    static bool applyMap(QStringView map, const QStringList& headers, const CaptionSet& captions,
                         SheetMapping& mapping, QString* error);
    // Blank when the mapping can be imported; otherwise why not (two columns
    // on one field, no column for the title).
    static QString mappingProblem(const SheetMapping& mapping, const QStringList& headers,
                                  const CaptionSet& captions);

    // The mapping last chosen for a sheet of these headers, from the
    // settings file; empty when none was (or the fields no longer fit).
    static SheetMapping rememberedMapping(const QStringList& headers);
    static void rememberMapping(const QStringList& headers, const SheetMapping& mapping);

    // The records the rows give, built as a save builds them (created and
    // changed now, keys by BUILDKEYS). Rows without a title are left out and
    // noted in the summary, as are cut texts and values not read.
    static std::vector<Record> build(const Sheet& sheet, const SheetMapping& mapping,
                                     SheetSummary& summary, int pivotYear = defaultPivotYear);
    // Writes records into a new collection file (replacing one of that name
    // only once complete) or after the records of an existing one, in one
    // transaction: on failure nothing of them is kept. Sets the current error.
    static bool write(const QString& collection, const std::vector<Record>& records, bool append);

    // Values as spreadsheets write them. An amount may carry a currency sign
    // and thousands separators; the decimal mark is a comma in a semicolon
    // sheet, a full stop otherwise, and whichever of the two comes last where
    // both appear. Blank is zero; nothing when it is no amount or too large.
    static std::optional<rt::Decimal> parseAmount(QStringView text, QChar separator);
    // mm/dd/yyyy, yyyy-mm-dd or dd.mm.yyyy, the year also in two digits.
    static std::optional<QDate> parseDate(QStringView text, int pivotYear = defaultPivotYear);
};

// What importSheet was asked.
struct SheetImportRequest
{
    bool append = false;
    QString map; // "Header=Caption,..." over the guessed mapping
    CaptionSet captions;
    int pivotYear = defaultPivotYear;
};

struct SheetImportResult
{
    bool ok = false;
    QString error; // why nothing was written
    SheetSummary summary;
};

// Reads, maps, builds and writes in one go, as qdz import-sheet does.
SheetImportResult importSheet(const QString& sheet, const QString& collection,
                              const SheetImportRequest& request);
