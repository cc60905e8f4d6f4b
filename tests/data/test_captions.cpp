// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/captions.h"
#include "runtime/settings_file.h"
#include "support/settings_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

// Checks how field captions come out of the settings file and how the last collection's path is
// kept there. The caption tests write a settings file, call readCaptions() and then FIELDCOMMA()
// or BUILDFIELDQUEUE(), and look at the globals DEF, FIELD, FC and FIELDQUEUE. Those globals
// outlive a test, so each caption test writes its own settings and reads them again before it
// compares anything.
class TestCaptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Set before the first test writes settings, so that paths taken from QStandardPaths point to
    // test locations and not to the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup() { support::writeSettings(QByteArray()); }

    void defaultsWithoutSettingsFile();
    void captionsFromSettings_data();
    void captionsFromSettings();
    void fieldQueueSortsAndKeepsDuplicates();
    void rememberedCollection();
};

void TestCaptions::defaultsWithoutSettingsFile()
{
    support::writeSettings(QByteArray());
    readCaptions();
    FIELDCOMMA();
    const QStringList defaults{u"Comic"_qs,     u"Category"_qs,   u"Publisher"_qs, u"Series"_qs,
                               u"Group"_qs,     u"Edition"_qs,    u"Issue #"_qs,   u"Value"_qs,
                               u"Artist"_qs,    u"Issue Date"_qs, u"Writer"_qs,    u"Editor"_qs,
                               u"Condition"_qs, u"Buy Price"_qs,  u"Location"_qs,  u"Buy Date"_qs,
                               u"Custom1"_qs,   u"Custom2"_qs};
    // Captions count from 1 and the list from 0, so DEF[1] is compared with defaults[0].
    for (int n = 1; n <= captionCount; ++n) {
        QCOMPARE(DEF[n], defaults[n - 1]);
        QCOMPARE(FIELD[n], defaults[n - 1]);
        QCOMPARE(FC[n], defaults[n - 1] + u':');
    }
    QVERIFY(::rememberedCollection().isEmpty());
}

void TestCaptions::captionsFromSettings_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("colon");
    QTest::newRow("renamed") << QByteArray("[field3]\r\nf3=Imprint\r\n") << 3 << u"Imprint"_qs
                             << u"Imprint:"_qs;
    QTest::newRow("nine letters") << QByteArray("[field3]\nf3=Publishin\n") << 3 << u"Publishin"_qs
                                  << u"Publishin:"_qs;
    // Field 4 holds nine characters, so "Storylines" loses its last letter; the colon is added
    // after the cut and does not count.
    QTest::newRow("cut to nine") << QByteArray("[field4]\nf4=Storylines\n") << 4 << u"Storyline"_qs
                                 << u"Storyline:"_qs;
    // Field 10 holds fifteen: "Cover Date Printed" has eighteen characters and loses "ted".
    QTest::newRow("ten is wider") << QByteArray("[field10]\nf10=Cover Date Printed\n") << 10
                                  << u"Cover Date Prin"_qs << u"Cover Date Prin:"_qs;
    QTest::newRow("blank falls back")
        << QByteArray("[field5]\nf5=   \n") << 5 << u"Group"_qs << u"Group:"_qs;
    // The key must carry its section's number: f7 under [field6] leaves field 6 at its default.
    QTest::newRow("other key ignored")
        << QByteArray("[field6]\nf7=Nope\n") << 6 << u"Edition"_qs << u"Edition:"_qs;
    QTest::newRow("inner blanks kept")
        << QByteArray("[field2]\nf2=Kind  A\n") << 2 << u"Kind  A"_qs << u"Kind  A:"_qs;
}

void TestCaptions::captionsFromSettings()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, n);
    support::writeSettings(settings);
    readCaptions();
    FIELDCOMMA();
    QTEST(FIELD[n], "caption");
    QTEST(FC[n], "colon");
}

void TestCaptions::fieldQueueSortsAndKeepsDuplicates()
{
    // Field 17 takes the default caption of field 9, so two of the 18 rows read "Artist".
    support::writeSettings("[field17]\nf17=Artist\n");
    readCaptions();
    BUILDFIELDQUEUE();
    QCOMPARE(FIELDQUEUE.records(), 18);
    QStringList texts;
    for (const auto& e : FIELDQUEUE.rows())
        texts << e.FIELD;
    QStringList sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(texts, sorted);
    QCOMPARE(texts.count(u"Artist"_qs), 2);
    QCOMPARE(texts.first(), u"Artist"_qs);
}

void TestCaptions::rememberedCollection()
{
    support::writeSettings(QByteArray());
    ::rememberCollection(u"/data/My Comics.qdz"_qs);
    QCOMPARE(::rememberedCollection(), u"/data/My Comics.qdz"_qs);
    QFile f(rt::settingsPath(settingsFileName));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[CurrentFile]\r\nTessaryFile=/data/My Comics.qdz\r\n"));
    f.close();

    // At 6 + 120 + 11 = 137 characters this path must come back whole, where a caption would be
    // cut.
    const QString deep = u"/data/"_qs + QString(120, u'd') + u"/Comics.qdz"_qs;
    ::rememberCollection(deep);
    QCOMPARE(::rememberedCollection(), deep);
}

QTEST_GUILESS_MAIN(TestCaptions)
#include "test_captions.moc"
