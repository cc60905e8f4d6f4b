// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built qdz binary as a user would.

#include "data/record.h"
#include "quirlane_version.h"
#include "runtime/current_error.h"
#include "runtime/keyed_file.h"
#include "support/collection_fixture.h"
#include "support/file_bytes.h"
#include "support/program_run.h"

#include <csignal>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

using support::readFile;
using support::writeFile;

using Run = support::ProgramRun;

// Runs the built command-line program in a child process and judges it from outside, by exit code,
// both output streams and the files left on disk. Each test writes its input into a temporary
// folder that init() renews, starts the program through this helper, and then reads the results
// back. The line builder and the sample made from it supply exchange files whose bytes are known
// in full, so an import followed by an export can be compared byte for byte. Two tests also use
// the program's own record and file classes, to hold a collection open or to look inside one.
Run qdz(const QStringList& arguments, const QString& workingDir = {},
        const std::function<void()>& inChild = {})
{
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    // The modifier runs in the child between fork and exec, so a limit or variable it sets reaches
    // the program and leaves the test process alone. Like the working directory, it has to be in
    // place before start().
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(QStringLiteral(QDZ_BINARY), arguments);
    return support::finishRun(process);
}

// Values 26 and 27 as a save builds them, so that an import keeps them.
QByteArray keys(const QByteArray& title, const QByteArray& publisher)
{
    // An untitled record has both keys empty even when a publisher is given, as the last sample
    // line does with "Nobody". With a title but no publisher, the first key is empty and the
    // second ends in empty brackets. For "Alpha" and "Acme" the pair is "Acme (Alpha)" and "Alpha
    // (Acme)".
    if (title.isEmpty())
        return "\"\",\"\"";
    return "\"" + (publisher.isEmpty() ? QByteArray() : publisher + " (" + title + ")") + "\",\"" +
           title + " (" + publisher + ")\"";
}

// One line of 31 values, the title, flag, category and publisher given.
QByteArray line(const QByteArray& title, int flag = 0, const QByteArray& category = {},
                const QByteArray& publisher = {}, const QByteArray& value = "0.00",
                const QByteArray& songs = {})
{
    // The position of each value matters: category and publisher are values 6 and 7, the amount is
    // 12, the flag 21, the two keys 26 and 27, and the songs text 31. Nothing is escaped here, so
    // a caller's text must not contain a double quote.
    return "\"" + title + "\",\"\",0.00,\"\",\"\",\"" + category + "\",\"" + publisher +
           "\",\"\",\"\",\"\",\"\"," + value + ",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"," +
           QByteArray::number(flag) + ",72687,4320001,72687,4320001," + keys(title, publisher) +
           ",0,\"\",\"\",\"" + songs + "\"\r\n";
}

// A header line, two live entries, one flagged and one without a title.
const QByteArray sample = line("") + line("Alpha", 0, "Horror", "Acme") +
                          line("Beta", 0, "Horror", "Dell") + line("Gamma", 1, "War", "Zenith") +
                          line("", 0, "Kids", "Nobody");

QStringList entries(const QString& dir)
{
    // Hidden files are listed too, so that a leftover work file with a leading dot would make a
    // comparison fail. Sorting by name gives a fixed order to compare with. Subfolders are left
    // out.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestQdz : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function, and again before each data row.
    void init();

    void usage_data();
    void usage();
    void importInfoExport();
    void defaultTargetNames();
    void badInput_data();
    void badInput();
    void failedImportLeavesNothingUnderTarget();
    void targetHeldOpenIsKept();
    void successReplacesExistingTarget();
    void amountBeyondSevenDigitsIsWarned();
    void importWarnsOfSpreadsheet_data();
    void importWarnsOfSpreadsheet();
    void importSheet();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }

    // Held by pointer so that init() can replace it; giving up the old object deletes that folder
    // and its contents.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestQdz::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// A malformed command line is expected to end with exit code 2 and a message on stderr, whereas
