// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/captions.h"
#include "runtime/dialog_units.h"
#include "runtime/picture.h"
#include "runtime/scripted_interaction.h"
#include "runtime/settings_file.h"
#include "support/binary_fixtures.h"
#include "support/gui_helpers.h"
#include "windows/about_tessary.h"
#include "windows/film_splash.h"
#include "windows/help_viewer.h"
#include "windows/notice_window.h"
#include "windows/web_addresses.h"

#include <functional>
#include <Magick++.h>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A 24 x 16 picture: red left half, blue right half, so a swapped channel
// order or a mirrored picture shows.
QImage twoColourPicture()
{
    QImage image(24, 16, QImage::Format_RGB32);
    // The blue ground is laid first and red painted over columns 0 to 11, which leaves columns 12
    // to 23 blue. loadPicture() samples one column from either side.
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(0, 0, 12, 16, Qt::red);
    return image;
}

// Compares red, green and blue one by one and ignores alpha, so a caller that cares about opacity
// must check it apart. The limit is inclusive: with a tolerance of 40, a red of 215 still passes
// against 255 and 214 does not.
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A placeable Windows metafile, 1 x 0.5 inch, that fills its whole area with
// a red rectangle (black border from the default pen).
QByteArray redRectangleMetafile()
{
    using support::metafileRecord;
    // The records play back in this order, so the brush has to be created and selected before the
    // rectangle that it fills.
    QByteArray records;
    records += metafileRecord(0x020B, {0, 0});                 // SetWindowOrg y, x
    records += metafileRecord(0x020C, {48, 96});               // SetWindowExt height, width
    // The colour is one 32-bit value split into two words, low word first, with red in its lowest
    // byte: 0x00FF then 0x0000 is pure red.
    records += metafileRecord(0x02FC, {0, 0x00FF, 0x0000, 0}); // CreateBrushIndirect solid, red
    // Objects are numbered from 0 in the order they are created, so index 0 is the brush made just
    // before.
    records += metafileRecord(0x012D, {0});                    // SelectObject
    records += metafileRecord(0x041B, {48, 96, 0, 0});         // Rectangle bottom, right, top, left
    records += metafileRecord(0x0000, {});                     // end of file
    // 96 by 48 units at 96 units to the inch give the 1 by 0.5 inch that loadMetafile() expects as
    // a width of twice the height.
    return support::placeableMetafile(96, 48, 96, 1, records);
}

