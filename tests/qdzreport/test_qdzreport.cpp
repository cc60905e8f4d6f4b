// SPDX-License-Identifier: GPL-3.0-or-later
// Runs `qdz report` as a user would, on collections made through the record store.

#include "data/collection.h"
#include "data/record.h"
#include "runtime/current_error.h"
#include "runtime/keyed_file.h"
#include "support/file_bytes.h"
#include "support/pdf_pages.h"
#include "support/program_run.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Run = support::ProgramRun;

// Starts the qdz binary as a child process and judges it from outside: by its exit code, the text
// it writes and the pages of the PDF it leaves. The test functions share one temporary folder,
// where initTestCase makes the 60-entry c.qdz that the rows of printed and refused count on.
// Functions ending in _data supply rows of arguments, and the function of the same name runs once
// per row. Files stay in the folder between runs, so the tests remove, or keep apart by name, what
// an earlier run may have left.
class TestQdzReport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;

    // Builds the name and creates nothing, so a path in a folder that does not exist can be asked
    // for too, as the rows with none.qdz and none/out.pdf do.
    QString path(const QString& name) const { return dir_.filePath(name); }

    // The program's settings live under this run's own configuration folder.
    Run qdz(const QStringList& arguments)
    {
        QProcess process;
        // setProcessEnvironment replaces the child's whole environment, so the two settings are
        // added to a copy of this one; the binary keeps the other variables it may need to start.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        // Lets the child start without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QDZ_BINARY), arguments);
        // The process is a local, and destroying a QProcess that still runs kills it, so the
        // result has to be collected before returning.
        return support::finishRun(process);
    }

    // Entries are titled from "Title 000" up, and value is in cents. A failed QVERIFY leaves this
    // function but not its caller; the failure is still recorded against the running test.
    void makeCollection(const QString& file, int entries, qint64 value = 0)
    {
        // The keyed file is bound to this buffer, and add takes its record from there. Declared
        // first, the buffer also outlives the file that refers to it.
        Record buffer;
        rt::KeyedFile keyed(collectionLayout(), buffer);
        keyed.setName(file);
        QVERIFY(createCollection(keyed));
        QVERIFY(keyed.open());
        QVERIFY(keyed.begin());
        for (int i = 0; i < entries; ++i) {
            stampNew(buffer);
            // Three digits with leading zeros make text order agree with number order: 7 gives
            // "Title 007", which sorts before "Title 010". The custom report's range of titles in
            // printed_data relies on this.
            buffer.TITLE = QStringLiteral("Title %1").arg(i, 3, 10, QLatin1Char('0'));
            buffer.VALUE = *rt::Decimal::fromCents(value);
            // Comes after the title and value are set and before add, so that the keys belong to
            // the entry about to be stored.
            BUILDKEYS(buffer);
            QVERIFY(keyed.add());
        }
        QVERIFY(keyed.commit());
        QVERIFY(keyed.close());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // The default value of 0 matters as much as the count: the refused row for short-value
        // expects that no entry of this file passes the filter.
        makeCollection(path(QStringLiteral("c.qdz")), 60);
    }

    void list()
    {
        const Run run = qdz({QStringLiteral("report"), QStringLiteral("--list")});
        QCOMPARE(run.exitCode, 0);
        // Empty parts are dropped, so the line end after the last report does not count as a 25th
        // line.
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 24);
        QVERIFY(lines.first().startsWith(QStringLiteral("short-title")));
        QVERIFY(lines.first().endsWith(QStringLiteral("Print Sorted by Comic - Short Report")));
        // The spaces are part of the check: names are padded so that captions start after 19
        // characters, here 10 for the name and 9 blanks, and 6 and 13 for custom.
        QVERIFY(run.out.contains(QStringLiteral("title-list         Print Comic List")));
        QVERIFY(run.out.contains(QStringLiteral("custom             Custom Report")));
        QVERIFY(run.out.contains(
            QStringLiteral("labels-5160        Print Address Labels (1\" x 2.63\")")));

        // The captions of the program's settings file.
        QDir().mkpath(path(QStringLiteral("config/Quirlane")));
        // The folder matches the XDG_CONFIG_HOME that qdz() hands to the child, so the next run
        // finds these settings.
        QFile settings(path(QStringLiteral("config/Quirlane/Quirlane.ini")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[field1]\r\nf1=Book\r\n");
        // Closing writes out what QFile still buffers; the child must find the full text when it
        // starts.
        settings.close();
        const Run renamed = qdz({QStringLiteral("report"), QStringLiteral("--list")});
        // The caption given for f1 takes the place of the word Comic, so "Print Comic List" from
        // the first run is now "Print Book List".
        QVERIFY(renamed.out.contains(QStringLiteral("Print Book List")));
        // The later tests use the same configuration folder and name the field "Comic", which they
        // could not do with this caption still in force.
        QFile::remove(settings.fileName());
    }

    // The first argument is the report's name and the rest are its options; printed puts the two
    // file names between them.
    void printed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("pages");
        // 26 titles a page in the title list, 33 in the short report.
        QTest::newRow("all pages") << QStringList{QStringLiteral("title-list")} << 3;
        // The title list fills three pages with 26, 26 and 8 entries; starting from page 2 leaves
        // two. The report is named here by its other name, in capitals.
        QTest::newRow("procedure name")
            << QStringList{QStringLiteral("PRINTTITLELIST"), QStringLiteral("--from"),
                           QStringLiteral("2")}
            << 2;
        // At 33 titles a page the 60 entries take two pages, 33 and 27, and the range picks the
        // second alone.
        QTest::newRow("one page") << QStringList{QStringLiteral("short-title"),
                                                 QStringLiteral("--from"), QStringLiteral("2"),
                                                 QStringLiteral("--to"), QStringLiteral("2")}
                                  << 1;
        QTest::newRow("full") << QStringList{QStringLiteral("full"), QStringLiteral("--to"),
                                             QStringLiteral("4")}
                              << 4;
        // 30 address labels a sheet; 29 cells left empty push 60 entries onto a third.
        QTest::newRow("labels") << QStringList{QStringLiteral("labels-5160")} << 2;
        // 29 empty cells and 60 labels make 89 cells: one label on the first sheet, 30 on the
        // second and 29 on the third.
        QTest::newRow("labels, a sheet partly used")
            << QStringList{QStringLiteral("labels-5160"), QStringLiteral("--skip"),
                           QStringLiteral("29")}
            << 3;
        // The 60 entries have no series: one group, the figures after it.
        QTest::newRow("summary") << QStringList{QStringLiteral("summary"), QStringLiteral("--by"),
                                                QStringLiteral("series")}
                                 << 1;
        // The low bound is written in small letters on purpose. In plain character order "t" comes
        // after "T", so the range would be empty and the run would fail; the row passes only if
        // case is ignored.
        QTest::newRow("custom, a range")
            << QStringList{QStringLiteral("custom"),      QStringLiteral("--fields"),
                           QStringLiteral("Comic,Story"), QStringLiteral("--sort"),
                           QStringLiteral("Comic"),       QStringLiteral("--low"),
                           QStringLiteral("title 050"),   QStringLiteral("--high"),
                           QStringLiteral("Title 059")}
            << 1;
    }

    void printed()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, pages);
        const QString pdf = path(QStringLiteral("out.pdf"));
        // Without this, a run that wrote nothing could pass on the PDF of the row before.
        QFile::remove(pdf);
        QStringList all{QStringLiteral("report"), arguments.first(), path(QStringLiteral("c.qdz")),
                        pdf};
        all += arguments.mid(1);
        const Run run = qdz(all);
        QCOMPARE(run.exitCode, 0);
        // The pages are counted in the file itself, and the next check holds the program's own
        // message to the same number. That message says "pages" for one page too.
        QCOMPARE(pdfPages(pdf), pages);
        QVERIFY(run.out.contains(QStringLiteral("on %1 pages").arg(pages)));
    }

    void printsWhatTheWindowPrints_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("title list") << QStringList{QStringLiteral("title-list")};
        QTest::newRow("full") << QStringList{QStringLiteral("full")};
        QTest::newRow("value") << QStringList{QStringLiteral("short-value")};
        QTest::newRow("by category") << QStringList{QStringLiteral("short-category")};
        // Sorts by a field that is not among those printed.
        QTest::newRow("custom by category") << QStringList{
            QStringLiteral("custom"), QStringLiteral("--fields"), QStringLiteral("Comic,Value"),
            QStringLiteral("--sort"), QStringLiteral("Category")};
        QTest::newRow("labels") << QStringList{QStringLiteral("labels-5160")};
    }

    // A file imported and never opened in the window still holds what the
    // open's purge removes: superseded versions and a record with a blank
    // title. The window lists, and so prints, only the live entry.
    void printsWhatTheWindowPrints()
    {
        QFETCH(QStringList, arguments);
        const QString file = path(QStringLiteral("never-opened.qdz"));
        // Made for the first row and used again by the others, which is sound because the end of
        // this function checks that a run leaves the bytes as they were.
        if (!QFile::exists(file)) {
            Record buffer;
            rt::KeyedFile keyed(collectionLayout(), buffer);
            keyed.setName(file);
            QVERIFY(createCollection(keyed));
            QVERIFY(keyed.open());
            // The QVERIFY inside returns from the lambda, not from the test. The category and
            // publisher are the same for the four records, so they differ in title, value and
            // deleted mark.
            const auto add = [&](const QString& title, qint64 value, quint8 deleted) {
                stampNew(buffer);
                buffer.TITLE = title;
                buffer.CATEGORY = QStringLiteral("Superhero");
                buffer.ARTIST = QStringLiteral("Marvel");
                buffer.VALUE = *rt::Decimal::fromCents(value);
                buffer.DELETED = deleted;
                BUILDKEYS(buffer);
                QVERIFY(keyed.add());
            };
            add(QStringLiteral("Avengers"), 700, 1); // superseded by the next
            // The one record with both a title and a deleted mark of 0, and so the single entry
            // that info and the report must count.
            add(QStringLiteral("Avengers"), 1000, 0);
            add(QString(), 50000, 0);
            add(QStringLiteral("Avengers (pending)"), 900, 1);
            QVERIFY(keyed.close());
        }
        // Read before both runs, so the comparison at the end covers info as well as report.
        const QByteArray before = support::readFile(file);
        const Run info = qdz({QStringLiteral("info"), file});
        // The line end belongs to the text looked for; without it a count of 10 or more would
        // match too.
        QVERIFY2(info.out.contains(QStringLiteral("live entries: 1\n")), qPrintable(info.out));

        const QString pdf = path(QStringLiteral("window.pdf"));
        QStringList all{QStringLiteral("report"), arguments.first(), file, pdf};
        all += arguments.mid(1);
        const Run run = qdz(all);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(QStringLiteral("printed 1 entries on 1 pages")),
                 qPrintable(run.out));
        // Leaving out the dead records must happen while reading: a report that purged the file
        // first would print the same page but change these bytes.
        QCOMPARE(support::readFile(file), before);
    }

    // Exit code 2 marks a command line that is wrong in itself, and 1 a well-formed request that
    // cannot be carried out with these files. The message is a part of the error text, not the
    // whole. Unlike the rows of printed, these hold the full argument list after "report".
    void refused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString c = path(QStringLiteral("c.qdz"));
        const QString pdf = path(QStringLiteral("refused.pdf"));
        QTest::newRow("nothing passes the filter")
            << QStringList{QStringLiteral("short-value"), c, pdf} << 1
            << "No entry passes the report's filter";
        // The title list of 60 entries ends at page 3.
        QTest::newRow("range beyond the pages")
            << QStringList{QStringLiteral("title-list"), c, pdf, QStringLiteral("--from"),
                           QStringLiteral("9")}
            << 1 << "No page of the report lies in the range";
        QTest::newRow("missing collection")
            << QStringList{QStringLiteral("full"), path(QStringLiteral("none.qdz")), pdf} << 1
            << "File Not Found";
        // refused() writes plain.txt before it starts the program.
        QTest::newRow("not a collection")
            << QStringList{QStringLiteral("full"), path(QStringLiteral("plain.txt")), pdf} << 1
            << "cannot open";
        QTest::newRow("the collection as target")
            << QStringList{QStringLiteral("full"), c, c} << 1 << "would replace";
        QTest::newRow("unknown report")
            << QStringList{QStringLiteral("short-nothing"), c, pdf} << 2 << "no report is named";
        QTest::newRow("option it does not take")
            << QStringList{QStringLiteral("full"), c, pdf, QStringLiteral("--skip"),
                           QStringLiteral("3")}
            << 2 << "takes no option";
        QTest::newRow("page number") << QStringList{QStringLiteral("full"), c, pdf,
                                                    QStringLiteral("--from"), QStringLiteral("x")}
                                     << 2 << "--from needs a page number";
        QTest::newRow("reversed range") << QStringList{QStringLiteral("full"),
                                                       c,
                                                       pdf,
                                                       QStringLiteral("--from"),
                                                       QStringLiteral("3"),
                                                       QStringLiteral("--to"),
                                                       QStringLiteral("2")}
                                        << 2 << "lies after";
        QTest::newRow("folder missing")
            << QStringList{QStringLiteral("full"), c, path(QStringLiteral("none/out.pdf"))} << 1
            << "could not be written";
        // A sheet has 30 labels, so 29 is the most that can be skipped with a cell still left to
        // print on.
        QTest::newRow("labels, skip a whole sheet")
            << QStringList{QStringLiteral("labels-5160"), c, pdf, QStringLiteral("--skip"),
                           QStringLiteral("30")}
            << 2 << "--skip takes a number of labels from 0 to 29";
        QTest::newRow("labels, skip no number")
            << QStringList{QStringLiteral("labels-5167"), c, pdf, QStringLiteral("--skip")} << 2
            << "--skip needs";
        QTest::newRow("labels, another option")
            << QStringList{QStringLiteral("labels-5066"), c, pdf, QStringLiteral("--fields"),
                           QStringLiteral("x")}
            << 2 << "take only";
        // Comic is a valid field, so the message has to pick out the second name of the list.
        QTest::newRow("custom, no field of that caption")
            << QStringList{QStringLiteral("custom"),
                           c,
                           pdf,
                           QStringLiteral("--fields"),
                           QStringLiteral("Comic,Nothing"),
                           QStringLiteral("--sort"),
                           QStringLiteral("Comic")}
            << 2 << "\"Nothing\" is no field of the custom report";
        QTest::newRow("custom, no sort")
            << QStringList{QStringLiteral("custom"), c, pdf, QStringLiteral("--fields"),
                           QStringLiteral("Comic")}
            << 2 << "Give the field to sort by with --sort";
        QTest::newRow("custom, sort by the buy price")
            << QStringList{QStringLiteral("custom"), c, pdf, QStringLiteral("--sort"),
                           QStringLiteral("Buy Price")}
            << 2 << "cannot be sorted by \"Buy Price\"";
        // The titles begin with "T", which sorts before "u" whether or not case counts, so the
        // range is empty.
        QTest::newRow("custom, nothing in the range") << QStringList{QStringLiteral("custom"),
                                                                     c,
                                                                     pdf,
                                                                     QStringLiteral("--sort"),
                                                                     QStringLiteral("Comic"),
                                                                     QStringLiteral("--low"),
                                                                     QStringLiteral("u")}
                                                      << 1 << "No entry passes the report's filter";
        QTest::newRow("summary, grouped by another field")
            << QStringList{QStringLiteral("summary"), c, pdf, QStringLiteral("--by"),
                           QStringLiteral("title")}
            << 2 << "--by takes category, publisher or series";
        QTest::newRow("too few arguments")
            << QStringList{QStringLiteral("full"), c} << 2 << "needs a report name";
    }

    void refused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFile plain(path(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("not a collection file\n");
        plain.close();
        // Must be the same name that refused_data passes as the target. No other test writes it,
        // so finding it means that a refused run did.
        const QString pdf = path(QStringLiteral("refused.pdf"));
        const Run run = qdz(QStringList{QStringLiteral("report")} + arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFile::exists(pdf));
        // No half-written file is left beside the target either.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).filter(u".part").size(),
                 0);
        // Guards above all the row that gives the collection as its own target.
        QVERIFY(QFile::exists(path(QStringLiteral("c.qdz"))));
    }
};

// The test needs only a core application, as the reports are laid out in the child process.
QTEST_GUILESS_MAIN(TestQdzReport)
#include "test_qdzreport.moc"
