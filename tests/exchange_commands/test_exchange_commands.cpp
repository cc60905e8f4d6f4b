// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/captions.h"
#include "data/collection.h"
#include "exchange/csv_import.h"
#include "exchange/exchange_file.h"
#include "runtime/current_error.h"
#include "runtime/scripted_interaction.h"
#include "support/collection_fixture.h"
#include "support/file_bytes.h"
#include "windows/exchange_commands.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using support::readFile;

// Filled by watch() with the count text of the progress window, one entry for each call of the
// observer, in the order of the calls. The last entry is therefore the count a conversion ended
// on, and an empty list means that no progress was reported at all. init() clears it, since the
// observer stays installed for the whole run.
QStringList counts;
// Once true it stays true until init() resets it, so a window that was visible during just one
// observer call still counts as shown.
bool shownOnScreen = false;
int redraws = 0;

// The conversion observer of this program. It copies what the tests need out of the window,
// because they look at the results after the command has returned.
void watch(ConversionProgress& window)
{
    shownOnScreen = shownOnScreen || window.isVisible();
    counts << window.countText();
    // Overwritten, not added up: the window's own figure is taken as a running total, so the value
    // left by the last call is the total for the conversion.
    redraws = window.redraws();
}

// A clock that moves on by `step` milliseconds each time it is read.
qint64 clockStep = 0;
// Carried over from one test row to the next. That does no harm, as the redraw limit is about the
// time between two readings and not about where the clock starts.
qint64 clockNow = 0;
// Reading the clock is what moves it. With a step of 10 and a start at 0, three readings give 10,
// 20 and 30; with a step of 0 time stands still.
qint64 steppingClock()
{
    return clockNow += clockStep;
}

// The notice at the end of a conversion that wrote `count` records.
void checkNotice(const rt::MessageRequest& shown, const QString& text, const QString& caption)
{
    // A failed check in here marks the test as failed but returns from this helper alone, so the
    // calling test goes on with its next line.
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.caption, caption);
    QVERIFY(shown.icon == rt::Icon::Information);
    QCOMPARE(shown.buttons, int(rt::ButtonOk));
}

// Makes a closed collection of `entries` titled records. createCollection() has put a header
// record in front of them, so 249 entries make a file of 250 records, which is the number the
// conversions count.
void makeEntries(const QString& file, int entries)
{
    // The buffer the keyed file is bound to: add() stores what this record holds at that moment.
    // It is declared first so that it outlives the file object.
    Record r;
    rt::KeyedFile collection(collectionLayout(), r);
    collection.setName(file);
    QVERIFY(createCollection(collection));
    QVERIFY(collection.open());
    for (int i = 1; i <= entries; ++i) {
        stampNew(r);
        r.TITLE = u"Entry %1"_qs.arg(i);
        // The keys go into the same buffer and have to be there before add() stores it, and after
        // the title is set, as the title is what tells these entries apart.
        BUILDKEYS(r);
        QVERIFY(collection.add());
    }
    // Closed here because the tests hand the path to a command that opens the file for itself.
    QVERIFY(collection.close());
}

// Replaces the file if there is one. It is opened without the Text flag, so the CR LF pairs reach
// the disk unchanged on every platform, and the QFile destructor closes it before the caller
// starts a conversion.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// One exchange line of 31 values ending in CR LF. The title appears as the first value and again
// inside both keys near the end, and the amount is the third value. An empty title gives the line
// the tests put first in a file, in the place of the header record.
QByteArray line(const QString& title, const QString& amount = QStringLiteral("12.50"))
{
    return QStringLiteral("\"%1\",\"\",%2,\"\",\"\",\"Hero\",\"Acme\",\"\",\"\",\"\",\"\",0.00,"
                          "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",0,72687,4320001,72687,4320001,"
                          "\"Acme (%1)\",\"%1 (Acme)\",0,\"\",\"\",\"\"\r\n")
        .arg(title, amount)
        .toUtf8();
}

using support::recordCount;

} // namespace