// Searches children at any depth for an exact text and returns the first match, or null when there
// is none, so callers check the result before they use it.
QLabel* labelWithText(QWidget* window, const QString& text)
{
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

// Keeps the order in which findChildren() returns the labels, which notices() compares as well as
// the texts. Labels without text are left out.
QStringList labelTexts(QWidget* window)
{
    QStringList texts;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// Replaces whatever the file held. A failed QVERIFY here returns from this helper alone and the
// calling test goes on, though the failure is recorded. The file is closed on return, so a caller
// can read it at once.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Tests the program's small windows, its picture loader and its dialog units. Qt Test calls
// initTestCase() once, then init() before each test function and each data row; a slot ending in
// _data supplies the rows of the slot it is named after. The tests share the temporary folder with
// its help pages, and also state outside the object: the settings file, the splash delay and the
// help root. Tests that depend on the help root set it themselves, and init() resets the other
// two.
class TestWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void loadPicture_data();
    void loadPicture();
    void loadMetafile();
    void loadPictureRefuses_data();
    void loadPictureRefuses();

    void dialogUnitsFromFontMetrics();
    void dialogUnitsRoundTrip_data();
    void dialogUnitsRoundTrip();
    void dialogUnitsWindowFont();

    void splashLayout();
    void splashClosesAtMouse_data();
    void splashClosesAtMouse();
    void splashClosesAtTimer();

    void webAddresses_data();
    void webAddresses();
    void aboutBox();
    void aboutLinkOpensHomePageEachTime();

    void notices_data();
    void notices();
    void noticeProceduresReturnAtOk_data();
    void noticeProceduresReturnAtOk();

    void helpPagesOfTheProgram();
    void helpSearch_data();
    void helpSearch();
    void helpContents();
    void helpSearchPanel();
    void helpExternalLinkGoesToBrowser();

private:
    void writeHelpPage(const QString& name, const QString& title, const QString& keywords,
                       const QString& body);

    // Removed with its contents when the test object is destroyed. Files written by one row stay
    // for the later ones, so rows that need different contents use different names or overwrite
    // the file.
    QTemporaryDir dir_;
    QString helpDir_;
};

void TestWindows::initTestCase()
{
    // Sends the standard paths to Qt's test locations. It has to come before anything asks for
    // such a path, or the tests could touch the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(dir_.isValid());
    // Magick must be initialised before the first Magick::Image is made, which loadPicture() does
    // for its GIF and PCX rows.
    Magick::InitializeMagick(nullptr);

    helpDir_ = dir_.filePath(u"help"_s);
    QVERIFY(QDir().mkpath(helpDir_));
    // The three pages are worded for the searches in helpSearch_data(). "Printing" stands in this
    // page's text, in the title of the next page and in the keywords of the last one, which gives
    // three ranks for one word. A change of wording here can change the expected results there.
    writeHelpPage(u"index.html"_s, u"Quirlane Help Contents"_s, u"contents, topics"_s,
                  u"<p>Welcome. See <a href=\"printing.html\">Printing</a>.</p>"_s);
    writeHelpPage(u"printing.html"_s, u"Printing Reports"_s, u"labels, Avery sheets"_s,
                  u"<p>Choose a report from the Reports menu; a preview opens first.</p>"_s);
    writeHelpPage(u"captions.html"_s, u"Custom Field Names"_s, u"captions, printing"_s,
                  u"<p>Rename the eighteen captions. Reports follow the new names.</p>"
                  u"<p><a href=\"https://www.example.org/more\">More</a></p>"_s);
}

// Gives each test and data row a start without settings, so a value stored by one row of
// webAddresses() cannot reach the next. The delay of 3,600,000 ms, one hour, keeps the timer from
// closing a splash that a test expects to be open or closed by the mouse.
void TestWindows::init()
{
    QFile::remove(rt::settingsPath(settingsFileName));
    FilmSplash::setCloseDelay(60 * 60 * 1000);
}

// The parts are joined into the HTML without escaping, which lets the body carry tags and links; a
// title or keyword with a quote or an angle bracket would break the page. The help folder must
// exist already.
void TestWindows::writeHelpPage(const QString& name, const QString& title, const QString& keywords,
                                const QString& body)
{
    const QString html = u"<html><head><title>"_s + title +
                         u"</title><meta name=\"keywords\" content=\""_s + keywords +
                         u"\"></head><body>"_s + body + u"</body></html>"_s;
    writeFile(helpDir_ + u'/' + name, html.toUtf8());
}

void TestWindows::loadPicture_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("writer"); // Qt format, or "magick:" and a GraphicsMagick one
    QTest::addColumn<int>("tolerance");
    // Qt reads GIF but does not write it.
    QTest::newRow("gif") << u"picture.gif"_s << QByteArray("magick:GIF") << 0;
    // JPEG is lossy, so its colours may be off by up to 40 in a channel; the other formats must
    // return the exact values.
    QTest::newRow("jpeg") << u"picture.jpg"_s << QByteArray("jpeg") << 40;
    QTest::newRow("bmp") << u"picture.bmp"_s << QByteArray("bmp") << 0;
    QTest::newRow("ico") << u"picture.ico"_s << QByteArray("ico") << 0;
    QTest::newRow("png") << u"picture.png"_s << QByteArray("png") << 0;
    QTest::newRow("pcx") << u"picture.pcx"_s << QByteArray("magick:PCX") << 0;
    QTest::newRow("pcx upper-case suffix") << u"PICTURE.PCX"_s << QByteArray("magick:PCX") << 0;
    // The bytes are those of the PCX rows above, but the name gives no hint of the format, so it
    // has to be found from the content.
    QTest::newRow("pcx without suffix") << u"picture"_s << QByteArray("magick:PCX") << 0;
    // Here the suffix is misleading: the content is GIF, and the picture must load all the same.
    QTest::newRow("gif named .bmp") << u"misnamed.bmp"_s << QByteArray("magick:GIF") << 0;
}

// Writes the same two-colour picture in the format of the row, reads it back through
// rt::loadPicture() and checks size, colours and opacity. Rows marked "magick:" build the picture
// with Magick, the others save the QImage through Qt.
void TestWindows::loadPicture()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, writer);
    QFETCH(int, tolerance);
    const QString path = dir_.filePath(fileName);
    const QImage picture = twoColourPicture();
    if (writer.startsWith("magick:")) {
        Magick::Image image(Magick::Geometry(24, 16), Magick::Color("blue"));
        image.fillColor(Magick::Color("red"));
        // The corners of a Magick rectangle are both inside it, so 0 to 11 by 0 to 15 covers the
        // same 12 by 16 pixels as the fillRect() of twoColourPicture().
        image.draw(Magick::DrawableRectangle(0, 0, 11, 15));
        // Drops the seven characters of "magick:", so "magick:PCX" selects the format "PCX".
        image.magick(writer.mid(7).toStdString());
        Magick::Blob blob;
        image.write(&blob);
        writeFile(path,
                  QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length())));
    } else {
        QImageWriter out(path, writer);
        QVERIFY2(out.write(picture), qPrintable(out.errorString()));
    }

    const QImage loaded = rt::loadPicture(path);
    QVERIFY(!loaded.isNull());
    QCOMPARE(loaded.size(), QSize(24, 16));
    // Columns 3 and 20 lie well away from the edge between columns 11 and 12, where JPEG mixes the
    // two colours.
    QVERIFY(near(loaded.pixel(3, 8), qRgb(255, 0, 0), tolerance));
    QVERIFY(near(loaded.pixel(20, 8), qRgb(0, 0, 255), tolerance));
    // near() does not look at alpha, so opacity is checked here.
    QCOMPARE(qAlpha(loaded.pixel(20, 8)), 255);
}

