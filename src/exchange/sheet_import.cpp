// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/sheet_import.h"

#include "data/collection.h"
#include "data/record_fields.h"
#include "runtime/current_error.h"
#include "runtime/delimited_file.h"
#include "runtime/keyed_file.h"
#include "runtime/os_file.h"
#include "runtime/settings_file.h"
#include "runtime/text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

using R = Record;

// Letters and digits only, lower case: "Issue #" and "issue" are one name.
QString nameKey(QStringView name)
{
    // A name made only of marks, such as "#", gives an empty key. fieldNamed and applyMap refuse
    // to match on an empty key, or such names would all count as equal.
    QString key;
    for (const QChar c : name)
        if (c.isLetterOrNumber())
            key.append(c.toLower());
    return key;
}

// The fields without a caption that a sheet may fill, with their names.
struct OtherField
{
    // Record::Field, also the index of the field in collectionLayout().fields.
    int field;
    // Shown to the user by fieldName and matched by fieldNamed through nameKey, so its blanks and
    // capitals are free to change but its letters are not.
    const char* name;
};
// The order here is the order in which fields() lists them, after the captioned fields.
const OtherField otherFields[] = {
    {R::CONTENTS_FIELD, "History"},
    {R::SONGS_FIELD, "Story"},
    {R::GRAPHICFILE_FIELD, "Picture File"},
};

// Names collectors give their columns, beyond the captions.
struct Synonym
{
    int field;
    // Compared with a finished nameKey as they stand, so each must already be lower case letters
    // and digits: "issue #" written here would never match.
    std::initializer_list<const char*> names;
};
// Searched from the top after captions and fixed names have failed. A name entered under two
// fields would go to the upper one.
const Synonym synonyms[] = {
    {R::TITLE_FIELD, {"title", "name", "comictitle", "booktitle", "comicbook"}},
    {R::CATEGORY_FIELD, {"genre", "type", "kind"}},
    {R::ARTIST_FIELD, {"pub", "imprint", "publishedby"}},
    {R::LOCATION_FIELD, {"seriesname", "run", "volume", "vol"}},
    {R::MEDIA_FIELD, {"team"}},
    {R::RATING_FIELD, {"variant", "printing", "version"}},
    {R::LENGTH_FIELD, {"issue", "issueno", "issuenumber", "number", "no", "nr"}},
    {R::VALUE_FIELD, {"worth", "currentvalue", "marketvalue", "estimatedvalue", "fmv"}},
    {R::LABEL_FIELD, {"penciller", "penciler", "pencils", "coverartist", "illustrator"}},
    {R::COPYDATE_FIELD,
     {"coverdate", "date", "publicationdate", "pubdate", "released", "releasedate", "year"}},
    {R::ENGINEER_FIELD, {"author", "script", "writers"}},
    {R::PRODUCER_FIELD, {"editors"}},
    {R::CONDITION_FIELD, {"grade", "cond", "state"}},
    {R::BUYPRICE_FIELD,
     {"price", "paid", "cost", "pricepaid", "purchaseprice", "boughtfor", "buyingprice"}},
    {R::LENTTO_FIELD, {"storage", "box", "shelf", "place"}},
    {R::LENDDATE_FIELD,
     {"bought", "datebought", "purchased", "purchasedate", "dateacquired", "acquired", "buydate"}},
    {R::CONTENTS_FIELD, {"notes", "note", "comments", "comment", "remarks"}},
    {R::SONGS_FIELD, {"storyandcharacters", "characters", "synopsis", "plot", "summary"}},
    {R::GRAPHICFILE_FIELD, {"picture", "cover", "image", "coverimage", "picturefile", "graphic"}},
};

// From how many rows on a write builds the keys once at the end.
constexpr size_t bulkRows = 1000;

int width(int field)
{
    // The field is used as an index unchecked, so notImported (-1) must be filtered out before the
    // call.
    return collectionLayout().fields[size_t(field)].width;
}

