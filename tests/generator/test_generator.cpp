// SPDX-License-Identifier: GPL-3.0-or-later
// The synthetic collections the exchange tests and the benchmarks read: the
// same arguments give the committed bytes, the Windows-1252 form holds the same
// records, and every record is one the program could have written.
#include "data/record.h"
#include "exchange/exchange_file.h"
#include "runtime/current_error.h"
#include "runtime/delimited_file.h"
#include "support/file_bytes.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The arguments behind both committed fixtures. Changing a value here, or the way the generator
// uses it, means the fixtures must be made again, as they are compared byte for byte.
const QStringList fixtureArguments{u"--records"_s, u"40"_s,  u"--seed"_s,        u"5"_s,
                                   u"--flagged"_s, u"0.2"_s, u"--story-words"_s, u"30"_s};

using support::readFile;

// What one pass over an exchange file gave. The defaults, no records and no issues, are also what
// a file that can't be opened leaves, so a test has to check the record count before it relies on
// the absence of issues.
struct Read
{
    QList<Record> records;
    bool windows1252 = false;
    std::vector<rt::ReadIssue> issues;
};

Read readExchangeFile(const QString& path)
{
    Read read;
    Record csv;
    // The file is bound to csv and next() fills it in place. Appending to the list copies the
    // buffer, so a record survives the following next().
    rt::DelimitedFile file(exchangeLayout(), csv);
    file.setName(path);
    if (!file.open(rt::ReadOnly | rt::DenyNone) || !file.set())
        return read;
    while (file.next())
        read.records << csv;
    // Asked after the loop and before close, so that the issues cover the whole reading.
    read.windows1252 = file.isWindows1252();
    read.issues = file.takeIssues();
    static_cast<void>(file.close()); // read only: nothing to lose
    return read;
}

} // namespace

// The generator runs as a separate process, and its output is read back through the program's own
// exchange reader, so the tests cover the command line, the exit code and the file together.
class TestGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void sameArgumentsGiveTheCommittedBytes_data();
    void sameArgumentsGiveTheCommittedBytes();
    void windows1252HoldsTheSameRecords();
    void recordsAreOnesTheProgramWrites_data();
    void recordsAreOnesTheProgramWrites();
    void badArgumentsAreRefused_data();
    void badArgumentsAreRefused();

private:
    int generate(const QStringList& arguments, const QString& file);
    QString path(const QString& name) const { return dir_->filePath(name); }

    std::unique_ptr<QTemporaryDir> dir_;
};

void TestGenerator::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The runtime keeps its current error outside the test object, so it is cleared here to keep
    // one test's error out of the next.
    rt::clearError();
}

void TestGenerator::cleanup()
{
    dir_.reset();
}

// Returns the generator's exit code, or -1 when it could not be started, crashed or ran for more
// than two minutes. No test expects -1, so such a failure can't pass for the expected 0 or 2.
int TestGenerator::generate(const QStringList& arguments, const QString& file)
{
    QProcess gen;
    gen.start(QStringLiteral(QUIRLANE_GEN_COLLECTION), arguments + QStringList{u"-o"_s, file});
    if (!gen.waitForFinished(120'000) || gen.exitStatus() != QProcess::NormalExit)
        return -1;
    return gen.exitCode();
}

void TestGenerator::sameArgumentsGiveTheCommittedBytes_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("encoding");
    // UTF-8 is what the generator writes when no encoding is given, so this row adds no arguments.
    QTest::newRow("utf-8") << u"data/collection-utf8.csv"_s << QStringList{};
    QTest::newRow("windows-1252") << u"data/collection-cp1252.csv"_s
                                  << QStringList{u"--encoding"_s, u"cp1252"_s};
}

void TestGenerator::sameArgumentsGiveTheCommittedBytes()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, encoding);
    const QString committed = QFINDTESTDATA(fixture);
    // QFINDTESTDATA gives an empty string when the file is not found. Stopping here names the
    // missing fixture instead of comparing against nothing.
    QVERIFY2(!committed.isEmpty(), qPrintable(fixture));
    QCOMPARE(generate(fixtureArguments + encoding, path(u"out.csv"_s)), 0);
    QCOMPARE(readFile(path(u"out.csv"_s)), readFile(committed));
}