void TestWindows::loadMetafile()
{
    const QString path = dir_.filePath(u"drawing.wmf"_s);
    writeFile(path, redRectangleMetafile());
    const QImage loaded = rt::loadPicture(path);
    QVERIFY(!loaded.isNull());
    // One inch by half an inch, at whatever resolution it is rendered.
    QCOMPARE(loaded.width(), 2 * loaded.height());
    // The centre is far from the black border, so the exact red of the brush is expected at any
    // resolution.
    QVERIFY(near(loaded.pixel(loaded.width() / 2, loaded.height() / 2), qRgb(255, 0, 0), 0));
}

void TestWindows::loadPictureRefuses_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text file") << u"notes.txt"_s << QByteArray("Just a few words of text.\n");
    QTest::newRow("text named as picture") << u"notes.gif"_s << QByteArray("GIF? no, text.\n");
    QTest::newRow("text named pcx") << u"notes.pcx"_s << QByteArray("no picture in here\n");
    QTest::newRow("text named wmf") << u"notes.wmf"_s << QByteArray("no metafile in here\n");
    QTest::newRow("empty file") << u"empty.png"_s << QByteArray();
    // The length is given because the data contains zero bytes; without it the array would end at
    // the first one, after 8 bytes. The 16 bytes are the 8-byte PNG signature, a 4-byte length and
    // the chunk name, with no image data behind them.
    QTest::newRow("truncated png")
        << u"cut.png"_s << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // 60000 by 60000 is 3,600,000,000 pixels, a size the loader has to turn down instead of trying
    // to provide the memory for it.
    QTest::newRow("pcx claiming a huge picture")
        << u"huge.pcx"_s << support::pcxHeader(60000, 60000, 3);
    // "xc:" asks Magick for a plain canvas of a colour. As part of a file name it must not produce
    // a red picture in place of the text in the file.
    QTest::newRow("magick prefix in name") << u"xc:red"_s << QByteArray("text\n");
    // The content "-" is a mark for loadPictureRefuses() to write no file, which tells this row
    // from the empty file above.
    QTest::newRow("missing file") << u"missing.gif"_s << QByteArray("-");
}

void TestWindows::loadPictureRefuses()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    const QString path = dir_.filePath(fileName);
    if (content != "-")
        writeFile(path, content);
    // A refusal is a null image. The two checks below do not depend on the row: an empty path and
    // a folder are refused as well.
    QVERIFY(rt::loadPicture(path).isNull());
    QVERIFY(rt::loadPicture(QString()).isNull());
    QVERIFY(rt::loadPicture(dir_.path()).isNull());
}

void TestWindows::dialogUnitsFromFontMetrics()
{
    QFont font = rt::DialogUnits::windowFont(u"Arial"_s, 10);
    const rt::DialogUnits units(font);
    const QFontMetricsF metrics(font);
    // Four x units make one average character, eight y units one line.
    const double average =
        metrics.horizontalAdvance(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s) / 52;
    // The 52 letters of both cases give the average width. toPixels() has to round it to whole
    // pixels: an average of 6.4 makes four x units 6 pixels wide.
    QCOMPARE(units.toPixels(QSizeF(4, 8)), QSize(qRound(average), qRound(metrics.height())));
    QVERIFY(average > 0 && metrics.height() > 0);

    // A larger font gives larger units.
    font.setPointSizeF(20);
    // A new object is built for the changed font, as the comparison needs the units of both sizes.
    // Twice the point size should about double the units; the factor 1.5 leaves room for fonts
    // that do not scale evenly.
    const rt::DialogUnits larger(font);
    QVERIFY(larger.xUnit() > 1.5 * units.xUnit());
    QVERIFY(larger.yUnit() > 1.5 * units.yUnit());
}

void TestWindows::dialogUnitsRoundTrip_data()
{
    QTest::addColumn<QRectF>("units");
    QTest::newRow("main sheet") << QRectF(3, 3, 417, 249);
    QTest::newRow("letter button") << QRectF(347, 235, 13, 13);
    // A negative coordinate shows whether rounding stays within half a pixel below zero too, where
    // cutting off the fraction would go the other way.
    QTest::newRow("negative y") << QRectF(0, -12, 225, 140);
    QTest::newRow("empty") << QRectF(0, 0, 0, 0);
}