// The separator the header row (the first line that is not blank) uses
// most, outside quotes: tab before semicolon before comma where they tie;
// comma when none appears.
QChar detectSeparator(QStringView text)
{
    // A header row of Title;"Price, paid";Year counts two semicolons and no comma, because the
    // comma stands inside quotes, and so gives a semicolon.
    int tabs = 0, semicolons = 0, commas = 0;
    // A doubled quotation mark flips this twice and so leaves it as it was.
    bool quoted = false;
    bool started = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\n' || c == u'\r') {
            // Line ends before the first visible character are blank lines and are passed over. A
            // line end inside quotes never gets here, so a heading may run over several lines.
            if (started)
                break;
            continue;
        } else if (c == u'\t')
            ++tabs;
        else if (c == u';')
            ++semicolons;
        else if (c == u',')
            ++commas;
        started = started || !c.isSpace();
    }
    // The test for more than zero matters: without it a header row of a single column would tie at
    // 0:0:0 and be taken for a tab sheet.
    if (tabs > 0 && tabs >= semicolons && tabs >= commas)
        return u'\t';
    if (semicolons > 0 && semicolons >= commas)
        return u';';
    return u',';
}

// Sets a text field; true when the value was cut to the field's width.
bool setText(Record& record, int field, const QString& value)
{
    record.setText(field, value);
    // Measured on the value passed in, since the text in the record may already be the shortened
    // one. build adds the result to its count as 0 or 1.
    return rt::characterCount(value) > width(field);
}

} // namespace

QStringList Sheet::samples(int column, int count) const
{
    // A row too short to have the column yields a blank from value() and is passed over like an
    // empty cell; so is a column number out of range.
    QStringList found;
    for (const SheetRow& row : rows) {
        if (found.size() >= count)
            break;
        const QString value = row.values.value(column).trimmed();
        if (!value.isEmpty())
            found << value;
    }
    return found;
}

QString SheetSummary::text() const
{
    QStringList lines;
    lines << (imported == 1 ? QStringLiteral("1 row imported.")
                            : QStringLiteral("%1 rows imported.").arg(imported));
    if (!skipped.empty()) {
        lines << (skipped.size() == 1 ? QStringLiteral("1 row skipped:")
                                      : QStringLiteral("%1 rows skipped:").arg(skipped.size()));
        // At most ten rows are spelled out to keep the message readable: twelve skipped rows give
        // ten lines and "... and 2 more."
        const size_t shown = std::min<size_t>(skipped.size(), 10);
        for (size_t i = 0; i < shown; ++i)
            lines << QStringLiteral("  line %1: %2").arg(skipped[i].line).arg(skipped[i].reason);
        if (skipped.size() > shown)
            lines << QStringLiteral("  ... and %1 more.").arg(skipped.size() - shown);
    }
    if (cut > 0)
        lines << (cut == 1 ? QStringLiteral("1 value was cut to its field's width.")
                           : QStringLiteral("%1 values were cut to their field's width.").arg(cut));
    if (!notes.empty()) {
        lines << (notes.size() == 1
                      ? QStringLiteral("1 value was not read as it stood:")
                      : QStringLiteral("%1 values were not read as they stood:").arg(notes.size()));
        const size_t shown = std::min<size_t>(notes.size(), 10);
        // The three texts are filled in by one arg call, which replaces them in a single pass.
        // With chained calls, a "%4" inside a sheet's own value would be taken for a placeholder.
        for (size_t i = 0; i < shown; ++i)
            lines << QStringLiteral("  line %1, %2 \"%3\": %4")
                         .arg(notes[i].line)
                         .arg(notes[i].column, notes[i].value, notes[i].reason);
        if (notes.size() > shown)
            lines << QStringLiteral("  ... and %1 more.").arg(notes.size() - shown);
    }
    return lines.join(u'|');
}