// Each conversion test scripts its answers on a ScriptedInteraction, calls FROMCSV() or TOCSV(),
// and then compares the messages, the files in dir_ and what watch() gathered. The answers have to
// be queued before the command is called, as it asks for them while it runs. The commands keep the
// last file name in a global, so init() has to bring that back to a known state as well.
class TestExchangeCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Moves the standard locations to test folders, so that a run does not touch the settings
        // of the person running it.
        QStandardPaths::setTestModeEnabled(true);
        setConversionObserver(&watch);
        readCaptions();
    }
    void init()
    {
        // Replacing the pointer removes the previous test's folder with its files. Each test, and
        // each data row, thus begins with an empty folder, which the cancelled dialog test relies
        // on.
        dir_ = std::make_unique<QTemporaryDir>();
        counts.clear();
        shownOnScreen = false;
        redraws = 0;
        // The commands leave the chosen file here for the next dialog to open on; a name left by
        // an earlier test would point into a folder that is gone.
        SOURCENAME.clear();
    }
    // Done here rather than at the end of the redraw test, because a failed check returns from a
    // test at once and would leave the stepping clock in place for the tests that follow.
    void cleanup() { setConversionClock(nullptr); }

    void cancelledDialogConvertsNothing();
    void importMakesCollectionNamedAfterTheFile();
    void exportBeepsOncePerRecordAndCounts();
    void exportOfTheOpenCollection();
    void sourceThatCannotBeOpened();
    void targetThatCannotBeCreated();
    void oversizedAmountsAreReported();
    void linesEndingInCarriageReturnAloneAreReported();
    void spreadsheetIsAskedAbout_data();
    void spreadsheetIsAskedAbout();
    void redrawsAreSpacedInTime_data();
    void redrawsAreSpacedInTime();
    void targetNameFollowsTheChosenName_data();
    void targetNameFollowsTheChosenName();
    void nameDifferingOnlyInLetterCaseIsAsked_data();
    void nameDifferingOnlyInLetterCaseIsAsked();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

// Cancelling has to leave no trace: no message, no progress and no file. Both commands run on one
// seam, so its dialog list holds the import's dialog at 0 and the export's at 1.
void TestExchangeCommands::cancelledDialogConvertsNothing()
{
    rt::ScriptedInteraction seam;
    seam.chooseNothing();
    FROMCSV();
    seam.chooseNothing();
    TOCSV();
    const auto dialogs = seam.dialogs();
    QCOMPARE(dialogs.size(), size_t(2));
    QCOMPARE(dialogs[0].title, u"Select File to Convert from .CSV"_qs);
    QCOMPARE(dialogs[0].filter, u"Comma-Delimited|*.CSV|ALL|*.*"_qs);
    QCOMPARE(dialogs[1].title, u"Select File to Convert to .CSV"_qs);
    QCOMPARE(dialogs[1].filter, u"Quirlane|*.QDZ|ALL|*.*"_qs);
    // The export too asks for an existing file to read. The name of the file it writes is derived
    // from the chosen one and is not asked for.
    QVERIFY(dialogs[1].mode == rt::FileDialogMode::Open);
    QVERIFY(counts.isEmpty());
    QVERIFY(seam.messages().empty());
    QVERIFY(QDir(dir_->path()).isEmpty());
}

void TestExchangeCommands::importMakesCollectionNamedAfterTheFile()
{
    // Three lines, the first with a blank title in the header's place. All three become records,
    // so the file, the progress count and the notice all say 3, not 2.
    writeFile(path(u"Mine.csv"_qs), line(QString()) + line(u"Alpha"_qs) + line(u"Beta"_qs));
    rt::ScriptedInteraction seam;
    seam.choose(path(u"Mine.csv"_qs));
    FROMCSV();
    QCOMPARE(recordCount(path(u"Mine.qdz"_qs)), 3);
    QVERIFY(shownOnScreen);
    QCOMPARE(counts.last(), u"3"_qs);
    QCOMPARE(SOURCENAME, path(u"Mine.csv"_qs));
    QCOMPARE(TARGETNAME, path(u"Mine.qdz"_qs));
    const auto shown = seam.messages();
    QCOMPARE(shown.size(), size_t(1));
    checkNotice(shown[0], u"Converted 3 records into "_qs + path(u"Mine.qdz"_qs) + u"."_qs,
                u"Converting File from .CSV"_qs);

    // The export dialog opens on the file chosen last by either command.
    seam.chooseNothing();
    TOCSV();
    QCOMPARE(seam.dialogs().back().fileName, path(u"Mine.csv"_qs));
}

