// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet export: its rows, the command line, and what a spreadsheet
// program makes of the file.

#include "data/captions.h"
#include "exchange/sheet_export.h"
#include "exchange/sheet_import.h"
#include "runtime/current_error.h"
#include "support/collection_fixture.h"
#include "support/file_bytes.h"
#include "support/program_run.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// Amounts are given in whole cents: cents(123450) exports as 1234.50 and cents(-325) as -3.25.
rt::Decimal cents(qint64 value)
{
    return *rt::Decimal::fromCents(value);
}

// A header record, then entries that show every rule: two left out (one
// flagged, one untitled), texts that need quoting, a multi-line history,
// an accent, and the three kinds of buy date.
std::vector<support::Entry> fixture()
{
    return {
        {u"Héros #1"_s,
         u"Acme"_s,
         u"Hero"_s,
         0,
         {},
         [](Record& r) {
             // The record's member names do not match the captions. LOCATION is exported under
             // Series, LENGTH under Issue #, LENDDATE under Buy Date, COPYDATE under Cover Date
             // and CONTENTS under History, as the rows expected below show.
             r.LOCATION = u"Tales, Vol. 2"_s;
             r.LENGTH = u"3"_s;
             r.VALUE = cents(123450);
             r.BUYPRICE = cents(-325);
             r.LENDDATE = u"72687"_s; // the day number of 1 January 2000
             r.COPYDATE = u"Spring issue"_s;
             // Holds both a line break and quotation marks, so the sheet must wrap the value in
             // quotes and double the inner ones. The break also splits this entry over two
             // physical lines of the file.
             r.CONTENTS = u"Line one\nLine \"two\""_s;
             r.GRAPHICFILE = u"covers/heros.png"_s;
         }},
        {u"Flagged"_s, u"Acme"_s, {}, 1},
        {QString(), u"Nobody"_s},
        {u"Gamma"_s, u"Dell"_s, {}, 0, {}, [](Record& r) { r.LENDDATE = u"3/7/2001"_s; }},
        {u"Delta"_s, {}, {}, 0, {}, [](Record& r) { r.LENDDATE = u"sometime"_s; }},
    };
}

// Keeps the order of the headings, which becomes the order of the columns in the sheet. Each
// heading must be one that sheetColumnNamed knows; for an unknown one it returns null, and that
// null would go into the list.
std::vector<const SheetColumn*> named(const QStringList& headings)
{
    std::vector<const SheetColumn*> columns;
    for (const QString& h : headings)
        columns.push_back(sheetColumnNamed(h));
    return columns;
}

// The cells of the first table of a flat OpenDocument spreadsheet, row by
// row: a cell's value (the number or date for those) and its shown text.
struct Cell
{
    QString type;
    QString value;
    QString text;
};
// Stops at the end of the first table. A malformed file ends the loop early, because atEnd() is
// also true after a parse error, and the rows read so far are returned; the caller's check of the
// row count then shows the loss.
QList<QList<Cell>> spreadsheetCells(const QByteArray& fods)
{
    QList<QList<Cell>> rows;
    QXmlStreamReader xml(fods);
    while (!xml.atEnd()) {
        xml.readNext();
        // Tested before the start-element filter below, which would otherwise skip this end tag
        // and let the cells of a later table be added.
        if (xml.isEndElement() && xml.name() == u"table")
            break;
        if (!xml.isStartElement())
            continue;
        // A repeat count on a row is not looked at, so a run of equal rows stored as one element
        // counts as one row here.
        if (xml.name() == u"table-row") {
            rows.append(QList<Cell>());
        } else if (xml.name() == u"table-cell" && !rows.isEmpty()) {
            // All attributes are read before the paragraph loop, which moves the reader past the
            // cell's start tag.
            const auto a = xml.attributes();
            Cell cell{a.value(u"office:value-type"_s).toString(),
                      a.hasAttribute(u"office:date-value"_s)
                          ? a.value(u"office:date-value"_s).toString()
                          : a.value(u"office:value"_s).toString(),
                      {}};
            // Equal neighbouring cells may be stored once with a repeat count. Expanding them
            // keeps each list index equal to the column number. Without the attribute toInt()
            // gives 0, which max turns into 1.
            const int repeated = std::max(1, a.value(u"table:number-columns-repeated"_s).toInt());
            QStringList paragraphs;
            // Ends at the cell's own end tag, provided each child is consumed whole. That is why
            // children other than paragraphs are skipped rather than ignored: text nested inside
            // them would otherwise be taken for the cell's.
            while (xml.readNextStartElement()) {
                if (xml.name() == u"p")
                    paragraphs << xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else
                    xml.skipCurrentElement();
            }
            // A multi-line value is stored as one paragraph per line, so joining them gives back
            // "Line one\nLine \"two\"" as the record holds it.
            cell.text = paragraphs.join(u'\n');
            for (int i = 0; i < repeated; ++i)
                rows.last().append(cell);
        }
    }
    return rows;
}

} // namespace