std::optional<Sheet> SheetImport::read(const QString& path)
{
    QFile file(path);
    // Checked before opening so that the two cases get their own error: a folder exists but is no
    // file and gives access denied, a missing path gives file not found.
    if (!QFileInfo(path).isFile()) {
        rt::setError(QFileInfo::exists(path) ? rt::AccessDeniedErr : rt::FileNotFoundErr);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        rt::setFileError(file.errorString(), QString::number(int(file.error())));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got even when reading breaks off, so only the file's error state
    // tells a whole sheet from a shortened one.
    if (file.error() != QFileDevice::NoError) {
        rt::setFileError(file.errorString(), QString::number(int(file.error())));
        return std::nullopt;
    }
    rt::clearError();
    return parse(bytes);
}

Sheet SheetImport::parse(QByteArrayView bytes)
{
    Sheet sheet;
    // The mark has to go before decoding, or it would become part of the first header, and a
    // quotation mark after it would no longer open a quoted value.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // With this flag the decoder keeps a leading byte order mark as a character instead of
    // dropping it. The file's own mark is gone by now, so any other is content, here and in the
    // decoders that start afresh on each line below.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        // Line by line, so that a row pasted from elsewhere changes only its
        // own line: UTF-8 where it is, Windows-1252 where not.
        sheet.windows1252 = true;
        text.clear();
        for (qsizetype from = 0; from < bytes.size();) {
            // Cutting at the byte 0x0A cannot split a character, as UTF-8 never uses that byte
            // inside a longer sequence. The line end stays with its line, so the pieces join up to
            // the whole text.
            const qsizetype end = bytes.indexOf('\n', from);
            const qsizetype to = end < 0 ? bytes.size() : end + 1;
            const QByteArrayView line = bytes.sliced(from, to - from);
            QStringDecoder lineUtf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
            // decode only does its work when converted to a QString, so the text is stored first
            // and hasError asked afterwards.
            const QString decoded = lineUtf8.decode(line);
            text += lineUtf8.hasError() ? rt::windows1252Text(line.data(), line.size()) : decoded;
            from = to;
        }
    }
    sheet.separator = detectSeparator(text);
    std::vector<SheetRow> rows = split(text, sheet.separator);
    // An empty or blank file leaves the headers empty, which importSheet reports as a missing
    // header row.
    if (rows.empty())
        return sheet;
    sheet.headerLine = rows.front().line;
    // Headers are trimmed here, while the values of the rows stay as written until samples or
    // build trims them.
    for (const QString& header : rows.front().values)
        sheet.headers << header.trimmed();
    rows.erase(rows.begin());
    sheet.rows = std::move(rows);
    return sheet;
}

std::vector<SheetRow> SheetImport::split(QStringView text, QChar separator, qsizetype maxRows,
                                         bool complete)
{
    // A scanner that goes through the text once, with two states: inside quotes, where separators
    // and line breaks are content, and outside, where they end values and rows. For example,
    // a,"b,c" gives the two values a and b,c.
    std::vector<SheetRow> rows;
    qint64 line = 1;
    SheetRow row;
    row.line = line;
    QString value;
    bool quoted = false;
    bool valueStarted = false; // a quote opened this value, or text stands in it
    auto endValue = [&] {
        row.values << value;
        value.clear();
        valueStarted = false;
    };
    auto endRow = [&] {
        endValue();
        // Only a single blank value makes a blank line. A line of bare separators such as ",," has
        // three values and is kept as a row, which build then skips for want of a title.
        const bool blank = row.values.size() == 1 && row.values.front().trimmed().isEmpty();
        if (!blank)
            rows.push_back(std::move(row));
        row = SheetRow();
        // Callers raise the line count before endRow, so the next row is stamped with the line it
        // begins on, even when quoted line breaks made the last row several lines long.
        row.line = line;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Checked before each character, so once the limit is reached nothing after the last
        // wanted row is looked at. A limit of 0 gives no rows, a negative one sets no limit.
        if (maxRows >= 0 && qsizetype(rows.size()) >= maxRows)
            return rows;
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // Two marks in a row inside quotes stand for one: "5"" tall" is read as 5" tall.
                // The second is stepped over so that it does not close the value.
                if (i + 1 < n && text[i + 1] == u'"') {
                    value.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else if (c == u'\r' || c == u'\n') {
                // CR LF is one line break. Its LF is stepped over, or the line numbers given in
                // the summary would run ahead by one for each such break.
                if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                    ++i;
                ++line;
                value.append(u'\n');
            } else {
                value.append(c);
            }
            continue;
        }
        // A mark opens quoting only while no text stands in the value. In 12" figure it comes
        // after text and is kept as an ordinary character.
        if (c == u'"' && !valueStarted && value.trimmed().isEmpty()) {
            value.clear();
            quoted = true;
            valueStarted = true;
        } else if (c == separator) {
            endValue();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            ++line;
            endRow();
        } else {
            value.append(c);
            valueStarted = true;
        }
    }
    // A last row without its line end, unless the text may go on after it.
    const bool room = maxRows < 0 || qsizetype(rows.size()) < maxRows;
    // A text that ended in a line break has nothing pending and adds no empty row. One that ends
    // in a separator still gets its last, blank value, and one that ends inside an open quote
    // keeps what was gathered so far.
    if (complete && room && (quoted || !value.isEmpty() || !row.values.isEmpty()))
        endRow();
    return rows;
}

