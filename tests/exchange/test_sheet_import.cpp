// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/captions.h"
#include "data/record.h"
#include "data/record_fields.h"
#include "exchange/exchange_check.h"
#include "exchange/sheet_import.h"
#include "runtime/current_error.h"
#include "runtime/keyed_file.h"
#include "support/collection_fixture.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using support::readCollection;
using support::writeFile;

// "NAME=value" for each field that must hold a value; amounts in cents, the
// buy date as its day number.
using Fields = QStringList;
using Entries = QList<Fields>;

// Fills slots 1 to captionCount, because captions are numbered from 1; slot 0 stays as the
// CaptionSet was constructed. Tests that rename a caption start from this set and overwrite single
// slots.
CaptionSet defaultCaptions()
{
    CaptionSet captions;
    for (int n = 1; n <= captionCount; ++n)
        captions[size_t(n)] = defaultCaption(n);
    return captions;
}

// Finds a field by name in the collection layout, ignoring case, so expectations can spell names
// in capitals. An unknown name ends the whole test program through qFatal instead of failing one
// row, which is why no return follows the loop.
int fieldIndex(const QString& name)
{
    const auto& fields = collectionLayout().fields;
    for (int i = 0; i < int(fields.size()); ++i)
        if (fields[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    qFatal("no field %s", qPrintable(name));
}

// Gives a date in the form the stored field has after an import: the decimal digits of its day
// number, so it can be joined straight onto "LENDDATE=".
QString day(int y, int m, int d)
{
    return QString::number(rt::dayNumber(QDate(y, m, d)));
}

// The field of a record as the expectations write it.
QString valueOf(const Record& r, int field)
{
    // Text fields are compared as they stand. The other kinds go through number(), which gives
    // amounts as whole cents, so 12.50 is expected as "1250".
    if (collectionLayout().fields[size_t(field)].kind == rt::FieldKind::Text)
        return r.text(field);
    return QString::number(r.number(field));
}

// Returns the first mismatch as a message, or an empty string when every listed pair holds. Fields
// that the expectation leaves out are not looked at, so a row has to name a field, even as
// "ARTIST=", to have it checked.
QString compare(const Record& r, const Fields& expected)
{
    for (const QString& pair : expected) {
        // The split is at the first equals sign, so a value may itself contain one.
        // "BUYPRICE=1250" gives the name "BUYPRICE" and the value "1250".
        const qsizetype eq = pair.indexOf(u'=');
        const int field = fieldIndex(pair.left(eq));
        if (valueOf(r, field) != pair.mid(eq + 1))
            return u"%1 is \"%2\", not \"%3\""_s.arg(pair.left(eq), valueOf(r, field),
                                                     pair.mid(eq + 1));
    }
    return QString();
}

// Marks an amounts() row whose text must be refused. The lowest qint64 cannot clash with a real
// expectation, since zero and negative amounts are valid results.
constexpr qint64 noAmount = std::numeric_limits<qint64>::min();

// Turns a UTF-16 literal into UTF-8 bytes for a sheet. It reads up to the terminating zero, so the
// text cannot contain a zero character.
QByteArray utf8(const char16_t* text)
{
    return QString::fromUtf16(text).toUtf8();
}

} // namespace

// Runs the sheet importer and its parsing helpers against small files written on the spot. Qt Test
// calls init() and cleanup() around every test function and every data row, so no row sees files
// left by another. The _data functions run before init() for their rows, so they must only build
// values and not call path().
class TestSheetImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sheets_data();
    void sheets();
    void summaryOfSkipsAndCuts();
    void renamedCaptionsAndMap();
    void twoColumnsOnOneFieldRefused();
    void amounts_data();
    void amounts();
    void dates_data();
    void dates();
    void appendIsOneStep();
    void manyRowsAreKeyedAtOnce();
    void nothingWrittenOnFailure();
    void exchangeFileProblem_data();
    void exchangeFileProblem();

private:
    // Dereferences dir_, so it may be called only once init() has run.
    QString path(const QString& name) const { return dir_->filePath(name); }
    // Owns the scratch directory; destroying or replacing the object deletes the directory with
    // everything in it.
    std::unique_ptr<QTemporaryDir> dir_;
};