void TestWindows::dialogUnitsRoundTrip()
{
    QFETCH(QRectF, units);
    // Uses the standard window font. The checks are written in terms of its units and not in fixed
    // pixel counts, so they hold for whichever font the machine provides.
    const rt::DialogUnits du;
    const QRect pixels = du.toPixels(units);
    // Each edge lands within half a pixel of its exact place.
    QVERIFY(qAbs(pixels.x() - units.x() * du.xUnit()) <= 0.5);
    // Half a pixel is the most that rounding to the nearest can add: with a y unit of 1.5, y 3
    // lies at 4.5 pixels and may become 4 or 5.
    QVERIFY(qAbs(pixels.y() - units.y() * du.yUnit()) <= 0.5);
    QVERIFY(qAbs(pixels.width() - units.width() * du.xUnit()) <= 0.5);
    QVERIFY(qAbs(pixels.height() - units.height() * du.yUnit()) <= 0.5);
    // Back to units, off by less than one pixel's worth.
    const QRectF back = du.toUnits(pixels);
    // Half a pixel of rounding is 0.5 / xUnit in units, below the limit of 1 / xUnit. With an x
    // unit of 1.5 that is 0.33 against 0.67.
    QVERIFY(qAbs(back.x() - units.x()) < 1 / du.xUnit());
    QVERIFY(qAbs(back.y() - units.y()) < 1 / du.yUnit());
    QVERIFY(qAbs(back.width() - units.width()) < 1 / du.xUnit());
    QVERIFY(qAbs(back.height() - units.height()) < 1 / du.yUnit());
    // A control's size does not depend on where it sits.
    QCOMPARE(du.toPixels(units.translated(0.5, 0.5)).size(), pixels.size());
    // Converting a width alone has to agree exactly with converting the whole rectangle, or
    // controls placed by the two ways would not line up.
    QCOMPARE(du.xUnits(du.xPixels(units.width())), back.width());
}

void TestWindows::dialogUnitsWindowFont()
{
    const QFont standard = rt::DialogUnits::windowFont();
    QCOMPARE(standard.pointSizeF(), 8.0);
    // QFontInfo reports the font that is really used, not the one asked for. The next lines
    // require it to be the same family that the generic "sans-serif" leads to.
    QVERIFY(QFontInfo(standard).family() != u"MS Sans Serif"_s);
    const QFont sansSerif = rt::DialogUnits::windowFont(u"sans-serif"_s, 8);
    QCOMPARE(QFontInfo(standard).family(), QFontInfo(sansSerif).family());
    QCOMPARE(rt::DialogUnits().font(), standard);

    const QFont arial = rt::DialogUnits::windowFont(u"Arial"_s, 14);
    // This looks at the family asked for, so it holds on a machine without Arial too. value(0)
    // gives an empty string for an empty list, which fails the comparison without a crash.
    QCOMPARE(arial.families().value(0), u"Arial"_s);
    QCOMPARE(arial.pointSizeF(), 14.0);
}