// help and version end with 0 and write to stdout. Failures while working on files use exit code 1
// and are covered in badInput_data().
void TestQdz::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("onStdout");
    QTest::addColumn<QString>("text");
    QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << true << u"Usage: qdz"_s;
    QTest::newRow("--version") << QStringList{u"--version"_s} << 0 << true
                               << QStringLiteral("qdz " QUIRLANE_VERSION "\n");
    QTest::newRow("no arguments") << QStringList{} << 2 << false << u"Usage: qdz"_s;
    QTest::newRow("unknown command")
        << QStringList{u"frobnicate"_s} << 2 << false << u"unknown command \"frobnicate\""_s;
    QTest::newRow("import without file")
        << QStringList{u"import"_s} << 2 << false << u"wrong number of arguments for import"_s;
    QTest::newRow("import-sheet with one file")
        << QStringList{u"import-sheet"_s, u"a.csv"_s} << 2 << false
        << u"wrong number of arguments for import-sheet"_s;
    QTest::newRow("import-sheet, unknown option")
        << QStringList{u"import-sheet"_s, u"a.csv"_s, u"b.qdz"_s, u"--fast"_s} << 2 << false
        << u"unknown option \"--fast\" for import-sheet"_s;
    QTest::newRow("info with two files") << QStringList{u"info"_s, u"a"_s, u"b"_s} << 2 << false
                                         << u"wrong number of arguments for info"_s;
}

void TestQdz::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(bool, onStdout);
    QFETCH(QString, text);
    const Run run = qdz(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Only the stream named by the row is searched, but a failure prints both, which shows text
    // that went to the wrong one.
    QVERIFY2((onStdout ? run.out : run.err).contains(text), qPrintable(run.out + run.err));
    if (onStdout)
        QVERIFY(run.err.isEmpty());
}

void TestQdz::importInfoExport()
{
    QVERIFY(writeFile(path(u"in.csv"_s), sample));
    Run run = qdz({u"import"_s, path(u"in.csv"_s), path(u"out.qdz"_s)});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(u"imported 5 records"_s), qPrintable(run.out));
    QVERIFY(run.err.isEmpty());

    run = qdz({u"info"_s, path(u"out.qdz"_s)});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // The first line is left out because it names a file in a temporary folder. Of the five sample
    // records, only Alpha and Beta count as live: the first is the header, Gamma is flagged and
    // the last has no title. Categories and publishers are counted over the live ones alone, so
    // Horror gives 1, Acme and Dell give 2, and War and Kids add nothing.
    QCOMPARE(lines.mid(1),
             (QStringList{u"records: 5"_s, u"live entries: 2"_s, u"flagged records: 1"_s,
                          u"header record: yes"_s, u"categories: 1"_s, u"publishers: 2"_s}));
    QVERIFY(lines.value(0).startsWith(u"file: "_s));

    run = qdz({u"export"_s, path(u"out.qdz"_s), path(u"back.csv"_s)});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(u"exported 5 records"_s), qPrintable(run.out));
    // The round trip must give back the very same bytes, including quoting, line ends and the
    // records that are not live. This depends on the sample's keys already having the form the
    // program builds.
    QCOMPARE(readFile(path(u"back.csv"_s)), sample);

    // Without its header line, the first entry takes the header's place.
    QVERIFY(writeFile(path(u"plain.csv"_s), line("Alpha", 0, "Horror", "Acme")));
    QCOMPARE(qdz({u"import"_s, path(u"plain.csv"_s), path(u"plain.qdz"_s)}).exitCode, 0);
    run = qdz({u"info"_s, path(u"plain.qdz"_s)});
    QVERIFY2(run.out.contains(u"header record: no\n"_s), qPrintable(run.out));
    // The record count is not in question here: the single entry sits in the first place, which is
    // not counted as live.
    QVERIFY(run.out.contains(u"live entries: 0\n"_s));
}

void TestQdz::defaultTargetNames()
{
    // The dot in the folder name checks that the extension is replaced in the file name only. A
    // target cut at the first dot of the whole path would land outside this folder.
    QVERIFY(QDir(dir_->path()).mkdir(u"lists.old"_s));
    QVERIFY(writeFile(path(u"lists.old/mine.csv"_s), sample));
    QCOMPARE(qdz({u"import"_s, u"lists.old/mine.csv"_s}, dir_->path()).exitCode, 0);
    QVERIFY(QFile::exists(path(u"lists.old/mine.QDZ"_s)));
    QCOMPARE(qdz({u"export"_s, u"lists.old/mine.QDZ"_s}, dir_->path()).exitCode, 0);
    // The default extensions are upper case, so this is a different file from the source mine.csv
    // where file names are case-sensitive.
    QCOMPARE(readFile(path(u"lists.old/mine.CSV"_s)), sample);
}