// Assigning a new directory destroys the one from the previous row. The clock is pinned to a fixed
// moment so that the creation and change stamps of imported records can be compared with exact
// values.
void TestSheetImport::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    rt::setClockForTesting(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
}

// Gives the clock back after each row. Qt Test also calls this when the row failed, so a pinned
// time does not leak out of a failing test.
void TestSheetImport::cleanup()
{
    rt::setClockForTesting(std::nullopt);
}

// Each row pairs the raw bytes of a sheet with the entries expected from it, in sheet order. The
// bytes matter as much as the text, since separator, line ends and encoding are worked out from
// the file itself.
void TestSheetImport::sheets_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Entries>("expected");

    // A date with slashes is read month first: 03/07/2001 is 7 March. The price 12.50 becomes 1250
    // cents.
    QTest::newRow("common names")
        << QByteArray("Title,Series,Issue,Publisher,Price,Value,Condition,Bought\r\n"
                      "Amazing Tales,Amazing,1,Acme,12.50,30,Near Mint,03/07/2001\r\n")
        << Entries{{u"TITLE=Amazing Tales"_s, u"LOCATION=Amazing"_s, u"LENGTH=1"_s,
                    u"ARTIST=Acme"_s, u"BUYPRICE=1250"_s, u"VALUE=3000"_s, u"CONDITION=Near Mint"_s,
                    u"LENDDATE="_s + day(2001, 3, 7)}};
    // With semicolons between the columns the comma can be the decimal sign: "€ 1.234,50" becomes
    // 123450 cents and "12,5" becomes 1250.
    QTest::newRow("default captions, semicolons, decimal comma")
        << utf8(u"Comic;Publisher;Issue #;Buy Price;Value\n"
                u"Tales;Acme;5;€ 1.234,50;12,5\n")
        << Entries{{u"TITLE=Tales"_s, u"ARTIST=Acme"_s, u"LENGTH=5"_s, u"BUYPRICE=123450"_s,
                    u"VALUE=1250"_s}};
    // Once tabs separate the columns, a comma is ordinary text, so "Stan, the man" stays in one
    // cell without quotes.
    QTest::newRow("tabs") << QByteArray("Title\tWriter\tEditor\tCategory\n"
                                        "Tales\tStan, the man\tJack\tHorror\n")
                          << Entries{{u"TITLE=Tales"_s, u"ENGINEER=Stan, the man"_s,
                                      u"PRODUCER=Jack"_s, u"CATEGORY=Horror"_s}};
    QTest::newRow("byte order mark") << utf8(u"\uFEFFTitle,Publisher\r\nCafé,Éditions\r\n")
                                     << Entries{{u"TITLE=Café"_s, u"ARTIST=Éditions"_s}};
    // Here E9 is é, 80 is the euro sign, and 93 and 94 are curly quotes, which belong to the value
    // and do not quote the cell. The literal is broken before "Fine" because a hex escape swallows
    // every hex digit after it, and F would be taken as part of \x93.
    QTest::newRow("Windows-1252") << QByteArray("Title,Value,Condition\r\nCaf\xE9 \x80,\x80 5,\x93"
                                                "Fine\x94\r\n")
                                  << Entries{{u"TITLE=Café €"_s, u"VALUE=500"_s,
                                              u"CONDITION=“Fine”"_s}};
    // Encoding is decided line by line, not once for the file: é arrives as two UTF-8 bytes in one
    // row and as the single byte E9 in the next, and both must give "Café".
    QTest::newRow("Windows-1252 line among UTF-8 ones")
        << utf8(u"Title,Publisher\r\nCafé,Acme\r\n") + QByteArray("Caf\xE9,Dell\r\n")
        << Entries{{u"TITLE=Café"_s, u"ARTIST=Acme"_s}, {u"TITLE=Café"_s, u"ARTIST=Dell"_s}};
    // Inside quotes a comma and a line break belong to the value, and a doubled quote stands for
    // one. A CR LF within a cell is stored as a plain LF, so "one\r\ntwo" is expected as
    // "one\ntwo".
    QTest::newRow("quoted, multi-line")
        << QByteArray("Title,Notes,Story\r\n"
                      "\"Tales, \"\"big\"\"\",\"one\r\ntwo\",\"a\nb\"\r\n"
                      "Next,,\r\n")
        << Entries{{u"TITLE=Tales, \"big\""_s, u"CONTENTS=one\ntwo"_s, u"SONGS=a\nb"_s},
                   {u"TITLE=Next"_s}};
    // Three date styles appear here: ISO, day first with dots (7.3.01 is 7 March) and month first
    // with slashes. Two-digit years fall on both sides of the default pivot, 45 giving 1945 and 29
    // giving 2029. Parentheses make an amount negative, so (3.25) is -325 cents, and a blank
    // amount is stored as 0.
    QTest::newRow("currency and dates")
        << utf8(u"Title,Price,Value,Bought\n"
                u"A,\"$1,234.50\",USD 7,2001-03-07\n"
                u"B,(3.25),£12,7.3.01\n"
                u"C,-0.5,\"1,5\",12/31/45\n"
                u"D,,,1/2/29\n")
        << Entries{{u"TITLE=A"_s, u"BUYPRICE=123450"_s, u"VALUE=700"_s,
                    u"LENDDATE="_s + day(2001, 3, 7)},
                   {u"TITLE=B"_s, u"BUYPRICE=-325"_s, u"VALUE=1200"_s,
                    u"LENDDATE="_s + day(2001, 3, 7)},
                   {u"TITLE=C"_s, u"BUYPRICE=-50"_s, u"VALUE=150"_s,
                    u"LENDDATE="_s + day(1945, 12, 31)},
                   {u"TITLE=D"_s, u"BUYPRICE=0"_s, u"VALUE=0"_s, u"LENDDATE="_s + day(2029, 1, 2)}};
    // An empty title, a title of spaces and an empty line all yield no entry, so only A and B
    // remain. B's publisher is listed as empty to have it checked.
    QTest::newRow("blank titles") << QByteArray("Title,Publisher\nA,Acme\n,Dell\n  ,Zen\n\nB,\n")
                                  << Entries{{u"TITLE=A"_s, u"ARTIST=Acme"_s},
                                             {u"TITLE=B"_s, u"ARTIST="_s}};

    // Every field a sheet can fill, and columns beyond them.
    QByteArrayList headers, values;
    // Caption n heads column n, and that column later holds the value "vn", so each expected value
    // shows which column it came from.
    for (int n = 1; n <= captionCount; ++n)
        headers << defaultCaption(n).toLatin1();
    // The first three of these are columns 19 to 21, which ties the fixed v19 to v21 below to a
    // captionCount of 18. "Comic" at the end repeats a heading that already has its field, and its
    // value must not replace the first one.
    headers << "History"
            << "Story"
            << "Picture File"
            << "Signed"
            << "Slabbed"
            << "Comic";
    // The row gets two values more than there are headings, so cells with no heading above them
    // must be ignored and not upset the rest.
    for (int i = 0; i < headers.size() + 2; ++i)
        values << "v" + QByteArray::number(i + 1);
    Fields all;
    // The two amount fields are expected as 0 because text such as "v5" is no amount. The other
    // captioned fields keep their text unchanged, the date field included, since a date that
    // cannot be read is kept as written.
    for (int n = 1; n <= captionCount; ++n) {
        const int field = captionedField(n).field;
        const QString name = collectionLayout().fields[size_t(field)].name.toUpper();
        if (field == Record::VALUE_FIELD || field == Record::BUYPRICE_FIELD)
            all << name + u"=0"_s;
        else
            all << u"%1=v%2"_s.arg(name).arg(n);
    }
    all << u"CONTENTS=v19"_s << u"SONGS=v20"_s << u"GRAPHICFILE=v21"_s;
    QTest::newRow("more columns than fields")
        << headers.join(',') + "\r\n" + values.join(',') + "\r\n"
        << Entries{all};
}

