// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/collection.h"
#include "data/record.h"
#include "exchange/csv_export.h"
#include "exchange/csv_import.h"
#include "exchange/exchange_file.h"
#include "runtime/current_error.h"
#include "runtime/delimited_file.h"
#include "runtime/keyed_file.h"
#include "runtime/record_scan.h"
#include "runtime/scripted_interaction.h"
#include "support/collection_fixture.h"
#include "support/file_bytes.h"

#include <csignal>
#include <map>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

using support::readFile;
using support::writeFile;

using Fields = QStringList; // "NAME=value": text as it should read, numbers in cents or units
using Records = QList<Fields>;

// Names are compared without regard to case, because the layout has them in lower case, such as
// buyprice, and the tests write BUYPRICE. An unknown name ends the whole run through qFatal(), so
// a mistyped expectation cannot pass unnoticed.
int fieldIndex(const QString& name)
{
    const auto& fields = collectionLayout().fields;
    for (int i = 0; i < int(fields.size()); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    qFatal("no field %s", qPrintable(name));
}

// Fields that are not listed keep the values of a fresh Record, so an expectation names only what
// differs from a blank record.
Record recordOf(const Fields& fields)
{
    Record r;
    for (const QString& pair : fields) {
        // Split at the first equals sign, so the value itself may contain others.
        const qsizetype eq = pair.indexOf(u'=');
        const int i = fieldIndex(pair.left(eq));
        const QString value = pair.mid(eq + 1);
        // Numbers are set in the field's raw unit: BUYPRICE=1250 means 12.50.
        if (collectionLayout().fields[i].kind == rt::FieldKind::Text)
            r.setText(i, value);
        else
            r.setNumber(i, value.toLongLong());
    }
    return r;
}

using support::readCollection;
using support::sameRecord;

// A line of 31 raw values, those not given empty; positions count from 1.
QByteArray rawLine(const std::map<int, QByteArray>& values, const QByteArray& end = "\r\n")
{
    // Walks the positions 1 to FIELD_COUNT and looks each one up, so a key outside that range
    // would be dropped silently. What follows the last value is left to the end parameter, which
    // one reader row uses to add surplus values.
    QByteArrayList parts;
    for (int i = 1; i <= Record::FIELD_COUNT; ++i) {
        const auto it = values.find(i);
        parts << (it == values.end() ? QByteArray() : it->second);
    }
    return parts.join(',') + end;
}

// Every record of an exchange file, read as the import reads it.
QList<Record> readAll(const QString& path, std::vector<rt::ReadIssue>* issues = nullptr)
{
    // The file fills this one buffer at each next(), so the loop has to append a copy of it.
    Record csv;
    rt::DelimitedFile file(exchangeLayout(), csv);
    file.setName(path);
    QList<Record> records;
    // A file that cannot be opened gives an empty list and leaves issues untouched; the caller has
    // to look at the current error to tell it from an empty file.
    if (!file.open(rt::ReadOnly | rt::DenyNone) || !file.set())
        return records;
    while (file.next())
        records << csv;
    if (issues)
        *issues = file.takeIssues();
    static_cast<void>(file.close()); // read only: nothing to lose
    return records;
}

// Opening checks that every key is present; a file whose keys were never
// built is refused with error 46.
int openError(const QString& path)
{
    Record r;
    rt::KeyedFile file(collectionLayout(), r);
    file.setName(path);
    // The code is fetched while the file object still exists, so its destruction cannot come
    // between the failure and the answer.
    return file.open() ? int(rt::NoError) : rt::errorCode();
}

// The example record: Amazing Tales #1 by Acme at noon on 1 January 2000.
Record exampleRecord()
{
    Record r;
    r.TITLE = u"Amazing Tales #1"_s;
    r.BUYPRICE = *rt::Decimal::fromCents(1250);
    r.ARTIST = u"Acme"_s;
    r.VALUE = *rt::Decimal::fromCents(3000);
    r.CONDITION = u"Near Mint"_s;
    r.CREATEDDATE = 72687;
    // Noon is 12 * 60 * 60 * 100 = 4,320,000 hundredths of a second, and the count starts at 1 for
    // midnight.
    r.CREATEDTIME = 4320001;
    r.CHANGEDDATE = 72687;
    r.CHANGEDTIME = 4320001;
    // Has to come after the title and the artist are set, because both keys are put together from
    // them: "Acme (Amazing Tales #1)" and "Amazing Tales #1 (Acme)".
    BUILDKEYS(r);
    return r;
}

// The exact bytes the writer makes of exampleRecord(): texts in quotation marks even when blank,
// amounts with two decimals, whole numbers bare. The two must be changed together, and
// writer_data() derives further lines by replacing parts of this one.
const QByteArray exampleLine =
    "\"Amazing Tales #1\",\"\",12.50,\"\",\"\",\"\",\"Acme\",\"\",\"\",\"\",\"\",30.00,\"\","
    "\"\",\"\",\"\",\"\",\"\",\"Near Mint\",\"\",0,72687,4320001,72687,4320001,"
    "\"Acme (Amazing Tales #1)\",\"Amazing Tales #1 (Acme)\",0,\"\",\"\",\"\"\r\n";

// A layout the collection does not have, with a buffer that pads its texts,
// as a fixed-width buffer of another program would.
class PaddedBuffer final : public rt::RecordBuffer
{
public:
    // A function-local static, so all calls hand out the same layout object.
    static const rt::FileLayout& padLayout()
    {
        static const rt::FileLayout l{QStringLiteral("PAD"),
                                      {{QStringLiteral("name"), rt::FieldKind::Text, 8},
                                       {QStringLiteral("price"), rt::FieldKind::Decimal, 0},
                                       {QStringLiteral("count"), rt::FieldKind::Long, 0},
                                       {QStringLiteral("flag"), rt::FieldKind::Byte, 0}},
                                      {}};
        return l;
    }
    const rt::FileLayout& layout() const override { return padLayout(); }
    // Pads to the width of 8 on every call, so the writer has to trim. The field number can be
    // ignored because the layout has a single text field.
    QString text(int) const override { return name.leftJustified(8, u' '); }
    void setText(int, const QString& value) override { name = value; }
    qint64 number(int field) const override { return numbers[field]; }
    void setNumber(int field, qint64 value) override { numbers[field] = value; }
    void clear() override
    {
        name.clear();
        numbers = {};
    }

    QString name;
    // Indexed by field number like the layout, so element 0 belongs to the text field and carries
    // nothing.
    std::array<qint64, 4> numbers{};
};

// The export as the record buffers made it: each record read into IN, then
// ASSIGNRECORD and the writer's formatRecord.
QByteArray exportThroughBuffers(const QString& path)
{
    // Uses the converter's own file and buffers but drives them by hand, so the result does not
    // depend on how run() reads the records.
    CsvExport c;
    c.TESSARY1.setName(path);
    QByteArray bytes;
    if (!c.TESSARY1.open(rt::ReadOnly | rt::DenyNone) || !c.TESSARY1.set())
        return bytes;
    // Collects the whole export: formatRecord() adds a line at each call, and nothing empties the
    // string in between.
    std::string out;
    while (c.TESSARY1.next()) {
        c.ASSIGNRECORD();
        rt::DelimitedFile::formatRecord(exchangeLayout(), c.CSV, out);
    }
    // The loop ends at the last record and on an error alike. Only NoRecordErr means that
    // everything was read; otherwise the result stays empty, so that a cut-off export is not taken
    // for the expected one.
    if (rt::errorCode() == rt::NoRecordErr)
        bytes = QByteArray::fromStdString(out);
    return bytes;
}

// Bytes from a few that make UTF-8, quotation marks, line breaks and blanks,
// and some that are no UTF-8 at all.
QByteArray randomBytes(QRandomGenerator& random)
{
    // Multi-byte characters also appear in halves, which may or may not meet again when pieces are
    // strung together. A piece is added as a C string and so cannot contain a zero byte.
    static const char pieces[][5] = {"a",
                                     "Z",
                                     " ",
                                     "\"",
                                     ",",
                                     "\n",
                                     "\r",
                                     "\xC3\xA9",
                                     "\xE2",
                                     "\x82",
                                     "\xE2\x82\xAC",
                                     "\xF0\x9F",
                                     "\x98\x80",
                                     "\xED",
                                     "\xA0",
                                     "\xEF\xBB\xBF",
                                     "\xFF",
                                     "\x80",
                                     "\xC0"};
    QByteArray bytes;
    // The bound is exclusive: 0 to 39 pieces, so blank values occur too.
    const int n = int(random.bounded(40));
    for (int i = 0; i < n; ++i)
        bytes += pieces[random.bounded(int(std::size(pieces)))];
    return bytes;
}

// A collection with what the export has to take care of: quotation marks,
// commas and line breaks in texts, non-ASCII text and stored bytes that are
// no UTF-8, texts at and beyond their width, blank fields, the
// bounds of every kind of number, the fields the export leaves blank,
// flagged records, and gaps between positions.
void makeAwkwardCollection(const QString& file)
{
    std::vector<support::Entry> entries;
    entries.reserve(300);
    // The header record takes position 1, so these 300 entries stand at positions 2 to 301.
    for (int i = 0; i < 300; ++i)
        entries.emplace_back(u"Entry "_s + QString::number(i), u"Acme"_s, u"Western"_s);
    support::makeCollection(file, entries);
    // 100 characters but 200 bytes, to tell a width counted in characters from one counted in
    // bytes.
    const QByteArray e100 = QString(100, QChar(0xE9)).toUtf8();
    const QByteArray texts[] = {
        "",
        "Plain",
        "12\" Special \"\"doubled\"\"",
        "\"",
        "a, b,, c",
        "line\r\nbreak\nand\rreturn",
        "trailing blanks   ",
        "   leading blanks",
        "na\xC3\xAFve \xE2\x82\xACuro se\xC3\xB1or \xF0\x9F\x98\x80 heroes\xE2\x80\x99",
        "\xEF\xBB\xBFmarked",
        "\xEF\xBB\xBF\xEF\xBB\xBF twice",
        "mid\xEF\xBB\xBFmark",
        "\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xB7\x90 noncharacters",
        QByteArray("nul\0inside", 10),
        "caf\xE9 latin-1",
        "\xFF\xFE",
        "cut short \xE2\x82",
        "overlong \xC0\xAF",
        "surrogate \xED\xA0\x80",
        "beyond \xF4\x90\x80\x80",
        "\x80 lone",
        "five \xF8\x88\x80\x80\x80",
        QByteArray(100, 'x'),
        QByteArray(101, 'y'),
        QByteArray(95, 'z') + "     tail",
        QByteArray(99, 'w') + "\xF0\x9F\x98\x80" + "!",
        e100,
        e100 + "\xC3\xA9",
        QByteArray(98, 'v') + "\"\"\"",
        "\xFF" + QByteArray(150, 'u'),
        QByteArray(3000, 'c') + "   ",
        QString(3001, QChar(0x20AC)).toUtf8(),
    };
    // Both ends of the seven-digit range in cents, 99,999.99 and -99,999.99, with values around
    // zero.
    const qint64 amounts[] = {0, 1, -1, 1250, 9'999'999, -9'999'999};
    const qint64 longs[] = {0, 72687, INT32_MAX, INT32_MIN, -1};

    Record buffer;
    rt::KeyedFile f(collectionLayout(), buffer);
    f.setName(file);
    QVERIFY(f.open());
    // One transaction spans the 300 updates and the deletion; the COMMIT stands at the end of the
    // DELETE statement below.
    QCOMPARE(rt::execute(f.handle(), "BEGIN"), SQLITE_OK);
    // Stored through SQL and not through the record buffer, so that bytes that are no UTF-8 and
    // texts beyond their width get into the file.
    rt::Statement update(
        f.handle(), "UPDATE records SET title = ?1, lenddate = ?2, givento = ?3, category = ?4, "
                    "contents = ?5, graphicfile = ?6, rating = ?7, buyprice = ?8, value = ?9, "
                    "deleted = ?10, createddate = ?11, changedtime = ?12, listbystars = ?13, "
                    "dategiven = ?14 WHERE pos = ?15");
    QVERIFY(update.isValid());
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because several
    // callers pass temporaries that are gone before step(). The explicit length carries a zero
    // byte inside a text along.
    const auto bindBytes = [&](int parameter, const QByteArray& bytes) {
        sqlite3_bind_text(update.handle(), parameter, bytes.constData(), int(bytes.size()),
                          SQLITE_TRANSIENT);
    };
    const int n = int(std::size(texts));
    for (int pos = 2; pos <= 301; ++pos) {
        // A statement that has run must be reset before values can be bound to it again.
        update.reset();
        bindBytes(1, texts[pos % n]);
        bindBytes(2, randomBytes(random));
        bindBytes(3, u"Lent"_s.toUtf8());
        // 7 and 3 share no factor with the 32 texts, so category and contents run through all of
        // them too, each in an order different from the title's.
        bindBytes(4, texts[(pos * 7) % n]);
        bindBytes(5, texts[(pos * 3) % n]);
        bindBytes(6, randomBytes(random) + randomBytes(random) + randomBytes(random));
        bindBytes(7, randomBytes(random));
        update.bind(8, amounts[pos % std::size(amounts)]);
        update.bind(9, amounts[(pos / 2) % std::size(amounts)]);
        // A multiple of 4 gets 1 and another multiple of 9 gets 255, the largest byte: position 8
        // has 1, position 9 has 255, and position 36, being both, has 1.
        update.bind(10, pos % 4 == 0 ? qint64(1) : pos % 9 == 0 ? 255 : 0);
        update.bind(11, longs[pos % std::size(longs)]);
        update.bind(12, longs[(pos / 3) % std::size(longs)]);
        // Together with givento and dategiven this fills the three fields the export leaves blank,
        // so a value that slipped through would show.
        update.bind(13, 4);
        bindBytes(14, "today");
        update.bind(15, qint64(pos));
        QCOMPARE(update.step(), SQLITE_DONE);
    }
    // Gives up the prepared statement before the file is closed; SQLite does not fully close a
    // connection that still has one.
    update = rt::Statement();
    // Positions 5, 22, 39 and so on make 18 records, the range 150 to 190 makes 41, and 158 and
    // 175 are in both. That removes 57 of 301 and leaves the 244 that the export test counts.
    QCOMPARE(rt::execute(f.handle(), "DELETE FROM records WHERE pos % 17 = 5 OR pos BETWEEN 150 "
                                     "AND 190; COMMIT"),
             SQLITE_OK);
    QVERIFY(f.close());
}
} // namespace

