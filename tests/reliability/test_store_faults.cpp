// SPDX-License-Identifier: GPL-3.0-or-later
// The record store, the exchange converters and qdz under faults and hostile
// files: nothing is lost, nothing a file carries runs, and the user is told.

#include "exchange/csv_export.h"
#include "exchange/csv_import.h"
#include "fault_support.h"
#include "runtime/delimited_file.h"
#include "runtime/os_file.h"
#include "runtime/settings_file.h"
#include "support/program_run.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace faults;

namespace {

using Run = support::ProgramRun;

// Returns as soon as the start is requested, without waiting, so a caller can feed standard input,
// send a signal or run two at once. The write channel is left open for that. Relative names in
// `arguments` resolve against `dir`, and the returned pointer is the caller's own `process`, which
// must outlive the run.
QProcess* startQdz(QProcess& process, const QStringList& arguments, const QString& dir,
                   const std::function<void()>& inChild = {})
{
    process.setWorkingDirectory(dir);
    // The modifier runs in the child after the fork and before the program is loaded, so a limit
    // set there binds qdz and leaves the test process alone. It has to be installed before
    // start().
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(QStringLiteral(QDZ_BINARY), arguments);
    return &process;
}

// A refused file is refused at once.
Run finish(QProcess& process)
{
    return support::finishRun(process, 30'000);
}

// The plain way to run qdz from start to end. The write channel is closed at once, so a program
// that reads standard input meets its end instead of waiting for more. Tests that send input or
// need the live process call startQdz() and finish() themselves.
Run qdz(const QStringList& arguments, const QString& dir, const std::function<void()>& inChild = {})
{
    QProcess process;
    startQdz(process, arguments, dir, inChild);
    process.closeWriteChannel();
    return finish(process);
}

// A full disk, for a child: writes beyond the limit fail with EFBIG.
std::function<void()> diskFullAt(rlim_t bytes)
{
    // SIGXFSZ must be ignored as well: its default action ends the process at the first write past
    // the limit, and qdz could then report nothing. An ignored signal and a resource limit both
    // survive the exec. The limit counts for a single file's size, not for the sum of what is
    // written.
    return [bytes] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
}

// The keys as a save builds them, so that an import keeps them as they are.
QByteArray line(const QByteArray& title, const QByteArray& songs = {})
{
    // For the title "Kept" the two keys are "Acme (Kept)" and "Kept (Acme)". The blank record has
    // no title and gets two empty keys.
    const QByteArray keys = title.isEmpty() ? QByteArray("\"\",\"\"")
                                            : "\"Acme (" + title + ")\",\"" + title + " (Acme)\"";
    // Title and songs go between the quotes unescaped, so a double quote in either would break the
    // record. Field order, number formats and the CRLF must match what an export writes, because
    // several tests compare exported bytes with this text.
    return "\"" + title +
           "\",\"\",0.00,\"\",\"\",\"Horror\",\"Acme\",\"\",\"\",\"\",\"\",1.00,\"\",\"\",\"\","
           "\"\",\"\",\"\",\"\",\"\",0,72687,4320001,72687,4320001," +
           keys + ",0,\"\",\"\",\"" + songs + "\"\r\n";
}

// The blank record comes first, so the result holds `count` + 1 records: lines(3, 10) makes four,
// which is why an import of it reports 4. Titles run from "Title 1" to "Title " plus `count`, and
// the songs field is `songLength` letters long.
QByteArray lines(int count, int songLength)
{
    QByteArray bytes = line("");
    for (int i = 1; i <= count; ++i)
        bytes += line("Title " + QByteArray::number(i), QByteArray(songLength, 's'));
    return bytes;
}

// Runs `work` in a child that ends without closing anything, as a crash would.
bool inCrashingChild(const std::function<void()>& work)
{
    // _exit() skips destructors and exit handlers, so a database handle opened in `work` is never
    // closed and its journal or log stays on disk. The fork keeps this from touching the test's
    // own state.
    const pid_t pid = ::fork();
    if (pid == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    // The test for a positive pid comes first because waitpid() with -1, the value of a failed
    // fork, would wait for some other child. True means the child ended by itself and not by a
    // signal; whether `work` achieved anything is for the caller to check.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status);
}

// Meant to run inside inCrashingChild(), where the end of the process takes the place of closing
// the handle. Results of the SQL are not looked at here; the callers check that a journal or log
// was really left behind.
void leaveOpen(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    // Not closed: the process ends here.
}

// Opens read-only and denies others nothing. A file that cannot be opened gives -1, which no
// expected count equals, so a comparison fails instead of passing on an empty result. The blank
// record is counted: a collection made with 3 titles gives 4.
qint64 recordsIn(const QString& path)
{
    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(path);
    return file.open(rt::ReadOnly | rt::DenyNone) ? file.records() : -1;
}

// Whether a part file shows in `folder` while `process` still runs (about
// ten seconds at most).
bool partFileAppears(const QProcess& process, const QString& folder)
{
    // A pause of 500 microseconds, 20000 times, gives the ten seconds; listing the folder adds a
    // little. The pause is short so that the signal which follows lands while the part file is
    // still there.
    for (int i = 0; i < 20000 && process.state() == QProcess::Running; ++i) {
        for (const QString& name : entries(folder))
            if (name.endsWith(u".part"_s))
                return true;
        ::usleep(500);
    }
    return false;
}

// ThreadSanitizer holds a signal back until the call it interrupted has
// returned, so a program built with it may end by that call's own error
// before the signal's handler runs: the kill tests mean nothing there.
#if defined(__SANITIZE_THREAD__)
constexpr bool signalsHeldBack = true;
#else
// Kept as a constant and not as a conditional around the tests, so the kill tests are still
// compiled under ThreadSanitizer and report themselves as skipped.
constexpr bool signalsHeldBack = false;
#endif

} // namespace

// Qt Test calls the private slots in turn, and a slot with a `_data` partner once for each row
// that partner adds. init() runs before each such call, so a row starts with an empty folder and
// may compare the whole folder listing.
class TestStoreFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void saveAsOntoCollectionHeldElsewhere();
    void diskFullDuringConversion_data();
    void diskFullDuringConversion();
    void foreignOrDamagedCollectionIsRefused_data();
    void foreignOrDamagedCollectionIsRefused();
    void pageCheckLaterHoldsEveryChange_data();
    void pageCheckLaterHoldsEveryChange();
    void exportWaitsForThePageCheck_data();
    void exportWaitsForThePageCheck();
    void journalLeftByCrash_data();
    void journalLeftByCrash();
    void journalThatCannotBeRecovered();
    void notRegularFilesAreRefused_data();
    void notRegularFilesAreRefused();
    void linkTargetsAreWrittenThrough();
    void sourceCutShortWhileRead();
    void streamSource();
    void byteOrderMarkOnlyAtTheStart();
    void placeholderInFolderName();
    void leftoversOfDeadProcessesAreRemoved();
    void targetAtTheLongestPathLeavesNothing();
    void killedConversionLeavesNothing_data();
    void killedConversionLeavesNothing();
    void storedValueThatDoesNotFitIsDamage_data();
    void storedValueThatDoesNotFitIsDamage();
    void fullStoreRollsBackTheWholeChange();
    void damageOnlyAFullCheckSees();
    void reportOnFullDiskKeepsTheOldFile();
    void loopingLinkIsRefused_data();
    void loopingLinkIsRefused();
    void partNameIsNeverFollowed();
    void twoReportsOntoOneTarget();
    void killedReportLeavesNothing_data();
    void killedReportLeavesNothing();
    void writesReachTheDisk_data();
    void writesReachTheDisk();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }

    // Replaced by init(). Dropping the old object deletes its folder with all it holds, so nothing
    // passes from one row to the next.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestStoreFaults::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestStoreFaults::saveAsOntoCollectionHeldElsewhere()
{
    QVERIFY(makeCollection(path(u"mine.qdz"_s), 3));
    QVERIFY(makeCollection(path(u"theirs.qdz"_s), 5));
    // Taken before the other instance opens the file, and compared after both have closed, so a
    // write by either of them would show.
    const QByteArray theirs = readFile(path(u"theirs.qdz"_s));
    // Another instance has it open for writing.
    Record otherBuffer;
    rt::KeyedFile other(collectionLayout(), otherBuffer);
    other.setName(path(u"theirs.qdz"_s));
    QVERIFY(other.open());

    Record buffer;
    rt::KeyedFile mine(collectionLayout(), buffer);
    mine.setName(path(u"mine.qdz"_s));
    // The source is still closed here, so this covers a copy that has to open its source itself.
    // The lock that stops it is on the target.
    QVERIFY(!mine.copy(path(u"theirs.qdz"_s)));
    QCOMPARE(rt::errorCode(), int(rt::IsLockedErr));
    QCOMPARE(rt::errorText(), u"File Is Already Locked"_s);
    QVERIFY(mine.open());
    QVERIFY(!mine.copy(path(u"theirs.qdz"_s))); // open or closed alike
    QCOMPARE(rt::errorCode(), int(rt::IsLockedErr));
    QVERIFY(mine.close());
    QVERIFY(other.close());
    QCOMPARE(readFile(path(u"theirs.qdz"_s)), theirs);
    QCOMPARE(entries(dir_->path()), (QStringList{u"mine.qdz"_s, u"theirs.qdz"_s}));
    // Once the other instance let go, the copy is made.
    QVERIFY(mine.copy(path(u"theirs.qdz"_s)));
    // Four records are those of mine.qdz, three titles and the blank one. The old content was made
    // with five titles, so the count also shows that the file was replaced.
    QCOMPARE(recordsIn(path(u"theirs.qdz"_s)), 4);
}

void TestStoreFaults::diskFullDuringConversion_data()
{
    // The same limit stops both directions, but the two writers report it in different words: the
    // import builds a store, the export a delimited file. Each row therefore carries the text its
    // own direction must give.
    QTest::addColumn<bool>("import");
    QTest::addColumn<QString>("happened"); // after "File System Error: "
    QTest::newRow("import") << true << u"the disk did not take what was written; it may be full"_s;
    QTest::newRow("export") << false
                            << u"the file would grow beyond the largest size the system "
                               "allows (file too large)"_s;
}

void TestStoreFaults::diskFullDuringConversion()
{
    QFETCH(bool, import);
    QFETCH(QString, happened);
    // The songs alone come to 300 times 3000, or 900,000 bytes, while the child may write 200
    // times 1024, or 204,800 bytes, to a file. The write thus fails well after it has begun, when
    // a part file already exists and has to be removed.
    QVERIFY(writeFile(path(u"in.csv"_s), lines(300, 3000)));
    QVERIFY(makeCollection(path(u"in.qdz"_s), 300, 3000));
    const QString source = import ? u"in.csv"_s : u"in.qdz"_s;
    const QString target = import ? u"old.qdz"_s : u"old.csv"_s;
    if (import)
        QVERIFY(makeCollection(path(target), 2));
    else
        QVERIFY(writeFile(path(target), line("Kept")));
    // Both files are remembered before the run. The old target differs in content from what the
    // conversion would write, so a replaced or shortened target cannot pass for the old one.
    const QByteArray sourceBytes = readFile(path(source));
    const QByteArray targetBytes = readFile(path(target));

    const Run run = qdz({import ? u"import"_s : u"export"_s, source, target}, dir_->path(),
                        diskFullAt(rlim_t(200) * 1024));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(u"qdz: cannot write \""_s + target + u"\": File System Error: "_s +
                                happened),
             qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // The target is as it was, nothing half written lies beside it, and the
    // source is untouched.
    QCOMPARE(readFile(path(target)), targetBytes);
    // The listing that follows allows just the two sources and the old target, so a part file or a
    // journal left beside them fails the test.
    QCOMPARE(readFile(path(source)), sourceBytes);
    QCOMPARE(entries(dir_->path()), (QStringList{u"in.csv"_s, u"in.qdz"_s, target}));
}

void TestStoreFaults::foreignOrDamagedCollectionIsRefused_data()
{
    addTamperRows();
}

void TestStoreFaults::foreignOrDamagedCollectionIsRefused()
{
    QFETCH(Tamper, how);
    const QString file = path(u"odd.qdz"_s);
    // Gives back the file's bytes after the tampering; an empty result means the fixture could not
    // be made. The bytes serve at the end to show that a refusal writes nothing.
    const QByteArray before = tamperedCollection(file, how);
    QVERIFY(!before.isEmpty());

    Record buffer;
    rt::KeyedFile collection(collectionLayout(), buffer);
    collection.setName(file);
    // Opening for writing and opening for reading beside others must both refuse, with the same
    // error. After a refusal the object must count as closed, since the next pass opens it again.
    for (const quint8 mode : {rt::defaultOpenMode, quint8(rt::ReadOnly | rt::DenyNone)}) {
        QVERIFY(!collection.open(mode));
        QCOMPARE(rt::errorCode(), int(rt::BadRecordErr));
        QVERIFY(!collection.isOpen());
    }
    // A rebuild of the keys, which opens without the key check, refuses it too.
    QVERIFY(!collection.build());
    QCOMPARE(rt::errorCode(), int(rt::BadRecordErr));

    const QString told = u"qdz: cannot read \""_s + file + u"\": Invalid Record Declaration"_s;
    // The same refusal seen through the program: both commands must name the file and the reason
    // on the error output and end with 1. The last check then finds no out.csv.
    Run run = qdz({u"info"_s, file}, dir_->path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(told), qPrintable(run.err));
    run = qdz({u"export"_s, file, path(u"out.csv"_s)}, dir_->path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(told), qPrintable(run.err));

    QCOMPARE(readFile(file), before);
    QCOMPARE(entries(dir_->path()), QStringList{u"odd.qdz"_s});
}

void TestStoreFaults::pageCheckLaterHoldsEveryChange_data()
{
    addPageCheckRows();
}

// A page check left to run beside the caller lets it read, and holds every
// change until it has ended: a damaged file takes none.
void TestStoreFaults::pageCheckLaterHoldsEveryChange()
{
    QFETCH(Tamper, how);
    const bool damaged = how != Tamper::None;
    const QString file = path(u"later.qdz"_s);
    const QByteArray before = tamperedCollection(file, how);
    QVERIFY(!before.isEmpty());

    Record buffer;
    rt::KeyedFile collection(collectionLayout(), buffer);
    collection.setName(file);
    // With 0 here and true passed to open(), the open succeeds even for a damaged file, because
    // the verdict on the pages is left to the check that runs beside the caller. The setting has
    // to come before the open.
    collection.setPagesLaterFrom(0);
    QVERIFY(collection.open(rt::defaultOpenMode, true));
    const rt::Connection reader = collection.openReader();
    QVERIFY(reader);
    // On a sound file the read must succeed while the check may still be running. On a damaged one
    // it may go either way, depending on whether it meets the bad page, so both results are
    // accepted.
    QVERIFY(collection.fetch(2) || damaged);
    const int failing = damaged ? int(rt::BadRecordErr) : int(rt::NoError);
    // Three kinds of change are tried: a transaction with nothing in it, an added record, and a
    // fetched record put back. A damaged file must refuse each with BadRecordErr, the empty
    // transaction included; a sound file must take each and leave no error behind.
    for (int change = 0; change < 3; ++change) {
        QVERIFY(collection.set());
        const bool done = change == 0   ? collection.begin() && collection.commit()
                          : change == 1 ? bool(collection.add())
                                        : collection.fetch(3) && collection.put();
        QCOMPARE(done, !damaged);
        QCOMPARE(rt::errorCode(), failing);
    }
    // Asked again after the changes, the check still gives its verdict and no longer runs. The
    // close that follows keeps the error code, so closing does not hide the reason.
    QCOMPARE(bool(collection.finishPageCheck()), !damaged);
    QVERIFY(!collection.pageCheckRunning());
    collection.closeKeepingError();
    // Compared for the damaged rows alone, since a sound file has just taken an added record and
    // its bytes have changed.
    if (damaged)
        QCOMPARE(readFile(file), before);

    // Closed while the check runs, the file closes and opens again.
    QVERIFY(collection.open(rt::defaultOpenMode, true));
    QVERIFY(collection.close());
    QVERIFY(collection.open(rt::defaultOpenMode, true));
    QCOMPARE(bool(collection.finishPageCheck()), !damaged);
    collection.closeKeepingError();
}

void TestStoreFaults::exportWaitsForThePageCheck_data()
{
    addPageCheckRows();
}

// The export lets the page check run beside it; a damaged page it finds
// fails the export at its end, and nothing is made.
void TestStoreFaults::exportWaitsForThePageCheck()
{
    QFETCH(Tamper, how);
    const bool damaged = how != Tamper::None;
    const QString file = path(u"later.qdz"_s);
    const QByteArray before = tamperedCollection(file, how);
    QVERIFY(!before.isEmpty());

    CsvExport exporter;
    // Set on the exporter's own source before run(), so that the export opens it with the check
    // left running.
    exporter.source().setPagesLaterFrom(0);
    const ConvertResult result = exporter.run(file, path(u"out.csv"_s));
    QCOMPARE(result.ok(), !damaged);
    QCOMPARE(readFile(file), before);
    if (!damaged) {
        QVERIFY(QFile::exists(path(u"out.csv"_s)));
        return;
    }
    // The failure belongs to reading, not to writing: the damage is in the source, and a message
    // naming the target would mislead. No out.csv and no part file may remain, although records
    // may already have been exported when the verdict came.
    QCOMPARE(result.failed, ConvertStep::Read);
    QCOMPARE(rt::errorCode(), int(rt::BadRecordErr));
    QVERIFY(!exporter.source().isOpen());
    QCOMPARE(entries(dir_->path()), QStringList{u"later.qdz"_s});
}

void TestStoreFaults::journalLeftByCrash_data()
{
    // A cache of one page makes SQLite write changed pages into the file before the commit, so the
    // journal is needed to undo them. With automatic checkpoints off, the committed insert stays
    // in the log. Forty titles and the blank record make 41; the insert makes 42.
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<qint64>("records");
    QTest::addColumn<QString>("companion");
    // Rolled back: the half-done change is undone.
    QTest::newRow("hot journal")
        << QByteArray("PRAGMA cache_size = 1; BEGIN; UPDATE records SET songs = songs || 'x'; "
                      "DELETE FROM records WHERE pos > 10;")
        << qint64(41) << u"-journal"_s;
    // Committed into the log: the change is kept.
    QTest::newRow("write-ahead log")
        << QByteArray("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                      "INSERT INTO records (title) VALUES ('After the crash');")
        << qint64(42) << u"-wal"_s;
}

void TestStoreFaults::journalLeftByCrash()
{
    QFETCH(QByteArray, sql);
    QFETCH(qint64, records);
    QFETCH(QString, companion);
    // Recovery is tried once through qdz info, which reads, and once through an open for writing
    // in this process. Each pass makes a fresh crashed file, because the first recovery uses up
    // the journal or log.
    for (const bool reader : {true, false}) {
        const QString file = path(u"crashed.qdz"_s);
        QFile::remove(file);
        QVERIFY(makeCollection(file, 40));
        QVERIFY(inCrashingChild([&] { leaveOpen(file, sql.constData()); }));
        // Proves that the simulated crash left something to recover. Without it a child whose SQL
        // failed would let the test pass on an ordinary file.
        QVERIFY(QFileInfo(file + companion).size() > 0);

        if (reader) {
            // qdz only reads: it recovers the file, since it may write the folder.
            const Run run = qdz({u"info"_s, file}, dir_->path());
            QCOMPARE(run.exitCode, 0);
            QVERIFY2(run.out.contains(u"records: "_s + QString::number(records) + u'\n'),
                     qPrintable(run.out + run.err));
        } else {
            Record buffer;
            rt::KeyedFile collection(collectionLayout(), buffer);
            collection.setName(file);
            QVERIFY(collection.open());
            QCOMPARE(collection.records(), records);
            QVERIFY(collection.close());
        }
        // No stray journal, log or shared-memory file is left beside it.
        QCOMPARE(entries(dir_->path()), QStringList{u"crashed.qdz"_s});
        // Offset 18 of an SQLite file holds the write version of its format: 1 for a rollback
        // journal, 2 for a write-ahead log. The log row has switched the file to 2, so recovery
        // must also set it back.
        QCOMPARE(int(readFile(file).at(18)), 1); // back in rollback-journal mode
    }
}

void TestStoreFaults::journalThatCannotBeRecovered()
{
    const QString file = path(u"crashed.qdz"_s);
    QVERIFY(makeCollection(file, 40));
    QVERIFY(inCrashingChild([&] {
        leaveOpen(file, "PRAGMA cache_size = 1; BEGIN; DELETE FROM records WHERE pos > 10;");
    }));
    // Kept to compare after the refused run: the journal is the sole record of how to undo the
    // half-done delete, so a reader that cannot finish the recovery must leave it byte for byte.
    const QByteArray journal = readFile(file + u"-journal"_s);
    QVERIFY(!journal.isEmpty());
    // Held by another program, the file cannot be recovered by a reader now.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    // A shared lock is enough: it lets others read but denies them the exclusive hold that rolling
    // back requires. Closing the descriptor releases it, as no copy of it is open elsewhere.
    QCOMPARE(::flock(fd, LOCK_SH), 0);
    const Run run = qdz({u"info"_s, file}, dir_->path());
    ::close(fd);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"needs recovery"_s), qPrintable(run.err));
    // Nothing lost: the journal is still there to roll back.
    QCOMPARE(readFile(file + u"-journal"_s), journal);
    // With the lock gone the same command succeeds and the journal disappears, so the earlier
    // refusal left the file recoverable.
    QCOMPARE(qdz({u"info"_s, file}, dir_->path()).exitCode, 0);
    QCOMPARE(entries(dir_->path()), QStringList{u"crashed.qdz"_s});
}

