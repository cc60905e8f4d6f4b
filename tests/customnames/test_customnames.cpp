// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/captions.h"
#include "runtime/dialog_units.h"
#include "runtime/scripted_interaction.h"
#include "runtime/settings_file.h"
#include "runtime/text.h"
#include "support/gui_helpers.h"
#include "support/settings_fixture.h"
#include "windows/custom_names.h"

#include <functional>
#include <memory>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The default handed to rt::getIni, which tells a key that is absent from one stored empty: after
// label 3 is cleared and written as "f3=", stored(3) gives an empty string and not this text.
const QString missing = QStringLiteral("<missing>");

// The settings file's bytes; a null array when there is no file.
QByteArray settingsBytes()
{
    // Opened without QIODevice::Text, so the \r\n line ends reach the byte comparisons unchanged.
    QFile file(rt::settingsPath(settingsFileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Every file in the settings folder whose name is the settings file's in any case.
QStringList settingsFiles()
{
    // A file system that minds letter case can hold several such names side by side. A count of
    // one after OK shows that the labels did not go to a second file.
    QStringList found;
    const QStringList entries = QDir(rt::configFolder()).entryList(QDir::Files);
    for (const QString& entry : entries)
        if (entry.compare(settingsFileName, Qt::CaseInsensitive) == 0)
            found << entry;
    return found;
}

// Reads label n back through the settings functions and not from FIELD, so a test can tell what
// was stored from what is merely in effect. Label 3 is key f3 in section [field3].
QString stored(int n)
{
    return rt::getIni(captionSection(n), captionKey(n), missing, settingsFileName);
}

// Null when the window has no such child; callers that have not checked it yet use QVERIFY before
// they go on.
QLineEdit* entry(QDialog& w, int n)
{
    return w.findChild<QLineEdit*>(QStringLiteral("FIELD%1").arg(n));
}

// Takes the object name, not the caption: the button reading "Reset to Defaults" is BUTTON3.
QPushButton* button(QDialog& w, const char* name)
{
    return w.findChild<QPushButton*>(QLatin1String(name));
}

// Clicks into the entry and types over what it holds, as a user would.
void retype(QDialog& w, int n, const QString& text)
{
    // A failed check in a helper returns from the helper only. The failure is recorded, but the
    // calling test runs on.
    QLineEdit* e = entry(w, n);
    QVERIFY(e);
    QTest::mouseClick(e, Qt::LeftButton);
    // Ctrl+A and the typed keys are meant for the entry that has the focus, so the click must have
    // moved it there.
    QCOMPARE(w.focusWidget(), e);
    // With the old text selected, the first key typed replaces it. The old label then takes up
    // none of the entry's width.
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    // keyClicks sends nothing for an empty text, so clearing the entry needs a key of its own to
    // delete the selection.
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Backspace);
    else
        QTest::keyClicks(e, text);
}

// Sends a mouse press and release instead of calling click(), so the window handles the button as
// it does for a user who comes straight from an entry.
void press(QDialog& w, const char* name)
{
    QPushButton* b = button(w, name);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

// Drives the real CUSTOMNAMES window and compares three places a label can be: the entry on
// screen, the FIELD global and the settings file. init() gives each data row no settings file and
// the default captions; a test then changes FIELD or the file, works the window through
// runWindow(), and checks what remains after it has closed. Leaving an entry changes FIELD, while
// the file changes at OK.
class TestCustomNames : public QObject
{
    Q_OBJECT

private:
    // Holds the settings folder for the whole run and removes it when the test object goes.
    QTemporaryDir home_;
    // Made anew for each data row, so the beep count that entryWidths() compares starts at zero.
    std::unique_ptr<rt::ScriptedInteraction> seam_;

    // Calls CUSTOMNAMES with `drive` working the open window; a window that
    // `drive` leaves open fails the test and is closed.
    void runWindow(const std::function<void(QDialog&)>& drive)
    {
        // Both globals start at values the call has to change: 7 must become 0 and 1 must become
        // 2. Otherwise a value left by an earlier call could pass the checks below.
        GLOBALREQUEST = 7;
        GLOBALRESPONSE = 1;
        ANSWER_MODAL([] { CUSTOMNAMES(); }, QStringLiteral("CUSTOMNAMES"),
                     [&](QWidget* w) {
                         // The checks on focus, and the steps that move it, need an active window.
                         // If it does not become active, this returns from the lambda with the
                         // window still open.
                         QVERIFY(QTest::qWaitForWindowActive(w));
                         drive(*qobject_cast<QDialog*>(w));
                     });
        // Cancelled, whatever closed the window; the request is used up.
        QCOMPARE(GLOBALRESPONSE, 2);
        QCOMPARE(GLOBALREQUEST, 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The test-mode settings folder lies under the home folder; a home of
        // this run's own keeps parallel runs apart.
        QVERIFY(home_.isValid());
        // Has to come before the first use of rt::configFolder(), which is expected to follow
        // HOME.
        qputenv("HOME", QFile::encodeName(home_.path()));
        QStandardPaths::setTestModeEnabled(true);
        // init() deletes settings files, so the folder must be the temporary one. A failure here
        // stops the run before any test function, and the user's own settings stay untouched.
        QVERIFY(rt::configFolder().startsWith(home_.path()));
    }

    void init()
    {
        // The files go before readCaptions() runs, so labels stored by the previous row cannot
        // come back as captions.
        for (const QString& name : settingsFiles())
            QFile::remove(QDir(rt::configFolder()).filePath(name));
        readCaptions(); // the defaults, as at a first start
        seam_ = std::make_unique<rt::ScriptedInteraction>();
    }

    // Runs after a failed test too, so the old object is gone before init() makes the next.
    void cleanup() { seam_.reset(); }

    void showsDefaultsBesideLabelsInUse();
    void layout();
    void okWritesEveryLabel_data();
    void okWritesEveryLabel();
    void entryWidths_data();
    void entryWidths();
    void leavingAnEntryAcceptsIt_data();
    void leavingAnEntryAcceptsIt();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void resetToDefaults_data();
    void resetToDefaults();
    void okKeepsTheRestOfTheSettingsFile();
};

void TestCustomNames::showsDefaultsBesideLabelsInUse()
{
    // A renamed label, one of ten characters that only entry 10 has room for, and an empty one.
    // The empty label must show as empty and not as its default.
    FIELD[3] = QStringLiteral("Imprint");
    FIELD[10] = QStringLiteral("Cover Date");
    FIELD[18] = QString();
    runWindow([](QDialog& w) {
        QCOMPARE(w.windowTitle(), QStringLiteral("Set Field Names"));
        for (int n = 1; n <= captionCount; ++n) {
            auto* def = w.findChild<QLabel*>(QStringLiteral("DEF%1").arg(n));
            QVERIFY(def);
            QCOMPARE(def->text(), DEF[n]);
            QVERIFY(entry(w, n));
            QCOMPARE(entry(w, n)->text(), FIELD[n]);
        }
        // The loop compares with FIELD and DEF as they stand now, so it would also agree with a
        // window that had changed them. These fixed texts would not.
        QCOMPARE(entry(w, 3)->text(), QStringLiteral("Imprint"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("DEF3"))->text(), QStringLiteral("Publisher"));
        QCOMPARE(entry(w, 18)->text(), QString());
        QCOMPARE(w.focusWidget(), entry(w, 1));
        press(w, "CANCELBUTTON");
    });
    // Opening and cancelling must not create a file, not even one holding the defaults.
    QVERIFY(settingsBytes().isNull());
}

void TestCustomNames::layout()
{
    runWindow([](QDialog& w) {
        // Dialog units depend on the font, so the expected pixels are worked out from the window's
        // own font and hold on any platform.
        const rt::DialogUnits units(w.font());
        QCOMPARE(w.size(), units.toPixels(QSizeF(350, 224)));

        auto* heading = w.findChild<QLabel*>(QStringLiteral("HEADING"));
        QVERIFY(heading);
        QCOMPARE(heading->text(), QStringLiteral("Set Field Names"));
        QCOMPARE(heading->font().pointSizeF(), 14.0);
        QVERIFY(heading->font().bold());

        // Labels 1 to 9 down the left pair, 10 to 18 down the right one.
        for (int n = 1; n <= captionCount; ++n) {
            const bool right = n >= 10;
            // The row starts again after nine: label 9 is at 43 + 16 * 8 = 171, and label 10 is
            // back at 43 in the right pair.
            const double y = 43 + 16 * ((n - 1) % 9);
            QLineEdit* e = entry(w, n);
            QVERIFY(e);
            QCOMPARE(e->geometry(), units.toPixels(QRectF(right ? 269 : 81, y, 60, 10)));
            auto* def = w.findChild<QLabel*>(QStringLiteral("DEF%1").arg(n));
            QVERIFY(def);
            // Only the place of a default label is fixed here; its size is left open.
            QCOMPARE(def->pos(), units.toPixels(QPointF(right ? 195 : 16, y)));
        }

        const QList<QLabel*> labels = w.findChildren<QLabel*>();
        int defaultHeadings = 0;
        int customHeadings = 0;
        // These headings are found by their text, which occurs once over each pair of columns. Its
        // first letter tells which count to raise.
        for (const QLabel* label : labels) {
            if (label->text() == QStringLiteral("Default Name") ||
                label->text() == QStringLiteral("Custom Name")) {
                QCOMPARE(label->y(), units.yPixels(29));
                (label->text().startsWith(u'D') ? defaultHeadings : customHeadings) += 1;
            }
        }
        QCOMPARE(defaultHeadings, 2);
        QCOMPARE(customHeadings, 2);

        QPushButton* cancel = button(w, "CANCELBUTTON");
        QPushButton* reset = button(w, "BUTTON3");
        QPushButton* ok = button(w, "OKBUTTON");
        QVERIFY(cancel && reset && ok);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(reset->text(), QStringLiteral("Reset to Defaults"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        for (const QPushButton* b : {cancel, reset, ok})
            QCOMPARE(b->y(), units.yPixels(201));
        // QRect::right() is the last pixel inside the rectangle, so buttons may touch but not
        // overlap.
        QVERIFY(cancel->geometry().right() < reset->x());
        QVERIFY(reset->geometry().right() < ok->x());
        QVERIFY(ok->geometry().right() < w.width());
        press(w, "CANCELBUTTON");
    });
}

void TestCustomNames::okWritesEveryLabel_data()
{
    QTest::addColumn<int>("n"); // 0: nothing typed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("line");
    // With n at 0 the label column is not used. The line looked for is that of label 5, which the
    // test renames before the window opens.
    QTest::newRow("no change") << 0 << QString() << QString()
                               << QByteArray("[field5]\r\nf5=Team\r\n");
    QTest::newRow("renamed") << 3 << u"Imprint"_qs << u"Imprint"_qs
                             << QByteArray("[field3]\r\nf3=Imprint\r\n");
    // The key stays in the file with nothing after the equals sign; it is not removed.
    QTest::newRow("cleared") << 3 << QString() << QString() << QByteArray("[field3]\r\nf3=\r\n");
    // Eight characters fit the width of nine, so what is lost here is lost to trimming and not to
    // the width.
    QTest::newRow("trailing blanks dropped")
        << 17 << u"Grade   "_qs << u"Grade"_qs << QByteArray("[field17]\r\nf17=Grade\r\n");
    QTest::newRow("inner blanks kept")
        << 2 << u"Kind  A"_qs << u"Kind  A"_qs << QByteArray("[field2]\r\nf2=Kind  A\r\n");
    // Eighteen characters are typed and the first fifteen are kept.
    QTest::newRow("ten takes fifteen") << 10 << u"Cover Date Printed"_qs << u"Cover Date Prin"_qs
                                       << QByteArray("[field10]\r\nf10=Cover Date Prin\r\n");
    QTest::newRow("last one") << 18 << u"Signed"_qs << u"Signed"_qs
                              << QByteArray("[field18]\r\nf18=Signed\r\n");
}

void TestCustomNames::okWritesEveryLabel()
{
    QFETCH(int, n);
    QFETCH(QString, typed);
    QFETCH(QString, label);
    QFETCH(QByteArray, line);

    FIELD[5] = QStringLiteral("Team"); // renamed earlier in this run of the program
    // Copied after label 5 is renamed, so "Team" is expected in the file although nobody types it
    // in the window.
    CaptionSet expected = FIELD;
    if (n)
        expected[n] = label;

    runWindow([&](QDialog& w) {
        if (n)
            retype(w, n, typed);
        press(w, "OKBUTTON");
    });

    // All eighteen are written, changed or not, and the start-up reader finds them.
    QCOMPARE(settingsFiles().size(), 1);
    for (int m = 1; m <= captionCount; ++m) {
        QCOMPARE(stored(m), expected[m]);
        QCOMPARE(FIELD[m], expected[m]);
    }
    // On failure the whole file is printed, which shows the bytes that differ.
    QVERIFY2(settingsBytes().contains(line), settingsBytes().constData());

    // A blank label lasts until the next start, which falls back to the default.
    readCaptions();
    // In the "cleared" row the file holds "f3=", yet FIELD[3] comes back as "Publisher".
    for (int m = 1; m <= captionCount; ++m)
        QCOMPARE(FIELD[m], expected[m].isEmpty() ? DEF[m] : expected[m]);
}

// Each key beyond the width is refused with a beep, so beeps is the typed length less the width:
// "Storylines!!" has 12 characters and 12 - 9 = 3, while "Cover Date Printed" has 18 and 18 - 15 =
// 3.
void TestCustomNames::entryWidths_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    QTest::newRow("1 stops at nine") << 1 << u"Storylines!!"_qs << u"Storyline"_qs << 3;
    QTest::newRow("9 takes nine") << 9 << u"Penciller"_qs << u"Penciller"_qs << 0;
    QTest::newRow("10 takes fifteen")
        << 10 << u"Cover Date Printed"_qs << u"Cover Date Prin"_qs << 3;
    QTest::newRow("10 is not cut at nine") << 10 << u"Cover Date"_qs << u"Cover Date"_qs << 0;
    QTest::newRow("11 stops at nine") << 11 << u"Letterers!"_qs << u"Letterers"_qs << 1;
    QTest::newRow("18 stops at nine") << 18 << u"Autographs"_qs << u"Autograph"_qs << 1;
}

void TestCustomNames::entryWidths()
{
    QFETCH(int, n);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, beeps);

    runWindow([&](QDialog& w) {
        retype(w, n, typed);
        QCOMPARE(entry(w, n)->text(), shown);
        // An exact count also shows that Ctrl+A and the keys that fit make no sound.
        QCOMPARE(seam_->beeps(), beeps);
        press(w, "OKBUTTON");
    });
    QCOMPARE(FIELD[n], shown);
    QCOMPARE(stored(n), shown);
}

// Tab accepts the entry and moves on to 10; Return accepts it and leaves the focus on 9.
void TestCustomNames::leavingAnEntryAcceptsIt_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focusAfter");
    QTest::newRow("tab") << int(Qt::Key_Tab) << u"FIELD10"_qs;
    QTest::newRow("return") << int(Qt::Key_Return) << u"FIELD9"_qs;
}

void TestCustomNames::leavingAnEntryAcceptsIt()
{
    QFETCH(int, key);
    QFETCH(QString, focusAfter);

    runWindow([&](QDialog& w) {
        retype(w, 9, QStringLiteral("Penciller"));
        // Typing alone must not touch FIELD. Without this check the test would not show that it is
        // the key below that accepts the text.
        QCOMPARE(FIELD[9], DEF[9]);
        QTest::keyClick(entry(w, 9), Qt::Key(key));
        // Return presses no button: the window stays open.
        QVERIFY(w.isVisible());
        QCOMPARE(w.focusWidget()->objectName(), focusAfter);
        QCOMPARE(FIELD[9], QStringLiteral("Penciller"));
        press(w, "CANCELBUTTON");
    });
    // The accepted label is in effect, but only OK writes it.
    QVERIFY(settingsBytes().isNull());
}

void TestCustomNames::cancelWritesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("settings");
    // The stored "Imprint2" differs from the "Imprint" typed later, so a write on cancel would
    // show in the bytes.
    const QByteArray old("[CurrentFile]\r\nTessaryFile=/home/reader/Comics.qdz\r\n"
                         "[field3]\r\nf3=Imprint2\r\n");
    QTest::newRow("cancel, no file") << u"cancel"_qs << QByteArray();
    QTest::newRow("cancel") << u"cancel"_qs << old;
    QTest::newRow("close box") << u"close"_qs << old;
    QTest::newRow("escape") << u"escape"_qs << old;
}

void TestCustomNames::cancelWritesNothing()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, settings);
    support::writeSettings(settings);

    runWindow([&](QDialog& w) {
        retype(w, 3, QStringLiteral("Imprint"));
        retype(w, 12, QStringLiteral("Inker")); // still being edited when the window closes
        if (how == u"cancel")
            press(w, "CANCELBUTTON");
        else if (how == u"close")
            w.close();
        else
            QTest::keyClick(entry(w, 12), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    });

    QCOMPARE(settingsBytes(), settings);
    // QByteArray compares a null array equal to an empty one, so only the file count shows that no
    // empty file was made.
    QCOMPARE(settingsFiles().size(), settings.isNull() ? 0 : 1);
    // What was typed stays in effect until the program ends, and the next
    // call shows it.
    QCOMPARE(FIELD[3], QStringLiteral("Imprint"));
    QCOMPARE(FIELD[12], QStringLiteral("Inker"));
    runWindow([](QDialog& w) {
        QCOMPARE(entry(w, 3)->text(), QStringLiteral("Imprint"));
        QCOMPARE(entry(w, 12)->text(), QStringLiteral("Inker"));
        press(w, "CANCELBUTTON");
    });
}

void TestCustomNames::resetToDefaults_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("then OK") << u"ok"_qs;
    QTest::newRow("then cancel") << u"cancel"_qs;
    QTest::newRow("then typing and OK") << u"type"_qs;
}