// Tests the exchange of collections with comma-delimited files: first the delimited reader and
// writer by themselves, then the import and export built on them, and last the help page against
// the layout. Every test and every data row gets a new directory from init(), so file names can be
// reused freely. Expected records are given as field lists and compared whole, which also catches
// a value that landed in the wrong field. Stretch sizes are set for the whole process and have to
// be put back after use.
class TestExchange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void reader_data();
    void reader();
    void lineEnds_data();
    void lineEnds();
    void amountBeyondSevenDigits();
    void writer_data();
    void writer();
    void writerOverAnotherLayout();
    void writtenLinesReadBack();
    void driverErrors();
    void streamedAppendsReachTheFileOnFlush();

    void targetName_data();
    void targetName();

    void exportImportRoundTrip();
    void exportOfImportGivesTheSameBytes();
    void convertersSkipTheThreeFields();
    void emptyExchangeFileGivesEmptyCollection();
    void fileWithoutHeaderLine();
    void importKeepsAllLinesAndBuildsKeys();
    void keysWhereTheFileHasNone_data();
    void keysWhereTheFileHasNone();
    void importReportsReadIssues();
    void conversionFailures_data();
    void conversionFailures();
    void failedWriteKeepsTheError();
    void exportOfFileHeldOpenForWriting();
    void exportBeepsAndCountsEveryRecord();
    void exportWritesWhatTheRecordBuffersWrote_data();
    void exportWritesWhatTheRecordBuffersWrote();
    void exportStopsAtADamagedRecord_data();
    void exportStopsAtADamagedRecord();
    void helpPageNamesEveryValue();

private:
    // Works only between init() and cleanup(), while dir_ holds a directory.
    QString path(const QString& name) const { return dir_->filePath(name); }
    bool generate(const QString& file, const QStringList& arguments);

    // Held by pointer so that it can be replaced for each test; resetting it deletes the directory
    // with its files.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestExchange::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The current error outlives a test, and many checks compare it directly, so each test has to
    // start without one.
    rt::clearError();
}

void TestExchange::cleanup()
{
    // The stretch size applies to the whole process. It is put back here and not in the tests,
    // because a failing check leaves a test early while cleanup() still runs.
    rt::RecordScan::setStretchPositions(0);
    dir_.reset();
}

