// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/collection.h"
#include "runtime/dialog_units.h"
#include "runtime/text.h"
#include "support/gui_helpers.h"
#include "windows/comment_window.h"
#include "windows/view_graphic.h"

#include <functional>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Tests two kinds of window that work on the global record MOV: an editor for one long text field,
// run for both CONTENTS and SONGS, and a picture viewer. Window is the test-data parameter of the
// editor tests, and the helpers below turn it into a window description and a MOV field, so one
// test body serves both windows. init clears MOV and names a collection file in a temporary
// folder, then each test fills the fields it needs before it builds a window. Tests build a window
// directly and look up its children by object name, or run COMMENTWINDOW, SONGSWINDOW or
// VIEWGRAPHIC through ANSWER_MODAL where the modal run and its result matter.
enum class Window
{
    History,
    Story
};

// typedTextReachesField holds this reference while the window runs, so the description has to
// outlive the call.
const CommentWindow::Description& describe(Window window)
{
    return window == Window::History ? CommentWindow::history() : CommentWindow::story();
}

// Reads the record and not the edit box, so it shows what a window has stored.
QString fieldText(Window window)
{
    return window == Window::History ? MOV.CONTENTS.str() : MOV.SONGS.str();
}

void setField(Window window, const QString& value)
{
    if (window == Window::History)
        MOV.CONTENTS = value;
    else
        MOV.SONGS = value;
}

// Gives the field the window under test must leave alone; typedTextReachesField compares it before
// and after the run.
QString otherFieldText(Window window)
{
    return window == Window::History ? MOV.SONGS.str() : MOV.CONTENTS.str();
}

// The column name has to match QFETCH(Window, window) in the tests. Callers add it first, so their
// rows begin with the Window value.
void addWindowColumn()
{
    QTest::addColumn<Window>("window");
}

} // namespace

// Test data travels through Qt's meta type system, which has to know the enum. The macro belongs
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Window)

class TestHistoryWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    // History and story windows.
    void layout_data();
    void layout();
    void typedTextReachesField_data();
    void typedTextReachesField();
    void untouchedFieldKeptExactly_data();
    void untouchedFieldKeptExactly();
    void fieldWidthLimit_data();
    void fieldWidthLimit();
    void undoTakesBackCutPaste();
    void enterBreaksLineWithoutClosing();

    // Picture viewer.
    void viewerSize_data();
    void viewerSize();
    void largePictureFitsTheScreen();
    void relativeNameFromCollectionFolder();
    void viewerCentred_data();
    void viewerCentred();
    void viewerRunsUntilOk();

private:
    QString makePicture(const QString& name, const QSize& pixels, const char* format);

    // Shared by all tests of the run, so a picture written under a used name replaces the older
    // one. The folder is deleted with the test object.
    QTemporaryDir dir_;
};

// Qt Test calls this before every test and every data row, so no row sees fields set by an earlier
// one. If the check fails, the test itself is not run.
void TestHistoryWindows::init()
{
    QVERIFY(dir_.isValid());
    MOV.clear();
    // Sets a name without creating a file. relativeNameFromCollectionFolder depends on it, because
    // relative picture names are resolved against the folder of this path.
    TESSARYFILE = dir_.filePath(u"collection.qdz"_s);
}