void TestWindows::splashLayout()
{
    FilmSplash splash;
    // The units come from the splash's own font, so the expected geometry below follows the font
    // the window was really given.
    const rt::DialogUnits units(splash.font());
    QVERIFY(splash.windowTitle().isEmpty());
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(splash.size(), units.toPixels(QSizeF(227, 128)));

    // Controls are found by object name, so renaming one breaks the lookup. The null check has to
    // come first, as the lines after it use the pointer.
    auto* version = splash.findChild<QLabel*>(u"STRING3"_s);
    QVERIFY(version);
    QCOMPARE(version->text(), u"Version 5.0"_s);
    QVERIFY(version->font().bold());
    QCOMPARE(version->font().pointSizeF(), 8.0);
    QCOMPARE(version->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QCOMPARE(version->geometry(), units.toPixels(QRectF(159, 92, 53, 10)));

    auto* maker = splash.findChild<QLabel*>(u"STRING1"_s);
    QVERIFY(maker);
    // Tests for parts of the text alone, so the wording around the name and the year may change.
    QVERIFY(maker->text().contains(u"Orvane"_s));
    QVERIFY(maker->text().contains(u"2026"_s));
    auto* image = splash.findChild<QLabel*>(u"IMAGE1"_s);
    QVERIFY(image);
    QCOMPARE(image->geometry(), units.toPixels(QRectF(37, 10, 157, 84)));
}

void TestWindows::splashClosesAtMouse_data()
{
    // The button is stored as an int and turned back into Qt::MouseButton by the test.
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<bool>("closes");
    // The object name of the child that gets the click; an empty name stands for the splash window
    // itself.
    QTest::addColumn<QString>("where");
    QTest::newRow("left click") << int(Qt::LeftButton) << false << true << u""_s;
    QTest::newRow("right click") << int(Qt::RightButton) << false << true << u""_s;
    QTest::newRow("left double click") << int(Qt::LeftButton) << true << true << u""_s;
    QTest::newRow("left click on the picture")
        << int(Qt::LeftButton) << false << true << u"IMAGE1"_s;
    QTest::newRow("left click on the version")
        << int(Qt::LeftButton) << false << true << u"STRING3"_s;
    // The one row that expects the window to stay open, which shows that not just any button
    // closes it.
    QTest::newRow("middle click") << int(Qt::MiddleButton) << false << false << u""_s;
}

void TestWindows::splashClosesAtMouse()
{
    QFETCH(int, button);
    QFETCH(bool, doubleClick);
    QFETCH(bool, closes);
    QFETCH(QString, where);
    FilmSplash splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    // A click on a label closes the splash only if the window gets to know of it, so those rows
    // test more than the click on the bare window does.
    QWidget* target = where.isEmpty() ? &splash : splash.findChild<QWidget*>(where);
    QVERIFY(target);
    const auto mouseButton = Qt::MouseButton(button);
    if (doubleClick)
        QTest::mouseDClick(target, mouseButton);
    else
        QTest::mouseClick(target, mouseButton);
    // The simulated click is delivered before this line, so no waiting is needed. init() has set
    // the delay to an hour, so a closed window is the work of the mouse.
    QCOMPARE(splash.isVisible(), !closes);
}

void TestWindows::splashClosesAtTimer()
{
    // The delay is set before the splash is made and shown, and the checks below expect its timer
    // to have taken it over. Only the settings of the timer are looked at, so the five seconds are
    // not waited for.
    FilmSplash::setCloseDelay(5000);
    {
        FilmSplash splash;
        splash.show();
        QVERIFY(splash.timer()->isActive());
        QCOMPARE(splash.timer()->interval(), 5000);
        QVERIFY(splash.timer()->isSingleShot());
    }
    // The procedure returns once the (shortened) timer has closed its window.
    FilmSplash::setCloseDelay(20);
    bool shown = false;
    // The splash closes by itself.
    ANSWER_MODALS([] { FILMSPLASH(); }, {u"FILMSPLASH"_s, [&](QWidget*) { shown = true; }, true});
    // Set by the callback, so it proves that the window did appear; the procedure returning at
    // once without showing it would leave it false.
    QVERIFY(shown);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestWindows::webAddresses_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // "-": not in the file
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("product");
    const QString home = u"https://www.orvane.example"_s;
    const QString product = u"https://www.quirlane.example"_s;
    // With nothing stored both addresses are the built-in ones. The other rows store one key, so
    // they show as well that the second address keeps its default.
    QTest::newRow("defaults") << windows::homePageKey << u"-"_s << home << product;
    QTest::newRow("full address") << windows::homePageKey << u"http://maker.example.net/"_s
                                  << u"http://maker.example.net/"_s << product;
    QTest::newRow("without scheme") << windows::productPageKey << u" quirlane.example.net/comics "_s
                                    << home << u"https://quirlane.example.net/comics"_s;
    QTest::newRow("with a port") << windows::productPageKey << u"quirlane.example.net:8080/"_s
                                 << home << u"https://quirlane.example.net:8080/"_s;
    QTest::newRow("blank") << windows::homePageKey << u" "_s << home << product;
    // This and the following rows hold values that are not web addresses: other schemes, an
    // address without a host and a command line. They are ignored and the default is used.
    QTest::newRow("local file") << windows::homePageKey << u"file:///etc/passwd"_s << home
                                << product;
    QTest::newRow("other scheme") << windows::homePageKey << u"javascript:alert(1)"_s << home
                                  << product;
    QTest::newRow("mail") << windows::productPageKey << u"mailto:someone@example.net"_s << home
                          << product;
    QTest::newRow("no host") << windows::productPageKey << u"https://"_s << home << product;
    QTest::newRow("command line") << windows::homePageKey << u"explorer.exe c:\\"_s << home
                                  << product;
}

void TestWindows::webAddresses()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, home);
    QFETCH(QString, product);
    // "-" stores nothing, and as init() has removed the settings file, the defaults are then read
    // without any file present.
    if (value != u"-")
        QVERIFY(rt::putIni(windows::webPagesSection, key, value, settingsFileName));
    QCOMPARE(windows::homePageAddress(), home);
    QCOMPARE(windows::homePageUrl(), QUrl(home));
    QCOMPARE(windows::productPageAddress(), product);
    QCOMPARE(windows::productPageUrl(), QUrl(product));
}

