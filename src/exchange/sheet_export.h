// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>
#include <vector>

// One column a spreadsheet export can hold: a captioned field, or one of the
// fields without a caption under a fixed heading.
struct SheetColumn
{
    int caption;      // FIELDn, 0 for the fixed headings
    const char* name; // the fixed heading ("History", "Story", "Picture")
    int field;        // Record::Field
    bool chosen;      // part of the default choice
};

// Every column, in the default order: the eighteen captions by number, the
// two long texts, the picture file.
std::span<const SheetColumn> sheetColumns();
// The columns chosen when none are named: all but the picture file.
std::vector<const SheetColumn*> defaultSheetColumns();

// The heading of a column: its caption in force, without trailing blanks.
QString sheetHeading(const SheetColumn& column);
// The column a heading names: the caption in force, the default caption or
// the fixed heading, letter case ignored; nullptr for none.
const SheetColumn* sheetColumnNamed(QStringView heading);

// A field as a spreadsheet reads it: the buy date as mm/dd/yyyy, amounts as
// plain numbers with two decimals ("1234.50", "-3.25"), texts as kept.
QString sheetValue(const Record& record, const SheetColumn& column);

// One row of a comma-separated file (RFC 4180): a value holding a comma, a
// quotation mark or a line break is quoted with its quotation marks doubled;
// the row ends in CR LF.
QByteArray sheetRow(const QStringList& values);

// The live entries of a collection file written as a spreadsheet: a heading
// row, then one row per entry in file order, without the header record and
// without flagged or untitled records (those the purge at open removes).
// The new file is built beside its target and takes its name when complete.
class SheetExport
{
public:
    std::vector<const SheetColumn*> columns = defaultSheetColumns();
    bool byteOrderMark = false; // UTF-8 either way

    enum class Failed
    {
        None,
        Source, // the collection could not be opened or read to its end
        Target, // the new file could not be made or written
    };

    // Sets the current error; false when either file failed.
    [[nodiscard]] bool run(const QString& source, const QString& target);
    Failed failed() const { return failed_; }
    qint64 rows() const { return rows_; }

private:
    Failed failed_ = Failed::None;
    qint64 rows_ = 0;
};