std::vector<SheetField> SheetImport::fields(const CaptionSet& captions)
{
    std::vector<SheetField> list;
    // Captions are numbered from 1, and the caption set is indexed by the same number, so the
    // loops over captions here all start at 1.
    for (int n = 1; n <= captionCount; ++n)
        list.push_back({captionedField(n).field, fieldName(captionedField(n).field, captions)});
    for (const OtherField& other : otherFields)
        list.push_back({other.field, QString::fromLatin1(other.name)});
    return list;
}

QString SheetImport::fieldName(int field, const CaptionSet& captions)
{
    for (int n = 1; n <= captionCount; ++n) {
        if (captionedField(n).field != field)
            continue;
        // A caption left blank falls back to the default one, so that the field can still be shown
        // and chosen.
        const QString caption = rt::trimRight(captions[size_t(n)]).trimmed();
        return caption.isEmpty() ? defaultCaption(n) : caption;
    }
    for (const OtherField& other : otherFields)
        if (other.field == field)
            return QString::fromLatin1(other.name);
    // Reached for fields a sheet cannot fill, and for notImported.
    return QString();
}

int SheetImport::fieldNamed(QStringView name, const CaptionSet& captions)
{
    const QString key = nameKey(name);
    // Without this, a header without letters or digits would match the first caption that is
    // blank.
    if (key.isEmpty())
        return notImported;
    // Four passes, each finished before the next begins, so the user's own captions win over
    // defaults, and those over the common names. If a field other than CONDITION_FIELD has the
    // caption "Grade", a column "Grade" goes to that field, although the synonyms put it under
    // CONDITION_FIELD.
    for (int n = 1; n <= captionCount; ++n)
        if (nameKey(captions[size_t(n)]) == key)
            return captionedField(n).field;
    for (int n = 1; n <= captionCount; ++n)
        if (nameKey(defaultCaption(n)) == key)
            return captionedField(n).field;
    for (const OtherField& other : otherFields)
        if (nameKey(QString::fromLatin1(other.name)) == key)
            return other.field;
    for (const Synonym& synonym : synonyms)
        for (const char* s : synonym.names)
            if (key == QLatin1StringView(s))
                return synonym.field;
    return notImported;
}

SheetMapping SheetImport::guessMapping(const QStringList& headers, const CaptionSet& captions)
{
    SheetMapping mapping;
    for (const QString& header : headers) {
        int field = fieldNamed(header, captions);
        // By the synonyms alone, "Title", "Name", "Cost" become TITLE_FIELD, notImported,
        // BUYPRICE_FIELD: "Name" also means the title, which the first column already has. An
        // entry is added in either case, as a mapping is read by column position.
        if (std::find(mapping.begin(), mapping.end(), field) != mapping.end())
            field = notImported;
        mapping.push_back(field);
    }
    return mapping;
}