// Takes one sheet through the whole import into a new collection, then reads the collection back
// and compares it record by record.
void TestSheetImport::sheets()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Entries, expected);
    QVERIFY(writeFile(path(u"sheet.csv"_s), bytes));
    SheetImportRequest request;
    request.captions = defaultCaptions();
    const SheetImportResult result = importSheet(path(u"sheet.csv"_s), path(u"new.qdz"_s), request);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.summary.imported, qint32(expected.size()));
    const QList<Record> records = readCollection(path(u"new.qdz"_s));
    // A new collection starts with a header record whose title is blank, so entry i of the sheet
    // is record i + 1 of the list.
    QCOMPARE(records.size(), expected.size() + 1); // the header record first
    QVERIFY(records.front().TITLE.isBlank());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Record& r = records[i + 1];
        const QString why = compare(r, expected[i]);
        QVERIFY2(why.isEmpty(), qPrintable(u"entry %1: %2"_s.arg(i + 1).arg(why)));
        // As a save builds it: keys from title and publisher, stamped now.
        Record keyed = r;
        // The keys are rebuilt on a copy, leaving those that were read from the file in r to be
        // compared against.
        BUILDKEYS(keyed);
        QCOMPARE(r.TITLEKEY.str(), keyed.TITLEKEY.str());
        QCOMPARE(r.ARTISTKEY.str(), keyed.ARTISTKEY.str());
        // This is the day init() pinned; changing the date there means changing it here too.
        QCOMPARE(r.CREATEDDATE, rt::dayNumber(QDate(2024, 5, 6)));
        QCOMPARE(r.CHANGEDDATE, r.CREATEDDATE);
        QCOMPARE(r.CHANGEDTIME, r.CREATEDTIME);
        QCOMPARE(r.DELETED, quint8(0));
    }
}