void TestStoreFaults::notRegularFilesAreRefused_data()
{
    // Rows cover a pipe, a device and a folder, as source or as target, with the arguments given
    // to qdz and the words its error must contain. A folder is told as "Access Denied", the other
    // two as not regular.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("told");
    const QString notRegular = u"Not a regular file"_s;
    QTest::newRow("pipe as collection, info") << QStringList{u"info"_s, u"pipe"_s} << notRegular;
    QTest::newRow("pipe as collection, export")
        << QStringList{u"export"_s, u"pipe"_s, u"out.csv"_s} << notRegular;
    QTest::newRow("pipe as exchange file, import")
        << QStringList{u"import"_s, u"pipe"_s, u"out.qdz"_s} << notRegular;
    QTest::newRow("pipe as export target")
        << QStringList{u"export"_s, u"good.qdz"_s, u"pipe"_s} << notRegular;
    QTest::newRow("pipe as import target")
        << QStringList{u"import"_s, u"good.csv"_s, u"pipe"_s} << notRegular;
    QTest::newRow("device as export target")
        << QStringList{u"export"_s, u"good.qdz"_s, u"device"_s} << notRegular;
    QTest::newRow("device as import target")
        << QStringList{u"import"_s, u"good.csv"_s, u"device"_s} << notRegular;
    // /dev/zero has no end, so a reader that took it for a file would go on reading instead of
    // failing on its size or content.
    QTest::newRow("device as collection") << QStringList{u"info"_s, u"/dev/zero"_s} << notRegular;
    QTest::newRow("folder as collection")
        << QStringList{u"info"_s, u"folder"_s} << u"Access Denied"_s;
    QTest::newRow("folder as export target")
        << QStringList{u"export"_s, u"good.qdz"_s, u"folder"_s} << u"Access Denied"_s;
    QTest::newRow("pipe as report target")
        << QStringList{u"report"_s, u"short-title"_s, u"good.qdz"_s, u"pipe"_s} << notRegular;
    QTest::newRow("device as report target")
        << QStringList{u"report"_s, u"short-title"_s, u"good.qdz"_s, u"device"_s} << notRegular;
    QTest::newRow("folder as report target")
        << QStringList{u"report"_s, u"short-title"_s, u"good.qdz"_s, u"folder"_s}
        << u"Access Denied"_s;
    QTest::newRow("pipe as collection, report")
        << QStringList{u"report"_s, u"short-title"_s, u"pipe"_s, u"out.pdf"_s} << notRegular;
}