bool SheetImport::applyMap(QStringView map, const QStringList& headers, const CaptionSet& captions,
                           SheetMapping& mapping, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Columns the mapping does not cover yet start as not imported. The mapping is changed pair by
    // pair, so after a failure it may hold some of the changes and should not be used.
    mapping.resize(size_t(headers.size()), notImported);
    std::vector<bool> named(size_t(headers.size()), false);
    // Commas always part the pairs, so a header that holds one cannot be written as it stands. The
    // looser match below still finds it: "Price, paid" answers to Pricepaid. An empty map changes
    // nothing.
    for (const QStringView pair : map.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals < 0)
            return fail(QStringLiteral("\"%1\" is not of the form Header=Caption").arg(pair));
        const QStringView header = pair.left(equals).trimmed();
        const QStringView caption = pair.mid(equals + 1).trimmed();
        qsizetype column = -1;
        // An exact match over all headers is tried before the loose one. With columns "Issue" and
        // "Issue #", the name "Issue #" must reach the second, while by nameKey both are "issue"
        // and the first would win.
        for (qsizetype i = 0; i < headers.size() && column < 0; ++i)
            if (headers[i].compare(header, Qt::CaseInsensitive) == 0)
                column = i;
        for (qsizetype i = 0; i < headers.size() && column < 0; ++i)
            if (!nameKey(header).isEmpty() && nameKey(headers[i]) == nameKey(header))
                column = i;
        if (column < 0)
            return fail(QStringLiteral("the sheet has no column \"%1\"").arg(header));
        int field = notImported;
        // "Not imported" in any spelling, or nothing after the equals sign, switches the column
        // off. Any other name must be known, so a typing error is reported instead of silently
        // dropping the column.
        if (nameKey(caption) != u"notimported" && !caption.isEmpty()) {
            field = fieldNamed(caption, captions);
            if (field == notImported)
                return fail(QStringLiteral("no field is called \"%1\"").arg(caption));
        }
        mapping[size_t(column)] = field;
        named[size_t(column)] = true;
    }
    // A field named for one column is taken from a column that only guessed it.
    for (size_t i = 0; i < mapping.size(); ++i) {
        // If "Title" was guessed as the title and the map says "Name=Title", then "Name" keeps the
        // field and "Title" becomes not imported. Two columns both named for one field are left
        // alone, for mappingProblem to report.
        if (!named[i] || mapping[i] == notImported)
            continue;
        for (size_t j = 0; j < mapping.size(); ++j)
            if (j != i && !named[j] && mapping[j] == mapping[i])
                mapping[j] = notImported;
    }
    return true;
}

QString SheetImport::mappingProblem(const SheetMapping& mapping, const QStringList& headers,
                                    const CaptionSet& captions)
{
    // Stops at the first clash. Any number of columns may be not imported, so those are left out
    // of the comparison.
    for (size_t i = 0; i < mapping.size(); ++i) {
        if (mapping[i] == notImported)
            continue;
        for (size_t j = i + 1; j < mapping.size(); ++j) {
            if (mapping[j] == mapping[i])
                return QStringLiteral("The columns \"%1\" and \"%2\" both go to %3. Choose "
                                      "\"Not imported\" or another field for one of them.")
                    .arg(headers.value(qsizetype(i)), headers.value(qsizetype(j)),
                         fieldName(mapping[i], captions));
        }
    }
    // build drops each row whose title is blank, so without this column an import would end with
    // no records at all.
    if (std::find(mapping.begin(), mapping.end(), int(R::TITLE_FIELD)) == mapping.end())
        return QStringLiteral("No column goes to %1, so every row would be skipped. Choose the "
                              "column that holds the title.")
            .arg(fieldName(R::TITLE_FIELD, captions));
    return QString();
}

namespace {

// One settings key per header set; the names as they stand, in order.
QString mappingKey(const QStringList& headers)
{
    // The joining character keeps the headers apart, so "ab","c" and "a","bc" get different keys.
    // The digest turns whatever the headers hold into plain hex digits that fit a settings key; it
    // serves as a name, not as protection.
    return QString::fromLatin1(
        QCryptographicHash::hash(headers.join(u'\x1f').toUtf8(), QCryptographicHash::Sha1).toHex());
}

const QString mappingSection = QStringLiteral("SheetMappings");

} // namespace