// Succeeds only if the generator starts, ends by itself within two minutes and returns 0. The
// output file is added after the caller's arguments.
bool TestExchange::generate(const QString& file, const QStringList& arguments)
{
    QProcess gen;
    gen.start(QStringLiteral(QUIRLANE_GEN_COLLECTION),
              arguments + QStringList{QStringLiteral("-o"), file});
    return gen.waitForFinished(120'000) && gen.exitStatus() == QProcess::NormalExit &&
           gen.exitCode() == 0;
}

void TestExchange::reader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Records>("expected");

    // 120 characters of two bytes each, longer than the 100 characters a title keeps.
    const QString e120 = QString(120, QChar(0xE9));
    // One character that takes two UTF-16 units and four UTF-8 bytes, so the three ways of
    // counting a width give different results.
    const QString emoji = QStringLiteral("\U0001F600");

    QTest::newRow("example line")
        << exampleLine
        << Records{{u"TITLE=Amazing Tales #1"_s, u"BUYPRICE=1250"_s, u"ARTIST=Acme"_s,
                    u"VALUE=3000"_s, u"CONDITION=Near Mint"_s, u"CREATEDDATE=72687"_s,
                    u"CREATEDTIME=4320001"_s, u"CHANGEDDATE=72687"_s, u"CHANGEDTIME=4320001"_s,
                    u"ARTISTKEY=Acme (Amazing Tales #1)"_s, u"TITLEKEY=Amazing Tales #1 (Acme)"_s}};
    // The second value is four marks: the outer two enclose it and the inner two stand for a
    // single one.
    QTest::newRow("doubled quotation marks")
        << QByteArray("\"12\"\" Special\",\"\"\"\"\r\n")
        << Records{{u"TITLE=12\" Special"_s, u"LENDDATE=\""_s}};
    // The 0 fills the place of BUYPRICE, the third value, so the text after it falls to GIVENTO.
    QTest::newRow("comma, CR LF and LF inside quotes")
        << QByteArray("\"a,b\",\"x\r\ny\",0,\"p\nq\"\r\n")
        << Records{{u"TITLE=a,b"_s, u"LENDDATE=x\r\ny"_s, u"GIVENTO=p\nq"_s}};
    QTest::newRow("text after the closing mark is passed over")
        << QByteArray("\"abc\"junk \"x\",\"d\"\r\n") << Records{{u"TITLE=abc"_s, u"LENDDATE=d"_s}};
    QTest::newRow("unquoted texts")
        << QByteArray("abc def,ghi\r\n") << Records{{u"TITLE=abc def"_s, u"LENDDATE=ghi"_s}};
    QTest::newRow("blanks, tabs and CR before a value are skipped, inside quotes kept")
        << QByteArray(" \t\r\" a\",\t  b,  \t12.5\r\n")
        << Records{{u"TITLE= a"_s, u"LENDDATE=b"_s, u"BUYPRICE=1250"_s}};
    // A number is read as far as it goes: 12.50abc gives 1250. A missing whole part, a missing
    // fraction and a leading plus sign are accepted.
    QTest::newRow("amounts") << rawLine({{3, "-3.25"}, {12, "7"}}) +
                                    rawLine({{3, ".5"}, {12, "+4.1"}}) +
                                    rawLine({{3, "12.50abc"}, {12, "99999.99"}})
                             << Records{{u"BUYPRICE=-325"_s, u"VALUE=700"_s},
                                        {u"BUYPRICE=50"_s, u"VALUE=410"_s},
                                        {u"BUYPRICE=1250"_s, u"VALUE=9999999"_s}};
    // Halves are rounded away from zero: 0.005 becomes 1 cent and -0.005 becomes -1. In 1.999 the
    // rounding carries over into the whole part, which gives 200.
    QTest::newRow("a third fraction digit rounds to nearest")
        << rawLine({{3, "12.344"}, {12, "0.005"}}) + rawLine({{3, "-0.005"}, {12, "1.999"}})
        << Records{{u"BUYPRICE=1234"_s, u"VALUE=1"_s}, {u"BUYPRICE=-1"_s, u"VALUE=200"_s}};
    // A number in quotation marks is not looked into, even where it would be valid. No issue is
    // reported for it either, as reader() checks for all these rows.
    QTest::newRow("quoted or non-numeric numbers are zero")
        << rawLine({{3, "\"12.50\""}, {12, "abc"}, {21, "\"1\""}, {22, "x72687"}, {23, "-"}})
        << Records{{}};
    QTest::newRow("quoted number with a comma inside stays one value")
        << rawLine({{3, "\"1,234.50\""}, {4, "\"next\""}}) << Records{{u"GIVENTO=next"_s}};
    // A byte keeps the low 8 bits, so 257 becomes 1 and -1 becomes 255. A whole number keeps the
    // low 32 bits, so 4294967297, which is 2^32 + 1, becomes 1.
    QTest::newRow("whole numbers: fraction ignored, low bits kept")
        << rawLine({{21, "257"}, {22, "72687.9"}, {23, "-5"}, {24, "4294967297"}, {28, "-1"}})
        << Records{{u"DELETED=1"_s, u"CREATEDDATE=72687"_s, u"CREATEDTIME=-5"_s, u"CHANGEDDATE=1"_s,
                    u"LISTBYSTARS=255"_s}};
    // The second record has no LENDDATE, although the first one left "L" in the same buffer: it is
    // cleared before each line.
    QTest::newRow("fewer than 31 values leave the rest cleared")
        << QByteArray("\"T\",\"L\"\r\n\"U\"\r\n")
        << Records{{u"TITLE=T"_s, u"LENDDATE=L"_s}, {u"TITLE=U"_s}};
    // The surplus value holds a line break inside quotation marks. It still has to be read as a
    // quoted value, or its second half would begin a record of its own.
    QTest::newRow("values after the 31st are ignored")
        << rawLine({{1, "\"A\""}, {31, "\"S\""}}, ",\"x\r\ny,z\",extra\r\n") + "\"N\"\r\n"
        << Records{{u"TITLE=A"_s, u"SONGS=S"_s}, {u"TITLE=N"_s}};
    QTest::newRow("bare LF ends a line")
        << QByteArray("\"a\",x\n\"b\"\n")
        << Records{{u"TITLE=a"_s, u"LENDDATE=x"_s}, {u"TITLE=b"_s}};
    QTest::newRow("last line without line end")
        << QByteArray("\"a\"\r\n\"b\"") << Records{{u"TITLE=a"_s}, {u"TITLE=b"_s}};
    QTest::newRow("an empty line is a cleared record")
        << QByteArray("\"a\"\r\n\r\n\"b\"\r\n") << Records{{u"TITLE=a"_s}, {}, {u"TITLE=b"_s}};
    QTest::newRow("blanks after the last line are no record")
        << QByteArray("\"a\"\r\n  \t") << Records{{u"TITLE=a"_s}};
    QTest::newRow("an unclosed quote runs to the end")
        << QByteArray("\"abc,def\r\n") << Records{{u"TITLE=abc,def\r\n"_s}};
    // The text before the mark is kept as the value. The rest of that line and the whole third
    // line are no longer read.
    QTest::newRow("Ctrl-Z ends the data, inside quotes too")
        << QByteArray("\"a\"\r\n\"b\x1a\"junk\"\r\n\"c\"\r\n")
        << Records{{u"TITLE=a"_s}, {u"TITLE=b"_s}};
    QTest::newRow("Ctrl-Z at the start of a line")
        << QByteArray("\"a\"\r\n\x1a\"b\"\r\n") << Records{{u"TITLE=a"_s}};
    QTest::newRow("empty file") << QByteArray() << Records{};
    QTest::newRow("UTF-8") << QByteArray("\"Caf\xc3\xa9\",\"\xe2\x82\xac\"\r\n")
                           << Records{{u"TITLE=Caf\u00e9"_s, u"LENDDATE=\u20ac"_s}};
    QTest::newRow("UTF-8 byte order mark is passed over")
        << QByteArray("\xef\xbb\xbf\"a\"\r\n") << Records{{u"TITLE=a"_s}};
    // In the fourth value a blank separates the two bytes that would form one UTF-8 character, so
    // each is taken by itself.
    QTest::newRow("not UTF-8: Windows-1252")
        << QByteArray("\"Caf\xe9\",\"\x80 \x93q\x94 \x9f\",0,\"\xc3 \xa9\"\r\n")
        << Records{{u"TITLE=Caf\u00e9"_s, u"LENDDATE=\u20ac \u201cq\u201d \u0178"_s,
                    u"GIVENTO=\u00c3 \u00a9"_s}};
    // Each value is taken as UTF-8 where it is that, so that a stray byte
    // garbles no other value.
    QTest::newRow("one value not UTF-8")
        << QByteArray("\"Caf\xe9\",\"\xc3\xa9t\xc3\xa9\",0,\"\xe2\x82\xac\"\r\n")
        << Records{{u"TITLE=Caf\u00e9"_s, u"LENDDATE=\u00e9t\u00e9"_s, u"GIVENTO=\u20ac"_s}};
    // 60 emoji are cut to 50, which is 100 UTF-16 units and 200 bytes: a width counts whole
    // characters.
    QTest::newRow("texts cut to width in characters")
        << "\"" + e120.toUtf8() + "\",\"" + QString(25, QChar(0x20AC)).toUtf8() + "\",0,\"" +
               emoji.repeated(60).toUtf8() + "\"\r\n"
        << Records{{u"TITLE="_s + e120.left(100), u"LENDDATE="_s + QString(20, QChar(0x20AC)),
                    u"GIVENTO="_s + emoji.repeated(50)}};
    QTest::newRow("Windows-1252 text cut to width")
        << QByteArray("\"") + QByteArray(120, '\xe9') + "\"\r\n"
        << Records{{u"TITLE="_s + QString(100, QChar(0xE9))}};
    // The part of the title that is cut off still has to be read past, so that the next value
    // arrives in its own field.
    QTest::newRow("long ASCII title cut to 100")
        << QByteArray("\"") + QByteArray(120, 'x') + "\",\"after\"\r\n"
        << Records{{u"TITLE="_s + QString(100, u'x'), u"LENDDATE=after"_s}};
}