void TestStoreFaults::notRegularFilesAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, told);
    QVERIFY(makeCollection(path(u"good.qdz"_s), 2));
    QVERIFY(writeFile(path(u"good.csv"_s), lines(2, 10)));
    // An ordinary open of a pipe waits until someone opens its other end, and nobody does here. A
    // program that opened first and checked afterwards would hang instead of refusing.
    QCOMPARE(::mkfifo(QFile::encodeName(path(u"pipe"_s)).constData(), 0600), 0);
    QVERIFY(QDir(dir_->path()).mkdir(u"folder"_s));
    // A null device of the test's own, so that a fault replaces no device the
    // system needs; where none may be made, a link to the system's, which
    // such a user cannot replace.
    const QByteArray device = QFile::encodeName(path(u"device"_s));
    if (::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        QVERIFY(QFile::link(u"/dev/null"_s, path(u"device"_s)));
    // Listed after the fixtures are complete. The listing shows that nothing was added or removed,
    // and the file types are checked separately below, since a pipe replaced by a regular file
    // would keep its name.
    const QStringList before = entries(dir_->path());

    const Run run = qdz(arguments, dir_->path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(told), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(entries(dir_->path()), before);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path(u"pipe"_s)).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    // stat() follows links, so this holds both for a device node and for the link made in its
    // place.
    QCOMPARE(::stat(device.constData(), &st), 0);
    QVERIFY(S_ISCHR(st.st_mode));

    // The drivers themselves refuse a pipe at once.
    Record buffer;
    rt::KeyedFile collection(collectionLayout(), buffer);
    collection.setName(path(u"pipe"_s));
    QVERIFY(!collection.open(rt::ReadOnly | rt::DenyNone));
    QCOMPARE(rt::errorCode(), int(rt::FileSystemErr));
    QVERIFY(rt::fileErrorText().startsWith(u"Not a regular file"_s));
    rt::DelimitedFile exchange(collectionLayout(), buffer);
    exchange.setName(path(u"pipe"_s));
    // Opening and creating are separate paths in the driver, and both must refuse. A create that
    // went ahead would write into the pipe or put a file in its place.
    QCOMPARE(exchange.open().code(), int(rt::FileSystemErr));
    QCOMPARE(exchange.create().code(), int(rt::FileSystemErr));
}