SheetMapping SheetImport::rememberedMapping(const QStringList& headers)
{
    const QString stored =
        rt::getIni(mappingSection, mappingKey(headers), QString(), settingsFileName);
    const QStringList names = stored.split(u',');
    // Splitting an empty text still gives one blank name, so "nothing stored" is tested on its
    // own. A differing count would shift fields onto the wrong columns.
    if (stored.isEmpty() || names.size() != headers.size())
        return {};
    const auto& fields = collectionLayout().fields;
    SheetMapping mapping;
    for (const QString& name : names) {
        int field = notImported;
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == name)
                field = int(i);
        // One unknown name discards the whole mapping rather than leaving a column out unnoticed.
        // "-" is what rememberMapping writes for a column not imported.
        if (field == notImported && name != u"-")
            return {};
        mapping.push_back(field);
    }
    return mapping;
}

void SheetImport::rememberMapping(const QStringList& headers, const SheetMapping& mapping)
{
    // Fields are stored by their layout names rather than their numbers, so a mapping stays right
    // if the layout's order changes.
    QStringList names;
    for (const int field : mapping)
        names << (field == notImported ? QStringLiteral("-")
                                       : collectionLayout().fields[size_t(field)].name);
    // Only a convenience for the next import of the same sheet: a settings
    // file that cannot be written costs the user nothing now.
    static_cast<void>(
        rt::putIni(mappingSection, mappingKey(headers), names.join(u','), settingsFileName));
}

std::vector<Record> SheetImport::build(const Sheet& sheet, const SheetMapping& mapping,
                                       SheetSummary& summary, int pivotYear)
{
    std::vector<Record> records;
    records.reserve(sheet.rows.size());
    for (const SheetRow& row : sheet.rows) {
        Record record;
        stampNew(record);
        // Notes and cuts are gathered per row and join the summary only once the row is known to
        // have a title, so a skipped row is reported once and not for its values too.
        std::vector<SheetNote> notes;
        qint32 cut = 0;
        for (size_t column = 0; column < mapping.size(); ++column) {
            const int field = mapping[column];
            if (field == notImported)
                continue;
            // A row shorter than the header row gives blanks for its missing columns.
            const QString value = row.values.value(qsizetype(column)).trimmed();
            auto note = [&](const QString& reason) {
                notes.push_back({row.line, sheet.headers.value(qsizetype(column)), value, reason});
            };
            // A blank amount is zero and leaves no note. One that cannot be read leaves the new
            // record's amount as it was and is noted.
            if (field == R::VALUE_FIELD || field == R::BUYPRICE_FIELD) {
                if (const auto amount = parseAmount(value, sheet.separator))
                    (field == R::VALUE_FIELD ? record.VALUE : record.BUYPRICE) = *amount;
                else
                    note(QStringLiteral("not an amount up to 99,999.99; imported as 0.00"));
            } else if (field == R::LENDDATE_FIELD && !value.isEmpty()) {
                if (const auto date = parseDate(value, pivotYear)) {
                    // A date is kept as the text of its day number, not as the sheet wrote it. A
                    // blank date goes to the plain text branch below and leaves no note.
                    record.LENDDATE = QString::number(rt::dayNumber(*date));
                } else {
                    note(QStringLiteral("not a date; kept as written"));
                    cut += setText(record, field, value);
                }
            } else {
                cut += setText(record, field, value);
            }
        }
        if (record.TITLE.isBlank()) {
            summary.skipped.push_back({row.line, QString(), QString(), QStringLiteral("no title")});
            continue;
        }
        summary.cut += cut;
        summary.notes.insert(summary.notes.end(), notes.begin(), notes.end());
        // Called after all mapped columns are in, so that the keys are built from the finished
        // record.
        BUILDKEYS(record);
        records.push_back(std::move(record));
    }
    // The count is set, while skipped, cut and notes are added to, so the caller should pass a
    // fresh summary.
    summary.imported = qint32(records.size());
    return records;
}