void TestSheetImport::summaryOfSkipsAndCuts()
{
    const QByteArray longTitle(120, 'x');
    // Covers each outcome once or twice: a title of 120 characters to be cut to 100, two rows
    // without a title (one empty, one an empty pair of quotes), and a row whose price and date are
    // both unreadable but which is still imported.
    QVERIFY(writeFile(path(u"sheet.csv"_s),
                      "Title,Price,Bought\n" + longTitle + ",1,\n,2,\nB,lots,sometime\n\"\",3,\n"));
    SheetImportRequest request;
    request.captions = defaultCaptions();
    const SheetImportResult result = importSheet(path(u"sheet.csv"_s), path(u"new.qdz"_s), request);
    QVERIFY(result.ok);
    const SheetSummary& s = result.summary;
    QCOMPARE(s.imported, 2);
    QCOMPARE(s.skipped.size(), size_t(2));
    QCOMPARE(s.skipped[0].line, 3);
    QCOMPARE(s.skipped[1].line, 5);
    QCOMPARE(s.cut, 1);
    QCOMPARE(s.notes.size(), size_t(2));
    QCOMPARE(s.notes[0].line, 4);
    QCOMPARE(s.notes[0].column, u"Price"_s);
    QCOMPARE(s.notes[1].value, u"sometime"_s);
    QCOMPARE(readCollection(path(u"new.qdz"_s)).at(1).TITLE.str(), QString(100, u'x'));
    QCOMPARE(readCollection(path(u"new.qdz"_s)).at(2).LENDDATE.str(), u"sometime"_s);
    // The summary uses "|" between its lines. An unreadable amount is replaced by 0.00 while an
    // unreadable date is kept, and the wording of the two notes has to reflect that difference.
    QCOMPARE(s.text(), u"2 rows imported.|2 rows skipped:|  line 3: no title|  line 5: no title|"
                       "1 value was cut to its field's width.|"
                       "2 values were not read as they stood:|"
                       "  line 4, Price \"lots\": not an amount up to 99,999.99; imported as 0.00|"
                       "  line 4, Bought \"sometime\": not a date; kept as written"_s);
}

