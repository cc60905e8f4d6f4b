// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/procedure_globals.h"
#include "preview/preview_dialogs.h"
#include "preview/report_preview.h"
#include "runtime/page_queue.h"
#include "runtime/scripted_interaction.h"
#include "support/gui_helpers.h"

#include <functional>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using PREVIEW::ReportPreview;

namespace {

// Each page carries a block in a colour of its own and its number in big
// figures, so a test can read which page an image shows.
QColor markColour(int page)
{
    // Page 3 gives (60, 100, 195). Green stays at 100 and tells a mark from white paper or black
    // figures; red carries the page number. Page 12 gives red 240 and is the highest that works,
    // since page 13 would need 260 and a negative blue.
    return QColor(20 * page, 100, 255 - 20 * page);
}

// The mark covers this part of the page (fractions of width and height).
const QRectF markArea(0.15, 0.12, 0.35, 0.25);

// Builds pages numbered 1 to `pages`, with no margins, so that the fractions of the mark refer to
// the whole sheet.
rt::PageQueue makeQueue(int pages, QPageLayout::Orientation orientation = QPageLayout::Portrait)
{
    rt::PageQueue queue;
    queue.layout = QPageLayout(QPageSize(QPageSize::Letter), orientation, QMarginsF());
    // The size is in points and already turned for the orientation: Letter is 612 x 792 upright
    // and 792 x 612 in landscape.
    const QSizeF paper = queue.layout.fullRectPoints().size();
    for (int n = 1; n <= pages; ++n) {
        rt::PreviewPage page;
        page.name = QStringLiteral("Page %1").arg(n);
        QPicture picture;
        QPainter painter(&picture);
        painter.fillRect(QRectF(QPointF(0, 0), paper), Qt::white);
        painter.fillRect(QRectF(markArea.x() * paper.width(), markArea.y() * paper.height(),
                                markArea.width() * paper.width(),
                                markArea.height() * paper.height()),
                         markColour(n));
        QFont big;
        big.setPixelSize(int(paper.height() / 4));
        painter.setFont(big);
        painter.setPen(Qt::black);
        // The figures keep to the lower half of the sheet. The mark ends at 0.12 + 0.25 = 0.37 of
        // the height, so they cannot cover the spot that pageShown() reads.
        painter.drawText(QRectF(0, paper.height() / 2, paper.width(), paper.height() / 2),
                         Qt::AlignCenter, QString::number(n));
        // The recording is complete only once the painter has ended, so the picture must not be
        // handed to the page before this.
        painter.end();
        page.picture = picture;
        queue.pages.push_back(page);
    }
    return queue;
}

// The page an image shows, read from its mark; 0 when it shows none.
int pageShown(const QLabel* image)
{
    // No label and an empty pixmap both count as showing no page, so callers can pass the result
    // of a lookup unchecked.
    if (!image || image->pixmap().isNull())
        return 0;
    const QImage picture = image->pixmap().toImage();
    // The middle of the mark lies at 0.325 of the width and 0.245 of the height. In an image of
    // 200 x 260 pixels that is pixel (65, 63), far enough from the mark's edges for scaling not to
    // blur it.
    const QColor colour = picture.pixelColor(int(picture.width() * markArea.center().x()),
                                             int(picture.height() * markArea.center().y()));
    // White paper has green 255 and is 155 away, black is 100 away; both are refused. The
    // allowance of 8 covers colours changed slightly by scaling.
    if (qAbs(colour.green() - 100) > 8)
        return 0;
    // Neighbouring pages are 20 apart in red, so an error below 10 still rounds to the right page:
    // 63 / 20 = 3.15 gives 3.
    return qRound(colour.red() / 20.0);
}

template <typename T> T* child(QObject* window, const QString& name)
{
    // findChild() searches the whole tree below `window` and returns null for an unknown name or a
    // different type. Several tests use that null as their answer.
    return window->findChild<T*>(name);
}

QLabel* slotImage(QWidget* window, int k)
{
    return child<QLabel>(window, QStringLiteral("IMAGEBOX%1").arg(k));
}

int slotCount(QWidget* window)
{
    // Counts the slots that exist, hidden ones included, up to the first gap in the numbering. A
    // 10 x 10 grid over five pages therefore counts 100, and a zoomed window counts 0.
    int count = 0;
    while (slotImage(window, count + 1))
        ++count;
    return count;
}

QLabel* zoomPage(QWidget* window)
{
    // The label exists only while a page is zoomed, so the tests take null to mean the thumbnails
    // are shown.
    return child<QLabel>(window, QStringLiteral("ZOOMPAGE"));
}

QAction* action(QWidget* window, const char* name)
{
    return child<QAction>(window, QString::fromLatin1(name));
}

QSpinBox* spin(QWidget* window, const char* name)
{
    return child<QSpinBox>(window, QString::fromLatin1(name));
}

// Runs `step` on the next modal dialog or pop-up menu once it is up.
void whenUp(std::function<QWidget*()> find, std::function<void(QWidget*)> step)
{
    // The timer polls every 10 ms because the widget appears inside a call that may not return
    // until it is closed. whenUp() therefore has to be called before whatever opens it.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, find = std::move(find), step = std::move(step)] {
                         if (QWidget* up = find()) {
                             // Stopped before `step` runs, because the step may process events and
                             // the timer would then fire again on the same widget. deleteLater()
                             // is used since the lambda now running belongs to the timer's
                             // connection.
                             timer->stop();
                             timer->deleteLater();
                             step(up);
                         }
                     });
    timer->start();
}

void whenPopup(std::function<void(QWidget*)> step)
{
    // activePopupWidget() is null until a menu is open, which keeps the polling going.
    whenUp([] { return QApplication::activePopupWidget(); }, std::move(step));
}

// Columns from the first to the last holding ink (a dark pixel); 0 when none.
int inkWidth(const QImage& image)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // One dark pixel is enough for a column, so the inner loop stops there. With the first
            // inked column at 50 and the last at 63 the width is 14; gaps between figures count as
            // part of it.
            if (qGray(image.pixel(x, y)) < 140) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

// `text` drawn in `font` on white with room all around.
QImage freeText(const QFont& font, const QString& text)
{
    // The text starts 50 pixels in with its baseline at 60, so short numbers are drawn whole.
    // Their inkWidth() is the measure for the same figures inside a narrow box.
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(50, 60), text);
    painter.end();
    return image;
}