void TestStoreFaults::linkTargetsAreWrittenThrough()
{
    QVERIFY(writeFile(path(u"in.csv"_s), lines(3, 10)));
    QVERIFY(QDir(dir_->path()).mkdir(u"real"_s));
    QVERIFY(writeFile(path(u"real/out.csv"_s), "old"));
    // The links come in both kinds: a relative target, resolved from the folder that holds the
    // link, and an absolute one. Some lead to an existing file and some to a name not there yet;
    // writing must handle all of these.
    QVERIFY(QFile::link(u"real/out.csv"_s, path(u"out.csv"_s)));
    QVERIFY(QFile::link(path(u"real/out.qdz"_s), path(u"out.qdz"_s))); // dangling yet
    QVERIFY(QFile::link(u"real/copy.qdz"_s, path(u"copy.qdz"_s)));
    QVERIFY(QFile::link(u"real/out.pdf"_s, path(u"out.pdf"_s))); // dangling yet

    // The steps build on one another: the import fills real/out.qdz through its link, and the
    // export, the copy and the report then read it through the same link. Their order cannot be
    // changed.
    QCOMPARE(qdz({u"import"_s, u"in.csv"_s, u"out.qdz"_s}, dir_->path()).exitCode, 0);
    QCOMPARE(qdz({u"export"_s, u"out.qdz"_s, u"out.csv"_s}, dir_->path()).exitCode, 0);
    Record buffer;
    rt::KeyedFile collection(collectionLayout(), buffer);
    collection.setName(path(u"out.qdz"_s));
    QVERIFY(collection.copy(path(u"copy.qdz"_s)));
    QCOMPARE(
        qdz({u"report"_s, u"short-title"_s, u"out.qdz"_s, u"out.pdf"_s}, dir_->path()).exitCode, 0);

    // The links stay links; the files they name got the content.
    QVERIFY(readFile(path(u"real/out.pdf"_s)).startsWith("%PDF-"));
    for (const QString& name : {u"out.csv"_s, u"out.qdz"_s, u"copy.qdz"_s, u"out.pdf"_s})
        QVERIFY2(QFileInfo(path(name)).isSymLink(), qPrintable(name));
    // The import and the export together give back the input byte for byte, which also shows that
    // the old text in real/out.csv is gone.
    QCOMPARE(readFile(path(u"real/out.csv"_s)), lines(3, 10));
    // The replaced file keeps its permissions.
    QVERIFY(QFile::setPermissions(path(u"real/out.csv"_s),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The second export replaces a file whose permissions were narrowed to its owner. A new file
    // renamed into place would bring its own permissions unless the old ones are carried over
    // first.
    QCOMPARE(qdz({u"export"_s, u"out.qdz"_s, u"out.csv"_s}, dir_->path()).exitCode, 0);
    // Qt reports the rights of the current user beside those of the owner. The test runs as the
    // owner, so the two bits set above come back as four.
    QCOMPARE(QFile::permissions(path(u"real/out.csv"_s)),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                 QFileDevice::WriteUser);
    QCOMPARE(recordsIn(path(u"real/out.qdz"_s)), 4);
    QCOMPARE(recordsIn(path(u"real/copy.qdz"_s)), 4);
    QCOMPARE(entries(path(u"real"_s)),
             (QStringList{u"copy.qdz"_s, u"out.csv"_s, u"out.pdf"_s, u"out.qdz"_s}));
}

void TestStoreFaults::sourceCutShortWhileRead()
{
    // Cut to nothing after the first record was read: what was read stands,
    // the reader, which takes the file in stretches, reports the cut at the
    // next stretch, and nothing crashes.
    const QByteArray bytes = lines(2000, 200);
    // The songs alone take 2000 times 200, or 400,000 bytes, so the file is longer than one
    // stretch of the reader. A file that fitted into a single stretch would be read to its end
    // without the cut being noticed.
    QVERIFY(writeFile(path(u"in.csv"_s), bytes));
    Record buffer;
    rt::DelimitedFile file(collectionLayout(), buffer);
    file.setName(path(u"in.csv"_s));
    QCOMPARE(file.open(rt::ReadOnly | rt::DenyNone).code(), int(rt::NoError));
    QCOMPARE(file.next().code(), int(rt::NoError));
    QVERIFY(QFile::resize(path(u"in.csv"_s), 0));
    int count = 1;
    // The loop stops at the end of the file and at an error alike; the error code after it tells
    // which of the two it was.
    while (file.next())
        ++count;
    QCOMPARE(rt::errorCode(), int(rt::FileSystemErr));
    QVERIFY2(rt::fileErrorText().startsWith(u"The file changed while it was read"_s),
             qPrintable(rt::fileErrorText()));
    // More than one record shows that the stretch already in memory was still delivered. Fewer
    // than 2001, which is the 2000 titles and the blank record, shows that the reader did stop at
    // the cut.
    QVERIFY(count > 1 && count < 2001);
}

void TestStoreFaults::streamSource()
{
    // A pipe on standard input is refused, never taken as an empty file.
    QProcess piped;
    // startQdz() is used directly because qdz() would close the input before the records could be
    // written to it.
    startQdz(piped, {u"import"_s, u"/dev/stdin"_s, u"out.qdz"_s}, dir_->path());
    piped.write(lines(3, 10));
    piped.closeWriteChannel();
    Run run = finish(piped);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"Not a regular file"_s), qPrintable(run.err));
    QVERIFY(!run.out.contains(u"imported"_s));
    QVERIFY(!QFile::exists(path(u"out.qdz"_s)));

    // Standard input that is a file reads as that file.
    QVERIFY(writeFile(path(u"in.csv"_s), lines(3, 10)));
    QProcess redirected;
    // Must be set before the start, as the child receives its standard input then. The path given
    // to qdz is the same as above; what differs is the kind of file behind it.
    redirected.setStandardInputFile(path(u"in.csv"_s));
    startQdz(redirected, {u"import"_s, u"/dev/stdin"_s, u"out.qdz"_s}, dir_->path());
    run = finish(redirected);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, u"imported 4 records into \"out.qdz\"\n"_s);
}

void TestStoreFaults::byteOrderMarkOnlyAtTheStart()
{
    const QByteArray mark = "\xEF\xBB\xBF";
    // Marks stand where a careless reader would drop them: at the start of the first value, right
    // behind the file's own mark and a quote, and twice in a row at the start of a songs field. No
    // blank record is added, so the marked title is the first record.
    const QByteArray body = line(mark + "Marked title") + line("Plain", mark + mark + "story");
    QVERIFY(writeFile(path(u"in.csv"_s), mark + body));
    QCOMPARE(qdz({u"import"_s, u"in.csv"_s, u"a.qdz"_s}, dir_->path()).exitCode, 0);
    QCOMPARE(qdz({u"export"_s, u"a.qdz"_s, u"a.csv"_s}, dir_->path()).exitCode, 0);
    // The file's mark is gone; the marks inside values stay, once each.
    QCOMPARE(readFile(path(u"a.csv"_s)), body);
    // The second round starts from a file without a mark of its own, whose first value still
    // begins with one. Nothing may be taken off this time, so b.csv must equal the same text
    // again.
    QCOMPARE(qdz({u"import"_s, u"a.csv"_s, u"b.qdz"_s}, dir_->path()).exitCode, 0);
    QCOMPARE(qdz({u"export"_s, u"b.qdz"_s, u"b.csv"_s}, dir_->path()).exitCode, 0);
    QCOMPARE(readFile(path(u"b.csv"_s)), body);

    Record buffer;
    rt::KeyedFile collection(collectionLayout(), buffer);
    collection.setName(path(u"b.qdz"_s));
    QVERIFY(collection.open(rt::ReadOnly | rt::DenyNone));
    // set() goes to the start of the file, and next() then reads the marked record. This looks at
    // the stored value itself, so an export that added back a mark lost by the import could not
    // hide the loss.
    QVERIFY(collection.set());
    QVERIFY(collection.next());
    QCOMPARE(buffer.TITLE.str(), QChar(QChar::ByteOrderMark) + u"Marked title"_s);
}

void TestStoreFaults::placeholderInFolderName()
{
    // %1 and %2 are what QString::arg() replaces. A path put together by one arg() call after
    // another would have the folder's own name altered by the later ones, and the file would be
    // looked for or made elsewhere.
    QVERIFY(QDir(dir_->path()).mkdir(u"a%1b%2"_s));
    const QString folder = path(u"a%1b%2"_s);
    QVERIFY(makeCollection(folder + u"/new.qdz"_s, 2));
    QVERIFY(writeFile(folder + u"/in.csv"_s, lines(2, 10)));
    QCOMPARE(qdz({u"import"_s, u"in.csv"_s, u"in.qdz"_s}, folder).exitCode, 0);
    QCOMPARE(qdz({u"export"_s, u"in.qdz"_s, u"out.csv"_s}, folder).exitCode, 0);
    Record buffer;
    rt::KeyedFile collection(collectionLayout(), buffer);
    collection.setName(folder + u"/new.qdz"_s);
    // A copy within this process takes the same folder name through the store's own path handling,
    // beside the two conversions done by qdz.
    QVERIFY(collection.copy(folder + u"/copy.qdz"_s));
    QCOMPARE(entries(folder),
             (QStringList{u"copy.qdz"_s, u"in.csv"_s, u"in.qdz"_s, u"new.qdz"_s, u"out.csv"_s}));
    QCOMPARE(readFile(folder + u"/out.csv"_s), lines(2, 10));
}

void TestStoreFaults::leftoversOfDeadProcessesAreRemoved()
{
    // No process has a number this high (above the kernel's limit).
    const QString dead = u".out.qdz.qdz-2147480000-1.part"_s;
    // A second form of name, with the process number but without the counter after it; it has to
    // be recognised too.
    const QString deadOld = u".out.qdz.qdz-2147480001.part"_s;
    // Carries the number of this test process, which is running, so the file counts as in use and
    // must stay.
    const QString live = u".out.qdz.qdz-"_s + QString::number(::getpid()) + u"-1.part"_s;
    // The last two names only resemble part files: one has no process number, the other does not
    // have the leading dot and the full form. Removing them would delete files that belong to
    // someone else.
    for (const QString& name :
         {dead, dead + u"-journal"_s, deadOld, live, u".notes.part"_s, u"keep.qdz-1.part"_s})
        QVERIFY(writeFile(path(name), "left"));
    QVERIFY(writeFile(path(u"in.csv"_s), lines(2, 10)));
    QCOMPARE(qdz({u"import"_s, u"in.csv"_s, u"out.qdz"_s}, dir_->path()).exitCode, 0);
    // Gone are both files of dead processes and the journal beside the first. What stays is the
    // live part, the two lookalikes, the source and the new collection.
    QCOMPARE(entries(dir_->path()), (QStringList{u".notes.part"_s, live, u"in.csv"_s,
                                                 u"keep.qdz-1.part"_s, u"out.qdz"_s}));
}

