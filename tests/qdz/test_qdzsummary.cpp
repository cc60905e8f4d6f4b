// SPDX-License-Identifier: GPL-3.0-or-later
// Runs `qdz summary` as a user would, on the collection whose sums are known.

#include "runtime/values.h"
#include "support/program_run.h"
#include "support/summary_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs the summary command on a collection with known contents and compares its text and CSV
// output with fixed figures. The collection is built once before the first test and then only
// read, so the tests share it and do not depend on their order. Settings are the other shared
// state: a test may write a settings file into the run's own configuration folder, and it is
// deleted after each test so that the next one sees the default captions.
class TestQdzSummary : public QObject
{
    Q_OBJECT

private:
    // Lasts as long as the test object, so the collection and the configuration folder in it serve
    // all the tests. It goes, with its contents, when that object is destroyed.
    QTemporaryDir dir_;
    QString collection_;

    QString path(const QString& name) const { return dir_.filePath(name); }

    // The program's settings live under this run's own configuration folder.
    support::ProgramRun qdz(const QStringList& arguments)
    {
        QProcess process;
        // An environment given to QProcess replaces the inherited one, so the system's is copied
        // first and just the one variable is overridden.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_s, path(u"config"_s));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QDZ_BINARY), arguments);
        return support::finishRun(process);
    }

    void writeSettings(const QByteArray& text)
    {
        QDir().mkpath(path(u"config/Quirlane"_s));
        // The file is closed when this function returns, so the text is on disk before the program
        // is started. Earlier settings are truncated away.
        QFile settings(path(u"config/Quirlane/Quirlane.ini"_s));
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(text);
    }

    // The cells of a table line, columns two or more blanks apart.
    static QStringList cells(const QString& line)
    {
        // Single blanks do not split, which keeps captions such as "Worth less Paid:" in one cell
        // while the width of the padding does not matter.
        return line.split(QRegularExpression(u"\\s{2,}"_s));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        collection_ = path(u"summary.qdz"_s);
        support::makeCollection(collection_, support::summaryFixture());
    }

    // Qt Test calls this after each test function and each data row. When there was no settings
    // file the removal simply fails, and the result is ignored.
    void cleanup() { QFile::remove(path(u"config/Quirlane/Quirlane.ini"_s)); }