// Follows a mapping from the automatic guess through a written map. A mapping holds one entry per
// column, in the order of the headers.
void TestSheetImport::renamedCaptionsAndMap()
{
    CaptionSet captions = defaultCaptions();
    captions[4] = u"Run"_s;   // Series renamed
    captions[9] = u"Inker"_s; // Artist renamed
    const QStringList headers{u"Comic Title"_s, u"run"_s,   u"Series"_s, u"PUBLISHER"_s,
                              u"Pub"_s,         u"INKER"_s, u"Unknown"_s};
    // Renamed captions replace the default ones in guessing: "run" and "INKER" are matched without
    // regard to case, while the sheet's "Series" finds no field once that caption reads "Run".
    // "Comic Title" is recognised although it is not itself a caption.
    SheetMapping mapping = SheetImport::guessMapping(headers, captions);
    const int none = SheetImport::notImported;
    const SheetMapping guessed{Record::TITLE_FIELD,
                               Record::LOCATION_FIELD,
                               none,
                               Record::ARTIST_FIELD,
                               none,
                               Record::LABEL_FIELD,
                               none};
    QCOMPARE(mapping, guessed);

    // Named columns take their fields from guessed ones.
    QString error;
    // Changes the mapping in place. "Unknown=Run" takes LOCATION from the guessed column "run",
    // which ends up not imported, and "pub=Publisher" gives ARTIST to the fifth column. Spaces
    // around names and the equals sign are ignored, and so is the case of column names.
    QVERIFY(SheetImport::applyMap(u"Unknown=Run, PUBLISHER = Not imported,pub=Publisher"_s, headers,
                                  captions, mapping, &error));
    const SheetMapping mapped{
        Record::TITLE_FIELD,   none, none, none, Record::ARTIST_FIELD, Record::LABEL_FIELD,
        Record::LOCATION_FIELD};
    QCOMPARE(mapping, mapped);
    QVERIFY(SheetImport::mappingProblem(mapping, headers, captions).isEmpty());

    // The left side of a pair must be a heading of the sheet and the right side a caption; each
    // mistake has its own message, quoting the name that was not found.
    QVERIFY(!SheetImport::applyMap(u"Nope=Run"_s, headers, captions, mapping, &error));
    QCOMPARE(error, u"the sheet has no column \"Nope\""_s);
    QVERIFY(!SheetImport::applyMap(u"run=Colour"_s, headers, captions, mapping, &error));
    QCOMPARE(error, u"no field is called \"Colour\""_s);
}

// Checks the mapping rules directly, then through importSheet().
void TestSheetImport::twoColumnsOnOneFieldRefused()
{
    const CaptionSet captions = defaultCaptions();
    const QStringList headers{u"Title"_s, u"Price"_s, u"Cost"_s};
    SheetMapping mapping{Record::TITLE_FIELD, Record::BUYPRICE_FIELD, Record::BUYPRICE_FIELD};
    QCOMPARE(SheetImport::mappingProblem(mapping, headers, captions),
             u"The columns \"Price\" and \"Cost\" both go to Buy Price. Choose \"Not imported\" "
             "or another field for one of them."_s);
    // The title is the one field that must have a column here, since rows without a title are
    // skipped.
    mapping = {SheetImport::notImported, Record::BUYPRICE_FIELD, SheetImport::notImported};
    QVERIFY(SheetImport::mappingProblem(mapping, headers, captions)
                .startsWith(u"No column goes to Comic"));

    // qdz's road: the map that puts two on one field writes nothing.
    QVERIFY(writeFile(path(u"sheet.csv"_s), "Title,Price,Cost\nA,1,2\n"));
    SheetImportRequest request;
    request.captions = captions;
    // Both columns are named in the map, so neither gives way as a guessed column would, and the
    // clash has to be reported.
    request.map = u"Cost=Buy Price,Price=Buy Price"_s;
    const SheetImportResult result = importSheet(path(u"sheet.csv"_s), path(u"new.qdz"_s), request);
    QVERIFY(!result.ok);
    QVERIFY(result.error.contains(u"both go to Buy Price"));
    QVERIFY(!QFile::exists(path(u"new.qdz"_s)));
}