void TestWindows::aboutBox()
{
    {
        // The button shows the address as the settings give it.
        AboutTessary standard;
        auto* link = standard.findChild<QPushButton*>(u"LINK"_s);
        QVERIFY(link);
        QCOMPARE(link->text(), u"www.orvane.example"_s);
    }
    // Stored before the second box is created, because that box is to show this address.
    QVERIFY(rt::putIni(windows::webPagesSection, windows::homePageKey,
                       u"https://maker.example.net/"_s, settingsFileName));
    AboutTessary about;
    const rt::DialogUnits units(about.font());
    QCOMPARE(about.windowTitle(), u"About Quirlane"_s);
    QCOMPARE(about.size(), units.toPixels(QSizeF(240, 160)));

    auto* product = about.findChild<QLabel*>(u"STRING12"_s);
    QVERIFY(product);
    QCOMPARE(product->text(), u"Quirlane 5.0"_s);
    QCOMPARE(product->font().pointSizeF(), 14.0);
    QVERIFY(product->font().bold());
    QCOMPARE(product->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    auto* writtenBy = about.findChild<QLabel*>(u"STRING14"_s);
    QVERIFY(writtenBy);
    QCOMPARE(writtenBy->text(), u"Written by:"_s);
    QVERIFY(writtenBy->font().bold());
    QVERIFY(labelWithText(&about, u"Orvane"_s));

    auto* link = about.findChild<QPushButton*>(u"LINK"_s);
    QVERIFY(link);
    QCOMPARE(link->text(), u"maker.example.net"_s);
    QCOMPARE(link->width(), units.xPixels(150));
    QCOMPARE(link->pos(), units.toPixels(QPointF(53, 110)));
    QCOMPARE(link->font().pointSizeF(), 12.0);
    QVERIFY(link->font().bold());
    QCOMPARE(link->palette().color(QPalette::ButtonText), QColor(255, 0, 0));

    auto* ok = about.findChild<QPushButton*>(u"OK"_s);
    QVERIFY(ok);
    QCOMPARE(ok->text(), u"OK"_s);
    QCOMPARE(ok->pos(), units.toPixels(QPointF(105, 142)));
}

void TestWindows::aboutLinkOpensHomePageEachTime()
{
    // Has to exist before the link is clicked: it records the address that would otherwise go to
    // the browser, and it is read again after the box has closed.
    rt::ScriptedInteraction seam;
    ANSWER_MODAL([] { ABOUTTESSARY(); }, QString(),
                 [](QWidget* modal) {
                     auto* link = modal->findChild<QPushButton*>(u"LINK"_s);
                     QVERIFY(link);
                     // Clicked twice on purpose, since a button that worked once or closed the box
                     // would pass with a single click.
                     QTest::mouseClick(link, Qt::LeftButton);
                     QTest::mouseClick(link, Qt::LeftButton);
                     // Still open after the browser was started.
                     QVERIFY(modal->isVisible());
                     // ABOUTTESSARY() returns when its window closes, so without this click the
                     // test would not get past the modal call.
                     QTest::mouseClick(modal->findChild<QPushButton*>(u"OK"_s), Qt::LeftButton);
                 });
    // One record for each of the two clicks. The count also keeps the loop below from passing on
    // an empty list.
    QCOMPARE(seam.shown().size(), size_t(2));
    for (const auto& shown : seam.shown()) {
        QCOMPARE(shown.kind, rt::ScriptedInteraction::Shown::Url);
        QCOMPARE(shown.text, u"https://www.orvane.example"_s);
    }
}

void TestWindows::notices_data()
{
    // The rows hold addresses of the descriptions, not copies, so these must live until the tests
    // have run.
    QTest::addColumn<const NoticeWindow::Description*>("description");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QPointF>("ok");
    QTest::newRow("new file opened")
        << &NoticeWindow::newFileOpened() << u"New File Opened"_s << QSizeF(202, 180)
        << QStringList{u"First Time User"_s,
                       u"A New Quirlane File was opened using the name"_s,
                       u"'Newfile.qdz'.  "_s,
                       u"If you would like to rename this file, use the"_s,
                       u"File Menu command 'Save Quirlane File As..'"_s,
                       u"and give the file a different name."_s,
                       u"If you would like to open an existing file, use the"_s,
                       u"File Menu command 'Open Quirlane File'."_s,
                       u"When you open this program in the future, it will"_s,
                       u"automatically open the last Quirlane file you used."_s}
        << QPointF(80, 157);
    QTest::newRow("how to add") << &NoticeWindow::pressAdd() << u"How to Add Comic Entries"_s
                                << QSizeF(155, 65)
                                << QStringList{u"Please press ADD to enter a new Comic."_s}
                                << QPointF(57, 45);
}

void TestWindows::notices()
{
    QFETCH(const NoticeWindow::Description*, description);
    QFETCH(QString, caption);
    QFETCH(QSizeF, size);
    QFETCH(QStringList, texts);
    QFETCH(QPointF, ok);
    NoticeWindow notice(*description);
    const rt::DialogUnits units(notice.font());
    QCOMPARE(notice.windowTitle(), caption);
    QCOMPARE(notice.size(), units.toPixels(size));
    // Compares texts and order exactly, down to the two blanks after 'Newfile.qdz'.
    QCOMPARE(labelTexts(&notice), texts);

    // The lines sit one under another at x 12, a blank line between groups.
    for (const NoticeWindow::Line& line : description->lines) {
        // Finds the label by its text, so two lines with the same text in one notice would both be
        // checked against the first label.
        QLabel* label = labelWithText(&notice, line.text);
        QVERIFY(label);
        QCOMPARE(label->pos(), units.toPixels(QPointF(12, line.y)));
    }
    // A notice may have no heading, in which case these checks are skipped; a heading that is
    // expected but absent already fails the comparison of the texts.
    if (QLabel* heading = notice.findChild<QLabel*>(u"HEADING"_s)) {
        QCOMPARE(heading->pos(), units.toPixels(QPointF(60, 8)));
        QCOMPARE(heading->font().pointSizeF(), 14.0);
        QVERIFY(heading->font().bold());
        QCOMPARE(heading->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }

    auto* button = notice.findChild<QPushButton*>(u"OK"_s);
    QVERIFY(button);
    QCOMPARE(button->text(), u"&OK"_s);
    // The position comes from the row, while the size of 40 by 14 units is the same for both
    // notices.
    QCOMPARE(button->geometry(), units.toPixels(QRectF(ok, QSizeF(40, 14))));
}

void TestWindows::noticeProceduresReturnAtOk_data()
{
    QTest::addColumn<bool>("newFile");
    QTest::addColumn<bool>("accessKey");
    QTest::addColumn<QString>("caption");
    QTest::newRow("new file, button") << true << false << u"New File Opened"_s;
    QTest::newRow("new file, Alt+O") << true << true << u"New File Opened"_s;
    QTest::newRow("how to add, button") << false << false << u"How to Add Comic Entries"_s;
    QTest::newRow("how to add, Alt+O") << false << true << u"How to Add Comic Entries"_s;
}

void TestWindows::noticeProceduresReturnAtOk()
{
    QFETCH(bool, newFile);
    QFETCH(bool, accessKey);
    QFETCH(QString, caption);
    // Starts empty, so the comparison at the end also fails when the answer never ran.
    QString seen;
    // Runs while the procedure waits in its modal window. It refers to the local variables
    // directly, which is fine because the procedure returns before they go out of scope.
    const auto answer = [&](QWidget* modal) {
        seen = modal->windowTitle();
        // A stray key does not close the notice.
        QTest::keyClick(modal, Qt::Key_X);
        QVERIFY(modal->isVisible());
        if (accessKey) {
            // The access key reaches the button only in the active window, so the test waits for
            // the activation before it sends the key.
            modal->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(modal));
            // The access key presses the button, which clicks a moment later.
            QTest::keyClick(modal, Qt::Key_O, Qt::AltModifier);
            auto* button = modal->findChild<QPushButton*>(u"OK"_s);
            const bool pressed = button && button->isDown();
            // A failed check would return from the answer with the notice still open and the
            // procedure waiting, so the dialog is rejected first and the failure is recorded after
            // that.
            if (!pressed)
                qobject_cast<QDialog*>(modal)->reject();
            QVERIFY(pressed);
        } else {
            QTest::mouseClick(modal->findChild<QPushButton*>(u"OK"_s), Qt::LeftButton);
        }
    };
    // Pressed by its access key, the button clicks once the answer is over.
    ANSWER_MODALS(newFile ? &NEWFILEOPENED : &PRESSADD, {QString(), answer, accessKey});
    QCOMPARE(seen, caption);
}

void TestWindows::helpPagesOfTheProgram()
{
    const QString folder = QStringLiteral(QUIRLANE_SOURCE_DIR "/resources/help");
    // Skips instead of failing when the folder has no index page, as the other help tests bring
    // their own pages.
    if (!QFileInfo::exists(folder + u"/index.html"_s))
        QSKIP("the program's help pages are not in this tree");
    const HelpIndex index(folder);
    QVERIFY(index.pages().size() > 1);
    bool contents = false;
    for (const HelpIndex::Page& page : index.pages()) {
        // A page whose title is just its file name counts as one without a title; the message
        // names the page to mend.
        QVERIFY2(page.title != page.fileName, qPrintable(page.fileName));
        QVERIFY2(!page.keywords.isEmpty(), qPrintable(page.fileName));
        // Remembers over the whole loop whether the contents page turned up, wherever it stands in
        // the list.
        contents = contents || page.fileName == helpContentsPage;
    }
    QVERIFY(contents);
    QVERIFY(!index.search(u"avery"_s).empty());
}

void TestWindows::helpSearch_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("keyword") << u"avery"_s << QStringList{u"Printing Reports"_s};
    QTest::newRow("word of the text") << u"eighteen"_s << QStringList{u"Custom Field Names"_s};
    QTest::newRow("word of the title") << u"custom"_s << QStringList{u"Custom Field Names"_s};
    // "PREV" finds "preview" in the text: the query matches the start of a word, whatever the
    // case.
    QTest::newRow("start of a word, any case") << u"PREV"_s << QStringList{u"Printing Reports"_s};
    // Both pages contain "reports", one in its title and the other in its text, so the row tests
    // the ranking and not just the match.
    QTest::newRow("title match before text match")
        << u"reports"_s << QStringList{u"Printing Reports"_s, u"Custom Field Names"_s};
    QTest::newRow("title, then keywords, then text")
        << u"printing"_s
        << QStringList{u"Printing Reports"_s, u"Custom Field Names"_s, u"Quirlane Help Contents"_s};
    // "Reports" occurs on two pages but "eighteen" on one, so a search that accepted either word
    // would return both.
    QTest::newRow("every word must match")
        << u"reports eighteen"_s << QStringList{u"Custom Field Names"_s};
    QTest::newRow("no match") << u"spaceship"_s << QStringList{};
    // With no words to rank by, the pages come in the order of their titles: C, P, Q.
    QTest::newRow("blank shows all")
        << u"  "_s
        << QStringList{u"Custom Field Names"_s, u"Printing Reports"_s, u"Quirlane Help Contents"_s};
}