void TestStoreFaults::targetAtTheLongestPathLeavesNothing()
{
    // A target name of the longest path the system takes (4095 bytes): the
    // part file's longer name beside it cannot be made, and removing it must
    // stay within its bounds.
    const QString target = u"/c.qdz"_s;
    QString folder = dir_->path();
    // Folders of at most 200 letters, none empty.
    for (qsizetype left = 4095 - target.size() - folder.size(); left > 0;) {
        // Each step uses up a slash and a name. With 202 bytes left, a name of 200 would leave 1,
        // room for a slash and an empty name. Taking left - 3, here 199, leaves 2: a slash and one
        // letter. With 201 or fewer left, the last name takes the rest.
        const qsizetype name = left > 201 ? std::min<qsizetype>(200, left - 3) : left - 1;
        folder += u'/' + QString(name, u'd');
        left -= name + 1;
    }
    // Guards the arithmetic above. A shorter path might leave room for the part name, and a longer
    // one would fail for a different reason; either way the test would check nothing.
    QCOMPARE(QFile::encodeName(folder + target).size(), 4095);
    QVERIFY(QDir().mkpath(folder));

    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(folder + target);
    // The collection's own name is within the limit, so the failure comes from the longer name
    // built beside it. Both an error and an empty folder are required: the attempt must be told
    // and must leave nothing.
    QVERIFY(!createCollection(file));
    QVERIFY(rt::errorCode() != rt::NoError);
    QVERIFY(entries(folder).isEmpty());
}

void TestStoreFaults::killedConversionLeavesNothing_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("import");
    QTest::newRow("import, SIGTERM") << int(SIGTERM) << true;
    QTest::newRow("import, SIGINT") << int(SIGINT) << true;
    QTest::newRow("export, SIGTERM") << int(SIGTERM) << false;
}

void TestStoreFaults::killedConversionLeavesNothing()
{
    if (signalsHeldBack)
        QSKIP("ThreadSanitizer holds signals back");
    QFETCH(int, signal);
    QFETCH(bool, import);
    // 40000 records of 1500 letters are about 60 million bytes of songs, enough work for the part
    // file to be seen and the signal to arrive before the conversion ends.
    if (import)
        QVERIFY(writeFile(path(u"in.csv"_s), lines(40000, 1500)));
    else
        QVERIFY(makeCollection(path(u"in.qdz"_s), 40000, 1500));
    const QStringList before = entries(dir_->path());
    QProcess process;
    startQdz(process,
             {import ? u"import"_s : u"export"_s, import ? u"in.csv"_s : u"in.qdz"_s,
              import ? u"out.qdz"_s : u"out.csv"_s},
             dir_->path());
    QVERIFY(process.waitForStarted());
    // Killed while the part file is being written.
    QVERIFY2(partFileAppears(process, dir_->path()),
             "the conversion ended before it could be killed");
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(30'000));
    // The process must end by the signal itself, after its part file is removed. A program that
    // cleaned up and then called exit() would show as a normal exit, and a calling shell could not
    // tell that it was interrupted.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(entries(dir_->path()), before);
}

void TestStoreFaults::storedValueThatDoesNotFitIsDamage_data()
{
    // The rows write values straight into the table that the record's fields cannot hold: 10000000
    // has one digit more than the seven allowed, 300 exceeds a byte, and 4294967296 is 2 to the
    // 32nd, which cut to 32 bits would read as a harmless 0.
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QString>("field");
    QTest::newRow("amount beyond seven digits")
        << QByteArray("UPDATE records SET value = 10000000 WHERE pos = 3") << u"VALUE"_s;
    QTest::newRow("negative amount beyond seven digits")
        << QByteArray("UPDATE records SET buyprice = -10000000 WHERE pos = 3") << u"BUYPRICE"_s;
    QTest::newRow("byte beyond 255")
        << QByteArray("UPDATE records SET deleted = 300 WHERE pos = 3") << u"DELETED"_s;
    QTest::newRow("day number beyond 32 bits")
        << QByteArray("UPDATE records SET createddate = 4294967296 WHERE pos = 3")
        << u"CREATEDDATE"_s;
    QTest::newRow("text in a number")
        << QByteArray("UPDATE records SET value = 'twelve' WHERE pos = 3") << u"VALUE"_s;
    QTest::newRow("bytes in a text")
        << QByteArray("UPDATE records SET title = x'00ff' WHERE pos = 3") << u"TITLE"_s;
}

void TestStoreFaults::storedValueThatDoesNotFitIsDamage()
{
    QFETCH(QByteArray, sql);
    QFETCH(QString, field);
    const QString file = path(u"odd.qdz"_s);
    QVERIFY(makeCollection(file, 4));
    QVERIFY(rawSql(file, sql.constData()));
    const QByteArray before = readFile(file);

    Record buffer;
    rt::KeyedFile collection(collectionLayout(), buffer);
    collection.setName(file);
    // The open succeeds, as the pages themselves are sound; the damage comes to light when the
    // record at position 3 is read.
    QVERIFY(collection.open(rt::ReadOnly | rt::DenyNone));
    QVERIFY(!collection.fetch(3));
    QCOMPARE(rt::errorCode(), int(rt::FileSystemErr));
    const QString told = u"The record at position 3 is damaged: its field "_s + field +
                         u" holds a value the field cannot hold"_s;
    QCOMPARE(rt::fileErrorText(), told);
    // Read in order, the damaged record is reported and the next one follows.
    QVERIFY(collection.set());
    // Positions 1 and 2 read well and the third read fails, yet the position still moves to 3, so
    // the next read goes on to 4 and does not meet the same record again. The blank record shifts
    // the titles by one, so position 4 holds "Title 00003".
    QVERIFY(collection.next() && collection.next());
    QVERIFY(!collection.next());
    QCOMPARE(collection.position(), 3);
    QVERIFY(collection.next());
    QCOMPARE(buffer.TITLE.str(), u"Title 00003"_s);
    QVERIFY(collection.close());

    // Unlike a caller that reads on past the damage, the export gives up: an exchange file without
    // the record would look complete.
    const Run run = qdz({u"export"_s, file, u"out.csv"_s}, dir_->path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(told), qPrintable(run.err));
    QCOMPARE(entries(dir_->path()), QStringList{u"odd.qdz"_s});
    QCOMPARE(readFile(file), before);
}

void TestStoreFaults::fullStoreRollsBackTheWholeChange()
{
    const QString file = path(u"full.qdz"_s);
    QVERIFY(makeCollection(file, 3));
    Record buffer;
    rt::KeyedFile collection(collectionLayout(), buffer);
    collection.setName(file);
    // The page limit set next belongs to this connection and is not stored in the file, so it is
    // set after the open and through the collection's own handle. SQLite does not go below the
    // present size, so a limit of 1 means no further growth.
    QVERIFY(collection.open());
    // The store may grow no further: the disk is full as far as it knows.
    QCOMPARE(rt::execute(collection.handle(), "PRAGMA max_page_count = 1"), SQLITE_OK);
    {
        rt::Transaction change(collection);
        QVERIFY(change.started());
        bool added = true;
        // Room left in existing pages may take a first record or so, which is why the loop goes on
        // until an add fails. At 3000 letters a record, 200 passes would need 600,000 letters, far
        // beyond such room.
        for (int i = 0; i < 200 && added; ++i) {
            stampNew(buffer);
            buffer.TITLE = u"More"_s;
            buffer.SONGS = QString(3000, u'x');
            added = bool(collection.add());
        }
        QVERIFY(!added);
        QCOMPARE(rt::errorCode(), int(rt::FileSystemErr));
        QVERIFY(rt::fileErrorText().contains(u"full"_s));
        // Not committed: leaving the scope rolls every added record back.
    }
    QCOMPARE(rt::errorCode(), int(rt::FileSystemErr)); // kept through the rollback
    // Three titles and the blank record: none of the records added before the failure may count.
    QCOMPARE(collection.records(), 4);
    {
        // The same connection must be usable after the rollback. Marking one record changes a byte
        // in place and needs no new page, so it succeeds although the limit still holds.
        rt::Transaction change(collection);
        QVERIFY(collection.fetch(2));
        buffer.DELETED = 1;
        QVERIFY(collection.put());
        QVERIFY(change.commit());
    }
    QVERIFY(collection.close());
    QCOMPARE(recordsIn(file), 4);
}

// A key that lacks a record passes the open's page check, which reads every
// page but does not compare keys with records; the first change that touches
// the record finds it, changes nothing, and the keys' rebuild mends it.
void TestStoreFaults::damageOnlyAFullCheckSees()
{
    const QString file = path(u"keyless.qdz"_s);
    QVERIFY(makeCollection(file, 8));
    // Takes the record at position 5 out of one key and leaves the record itself in place.
    QVERIFY(dropFromKey(file, "key_titlekeykey", 5));
    const QByteArray before = readFile(file);

    Record buffer;
    rt::KeyedFile collection(collectionLayout(), buffer);
    collection.setName(file);
    QVERIFY(collection.open());
    // Reading by position does not go through the damaged key, so the record comes back whole and
    // the fault stays unseen until the put.
    QVERIFY(collection.fetch(5));
    buffer.TITLE = u"Changed"_s;
    QVERIFY(!collection.put());
    QCOMPARE(rt::errorCode(), int(rt::BadKeyErr));
    QCOMPARE(rt::failureText(), u"Key File Must Be Rebuilt: a key of the file does not match its "
                                "records; nothing was changed"_s);
    QVERIFY(collection.close());
    QCOMPARE(readFile(file), before);

    // The rebuild is called on the closed file, and the file is opened afresh afterwards.
    QVERIFY(collection.build());
    QVERIFY(collection.open());
    QVERIFY(collection.fetch(5));
    // Set again because the fetch has just filled the buffer with the stored title, which the
    // refused put left as it was.
    buffer.TITLE = u"Changed"_s;
    QVERIFY(collection.put());
    QVERIFY(collection.close());
}

void TestStoreFaults::reportOnFullDiskKeepsTheOldFile()
{
    // The stories amount to 300 times 1500, or 450,000 letters, against a limit of 100 times 1024,
    // or 102,400 bytes, for the report file.
    QVERIFY(makeCollection(path(u"in.qdz"_s), 300, 1500));
    QVERIFY(writeFile(path(u"out.pdf"_s), "the report printed before"));
    const QStringList before = entries(dir_->path());

    const Run run = qdz({u"report"_s, u"story"_s, u"in.qdz"_s, u"out.pdf"_s}, dir_->path(),
                        diskFullAt(rlim_t(100) * 1024));
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(u"qdz: story: The file could not be written: File System Error: the "
                              "file would grow beyond the largest size the system allows (file too "
                              "large)"_s),
             qPrintable(run.err));
    QCOMPARE(readFile(path(u"out.pdf"_s)), QByteArray("the report printed before"));
    // The listing shows that the part file was removed, and the check before it that the old
    // report was not opened for writing.
    QCOMPARE(entries(dir_->path()), before);
}