// The separator column is the sheet's own separator, which helps decide what a comma or full stop
// in an amount means.
void TestSheetImport::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<qint64>("cents");

    QTest::newRow("plain") << u"12.5"_s << QChar(u',') << qint64(1250);
    QTest::newRow("blank") << u"  "_s << QChar(u',') << qint64(0);
    QTest::newRow("dollar, thousands") << u"$1,234.50"_s << QChar(u',') << qint64(123450);
    QTest::newRow("euro, decimal comma") << u"€ 1.234,50"_s << QChar(u';') << qint64(123450);
    QTest::newRow("semicolon, full stop") << u"12.50"_s << QChar(u';') << qint64(1250);
    // Compare this with the row above: in the same kind of sheet "12.50" is 1250 cents, but a lone
    // full stop followed by three digits groups thousands, so "1.234" is 123400.
    QTest::newRow("semicolon, thousands") << u"1.234"_s << QChar(u';') << qint64(123400);
    // The same holds for commas in a comma sheet: "12,5" has a decimal comma and gives 1250, while
    // "1,234" is grouped and gives 123400.
    QTest::newRow("comma sheet, decimal comma") << u"12,5"_s << QChar(u',') << qint64(1250);
    QTest::newRow("comma sheet, thousands") << u"1,234"_s << QChar(u',') << qint64(123400);
    // Read as groups this would be 1,234,567.00, which is over the limit of 99,999.99.
    QTest::newRow("groups twice") << u"1.234.567"_s << QChar(u';') << noAmount;
    QTest::newRow("spaces group") << u"12 345,00 €"_s << QChar(u';') << qint64(1234500);
    QTest::newRow("parentheses") << u"(3.25)"_s << QChar(u',') << qint64(-325);
    QTest::newRow("minus after sign") << u"-$3"_s << QChar(u',') << qint64(-300);
    QTest::newRow("code") << u"EUR 7,00"_s << QChar(u';') << qint64(700);
    QTest::newRow("words") << u"lots"_s << QChar(u',') << noAmount;
    // 100000.00 is 10,000,000 cents, eight digits, and the first whole amount past the limit.
    QTest::newRow("beyond seven digits") << u"100000"_s << QChar(u',') << noAmount;
    QTest::newRow("bad groups") << u"1,23,4"_s << QChar(u',') << noAmount;
}

void TestSheetImport::amounts()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(qint64, cents);
    const auto amount = SheetImport::parseAmount(text, separator);
    if (cents == noAmount) {
        // When a refusal was expected but an amount came back, the message shows what was read.
        QVERIFY2(!amount, qPrintable(amount ? amount->toString() : QString()));
    } else {
        // QVERIFY leaves the function on failure, so the line after it never dereferences an empty
        // result.
        QVERIFY(amount);
        QCOMPARE(amount->cents(), cents);
    }
}

// The pivot is the first year of the hundred that two-digit years can mean: with 1930, 30 is 1930
// and 29 is 2029; with 1920, 29 is 1929. Slashes put the month first and dots the day.
void TestSheetImport::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pivot");
    QTest::addColumn<QDate>("date"); // invalid: not a date

    QTest::newRow("us") << u"03/07/2001"_s << 1930 << QDate(2001, 3, 7);
    QTest::newRow("us, short") << u"3/7/01"_s << 1930 << QDate(2001, 3, 7);
    QTest::newRow("iso") << u"2001-03-07"_s << 1930 << QDate(2001, 3, 7);
    QTest::newRow("iso with time") << u"2001-03-07 00:00:00"_s << 1930 << QDate(2001, 3, 7);
    QTest::newRow("dotted") << u"07.03.2001"_s << 1930 << QDate(2001, 3, 7);
    QTest::newRow("pivot year itself") << u"1/1/30"_s << 1930 << QDate(1930, 1, 1);
    QTest::newRow("year before pivot") << u"1/1/29"_s << 1930 << QDate(2029, 1, 1);
    QTest::newRow("another pivot") << u"1.1.29"_s << 1920 << QDate(1929, 1, 1);
    QTest::newRow("no such day") << u"02/30/2001"_s << 1930 << QDate();
    QTest::newRow("words") << u"Spring 1999"_s << 1930 << QDate();
    // A real calendar date, but it is refused all the same.
    QTest::newRow("before day zero") << u"1700-01-01"_s << 1930 << QDate();
}

