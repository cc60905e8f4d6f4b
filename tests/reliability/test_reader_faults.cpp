// SPDX-License-Identifier: GPL-3.0-or-later
// The readers under hostile and odd files: a picture that cannot hold up the
// window, an exchange file read in bounded memory that never aborts, and
// line ends and encodings never misread without a word.

#include "app/pelquin.h"
#include "exchange/csv_import.h"
#include "fault_support.h"
#include "runtime/picture.h"
#include "support/binary_fixtures.h"
#include "support/collection_fixture.h"
#include "support/gui_helpers.h"
#include "support/main_window_fixture.h"
#include "support/program_run.h"
#include "windows/view_graphic.h"

#include <cstdio>
#include <cstdlib>
#include <Magick++.h>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using faults::entries;
using faults::readFile;
using faults::writeFile;

// Feeds picture and exchange readers input that is slow, huge or oddly encoded, and checks that
// they give up in time, report the reason and leave no stray files. Picture tests run in this
// process, against the window, the reader function and the threaded loader; import tests run qdz
// as a child, except for the one that forks to use up its own memory. Several tests list the
// folder and read files beforehand, then compare afterwards, with one expected new name added to
// the list where an import succeeds.
QStringList with(QStringList names, const QString& name)
{
    names << name;
    // The folder listings come sorted by name and are compared in order, so the added name has to
    // be moved to its place.
    names.sort();
    return names;
}

namespace {

// An SVG of a few KB under a JPEG's name whose drawing takes seconds: ten
// million uses of a rectangle over the largest area the program shows.
QByteArray slowSvg()
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                     "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16000\" "
                     "height=\"2000\"><defs><g id=\"a0\"><rect width=\"16000\" height=\"2000\" "
                     "fill=\"red\" opacity=\"0.5\"/></g>";
    // Each level uses the one below ten times: a1 draws 10 rectangles, a2 100 and a7 10,000,000. A
    // level costs only 245 bytes of text, which keeps the file small.
    for (int level = 1; level <= 7; ++level) {
        svg += "<g id=\"a" + QByteArray::number(level) + "\">";
        for (int k = 0; k < 10; ++k)
            svg += "<use xlink:href=\"#a" + QByteArray::number(level - 1) + "\"/>";
        svg += "</g>";
    }
    // Groups inside defs are not drawn by themselves; this one use sets off the whole tree.
    return svg + "</defs><use xlink:href=\"#a7\"/></svg>";
}

// An event filter for the whole application that notes when a widget is first sent a paint event.
// firstPaint stays -1 until then. The clock is held by reference, so it must outlive the watch and
// be running before events are handled.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QElapsedTimer& clock) : clock_(clock) {}
    qint64 firstPaint = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && firstPaint < 0 && watched->isWidgetType())
            firstPaint = clock_.elapsed();
        // The event is only observed; returning true would keep it from the widget.
        return false;
    }

private:
    QElapsedTimer& clock_;
};

// Builds one exchange record with the title as first field and the story as last. Both go between
// the quotes as they are, so a quote character in them would break the record. The line end can be
// chosen for the tests of lone carriage returns.
QByteArray exchangeLine(const QByteArray& title, const QByteArray& story = {},
                        const QByteArray& end = "\r\n")
{
    return "\"" + title +
           "\",\"\",0.00,\"\",\"\",\"Horror\",\"Acme\",\"\",\"\",\"\",\"\",1.00,\"\",\"\",\"\","
           "\"\",\"\",\"\",\"\",\"\",0,72687,4320001,72687,4320001,\"\",\"\",0,\"\",\"\",\"" +
           story + "\"" + end;
}

// Whether a sanitizer is built in: its shadow memory takes more address
// space than any limit a test can set.
constexpr bool sanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    // This test sits in an inner #if because a compiler without __has_feature could not parse the
    // expression, even behind a check in the same condition.
    true;
#else
    false;