void TestExchangeCommands::exportBeepsOncePerRecordAndCounts()
{
    // 249 entries and the header record give the 250 that the notice, the beeps, the progress
    // count and the lines of the file must all agree on.
    makeEntries(path(u"big.qdz"_qs), 249);
    rt::ScriptedInteraction seam;
    seam.choose(path(u"big.qdz"_qs));
    TOCSV();
    const auto shown = seam.messages();
    QCOMPARE(shown.size(), size_t(1));
    checkNotice(shown[0], u"Converted 250 records into "_qs + path(u"big.csv"_qs) + u"."_qs,
                u"Converting File"_qs);
    QCOMPARE(seam.beeps(rt::Beep::Exclamation), 250);
    QCOMPARE(counts.last(), u"250"_qs);
    const QByteArray csv = readFile(path(u"big.csv"_qs));
    // No text in these records holds a line break, so the number of CR LF pairs is the number of
    // lines written.
    QCOMPARE(csv.count("\r\n"), 250);
    QVERIFY(csv.contains("\"Entry 249\""));
}

// The program's own collection object holds the file open while the command exports that same
// file. The export must be able to read it all the same and must not close it. With nothing but
// the header record in it, the count is 1 and the notice uses the singular.
void TestExchangeCommands::exportOfTheOpenCollection()
{
    TESSARY.setName(path(u"open.qdz"_qs));
    QVERIFY(createCollection(TESSARY));
    QVERIFY(TESSARY.open());
    rt::ScriptedInteraction seam;
    seam.choose(path(u"open.qdz"_qs));
    TOCSV();
    const auto shown = seam.messages();
    QCOMPARE(shown.size(), size_t(1));
    checkNotice(shown[0], u"Converted 1 record into "_qs + path(u"open.csv"_qs) + u"."_qs,
                u"Converting File"_qs);
    QCOMPARE(readFile(path(u"open.csv"_qs)).count("\r\n"), 1);
    QVERIFY(TESSARY.isOpen());
    QVERIFY(TESSARY.close());
}

// A source that is refused must stop the export before it creates a target or reports progress,
// hence the checks for a missing notes.csv and an empty count list.
void TestExchangeCommands::sourceThatCannotBeOpened()
{
    writeFile(path(u"notes.qdz"_qs), "just some text\n");
    rt::ScriptedInteraction seam;
    seam.choose(path(u"notes.qdz"_qs));
    TOCSV();
    const auto shown = seam.messages();
    QCOMPARE(shown.size(), size_t(1));
    QCOMPARE(shown[0].text, u"Error: Invalid Record Declaration: the file is not a Quirlane "
                            "collection, or one of a newer version, or it was cut short"_qs);
    QCOMPARE(shown[0].caption, QString());
    QVERIFY(shown[0].icon == rt::Icon::None);
    QCOMPARE(shown[0].buttons, int(rt::ButtonOk));
    QVERIFY(!QFile::exists(path(u"notes.csv"_qs)));
    QVERIFY(counts.isEmpty());
}

void TestExchangeCommands::targetThatCannotBeCreated()
{
    const QByteArray bytes = line(QString()) + line(u"Alpha"_qs);
    writeFile(path(u"List.csv"_qs), bytes);
    QVERIFY(QDir(dir_->path()).mkdir(u"List.qdz"_qs)); // a folder is in the way
    rt::ScriptedInteraction seam;
    seam.choose(path(u"List.csv"_qs));
    FROMCSV();
    const auto shown = seam.messages();
    QCOMPARE(shown.size(), size_t(1));
    QVERIFY(shown[0].text.startsWith(u"Error: "_qs));
    // The failed import must leave both sides as they were: the source byte for byte, and the
    // folder still a folder.
    QCOMPARE(readFile(path(u"List.csv"_qs)), bytes);
    QVERIFY(QFileInfo(path(u"List.qdz"_qs)).isDir());
}