void TestSheetImport::dates()
{
    QFETCH(QString, text);
    QFETCH(int, pivot);
    QFETCH(QDate, date);
    const auto read = SheetImport::parseDate(text, pivot);
    // Refused text yields no value, which becomes an invalid QDate here and so equals the invalid
    // date in the data row.
    QCOMPARE(read.value_or(QDate()), date);
}

// Shows that appending either adds all rows or none, and that added records get their keys.
void TestSheetImport::appendIsOneStep()
{
    support::makeCollection(path(u"c.qdz"_s), {{u"Old"_s, u"Acme"_s}});
    QVERIFY(writeFile(path(u"sheet.csv"_s), "Title,Publisher\nNew1,Dell\nNew2,\n"));
    SheetImportRequest request;
    request.captions = defaultCaptions();
    request.append = true;

    // A collection another writer holds takes none of the rows.
    {
        // The buffer is declared before the file that uses it, so it outlives the file. The block
        // ends the other writer's hold; without it the second import would be refused as well.
        Record held;
        rt::KeyedFile other(collectionLayout(), held);
        other.setName(path(u"c.qdz"_s));
        QVERIFY(other.open());
        const SheetImportResult refused =
            importSheet(path(u"sheet.csv"_s), path(u"c.qdz"_s), request);
        QVERIFY(!refused.ok);
        QCOMPARE(refused.summary.imported, 0);
    }
    // The blank first title is the header record, so the refused import has left just "Old".
    QCOMPARE(support::titlesIn(path(u"c.qdz"_s)), (QStringList{QString(), u"Old"_s}));

    const SheetImportResult result = importSheet(path(u"sheet.csv"_s), path(u"c.qdz"_s), request);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(support::titlesIn(path(u"c.qdz"_s)),
             (QStringList{QString(), u"Old"_s, u"New1"_s, u"New2"_s}));
    const QList<Record> records = readCollection(path(u"c.qdz"_s));
    // The title key carries the publisher in parentheses, and a record without a publisher has an
    // empty publisher key.
    QCOMPARE(records[2].TITLEKEY.str(), u"New1 (Dell)"_s);
    QCOMPARE(records[3].ARTISTKEY.str(), QString());
}

// Imports 1500 rows into a new collection and then appends the same sheet, so keys are built both
// for a fresh file and for one that already holds equal titles.
void TestSheetImport::manyRowsAreKeyedAtOnce()
{
    QByteArray bytes = "Title,Publisher\n";
    for (int i = 0; i < 1500; ++i)
        bytes += "T" + QByteArray::number(i) + ",P" + QByteArray::number(i % 7) + "\n";
    QVERIFY(writeFile(path(u"sheet.csv"_s), bytes));
    SheetImportRequest request;
    request.captions = defaultCaptions();
    QVERIFY(importSheet(path(u"sheet.csv"_s), path(u"c.qdz"_s), request).ok);
    request.append = true;
    QVERIFY(importSheet(path(u"sheet.csv"_s), path(u"c.qdz"_s), request).ok);
    // Every key is there again: the file opens with its keys checked.
    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(path(u"c.qdz"_s));
    QVERIFY2(file.open(), qPrintable(rt::failureText()));
    // Twice 1500 rows plus the header record make 3001.
    QCOMPARE(file.records(), qint64(3001));
    // Records are numbered from 1, so 3001 is the last one. It comes from row 1499, and 1499 % 7
    // is 1, hence publisher P1.
    QVERIFY(file.fetch(3001));
    QCOMPARE(buffer.TITLEKEY.str(), u"T1499 (P1)"_s);
    file.closeKeepingError();
}