// All tests share one temporary directory and one collection, which they only read. File names
// matter across tests: failures() expects out.csv not to exist and commandLineMistakes() expects
// the same of mistake.csv, so no other test may write those names.
class TestSheetExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Points the standard writable locations at test directories, away from the user's own,
        // and so comes before the captions are read.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir_.isValid());
        readCaptions();
        collection_ = path(u"mine.qdz"_s);
        support::makeCollection(collection_, fixture());
    }
    // Runs after each test and each data row, even a failed one. Tests overwrite entries of the
    // global FIELD; without this reload the "Title" set in allColumnsUnderRenamedCaptions() would
    // still be there when byteOrderMarkOnRequest() looks up "Comic".
    void cleanup() { readCaptions(); }

    void rowsQuoteAsSpreadsheetsRead_data();
    void rowsQuoteAsSpreadsheetsRead();
    void headingsName_data();
    void headingsName();
    void liveEntriesInChosenColumns();
    void allColumnsUnderRenamedCaptions();
    void byteOrderMarkOnRequest();
    void importedBackAsTheSameEntries();
    void failures();
    void commandLine();
    void commandLineMistakes_data();
    void commandLineMistakes();
    void spreadsheetProgramReadsTheSameValues();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
    QString collection_;
};

// A value is quoted only when it holds a comma, a quotation mark or a line break, and inner
// quotation marks are doubled. Breaks inside a value stay as they are, while the row itself ends
// in CR LF.
void TestSheetExport::rowsQuoteAsSpreadsheetsRead_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QByteArray>("row");
    QTest::newRow("plain") << QStringList{u"a"_s, u"12.50"_s} << QByteArray("a,12.50\r\n");
    // Three values need two commas even when the outer ones are empty, so the columns stay in
    // place.
    QTest::newRow("empty values") << QStringList{{}, u"x"_s, {}} << QByteArray(",x,\r\n");
    QTest::newRow("comma") << QStringList{u"Tales, Vol. 2"_s}
                           << QByteArray("\"Tales, Vol. 2\"\r\n");
    QTest::newRow("quotation mark")
        << QStringList{u"12\" figure"_s} << QByteArray("\"12\"\" figure\"\r\n");
    QTest::newRow("line feed") << QStringList{u"one\ntwo"_s} << QByteArray("\"one\ntwo\"\r\n");
    QTest::newRow("carriage return")
        << QStringList{u"one\r\ntwo"_s} << QByteArray("\"one\r\ntwo\"\r\n");
    QTest::newRow("blanks kept unquoted")
        << QStringList{u" lead"_s, u"trail "_s} << QByteArray(" lead,trail \r\n");
    QTest::newRow("accents in UTF-8") << QStringList{u"Héros"_s} << QByteArray("H\xc3\xa9ros\r\n");
}