void TestExchangeCommands::oversizedAmountsAreReported()
{
    writeFile(path(u"Odd.csv"_qs),
              line(QString()) + line(u"Alpha"_qs, u"123456789.00"_qs) + line(u"Beta"_qs));
    rt::ScriptedInteraction seam;
    seam.choose(path(u"Odd.csv"_qs));
    FROMCSV();
    QCOMPARE(recordCount(path(u"Odd.qdz"_qs)), 3);
    const auto shown = seam.messages();
    QCOMPARE(shown.size(), size_t(2)); // then the notice of what was written
    QVERIFY2(shown[0].text.contains(u"Line 2, Buy Price: 123456789.00"_qs),
             qPrintable(shown[0].text));
    QVERIFY(shown[0].icon == rt::Icon::Exclamation);
}

void TestExchangeCommands::linesEndingInCarriageReturnAloneAreReported()
{
    QByteArray crAlone = line(u"Beta"_qs);
    // Takes off the LF and leaves the CR. Beta and Gamma then read as one line, so four lines give
    // three records.
    crAlone.chop(1);
    writeFile(path(u"Odd.csv"_qs),
              line(QString()) + line(u"Alpha"_qs) + crAlone + line(u"Gamma"_qs));
    rt::ScriptedInteraction seam;
    seam.choose(path(u"Odd.csv"_qs));
    FROMCSV();
    // The line that ends in CR alone cannot be split from the next.
    QCOMPARE(recordCount(path(u"Odd.qdz"_qs)), 3);
    const auto shown = seam.messages();
    QCOMPARE(shown.size(), size_t(2));
    QVERIFY2(shown[0].text.startsWith(u"1 line(s) in "_qs + path(u"Odd.csv"_qs) +
                                      u" end in a carriage return alone"_qs),
             qPrintable(shown[0].text));
    QVERIFY(shown[0].icon == rt::Icon::Exclamation);
}

void TestExchangeCommands::spreadsheetIsAskedAbout_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    const QString start = u"This file does not look like a Quirlane exchange file: "_qs;
    // Eight column names where 31 values are expected, so the very first line already gives the
    // file away.
    QTest::newRow("header line")
        << QByteArray("Title,Series,Issue,Publisher,Price,Value,Condition,Bought\r\n"
                      "Amazing Tales,Amazing,1,Acme,12.50,30.00,Near Mint,03/07/2001\r\n")
        << start + u"line 1 has 8 values, not 31."_qs;
    // The first two lines are complete and the third has three values, which shows that the check
    // goes on past the start of the file.
    QTest::newRow("short line") << line(QString()) + line(u"Alpha"_qs) + "\"Beta\",\"\",1.00\r\n"
                                << start + u"line 3 has 3 values, not 31."_qs;
}

