// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: what it reads, --help and --version answered
// without a display, and a named collection opened as File > Open opens it.

#include "app/command_line.h"
#include "app/pelquin.h"
#include "data/collection.h"
#include "quirlane_version.h"
#include "runtime/settings_file.h"
#include "support/collection_fixture.h"
#include "support/gui_helpers.h"
#include "support/main_window_fixture.h"
#include "support/program_run.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;
using support::makeCollection;

namespace {

// Tests the command line at three levels. readCommandLine is called directly on argument lists;
// the built program is run as a separate process through runProgram, to see its exit code and
// output; and the main window is started in this process with a file named by openAtStart, which
// has to be called before start(). The last group compares what the window lists, reports and
// remembers with what File > Open does.
support::ProgramRun runProgram(const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUIRLANE_PROGRAM), arguments);
    return support::finishRun(process, 30'000);
}

// No display of any kind: a program that made a window here would abort.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        env.remove(name);
    // The platform is named outright, so that a setting such as offscreen inherited from the test
    // run cannot let a window be made unnoticed.
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    return env;
}

} // namespace

class TestCommandLine : public QObject, public support::MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpRun(); }
    void init() { setUpTest(); }
    void cleanup() { tearDownTest(); }

    void readsTheArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The action is carried as an int, which is why each row casts it.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("file");
        QTest::newRow("nothing") << QStringList{} << int(CommandLine::Start) << QString();
        QTest::newRow("a file") << QStringList{u"a.qdz"_s} << int(CommandLine::Start) << u"a.qdz"_s;
        QTest::newRow("--help") << QStringList{u"--help"_s} << int(CommandLine::Help) << QString();
        QTest::newRow("-h") << QStringList{u"-h"_s} << int(CommandLine::Help) << QString();
        // A request for the version wins over an unknown option, even one that comes before it.
        QTest::newRow("--version after a wrong option")
            << QStringList{u"--bogus"_s, u"--version"_s} << int(CommandLine::Version) << QString();
        QTest::newRow("unknown option")
            << QStringList{u"--bogus"_s} << int(CommandLine::Wrong) << QString();
        QTest::newRow("two files")
            << QStringList{u"a.qdz"_s, u"b.qdz"_s} << int(CommandLine::Wrong) << QString();
        // After "--" a leading dash no longer marks an option, so the name is taken as it stands.
        QTest::newRow("a file after --")
            << QStringList{u"--"_s, u"-dash.qdz"_s} << int(CommandLine::Start) << u"-dash.qdz"_s;
        QTest::newRow("a lone dash is a name")
            << QStringList{u"-"_s} << int(CommandLine::Start) << u"-"_s;
    }

    void readsTheArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, file);
        const CommandLine line = readCommandLine(arguments);
        QCOMPARE(int(line.action), action);
        QCOMPARE(line.file, file);
        // A problem text goes with Wrong and with no other action.
        QCOMPARE(line.problem.isEmpty(), action != CommandLine::Wrong);
    }

    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("text");
        QTest::newRow("--help") << u"--help"_s << u"Usage: quirlane [FILE.qdz]"_s;
        // The version macro is joined to its neighbours at compile time, so it has to be a string
        // literal.
        QTest::newRow("--version")
            << u"--version"_s << QStringLiteral("quirlane " QUIRLANE_VERSION "\n");
    }

    void answersWithoutADisplay()
    {
        QFETCH(QString, argument);
        QFETCH(QString, text);
        const support::ProgramRun run = runProgram({argument}, withoutDisplay());
        QCOMPARE(run.exitCode, 0);
        // Only the beginning is compared, which leaves the help text free to go on after its usage
        // line.
        QVERIFY2(run.out.startsWith(text), qPrintable(run.out + run.err));
        QCOMPARE(run.err, QString());
    }

    void refusesAWrongCommandLine()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Offscreen lets the program start on a machine without a display, so the exit code comes
        // from the refusal and not from a missing screen.
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        const support::ProgramRun run = runProgram({u"--bogus"_s}, env);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(u"unknown option --bogus"_s), qPrintable(run.err));
    }

    // The named file is opened and remembered under its full name, as the
    // Open command does; nothing else of the first start happens.
    void opensTheNamedCollection()
    {
        // Example.qdz holds other titles, so a list of Zebra alone shows that the named file was
        // opened in its place.
        makeCollection(path(u"Example.qdz"_s), {{u"Alpha"_s}, {u"Beta"_s}});
        makeCollection(path(u"mine.qdz"_s), {{u"Zebra"_s}});
        openAtStart(u"mine.qdz"_s);
        PELQUIN& w = start();
        QCOMPARE(rows(), QStringList{u"Zebra ()"_s});
        QVERIFY(w.windowTitle().endsWith(u"("_s + path(u"mine.qdz"_s) + u")"_s));
        // Given as a bare name, the file must be remembered with its folder.
        QCOMPARE(rememberedCollection(), path(u"mine.qdz"_s));
        QCOMPARE(seam_->messages().size(), size_t(0));
    }

    // A file that File > Open refuses is refused at the start with the same
    // message, and stays remembered as Open leaves it.
    void refusesAsOpenRefuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a collection") << QByteArray("This is not a collection file.\n");
        // Empty bytes mean that no file is written at all, not that an empty one is.
        QTest::newRow("missing") << QByteArray();
    }

    void refusesAsOpenRefuses()
    {
        QFETCH(QByteArray, bytes);
        const QString refused = path(u"refused.qdz"_s);
        if (!bytes.isEmpty()) {
            QFile file(refused);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        makeCollection(path(u"Example.qdz"_s), {{u"Alpha"_s}});
        PELQUIN& w = start();
        // Drops what the first start recorded, so that only the refusal by Open is counted.
        seam_->reset();
        seam_->choose(refused);
        TRIGGER_ACTION(&w, u"FILEOPEN"_s);
        // A copy, so the messages outlast the reset below and can be compared with those of the
        // second start.
        const auto byOpen = seam_->messages();
        QCOMPARE(byOpen.size(), size_t(1));
        stop();

        seam_->reset();
        // Open has left the refused name remembered. Putting Example.qdz back makes the last check
        // prove that the start stored the refused name itself.
        rememberCollection(path(u"Example.qdz"_s));
        openAtStart(refused);
        start();
        const auto atStart = seam_->messages();
        QCOMPARE(atStart.size(), size_t(1));
        QCOMPARE(atStart[0].text, byOpen[0].text);
        QCOMPARE(atStart[0].caption, byOpen[0].caption);
        // Nothing is listed: the start does not fall back on Example.qdz, although that file
        // exists and was the one remembered.
        QCOMPARE(rows(), QStringList());
        QCOMPARE(rememberedCollection(), refused);
    }
};

QTEST_MAIN(TestCommandLine)
#include "test_commandline.moc"