void TestQdz::badInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Names a target that must not exist afterwards. It is empty where the command has no target
    // or where the target is the source itself.
    QTest::addColumn<QString>("notCreated");
    QTest::newRow("import of a missing file")
        << QStringList{u"import"_s, u"missing.csv"_s, u"t.qdz"_s}
        << u"cannot read \"missing.csv\": File Not Found"_s << u"t.qdz"_s;
    QTest::newRow("import into a missing folder")
        << QStringList{u"import"_s, u"in.csv"_s, u"none/t.qdz"_s}
        << u"cannot create \"none/t.qdz\": Path Not Found"_s << u"none/t.qdz"_s;
    QTest::newRow("export of an exchange file")
        << QStringList{u"export"_s, u"in.csv"_s, u"t.csv"_s}
        << u"cannot read \"in.csv\": Invalid Record Declaration"_s << u"t.csv"_s;
    QTest::newRow("info on a missing file")
        << QStringList{u"info"_s, u"missing.qdz"_s}
        << u"cannot read \"missing.qdz\": File Not Found"_s << QString();
    // The leading "./" makes the two arguments differ as text while they name the same file, so
    // comparing the strings alone would not catch it.
    QTest::newRow("import onto its own source")
        << QStringList{u"import"_s, u"in.csv"_s, u"./in.csv"_s}
        << u"would replace the file it is made from"_s << QString();
}

void TestQdz::badInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(QString, notCreated);
    QVERIFY(writeFile(path(u"in.csv"_s), sample));
    const Run run = qdz(arguments, dir_->path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    if (!notCreated.isEmpty())
        QVERIFY(!QFile::exists(path(notCreated)));
    // The source must survive each failure unchanged, above all in the row that names it as its
    // own target. The listing after this also rules out stray work files under names the row does
    // not mention.
    QCOMPARE(readFile(path(u"in.csv"_s)), sample);
    QCOMPARE(entries(dir_->path()), QStringList{u"in.csv"_s});
}

void TestQdz::failedImportLeavesNothingUnderTarget()
{
    // Big enough that writing the collection runs into the size limit set below.
    QByteArray bytes;
    // Each line carries 3000 bytes of songs text, so 200 lines hold at least 600,000 bytes, well
    // over the limit of 256 * 1024 = 262,144 bytes.
    for (int i = 0; i < 200; ++i)
        bytes += line("Title " + QByteArray::number(i), 0, "Horror", "Acme", "1.00",
                      QByteArray(3000, 's'));
    QVERIFY(writeFile(path(u"in.csv"_s), bytes));
    const auto limited = [] {
        // By default this signal ends a process that exceeds its file size limit. Ignoring it,
        // which carries over exec, makes the write fail with an error instead, so the program gets
        // to report the failure and clean up.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(256) * 1024, rlim_t(256) * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
    };

    Run run = qdz({u"import"_s, u"in.csv"_s, u"new.qdz"_s}, dir_->path(), limited);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"qdz: cannot "_s) && run.err.contains(u"\"new.qdz\""_s),
             qPrintable(run.err));
    QCOMPARE(entries(dir_->path()), QStringList{u"in.csv"_s});

    // The second run repeats the failure with a target that already exists. Its old contents must
    // stay, which means the new collection may not be written straight over it.
    QVERIFY(writeFile(path(u"old.qdz"_s), "kept as it was"));
    run = qdz({u"import"_s, u"in.csv"_s, u"old.qdz"_s}, dir_->path(), limited);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(readFile(path(u"old.qdz"_s)), QByteArray("kept as it was"));
    QCOMPARE(entries(dir_->path()), (QStringList{u"in.csv"_s, u"old.qdz"_s}));
}