// Runs the import four times on one file: cancelled, handed over as a spreadsheet, converted
// anyway, and once more with no spreadsheet handler installed. The same seam serves all four, so
// its message list keeps growing and the later checks look at its end.
void TestExchangeCommands::spreadsheetIsAskedAbout()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    writeFile(path(u"in.csv"_qs), bytes);
    // What the conversion made of the file before it asked.
    QVERIFY(CsvImport().run(path(u"in.csv"_qs), path(u"today.qdz"_qs)).ok());

    QString handed;
    setSheetImportHandler([&handed](const QString& file) { handed = file; });
    rt::ScriptedInteraction seam;
    seam.choose(path(u"in.csv"_qs));
    seam.answer(rt::ButtonCancel);
    FROMCSV();
    QCOMPARE(seam.messages().size(), size_t(1));
    const rt::MessageRequest asked = seam.messages().front();
    QCOMPARE(asked.text, problem + u" Import it as a spreadsheet instead?"_qs);
    QCOMPARE(asked.buttons, rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel);
    QCOMPARE(asked.defaultButton, int(rt::ButtonYes));
    const std::vector<std::pair<int, QString>> texts{{rt::ButtonYes, u"Import Spreadsheet"_qs},
                                                     {rt::ButtonNo, u"Convert Anyway"_qs}};
    QVERIFY(asked.buttonTexts == texts);
    // Cancel: nothing written, no progress window.
    QVERIFY(!QFile::exists(path(u"in.qdz"_qs)));
    QVERIFY(counts.isEmpty());

    seam.choose(path(u"in.csv"_qs));
    seam.answer(rt::ButtonYes);
    FROMCSV();
    QCOMPARE(handed, path(u"in.csv"_qs));
    QVERIFY(!QFile::exists(path(u"in.qdz"_qs)));

    // Convert Anyway is the conversion as it always was.
    seam.choose(path(u"in.csv"_qs));
    seam.answer(rt::ButtonNo);
    FROMCSV();
    // One question for the cancelled run, one for the spreadsheet, then a question and a closing
    // notice for the conversion: 1 + 1 + 2 = 4.
    QCOMPARE(seam.messages().size(), size_t(4));
    QVERIFY(seam.messages().back().text.startsWith(u"Converted "_qs));
    const QList<Record> today = support::readCollection(path(u"today.qdz"_qs));
    const QList<Record> anyway = support::readCollection(path(u"in.qdz"_qs));
    // Compared before the loop, which indexes both lists by the size of one.
    QCOMPARE(anyway.size(), today.size());
    for (qsizetype i = 0; i < today.size(); ++i) {
        QString why;
        QVERIFY2(support::sameRecord(anyway[i], today[i], why), qPrintable(why));
    }

    // Without a spreadsheet import to hand over to, it is not offered.
    setSheetImportHandler({});
    seam.choose(path(u"in.csv"_qs));
    seam.answer(rt::ButtonCancel);
    FROMCSV();
    QCOMPARE(seam.messages().back().buttons, rt::ButtonNo | rt::ButtonCancel);
    // With the spreadsheet button gone the default moves from Yes to Cancel, so that simply
    // accepting the question converts nothing.
    QCOMPARE(seam.messages().back().defaultButton, int(rt::ButtonCancel));
}

void TestExchangeCommands::redrawsAreSpacedInTime_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<int>("fewest");
    QTest::addColumn<int>("most");
    // 250 records: the first is shown at once, then one every
    // redrawInterval (50 ms) at most.
    for (const bool import : {false, true}) {
        const char* way = import ? "import" : "export";
        // The clock stands still, so after the first record no interval ever passes and the count
        // of redraws stays at exactly one.
        QTest::addRow("%s, no time passes", way) << import << qint64(0) << 1 << 1;
        // At 10 ms a record, 50 ms pass every five records. The first redraw and one for each full
        // five of the other 249 make 1 + 49 = 50; the range leaves one either way.
        QTest::addRow("%s, 10 ms a record", way) << import << qint64(10) << 49 << 51;
        // 60 ms is longer than the interval, so each record is due for a redraw, give or take one.
        QTest::addRow("%s, 60 ms a record", way) << import << qint64(60) << 249 << 250;
    }
}

void TestExchangeCommands::redrawsAreSpacedInTime()
{
    QFETCH(bool, import);
    QFETCH(qint64, step);
    QFETCH(int, fewest);
    QFETCH(int, most);
    makeEntries(path(u"many.qdz"_qs), 249);
    clockStep = step;
    setConversionClock(&steppingClock);
    rt::ScriptedInteraction seam;
    if (import) {
        // The collection's own export, read back.
        seam.choose(path(u"many.qdz"_qs));
        TOCSV();
        seam.choose(path(u"many.csv"_qs));
        // The import derives many.qdz from many.csv, and that name is still taken by the source of
        // the export. Moving it away leaves the name free for the import to create.
        QVERIFY(QFile::rename(path(u"many.qdz"_qs), path(u"first.qdz"_qs)));
        // Drops the figure the export left, so that the range below is tested against the import
        // alone.
        redraws = 0;
        FROMCSV();
        QCOMPARE(recordCount(path(u"many.qdz"_qs)), 250);
    } else {
        seam.choose(path(u"many.qdz"_qs));
        TOCSV();
    }
    // Holds in the row with a single redraw too: however few redraws there were, the last text
    // must be the full count.
    QCOMPARE(counts.last(), u"250"_qs);
    QVERIFY2(redraws >= fewest && redraws <= most, qPrintable(QString::number(redraws)));
}