// Takes a size in pixels, so callers that think in dialog units convert first. Returns the full
// path inside dir_, even when saving fails; a failure gives just a warning here.
QString TestHistoryWindows::makePicture(const QString& name, const QSize& pixels,
                                        const char* format)
{
    QImage image(pixels, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::darkGreen);
    QString path = dir_.filePath(name);
    // The name may contain a folder, as in "covers/x.png", and saving an image does not create
    // folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, format))
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

// ---------------------------------------------------------------------------
// History and story windows

void TestHistoryWindows::layout_data()
{
    addWindowColumn();
    // name is the object name of the dialog and field that of its edit box, under which layout
    // looks the box up.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    QTest::newRow("history") << Window::History << u"COMMENTWINDOW"_s << u"Comic Book History"_s
                             << u"MOV:CONTENTS"_s;
    QTest::newRow("story") << Window::Story << u"SONGSWINDOW"_s
                           << u"Comic Story and Characters Window"_s << u"MOV:SONGS"_s;
}

void TestHistoryWindows::layout()
{
    QFETCH(Window, window);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, field);

    // The title key holds 50 characters although the heading could show 80.
    MOV.TITLEKEY = QString(60, u'T');
    setField(window, u"Stored text"_s);
    CommentWindow dialog(describe(window));
    dialog.show();
    // Expected sizes are computed from the window font and not written as pixels, so the test
    // holds whatever font metrics the machine has.
    const rt::DialogUnits units(rt::DialogUnits::windowFont());

    QCOMPARE(dialog.objectName(), name);
    QCOMPARE(dialog.windowTitle(), caption);
    QCOMPARE(dialog.size(), units.toPixels(QSizeF(230, 147)));

    // findChild gives null for an unknown name, so each child is verified before it is used.
    auto* heading = dialog.findChild<QLabel*>(u"MOV:TITLEKEY"_s);
    QVERIFY(heading);
    QCOMPARE(heading->text(), QString(50, u'T'));
    QCOMPARE(heading->pos(), units.toPixels(QPointF(10, 5)));
    QVERIFY(heading->font().bold());
    QCOMPARE(heading->font().pointSizeF(), 10.0);
    QCOMPARE(heading->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QCOMPARE(heading->focusPolicy(), Qt::NoFocus);

    auto* text = dialog.findChild<QPlainTextEdit*>(field);
    QVERIFY(text);
    QVERIFY(!text->isReadOnly());
    // In dialog units the box ends at 10 + 210 = 220 across, leaving a margin of 10 in the 230
    // wide window, and at 25 + 95 = 120 down, above the button at 129.
    QCOMPARE(text->geometry(), units.toPixels(QRectF(10, 25, 210, 95)));
    QCOMPARE(text->toPlainText(), u"Stored text"_s);

    auto* ok = dialog.findChild<QPushButton*>(u"OK"_s);
    QVERIFY(ok);
    QCOMPARE(ok->text(), u"OK"_s);
    QCOMPARE(ok->pos(), units.toPixels(QPointF(100, 129)));
    // OK is the sole button, which matches the rule that an edit cannot be cancelled.
    QCOMPARE(dialog.findChildren<QPushButton*>().size(), 1);
}

void TestHistoryWindows::typedTextReachesField_data()
{
    addWindowColumn();
    QTest::addColumn<QString>("closedBy");
    // Three ways of closing times two windows give six rows. The first two strings are compared
    // literally in the test; whatever else is passed is treated as Escape.
    for (const QString& closedBy : {u"OK"_s, u"frame"_s, u"Escape"_s}) {
        QTest::addRow("history, %s", qPrintable(closedBy)) << Window::History << closedBy;
        QTest::addRow("story, %s", qPrintable(closedBy)) << Window::Story << closedBy;
    }
}

// There is no way to discard an edit: however the window closes, what was
// typed is in the field, and only the window's own field changes.
void TestHistoryWindows::typedTextReachesField()
{
    QFETCH(Window, window);
    QFETCH(QString, closedBy);

    // The two fields get different texts, so a window that wrote to the wrong one would be
    // noticed.
    MOV.CONTENTS = u"Old history"_s;
    MOV.SONGS = u"Old story"_s;
    const QString other = otherFieldText(window);
    // Taken before the window opens, since the expected result is this text with the typed part
    // appended.
    const QString before = fieldText(window);
    const CommentWindow::Description& description = describe(window);

    bool shown = false;
    // The first lambda blocks until the window closes and the second works on the open window.
    // shown starts as false and is set from the return value, so it also proves that the call came
    // back.
    ANSWER_MODAL([&] { shown = window == Window::History ? COMMENTWINDOW() : SONGSWINDOW(); },
                 description.name,
                 [&](QWidget* dialog) {
                     // A failing QVERIFY in here leaves the lambda and not the test function.
                     auto* text = dialog->findChild<QPlainTextEdit*>(description.fieldName);
                     QVERIFY(text);
                     // The expected text ends in the typed part, so the cursor has to be at the
                     // end first.
                     text->moveCursor(QTextCursor::End);
                     QTest::keyClicks(text, u", added"_s);
                     // Escape is sent to the edit box, which has the focus when a user presses it,
                     // so the key has to get through the box to the dialog.
                     if (closedBy == u"OK")
                         QTest::mouseClick(dialog->findChild<QPushButton*>(u"OK"_s),
                                           Qt::LeftButton);
                     else if (closedBy == u"frame")
                         dialog->close();
                     else
                         QTest::keyClick(text, Qt::Key_Escape);
                 });

    QVERIFY(shown);
    QCOMPARE(fieldText(window), before + u", added"_s);
    QCOMPARE(otherFieldText(window), other);
    // The window must not stay behind as the active modal one once the call has returned.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestHistoryWindows::untouchedFieldKeptExactly_data()
{
    addWindowColumn();
    QTest::newRow("history") << Window::History;
    QTest::newRow("story") << Window::Story;
}

// Stored line breaks of any kind survive a window closed without typing.
void TestHistoryWindows::untouchedFieldKeptExactly()
{
    QFETCH(Window, window);
    // Mixes all three line endings: CR LF, CR alone and LF alone.
    const QString stored = u"First line\r\nsecond line\rthird\nfourth"_s;
    setField(window, stored);
    // A copy of the whole record, so a change to any other field would show too.
    const Record before = MOV;

    CommentWindow dialog(describe(window));
    dialog.show();
    auto* text = dialog.findChild<QPlainTextEdit*>(describe(window).fieldName);
    // The box shows every break as a plain \n. Writing its text back would therefore change the
    // stored field, and the window has to tell an untouched box from an edited one.
    QCOMPARE(text->toPlainText(), u"First line\nsecond line\nthird\nfourth"_s);
    // Entering and leaving the box without typing must not count as an edit.
    text->setFocus();
    dialog.findChild<QPushButton*>(u"OK"_s)->setFocus();
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"OK"_s), Qt::LeftButton);

    QVERIFY(!dialog.isVisible());
    QCOMPARE(fieldText(window), stored);
    QVERIFY(MOV == before);
}