void TestSheetExport::rowsQuoteAsSpreadsheetsRead()
{
    QFETCH(QStringList, values);
    QFETCH(QByteArray, row);
    QCOMPARE(sheetRow(values), row);
}

// Both the caption in force and the default one must find a column, with letter case and
// surrounding blanks ignored. The value -1 stands for no column found.
void TestSheetExport::headingsName_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("field");
    QTest::newRow("caption in force") << u"House"_s << int(Record::ARTIST_FIELD);
    QTest::newRow("default caption of a renamed one")
        << u"Publisher"_s << int(Record::ARTIST_FIELD);
    QTest::newRow("letter case and blanks") << u"  issue #"_s << int(Record::LENGTH_FIELD);
    QTest::newRow("fixed heading") << u"story"_s << int(Record::SONGS_FIELD);
    QTest::newRow("picture") << u"Picture"_s << int(Record::GRAPHICFILE_FIELD);
    QTest::newRow("unknown") << u"Colour"_s << -1;
}

void TestSheetExport::headingsName()
{
    QFETCH(QString, heading);
    QFETCH(int, field);
    // Set here for every row, since cleanup() reloads the captions between rows. Publisher is then
    // a default caption no longer in force, yet must still find the same field as House.
    FIELD[3] = u"House"_s;
    const SheetColumn* column = sheetColumnNamed(heading);
    QCOMPARE(column ? column->field : -1, field);
}

void TestSheetExport::liveEntriesInChosenColumns()
{
    SheetExport sheet;
    // Deliberately not in default order, and with Picture, which the default columns leave out.
    sheet.columns = named({u"Buy Date"_s, u"Comic"_s, u"Value"_s, u"Buy Price"_s, u"Series"_s,
                           u"History"_s, u"Picture"_s});
    QVERIFY(sheet.run(collection_, path(u"chosen.csv"_s)));
    // Five entries go in; the flagged one and the untitled one are left out.
    QCOMPARE(sheet.rows(), 3);
    // Shows the three kinds of buy date: day number 72687 becomes 01/01/2000, 3/7/2001 is padded
    // to 03/07/2001, and text that is no date passes unchanged. Amounts never set are written as
    // 0.00, texts never set as nothing.
    QCOMPARE(support::readFile(path(u"chosen.csv"_s)),
             QByteArray("Buy Date,Comic,Value,Buy Price,Series,History,Picture\r\n"
                        "01/01/2000,H\xc3\xa9ros #1,1234.50,-3.25,\"Tales, Vol. 2\","
                        "\"Line one\nLine \"\"two\"\"\",covers/heros.png\r\n"
                        "03/07/2001,Gamma,0.00,0.00,,,\r\n"
                        "sometime,Delta,0.00,0.00,,,\r\n"));
}

void TestSheetExport::allColumnsUnderRenamedCaptions()
{
    FIELD[1] = u"Title"_s;
    FIELD[10] = u"Cover Date     "_s; // kept with its blanks, shown without
    // With no columns chosen, run() writes the default set under the captions in force.
    SheetExport sheet;
    QVERIFY(sheet.run(collection_, path(u"all.csv"_s)));
    // Splitting at the line feed leaves the carriage return on the heading line and cuts the first
    // entry inside its quoted history, so lines[1] ends with an open quotation mark after "Line
    // one".
    const QList<QByteArray> lines = support::readFile(path(u"all.csv"_s)).split('\n');
    QCOMPARE(lines[0], QByteArray("Title,Category,Publisher,Series,Group,Edition,Issue #,Value,"
                                  "Artist,Cover Date,Writer,Editor,Condition,Buy Price,Location,"
                                  "Buy Date,Custom1,Custom2,History,Story\r"));
    QCOMPARE(lines[1], QByteArray("H\xc3\xa9ros #1,Hero,Acme,\"Tales, Vol. 2\",,,3,1234.50,,"
                                  "Spring issue,,,,-3.25,,01/01/2000,,,\"Line one"));
}