// Paper of the queue at the screen's resolution, in pixels.
QSizeF naturalPixels(const rt::PageQueue& queue, const QWidget* window)
{
    // A point is 1/72 inch. At 96 dots per inch a Letter page of 612 x 792 points becomes 816 x
    // 1056 pixels, which is the size expected at 100 percent zoom.
    const QSizeF paper = queue.layout.fullRectPoints().size();
    return QSizeF(paper.width() * window->logicalDpiX() / 72,
                  paper.height() * window->logicalDpiY() / 72);
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT

private:
    // A preview shown at a known size.
    std::unique_ptr<ReportPreview> open(const rt::PageQueue& queue, QSize size = {700, 560})
    {
        // The queue is passed by reference, and the tests keep it in a local declared before the
        // window, so it outlives the window.
        auto window = std::make_unique<ReportPreview>(queue);
        window->resize(size);
        window->show();
        // Slot sizes and scroll bars depend on a laid-out window, so the tests wait for it to be
        // exposed. A platform that does not report this gets a warning and the test goes on.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("preview window not exposed");
        return window;
    }

    void setGrid(QWidget* window, int across, int down)
    {
        // The two boxes are set one after the other, so the window passes through a grid in
        // between: from 1 x 1 to 2 x 2 by way of 2 x 1.
        spin(window, "PAGESACROSS")->setValue(across);
        spin(window, "PAGESDOWN")->setValue(down);
    }

private Q_SLOTS:
    // Qt Test calls init() before each test and each data row. GLOBALRESPONSE is a global that
    // outlives the windows, so without the reset a test could pass on the answer left by the one
    // before.
    void init() { GLOBALRESPONSE = 0; }

    void opensAtPageOneAlone()
    {
        const rt::PageQueue queue = makeQueue(7);
        auto window = open(queue);
        QCOMPARE(window->windowTitle(), QStringLiteral("Report Preview"));
        QCOMPARE(slotCount(window.get()), 1);
        QVERIFY(slotImage(window.get(), 1)->isVisible());
        QCOMPARE(pageShown(slotImage(window.get(), 1)), 1);
        QVERIFY(!zoomPage(window.get()));
        QCOMPARE(window->statusZone(2), QStringLiteral("Page 1 of 7"));
        QCOMPARE(window->statusZone(3), QStringLiteral("No Zoom"));
        QVERIFY(action(window.get(), "ZOOMNOZOOM")->isChecked());
        QVERIFY(!action(window.get(), "ZOOMPAGEWIDTH")->isChecked());
        QCOMPARE(spin(window.get(), "CURRENTPAGE")->value(), 1);
        QCOMPARE(spin(window.get(), "CURRENTPAGE")->maximum(), 7);
        QCOMPARE(spin(window.get(), "CURRENTPAGE")->statusTip(),
                 QStringLiteral("Enter a page number from 1 to 7"));
        // On the first page there is nothing to go back to, while six more pages leave the way
        // forward open.
        QVERIFY(!action(window.get(), "PREVIOUS")->isEnabled());
        QVERIFY(action(window.get(), "NEXT")->isEnabled());
        QVERIFY(window->width() >= window->minimumWidth());
        QVERIFY(window->minimumWidth() > 0);
    }

    void onePageDisablesPaging()
    {
        const rt::PageQueue queue = makeQueue(1);
        auto window = open(queue);
        QVERIFY(!child<QMenu>(window.get(), QStringLiteral("VIEWMENU"))->isEnabled());
        QVERIFY(!spin(window.get(), "CURRENTPAGE")->isEnabled());
        QVERIFY(!spin(window.get(), "PAGESACROSS")->isEnabled());
        QVERIFY(!spin(window.get(), "PAGESDOWN")->isEnabled());
        QCOMPARE(window->statusZone(2), QStringLiteral("Page 1 of 1"));
        QCOMPARE(window->statusZone(3), QStringLiteral("No Zoom"));
        // The key has no control that would refuse it, so the page is checked afterwards: with a
        // single page it has to stay at 1.
        QTest::keyClick(window.get(), Qt::Key_PageDown);
        QCOMPARE(pageShown(slotImage(window.get(), 1)), 1);
        TRIGGER_ACTION(window.get(), QStringLiteral("PRINT"));
        // Printing still works when paging is disabled; 1 is the answer for printing, as in
        // result().
        QCOMPARE(GLOBALRESPONSE, 1);
    }

    void paging_data()
    {
        // `start` goes into the first slot and `step` is then carried out once. The last four
        // columns describe the window afterwards.
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("across");
        QTest::addColumn<int>("down");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("pageText");
        QTest::addColumn<bool>("nextEnabled");
        QTest::addColumn<bool>("previousEnabled");

        QTest::newRow("one slot, next")
            << 7 << 1 << 1 << 1 << "next" << 2 << "Page 2 of 7" << true << true;
        QTest::newRow("one slot, next at the end")
            << 7 << 1 << 1 << 7 << "next" << 7 << "Page 7 of 7" << false << true;
        QTest::newRow("one slot, previous at the start")
            << 7 << 1 << 1 << 1 << "previous" << 1 << "Page 1 of 7" << true << false;
        QTest::newRow("one slot, Page Down")
            << 7 << 1 << 1 << 3 << "pagedown" << 4 << "Page 4 of 7" << true << true;
        QTest::newRow("one slot, Page Up")
            << 7 << 1 << 1 << 3 << "pageup" << 2 << "Page 2 of 7" << true << true;
        QTest::newRow("2x2 at 9 of 12")
            << 12 << 2 << 2 << 9 << "none" << 9 << "Pages 9-12 of 12" << false << true;
        // Pages 9 to 12 fill the four slots and 12 is the last page. There is no further step,
        // although the first slot itself could still move on.
        QTest::newRow("2x2 at 9, next stays")
            << 12 << 2 << 2 << 9 << "next" << 9 << "Pages 9-12 of 12" << false << true;
        QTest::newRow("2x2 at 9, Page Down stays")
            << 12 << 2 << 2 << 9 << "pagedown" << 9 << "Pages 9-12 of 12" << false << true;
        // A step is as large as the grid: 9 - 4 = 5, so the window then shows 5 to 8.
        QTest::newRow("2x2 at 9, previous")
            << 12 << 2 << 2 << 9 << "previous" << 5 << "Pages 5-8 of 12" << true << true;
        QTest::newRow("2x2 at 1, Page Down")
            << 12 << 2 << 2 << 1 << "pagedown" << 5 << "Pages 5-8 of 12" << true << true;
        // Nine pages back from 4 would be -5; the step stops at page 1 instead of being refused.
        QTest::newRow("3x3 at 4, previous stops at 1")
            << 12 << 3 << 3 << 4 << "previous" << 1 << "Pages 1-9 of 12" << true << false;
        // Slot 1 holds the last page and the other eight are empty. The status text then uses the
        // singular form without a range.
        QTest::newRow("3x3 at 10 of 10")
            << 10 << 3 << 3 << 10 << "none" << 10 << "Page 10 of 10" << false << true;
        // Six slots from page 4 would reach 4 + 6 - 1 = 9, so the text is cut to the count of 8.
        QTest::newRow("3x2 at 4 of 8, last cut to the count")
            << 8 << 3 << 2 << 4 << "none" << 4 << "Pages 4-8 of 8" << false << true;
        QTest::newRow("3x2 at 2 of 8, Page Up")
            << 8 << 3 << 2 << 2 << "pageup" << 1 << "Pages 1-6 of 8" << true << false;
    }

    void paging()
    {
        QFETCH(int, pages);
        QFETCH(int, across);
        QFETCH(int, down);
        QFETCH(int, start);
        QFETCH(QString, step);
        QFETCH(int, page);
        QFETCH(QString, pageText);
        QFETCH(bool, nextEnabled);
        QFETCH(bool, previousEnabled);

        const rt::PageQueue queue = makeQueue(pages);
        auto window = open(queue);
        setGrid(window.get(), across, down);
        spin(window.get(), "CURRENTPAGE")->setValue(start);
        // The chosen page becomes the first slot as it is and is not moved to a multiple of the
        // grid: 4 stays first in a 3 x 3 grid.
        QCOMPARE(pageShown(slotImage(window.get(), 1)), start);

        // The keys are sent to the page box on purpose. A plain QSpinBox steps by ten on Page Up
        // and Page Down, so going from 3 to 4 shows that the window pages instead.
        QWidget* focus = spin(window.get(), "CURRENTPAGE");
        // At either end the step is disabled and triggering it does nothing.
        if (step == u"next")
            action(window.get(), "NEXT")->trigger();
        else if (step == u"previous")
            action(window.get(), "PREVIOUS")->trigger();
        else if (step == u"pagedown")
            QTest::keyClick(focus, Qt::Key_PageDown);
        else if (step == u"pageup")
            QTest::keyClick(focus, Qt::Key_PageUp);

        QCOMPARE(spin(window.get(), "CURRENTPAGE")->value(), page);
        QCOMPARE(window->statusZone(2), pageText);
        QCOMPARE(action(window.get(), "NEXT")->isEnabled(), nextEnabled);
        QCOMPARE(action(window.get(), "PREVIOUS")->isEnabled(), previousEnabled);
        QCOMPARE(slotCount(window.get()), across * down);
        // Slots beyond the last page still exist but are hidden. For 3 x 3 at page 10 of 10, slot
        // 1 is visible and slots 2 to 9 are not.
        for (int k = 1; k <= across * down; ++k) {
            const int expected = page + k - 1;
            QLabel* image = slotImage(window.get(), k);
            QCOMPARE(image->isVisible(), expected <= pages);
            if (expected <= pages)
                QCOMPARE(pageShown(image), expected);
        }
    }

    void jump_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("close");
        QTest::addColumn<int>("page");

        QTest::newRow("OK") << 10 << 2 << "7"
                            << "ok" << 7;
        QTest::newRow("Enter") << 10 << 2 << "3"
                               << "enter" << 3;
        // Whether typing is cut short or the value pulled back, the outcome has to be the last
        // page, 10.
        QTest::newRow("above the count") << 10 << 2 << "99"
                                         << "ok" << 10;
        QTest::newRow("below 1") << 10 << 4 << "0"
                                 << "ok" << 1;
        // Start and typed value differ, so a Cancel that took over the number would show as page
        // 7.
        QTest::newRow("Cancel keeps the page") << 10 << 4 << "7"
                                               << "cancel" << 4;
        QTest::newRow("close box keeps the page") << 10 << 4 << "7"
                                                  << "closebox" << 4;
    }

    void jump()
    {
        QFETCH(int, pages);
        QFETCH(int, start);
        QFETCH(QString, typed);
        QFETCH(QString, close);
        QFETCH(int, page);

        const rt::PageQueue queue = makeQueue(pages);
        auto window = open(queue);
        spin(window.get(), "CURRENTPAGE")->setValue(start);

        // The checks sit in a lambda that runs only if the dialog appears. Without `seen` a dialog
        // that never opened could go unnoticed in the Cancel rows, where the page does not change.
        bool seen = false;
        ANSWER_MODAL(
            [&] { TRIGGER_ACTION(window.get(), QStringLiteral("JUMP")); }, QString(),
            [&](QWidget* dialog) {
                seen = true;
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Jump to a Report Page"));
                auto* box = spin(dialog, "JUMPPAGE");
                QVERIFY(box);
                QCOMPARE(box->minimum(), 1);
                QCOMPARE(box->maximum(), pages);
                QCOMPARE(box->value(), start);
                // The box opens with the current page in it. Selecting it first makes the typed
                // digits replace that number instead of being added to it.
                box->selectAll();
                QTest::keyClicks(box, typed);
                if (close == u"ok")
                    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("OKBUTTON")),
                                      Qt::LeftButton);
                else if (close == u"enter")
                    QTest::keyClick(box, Qt::Key_Return);
                else if (close == u"cancel")
                    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("CANCELBUTTON")),
                                      Qt::LeftButton);
                else
                    dialog->close();
            });
        QVERIFY(seen);
        QCOMPARE(spin(window.get(), "CURRENTPAGE")->value(), page);
        QCOMPARE(pageShown(slotImage(window.get(), 1)), page);
        QCOMPARE(window->statusZone(2), QStringLiteral("Page %1 of %2").arg(page).arg(pages));
    }

    void changeDisplay_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("across");
        QTest::addColumn<int>("down");
        QTest::addColumn<QPageLayout::Orientation>("orientation");

        QTest::newRow("2x2") << 12 << 2 << 2 << QPageLayout::Portrait;
        QTest::newRow("3x2") << 12 << 3 << 2 << QPageLayout::Portrait;
        QTest::newRow("4x1 wide slots") << 12 << 4 << 1 << QPageLayout::Portrait;
        QTest::newRow("1x4 tall slots") << 12 << 1 << 4 << QPageLayout::Portrait;
        // 100 slots for five pages: the hidden slots keep their places in the grid, and the status
        // text ends at page 5.
        QTest::newRow("10x10, more slots than pages") << 5 << 10 << 10 << QPageLayout::Portrait;
        QTest::newRow("2x2 landscape") << 12 << 2 << 2 << QPageLayout::Landscape;
        QTest::newRow("1x3 landscape") << 12 << 1 << 3 << QPageLayout::Landscape;
    }

    void changeDisplay()
    {
        QFETCH(int, pages);
        QFETCH(int, across);
        QFETCH(int, down);
        QFETCH(QPageLayout::Orientation, orientation);

        const rt::PageQueue queue = makeQueue(pages, orientation);
        auto window = open(queue);
        ANSWER_MODAL(
            [&] { TRIGGER_ACTION(window.get(), QStringLiteral("CHANGEDISPLAY")); }, QString(),
            [&](QWidget* dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Change the Report Display"));
                QVERIFY(child<QWidget>(dialog, QStringLiteral("GROUP1")));
                // Both boxes open with the window's current grid, 1 x 1 here, and allow 1 to 10.
                for (const char* name : {"INPUT:PAGESACROSS", "INPUT:PAGESDOWN"}) {
                    QCOMPARE(spin(dialog, name)->minimum(), 1);
                    QCOMPARE(spin(dialog, name)->maximum(), 10);
                    QCOMPARE(spin(dialog, name)->value(), 1);
                }
                spin(dialog, "INPUT:PAGESACROSS")->setValue(across);
                spin(dialog, "INPUT:PAGESDOWN")->setValue(down);
                QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("OK")), Qt::LeftButton);
            });

        QCOMPARE(spin(window.get(), "PAGESACROSS")->value(), across);
        QCOMPARE(spin(window.get(), "PAGESDOWN")->value(), down);
        QCOMPARE(slotCount(window.get()), across * down);

        // Slots are laid out in whole dialog units, not pixels, so the tolerances below are
        // expressed in the pixel size of one unit.
        const rt::DialogUnits units;
        const QWidget* area = child<QWidget>(window.get(), QStringLiteral("CLIENTAREA"));
        const QSizeF natural = naturalPixels(queue, window.get());
        // Height over width: about 1.29 for an upright Letter page and about 0.77 in landscape
        // when the screen has the same resolution both ways.
        const double pageAspect = natural.height() / natural.width();
        const QRect first = slotImage(window.get(), 1)->geometry();
        // Every slot has the page's shape, to the rounding of whole units.
        QVERIFY2(qAbs(first.height() - first.width() * pageAspect) <=
                     2 * units.yUnit() + units.xUnit() * pageAspect * 2,
                 qPrintable(QStringLiteral("%1x%2").arg(first.width()).arg(first.height())));
        // The grid fits the client area and fills it in one direction.
        const QRect last = slotImage(window.get(), across * down)->geometry();
        // right() is the last pixel that belongs to the rectangle, x + width - 1, so being smaller
        // than the area's width means lying fully inside. bottom() works the same way.
        QVERIFY(last.right() < area->width());
        QVERIFY(last.bottom() < area->height());
        const double slackX = (area->width() - last.right()) / units.xUnit();
        const double slackY = (area->height() - last.bottom()) / units.yUnit();
        // The page's shape fixes one side once the other is chosen, so just one direction can be
        // filled. The smaller slack is tested, with one unit per slot of the longer side and 4
        // more: 6 units for 2 x 2, 8 for 4 x 1.
        QVERIFY2(qMin(slackX, slackY) <= qMax(across, down) + 4,
                 qPrintable(QStringLiteral("slack %1 x %2").arg(slackX).arg(slackY)));
        for (int k = 1; k <= across * down; ++k) {
            const QRect r = slotImage(window.get(), k)->geometry();
            QCOMPARE(r.size(), first.size());
            // Slots are numbered from 1, hence k - 1. In a grid three across, slot 6 gives row 5 /
            // 3 = 1 and column 5 % 3 = 2, the end of the second row.
            const int row = (k - 1) / across;
            const int column = (k - 1) % across;
            // Row by row, left to right, 3 units apart.
            QVERIFY(qAbs(r.x() - (first.x() + column * (units.xUnits(first.width()) + 3) *
                                                  units.xUnit())) <= across + 1);
            QVERIFY(qAbs(r.y() - (first.y() + row * (units.yUnits(first.height()) + 3) *
                                                  units.yUnit())) <= down + 1);
            // The frame is a widget of its own under the same number and has to cover exactly the
            // same rectangle as its image.
            QCOMPARE(child<QWidget>(window.get(), QStringLiteral("BORDERBOX%1").arg(k))->geometry(),
                     r);
            QCOMPARE(slotImage(window.get(), k)->isVisible(), k <= pages);
            if (k <= pages)
                QCOMPARE(pageShown(slotImage(window.get(), k)), k);
        }
        // For 2 x 2 over 12 pages this is 4 and the text reads "Pages 1-4 of 12"; for 10 x 10 over
        // five pages it is 5.
        const int shown = qMin(pages, across * down);
        QCOMPARE(window->statusZone(2),
                 shown == 1 ? QStringLiteral("Page 1 of %1").arg(pages)
                            : QStringLiteral("Pages 1-%1 of %2").arg(shown).arg(pages));
    }

    void slotsFollowTheWindowSize()
    {
        const rt::PageQueue queue = makeQueue(8);
        auto window = open(queue, {600, 450});
        setGrid(window.get(), 2, 2);
        // Copied before the resize, since the label itself is laid out anew.
        const QSize small = slotImage(window.get(), 1)->size();
        window->resize(1000, 800);
        // A resize may be carried out later by the event loop, so the width is polled; the height
        // can be compared directly once the width has changed.
        QTRY_VERIFY(slotImage(window.get(), 1)->width() > small.width());
        const QSize large = slotImage(window.get(), 1)->size();
        QVERIFY(large.height() > small.height());
        // The page drawn into a slot has the slot's size (less the frame).
        QCOMPARE(slotImage(window.get(), 1)->pixmap().size(), large - QSize(2, 2));
        QCOMPARE(pageShown(slotImage(window.get(), 4)), 4);
    }

    void spinBoxesPullBackToTheirBounds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");

        // One box at 50 and the other still at 1 gives ten slots, so the limit is seen in the grid
        // as well as in the box.
        QTest::newRow("across 50") << "PAGESACROSS"
                                   << "50" << 10;
        QTest::newRow("across 0") << "PAGESACROSS"
                                  << "0" << 1;
        QTest::newRow("down 50") << "PAGESDOWN"
                                 << "50" << 10;
        QTest::newRow("page 99") << "CURRENTPAGE"
                                 << "99" << 9;
        QTest::newRow("page 0") << "CURRENTPAGE"
                                << "0" << 1;
    }

    void spinBoxesPullBackToTheirBounds()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(int, value);

        const rt::PageQueue queue = makeQueue(9);
        auto window = open(queue);
        auto* box = child<QSpinBox>(window.get(), name);
        box->selectAll();
        QTest::keyClicks(box, typed);
        // Return commits the typed text. Value and text are both checked, because a box could hold
        // the right number and still display something else.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->value(), value);
        QCOMPARE(box->text(), QString::number(value));
        // The corrected number must also reach the window: the page box moves the first slot, the
        // other two rebuild the grid.
        if (name == u"CURRENTPAGE") {
            QCOMPARE(pageShown(slotImage(window.get(), 1)), value);
        } else {
            QCOMPARE(slotCount(window.get()), spin(window.get(), "PAGESACROSS")->value() *
                                                  spin(window.get(), "PAGESDOWN")->value());
        }
    }

    void toolBarBoxesShowTheirNumbers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::newRow("across 10") << "PAGESACROSS" << 10;
        QTest::newRow("down 10") << "PAGESDOWN" << 10;
        QTest::newRow("down 1") << "PAGESDOWN" << 1;
    }

    void toolBarBoxesShowTheirNumbers()
    {
        QFETCH(QString, name);
        QFETCH(int, value);
        const rt::PageQueue queue = makeQueue(12);
        auto window = open(queue);
        // The smallest allowed width is where boxes would first be squeezed or pushed onto each
        // other.
        window->resize(window->minimumWidth(), 560);
        QTRY_COMPARE(window->width(), window->minimumWidth());
        auto* box = child<QSpinBox>(window.get(), name);
        box->setValue(value);
        // Without the focus no text cursor is drawn, which inkWidth() would count as ink.
        box->clearFocus();
        auto* edit = box->findChild<QLineEdit*>();
        QVERIFY(edit);
        QCOMPARE(edit->text(), QString::number(value));
        // The figures drawn in the box are as wide as the same figures drawn
        // freely: none is cut.
        QCOMPARE(inkWidth(edit->grab().toImage()), inkWidth(freeText(edit->font(), edit->text())));
        // Every control of the tool bar lies inside the window, none on another.
        const QWidget* toolBar = child<QWidget>(window.get(), QStringLiteral("TOOLBAR"));
        // Direct children only. The line edit inside a spin box has coordinates relative to that
        // box and would seem to overlap other controls.
        const QList<QWidget*> controls =
            toolBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (const QWidget* control : controls) {
            QVERIFY(control->geometry().right() < toolBar->width());
            for (const QWidget* other : controls)
                QVERIFY2(control == other || !control->geometry().intersects(other->geometry()),
                         qPrintable(control->objectName() + u' ' + other->objectName()));
        }
    }

    void thumbnailClickZoomsAndZoomClickReturns()
    {
        const rt::PageQueue queue = makeQueue(12);
        auto window = open(queue);
        setGrid(window.get(), 2, 2);
        // The four slots now show pages 5 to 8, so a click on slot 3 has to zoom page 7.
        spin(window.get(), "CURRENTPAGE")->setValue(5);

        QTest::mouseClick(slotImage(window.get(), 3), Qt::LeftButton);
        // The switch may come after the click has been handled, so its effect is waited for. The
        // same holds for the click that returns.
        QTRY_VERIFY(zoomPage(window.get()));
        QCOMPARE(slotCount(window.get()), 0);
        QCOMPARE(pageShown(zoomPage(window.get())), 7);
        QCOMPARE(window->statusZone(2), QStringLiteral("Page 7 of 12"));
        QCOMPARE(window->statusZone(3), QStringLiteral("Zoom (Page Width)"));
        QVERIFY(action(window.get(), "ZOOMPAGEWIDTH")->isChecked());
        QVERIFY(!action(window.get(), "ZOOMNOZOOM")->isChecked());

        QTest::mouseClick(zoomPage(window.get()), Qt::LeftButton);
        QTRY_VERIFY(!zoomPage(window.get()));
        QCOMPARE(slotCount(window.get()), 4);
        // The page that was zoomed becomes the first slot: the grid returns with 7 to 10 and not
        // with the 5 to 8 it showed before.
        QCOMPARE(pageShown(slotImage(window.get(), 1)), 7);
        QCOMPARE(window->statusZone(2), QStringLiteral("Pages 7-10 of 12"));
        QCOMPARE(window->statusZone(3), QStringLiteral("No Zoom"));
    }

    void zoomModes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<double>("factor"); // 0: the page spans the width
        QTest::addColumn<QString>("zoomText");

        QTest::newRow("page width") << "ZOOMPAGEWIDTH" << 0.0 << "Zoom (Page Width)";
        QTest::newRow("50") << "ZOOM50" << 0.5 << "Zoom (50%)";
        QTest::newRow("75") << "ZOOM75" << 0.75 << "Zoom (75%)";
        QTest::newRow("100") << "ZOOM100" << 1.0 << "Zoom (100%)";
        QTest::newRow("200") << "ZOOM200" << 2.0 << "Zoom (200%)";
        QTest::newRow("300") << "ZOOM300" << 3.0 << "Zoom (300%)";
    }

    void zoomModes()
    {
        QFETCH(QString, item);
        QFETCH(double, factor);
        QFETCH(QString, zoomText);

        const rt::PageQueue queue = makeQueue(6);
        auto window = open(queue);
        spin(window.get(), "CURRENTPAGE")->setValue(3);
        TRIGGER_ACTION(window.get(), item);

        QLabel* page = zoomPage(window.get());
        QVERIFY(page);
        QCOMPARE(slotCount(window.get()), 0);
        QCOMPARE(pageShown(page), 3);
        QCOMPARE(window->statusZone(2), QStringLiteral("Page 3 of 6"));
        QCOMPARE(window->statusZone(3), zoomText);
        QVERIFY(child<QAction>(window.get(), item)->isChecked());
        QVERIFY(!action(window.get(), "ZOOMNOZOOM")->isChecked());

        auto* control = child<QScrollArea>(window.get(), QStringLiteral("ZOOMIMAGE"));
        const QSizeF natural = naturalPixels(queue, window.get());
        const QSize shown = page->pixmap().size();
        // Page width has no fixed factor, so the image is measured against the viewport, which
        // excludes a vertical scroll bar. The horizontal bar is off because the page fits across.
        if (factor == 0) {
            QCOMPARE(control->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QVERIFY2(qAbs(shown.width() - control->viewport()->width()) <= 3,
                     qPrintable(QStringLiteral("%1 in %2")
                                    .arg(shown.width())
                                    .arg(control->viewport()->width())));
        } else {
            QCOMPARE(control->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
            // At 96 dots per inch a Letter page is 816 pixels wide, so 50 percent should give
            // about 408. Four pixels are allowed for rounding.
            QVERIFY2(
                qAbs(shown.width() - natural.width() * factor) <= 4,
                qPrintable(
                    QStringLiteral("%1 for %2").arg(shown.width()).arg(natural.width() * factor)));
        }
        // Whatever the zoom, the page must keep its shape; this catches a height scaled separately
        // from the width.
        QVERIFY(qAbs(double(shown.height()) / shown.width() - natural.height() / natural.width()) <
                0.02);

        TRIGGER_ACTION(window.get(), QStringLiteral("ZOOMNOZOOM"));
        QVERIFY(!zoomPage(window.get()));
        QCOMPARE(pageShown(slotImage(window.get(), 1)), 3);
        QCOMPARE(window->statusZone(3), QStringLiteral("No Zoom"));
    }

    void pageWidthFollowsTheWindow()
    {
        const rt::PageQueue queue = makeQueue(3);
        auto window = open(queue, {600, 500});
        TRIGGER_ACTION(window.get(), QStringLiteral("ZOOMPAGEWIDTH"));
        const int narrow = zoomPage(window.get())->pixmap().width();
        window->resize(1100, 500);
        // The window grows by 500 pixels. Asking for more than 300 leaves room for frames and a
        // scroll bar and still rules out a page that was not drawn anew.
        QTRY_VERIFY(zoomPage(window.get())->pixmap().width() > narrow + 300);
        auto* control = child<QScrollArea>(window.get(), QStringLiteral("ZOOMIMAGE"));
        QVERIFY(qAbs(zoomPage(window.get())->pixmap().width() - control->viewport()->width()) <= 3);
    }

    void zoomedPagingStepsOnePage()
    {
        const rt::PageQueue queue = makeQueue(4);
        auto window = open(queue);
        // Two pages would fit side by side, yet while zoomed a step is one page, as the move from
        // 1 to 2 below shows.
        setGrid(window.get(), 2, 1);
        TRIGGER_ACTION(window.get(), QStringLiteral("ZOOM100"));
        QVERIFY(!action(window.get(), "PREVIOUS")->isEnabled());
        QCOMPARE(pageShown(zoomPage(window.get())), 1);
        TRIGGER_ACTION(window.get(), QStringLiteral("NEXT"));
        QCOMPARE(pageShown(zoomPage(window.get())), 2);
        QTest::keyClick(window.get(), Qt::Key_PageDown);
        QTest::keyClick(window.get(), Qt::Key_PageDown);
        // From page 2 the first two presses reach 4; the third has no page to go to and must leave
        // it there.
        QTest::keyClick(window.get(), Qt::Key_PageDown);
        QCOMPARE(pageShown(zoomPage(window.get())), 4);
        QCOMPARE(window->statusZone(2), QStringLiteral("Page 4 of 4"));
        QVERIFY(!action(window.get(), "NEXT")->isEnabled());
        QTest::keyClick(window.get(), Qt::Key_PageUp);
        QCOMPARE(pageShown(zoomPage(window.get())), 3);
        // Back to the thumbnails: the grid chosen before the zoom.
        TRIGGER_ACTION(window.get(), QStringLiteral("ZOOMNOZOOM"));
        QCOMPARE(slotCount(window.get()), 2);
        QCOMPARE(window->statusZone(2), QStringLiteral("Pages 3-4 of 4"));
    }

    void gridChosenWhileZoomedWaitsForTheThumbnails()
    {
        const rt::PageQueue queue = makeQueue(9);
        auto window = open(queue);
        TRIGGER_ACTION(window.get(), QStringLiteral("ZOOM75"));
        ANSWER_MODAL([&] { TRIGGER_ACTION(window.get(), QStringLiteral("CHANGEDISPLAY")); },
                     QString(),
                     [](QWidget* dialog) {
                         spin(dialog, "INPUT:PAGESACROSS")->setValue(3);
                         spin(dialog, "INPUT:PAGESDOWN")->setValue(3);
                         // The dialog is closed without OK and its numbers still count. The zoom
                         // stays for now, and the 3 x 3 grid appears when the zoom is left.
                         dialog->close();
                     });
        QVERIFY(zoomPage(window.get()));
        QCOMPARE(window->statusZone(3), QStringLiteral("Zoom (75%)"));
        TRIGGER_ACTION(window.get(), QStringLiteral("ZOOMNOZOOM"));
        QCOMPARE(slotCount(window.get()), 9);
        QCOMPARE(window->statusZone(2), QStringLiteral("Pages 1-9 of 9"));
    }

    void gridSpinBoxLeavesTheZoom()
    {
        const rt::PageQueue queue = makeQueue(9);
        auto window = open(queue);
        TRIGGER_ACTION(window.get(), QStringLiteral("ZOOM200"));
        // Unlike the dialog, the tool bar's box ends the zoom at once: the 1 x 2 grid replaces the
        // zoomed page.
        spin(window.get(), "PAGESDOWN")->setValue(2);
        QVERIFY(!zoomPage(window.get()));
        QCOMPARE(slotCount(window.get()), 2);
        QVERIFY(action(window.get(), "ZOOMNOZOOM")->isChecked());
    }

    void zoomPopup_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("choice"); // empty: the menu is dismissed
        QTest::addColumn<QString>("zoomText");

        QTest::newRow("200%") << ""
                              << "200%"
                              << "Zoom (200%)";
        QTest::newRow("page width") << ""
                                    << "Page Width"
                                    << "Zoom (Page Width)";
        QTest::newRow("back to no zoom") << "ZOOM50"
                                         << "No Zoom"
                                         << "No Zoom";
        QTest::newRow("dismissed") << "ZOOM300"
                                   << ""
                                   << "Zoom (300%)";
    }

    void zoomPopup()
    {
        QFETCH(QString, before);
        QFETCH(QString, choice);
        QFETCH(QString, zoomText);

        const rt::PageQueue queue = makeQueue(3);
        auto window = open(queue);
        if (!before.isEmpty())
            TRIGGER_ACTION(window.get(), before);
        // The popup's texts differ from the action names, so the entry expected to be checked is
        // worked out here. A data row that starts from another zoom needs its own case, since
        // whatever is not listed yields "300%".
        const QString checkedText = before.isEmpty()      ? QStringLiteral("No Zoom")
                                    : before == u"ZOOM50" ? QStringLiteral("50%")
                                                          : QStringLiteral("300%");

        bool seen = false;
        // Armed before the click, because the click may not return while the menu is open.
        whenPopup([&](QWidget* popup) {
            seen = true;
            auto* menu = qobject_cast<QMenu*>(popup);
            QVERIFY(menu);
            QStringList texts;
            QStringList checked;
            int separators = 0;
            QAction* wanted = nullptr;
            for (QAction* a : menu->actions()) {
                // Separators are skipped before the comparison with `choice`. Their text is empty
                // and would match the empty choice of the "dismissed" row, and an entry would then
                // be activated instead of the menu being closed.
                if (a->isSeparator()) {
                    ++separators;
                    continue;
                }
                texts << a->text();
                if (a->isChecked())
                    checked << a->text();
                if (a->text() == choice)
                    wanted = a;
            }
            QCOMPARE(texts, (QStringList{QStringLiteral("No Zoom"), QStringLiteral("Page Width"),
                                         QStringLiteral("50%"), QStringLiteral("75%"),
                                         QStringLiteral("100%"), QStringLiteral("200%"),
                                         QStringLiteral("300%")}));
            QCOMPARE(separators, 1);
            QCOMPARE(checked, QStringList{checkedText});
            if (wanted) {
                // The entry is made current and then chosen by key, which does not depend on where
                // the menu is on the screen.
                menu->setActiveAction(wanted);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        QTest::mouseClick(child<QToolButton>(window.get(), QStringLiteral("ZOOMBUTTON")),
                          Qt::LeftButton);
        QTRY_VERIFY(seen);
        QTRY_COMPARE(window->statusZone(3), zoomText);
        // Status text and window have to agree: a zoomed page exists exactly when the text is not
        // "No Zoom".
        QCOMPARE(zoomPage(window.get()) != nullptr, zoomText != u"No Zoom");
    }

    void result_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("response");

        // The answer is 1 for printing and 2 for every way of leaving without it, the close box
        // and Escape included.
        QTest::newRow("Print item") << "PRINT" << 1;
        QTest::newRow("Print button") << "PRINTBUTTON" << 1;
        QTest::newRow("Exit item") << "EXIT" << 2;
        QTest::newRow("Exit button") << "EXITBUTTON" << 2;
        QTest::newRow("close box") << "close" << 2;
        QTest::newRow("Escape") << "escape" << 2;
    }

    void result()
    {
        QFETCH(QString, how);
        QFETCH(int, response);

        const rt::PageQueue queue = makeQueue(5);
        bool seen = false;
        ANSWER_MODAL([&] { REPORTPREVIEW(queue); }, QString(),
                     [&](QWidget* window) {
                         seen = true;
                         QCOMPARE(window->windowTitle(), QStringLiteral("Report Preview"));
                         // A name is first looked up as a tool button and, if there is none,
                         // triggered as an action. "PRINT" and "PRINTBUTTON" thus reach the same
                         // answer by different controls.
                         if (how == u"close")
                             window->close();
                         else if (how == u"escape")
                             QTest::keyClick(window, Qt::Key_Escape);
                         else if (auto* button = child<QToolButton>(window, how))
                             QTest::mouseClick(button, Qt::LeftButton);
                         else
                             TRIGGER_ACTION(window, how);
                     });
        QVERIFY(seen);
        QCOMPARE(GLOBALRESPONSE, response);
    }

    void emptyQueueShowsNothing()
    {
        // Set to 1 beforehand, so the 2 checked below must have been written by the call. No
        // answer is scripted for a window, because none should open for an empty queue.
        GLOBALRESPONSE = 1;
        REPORTPREVIEW(rt::PageQueue{});
        QCOMPARE(GLOBALRESPONSE, 2);
    }

    void queueIsLeftAsItWas()
    {
        rt::PageQueue queue = makeQueue(6);
        // The copy is taken before the window exists and serves as the reference for the
        // comparisons below.
        const rt::PageQueue before = queue;
        {
            // The block ends the window's life before the queue is compared, so changes made while
            // closing would be found too.
            auto window = open(queue);
            setGrid(window.get(), 3, 2);
            QVERIFY(!action(window.get(), "NEXT")->isEnabled()); // all six pages shown
            TRIGGER_ACTION(window.get(), QStringLiteral("ZOOM200"));
            TRIGGER_ACTION(window.get(), QStringLiteral("ZOOMPAGEWIDTH"));
            window->resize(900, 700);
            TRIGGER_ACTION(window.get(), QStringLiteral("PRINT"));
        }
        QCOMPARE(queue.records(), before.records());
        QCOMPARE(queue.layout.pageSize().id(), before.layout.pageSize().id());
        QCOMPARE(queue.layout.orientation(), before.layout.orientation());
        for (std::size_t i = 0; i < queue.pages.size(); ++i) {
            QCOMPARE(queue.pages[i].name, before.pages[i].name);
            // The recorded drawing commands are compared byte for byte, as QPicture has no
            // comparison of its own. Scaling a page for display must not have been written back
            // into its picture.
            const QPicture now = queue.pages[i].picture;
            const QPicture was = before.pages[i].picture;
            QCOMPARE(QByteArray(now.data(), int(now.size())),
                     QByteArray(was.data(), int(was.size())));
        }
    }

    void saveAsPdf_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("writable");
        QTest::newRow("saved") << "report" << true;
        // The folder "missing" does not exist in the temporary directory, so the file cannot be
        // created. The name already has an extension and stays as chosen.
        QTest::newRow("folder not writable") << "missing/report.pdf" << false;
    }

    void saveAsPdf()
    {
        QFETCH(QString, name);
        QFETCH(bool, writable);
        QTemporaryDir dir;
        rt::ScriptedInteraction seam;
        const QString path = dir.filePath(name);
        // The answer for the file dialog has to be in place before the action asks for it.
        seam.choose(path);
        const rt::PageQueue queue = makeQueue(3);
        auto window = open(queue);
        action(window.get(), "SAVEPDF")->trigger();
        QCOMPARE(seam.dialogs().size(), size_t(1));
        QCOMPARE(seam.dialogs()[0].mode, rt::FileDialogMode::Save);
        // A name without an extension gets ".pdf".
        const QString saved = writable ? path + QStringLiteral(".pdf") : path;
        QCOMPARE(QFile::exists(saved), writable);
        if (writable) {
            QFile file(saved);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The page objects are counted in the raw file. The line break in the pattern keeps
            // "/Type /Pages", the node above them, out of the count.
            QCOMPARE(file.readAll().count("/Type /Page\n"), 3);
            QVERIFY(seam.messages().empty());
        } else {
            // A failed save is reported exactly once, while a successful one says nothing.
            QCOMPARE(seam.messages().size(), size_t(1));
        }
        // The window stays open: saving is not printing.
        QVERIFY(window->isVisible());
        // Neither outcome may leave a ".part" file behind; hidden files are listed too, so that
        // one would be found under a hidden name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(u".part").size(), 0);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // An empty message means that the action has no status text. The & in a caption marks the
        // letter that selects it by keyboard.
        QTest::addColumn<QString>("message");

        QTest::newRow("Print") << "PRINT"
                               << "&Print"
                               << "Print the report";
        QTest::newRow("Exit") << "EXIT"
                              << "E&xit"
                              << "Exit without printing the report";
        QTest::newRow("Next") << "NEXT"
                              << "&Next Page(s)"
                              << "View the next page or pages of the report";
        QTest::newRow("Previous") << "PREVIOUS"
                                  << "&Previous Page(s)"
                                  << "";
        QTest::newRow("Jump") << "JUMP"
                              << "&Jump to a page"
                              << "Jump to a specific page of the report";
        QTest::newRow("Change Display") << "CHANGEDISPLAY"
                                        << "&Change Display"
                                        << "Change the number of pages displayed";
        QTest::newRow("No Zoom") << "ZOOMNOZOOM"
                                 << "No &Zoom"
                                 << "";
        QTest::newRow("Page Width") << "ZOOMPAGEWIDTH"
                                    << "Page &Width"
                                    << "";
        QTest::newRow("50") << "ZOOM50"
                            << "&50 Percent"
                            << "";
        QTest::newRow("300") << "ZOOM300"
                             << "&300 Percent"
                             << "";
    }

    void texts()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, message);

        const rt::PageQueue queue = makeQueue(3);
        auto window = open(queue);
        QAction* item = child<QAction>(window.get(), name);
        QVERIFY(item);
        QCOMPARE(item->text(), caption);
        QCOMPARE(item->statusTip(), message);
        // showStatusText() sends the event a highlighted menu entry would send. It goes to the
        // menu bar and must be passed on to the window's first zone.
        if (!message.isEmpty()) {
            // A highlighted item's message goes to the first zone.
            item->showStatusText(child<QMenuBar>(window.get(), QStringLiteral("MENUBAR")));
            QCOMPARE(window->statusZone(1), message);
        }
    }

    void focusedControlShowsItsMessage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");

        QTest::newRow("page") << "CURRENTPAGE"
                              << "Enter a page number from 1 to 3";
        QTest::newRow("across") << "PAGESACROSS"
                                << "Select the number of thumbnails in a row";
        QTest::newRow("down") << "PAGESDOWN"
                              << "Select the number of thumbnails in a column";
    }

    void focusedControlShowsItsMessage()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);

        const rt::PageQueue queue = makeQueue(3);
        auto window = open(queue);
        QApplication::setActiveWindow(window.get());
        // Focus events reach only an active window. Where the platform never activates one the
        // message cannot appear, so the test is skipped instead of failing.
        if (!QTest::qWaitForWindowActive(window.get()))
            QSKIP("the platform does not activate windows");
        child<QWidget>(window.get(), name)->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(window->statusZone(1), message);
    }

    void toolBar()
    {
        const rt::PageQueue queue = makeQueue(3);
        auto window = open(queue);
        const std::vector<std::pair<const char*, const char*>> tips = {
            {"PRINTBUTTON", "Print this report"},
            {"EXITBUTTON", "Exit without printing the report"},
            {"ZOOMBUTTON", "Zoom in on a page of the report"}};
        for (const auto& [name, tip] : tips) {
            auto* button = child<QToolButton>(window.get(), QString::fromLatin1(name));
            QVERIFY(button);
            QCOMPARE(button->toolTip(), QString::fromLatin1(tip));
            QVERIFY(!button->icon().isNull());
        }
        QCOMPARE(spin(window.get(), "PAGESACROSS")->statusTip(),
                 QStringLiteral("Select the number of thumbnails in a row"));
        QCOMPARE(spin(window.get(), "PAGESDOWN")->statusTip(),
                 QStringLiteral("Select the number of thumbnails in a column"));
        for (const char* name : {"PAGESACROSS", "PAGESDOWN"}) {
            QCOMPARE(spin(window.get(), name)->minimum(), 1);
            QCOMPARE(spin(window.get(), name)->maximum(), 10);
        }
        // Prompts lead to their boxes.
        QStringList prompts;
        // Slot images are QLabels as well but have no buddy, so the condition leaves just the
        // prompts. The & in each works only through the buddy, which receives the focus.
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy())
                prompts << label->text();
        // Sorted because the order in which child widgets are found is not what is being tested.
        prompts.sort();
        QCOMPARE(prompts, (QStringList{QStringLiteral("&Across:"), QStringLiteral("&Down:"),
                                       QStringLiteral("&Page:")}));
    }

    void selectDisplayEditsTheVariables_data()
    {
        QTest::addColumn<QString>("typedAcross");
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<int>("across");

        QTest::newRow("OK") << "4" << false << 4;
        // There is no way to take the numbers back: closing the dialog keeps them just as OK does.
        QTest::newRow("close box keeps what was typed") << "6" << true << 6;
        QTest::newRow("beyond the bound") << "50" << false << 10;
    }

    void selectDisplayEditsTheVariables()
    {
        QFETCH(QString, typedAcross);
        QFETCH(bool, closeBox);
        QFETCH(int, across);

        // The dialog works on the caller's variables. Starting values of 2 and 3 differ from each
        // other, so swapped boxes would be noticed, and the second must come out as 3 untouched.
        qint32 pagesAcross = 2;
        qint32 pagesDown = 3;
        ANSWER_MODAL([&] { PREVIEW::SELECTDISPLAY(pagesAcross, pagesDown); }, QString(),
                     [&](QWidget* dialog) {
                         QCOMPARE(spin(dialog, "INPUT:PAGESACROSS")->value(), 2);
                         QCOMPARE(spin(dialog, "INPUT:PAGESDOWN")->value(), 3);
                         auto* box = spin(dialog, "INPUT:PAGESACROSS");
                         box->selectAll();
                         QTest::keyClicks(box, typedAcross);
                         if (closeBox)
                             dialog->close();
                         else
                             QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("OK")),
                                               Qt::LeftButton);
                     });
        QCOMPARE(pagesAcross, across);
        QCOMPARE(pagesDown, 3);
    }
};

// Widgets need a QApplication, which this main creates, unlike the guiless one used for tests
// without windows.
QTEST_MAIN(TestPreview)
#include "test_preview.moc"