void TestHistoryWindows::fieldWidthLimit_data()
{
    addWindowColumn();
    QTest::addColumn<QString>("stored");
    // A cursor position counts UTF-16 units. The stored texts are all plain x, so here it equals
    // the number of characters before the cursor.
    QTest::addColumn<int>("cursorAt");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("how"); // typed, pasted or composed
    QTest::addColumn<QString>("expected");

    for (const Window window : {Window::History, Window::Story}) {
        // The limit comes from the window's own description, so the rows adapt to each window.
        const int width = describe(window).width;
        const char* which = window == Window::History ? "history" : "story";
        // Leaves three places free. With a width of 3000 that is 2997 characters, and of "abcdef"
        // only "abc" still fits.
        const QString almost(width - 3, u'x');
        QTest::addRow("%s: typing stops at the width", which)
            << window << almost << width - 3 << u"abcdef"_s << u"typed"_s << almost + u"abc"_s;
        QTest::addRow("%s: a long paste into an empty box", which)
            << window << QString() << 0 << QString(width + 100, u'y') << u"pasted"_s
            << QString(width, u'y');
        // What does not fit is cut from the pasted text, not from the text after it.
        QTest::addRow("%s: a paste in the middle", which)
            << window << QString(width - 2, u'x') << 10 << u"12345"_s << u"pasted"_s
            << QString(10, u'x') + u"12"_s + QString(width - 12, u'x');
        // A character outside the basic plane is one character, never split.
        QTest::addRow("%s: a surrogate pair fills the last place", which)
            << window << QString(width - 1, u'x') << width - 1 << u"\U0001F600z"_s << u"pasted"_s
            << QString(width - 1, u'x') + u"\U0001F600"_s;
        // The box is already full, so the pair is dropped whole and neither half may be inserted.
        QTest::addRow("%s: a surrogate pair that does not fit", which)
            << window << QString(width, u'x') << width << u"\U0001F600"_s << u"pasted"_s
            << QString(width, u'x');
        QTest::addRow("%s: a line break takes a place", which)
            << window << QString(width - 2, u'x') << width - 2 << u"a\nbc"_s << u"pasted"_s
            << QString(width - 2, u'x') + u"a\n"_s;
        // Four characters are committed at the very start and three fit, so the exclamation mark
        // is lost and the stored text moves right by three.
        QTest::addRow("%s: composed input", which) << window << almost << 0 << u"\u00e9t\u00e9!"_s
                                                   << u"composed"_s << u"\u00e9t\u00e9"_s + almost;
    }
}