void TestQdz::targetHeldOpenIsKept()
{
    QVERIFY(writeFile(path(u"in.csv"_s), sample));
    QCOMPARE(qdz({u"import"_s, path(u"in.csv"_s), path(u"held.qdz"_s)}).exitCode, 0);
    const QByteArray before = readFile(path(u"held.qdz"_s));

    // The file object is given this record at construction, so the record is declared first and is
    // destroyed last.
    Record mov;
    rt::KeyedFile held(collectionLayout(), mov);
    held.setName(path(u"held.qdz"_s));
    QVERIFY(held.open(rt::defaultOpenMode));
    // The lock has to be met by another process, and the program run here is one. The collection
    // stays open in the test until after this run has been refused.
    const Run run = qdz({u"import"_s, path(u"in.csv"_s), path(u"held.qdz"_s)});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"File Is Already Locked"_s), qPrintable(run.err));
    QVERIFY(held.close());
    // The bytes are read after closing and compared with those taken before opening, so neither
    // the refused import nor holding the file open may have altered it.
    QCOMPARE(readFile(path(u"held.qdz"_s)), before);
    QCOMPARE(entries(dir_->path()), (QStringList{u"held.qdz"_s, u"in.csv"_s}));

    // Exporting it while it is held works: the export only reads.
    QVERIFY(held.open(rt::defaultOpenMode));
    QCOMPARE(qdz({u"export"_s, path(u"held.qdz"_s), path(u"out.csv"_s)}).exitCode, 0);
    QCOMPARE(readFile(path(u"out.csv"_s)), sample);
}

void TestQdz::successReplacesExistingTarget()
{
    QVERIFY(writeFile(path(u"in.csv"_s), sample));
    // Both targets start with contents that are not valid in their format, so a successful run
    // must replace them whole without trying to read or extend them.
    QVERIFY(writeFile(path(u"t.qdz"_s), "not a collection"));
    QVERIFY(writeFile(path(u"t.csv"_s), "old lines"));
    QCOMPARE(qdz({u"import"_s, path(u"in.csv"_s), path(u"t.qdz"_s)}).exitCode, 0);
    const Run run = qdz({u"info"_s, path(u"t.qdz"_s)});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(u"records: 5\n"_s), qPrintable(run.out));
    QCOMPARE(qdz({u"export"_s, path(u"t.qdz"_s), path(u"t.csv"_s)}).exitCode, 0);
    QCOMPARE(readFile(path(u"t.csv"_s)), sample);
}

void TestQdz::amountBeyondSevenDigitsIsWarned()
{
    QVERIFY(writeFile(path(u"in.csv"_s), line("Fine") + line("Dear", 0, {}, {}, "123456.78")));
    const Run run = qdz({u"import"_s, path(u"in.csv"_s), path(u"t.qdz"_s)});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(u"warning: "_s) && run.err.contains(u" line 2: VALUE"_s) &&
                 run.err.contains(u"123456.78"_s),
             qPrintable(run.err));
    QVERIFY(run.out.contains(u"imported 2 records"_s));
}

void TestQdz::importWarnsOfSpreadsheet_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    const QString start = u"This file does not look like a Quirlane exchange file: "_s;
    QTest::newRow("header line") << QByteArray("Title,Series,Issue,Publisher\r\nA,B,1,C\r\n")
                                 << start + u"line 1 has 4 values, not 31."_s;
    QTest::newRow("short line") << line("") + line("Alpha").left(30) + "\r\n"
                                << start + u"line 2 has 8 values, not 31."_s;
}

void TestQdz::importWarnsOfSpreadsheet()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QVERIFY(writeFile(path(u"in.csv"_s), bytes));
    // Scripts keep working: the warning, then the import as it always was.
    Run run = qdz({u"import"_s, path(u"in.csv"_s), path(u"out.qdz"_s)});
    QCOMPARE(run.exitCode, 0);
    // The whole of stderr is compared, so there may be one warning and nothing else. Passing both
    // texts to a single arg() call fills the two places in one pass, so a percent sign in the path
    // cannot be taken for a place marker.
    QCOMPARE(run.err, u"qdz: warning: \"%1\": %2 To import it as a spreadsheet, use qdz "
                      "import-sheet.\n"_s.arg(path(u"in.csv"_s), problem));
    QVERIFY(QFile::exists(path(u"out.qdz"_s)));

    run = qdz({u"import"_s, path(u"in.csv"_s), path(u"strict.qdz"_s), u"--strict"_s});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, u"qdz: refused \"%1\" (--strict): %2\n"_s.arg(path(u"in.csv"_s), problem));
    // The file strict.qdz is missing from the list: with --strict the same problem stops the
    // import before anything is left under the target's name. The out.qdz of the first run
    // remains.
    QCOMPARE(entries(dir_->path()), (QStringList{u"in.csv"_s, u"out.qdz"_s}));

    // An exchange file passes --strict without a word.
    QVERIFY(writeFile(path(u"good.csv"_s), sample));
    // Here the option stands before the file names and above it stood after them; both positions
    // must work.
    run = qdz({u"import"_s, u"--strict"_s, path(u"good.csv"_s), path(u"good.qdz"_s)});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
}