bool SheetImport::write(const QString& collection, const std::vector<Record>& records, bool append)
{
    Record buffer;
    // The file works on this one buffer, so each record is copied into it before it is added.
    rt::KeyedFile file(collectionLayout(), buffer);
    rt::PartFile part;
    if (append) {
        file.setName(collection);
    } else {
        // Built beside the target, which it replaces only once complete.
        if (!part.create(collection))
            return false;
        file.setName(part.part());
        // The collection must exist under the part's name before it can be opened below, by the
        // same call that serves an existing one.
        if (!createCollection(file)) {
            part.abandon();
            return false;
        }
    }
    // The file is closed before the part is abandoned, and in the way that keeps the error, as
    // importSheet reads the reason only after write has returned.
    auto fail = [&] {
        file.closeKeepingError();
        part.abandon();
        return false;
    };
    if (!file.open(rt::defaultOpenMode))
        return fail();
    {
        rt::Transaction transaction(file);
        if (!transaction.started())
            return fail();
        // Many rows go in without key upkeep and the keys are built once, in
        // the same transaction; a few are cheaper keyed one by one.
        const bool bulk = records.size() > bulkRows;
        for (const Record& record : records) {
            buffer = record;
            if (!(bulk ? file.append() : file.add()))
                return fail();
        }
        // The keys are built before the commit, so a failed build leaves the transaction
        // uncommitted and the rows are not kept without their keys.
        if ((bulk && !file.build()) || !transaction.commit())
            return fail();
    }
    if (!file.close())
        return fail();
    // An existing collection was written in place and is finished here; the steps below are for a
    // new file taking its target's name.
    if (append)
        return true;
    // Asked last, just before the replacement: a collection that something else holds for writing
    // is not replaced, and the part is given up.
    if (rt::heldByWriter(rt::nativePath(part.target()))) {
        rt::setError(rt::IsLockedErr);
        part.abandon();
        return false;
    }
    return bool(part.commit());
}

std::optional<rt::Decimal> SheetImport::parseAmount(QStringView text, QChar separator)
{
    // Worked through for "(1.234,50 EUR)": the loop drops brackets and blank and notes the minus,
    // the currency code goes next, the comma is found to be the decimal mark, and "-1234.50" is
    // handed to Decimal::parse.
    QString s;
    bool negative = false;
    for (const QChar c : text) {
        if (c.isSpace() || c == u'\'' || c == u'\u2019' || c.category() == QChar::Symbol_Currency)
            continue;
        // A minus counts wherever it stands, so "12.50-" is negative as well. The second character
        // is the typographic minus sign.
        if (c == u'-' || c == u'\u2212') {
            negative = true;
            continue;
        }
        if (c == u'(' || c == u')') {
            // Brackets mark a negative amount, as in bookkeeping; the opening one decides.
            negative = negative || c == u'(';
            continue;
        }
        s.append(c);
    }
    // Currency codes before or after the number ("EUR 12,50", "12.50 USD").
    static const QRegularExpression code(QStringLiteral("^[A-Za-z]{3}|[A-Za-z]{3}$"));
    // Blanks are gone by now, so a code stands right against the digits, where the pattern looks
    // for it.
    s.remove(code);
    // A blank cell or a lone dash means zero. A currency sign or code with no number after it is
    // no amount.
    if (s.isEmpty())
        return text.trimmed().isEmpty() || negative ? std::optional(rt::Decimal()) : std::nullopt;
    if (s.front() == u'+')
        s.remove(0, 1);
    static const QRegularExpression digits(QStringLiteral("^[0-9.,]*[0-9][0-9.,]*$"));
    if (!digits.match(s).hasMatch())
        return std::nullopt;
    const qsizetype lastStop = s.lastIndexOf(u'.');
    const qsizetype lastComma = s.lastIndexOf(u',');
    qsizetype decimalAt = -1;
    // With both marks present the later one is the decimal mark: "1,234.50" and "1.234,50" are the
    // same amount in any sheet.
    if (lastStop >= 0 && lastComma >= 0) {
        decimalAt = std::max(lastStop, lastComma);
    } else if (lastStop >= 0 || lastComma >= 0) {
        const QChar mark = lastStop >= 0 ? u'.' : u',';
        const qsizetype at = std::max(lastStop, lastComma);
        const QChar sheetDecimal = separator == u';' ? u',' : u'.';
        // A mark that is not the sheet's decimal mark groups thousands where
        // three digits follow it; one that stands twice groups them anyway.
        if (s.count(mark) == 1 && (mark == sheetDecimal || s.size() - at - 1 != 3))
            decimalAt = at;
    }
    const QString fraction = decimalAt >= 0 ? s.mid(decimalAt + 1) : QString();
    const QString whole = decimalAt >= 0 ? s.left(decimalAt) : s;
    if (fraction.contains(u'.') || fraction.contains(u','))
        return std::nullopt;
    // Every group after the first holds three digits.
    static const QRegularExpression groups(QStringLiteral("^\\d{0,3}([.,]\\d{3})*$|^\\d*$"));
    // "1,234" passes and so does "1234" without marks, but "12,34" before a decimal mark is
    // refused rather than read as 1234.
    if (!groups.match(whole).hasMatch())
        return std::nullopt;
    QString plain;
    for (const QChar c : whole)
        if (c.isDigit())
            plain.append(c);
    // An amount such as ".50" has no whole part and becomes "0.50".
    if (plain.isEmpty())
        plain = QStringLiteral("0");
    if (decimalAt >= 0)
        plain += u'.' + fraction;
    if (negative)
        plain.prepend(u'-');
    return rt::Decimal::parse(plain);
}