void TestWindows::helpSearch()
{
    QFETCH(QString, query);
    QFETCH(QStringList, titles);
    const HelpIndex index(helpDir_);
    QStringList found;
    for (const HelpIndex::Page* page : index.search(query))
        found << page->title;
    // Compares the titles as a list, so a right set of pages in the wrong order fails too.
    QCOMPARE(found, titles);
}

void TestWindows::helpContents()
{
    // Points the help at the pages written by initTestCase(); it has to be set before showHelp()
    // opens one.
    setHelpRoot(helpDir_);
    rt::ScriptedInteraction seam;
    // QPointer turns null when the viewer is destroyed, which the last line of this test waits
    // for.
    QPointer<HelpViewer> viewer = showHelp(rt::HelpPlace::Contents, QString());
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->browser()->source().fileName(), u"index.html"_s);
    QCOMPARE(viewer->browser()->documentTitle(), u"Quirlane Help Contents"_s);
    QVERIFY(!viewer->findChild<QLineEdit*>(u"SEARCHTEXT"_s)->isVisible());

    // A link between pages stays in the viewer.
    Q_EMIT viewer->browser()->anchorClicked(QUrl(u"printing.html"_s));
    QCOMPARE(viewer->browser()->source().fileName(), u"printing.html"_s);
    // An empty record shows that the link to another page was not handed to the browser.
    QVERIFY(seam.shown().empty());

    // The same window is reused.
    QCOMPARE(showHelp(rt::HelpPlace::Contents, QString()), viewer.data());
    QCOMPARE(viewer->browser()->source().fileName(), u"index.html"_s);
    viewer->close();
    // The window may be deleted some time after close(), so this keeps the event loop running
    // until the pointer is null or the time is up.
    QTRY_VERIFY(!viewer);
}