void TestHistoryWindows::fieldWidthLimit()
{
    QFETCH(Window, window);
    QFETCH(QString, stored);
    QFETCH(int, cursorAt);
    QFETCH(QString, input);
    QFETCH(QString, how);
    QFETCH(QString, expected);

    setField(window, stored);
    CommentWindow dialog(describe(window));
    dialog.show();
    auto* text = dialog.findChild<QPlainTextEdit*>(describe(window).fieldName);
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(cursorAt);
    // textCursor returns a copy, so the moved cursor has to be set again to take effect.
    text->setTextCursor(cursor);
    if (how == u"typed") {
        // The limit has to hold on three routes into the box: key presses one by one, a paste in
        // one piece, and text committed by an input method, which arrives without key presses.
        QTest::keyClicks(text, input);
    } else if (how == u"pasted") {
        QApplication::clipboard()->setText(input);
        text->paste();
    } else {
        QInputMethodEvent composed;
        composed.setCommitString(input);
        // sendEvent delivers at once, so the text is in place for the checks below.
        QApplication::sendEvent(text, &composed);
    }

    QCOMPARE(text->toPlainText(), expected);
    // Counts characters and not UTF-16 units: with a surrogate pair in the last place the string's
    // size is width + 1, yet it is within the limit.
    QVERIFY(rt::characterCount(text->toPlainText()) <= describe(window).width);
    dialog.accept();
    // The field has to take the box's text without cutting it again, including the pair in the
    // last place.
    QCOMPARE(fieldText(window), expected);
}

// Undo takes back a paste that was cut to the width, as one step.
void TestHistoryWindows::undoTakesBackCutPaste()
{
    const QString stored = u"Kept"_s;
    MOV.CONTENTS = stored;
    CommentWindow dialog(CommentWindow::history());
    dialog.show();
    auto* text = dialog.findChild<QPlainTextEdit*>(u"MOV:CONTENTS"_s);
    text->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QString(4000, u'p'));
    text->paste();
    // "Kept" uses 4 places, so 2996 of the 4000 pasted characters go in.
    QCOMPARE(rt::characterCount(text->toPlainText()), 3000);
    text->undo();
    QCOMPARE(text->toPlainText(), stored);
    text->redo();
    // Redo brings back the shortened paste of 2996 characters, not the 4000 from the clipboard.
    QCOMPARE(text->toPlainText(), stored + QString(3000 - stored.size(), u'p'));
}

void TestHistoryWindows::enterBreaksLineWithoutClosing()
{
    CommentWindow dialog(CommentWindow::history());
    dialog.show();
    auto* text = dialog.findChild<QPlainTextEdit*>(u"MOV:CONTENTS"_s);
    QTest::keyClicks(text, u"a"_s);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, u"b"_s);
    // Shift+Return is tried as well as Return; both have to reach the field as the same \n.
    QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(text, u"c"_s);
    // Return could also press a dialog's button, so the window must still be open here.
    QVERIFY(dialog.isVisible());
    dialog.accept();
    QCOMPARE(MOV.CONTENTS.str(), u"a\nb\nc"_s);

    // In a full box a line break goes nowhere, not to the OK button either.
    MOV.CONTENTS = QString(3000, u'f');
    CommentWindow full(CommentWindow::history());
    full.show();
    // The pointer still refers to the box of the first dialog and has to be looked up again.
    text = full.findChild<QPlainTextEdit*>(u"MOV:CONTENTS"_s);
    text->moveCursor(QTextCursor::End);
    QTest::keyClick(text, Qt::Key_Return);
    QVERIFY(full.isVisible());
    QCOMPARE(text->toPlainText(), QString(3000, u'f'));

    // Typing over a selection replaces it, so a full box takes that much.
    text->moveCursor(QTextCursor::Start);
    // Two steps to the right with the anchor kept select the first two characters.
    text->moveCursor(QTextCursor::Right, QTextCursor::KeepAnchor);
    text->moveCursor(QTextCursor::Right, QTextCursor::KeepAnchor);
    // The "a" replaces both selected characters, leaving 2999, and the "b" takes the place that is
    // left: 2 + 2998 = 3000.
    QTest::keyClicks(text, u"ab"_s);
    QCOMPARE(text->toPlainText(), u"ab"_s + QString(2998, u'f'));
}

// ---------------------------------------------------------------------------
// Picture viewer