void TestExchange::reader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Records, expected);
    QVERIFY(writeFile(path(u"in.csv"_s), bytes));
    // The file is read in stretches: every value, mark and line end must
    // read the same where a stretch ends in it.
    for (const qsizetype stretch : {0, 1, 2, 3, 7}) {
        // Applies to every DelimitedFile in the process. It is set back right after the read,
        // before a failing check can leave the test; 0, the first size tried, is also the value
        // put back.
        rt::DelimitedFile::setReadStretch(stretch);
        std::vector<rt::ReadIssue> issues;
        const QList<Record> got = readAll(path(u"in.csv"_s), &issues);
        rt::DelimitedFile::setReadStretch(0);
        // readAll() has closed the file by now, which replaced the NoRecordErr that ended its
        // loop. A file that could not be opened would still show its error here.
        QCOMPARE(rt::errorCode(), int(rt::NoError));
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            QString why;
            QVERIFY2(
                sameRecord(got[i], recordOf(expected[i]), why),
                qPrintable(
                    QStringLiteral("stretch %1, record %2: %3").arg(stretch).arg(i + 1).arg(why)));
        }
        // Holds for every row, since none has an amount beyond the range; text in a number field
        // is read as 0 without a report.
        QVERIFY(issues.empty());
    }
}

void TestExchange::lineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Records>("expected");
    QTest::addColumn<int>("unsplit");
    QTest::newRow("CR alone in a file without LF ends the line")
        << QByteArray("\"a\",x\r\"b\"\r \"c\",\"d\"\r")
        << Records{{u"TITLE=a"_s, u"LENDDATE=x"_s}, {u"TITLE=b"_s}, {u"TITLE=c"_s, u"LENDDATE=d"_s}}
        << 0;
    QTest::newRow("CR alone: inside quotes it belongs to the value")
        << QByteArray("\"a\rb\",\"c\"\r\"d\"")
        << Records{{u"TITLE=a\rb"_s, u"LENDDATE=c"_s}, {u"TITLE=d"_s}} << 0;
    QTest::newRow("CR alone: an empty line is a cleared record")
        << QByteArray("\"a\"\r\r\"b\"\r") << Records{{u"TITLE=a"_s}, {}, {u"TITLE=b"_s}} << 0;
    // Two CRs stand outside quotation marks without an LF: the one after "a" and the one in d, CR,
    // e. The first swallows "b" as text after a closing mark, and the second stays in its value.
    QTest::newRow("CR alone beside LF cannot split, and is counted")
        << QByteArray("\"a\"\r\"b\"\r\n\"c\",d\re\r\n\"f\"\n")
        << Records{{u"TITLE=a"_s}, {u"TITLE=c"_s, u"LENDDATE=d\re"_s}, {u"TITLE=f"_s}} << 2;
    // The LF inside the quotation marks is enough to rule out CR as a line end, so "c" is lost
    // behind the closing mark. The CR at the very end is not counted, which leaves 1.
    QTest::newRow("LF only inside quotes still holds the lines together")
        << QByteArray("\"a\nb\"\r\"c\"\r") << Records{{u"TITLE=a\nb"_s}} << 1;
    QTest::newRow("CR before LF and at the very end is no stray one")
        << QByteArray("\"a\",b\r\n\"c\"\r")
        << Records{{u"TITLE=a"_s, u"LENDDATE=b"_s}, {u"TITLE=c"_s}} << 0;
}

void TestExchange::lineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Records, expected);
    QFETCH(int, unsplit);
    QVERIFY(writeFile(path(u"in.csv"_s), bytes));
    for (const qsizetype stretch : {0, 1, 2, 5}) {
        rt::DelimitedFile::setReadStretch(stretch);
        Record csv;
        rt::DelimitedFile file(exchangeLayout(), csv);
        file.setName(path(u"in.csv"_s));
        QVERIFY(file.open(rt::ReadOnly | rt::DenyNone));
        QList<Record> got;
        // Starts at the first line without a call of set(), as an opened file stands before its
        // first record.
        while (file.next())
            got << csv;
        rt::DelimitedFile::setReadStretch(0);
        // Unlike in reader(), the file is still open here, so the code that ended the loop is
        // still current.
        QCOMPARE(rt::errorCode(), int(rt::NoRecordErr));
        QCOMPARE(file.unsplitLines(), qint64(unsplit));
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            QString why;
            QVERIFY2(
                sameRecord(got[i], recordOf(expected[i]), why),
                qPrintable(
                    QStringLiteral("stretch %1, record %2: %3").arg(stretch).arg(i + 1).arg(why)));
        }
    }
}

void TestExchange::amountBeyondSevenDigits()
{
    // The first record spans two physical lines, so the issues name lines 3 and 4.
    const QByteArray bytes = rawLine({{1, "\"two\r\nlines\""}}) +
                             rawLine({{1, "\"B\""}, {3, "123456.78"}, {12, "5.00"}}) +
                             rawLine({{1, "\"C\""}, {3, "1.00"}, {12, "-99999.995"}}) +
                             rawLine({{1, "\"D\""}, {3, "00099999.99"}});
    // The third record's -99999.995 has valid whole digits and leaves the range only by rounding
    // to -100000.00.
    QVERIFY(writeFile(path(u"in.csv"_s), bytes));
    std::vector<rt::ReadIssue> issues;
    const QList<Record> got = readAll(path(u"in.csv"_s), &issues);
    QCOMPARE(got.size(), 4);
    QCOMPARE(got[1].TITLE.str(), u"B"_s);
    // An amount that does not fit is read as 0, while the other values of its line are kept.
    QCOMPARE(got[1].BUYPRICE.cents(), qint64(0));
    QCOMPARE(got[1].VALUE.cents(), qint64(500));
    QCOMPARE(got[2].BUYPRICE.cents(), qint64(100));
    QCOMPARE(got[2].VALUE.cents(), qint64(0));
    QCOMPARE(got[3].BUYPRICE.cents(), qint64(9999999)); // leading zeros are no digits of the amount
    QCOMPARE(issues.size(), size_t(2));
    QCOMPARE(issues[0].line, qint64(3));
    QCOMPARE(issues[0].field, int(Record::BUYPRICE_FIELD));
    QCOMPARE(issues[0].fieldName, u"buyprice"_s);
    // The issue carries the text as it stands in the file, so the user can be shown what was lost.
    QCOMPARE(issues[0].value, u"123456.78"_s);
    QCOMPARE(issues[1].line, qint64(4));
    QCOMPARE(issues[1].field, int(Record::VALUE_FIELD));
    QCOMPARE(issues[1].value, u"-99999.995"_s);
}

void TestExchange::writer_data()
{
    QTest::addColumn<Record>("record");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("example line") << exampleRecord() << exampleLine;

    // Blank texts are still written as a pair of quotation marks, so they can be told from the
    // bare zeros of the numbers.
    Record blank;
    QTest::newRow("blank record")
        << blank << rawLine({{1, "\"\""},  {2, "\"\""},  {3, "0.00"},  {4, "\"\""},  {5, "\"\""},
                             {6, "\"\""},  {7, "\"\""},  {8, "\"\""},  {9, "\"\""},  {10, "\"\""},
                             {11, "\"\""}, {12, "0.00"}, {13, "\"\""}, {14, "\"\""}, {15, "\"\""},
                             {16, "\"\""}, {17, "\"\""}, {18, "\"\""}, {19, "\"\""}, {20, "\"\""},
                             {21, "0"},    {22, "0"},    {23, "0"},    {24, "0"},    {25, "0"},
                             {26, "\"\""}, {27, "\"\""}, {28, "0"},    {29, "\"\""}, {30, "\"\""},
                             {31, "\"\""}});

    Record negatives = exampleRecord();
    negatives.BUYPRICE = *rt::Decimal::fromCents(-325);
    negatives.VALUE = *rt::Decimal::fromCents(-1);
    negatives.CREATEDTIME = -5;
    negatives.DELETED = 255;
    // The expected line is made by replacing parts of the example line. The patterns include the
    // neighbouring commas so that they match in one place: ",0,72687,4320001," finds the creation
    // time and not the change time after it.
    QByteArray negativeLine = exampleLine;
    negativeLine.replace(",12.50,", ",-3.25,")
        .replace(",30.00,", ",-0.01,")
        .replace(",0,72687,4320001,", ",255,72687,-5,");
    QTest::newRow("negatives and a full byte") << negatives << negativeLine;

    // The keys are not rebuilt after the title is changed, so the line differs in its first value
    // alone.
    Record quotes = exampleRecord();
    quotes.TITLE = u"12\" Special \"x\""_s;
    QByteArray quoteLine = exampleLine;
    quoteLine.replace("\"Amazing Tales #1\",", "\"12\"\" Special \"\"x\"\"\",");
    QTest::newRow("quotation marks doubled") << quotes << quoteLine;

    Record history = exampleRecord();
    history.CONTENTS = u"First line\r\nSecond, with a comma\r\nThird"_s;
    QByteArray historyLine = exampleLine;
    historyLine.replace(",0,\"\",\"\",\"\"\r\n",
                        ",0,\"First line\r\nSecond, with a comma\r\nThird\",\"\",\"\"\r\n");
    QTest::newRow("multi-line history") << history << historyLine;

    // The keys keep the old artist, and the pattern with both commas leaves them untouched.
    Record accents = exampleRecord();
    accents.ARTIST = u"Caf\u00e9 \u20ac \U0001F600"_s;
    QByteArray accentLine = exampleLine;
    accentLine.replace(",\"Acme\",", ",\"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\",");
    QTest::newRow("UTF-8 without byte order mark") << accents << accentLine;
}