// The new extension is in small letters when the chosen one was, as csv gives qdz. Capitals, mixed
// case, digits or no extension at all leave it as the caller passed it.
void TestExchangeCommands::targetNameFollowsTheChosenName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("target");
    QTest::newRow("lower case kept") << u"/c/my31.csv"_qs << u"QDZ"_qs << u"/c/my31.qdz"_qs;
    QTest::newRow("capitals") << u"/c/Mine.CSV"_qs << u"QDZ"_qs << u"/c/Mine.QDZ"_qs;
    QTest::newRow("mixed case") << u"/c/Mine.Qdz"_qs << u"CSV"_qs << u"/c/Mine.CSV"_qs;
    QTest::newRow("digits only") << u"/c/list.001"_qs << u"CSV"_qs << u"/c/list.CSV"_qs;
    QTest::newRow("full stop in a folder")
        << u"C:\\Data.old\\List.csv"_qs << u"QDZ"_qs << u"C:\\Data.old\\List.qdz"_qs;
    // The last full stop in this path belongs to the folder. Cutting there would give /c.QDZ, so
    // the search for an extension must stay within the file name.
    QTest::newRow("no extension") << u"/c.d/list"_qs << u"QDZ"_qs << u"/c.d/list.QDZ"_qs;
}

void TestExchangeCommands::targetNameFollowsTheChosenName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, extension);
    QFETCH(QString, target);
    QCOMPARE(chosenTargetName(chosen, extension), target);
}

void TestExchangeCommands::nameDifferingOnlyInLetterCaseIsAsked_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("create beside") << int(rt::ButtonYes);
    QTest::newRow("convert nothing") << int(rt::ButtonNo);
}

// Needs a file system that tells letter case apart, since my31.QDZ and my31.qdz are expected to be
// two files. The older one must keep its contents whichever answer is given.
void TestExchangeCommands::nameDifferingOnlyInLetterCaseIsAsked()
{
    QFETCH(int, answer);
    writeFile(path(u"my31.csv"_qs), line(QString()) + line(u"Alpha"_qs));
    writeFile(path(u"my31.QDZ"_qs), "an older file");
    rt::ScriptedInteraction seam;
    seam.choose(path(u"my31.csv"_qs));
    seam.answer(answer);
    FROMCSV();
    const auto shown = seam.messages();
    QVERIFY(!shown.empty());
    QCOMPARE(shown[0].text, u"The folder "_qs + dir_->path() +
                                u" already holds \"my31.QDZ\", a name that differs from "
                                "\"my31.qdz\" only in letter case.|Create \"my31.qdz\" beside "
                                "it? No converts nothing."_qs);
    QVERIFY(shown[0].icon == rt::Icon::Question);
    QCOMPARE(shown[0].buttons, int(rt::ButtonYes | rt::ButtonNo));
    // The default is the answer that writes nothing.
    QCOMPARE(shown[0].defaultButton, int(rt::ButtonNo));
    QCOMPARE(readFile(path(u"my31.QDZ"_qs)), QByteArray("an older file"));
    if (answer == rt::ButtonYes) {
        QCOMPARE(recordCount(path(u"my31.qdz"_qs)), 2);
        QCOMPARE(shown.size(), size_t(2));
        QCOMPARE(shown[1].text, u"Converted 2 records into "_qs + path(u"my31.qdz"_qs) + u"."_qs);
    } else {
        QVERIFY(!QFile::exists(path(u"my31.qdz"_qs)));
        QCOMPARE(shown.size(), size_t(1));
        QVERIFY(counts.isEmpty());
    }
}

// Supplies main() with the QApplication that the progress window needs. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestExchangeCommands)
#include "test_exchange_commands.moc"