void TestHistoryWindows::viewerSize_data()
{
    QTest::addColumn<QString>("picture"); // png, bmp, blank, missing, unreadable
    // An invalid size marks the rows in which no picture can be loaded.
    QTest::addColumn<QSize>("pictureUnits");
    QTest::addColumn<QSize>("windowUnits");
    QTest::addColumn<QPoint>("okUnits");

    // The rows follow one pattern: the window is as wide as the picture but at least 100, and 30
    // higher than it but at least 90. OK sits 15 left of the middle and 22 above the bottom. For
    // 300 x 200 that gives 300 x 230, with OK at 150 - 15 = 135 and 230 - 22 = 208. For a width of
    // 101 the middle is 50, so OK stays at 35.
    QTest::newRow("80 x 50: both minimums")
        << u"png"_s << QSize(80, 50) << QSize(100, 90) << QPoint(35, 68);
    QTest::newRow("80 x 70: minimum width only")
        << u"bmp"_s << QSize(80, 70) << QSize(100, 100) << QPoint(35, 78);
    QTest::newRow("100 x 60: exactly the minimum")
        << u"png"_s << QSize(100, 60) << QSize(100, 90) << QPoint(35, 68);
    QTest::newRow("300 x 200") << u"png"_s << QSize(300, 200) << QSize(300, 230)
                               << QPoint(135, 208);
    QTest::newRow("101 wide: half a unit lost")
        << u"bmp"_s << QSize(101, 60) << QSize(101, 90) << QPoint(35, 68);
    QTest::newRow("blank name") << u"blank"_s << QSize() << QSize(100, 90) << QPoint(35, 68);
    QTest::newRow("missing file") << u"missing"_s << QSize() << QSize(100, 90) << QPoint(35, 68);
    QTest::newRow("unreadable file")
        << u"unreadable"_s << QSize() << QSize(100, 90) << QPoint(35, 68);
}

void TestHistoryWindows::viewerSize()
{
    QFETCH(QString, picture);
    QFETCH(QSize, pictureUnits);
    QFETCH(QSize, windowUnits);
    QFETCH(QPoint, okUnits);

    const rt::DialogUnits units(rt::DialogUnits::windowFont());
    // Has no meaning for the rows without a picture, where it is not used.
    const QSize pixels = units.toPixels(QSizeF(pictureUnits));
    // The blank row has no branch, as init has already cleared the name.
    if (picture == u"png" || picture == u"bmp") {
        MOV.GRAPHICFILE =
            makePicture(u"cover."_s + picture, pixels, picture == u"png" ? "PNG" : "BMP");
    } else if (picture == u"missing") {
        MOV.GRAPHICFILE = dir_.filePath(u"no such cover.png"_s);
    } else if (picture == u"unreadable") {
        // The file exists and has a picture's extension, but its contents cannot be decoded,
        // unlike the missing file.
        const QString path = dir_.filePath(u"broken.png"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("This is not a picture at all.\n");
        // Closing writes out the buffered bytes before the viewer opens the file.
        file.close();
        MOV.GRAPHICFILE = path;
    }
    // Taken after the name is set, so the comparison at the end covers just what the viewer does.
    const Record before = MOV;

    ViewGraphic viewer;
    viewer.show();
    QCOMPARE(viewer.windowTitle(), u"Display Graphic"_s);
    QCOMPARE(viewer.objectName(), u"VIEWGRAPHIC"_s);
    QCOMPARE(viewer.size(), units.toPixels(QSizeF(windowUnits)));
    auto* ok = viewer.findChild<QPushButton*>(u"OK"_s);
    QVERIFY(ok);
    QCOMPARE(ok->text(), u"OK"_s);
    QCOMPARE(ok->pos(), units.toPixels(QPointF(okUnits)));

    auto* image = viewer.findChild<QLabel*>(u"IM"_s);
    QVERIFY(image);
    if (pictureUnits.isValid()) {
        // At the top left, at its natural size.
        QCOMPARE(image->geometry(), QRect(QPoint(0, 0), pixels));
        // The label's geometry alone would not reveal a scaled picture, so the pixmap is measured
        // too.
        QCOMPARE(image->pixmap().size(), pixels);
    } else {
        QVERIFY(image->pixmap().isNull());
    }
    QVERIFY(MOV == before);
}

// A picture larger than the screen is scaled down, its shape kept, so the
// window and its OK button stay within the screen's available area.
void TestHistoryWindows::largePictureFitsTheScreen()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Too large in both directions. On an 800 x 600 area the picture is 1200 x 900.
    const QSize pixels(screen.width() + 400, screen.height() + 300);
    MOV.GRAPHICFILE = makePicture(u"huge.png"_s, pixels, "PNG");

    ViewGraphic viewer;
    viewer.show();
    auto* image = viewer.findChild<QLabel*>(u"IM"_s);
    const QSize shown = image->pixmap().size();
    QVERIFY(shown.width() < pixels.width());
    // The scaled sides are whole pixels, so the two ratios agree only approximately.
    QVERIFY(qAbs(double(shown.width()) / shown.height() -
                 double(pixels.width()) / pixels.height()) < 0.01);
    QCOMPARE(image->size(), shown);
    // The picture has to be shrunk and not shown through scroll bars.
    QVERIFY(viewer.findChildren<QScrollArea*>().isEmpty());
    QVERIFY(screen.contains(viewer.geometry()));
    auto* ok = viewer.findChild<QPushButton*>(u"OK"_s);
    QVERIFY(viewer.rect().contains(ok->geometry()));
    // bottom() is the last row inside the rectangle, so a button directly under the picture
    // passes.
    QVERIFY(ok->y() >= image->geometry().bottom());
}