void TestExchange::writer()
{
    QFETCH(Record, record);
    QFETCH(QByteArray, bytes);
    Record csv;
    rt::DelimitedFile file(exchangeLayout(), csv);
    file.setName(path(u"out.csv"_s));
    QCOMPARE(file.create().code(), int(rt::NoError));
    // create() makes an empty file but does not open it.
    QCOMPARE(file.open().code(), int(rt::NoError));
    csv = record;
    QCOMPARE(file.append().code(), int(rt::NoError));
    // Appends the same buffer a second time, which shows that writing leaves the buffer as it was
    // and that lines are added at the end.
    QVERIFY(file.append());
    QCOMPARE(file.close().code(), int(rt::NoError));
    QCOMPARE(readFile(path(u"out.csv"_s)), bytes + bytes);
}

void TestExchange::writerOverAnotherLayout()
{
    PaddedBuffer buffer;
    rt::DelimitedFile file(PaddedBuffer::padLayout(), buffer);
    file.setName(path(u"pad.csv"_s));
    QVERIFY(file.create());
    QVERIFY(file.open());
    buffer.name = u"ab \"c"_s;
    buffer.numbers = {0, 5, -7, 3};
    // Comes out of text() as "ab "c" with three blanks of padding, which must not reach the file;
    // the blank inside and the doubled mark must.
    QVERIFY(file.append());
    buffer.name = u"  "_s;
    buffer.numbers = {0, 0, 0, 0};
    QVERIFY(file.append());
    QVERIFY(file.close());
    QCOMPARE(readFile(path(u"pad.csv"_s)),
             QByteArray("\"ab \"\"c\",0.05,-7,3\r\n\"\",0.00,0,0\r\n"));

    // The buffer holds zeros and blanks from the second append, so the values checked below can
    // only have come from the file.
    QVERIFY(file.open(rt::ReadOnly | rt::DenyNone));
    QVERIFY(file.next());
    QCOMPARE(buffer.name, u"ab \"c"_s);
    QCOMPARE(buffer.numbers[1], qint64(5));
    QCOMPARE(buffer.numbers[2], qint64(-7));
    QCOMPARE(buffer.numbers[3], qint64(3));
}

void TestExchange::writtenLinesReadBack()
{
    // What the writer makes of awkward texts, the reader takes back unchanged.
    Record r = exampleRecord();
    r.TITLE = u"Quote \" comma , and \"\" two"_s;
    r.CONTENTS = u"a\r\nb\r\n\r\nc"_s;
    // 5000 characters make 10,000 bytes, a value far longer than the others.
    r.SONGS = QString(5000, QChar(0xE9));
    r.LENDDATE = u"\t tab"_s;
    r.DELETED = 1;
    Record csv;
    rt::DelimitedFile file(exchangeLayout(), csv);
    file.setName(path(u"rt.csv"_s));
    QVERIFY(file.create());
    QVERIFY(file.open());
    csv = r;
    QVERIFY(file.append());
    csv.clear();
    QVERIFY(file.append());
    // Goes back to the first record of the file that was just written, without closing it in
    // between.
    QVERIFY(file.set());
    QCOMPARE(file.next().code(), int(rt::NoError));
    QString why;
    QVERIFY2(sameRecord(csv, r, why), qPrintable(why));
    QVERIFY(file.next());
    QVERIFY2(sameRecord(csv, Record(), why), qPrintable(why));
    // Running into the end does not move recordLine(), which still names the line of the last
    // record that was read.
    QCOMPARE(file.next().code(), int(rt::NoRecordErr));
    QCOMPARE(file.recordLine(), qint64(5)); // the blank record after a four-line history
}

void TestExchange::driverErrors()
{
    Record csv;
    rt::DelimitedFile file(exchangeLayout(), csv);
    // No name has been set yet: the calls are refused because the file is not open, before a name
    // matters.
    QCOMPARE(file.next().code(), int(rt::NotOpenErr));
    QCOMPARE(file.append().code(), int(rt::NotOpenErr));

    file.setName(path(u"missing.csv"_s));
    QCOMPARE(file.open().code(), int(rt::FileNotFoundErr));
    file.setName(path(u"no/such/dir/x.csv"_s));
    QCOMPARE(file.create().code(), int(rt::PathNotFoundErr));

    // Create replaces an existing file with an empty one.
    QVERIFY(writeFile(path(u"old.csv"_s), "\"old\"\r\n"));
    file.setName(path(u"old.csv"_s));
    QCOMPARE(file.create().code(), int(rt::NoError));
    QCOMPARE(QFileInfo(path(u"old.csv"_s)).size(), 0);

    QVERIFY(writeFile(path(u"two.csv"_s), "\"a\"\r\n\"b\"\r\n"));
    file.setName(path(u"two.csv"_s));
    QCOMPARE(file.open(rt::ReadOnly | rt::DenyNone).code(), int(rt::NoError));
    // The second open is refused and the first one stays usable, as the reads below show.
    QCOMPARE(file.open().code(), int(rt::IsOpenErr));
    // The file was opened for reading alone. The refusal does not disturb the reading position
    // work that follows.
    QCOMPARE(file.append().code(), int(rt::AccessDeniedErr));
    QVERIFY(file.set());
    QVERIFY(file.next());
    QVERIFY(file.next());
    QCOMPARE(csv.TITLE.str(), u"b"_s);
    QCOMPARE(file.next().code(), int(rt::NoRecordErr));
    // Asking again at the end gives the same answer, and set() is what makes the records readable
    // once more.
    QCOMPARE(file.next().code(), int(rt::NoRecordErr));
    QVERIFY(file.set());
    QVERIFY(file.next());
    QCOMPARE(csv.TITLE.str(), u"a"_s);
    QVERIFY(file.close());

    // An opener that denies writing keeps others from writing and from replacing it.
    rt::DelimitedFile holder(exchangeLayout(), csv);
    holder.setName(path(u"two.csv"_s));
    QCOMPARE(holder.open(rt::ReadWrite | rt::DenyWrite).code(), int(rt::NoError));
    // Two openers that both want to write and deny writing shut each other out, and create() is
    // refused as well. A reader that denies nothing is still let in.
    QCOMPARE(file.open(rt::ReadWrite | rt::DenyWrite).code(), int(rt::IsLockedErr));
    QCOMPARE(file.create().code(), int(rt::IsLockedErr));
    QCOMPARE(file.open(rt::ReadOnly | rt::DenyNone).code(), int(rt::NoError));
}

void TestExchange::streamedAppendsReachTheFileOnFlush()
{
    Record csv = exampleRecord();
    rt::DelimitedFile file(exchangeLayout(), csv);
    file.setName(path(u"bulk.csv"_s));
    QVERIFY(file.create());
    QVERIFY(file.open());
    // From here on the appended lines are gathered and written together, until flush() or close().
    QVERIFY(file.stream());
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(file.append().code(), int(rt::NoError));
    QCOMPARE(file.flush().code(), int(rt::NoError));
    // Read through a second handle while the file is still open, so the bytes must have left the
    // buffer.
    QCOMPARE(readFile(path(u"bulk.csv"_s)), exampleLine.repeated(1000));
    // Streaming is started again after the flush, so that the close finds a line that has not been
    // written yet.
    QVERIFY(file.stream());
    QVERIFY(file.append());
    QVERIFY(file.close()); // closing writes what is buffered
    QCOMPARE(readFile(path(u"bulk.csv"_s)), exampleLine.repeated(1001));
}