    void figuresOfTheWhole()
    {
        const support::ProgramRun run = qdz({u"summary"_s, collection_});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());
        const QString newest = rt::formatDatePicture(80000);
        // The difference is 200,002.49 - 200,013.48 = -10.99, with the minus sign in front of the
        // currency sign. The empty last element is what split() leaves after the final line end,
        // so the output must end with exactly one.
        QCOMPARE(run.out.split(u'\n'), (QStringList{u"Entries:                5"_s,
                                                    u"Total Value:            $200,002.49"_s,
                                                    u"Total Buy Price:        $200,013.48"_s,
                                                    u"Value less Buy Price:   -$10.99"_s,
                                                    u"Entries without Value:  1"_s,
                                                    u"Oldest Buy Date:        02/03/1950"_s,
                                                    u"Newest Buy Date:        "_s + newest,
                                                    {}}));
    }

    void groupsUnderRenamedCaptions()
    {
        // Each section renames one field: publisher, value, buy price and buy date. The new names
        // must also appear inside composed captions such as "Worth less Paid", while --by still
        // takes the fixed word "publisher".
        writeSettings("[field3]\r\nf3=House\r\n[field8]\r\nf8=Worth\r\n[field14]\r\nf14=Paid\r\n"
                      "[field16]\r\nf16=Bought\r\n");
        const support::ProgramRun run = qdz({u"summary"_s, collection_, u"--by"_s, u"publisher"_s});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split(u'\n');
        // The 14 parts are seven lines of figures, a blank line, the table's heading, four
        // publishers and the empty part after the last line end.
        QCOMPARE(lines.size(), 14);
        QCOMPARE(cells(lines[1]), (QStringList{u"Total Worth:"_s, u"$200,002.49"_s}));
        QCOMPARE(cells(lines[3]), (QStringList{u"Worth less Paid:"_s, u"-$10.99"_s}));
        QCOMPARE(cells(lines[4]), (QStringList{u"Entries without Worth:"_s, u"1"_s}));
        QCOMPARE(cells(lines[5]), (QStringList{u"Oldest Bought:"_s, u"02/03/1950"_s}));
        QVERIFY(lines[7].isEmpty());
        QCOMPARE(cells(lines[8]),
                 (QStringList{u"House"_s, u"Entries"_s, u"Worth"_s, u"Paid"_s, u"Share"_s}));
        // The rows are in order of name. The share is the group's part of the total value:
        // 99,999.99 of 200,002.49 is 49.999 percent and shows as 50.0%, while Warp's 2.50 rounds
        // down to 0.0%.
        QCOMPARE(cells(lines[9]),
                 (QStringList{u"DC"_s, u"1"_s, u"$99,999.99"_s, u"$0.00"_s, u"50.0%"_s}));
        QCOMPARE(cells(lines[10]),
                 (QStringList{u"Harvey"_s, u"1"_s, u"$0.00"_s, u"$12.50"_s, u"0.0%"_s}));
        QCOMPARE(cells(lines[11]), (QStringList{u"Marvel"_s, u"2"_s, u"$100,000.00"_s,
                                                u"$199,999.98"_s, u"50.0%"_s}));
        QCOMPARE(cells(lines[12]),
                 (QStringList{u"Warp"_s, u"1"_s, u"$2.50"_s, u"$1.00"_s, u"0.0%"_s}));
    }

    // The CSV form drops the currency sign, the separators between thousands and the percent sign,
    // so its figures contain no commas and need no quotes. In the category row "Superhero" and
    // "superhero" stay separate groups, because names are compared with their case, and entries
    // without a category get a line of their own.
    void csv_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the whole") << QStringList{}
                                   << u"Figure,Value\n"
                                      "Entries,5\n"
                                      "Total Value,200002.49\n"
                                      "Total Buy Price,200013.48\n"
                                      "Value less Buy Price,-10.99\n"
                                      "Entries without Value,1\n"
                                      "Oldest Buy Date,02/03/1950\n"
                                      "Newest Buy Date,"_s +
                                          rt::formatDatePicture(80000) + u'\n';
        // Blank and renamed captions apart, the rows as the table gives them.
        QTest::newRow("by category, most value first")
            << QStringList{u"--by"_s, u"category"_s, u"--sort"_s, u"value"_s, u"--descending"_s}
            << u"Category,Entries,Value,Buy Price,Share\n"
               "Superhero,2,199999.98,99999.99,100.0\n"
               "superhero,1,2.50,1.00,0.0\n"
               "(no Category),1,0.01,99999.99,0.0\n"
               "Kids,1,0.00,12.50,0.0\n"_s;
        // This row gives --sort before --by, so their order must not matter. The two series with
        // one entry each are tied, and the one without a name is expected first. The values add up
        // to the total: 0.00 + 0.01 + 200002.48 = 200002.49.
        QTest::newRow("by series, fewest entries first")
            << QStringList{u"--sort"_s, u"entries"_s, u"--by"_s, u"series"_s}
            << u"Series,Entries,Value,Buy Price,Share\n"
               "(no Series),1,0.00,12.50,0.0\n"
               "Tomb,1,0.01,99999.99,0.0\n"
               "Main,3,200002.48,100000.99,100.0\n"_s;
    }

    void csv()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, expected);
        const support::ProgramRun run =
            qdz(QStringList{u"summary"_s, collection_, u"--csv"_s} + options);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, expected);
    }

    void csvQuotesNames()
    {
        // A separate collection is made, so the shared one keeps its known sums.
        const QString file = path(u"quoted.qdz"_s);
        support::makeCollection(
            file, {support::summaryEntry(u"One"_s, u"Crime, \"hard\""_s, {}, {}, 100, 0)});
        const support::ProgramRun run =
            qdz({u"summary"_s, file, u"--csv"_s, u"--by"_s, u"category"_s});
        // The name holds both a comma and quotes, so it is wrapped in quotes and its own are
        // doubled. The value 100 is in cents and prints as 1.00, and a single entry has the whole
        // share. If the line were missing, value(1) would give an empty string and the comparison
        // would fail normally.
        QCOMPARE(run.out.split(u'\n').value(1), u"\"Crime, \"\"hard\"\"\",1,1.00,0.00,100.0"_s);
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no collection") << QStringList{} << 2 << u"wrong number of arguments"_s;
        QTest::newRow("missing collection")
            << QStringList{path(u"none.qdz"_s)} << 1 << u"cannot read"_s;
        // The program's own binary serves as a file that surely exists and can be read but is no
        // collection, which sets this case apart from the missing file above.
        QTest::newRow("not a collection")
            << QStringList{QStringLiteral(QDZ_BINARY)} << 1 << u"not a Quirlane collection"_s;
        // No test creates c.qdz. Exit code 2 with a message about the option therefore shows that
        // the options are checked before the collection is opened; otherwise the run would end
        // with 1 and "cannot read".
        QTest::newRow("grouped by another field")
            << QStringList{u"c.qdz"_s, u"--by"_s, u"artist"_s} << 2
            << u"--by takes category, publisher or series"_s;
        QTest::newRow("sorted by nothing")
            << QStringList{u"c.qdz"_s, u"--sort"_s} << 2 << u"--sort takes name, entries"_s;
        QTest::newRow("an option it does not take")
            << QStringList{u"c.qdz"_s, u"--from"_s, u"2"_s} << 2 << u"no option \"--from\""_s;
    }

    void refused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const support::ProgramRun run = qdz(QStringList{u"summary"_s} + arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // A refused run must not print part of a summary, since a script reading stdout could take
        // it for a result.
        QVERIFY(run.out.isEmpty());
    }

    void namedInTheHelp()
    {
        const support::ProgramRun run = qdz({u"--help"_s});
        // The leading blanks are part of the comparison, but text may follow after "[--csv]" on
        // the same line.
        QVERIFY(run.out.contains(u"  summary IN.qdz [--by category|publisher|series] [--csv]"_s));
    }
};

QTEST_GUILESS_MAIN(TestQdzSummary)
#include "test_qdzsummary.moc"
