// SPDX-License-Identifier: GPL-3.0-or-later
// Runs each fuzz target's body over its committed corpus and crash inputs;
// a body traps on a failed invariant, which fails this program.

#include "fuzz_targets.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

class TestFuzzReplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replay_data();
    void replay();
};

void TestFuzzReplay::replay_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("file");
    const QDir fuzz(QStringLiteral(QUIRLANE_SOURCE_DIR "/fuzz"));
    int inputs = 0;
    for (const QString& target :
         {u"exchange_reader"_s, u"collection_open"_s, u"report_run"_s, u"picture_loader"_s}) {
        for (const QString& kind : {u"corpus"_s, u"crashes"_s}) {
            const QDir dir(fuzz.filePath(kind + u'/' + target));
            for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
                if (name == u".gitkeep")
                    continue;
                QTest::newRow(qPrintable(target + u'/' + kind + u'/' + name))
                    << target << dir.filePath(name);
                ++inputs;
            }
        }
    }
    QVERIFY2(inputs > 0, "no fuzz inputs found");
}

void TestFuzzReplay::replay()
{
    QFETCH(QString, target);
    QFETCH(QString, file);
    QFile input(file);
    QVERIFY(input.open(QIODevice::ReadOnly));
    const QByteArray bytes = input.readAll();
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const std::size_t size = std::size_t(bytes.size());
    const auto body = target == u"exchange_reader"   ? fuzzExchangeReader
                      : target == u"collection_open" ? fuzzCollectionOpen
                      : target == u"report_run"      ? fuzzReportRun
                                                     : fuzzPictureLoader;
    QCOMPARE(body(data, size), 0);
}

// Reports lay out text and pictures are decoded, which takes the GUI half of Qt.
QTEST_MAIN(TestFuzzReplay)
#include "test_fuzz_replay.moc"