#endif
#else
    false;
#endif

} // namespace

// QObject has to be the first base, as moc requires; the fixture adds the folder and the starting
// and stopping of the program's window.
class TestReaderFaults : public QObject, public support::MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpRun(); }
    // QTest calls init and cleanup around each data row as well, not just around each test
    // function.
    void init() { setUpTest(); }
    void cleanup() { tearDownTest(); }

    void svgUnderAPictureNameNeverHoldsUpTheWindow();
    void slowDecodeIsGivenUp_data();
    void slowDecodeIsGivenUp();
    void importOfAFileLargerThanMemory();
    void runningOutOfMemoryIsReported();
    void carriageReturnsAlone();
    void oneStrayByteGarblesNothingElse();
};

void TestReaderFaults::svgUnderAPictureNameNeverHoldsUpTheWindow()
{
    const QByteArray svg = slowSvg();
    // Keeps the file small, so that its size alone gives no ground to refuse it.
    QVERIFY(svg.size() < 3000);
    QVERIFY(writeFile(path(u"cover.jpg"_s), svg));
    support::makeCollection(path(u"Example.qdz"_s),
                            {{u"Pictured"_s, {}, {}, 0, u"cover.jpg"_s}, {u"Plain"_s}});
    const QStringList before = entries(dir_->path());
    const QByteArray collection = readFile(path(u"Example.qdz"_s));

    // The first entry is shown at the start: the window paints at once.
    QElapsedTimer clock;
    PaintWatch watch(clock);
    qApp->installEventFilter(&watch);
    clock.start();
    PELQUIN& w = start();
    // Waits longer than the second allowed below, so that a late paint fails with its time in the
    // message and not as a bare timeout.
    QTRY_VERIFY_WITH_TIMEOUT(watch.firstPaint >= 0, 5000);
    // The watch is a local of this function, and no later paint is of interest.
    qApp->removeEventFilter(&watch);
    QVERIFY2(watch.firstPaint < 1000, qPrintable(QString::number(watch.firstPaint)));
    QCOMPARE(MOV.TITLE.str(), u"Pictured"_s);
    QVERIFY(w.isVisible());

    // The viewer opens without the picture, and says why.
    QString reason;
    // Starts as true so that the check below fails if the dialog's handler never ran.
    bool pictured = true;
    clock.restart();
    // The second function works on the open dialog. Its click on OK is what ends the modal call,
    // so the text and picture are read before it.
    ANSWER_MODAL([&] { VIEWGRAPHIC(); }, u"VIEWGRAPHIC"_s,
                 [&](QWidget* dialog) {
                     pictured = !dialog->findChild<QLabel*>(u"IM"_s)->pixmap().isNull();
                     reason = dialog->findChild<QLabel*>(u"REASON"_s)->text();
                     QTest::mouseClick(dialog->findChild<QPushButton*>(u"OK"_s), Qt::LeftButton);
                 });
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY(!pictured);
    QVERIFY2(reason.startsWith(u"The file is not a picture of a kind the program shows"_s),
             qPrintable(reason));

    // The program is stopped first, so the comparisons also cover whatever it writes or leaves
    // behind while closing.
    stop();
    QCOMPARE(entries(dir_->path()), before);
    QCOMPARE(readFile(path(u"cover.jpg"_s)), svg);
    QCOMPARE(readFile(path(u"Example.qdz"_s)), collection);
}

// The file's extension decides in the test below how the picture is made, and so which library has
// to read it.
void TestReaderFaults::slowDecodeIsGivenUp_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("decoded by Qt") << u"big.png"_s;
    QTest::newRow("decoded by GraphicsMagick") << u"big.pcx"_s;
}