void TestSheetExport::byteOrderMarkOnRequest()
{
    SheetExport sheet;
    sheet.columns = named({u"Comic"_s});
    QVERIFY(sheet.run(collection_, path(u"plain.csv"_s)));
    sheet.byteOrderMark = true;
    QVERIFY(sheet.run(collection_, path(u"marked.csv"_s)));
    const QByteArray plain = support::readFile(path(u"plain.csv"_s));
    QVERIFY(plain.startsWith("Comic\r\n"));
    // The mark is the only difference: three bytes in front, everything after them the same.
    QCOMPARE(support::readFile(path(u"marked.csv"_s)), "\xEF\xBB\xBF" + plain);
}

// The spreadsheet import reads an exported sheet back into the same
// entries: exported again, the sheet is the same to the byte.
void TestSheetExport::importedBackAsTheSameEntries()
{
    for (const bool bom : {false, true}) {
        SheetExport sheet;
        // Takes every column instead of the default set, so that Picture goes through the round
        // trip too. The pointers refer to the elements of sheetColumns() itself.
        sheet.columns.assign(sheetColumns().size(), nullptr);
        for (size_t i = 0; i < sheetColumns().size(); ++i)
            sheet.columns[i] = &sheetColumns()[i];
        sheet.byteOrderMark = bom;
        QVERIFY(sheet.run(collection_, path(u"round.csv"_s)));
        SheetImportRequest request;
        // Gives the import the same captions that the export used for its headings.
        request.captions = FIELD;
        // The second pass would otherwise find the collection made by the first.
        QFile::remove(path(u"back.qdz"_s));
        const SheetImportResult back =
            importSheet(path(u"round.csv"_s), path(u"back.qdz"_s), request);
        QVERIFY2(back.ok, qPrintable(back.error));
        // The heading row is not counted as an entry.
        QCOMPARE(back.summary.imported, 3);
        QVERIFY(back.summary.skipped.empty());
        QCOMPARE(back.summary.cut, 0);
        // Uses the same export object, so the columns and the byte order mark match those of the
        // first sheet and a byte comparison is fair.
        QVERIFY(sheet.run(path(u"back.qdz"_s), path(u"round-again.csv"_s)));
        QCOMPARE(support::readFile(path(u"round-again.csv"_s)),
                 support::readFile(path(u"round.csv"_s)));
    }
}

// The two sides fail differently: an unreadable collection reports Source and creates no target,
// while an unwritable target reports Target and leaves what stood there untouched.
void TestSheetExport::failures()
{
    SheetExport sheet;
    QVERIFY(!sheet.run(path(u"missing.qdz"_s), path(u"out.csv"_s)));
    QVERIFY(sheet.failed() == SheetExport::Failed::Source);
    QCOMPARE(rt::errorCode(), int(rt::FileNotFoundErr));
    QVERIFY(!QFile::exists(path(u"out.csv"_s)));

    QVERIFY(QDir(dir_.path()).mkdir(u"taken.csv"_s)); // a folder is in the way
    QVERIFY(!sheet.run(collection_, path(u"taken.csv"_s)));
    QVERIFY(sheet.failed() == SheetExport::Failed::Target);
    // Only some error is required here, not a particular code.
    QVERIFY(rt::errorCode() != rt::NoError);
    QVERIFY(QFileInfo(path(u"taken.csv"_s)).isDir());
    // Hidden files are listed as well, so a leftover partial file is found even if its name starts
    // with a dot.
    const QStringList left = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
    QVERIFY2(left.filter(u".part"_s).isEmpty(), qPrintable(left.join(u' ')));
}