std::optional<QDate> SheetImport::parseDate(QStringView text, int pivotYear)
{
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T ]\\d{1,2}:\\d{2}(?::\\d{2})?)?$"));
    static const QRegularExpression us(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})$"));
    static const QRegularExpression dotted(
        QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4}|\\d{2})$"));
    const QString s = text.trimmed().toString();
    auto year = [&](const QString& digits) {
        int y = digits.toInt();
        if (digits.size() == 2) {
            // The two digits are first put into the pivot's own century and moved on by one if
            // they fall before the pivot. With 1975, "80" gives 1980, while "10" gives 1910 and
            // then 2010.
            y += pivotYear - pivotYear % 100;
            if (y < pivotYear)
                y += 100;
        }
        return y;
    };
    QDate date;
    // The mark between the parts settles their order: 03/04/2021 is 4 March, 03.04.2021 is 3
    // April. Parts are never swapped to make a date fit, so 13/02/2021 is refused. A time after an
    // ISO date is matched but ignored.
    if (const auto m = iso.match(s); m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    else if (const auto u = us.match(s); u.hasMatch())
        date = QDate(year(u.captured(3)), u.captured(1).toInt(), u.captured(2).toInt());
    else if (const auto d = dotted.match(s); d.hasMatch())
        date = QDate(year(d.captured(3)), d.captured(2).toInt(), d.captured(1).toInt());
    // The patterns only count digits, so a day like 31.02.2021 is caught here. Dates whose day
    // number is not above zero are refused as well.
    if (!date.isValid() || rt::dayNumber(date) <= 0)
        return std::nullopt;
    return date;
}

SheetImportResult importSheet(const QString& sheetPath, const QString& collection,
                              const SheetImportRequest& request)
{
    SheetImportResult result;
    // Everything up to the write works in memory, so a sheet or mapping that is refused leaves the
    // collection untouched.
    const std::optional<Sheet> sheet = SheetImport::read(sheetPath);
    if (!sheet) {
        result.error = rt::failureText();
        return result;
    }
    if (sheet->headers.isEmpty()) {
        result.error = QStringLiteral("the file holds no header row");
        return result;
    }
    // The guess comes first and the request's map is laid over it, so the map only needs to name
    // the columns the guess gets wrong.
    SheetMapping mapping = SheetImport::guessMapping(sheet->headers, request.captions);
    if (!SheetImport::applyMap(request.map, sheet->headers, request.captions, mapping,
                               &result.error))
        return result;
    if (const QString problem =
            SheetImport::mappingProblem(mapping, sheet->headers, request.captions);
        !problem.isEmpty()) {
        result.error = problem;
        return result;
    }
    // Skipped rows do not stop the import: even when none is left, write is called with an empty
    // list and the summary tells why.
    const std::vector<Record> records =
        SheetImport::build(*sheet, mapping, result.summary, request.pivotYear);
    if (!SheetImport::write(collection, records, request.append)) {
        result.error = rt::failureText();
        // The summary was filled before the write and counts rows as imported; as nothing was
        // kept, it is cleared.
        result.summary = SheetSummary();
        return result;
    }
    result.ok = true;
    return result;
}