void TestQdz::importSheet()
{
    // The path is converted before the fork, so the child has only to set the variable. Pointing
    // the configuration folder into the temporary one keeps the user's own settings out of the
    // result.
    const QByteArray config = dir_->filePath(u"config"_s).toLocal8Bit();
    // The child between fork and exec runs one thread.
    const auto isolated = [config] {
        setenv("XDG_CONFIG_HOME", config.constData(), 1); // NOLINT(concurrency-mt-unsafe)
    };
    QVERIFY(writeFile(path(u"sheet.csv"_s), "Title;Publisher;Spent;Bought\r\n"
                                            "Alpha;Acme;1.234,50;03/07/2001\r\n"
                                            ";Dell;1;\r\n"
                                            "Beta;;2;someday\r\n"));
    Run run = qdz({u"import-sheet"_s, path(u"sheet.csv"_s), path(u"c.qdz"_s), u"--map"_s,
                   u"Spent=Buy Price"_s},
                  {}, isolated);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, u"imported 2 rows into \"%1\", 1 skipped\n"_s.arg(path(u"c.qdz"_s)));
    QCOMPARE(run.err, u"qdz: \"%1\" line 3: skipped: no title\n"
                      "qdz: warning: \"%1\" line 4, Bought \"someday\": not a date; kept as "
                      "written\n"_s.arg(path(u"sheet.csv"_s)));
    QList<Record> records = support::readCollection(path(u"c.qdz"_s));
    // Two rows were imported, and the new collection has a header record in front of them, so
    // Alpha is record 1.
    QCOMPARE(records.size(), 3);
    // "1.234,50" is read as 1234.50, which is 123450 cents. It gets into this field only because
    // of --map, as the append below shows.
    QCOMPARE(records[1].BUYPRICE.cents(), qint64(123450));
    QCOMPARE(records[1].TITLEKEY.str(), u"Alpha (Acme)"_s);
    // "03/07/2001" is read month first, as 7 March, and stored as a day number in text form.
    QCOMPARE(records[1].LENDDATE.str(), QString::number(rt::dayNumber(QDate(2001, 3, 7))));

    // Appended after the entries there are; a bad map writes nothing.
    run = qdz({u"import-sheet"_s, path(u"sheet.csv"_s), path(u"c.qdz"_s), u"--append"_s}, {},
              isolated);
    QCOMPARE(run.exitCode, 0);
    // The one empty title is the header, so appending adds no second header. Rows already present
    // are added again and not merged.
    QCOMPARE(support::titlesIn(path(u"c.qdz"_s)),
             (QStringList{QString(), u"Alpha"_s, u"Beta"_s, u"Alpha"_s, u"Beta"_s}));
    // Record 3 is the second Alpha. Without --map the "Spent" column goes to no field, so the
    // price stays 0, which also shows that the earlier mapping was not remembered.
    QCOMPARE(support::readCollection(path(u"c.qdz"_s)).at(3).BUYPRICE.cents(), qint64(0));
    run = qdz({u"import-sheet"_s, path(u"sheet.csv"_s), path(u"c.qdz"_s), u"--append"_s, u"--map"_s,
               u"Spent=Colour"_s},
              {}, isolated);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, u"qdz: nothing imported from \"%1\": no field is called \"Colour\"\n"_s.arg(
                          path(u"sheet.csv"_s)));
    QCOMPARE(support::titlesIn(path(u"c.qdz"_s)).size(), 5);
}

QTEST_GUILESS_MAIN(TestQdz)
#include "test_qdz.moc"