namespace {

// Runs the real program in its own process, so changes to FIELD in this test do not reach it; its
// captions come from the settings under config. Arguments go over as a list without a shell, which
// keeps "comic, Worth" a single argument.
support::ProgramRun qdz(const QString& config, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, config);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QDZ_BINARY), arguments);
    return support::finishRun(process);
}

} // namespace

void TestSheetExport::commandLine()
{
    // The captions are the program's, as renamed in its settings file.
    const QString config = path(u"config"_s);
    QVERIFY(QDir().mkpath(config + u"/Quirlane"_s));
    // Renames the eighth caption, Value by default, to Worth.
    QVERIFY(support::writeFile(config + u"/Quirlane/Quirlane.ini"_s, "[field8]\r\nf8=Worth\r\n"));
    const QString out = path(u"cli.csv"_s);
    // The list is matched without regard to letter case or the blank after the comma, yet the
    // sheet's headings show the captions as they are set.
    support::ProgramRun run = qdz(config, {u"export-sheet"_s, collection_, out, u"--fields"_s,
                                           u"comic, Worth"_s, u"--bom"_s});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, u"exported 3 entries into \""_s + out + u"\"\n"_s);
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows, and the C of Comic is one.
    QCOMPARE(support::readFile(out), QByteArray("\xEF\xBB\xBF"
                                                "Comic,Worth\r\n"
                                                "H\xc3\xa9ros #1,1234.50\r\n"
                                                "Gamma,0.00\r\n"
                                                "Delta,0.00\r\n"));

    // Writes over the sheet from the first run. Without the options it has all default columns and
    // starts directly with Comic, with no mark.
    run = qdz(config, {u"export-sheet"_s, collection_, out});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(support::readFile(out).startsWith("Comic,Category,Publisher,Series,Group,Edition,"
                                              "Issue #,Worth,"));
}

// Exit code 2 is for a command line that is wrong in itself, 1 for a well-formed one whose export
// cannot be carried out.
void TestSheetExport::commandLineMistakes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Placeholders that commandLineMistakes() replaces with real paths.
    const QString in = u"IN"_s, out = u"OUT"_s;
    QTest::newRow("no target") << QStringList{in} << 2
                               << u"qdz: wrong number of arguments for export-sheet"_s;
    QTest::newRow("unknown field")
        << QStringList{in, out, u"--fields"_s, u"Comic,Colour"_s} << 2
        << u"qdz: no field is captioned \"Colour\"; the fields are: Comic, Category,"_s;
    QTest::newRow("field twice") << QStringList{in, out, u"--fields"_s, u"Comic,comic"_s} << 2
                                 << u"qdz: the field is named twice: \"comic\""_s;
    QTest::newRow("fields without a list")
        << QStringList{in, out, u"--fields"_s} << 2 << u"qdz: --fields needs a list"_s;
    QTest::newRow("unknown option") << QStringList{in, out, u"--tabs"_s} << 2
                                    << u"qdz: unknown option \"--tabs\" for export-sheet"_s;
    QTest::newRow("onto itself") << QStringList{in, in} << 1
                                 << u"would replace the file it is made from"_s;
    // Only the start of the message is given, because the path after it changes with the temporary
    // directory.
    QTest::newRow("missing collection")
        << QStringList{u"missing.qdz"_s, out} << 1 << u"qdz: cannot read \""_s;
}

void TestSheetExport::commandLineMistakes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // The replacement is case-sensitive and works on any part of a string, so new arguments in the
    // table must not contain IN or OUT in capitals by accident.
    arguments.replaceInStrings(u"IN"_s, collection_);
    arguments.replaceInStrings(u"OUT"_s, path(u"mistake.csv"_s));
    arguments.replaceInStrings(u"missing.qdz"_s, path(u"missing.qdz"_s));
    // The noconfig directory is never created, so no renamed captions apply and the error for an
    // unknown field lists the default ones.
    const support::ProgramRun run =
        qdz(path(u"noconfig"_s), QStringList{u"export-sheet"_s} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Holds for every row: a refused or failed command leaves no target behind.
    QVERIFY(!QFile::exists(path(u"mistake.csv"_s)));
}