void TestReaderFaults::slowDecodeIsGivenUp()
{
    QFETCH(QString, name);
    const QString file = path(name);
    if (name.endsWith(u".png"_s)) {
        QImage picture(3000, 3000, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(QImageWriter(file, "png").write(picture));
    } else {
        // GraphicsMagick has to be initialized before its other classes are used.
        Magick::InitializeMagick(nullptr);
        Magick::Image picture(Magick::Geometry(3000, 3000), Magick::Color("green"));
        picture.magick("PCX");
        Magick::Blob blob;
        picture.write(&blob);
        QVERIFY(writeFile(
            file, QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()))));
    }
    // With the usual time limit the same file reads well, so the empty pictures below are down to
    // the time and not to the file.
    QVERIFY(!rt::readPicture(file).image.isNull());
    // Read on this thread with no time to spare.
    const rt::Picture late = rt::readPicture(file, std::chrono::milliseconds(0));
    QVERIFY(late.image.isNull());
    QVERIFY2(late.reason.startsWith(u"The picture took too long to read"_s),
             qPrintable(late.reason));

    // Read on the loader's thread: this one goes on, and hears of it in time.
    QObject context;
    // One millisecond is far too short for nine million pixels. The context is declared first and
    // so outlives the loader that holds its address.
    rt::PictureLoader loader(&context, std::chrono::milliseconds(1));
    std::optional<rt::Picture> shown;
    QElapsedTimer clock;
    clock.start();
    loader.load(file, [&](const rt::Picture& picture) { shown = picture; });
    // Still busy straight after load: the call returned without waiting for the decoding.
    QVERIFY(loader.busy());
    // This wait runs the event loop, through which the loader's answer reaches this thread.
    QTRY_VERIFY_WITH_TIMEOUT(shown.has_value(), 2000);
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY(shown->image.isNull());
    QVERIFY(shown->reason.startsWith(u"The picture took too long to read"_s));
}