void TestExchange::targetName_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("target");
    QTest::newRow("extension replaced")
        << u"C:\\Comics\\Mine.csv"_s << u"QDZ"_s << u"C:\\Comics\\Mine.QDZ"_s;
    // The full stop in the folder name does not begin an extension: only one after the last slash
    // or backslash counts.
    QTest::newRow("full stop in a folder name")
        << u"C:\\Data.old\\List.csv"_s << u"QDZ"_s << u"C:\\Data.old\\List.QDZ"_s;
    QTest::newRow("slashes") << u"/home/me.x/list.qdz"_s << u"CSV"_s << u"/home/me.x/list.CSV"_s;
    // The search goes from the end, so .tar stays and .gz alone is replaced.
    QTest::newRow("last full stop only") << u"/x/y.tar.gz"_s << u"CSV"_s << u"/x/y.tar.CSV"_s;
    QTest::newRow("no full stop in the name")
        << u"/home/me.x/list"_s << u"QDZ"_s << u"/home/me.x/list.QDZ"_s;
    QTest::newRow("bare name") << u"list"_s << u"QDZ"_s << u"list.QDZ"_s;
    QTest::newRow("backslash after slash") << u"a.b/c\\d"_s << u"CSV"_s << u"a.b/c\\d.CSV"_s;
}

void TestExchange::targetName()
{
    QFETCH(QString, source);
    QFETCH(QString, extension);
    QFETCH(QString, target);
    // The leading colons name the tested function, which the slot of the same name hides inside
    // the class.
    QCOMPARE(::targetName(source, extension), target);
}

void TestExchange::exportImportRoundTrip()
{
    // The fixed seed gives the same 300 records each time, with about a tenth of them flagged as
    // deleted.
    QVERIFY(generate(path(u"gen.csv"_s),
                     {u"--records"_s, u"300"_s, u"--seed"_s, u"3"_s, u"--flagged"_s, u"0.1"_s}));
    CsvImport first;
    QVERIFY(first.run(path(u"gen.csv"_s), path(u"a.qdz"_s)).ok());

    // Give the three fields the converters leave alone a value in the source.
    {
        Record r;
        rt::KeyedFile a(collectionLayout(), r);
        a.setName(path(u"a.qdz"_s));
        QVERIFY(a.open());
        QVERIFY(a.set());
        // The positions are collected in a first pass and the records changed in a second, so that
        // no record is written while the file is being walked.
        std::vector<qint64> positions;
        while (a.next())
            positions.push_back(a.position());
        for (qint64 p : positions) {
            // Loads the record into r and makes it the one that put() writes back, so it has to
            // come before the three fields are changed.
            QVERIFY(a.fetch(p));
            r.GIVENTO = u"Lent"_s;
            r.DATEGIVEN = u"today"_s;
            r.LISTBYSTARS = 4;
            QVERIFY(a.put());
        }
        QVERIFY(a.close());
    }

    CsvExport exporter;
    const ConvertResult out = exporter.run(path(u"a.qdz"_s), path(u"b.csv"_s));
    QVERIFY(out.ok());
    // 300 entries and the header record, which is converted like any other.
    QCOMPARE(out.count, 301);
    CsvImport importer;
    const ConvertResult in = importer.run(path(u"b.csv"_s), path(u"c.qdz"_s));
    QVERIFY(in.ok());
    QCOMPARE(in.count, 301);

    const QList<Record> a = readCollection(path(u"a.qdz"_s));
    const QList<Record> c = readCollection(path(u"c.qdz"_s));
    QCOMPARE(a.size(), 301);
    QCOMPARE(c.size(), a.size());
    int flagged = 0;
    // Left out of the comparison because the two files must differ here: the source has been given
    // values, and the copy must be blank.
    const std::vector<int> notCopied{Record::GIVENTO_FIELD, Record::DATEGIVEN_FIELD,
                                     Record::LISTBYSTARS_FIELD};
    for (qsizetype i = 0; i < a.size(); ++i) {
        QString why;
        QVERIFY2(sameRecord(c[i], a[i], why, notCopied),
                 qPrintable(QStringLiteral("record %1: %2").arg(i + 1).arg(why)));
        QVERIFY(c[i].GIVENTO.isBlank());
        QVERIFY(c[i].DATEGIVEN.isBlank());
        QCOMPARE(int(c[i].LISTBYSTARS), 0);
        flagged += c[i].DELETED != 0;
    }
    // Without a flagged record the comparison would say nothing about DELETED surviving the way
    // there and back.
    QVERIFY(flagged > 0);
    QVERIFY(a[0].TITLE.isBlank()); // the header record came back first
}

void TestExchange::exportOfImportGivesTheSameBytes()
{
    QVERIFY(generate(path(u"gen.csv"_s),
                     {u"--records"_s, u"300"_s, u"--seed"_s, u"3"_s, u"--flagged"_s, u"0.1"_s}));
    QVERIFY(CsvImport().run(path(u"gen.csv"_s), path(u"a.qdz"_s)).ok());
    QVERIFY(CsvExport().run(path(u"a.qdz"_s), path(u"b.csv"_s)).ok());
    // Holds only as long as the generator writes its lines in the exact form of the export and
    // leaves the three skipped fields blank.
    QCOMPARE(readFile(path(u"b.csv"_s)), readFile(path(u"gen.csv"_s)));
}

void TestExchange::convertersSkipTheThreeFields()
{
    // The buffers are filled by hand and assigned directly, without a file being opened.
    CsvImport import;
    import.CSV = exampleRecord();
    import.CSV.GIVENTO = u"Bob"_s;
    import.CSV.DATEGIVEN = u"Monday"_s;
    import.CSV.LISTBYSTARS = 3;
    import.IN.GIVENTO = u"stale"_s;
    import.ASSIGNRECORD();
    QString why;
    // The stale GIVENTO in the target must be gone: the three fields are blanked at each
    // assignment, and not merely passed over, or a value could carry on from one record to the
    // next.
    QVERIFY2(sameRecord(import.IN, exampleRecord(), why), qPrintable(why));

    CsvExport exporter;
    // Takes the import's source buffer, in which the three fields have values.
    exporter.IN = import.CSV;
    exporter.CSV.LISTBYSTARS = 9;
    exporter.ASSIGNRECORD();
    QVERIFY2(sameRecord(exporter.CSV, exampleRecord(), why), qPrintable(why));
}

void TestExchange::emptyExchangeFileGivesEmptyCollection()
{
    QVERIFY(writeFile(path(u"empty.csv"_s), {}));
    int progressCalls = 0;
    const ConvertResult result = CsvImport().run(path(u"empty.csv"_s), path(u"empty.qdz"_s),
                                                 [&](qint32) { ++progressCalls; });
    QVERIFY(result.ok());
    QCOMPARE(result.count, 0);
    QCOMPARE(progressCalls, 0);
    // The keys have to be built for an empty collection too, or opening it would be refused.
    QCOMPARE(openError(path(u"empty.qdz"_s)), int(rt::NoError));
    QCOMPARE(readCollection(path(u"empty.qdz"_s)).size(), 0);
}

void TestExchange::fileWithoutHeaderLine()
{
    const QByteArray bytes = rawLine({{1, "\"First\""}, {7, "\"Acme\""}, {22, "72690"}}) +
                             rawLine({{1, "\"Second\""}, {21, "1"}});
    QVERIFY(writeFile(path(u"plain.csv"_s), bytes));
    QVERIFY(CsvImport().run(path(u"plain.csv"_s), path(u"plain.qdz"_s)).ok());
    const QList<Record> records = readCollection(path(u"plain.qdz"_s));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].TITLE.str(), u"First"_s);
    QCOMPARE(records[0].CREATEDDATE, 72690);
    QCOMPARE(int(records[1].DELETED), 1);

    // The first line became the header record: the purge leaves it and lists nothing.
    Record mov;
    rt::KeyedFile file(collectionLayout(), mov);
    file.setName(path(u"plain.qdz"_s));
    QVERIFY(file.open());
    // The second line is flagged as deleted and is removed here, so 2 records become 1. The first
    // remains as the header record, whatever its title says.
    QCOMPARE(purgeAtOpen(file).size(), size_t(0));
    QCOMPARE(file.records(), qint64(1));
}