void TestGenerator::windows1252HoldsTheSameRecords()
{
    const Read utf8 = readExchangeFile(QFINDTESTDATA("data/collection-utf8.csv"));
    const Read cp1252 = readExchangeFile(QFINDTESTDATA("data/collection-cp1252.csv"));
    // The 40 records asked for, plus the header record in front.
    QCOMPARE(utf8.records.size(), 41);
    QVERIFY(!utf8.windows1252);
    QVERIFY(cp1252.windows1252);
    QVERIFY(cp1252.issues.empty());
    QVERIFY(cp1252.records == utf8.records);
    // The fixture holds characters from both halves of the code page's upper range.
    QString all;
    for (const Record& r : utf8.records)
        all += r.SONGS.str() + r.CONTENTS.str() + r.TITLE.str();
    // The euro sign is byte 0x80 in Windows-1252, in the range where the code page departs from
    // Latin-1, while U+00E9 is 0xE9 in both. A reader that took the file for Latin-1 would get the
    // second right and the first wrong.
    QVERIFY(all.contains(u'\u20AC') && all.contains(u'\u00E9'));
}

void TestGenerator::recordsAreOnesTheProgramWrites_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The count read back includes the header record: 2000 entries give 2001, none give 1, and 300
    // without a header stay 300.
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("header");
    QTest::addColumn<double>("flagged");
    QTest::newRow("with header") << QStringList{u"--records"_s, u"2000"_s,      u"--seed"_s,
                                                u"11"_s,        u"--flagged"_s, u"0.25"_s}
                                 << 2001 << true << 0.25;
    QTest::newRow("without header, long stories")
        << QStringList{u"--records"_s, u"300"_s, u"--no-header"_s, u"--story-words"_s, u"2000"_s}
        << 300 << false << 0.0;
    QTest::newRow("no entries") << QStringList{u"--records"_s, u"0"_s} << 1 << true << 0.0;
}

void TestGenerator::recordsAreOnesTheProgramWrites()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, records);
    QFETCH(bool, header);
    QFETCH(double, flagged);
    QCOMPARE(generate(arguments, path(u"gen.csv"_s)), 0);
    const Read read = readExchangeFile(path(u"gen.csv"_s));
    QCOMPARE(read.records.size(), records);
    // The first issue ends the test with its line and field. Field name and reason are filled in
    // by one arg call, so a percent sign in the name is not taken for a placeholder.
    for (const auto& issue : read.issues)
        QFAIL(qPrintable(u"line %1, %2: %3"_s.arg(issue.line).arg(issue.fieldName, issue.reason)));

    Record cleared;
    cleared.CREATEDDATE = cleared.CHANGEDDATE = 72687;
    cleared.CREATEDTIME = cleared.CHANGEDTIME = 4320001;
    // A header record equals a cleared record with just these dates and times set. The comparison
    // must come out as header says, so without a header the first record has to differ from it.
    QCOMPARE(read.records.first() == cleared, header);
    int deleted = 0;
    // Skips the header record, whose blank title would fail the first check.
    for (qsizetype i = header ? 1 : 0; i < read.records.size(); ++i) {
        const Record& r = read.records[i];
        QVERIFY(!r.TITLE.isBlank());
        QVERIFY(r.GIVENTO.isBlank() && r.DATEGIVEN.isBlank() && r.LISTBYSTARS == 0);
        QVERIFY(r.CHANGEDDATE >= r.CREATEDDATE);
        // The keys are built again on a copy, from the same fields, and compared with those read
        // from the file. Building them in r itself would overwrite what is being checked.
        Record keyed = r;
        BUILDKEYS(keyed);
        QCOMPARE(r.TITLEKEY.str(), keyed.TITLEKEY.str());
        QCOMPARE(r.ARTISTKEY.str(), keyed.ARTISTKEY.str());
        deleted += r.DELETED != 0;
    }
    const int entries = records - (header ? 1 : 0);
    // The flags are drawn by chance, so the count may be off by 5 percent of the entries: with
    // 2000 entries at 0.25, anything from 400 to 600 passes. With no entries both sides are 0.
    QVERIFY(qAbs(deleted - flagged * entries) <= 0.05 * entries);
}

void TestGenerator::badArgumentsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("negative count") << QStringList{u"--records"_s, u"-1"_s};
    QTest::newRow("not a number") << QStringList{u"--seed"_s, u"x"_s};
    QTest::newRow("fraction above one") << QStringList{u"--flagged"_s, u"1.5"_s};
    QTest::newRow("unknown encoding") << QStringList{u"--encoding"_s, u"latin9"_s};
    QTest::newRow("unknown option") << QStringList{u"--colour"_s, u"red"_s};
}

void TestGenerator::badArgumentsAreRefused()
{
    QFETCH(QStringList, arguments);
    // Exit code 2 is the refusal. It differs from 0 for a file written and from the -1 that
    // generate returns for a crash.
    QCOMPARE(generate(arguments, path(u"gen.csv"_s)), 2);
}

QTEST_GUILESS_MAIN(TestGenerator)
#include "test_generator.moc"