void TestReaderFaults::importOfAFileLargerThanMemory()
{
    if (sanitized)
        QSKIP("the sanitizers need more address space than the limit leaves");
    // 160 MB in 32 lines, each story far beyond its field, imported by qdz
    // with 192 MB of address space.
    const QByteArray story(qsizetype(5) * 1024 * 1024, 's');
    {
        // The block around the file closes it, and so writes out its last bytes, before the import
        // reads it.
        QFile out(path(u"big.csv"_s));
        QVERIFY(out.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 32; ++i)
            QVERIFY(out.write(exchangeLine("Title " + QByteArray::number(i), story)) > 0);
    }
    const QStringList before = entries(dir_->path());
    QProcess process;
    process.setWorkingDirectory(dir_->path());
    // Runs in the child between fork and exec, so the limit binds qdz and not this test. Code at
    // that point should make nothing but plain system calls, hence the lambda that captures
    // nothing.
    process.setChildProcessModifier([] {
        const rlim_t bytes = rlim_t(192) * 1024 * 1024;
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    });
    process.start(QStringLiteral(QDZ_BINARY), {u"import"_s, u"big.csv"_s, u"big.qdz"_s});
    const support::ProgramRun run = support::finishRun(process, 60'000);
    // Comes first because an uncaught failure to get memory would end qdz by a signal, and its
    // error text then says more than an exit code.
    QVERIFY2(!run.signalled, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, u"imported 32 records into \"big.qdz\"\n"_s);
    QCOMPARE(entries(dir_->path()), with(before, u"big.qdz"_s));
    const QList<Record> records = support::readCollection(path(u"big.qdz"_s));
    QCOMPARE(records.size(), 32);
    QCOMPARE(records.last().TITLE.str(), u"Title 32"_s);
    // Of the 5,242,880 characters in each story, the first 5,000 are kept; the rest is cut off
    // without failing the import.
    QCOMPARE(records.last().SONGS.str(), QString(5000, u's'));
}

void TestReaderFaults::runningOutOfMemoryIsReported()
{
    if (sanitized)
        QSKIP("the sanitizers need more address space than the limit leaves");
    QByteArray lines;
    for (int i = 1; i <= 2000; ++i)
        lines += exchangeLine("Title " + QByteArray::number(i), QByteArray(1000, 's'));
    QVERIFY(writeFile(path(u"in.csv"_s), lines));
    // The target's name is already taken, so the test can also tell whether a failed import
    // touches the file that stands there.
    support::makeCollection(path(u"old.qdz"_s), {{u"Kept"_s}});
    const QByteArray old = readFile(path(u"old.qdz"_s));
    const QStringList before = entries(dir_->path());

    // In a child, with every file open, the address space is limited and
    // what is left of it taken: the import runs out of memory.
    const pid_t child = ::fork();
    // The child must leave through _exit: a normal return would go on with the test run and its
    // clean-up a second time. It uses exit codes in place of QTest macros: 10 for a failed
    // opening, 11 for unreadable memory figures and 12 for a wrong outcome.
    if (child == 0) {
        CsvImport import;
        import.clear();
        import.setFiles(path(u"in.csv"_s), path(u"old.qdz"_s));
        if (!import.openSource() || !import.createTarget() || !import.openTarget() ||
            !import.startBulk())
            ::_exit(10);
        // Then the memory left is taken, but for a little for small needs.
        std::vector<void*> taken;
        // Reserved before memory is measured, so these 8 MB (on a 64-bit system) are part of the
        // size in use and the vector need not grow under the limit.
        taken.reserve(std::size_t(1) << 20);
        QFile statm(u"/proc/self/statm"_s);
        if (!statm.open(QIODevice::ReadOnly))
            ::_exit(11);
        // The first number in statm is the size of the address space in pages. Times the page
        // size, plus 1 MB, it becomes the limit: 50,000 pages of 4,096 bytes would give
        // 204,800,000 + 1,048,576 bytes.
        const rlim_t bytes = rlim_t(statm.readAll().split(' ').first().toULongLong()) *
                                 rlim_t(::sysconf(_SC_PAGESIZE)) +
                             rlim_t(1024) * 1024;
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
        // Stops at the capacity, since going beyond it would make push_back allocate.
        while (taken.size() < taken.capacity()) {
            void* block = std::malloc(4096);
            if (!block)
                break;
            taken.push_back(block);
        }
        // Gives back up to 32 blocks of 4,096 bytes, 128 KB in all.
        for (int k = 0; k < 32 && !taken.empty(); ++k) {
            std::free(taken.back());
            taken.pop_back();
        }
        ConvertTurn turn = ConvertTurn::Converted;
        while (turn == ConvertTurn::Converted)
            turn = import.convertNext();
        // Asked here in the child, as the error text lives in its memory and the parent sees just
        // the exit code.
        const bool told = turn == ConvertTurn::Failed &&
                          rt::fileErrorText().startsWith(u"The file is too large to convert: "_s);
        if (!told)
            std::fprintf(stderr, "%d: %s\n", int(turn), qPrintable(rt::failureText()));
        ::_exit(told ? 0 : 12);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Looked at before the exit code, which has a meaning only if the child ended by itself.
    QVERIFY2(WIFEXITED(status), "the import ended with a signal");
    QCOMPARE(WEXITSTATUS(status), 0);
    // Nothing half made is left, and the file of the target's name stands.
    QCOMPARE(entries(dir_->path()), before);
    QCOMPARE(readFile(path(u"old.qdz"_s)), old);
}

void TestReaderFaults::carriageReturnsAlone()
{
    // 1,001 records ending in CR alone, as old Mac programs write them.
    QByteArray onlyCr = exchangeLine("", {}, "\r");
    for (int i = 1; i <= 1000; ++i)
        onlyCr += exchangeLine("Title " + QByteArray::number(i), "a\rb", "\r");
    QVERIFY(writeFile(path(u"mac.csv"_s), onlyCr));
    support::ProgramRun run;
    {
        QProcess process;
        process.setWorkingDirectory(dir_->path());
        process.start(QStringLiteral(QDZ_BINARY), {u"import"_s, u"mac.csv"_s});
        run = support::finishRun(process, 30'000);
    }
    // The story "a\rb" has a carriage return inside its quotes. It must stay part of the text;
    // taken as a line end it would upset the count of 1,001 records.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, u"imported 1001 records into \"mac.QDZ\"\n"_s);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QList<Record> records = support::readCollection(path(u"mac.QDZ"_s));
    QCOMPARE(records.size(), 1001);
    // The record with an empty title stands at index 0, so index i holds "Title i".
    QCOMPARE(records[1000].TITLE.str(), u"Title 1000"_s);
    QCOMPARE(records[1000].SONGS.str(), u"a\rb"_s);

    // Beside lines that end in LF, a CR alone cannot end one: the import
    // says how many it could not split.
    const QByteArray mixed = exchangeLine("One") + exchangeLine("Two", {}, "\r") +
                             exchangeLine("Three", {}, "\r") + exchangeLine("Four");
    QVERIFY(writeFile(path(u"mixed.csv"_s), mixed));
    const QStringList before = entries(dir_->path());
    {
        QProcess process;
        process.setWorkingDirectory(dir_->path());
        process.start(QStringLiteral(QDZ_BINARY), {u"import"_s, u"mixed.csv"_s});
        run = support::finishRun(process, 30'000);
    }
    QCOMPARE(run.exitCode, 0);
    // The four lines hold two LFs, after One and after Four. Two and Three run on into the line
    // that Four ends, which leaves 2 records and 2 lone carriage returns to report.
    QCOMPARE(run.out, u"imported 2 records into \"mixed.QDZ\"\n"_s);
    QVERIFY2(run.err.contains(u"\"mixed.csv\": 2 line(s) end in a carriage return alone"_s),
             qPrintable(run.err));
    QCOMPARE(entries(dir_->path()), with(before, u"mixed.QDZ"_s));
    QCOMPARE(readFile(path(u"mixed.csv"_s)), mixed);
}

void TestReaderFaults::oneStrayByteGarblesNothingElse()
{
    // UTF-8 throughout but for one byte of Windows-1252 in one title.
    QByteArray bytes = exchangeLine("");
    for (int i = 1; i <= 50; ++i)
        bytes += exchangeLine("\xC3\x84rger " + QByteArray::number(i), "\xE2\x82\xAC uro");
    // E9 followed by a plain letter or quote is not valid UTF-8, but in Windows-1252 it is é. The
    // story of the same record is valid UTF-8, so the encoding cannot be settled for the file or
    // the record as a whole.
    bytes += exchangeLine("Caf\xE9", "Cr\xC3\xA8me");
    QVERIFY(writeFile(path(u"in.csv"_s), bytes));
    QProcess process;
    process.setWorkingDirectory(dir_->path());
    process.start(QStringLiteral(QDZ_BINARY), {u"import"_s, u"in.csv"_s});
    const support::ProgramRun run = support::finishRun(process, 30'000);
    QCOMPARE(run.exitCode, 0);
    const QList<Record> records = support::readCollection(path(u"in.QDZ"_s));
    // One record with an empty title, 50 in UTF-8 and the one with the stray byte, which is
    // therefore at index 51.
    QCOMPARE(records.size(), 52);
    // Read as Windows-1252, the two bytes of the first letter would come out as two characters.
    QCOMPARE(records[1].TITLE.str(), u"\u00C4rger 1"_s);
    QCOMPARE(records[1].SONGS.str(), u"\u20AC uro"_s);
    QCOMPARE(records[51].TITLE.str(), u"Caf\u00E9"_s);
    QCOMPARE(records[51].SONGS.str(), u"Cr\u00E8me"_s);
}

// The window and its dialogs run inside this process, so it needs a full widget application.
QTEST_MAIN(TestReaderFaults)
#include "test_reader_faults.moc"