void TestWindows::helpSearchPanel()
{
    setHelpRoot(helpDir_);
    // First at the contents, so that the window is laid out without the panel.
    showHelp(rt::HelpPlace::Contents, QString());
    // Lets the pending layout and show events run, so that the panel is really added to a window
    // already laid out.
    QCoreApplication::processEvents();
    HelpViewer* viewer = showHelp(rt::HelpPlace::Search, u"avery"_s);
    QCoreApplication::processEvents();
    auto* text = viewer->findChild<QLineEdit*>(u"SEARCHTEXT"_s);
    auto* results = viewer->findChild<QListWidget*>(u"SEARCHRESULTS"_s);
    QVERIFY(text);
    QVERIFY(results);
    QVERIFY(text->isVisible());
    QCOMPARE(text->text(), u"avery"_s);
    QCOMPARE(results->count(), 1);
    // A search with a keyword also opens the page it found, unlike the empty keyword further down.
    QCOMPARE(viewer->browser()->source().fileName(), u"printing.html"_s);
    // The panel opened after the window was laid out still has room.
    QVERIFY(results->width() > viewer->width() / 5);

    // An empty keyword lists every page and shows none of them yet.
    viewer = showHelp(rt::HelpPlace::Search, QString());
    // The pointers found earlier are used again, which relies on showHelp() keeping the same
    // window. All three pages of the test folder are listed.
    QCOMPARE(results->count(), 3);
    QVERIFY(text->text().isEmpty());

    // Typing narrows the list; choosing a result opens its page.
    QTest::keyClicks(text, u"caption"_s);
    // The field was left empty by the step before, so the query is just "caption"; it matches
    // "captions" on a single page.
    QCOMPARE(results->count(), 1);
    QCOMPARE(results->item(0)->text(), u"Custom Field Names"_s);
    // Moving the current row is enough to open the page, so no click is simulated.
    results->setCurrentRow(0);
    QCOMPARE(viewer->browser()->source().fileName(), u"captions.html"_s);
    viewer->close();
}

void TestWindows::helpExternalLinkGoesToBrowser()
{
    setHelpRoot(helpDir_);
    rt::ScriptedInteraction seam;
    HelpViewer* viewer = showHelp(rt::HelpPlace::Contents, QString());
    Q_EMIT viewer->browser()->anchorClicked(QUrl(u"https://www.example.org/more"_s));
    // The viewer stays on its page while the address goes to the scripted interaction.
    QCOMPARE(viewer->browser()->source().fileName(), u"index.html"_s);
    // Checked before front() is used, which must not be called on an empty list; a failure returns
    // here.
    QCOMPARE(seam.shown().size(), size_t(1));
    QCOMPARE(seam.shown().front().kind, rt::ScriptedInteraction::Shown::Url);
    QCOMPARE(seam.shown().front().text, u"https://www.example.org/more"_s);
    viewer->close();
}

// Supplies main() with a QApplication, which the widgets need. The include below brings in the
// meta-object code, necessary because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestWindows)
#include "test_windows.moc"