void TestExchange::keysWhereTheFileHasNone_data()
{
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("publisher");
    QTest::addColumn<QByteArray>("artistKey"); // values 26 and 27 as written
    QTest::addColumn<QByteArray>("titleKey");
    QTest::addColumn<QString>("expectedArtistKey");
    QTest::addColumn<QString>("expectedTitleKey");

    QTest::newRow("none stored") << QByteArray("\"Tales\"") << QByteArray("\"Acme\"")
                                 << QByteArray("\"\"") << QByteArray() << u"Acme (Tales)"_s
                                 << u"Tales (Acme)"_s;
    // The title key in the line is made of blanks and counts as none. Without a publisher the
    // built title key keeps its empty brackets, and the publisher key stays blank.
    QTest::newRow("none stored, no publisher")
        << QByteArray("\"Tales\"") << QByteArray() << QByteArray() << QByteArray("\"  \"")
        << QString() << u"Tales ()"_s;
    // Stored keys travel byte for byte, even ones a save would not make.
    QTest::newRow("title key only")
        << QByteArray("\"Tales\"") << QByteArray("\"Acme\"") << QByteArray("\"\"")
        << QByteArray("\"odd  key\"") << QString() << u"odd  key"_s;
    // Keys are built only where both are missing. One stored key is enough to leave the other
    // blank, here the title key.
    QTest::newRow("publisher key only")
        << QByteArray("\"Tales\"") << QByteArray("\"Acme\"") << QByteArray("\"Other\"")
        << QByteArray() << u"Other"_s << QString();
    QTest::newRow("both stale") << QByteArray("\"Tales\"") << QByteArray("\"Acme\"")
                                << QByteArray("\"B\"") << QByteArray("\"A\"") << u"B"_s << u"A"_s;
    QTest::newRow("no title") << QByteArray("\"\"") << QByteArray("\"Acme\"") << QByteArray()
                              << QByteArray() << QString() << QString();
}

void TestExchange::keysWhereTheFileHasNone()
{
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, publisher);
    QFETCH(QByteArray, artistKey);
    QFETCH(QByteArray, titleKey);
    QFETCH(QString, expectedArtistKey);
    QFETCH(QString, expectedTitleKey);
    // The blank first line becomes the header record, so that the line under test is an ordinary
    // entry at index 1.
    QVERIFY(writeFile(path(u"in.csv"_s),
                      rawLine({}) +
                          rawLine({{1, title}, {7, publisher}, {26, artistKey}, {27, titleKey}})));
    QVERIFY(CsvImport().run(path(u"in.csv"_s), path(u"out.qdz"_s)).ok());
    const QList<Record> records = readCollection(path(u"out.qdz"_s));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[1].ARTISTKEY.str(), expectedArtistKey);
    QCOMPARE(records[1].TITLEKEY.str(), expectedTitleKey);
    // The header record keeps its blank keys.
    QVERIFY(records[0].TITLEKEY.isBlank());
}

void TestExchange::importKeepsAllLinesAndBuildsKeys()
{
    QByteArray bytes;
    // Every third line is flagged, beginning with the first: 0, 3, 6 and so on. The import keeps
    // them and leaves the removal to the purge.
    for (int i = 0; i < 50; ++i)
        bytes += rawLine(
            {{1, QByteArray("\"T") + QByteArray::number(i) + '"'}, {21, i % 3 ? "0" : "1"}});
    QVERIFY(writeFile(path(u"lines.csv"_s), bytes));
    std::vector<qint32> seen;
    CsvImport import;
    const ConvertResult result = import.run(path(u"lines.csv"_s), path(u"lines.qdz"_s),
                                            [&](qint32 count) { seen.push_back(count); });
    QVERIFY(result.ok());
    QCOMPARE(result.count, 50);
    QCOMPARE(import.COUNT, 50);
    // Progress is reported once for each record, with the running count, so the last report equals
    // the total.
    QCOMPARE(seen.size(), size_t(50));
    QCOMPARE(seen.back(), 50);
    QVERIFY(!import.TESSARY1.isOpen());
    QVERIFY(!import.FILMCSV.isOpen());

    QCOMPARE(openError(path(u"lines.qdz"_s)), int(rt::NoError));
    const QList<Record> records = readCollection(path(u"lines.qdz"_s));
    QCOMPARE(records.size(), 50);
    for (int i = 0; i < 50; ++i) {
        QCOMPARE(records[i].TITLE.str(), u"T"_s + QString::number(i));
        QCOMPARE(int(records[i].DELETED), i % 3 ? 0 : 1);
    }
}

void TestExchange::importReportsReadIssues()
{
    QVERIFY(writeFile(path(u"big.csv"_s),
                      rawLine({{1, "\"A\""}}) + rawLine({{1, "\"B\""}, {12, "1000000.00"}})));
    CsvImport import;
    // An amount that cannot be stored does not fail the import; it becomes 0 and is reported as an
    // issue.
    QVERIFY(import.run(path(u"big.csv"_s), path(u"big.qdz"_s)).ok());
    const std::vector<rt::ReadIssue> issues = import.takeIssues();
    QCOMPARE(issues.size(), size_t(1));
    QCOMPARE(issues[0].line, qint64(2));
    QCOMPARE(issues[0].field, int(Record::VALUE_FIELD));
    // Taking the issues hands them over, so a second call finds none.
    QVERIFY(import.takeIssues().empty());
    const QList<Record> records = readCollection(path(u"big.qdz"_s));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[1].VALUE.cents(), qint64(0));
}

void TestExchange::conversionFailures_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("error");

    QTest::newRow("import: source missing")
        << true << u"missing.csv"_s << u"t.qdz"_s << int(ConvertStep::OpenSource)
        << int(rt::FileNotFoundErr);
    // Works because conversionFailures() keeps held.csv open, with writing denied, while the
    // import runs.
    QTest::newRow("import: source held by a writer")
        << true << u"held.csv"_s << u"t.qdz"_s << int(ConvertStep::OpenSource)
        << int(rt::IsLockedErr);
    QTest::newRow("import: target folder missing")
        << true << u"ok.csv"_s << u"none/t.qdz"_s << int(ConvertStep::CreateTarget)
        << int(rt::PathNotFoundErr);
    QTest::newRow("export: source missing")
        << false << u"missing.qdz"_s << u"t.csv"_s << int(ConvertStep::OpenSource)
        << int(rt::FileNotFoundErr);
    // The source exists, but is a text file and no database, which gives a different error from a
    // missing one.
    QTest::newRow("export: source not a collection")
        << false << u"ok.csv"_s << u"t.csv"_s << int(ConvertStep::OpenSource)
        << int(rt::BadRecordErr);
    QTest::newRow("export: target folder missing")
        << false << u"ok.qdz"_s << u"none/t.csv"_s << int(ConvertStep::CreateTarget)
        << int(rt::PathNotFoundErr);
}

void TestExchange::conversionFailures()
{
    QFETCH(bool, import);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(int, step);
    QFETCH(int, error);

    QVERIFY(writeFile(path(u"ok.csv"_s), exampleLine));
    QVERIFY(writeFile(path(u"held.csv"_s), exampleLine));
    // Makes the collection that the export rows read. The files are prepared for every row,
    // although each row uses only some of them.
    QVERIFY(CsvImport().run(path(u"ok.csv"_s), path(u"ok.qdz"_s)).ok());
    Record other;
    rt::DelimitedFile holder(exchangeLayout(), other);
    holder.setName(path(u"held.csv"_s));
    QCOMPARE(holder.open(rt::ReadWrite | rt::DenyWrite).code(), int(rt::NoError));

    ConvertResult result;
    if (import) {
        CsvImport c;
        result = c.run(path(source), path(target));
        QVERIFY(!c.TESSARY1.isOpen() && !c.FILMCSV.isOpen());
    } else {
        CsvExport c;
        result = c.run(path(source), path(target));
        QVERIFY(!c.TESSARY1.isOpen() && !c.FILMCSV.isOpen());
    }
    QCOMPARE(int(result.failed), step);
    // Both files have been closed by now, so the closing must not have replaced the code that
    // tells why the conversion failed.
    QCOMPARE(rt::errorCode(), error); // left current for the converter check
    QCOMPARE(result.count, 0);
    // The source is opened before the target is created, so a source that cannot be opened leaves
    // no trace in the target folder.
    if (step == int(ConvertStep::OpenSource))
        QVERIFY(!QFile::exists(path(target))); // nothing is created
}

void TestExchange::failedWriteKeepsTheError()
{
    QVERIFY(writeFile(path(u"ok.csv"_s), exampleLine + exampleLine));
    QVERIFY(CsvImport().run(path(u"ok.csv"_s), path(u"ok.qdz"_s)).ok());
    // A full disk, staged by a file size limit: writes fail with EFBIG.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Changes the soft limit alone and keeps the hard one, so that the process may raise it again.
    // SIGXFSZ has to be ignored meanwhile, or the first write beyond the limit would end the
    // process instead of failing.
    const auto diskFull = [&](bool full) {
        rlimit limit = saved;
        // 16 bytes are less than one example line, so the first line does not fit any more.
        if (full)
            limit.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &limit);
    };

    // Unbuffered, the first line already finds the disk full.
    CsvExport c;
    // Goes through the steps one by one instead of calling run(), so that the limit can be set
    // after the target is open and the first append is what fails.
    c.clear();
    c.setFiles(path(u"ok.qdz"_s), path(u"full.csv"_s));
    QVERIFY(c.openSource());
    QVERIFY(c.createTarget());
    QVERIFY(c.openTarget());
    diskFull(true);
    QCOMPARE(c.convertNext(), ConvertTurn::Failed);
    diskFull(false);
    QCOMPARE(c.failedStep(), ConvertStep::Append);
    QCOMPARE(rt::errorCode(), int(rt::FileSystemErr));
    QVERIFY(!rt::fileErrorText().isEmpty());
    // The failed turn has already closed the source; closeFiles() below then ends the rest without
    // touching the error.
    QVERIFY(!c.TESSARY1.isOpen());
    c.closeFiles();
    QCOMPARE(rt::errorCode(), int(rt::FileSystemErr)); // still there for the check

    // Buffered, it shows when the lines are flushed at the end.
    CsvExport bulk;
    diskFull(true);
    // run() buffers the lines, so the appends succeed and the failure belongs to the Finish step.
    const ConvertResult result = bulk.run(path(u"ok.qdz"_s), path(u"full.csv"_s));
    diskFull(false);
    // The signal handler and the limit are restored before the checks, since a failing one would
    // leave the test here.
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(result.failed, ConvertStep::Finish);
    QCOMPARE(rt::errorCode(), int(rt::FileSystemErr));
    // Nothing half written is left, under the target's name or beside it.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{u"ok.csv"_s, u"ok.qdz"_s}));
}