void TestSheetExport::spreadsheetProgramReadsTheSameValues()
{
    const QString office = QStandardPaths::findExecutable(u"soffice"_s);
    if (office.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    SheetExport sheet;
    sheet.byteOrderMark = true;
    QVERIFY(sheet.run(collection_, path(u"calc.csv"_s)));

    // As a user opens it: comma-separated UTF-8, first row included, US
    // English, numbers and dates recognised.
    QProcess convert;
    convert.setWorkingDirectory(dir_.path());
    // A user profile of its own keeps the conversion apart from the user's LibreOffice settings
    // and from an instance already running.
    convert.start(office,
                  {u"-env:UserInstallation=file://"_s + path(u"office-profile"_s), u"--headless"_s,
                   u"--infilter=CSV:44,34,76,1,,1033,false,true"_s, u"--convert-to"_s, u"fods"_s,
                   u"--outdir"_s, path(u"calc"_s), path(u"calc.csv"_s)});
    const support::ProgramRun run = support::finishRun(convert, 120'000);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QList<QList<Cell>> cells = spreadsheetCells(support::readFile(path(u"calc/calc.fods"_s)));

    const std::vector<const SheetColumn*> columns = defaultSheetColumns();
    // Four rows also shows that the line break in the history did not start a new row. The
    // indexing below relies on this count.
    QCOMPARE(cells.size(), 4); // the headings and three entries
    // value() gives an empty Cell past the end of a row, so trailing empty cells that were not
    // stored compare as empty text.
    for (size_t c = 0; c < columns.size(); ++c)
        QCOMPARE(cells[0].value(qsizetype(c)).text, sheetHeading(*columns[c]));
    const QList<Record> records = support::readCollection(collection_);
    // Index 0 is the header record, 2 the flagged entry and 3 the untitled one, so these are the
    // three exported entries in sheet order.
    const QList<Record> live = {records[1], records[4], records[5]};
    for (qsizetype r = 0; r < live.size(); ++r) {
        for (size_t c = 0; c < columns.size(); ++c) {
            // Row 0 holds the headings, so entry r is in row r + 1.
            const Cell cell = cells[r + 1].value(qsizetype(c));
            const SheetColumn& column = *columns[c];
            const QString where = u"row %1, %2: %3 %4 \"%5\""_s.arg(r + 1).arg(
                sheetHeading(column), cell.type, cell.value, cell.text);
            if (column.field == Record::VALUE_FIELD || column.field == Record::BUYPRICE_FIELD) {
                const rt::Decimal amount =
                    column.field == Record::VALUE_FIELD ? live[r].VALUE : live[r].BUYPRICE;
                QVERIFY2(cell.type == u"float", qPrintable(where));
                // Rounding to whole cents absorbs the binary error of the double: 1234.5 * 100
                // gives 123450, the cents the fixture was built with.
                QVERIFY2(qRound64(cell.value.toDouble() * 100) == amount.cents(),
                         qPrintable(where));
            } else if (column.field == Record::LENDDATE_FIELD && r < 2) {
                // The sheet writes the month first: 03/07/2001 must be read as 7 March, where a
                // day-first reading would give 3 July.
                const QDate day = r == 0 ? QDate(2000, 1, 1) : QDate(2001, 3, 7);
                QVERIFY2(cell.type == u"date", qPrintable(where));
                QVERIFY2(cell.value == day.toString(Qt::ISODate), qPrintable(where));
            } else {
                // Compares the shown text and not the type, since an issue number such as 3 may
                // well be recognised as a number.
                QVERIFY2(cell.text == sheetValue(live[r], column), qPrintable(where));
            }
        }
    }
}

// Needs no display, as the tests use no widgets. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSheetExport)
#include "test_sheet_export.moc"