void TestCustomNames::resetToDefaults()
{
    QFETCH(QString, then);
    const QByteArray old("[field1]\r\nf1=Old\r\n");
    support::writeSettings(old);
    // Gives each label a text unlike its default, so a label the reset missed would show. With a
    // width of nine, label 1 becomes "Mine 1 of".
    for (int n = 1; n <= captionCount; ++n)
        FIELD[n] = rt::cutToWidth(QStringLiteral("Mine %1 of 18").arg(n), captionWidth(n));

    runWindow([&](QDialog& w) {
        retype(w, 2, QStringLiteral("Typed"));
        press(w, "BUTTON3");
        QVERIFY(w.isVisible());
        // The reset must reach the entries and FIELD at once, before OK or Cancel, and must also
        // replace the text just typed into entry 2.
        for (int n = 1; n <= captionCount; ++n) {
            QCOMPARE(entry(w, n)->text(), DEF[n]);
            QCOMPARE(FIELD[n], DEF[n]);
        }
        if (then == u"type")
            retype(w, 1, QStringLiteral("Book"));
        press(w, then == u"cancel" ? "CANCELBUTTON" : "OKBUTTON");
    });

    for (int n = 1; n <= captionCount; ++n) {
        const QString label = then == u"type" && n == 1 ? QStringLiteral("Book") : DEF[n];
        QCOMPARE(FIELD[n], label);
        // After a cancel the labels are not in the file, where f1 is still "Old"; the byte
        // comparison below covers that.
        if (then == u"cancel")
            continue;
        QCOMPARE(stored(n), label); // written as values, not left out
    }
    if (then == u"cancel")
        QCOMPARE(settingsBytes(), old);
    else
        QVERIFY(settingsBytes().contains("[field16]\r\nf16=Buy Date\r\n"));
}

