// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/sheet_export.h"

#include "data/captions.h"
#include "runtime/current_error.h"
#include "runtime/keyed_file.h"
#include "runtime/os_file.h"
#include "runtime/text.h"
#include "runtime/values.h"

namespace {

// Writes a collection as comma-separated text: a heading row, then a row for each live entry. This
// table fixes which columns exist, and the lookups hand out pointers into it, which stay valid
// while the program runs. run() reads the records once, turns each into texts with sheetValue()
// and into a line with sheetRow(). The lines go to a part file that is committed under the
// target's name after the last record has been read.
const SheetColumn columnTable[] = {
    {1, nullptr, Record::TITLE_FIELD, true},          {2, nullptr, Record::CATEGORY_FIELD, true},
    {3, nullptr, Record::ARTIST_FIELD, true},         {4, nullptr, Record::LOCATION_FIELD, true},
    {5, nullptr, Record::MEDIA_FIELD, true},          {6, nullptr, Record::RATING_FIELD, true},
    {7, nullptr, Record::LENGTH_FIELD, true},         {8, nullptr, Record::VALUE_FIELD, true},
    {9, nullptr, Record::LABEL_FIELD, true},          {10, nullptr, Record::COPYDATE_FIELD, true},
    {11, nullptr, Record::ENGINEER_FIELD, true},      {12, nullptr, Record::PRODUCER_FIELD, true},
    {13, nullptr, Record::CONDITION_FIELD, true},     {14, nullptr, Record::BUYPRICE_FIELD, true},
    {15, nullptr, Record::LENTTO_FIELD, true},        {16, nullptr, Record::LENDDATE_FIELD, true},
    {17, nullptr, Record::CUSTOM1_FIELD, true},       {18, nullptr, Record::CUSTOM2_FIELD, true},
    {0, "History", Record::CONTENTS_FIELD, true},     {0, "Story", Record::SONGS_FIELD, true},
    {0, "Picture", Record::GRAPHICFILE_FIELD, false},
};

// The buy date entry keeps the day number as digits; an imported file may
// hold a date in the date picture, or other text, kept as it is.
QString buyDateText(const QString& stored)
{
    bool ok = false;
    const qint32 day = stored.toInt(&ok);
    // A whole number is taken as a day number. Zero, a negative number or a day without a valid
    // date is returned as stored, so "0" stays "0".
    if (ok)
        return day > 0 && rt::dateOfDay(day).isValid() ? rt::formatDatePicture(day) : stored;
    // Going through the day number gives dates stored as text the same form as those stored as
    // numbers.
    if (const auto picture = rt::parseDatePicture(stored))
        return rt::formatDatePicture(*picture);
    return stored;
}

bool quotingNeeded(QStringView value)
{
    // These four characters would otherwise end a value or a row early, or be taken for the start
    // of a quoted value.
    for (const QChar c : value)
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    return false;
}

// The header record comes first in every file; flagged and untitled records
// are the ones leftOutCondition names.
bool liveEntry(const Record& record)
{
    return record.DELETED == 0 && !record.TITLE.isBlank();
}

} // namespace

std::span<const SheetColumn> sheetColumns()
{
    return columnTable;
}

std::vector<const SheetColumn*> defaultSheetColumns()
{
    std::vector<const SheetColumn*> chosen;
    for (const SheetColumn& column : columnTable)
        if (column.chosen)
            chosen.push_back(&column);
    return chosen;
}

QString sheetHeading(const SheetColumn& column)
{
    // Caption 0 marks a column with a fixed name. The captioned columns have a null name, so this
    // test has to come first.
    if (column.caption)
        return rt::trimRight(FIELD[column.caption]);
    return QString::fromLatin1(column.name);
}

const SheetColumn* sheetColumnNamed(QStringView heading)
{
    const QStringView wanted = heading.trimmed();
    for (const SheetColumn& column : columnTable)
        if (sheetHeading(column).compare(wanted, Qt::CaseInsensitive) == 0)
            return &column;
    // A second pass, so that a current heading wins over a text in DEF: if one column's DEF text
    // is now another column's caption, the other column is found.
    for (const SheetColumn& column : columnTable)
        if (column.caption &&
            rt::trimRight(DEF[column.caption]).compare(wanted, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

QString sheetValue(const Record& record, const SheetColumn& column)
{
    switch (column.field) {
    case Record::VALUE_FIELD:
        return record.VALUE.toString();
    case Record::BUYPRICE_FIELD:
        return record.BUYPRICE.toString();
    case Record::LENDDATE_FIELD:
        return buyDateText(record.LENDDATE.str());
    default:
        return record.text(column.field);
    }
}

QByteArray sheetRow(const QStringList& values)
{
    QByteArray row;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            row += ',';
        const QString& value = values[i];
        if (quotingNeeded(value))
            row += '"' + QString(value).replace(u'"', QStringLiteral("\"\"")).toUtf8() + '"';
        else
            row += value.toUtf8();
    }
    row += "\r\n";
    return row;
}

bool SheetExport::run(const QString& source, const QString& target)
{
    failed_ = Failed::None;
    rows_ = 0;
    Record record;
    rt::KeyedFile collection(collectionLayout(), record);
    collection.setName(source);
    if (!collection.open(rt::ReadOnly | rt::DenyNone) || !collection.set()) {
        failed_ = Failed::Source;
        return false;
    }
    rt::PartFile sheet;
    if (!sheet.create(target)) {
        // Closed without touching the error, so that the one create() set is still current for the
        // caller.
        collection.closeKeepingError();
        failed_ = Failed::Target;
        return false;
    }
    if (byteOrderMark)
        sheet.write("\xEF\xBB\xBF");
    QStringList values;
    for (const SheetColumn* column : columns)
        values << sheetHeading(*column);
    sheet.write(sheetRow(values));
    // The first record is the header record and gives no row; the continue below still passes
    // through the step that clears the flag.
    for (bool header = true;; header = false) {
        if (!collection.next()) {
            // Running out of records is the normal end. Another error drops the part file, so a
            // partly read collection gives no sheet.
            if (rt::errorCode() == rt::NoRecordErr)
                break;
            collection.closeKeepingError();
            sheet.abandon();
            failed_ = Failed::Source;
            return false;
        }
        if (header || !liveEntry(record))
            continue;
        values.clear();
        for (const SheetColumn* column : columns)
            values << sheetValue(record, *column);
        sheet.write(sheetRow(values));
        ++rows_;
    }
    collection.closeKeepingError();
    if (!sheet.commit()) {
        failed_ = Failed::Target;
        return false;
    }
    // The loop ends with NoRecordErr set, which must not look like a failure after a good run.
    rt::clearError();
    return true;
}