// The example collection names its covers relative to the collection file.
void TestHistoryWindows::relativeNameFromCollectionFolder()
{
    const rt::DialogUnits units(rt::DialogUnits::windowFont());
    makePicture(u"covers/x.png"_s, units.toPixels(QSizeF(300, 200)), "PNG");
    MOV.GRAPHICFILE = u"covers/x.png"_s;
    const QString elsewhere = QDir::currentPath();
    QTemporaryDir other;
    // In this empty folder the relative name leads nowhere, so finding the picture proves that the
    // collection's folder was used.
    QDir::setCurrent(other.path());

    ViewGraphic viewer;
    viewer.show();
    // Goes back before the first check, because a failing check returns at once and would leave
    // later tests in a folder that is deleted with other.
    QDir::setCurrent(elsewhere);
    QCOMPARE(ViewGraphic::pictureFile(), dir_.filePath(u"covers/x.png"_s));
    // A picture that was not found would have given the minimum of 100 x 90.
    QCOMPARE(viewer.size(), units.toPixels(QSizeF(300, 230)));
    QVERIFY(!viewer.findChild<QLabel*>(u"IM"_s)->pixmap().isNull());
}

void TestHistoryWindows::viewerCentred_data()
{
    QTest::addColumn<bool>("largerThanScreen");
    QTest::newRow("smaller than the screen") << false;
    QTest::newRow("larger than the screen") << true;
}

// Centred for its new size.
void TestHistoryWindows::viewerCentred()
{
    QFETCH(bool, largerThanScreen);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const rt::DialogUnits units(rt::DialogUnits::windowFont());
    // The larger case also goes through the scaling, so centring has to use the size after it.
    const QSize pixels =
        largerThanScreen ? screen.size() + QSize(300, 200) : units.toPixels(QSizeF(300, 200));
    MOV.GRAPHICFILE = makePicture(u"centred.png"_s, pixels, "PNG");
    ViewGraphic viewer;
    viewer.show();
    const QPoint offset = viewer.geometry().center() - screen.center();
    // Both centres are rounded to whole pixels, hence the allowance of one.
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(u"off centre by %1, %2"_s.arg(offset.x()).arg(offset.y())));
}

void TestHistoryWindows::viewerRunsUntilOk()
{
    MOV.GRAPHICFILE = makePicture(u"run.bmp"_s, QSize(40, 30), "BMP");
    const Record before = MOV;
    bool shown = false;
    // VIEWGRAPHIC returns after the window has closed, so shown and the record are checked after
    // the whole run.
    ANSWER_MODAL([&] { shown = VIEWGRAPHIC(); }, u"VIEWGRAPHIC"_s,
                 [](QWidget* dialog) {
                     QTest::mouseClick(dialog->findChild<QPushButton*>(u"OK"_s), Qt::LeftButton);
                 });
    QVERIFY(shown);
    QVERIFY(MOV == before);
    QVERIFY(!QApplication::activeModalWidget());

    // Without a picture the window still opens, so the caller still saves.
    MOV.GRAPHICFILE = QString();
    // Without the reset, the true from the first run would hide a failure of the second.
    shown = false;
    ANSWER_MODAL([&] { shown = VIEWGRAPHIC(); }, u"VIEWGRAPHIC"_s,
                 [](QWidget* dialog) { dialog->close(); });
    QVERIFY(shown);
}

// Supplies main with an application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestHistoryWindows)
#include "test_histwin.moc"