void TestCustomNames::okKeepsTheRestOfTheSettingsFile()
{
    // Written under another letter case than the window's own name for it.
    support::writeSettings("[CurrentFile]\r\nTessaryFile=/home/reader/Comics.qdz\r\n"
                           "[field3]\r\nf3=Old\r\n"
                           "[Other]\r\nkey=value\r\n");
    const QStringList before = settingsFiles();
    QCOMPARE(before, QStringList{settingsFileName});

    runWindow([](QDialog& w) {
        // init() read the captions before this file was written, so FIELD[3] still holds the
        // default while the file says "Old".
        QCOMPARE(entry(w, 3)->text(), DEF[3]); // the file is not read here
        retype(w, 3, QStringLiteral("Imprint"));
        press(w, "OKBUTTON");
    });

    QCOMPARE(settingsFiles(), before);
    const QByteArray bytes = settingsBytes();
    // The old value is replaced in its place and no second key is added. "f13=" does not contain
    // "f3=", so the count is that of label 3 alone.
    QCOMPARE(bytes.count("f3="), 1);
    QCOMPARE(stored(3), QStringLiteral("Imprint"));
    // Sections that the window does not own must come through the write of all the labels.
    QCOMPARE(rememberedCollection(), QStringLiteral("/home/reader/Comics.qdz"));
    QCOMPARE(rt::getIni(u"Other"_qs, u"key"_qs, missing, settingsFileName), u"value"_qs);
    for (int n = 1; n <= captionCount; ++n)
        QCOMPARE(stored(n), FIELD[n]);
}

// The macro supplies main() with a QApplication. The .moc include below it is needed because a
// class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestCustomNames)
#include "test_customnames.moc"
