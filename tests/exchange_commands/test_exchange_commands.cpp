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

QStringList counts;
bool shownOnScreen = false;

void watch(ConversionProgress& window)
{
    shownOnScreen = shownOnScreen || window.isVisible();
    counts << window.countText();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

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

class TestExchangeCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        setConversionObserver(&watch);
        readCaptions();
    }
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        counts.clear();
        shownOnScreen = false;
        SOURCENAME.clear();
    }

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

private:
    QString path(const QString& name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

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
    QVERIFY(dialogs[1].mode == rt::FileDialogMode::Open);
    QVERIFY(counts.isEmpty());
    QVERIFY(seam.messages().empty());
    QVERIFY(QDir(dir_->path()).isEmpty());
}

void TestExchangeCommands::importMakesCollectionNamedAfterTheFile()
{
    writeFile(path(u"Mine.csv"_qs), line(QString()) + line(u"Alpha"_qs) + line(u"Beta"_qs));
    rt::ScriptedInteraction seam;
    seam.choose(path(u"Mine.csv"_qs));
    FROMCSV();
    QVERIFY(seam.messages().empty());
    QCOMPARE(recordCount(path(u"Mine.QDZ"_qs)), 3);
    QVERIFY(shownOnScreen);
    QCOMPARE(counts.last(), u"3"_qs);
    QCOMPARE(SOURCENAME, path(u"Mine.csv"_qs));
    QCOMPARE(TARGETNAME, path(u"Mine.QDZ"_qs));

    // The export dialog opens on the file chosen last by either command.
    seam.chooseNothing();
    TOCSV();
    QCOMPARE(seam.dialogs().back().fileName, path(u"Mine.csv"_qs));
}

void TestExchangeCommands::exportBeepsOncePerRecordAndCounts()
{
    Record r;
    rt::KeyedFile file(collectionLayout(), r);
    file.setName(path(u"big.qdz"_qs));
    QVERIFY(createCollection(file));
    QVERIFY(file.open());
    for (int i = 1; i < 250; ++i) {
        stampNew(r);
        r.TITLE = u"Entry %1"_qs.arg(i);
        BUILDKEYS(r);
        QVERIFY(file.add());
    }
    QVERIFY(file.close());

    rt::ScriptedInteraction seam;
    seam.choose(path(u"big.qdz"_qs));
    TOCSV();
    QVERIFY(seam.messages().empty());
    QCOMPARE(seam.beeps(rt::Beep::Exclamation), 250);
    QCOMPARE(counts.last(), u"250"_qs);
    const QByteArray csv = readFile(path(u"big.CSV"_qs));
    QCOMPARE(csv.count("\r\n"), 250);
    QVERIFY(csv.contains("\"Entry 249\""));
}

void TestExchangeCommands::exportOfTheOpenCollection()
{
    TESSARY.setName(path(u"open.qdz"_qs));
    QVERIFY(createCollection(TESSARY));
    QVERIFY(TESSARY.open());
    rt::ScriptedInteraction seam;
    seam.choose(path(u"open.qdz"_qs));
    TOCSV();
    QVERIFY(seam.messages().empty());
    QCOMPARE(readFile(path(u"open.CSV"_qs)).count("\r\n"), 1);
    QVERIFY(TESSARY.isOpen());
    QVERIFY(TESSARY.close());
}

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
    QVERIFY(!QFile::exists(path(u"notes.CSV"_qs)));
    QVERIFY(counts.isEmpty());
}

void TestExchangeCommands::targetThatCannotBeCreated()
{
    const QByteArray bytes = line(QString()) + line(u"Alpha"_qs);
    writeFile(path(u"List.csv"_qs), bytes);
    QVERIFY(QDir(dir_->path()).mkdir(u"List.QDZ"_qs)); // a folder is in the way
    rt::ScriptedInteraction seam;
    seam.choose(path(u"List.csv"_qs));
    FROMCSV();
    const auto shown = seam.messages();
    QCOMPARE(shown.size(), size_t(1));
    QVERIFY(shown[0].text.startsWith(u"Error: "_qs));
    QCOMPARE(readFile(path(u"List.csv"_qs)), bytes);
    QVERIFY(QFileInfo(path(u"List.QDZ"_qs)).isDir());
}

void TestExchangeCommands::oversizedAmountsAreReported()
{
    writeFile(path(u"Odd.csv"_qs),
              line(QString()) + line(u"Alpha"_qs, u"123456789.00"_qs) + line(u"Beta"_qs));
    rt::ScriptedInteraction seam;
    seam.choose(path(u"Odd.csv"_qs));
    FROMCSV();
    QCOMPARE(recordCount(path(u"Odd.QDZ"_qs)), 3);
    const auto shown = seam.messages();
    QCOMPARE(shown.size(), size_t(1));
    QVERIFY2(shown[0].text.contains(u"Line 2, Buy Price: 123456789.00"_qs),
             qPrintable(shown[0].text));
    QVERIFY(shown[0].icon == rt::Icon::Exclamation);
}

void TestExchangeCommands::linesEndingInCarriageReturnAloneAreReported()
{
    QByteArray crAlone = line(u"Beta"_qs);
    crAlone.chop(1);
    writeFile(path(u"Odd.csv"_qs),
              line(QString()) + line(u"Alpha"_qs) + crAlone + line(u"Gamma"_qs));
    rt::ScriptedInteraction seam;
    seam.choose(path(u"Odd.csv"_qs));
    FROMCSV();
    // The line that ends in CR alone cannot be split from the next.
    QCOMPARE(recordCount(path(u"Odd.QDZ"_qs)), 3);
    const auto shown = seam.messages();
    QCOMPARE(shown.size(), size_t(1));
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
    QTest::newRow("header line")
        << QByteArray("Title,Series,Issue,Publisher,Price,Value,Condition,Bought\r\n"
                      "Amazing Tales,Amazing,1,Acme,12.50,30.00,Near Mint,03/07/2001\r\n")
        << start + u"line 1 has 8 values, not 31."_qs;
    QTest::newRow("short line") << line(QString()) + line(u"Alpha"_qs) + "\"Beta\",\"\",1.00\r\n"
                                << start + u"line 3 has 3 values, not 31."_qs;
}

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
    QVERIFY(!QFile::exists(path(u"in.QDZ"_qs)));
    QVERIFY(counts.isEmpty());

    seam.choose(path(u"in.csv"_qs));
    seam.answer(rt::ButtonYes);
    FROMCSV();
    QCOMPARE(handed, path(u"in.csv"_qs));
    QVERIFY(!QFile::exists(path(u"in.QDZ"_qs)));

    // Convert Anyway is the conversion as it always was.
    seam.choose(path(u"in.csv"_qs));
    seam.answer(rt::ButtonNo);
    FROMCSV();
    QCOMPARE(seam.messages().size(), size_t(3));
    const QList<Record> today = support::readCollection(path(u"today.qdz"_qs));
    const QList<Record> anyway = support::readCollection(path(u"in.QDZ"_qs));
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
    QCOMPARE(seam.messages().back().defaultButton, int(rt::ButtonCancel));
}

QTEST_MAIN(TestExchangeCommands)
#include "test_exchange_commands.moc"