void TestStoreFaults::loopingLinkIsRefused_data()
{
    // "create" and "copy" are done in this process through the store; the other three words are
    // commands of qdz and go to it as they stand.
    QTest::addColumn<QString>("how");
    QTest::newRow("import") << u"import"_s;
    QTest::newRow("export") << u"export"_s;
    QTest::newRow("report") << u"report"_s;
    QTest::newRow("new collection") << u"create"_s;
    QTest::newRow("save as") << u"copy"_s;
}

void TestStoreFaults::loopingLinkIsRefused()
{
    QFETCH(QString, how);
    QVERIFY(makeCollection(path(u"good.qdz"_s), 2));
    QVERIFY(writeFile(path(u"good.csv"_s), lines(2, 10)));
    // The two links name each other, so following either one never reaches a file.
    QVERIFY(QFile::link(u"there"_s, path(u"here"_s)));
    QVERIFY(QFile::link(u"here"_s, path(u"there"_s)));
    const QStringList before = entries(dir_->path());

    const QString told = u"File System Error: the name is a symbolic link that leads round in a "
                         "loop (too many levels of symbolic links)"_s;
    if (how == u"create" || how == u"copy") {
        Record buffer;
        rt::KeyedFile collection(collectionLayout(), buffer);
        collection.setName(path(how == u"create" ? u"here"_s : u"good.qdz"_s));
        // For "create" the looping name is the collection's own; for "copy" the source is good and
        // the loop is the target. Both must give the same text that qdz prints for its commands.
        QVERIFY(how == u"create" ? !createCollection(collection)
                                 : !collection.copy(path(u"here"_s)));
        QCOMPARE(rt::failureText(), told);
    } else {
        const QStringList arguments =
            how == u"import"   ? QStringList{how, u"good.csv"_s, u"here"_s}
            : how == u"export" ? QStringList{how, u"good.qdz"_s, u"here"_s}
                               : QStringList{how, u"short-title"_s, u"good.qdz"_s, u"here"_s};
        const Run run = qdz(arguments, dir_->path());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(told), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }
    QCOMPARE(entries(dir_->path()), before);
    // A rename onto the name itself would have replaced the link by a file. That both links still
    // point at each other shows that neither was touched.
    QCOMPARE(QFileInfo(path(u"here"_s)).symLinkTarget(), path(u"there"_s));
    QCOMPARE(QFileInfo(path(u"there"_s)).symLinkTarget(), path(u"here"_s));
}