// Goes through the ways an import can fail and compares the bytes or the directory listing
// afterwards, not just the returned error.
void TestSheetImport::nothingWrittenOnFailure()
{
    SheetImportRequest request;
    request.captions = defaultCaptions();
    support::makeCollection(path(u"c.qdz"_s), {{u"Old"_s}});
    const QByteArray before = support::readFile(path(u"c.qdz"_s));

    // A sheet that cannot be read, or one without a header row, leaves an
    // existing target as it was.
    SheetImportResult result = importSheet(path(u"missing.csv"_s), path(u"c.qdz"_s), request);
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    // The file exists and can be read but has only empty lines, so it fails later than the missing
    // file does and with a message of its own.
    QVERIFY(writeFile(path(u"empty.csv"_s), "\r\n\r\n"));
    result = importSheet(path(u"empty.csv"_s), path(u"c.qdz"_s), request);
    QCOMPARE(result.error, u"the file holds no header row"_s);
    QCOMPARE(support::readFile(path(u"c.qdz"_s)), before);

    // A new collection that cannot be made leaves nothing behind.
    QVERIFY(writeFile(path(u"sheet.csv"_s), "Title\nA\n"));
    // A directory already bearing the target's name makes creating the collection fail.
    QVERIFY(QDir(dir_->path()).mkdir(u"folder.qdz"_s));
    result = importSheet(path(u"sheet.csv"_s), path(u"folder.qdz"_s), request);
    QVERIFY(!result.ok);
    // Hidden files are listed too, so a leftover working file would show up. Directories are
    // filtered out, which is why folder.qdz is not in the expected list.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{u"c.qdz"_s, u"empty.csv"_s, u"sheet.csv"_s}));

    // Appending to a file that is no collection adds nothing to it.
    QVERIFY(writeFile(path(u"not.qdz"_s), "plain text"));
    request.append = true;
    result = importSheet(path(u"sheet.csv"_s), path(u"not.qdz"_s), request);
    QVERIFY(!result.ok);
    QCOMPARE(support::readFile(path(u"not.qdz"_s)), QByteArray("plain text"));
}

// An empty problem means the file is accepted. Otherwise the message names the first line that
// does not fit.
void TestSheetImport::exchangeFileProblem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");

    // One well-formed line of 31 values. It begins with an empty quoted value, two characters
    // long, which lets rows below swap the first value by joining their own text to
    // exchange.mid(2).
    const QByteArray exchange =
        "\"\",\"\",0.00,\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",0.00,\"\",\"\",\"\",\"\",\"\",\"\","
        "\"\",\"\",0,72687,4320001,72687,4320001,\"\",\"\",0,\"\",\"\",\"\"\r\n";
    const QString start = u"This file does not look like a Quirlane exchange file: "_s;
    QTest::newRow("exchange file") << exchange + exchange << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("header line")
        << QByteArray("Title,Series,Issue,Publisher,Price,Value,Condition,Bought\r\nA,B,1,C,1,2,"
                      "Fine,1/1/2000\r\n")
        << start + u"line 1 has 8 values, not 31."_s;
    QTest::newRow("short line") << exchange + "\"A\",\"\",1.00,\"x\",\"y\"\r\n" + exchange
                                << start + u"line 2 has 5 values, not 31."_s;
    QTest::newRow("multi-line value counts once")
        << exchange + "\"one\r\ntwo\"" + exchange.mid(2) + exchange << QString();
    QTest::newRow("line after a multi-line value")
        << exchange + "\"one\r\ntwo\"" + exchange.mid(2) + "\"short\"\r\n"
        << start + u"line 4 has 1 value, not 31."_s;
    // This line has the right number of values, so the count cannot give it away; it is caught by
    // its known column names, and just those two are quoted in the message.
    QByteArrayList names;
    for (int n = 0; n < 31; ++n)
        names << (n < 2 ? QByteArray(n == 0 ? "Title" : "Publisher") : "Column");
    QTest::newRow("31 names") << names.join(',') + "\r\n" + exchange
                              << start + u"line 1 holds names of columns (Title, Publisher), not "
                                         "values."_s;
    QTest::newRow("one column") << QByteArray("Title\n")
                                << start + u"line 1 has 1 value, not 31."_s;
}

void TestSheetImport::exchangeFileProblem()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QVERIFY(writeFile(path(u"in.csv"_s), bytes));
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside the class.
    QCOMPARE(::exchangeFileProblem(path(u"in.csv"_s), defaultCaptions()), problem);
}

// Supplies a main() with a QCoreApplication, so the tests run without a display. The moc output is
// included after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSheetImport)
#include "test_sheet_import.moc"