void TestExchange::exportOfFileHeldOpenForWriting()
{
    QVERIFY(writeFile(path(u"ok.csv"_s), exampleLine + exampleLine));
    QVERIFY(CsvImport().run(path(u"ok.csv"_s), path(u"held.qdz"_s)).ok());
    Record mov;
    rt::KeyedFile tessary(collectionLayout(), mov);
    tessary.setName(path(u"held.qdz"_s));
    // Opened for writing and kept open during the export, as when the user converts the collection
    // being worked on.
    QVERIFY(tessary.open(rt::defaultOpenMode));
    const ConvertResult result = CsvExport().run(path(u"held.qdz"_s), path(u"held.csv"_s));
    QVERIFY(result.ok());
    QCOMPARE(result.count, 2);
    QCOMPARE(readFile(path(u"held.csv"_s)), exampleLine + exampleLine);
    QVERIFY(tessary.isOpen());
}

void TestExchange::exportBeepsAndCountsEveryRecord()
{
    QByteArray bytes;
    for (int i = 0; i < 250; ++i)
        bytes += exampleLine;
    QVERIFY(writeFile(path(u"many.csv"_s), bytes));
    QVERIFY(CsvImport().run(path(u"many.csv"_s), path(u"many.qdz"_s)).ok());

    // Has to exist before the run, so that the beeps are counted by this object.
    rt::ScriptedInteraction scripted;
    CsvExport c;
    c.beepEachRecord = true;
    qint32 last = 0;
    const ConvertResult result =
        c.run(path(u"many.qdz"_s), path(u"many-out.csv"_s), [&](qint32 n) { last = n; });
    QVERIFY(result.ok());
    QCOMPARE(result.count, 250);
    QCOMPARE(c.COUNT, 250);
    QCOMPARE(last, 250);
    // One beep for each record, 250 in all, and so tied to the same count as the progress reports.
    QCOMPARE(scripted.beeps(rt::Beep::Exclamation), 250);
    QCOMPARE(readFile(path(u"many-out.csv"_s)), bytes);
}

// The stretches the records are read in: one on the file's own connection,
// or many spread over threads.
static void addStretchRows()
{
    // Both tests that use these rows hand the value to RecordScan::setStretchPositions(), and
    // cleanup() puts it back to 0.
    QTest::addColumn<qint64>("stretch");
    QTest::newRow("one stretch") << qint64(0);
    QTest::newRow("a record a stretch") << qint64(1);
    QTest::newRow("stretches of 7") << qint64(7);
    QTest::newRow("stretches of 64") << qint64(64);
}

void TestExchange::exportWritesWhatTheRecordBuffersWrote_data()
{
    addStretchRows();
}

// The export copies stored texts as bytes where it can; every byte is the
// one the record buffers' road writes.
void TestExchange::exportWritesWhatTheRecordBuffersWrote()
{
    QFETCH(qint64, stretch);
    makeAwkwardCollection(path(u"awkward.qdz"_s));
    // Made before the stretch size is changed, so the comparison is against the same plain read in
    // every row.
    const QByteArray expected = exportThroughBuffers(path(u"awkward.qdz"_s));
    // Makes sure that the expected bytes do contain the hard cases. Four marks in a row are a text
    // of one mark, and the check below looks for the replacement character.
    QVERIFY(expected.contains("\"\"\"\""));
    QVERIFY(expected.contains("\xEF\xBF\xBD")); // a value that was no UTF-8
    rt::RecordScan::setStretchPositions(stretch);
    CsvExport c;
    const ConvertResult result = c.run(path(u"awkward.qdz"_s), path(u"out.csv"_s));
    QVERIFY(result.ok());
    // 301 records less the 57 that makeAwkwardCollection() deletes.
    QCOMPARE(result.count, 244);
    const QByteArray written = readFile(path(u"out.csv"_s));
    if (written != expected) {
        // Finds the first differing byte, stopping at the end of the shorter of the two.
        qsizetype at = 0;
        while (at < written.size() && at < expected.size() && written[at] == expected[at])
            ++at;
        // Shown percent-encoded from that byte on, as the bytes may be line breaks or no valid
        // text at all.
        QFAIL(qPrintable(u"the bytes differ from byte %1 on: %2 against %3"_s.arg(at).arg(
            QString::fromLatin1(written.mid(at, 60).toPercentEncoding()),
            QString::fromLatin1(expected.mid(at, 60).toPercentEncoding()))));
    }
}

void TestExchange::exportStopsAtADamagedRecord_data()
{
    addStretchRows();
}

// Read on several threads or not, the records before a damaged one are
// converted and the damage is reported as a read in order reports it.
void TestExchange::exportStopsAtADamagedRecord()
{
    QFETCH(qint64, stretch);
    std::vector<support::Entry> entries;
    // With the header record at position 1, the 80 entries reach from 2 to 81, so both damaged
    // positions exist.
    entries.reserve(80);
    for (int i = 0; i < 80; ++i)
        entries.emplace_back(u"Entry "_s + QString::number(i));
    support::makeCollection(path(u"odd.qdz"_s), entries);
    QString told;
    {
        Record buffer;
        rt::KeyedFile f(collectionLayout(), buffer);
        f.setName(path(u"odd.qdz"_s));
        QVERIFY(f.open());
        // Two records are damaged. A thread may come upon position 60 first, yet the one at 41 has
        // to be reported because it comes first in the file.
        QCOMPARE(rt::execute(f.handle(), "UPDATE records SET value = 'ten' WHERE pos = 41; "
                                         "UPDATE records SET deleted = 256 WHERE pos = 60"),
                 SQLITE_OK);
        // A plain fetch of the damaged record provides the error text that the export must give as
        // well, however it is read.
        QVERIFY(!f.fetch(41));
        told = rt::fileErrorText();
        QVERIFY(f.close());
    }
    rt::RecordScan::setStretchPositions(stretch);
    CsvExport c;
    qint32 last = 0;
    const ConvertResult result =
        c.run(path(u"odd.qdz"_s), path(u"out.csv"_s), [&](qint32 n) { last = n; });
    QCOMPARE(result.failed, ConvertStep::Read);
    // Positions 1 to 40, the header record and 39 entries, are converted before the damage at 41.
    QCOMPARE(result.count, 40);
    QCOMPARE(last, 40);
    QCOMPARE(rt::errorCode(), int(rt::FileSystemErr));
    QCOMPARE(rt::fileErrorText(), told);
    QVERIFY(told.contains(u"position 41"_s));
    // The 40 records already converted are not left behind as an incomplete target file.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"odd.qdz"_s});
}

// The help page on comma-delimited files lists the values of a line as the
// layout has them, number and field name.
void TestExchange::helpPageNamesEveryValue()
{
    QFile page(QStringLiteral(QUIRLANE_SOURCE_DIR "/resources/help/csv.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&page);
    QList<QStringList> rows;
    // Gathers the text of the table cells by row. The loop also ends when the page is not well
    // formed, which is why hasError() is checked afterwards.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"tr")
            rows.append(QStringList());
        else if (xml.isStartElement() && xml.name() == u"td" && !rows.isEmpty())
            rows.last() << xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The heading row has no td cells and so comes out empty; without this every row number below
    // would be off by one.
    rows.removeIf([](const QStringList& row) { return row.isEmpty(); }); // the heading
    const auto& fields = exchangeLayout().fields;
    QCOMPARE(rows.size(), qsizetype(fields.size()));
    // Checked against a fixed number too, so that a value dropped from both page and layout is
    // noticed.
    QCOMPARE(rows.size(), 31);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].size(), 4);
        QCOMPARE(rows[i][0], QString::number(i + 1));
        // The page prints the names in capitals, the layout has them in lower case.
        QCOMPARE(rows[i][1], fields[size_t(i)].name.toUpper());
    }
}

// The tests need no window system, so a plain core application is enough.
QTEST_GUILESS_MAIN(TestExchange)
#include "test_exchange.moc"