// A link planted where the new file is built is never written through.
void TestStoreFaults::partNameIsNeverFollowed()
{
    QVERIFY(makeCollection(path(u"in.qdz"_s), 3));
    QVERIFY(writeFile(path(u"victim"_s), "not to be touched"));
    // Under the name a part once had, for qdz.
    QVERIFY(QFile::link(u"victim"_s, path(u".out.pdf.part"_s)));
    QCOMPARE(qdz({u"report"_s, u"short-title"_s, u"in.qdz"_s, u"out.pdf"_s}, dir_->path()).exitCode,
             0);
    QVERIFY(readFile(path(u"out.pdf"_s)).startsWith("%PDF-"));

    // Under the very names this process will try next.
    const QString probe = rt::createPart(path(u"copy.qdz"_s));
    // The probe is made for its name alone and removed again, which tells where this process's
    // count of part files stands.
    QVERIFY(!probe.isEmpty());
    rt::removePart(probe);
    const qsizetype dash = probe.lastIndexOf(u'-');
    // For a name ending in "-7.part", the text after the last dash is "7.part"; without its last
    // five characters it is "7", so the next number to be tried is 8.
    const int next = probe.mid(dash + 1).chopped(5).toInt() + 1;
    QStringList planted;
    // Three names in a row are taken by links, so stepping over just one does not help. The copy
    // below runs in this process and not through qdz, since the names carry the process number and
    // the count of this process.
    for (int n = next; n < next + 3; ++n) {
        planted << probe.left(dash + 1) + QString::number(n) + u".part"_s;
        QVERIFY(QFile::link(u"victim"_s, planted.back()));
    }
    Record buffer;
    rt::KeyedFile collection(collectionLayout(), buffer);
    collection.setName(path(u"in.qdz"_s));
    QVERIFY(collection.copy(path(u"copy.qdz"_s)));
    QCOMPARE(recordsIn(path(u"copy.qdz"_s)), 4);

    QCOMPARE(readFile(path(u"victim"_s)), QByteArray("not to be touched"));
    // The links must survive as well: neither written through, nor removed, nor replaced by the
    // finished copy.
    for (const QString& link : planted)
        QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo(path(u".out.pdf.part"_s)).isSymLink());
}

// Two runs onto one target each build their own file; the one renamed last
// is the file, whole.
void TestStoreFaults::twoReportsOntoOneTarget()
{
    QVERIFY(makeCollection(path(u"in.qdz"_s), 400, 1500));
    const QStringList arguments{u"report"_s, u"story"_s, u"in.qdz"_s, u"out.pdf"_s};
    QProcess first, second;
    // Both are started before either is waited for, so that their work overlaps; 400 long stories
    // make each run last. Which of them ends first does not matter to the checks.
    startQdz(first, arguments, dir_->path());
    startQdz(second, arguments, dir_->path());
    const Run one = finish(first);
    const Run two = finish(second);
    QCOMPARE(one.exitCode, 0);
    QCOMPARE(two.exitCode, 0);
    QCOMPARE(one.out, two.out);
    // A file mixed from two runs would fail at one of these checks: the header, the end mark, or
    // the number of pages the program said it printed. The line break in the search text keeps
    // "/Type /Pages", the page tree, out of the count.
    const QByteArray pdf = readFile(path(u"out.pdf"_s));
    QVERIFY(pdf.startsWith("%PDF-"));
    QVERIFY(pdf.endsWith("%%EOF\n"));
    QVERIFY2(
        one.out.contains(u" on "_s + QString::number(pdf.count("/Type /Page\n")) + u" pages"_s),
        qPrintable(one.out));
    QCOMPARE(entries(dir_->path()), (QStringList{u"in.qdz"_s, u"out.pdf"_s}));
}

void TestStoreFaults::killedReportLeavesNothing_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    // Nothing runs to clean up: the next write to the folder does.
    QTest::newRow("SIGKILL") << int(SIGKILL);
}

void TestStoreFaults::killedReportLeavesNothing()
{
    if (signalsHeldBack)
        QSKIP("ThreadSanitizer holds signals back");
    QFETCH(int, signal);
    QVERIFY(makeCollection(path(u"in.qdz"_s), 2000, 1500));
    QVERIFY(writeFile(path(u"out.pdf"_s), "the report printed before"));
    // The list includes the old report, which must outlive the kill with its content unchanged.
    const QStringList before = entries(dir_->path());
    QProcess process;
    startQdz(process, {u"report"_s, u"story"_s, u"in.qdz"_s, u"out.pdf"_s}, dir_->path());
    QVERIFY(process.waitForStarted());
    QVERIFY2(partFileAppears(process, dir_->path()), "the report ended before it could be killed");
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(30'000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(readFile(path(u"out.pdf"_s)), QByteArray("the report printed before"));
    // SIGKILL cannot be caught, so exactly one file, the part, is left over. A second report to a
    // different target in the same folder must sweep it away; its own output is then deleted, so
    // that the final comparison is the same for all three signals.
    if (signal == SIGKILL) {
        QCOMPARE(entries(dir_->path()).size(), before.size() + 1);
        QCOMPARE(qdz({u"report"_s, u"short-title"_s, u"in.qdz"_s, u"other.pdf"_s}, dir_->path())
                     .exitCode,
                 0);
        QVERIFY(QFile::remove(path(u"other.pdf"_s)));
    }
    QCOMPARE(entries(dir_->path()), before);
}

void TestStoreFaults::writesReachTheDisk_data()
{
    // The settings row has no target yet, because its path depends on an environment variable that
    // the test sets first.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("target");
    QTest::newRow("new collection") << u"create"_s << u"new.qdz"_s;
    QTest::newRow("save as") << u"copy"_s << u"copy.qdz"_s;
    QTest::newRow("import") << u"import"_s << u"out.qdz"_s;
    QTest::newRow("export") << u"export"_s << u"out.csv"_s;
    QTest::newRow("settings") << u"settings"_s << QString();
}

// Each new file is synced before it takes its name, and its folder after.
void TestStoreFaults::writesReachTheDisk()
{
    QFETCH(QString, how);
    QFETCH(QString, target);
    QVERIFY(makeCollection(path(u"in.qdz"_s), 3));
    QVERIFY(writeFile(path(u"in.csv"_s), lines(3, 10)));
    if (how == u"settings") {
        // Leads the settings into the test's folder, so the settings of whoever runs the test are
        // not overwritten.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_->path()));
        target = QDir(dir_->path()).relativeFilePath(rt::settingsPath(u"Quirlane.ini"_s));
        // A relative path that begins with ".." would lie outside the test's folder, which would
        // mean that the variable was not heeded; the test then stops before it writes anything.
        QVERIFY2(!target.startsWith(u".."_s), qPrintable(target));
        QVERIFY(QDir().mkpath(QFileInfo(path(target)).absolutePath()));
    }
    // An existing file is replaced as a new one is made.
    QVERIFY(writeFile(path(target), "old"));
    Record buffer;
    rt::KeyedFile collection(collectionLayout(), buffer);
    // Created once the fixtures are written and just before the write under test, which takes
    // place in this process for all five ways and not through qdz.
    const DiskSteps steps;
    if (how == u"create") {
        collection.setName(path(target));
        QVERIFY(createCollection(collection));
    } else if (how == u"copy") {
        collection.setName(path(u"in.qdz"_s));
        QVERIFY(collection.copy(path(target)));
    } else if (how == u"import") {
        QVERIFY(CsvImport().run(path(u"in.csv"_s), path(target)).ok());
    } else if (how == u"export") {
        QVERIFY(CsvExport().run(path(u"in.qdz"_s), path(target)).ok());
    } else {
        const rt::Result written =
            rt::putIni(u"CurrentFile"_s, u"TessaryFile"_s, u"in.qdz"_s, u"Quirlane.ini"_s);
        // Put back before the result is checked, because a failing QVERIFY returns from the
        // function and would leave the variable set for the rows and tests that follow.
        qunsetenv("XDG_CONFIG_HOME");
        QVERIFY(written);
    }
    // An empty text means that no fault was found in the steps for this target; otherwise the text
    // says what was wrong and becomes the failure message.
    const QString fault = steps.faultsFor(path(target));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(readFile(path(target)) != "old");
}

// Runs the tests with a core application and no display, which is enough for files and child
// processes.
QTEST_GUILESS_MAIN(TestStoreFaults)
#include "test_store_faults.moc"
