// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/current_error.h"
#include "runtime/page_queue.h"
#include "runtime/report_engine.h"
#include "runtime/report_printing.h"
#include "support/page_pixels.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QHashSeed>
#include <QImage>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using support::darkPixels;
using support::isDark;
using support::renderPage;

// One pixel is 0.02 in at this scale, so a Letter page renders as 425 x 550 pixels and most
// expected rows below are simply inches times 50.
constexpr int dpi = 50; // pixels per inch of the rendered pages

// First and last pixel rows with a dark pixel in column `x` (inches), -1 when none.
std::pair<int, int> darkRows(const QImage& image, qreal x, int from = 0)
{
    // The column is one pixel wide: x = 1.5 looks down column 75. A mark that does not cross this
    // column goes unseen, so callers pick a place where just the wanted bars lie.
    const int column = qRound(x * dpi);
    int first = -1;
    int last = -1;
    for (int y = from; y < image.height(); ++y) {
        if (isDark(image, column, y)) {
            if (first < 0)
                first = y;
            // The last row keeps moving past white gaps, so with several bars in the column the
            // pair runs from the top of the first to the bottom of the last. Callers pass `from`
            // to skip bars they already know about.
            last = y;
        }
    }
    return {first, last};
}

// A band of the given height with a black bar across its top half inch.
rt::Band barBand(qreal height, qreal barTop = 0, qreal barHeight = 0.2)
{
    rt::Band band;
    band.height = height;
    // The outline is transparent, so just the fill is dark and its height is exact: a bar of 0.2
    // in at 2.0 in covers rows 100 to 109. The bar is 1 in wide, which is why the tests look at
    // 1.5 in on paper, its middle when the area starts at 1.0 in.
    band.box(QRectF(0, barTop, 1.0, barHeight), Qt::black, Qt::transparent);
    return band;
}

// Bands get x from 1.0 to 7.0 in and y from 2.0 to 10.0 in. A position inside a band therefore
// lands on paper at 1.0 in to the right and at the band's own top below 2.0 in.
rt::ReportLayout plainLayout()
{
    rt::ReportLayout layout;
    layout.area = QRectF(1.0, 2.0, 6.0, 8.0);
    return layout;
}

// The words are numbered and parted by single spaces, so long texts have places to wrap: a count
// of 3 gives "word0 word1 word2".
QString words(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("word%1").arg(i);
    return out.join(u' ');
}

// Page names carry the page number given during the run, so this list shows which pages were kept
// as well as how many.
QStringList names(const rt::PageQueue& queue)
{
    QStringList out;
    for (const rt::PreviewPage& page : queue.pages)
        out << page.name;
    return out;
}

// Nine points are 0.125 in, about 6 pixels at 50 per inch. The family may resolve to a substitute,
// so tests of long texts check bounds and growth rather than exact line counts.
const rt::ReportFont body{QStringLiteral("Arial"), 9, false, false, Qt::black};

} // namespace

// Qt Test runs the private slots in this order, and a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. Most tests follow one path: begin a run on
// a queue, set header, footer or range, print bands or labels, end the run, then render a queued
// page and measure its dark pixels against positions worked out by hand. The PDF and printer tests
// go on from the queue, or from a direct run, to the written file.
class TestReportEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bandsStackInPrintOrder();
    void newPageWhenRoomRunsOut_data();
    void newPageWhenRoomRunsOut();
    void headerAndFooterOnEveryPage();
    void growingBlockPushesWhatFollows();
    void emptyBlockKeepsDeclaredHeight();
    void blockTallerThanPageContinues();
    void labelsFillRowsThenPages_data();
    void labelsFillRowsThenPages();
    void labelOffsetShiftsContent();
    void bandAfterLabelsStartsBelowRow();
    void landscapeTurnsPaper();
    void pageRange_data();
    void pageRange();
    void endPageWithoutBandsAddsNothing();
    void queuedPageKeepsItsPicture();
    void textIsDrawnInsideItsRect();
    void textIsCutAtItsBox_data();
    void textIsCutAtItsBox();
    void wrappingTextGrowsByItsLines();
    void textAlignment_data();
    void textAlignment();
    void imageKeepsAspect();
    void arialResolvesToInstalledFont();
    void pdfHasOnePagePerQueuedPage();
    void pdfOfEmptyQueueIsRefused();
    void directRunOnItsOwnThreadWritesTheSameFile_data();
    void directRunOnItsOwnThreadWritesTheSameFile();
    void printerReceivesPages();
};

void TestReportEngine::bandsStackInPrintOrder()
{
    rt::PageQueue queue;
    rt::ReportEngine engine;
    engine.begin(plainLayout(), queue);
    engine.printBand(barBand(0.5));           // bar at 2.0
    engine.printBand(barBand(1.0, 0.4));      // band at 2.5, bar at 2.9
    engine.printBand(barBand(0.3, 0.1, 0.1)); // band at 3.5, bar at 3.6
    engine.end();

    QCOMPARE(queue.records(), 1);
    const QImage page = renderPage(queue, 0, dpi);
    // isDark takes pixels while darkRows takes inches; both look down column 75 here.
    const int x = 1.5 * dpi;
    const auto [first, last] = darkRows(page, 1.5);
    QCOMPARE(first, 100); // 2.0 in
    QVERIFY(isDark(page, x, 109));
    QVERIFY(!isDark(page, x, 112)); // the first bar ends at 2.2 in
    // Row 140 is 2.8 in, inside the second band but above its bar, so the bar's offset is shown to
    // count from the band's top.
    QVERIFY(!isDark(page, x, 140));
    QVERIFY(isDark(page, x, 146)); // 2.9 in
    QVERIFY(!isDark(page, x, 158));
    QVERIFY(isDark(page, x, 181)); // 3.6 in
    // The third bar is 0.1 in high, five rows from 180 to 184. Its place depends on both earlier
    // bands taking up their full heights, 0.5 and 1.0 in, and not just the heights of their bars.
    QCOMPARE(last, 184);           // 3.7 in
    // Bands sit at the area's left edge.
    QVERIFY(!isDark(page, qRound(0.95 * dpi), 105));
    // The two columns lie on either side of column 50, the area's left edge at 1.0 in; row 105
    // runs through the first bar.
    QVERIFY(isDark(page, qRound(1.05 * dpi), 105));
}

void TestReportEngine::newPageWhenRoomRunsOut_data()
{
    QTest::addColumn<qreal>("height");
    QTest::addColumn<int>("bands");
    QTest::addColumn<int>("pages");
    QTest::addColumn<qreal>("lastBandTop"); // inches on the last page

    // The area is 8 in high.
    QTest::newRow("exact fit") << 2.0 << 4 << 1 << 8.0;
    // Four bands of 2.0 in fill the 8 in exactly and must not break the page, as the row before
    // expects; the fifth finds no room and opens page 2 at the area's top.
    QTest::newRow("one over") << 2.0 << 5 << 2 << 2.0;
    // Three bands take 7.5 in and a fourth would need 10, so seven bands split as 3, 3 and 1.
    QTest::newRow("three per page") << 2.5 << 7 << 3 << 2.0;
    // Thirty-three bands take 7.92 in and the next would reach 8.16. Many small additions also
    // show whether rounding errors in the running position shift the page break.
    QTest::newRow("thin bands") << 0.24 << 34 << 2 << 2.0;
}

void TestReportEngine::newPageWhenRoomRunsOut()
{
    QFETCH(qreal, height);
    QFETCH(int, bands);
    QFETCH(int, pages);
    QFETCH(qreal, lastBandTop);

    rt::PageQueue queue;
    rt::ReportEngine engine;
    engine.begin(plainLayout(), queue);
    for (int i = 0; i < bands; ++i)
        engine.printBand(barBand(height, 0, 0.1));
    engine.end();

    QCOMPARE(queue.records(), pages);
    // Ending the run must not count a further page: the number stays at that of the last page
    // queued.
    QCOMPARE(engine.pageNumber(), pages);
    const QImage page = renderPage(queue, pages - 1, dpi);
    const auto [first, last] = darkRows(page, 1.5);
    Q_UNUSED(first);
    // The bar is 0.1 in high and its last row is one less than its bottom edge. In the exact fit
    // the last band starts at 8.0 in, so the bar ends at 8.1 in, edge 405, last row 404.
    QCOMPARE(last, qRound((lastBandTop + 0.1) * dpi) - 1);
    // Nothing is drawn below the area.
    QCOMPARE(darkPixels(renderPage(queue, 0, dpi), QRectF(0, 10.01, 8.5, 0.99), dpi), 0);
}

void TestReportEngine::headerAndFooterOnEveryPage()
{
    rt::ReportLayout layout = plainLayout();
    // Header and footer have their own origins on the paper, both outside the area from 2.0 to
    // 10.0 in, so they take no room from the bands.
    layout.header = QPointF(1.0, 0.6);
    layout.footer = QPointF(1.0, 10.005);

    rt::Band header;
    header.box(QRectF(0, 0.2, 5.979, 0.5), QColor(255, 255, 128), Qt::black);
    rt::Band footer;
    footer.height = 0.167;
    // A rectangle of zero width and height lets the text take its natural size from that corner,
    // so nothing is cut.
    footer.text(QRectF(4.177, 0, 0, 0), body, QStringLiteral("Page #"));
    // The band is handed over once, before any page exists. The number is therefore a placeholder
    // that has to be filled in for each page, which the comparison below checks.
    footer.pageNumber(QRectF(4.552, 0, 0.375, 0.167), body, Qt::AlignRight);

    rt::PageQueue queue;
    rt::ReportEngine engine;
    engine.begin(layout, queue);
    engine.setPageHeader(header);
    engine.setPageFooter(footer);
    // Four bands of 2.0 in fit a page, so nine give pages of 4, 4 and 1. The last page is only
    // partly filled and must still get its footer.
    for (int i = 0; i < 9; ++i)
        engine.printBand(barBand(2.0));
    engine.end();
    QCOMPARE(queue.records(), 3);
    QCOMPARE(names(queue), (QStringList{QStringLiteral("Page 1"), QStringLiteral("Page 2"),
                                        QStringLiteral("Page 3")}));

    // The page number must read as the same text printed as fixed text.
    for (int n = 1; n <= 3; ++n) {
        rt::Band fixed;
        fixed.height = 0.167;
        fixed.text(QRectF(4.177, 0, 0, 0), body, QStringLiteral("Page #"));
        fixed.text(QRectF(4.552, 0, 0.375, 0.167), body, QString::number(n), Qt::AlignRight);
        // The reference is a separate run of one page whose footer holds the number as ordinary
        // text. Its own page number is always 1, so for n = 2 and 3 a match shows that the number
        // comes from the page being printed.
        rt::PageQueue expected;
        rt::ReportEngine reference;
        reference.begin(layout, expected);
        reference.setPageHeader(header);
        reference.setPageFooter(fixed);
        reference.printBand(barBand(2.0));
        reference.end();

        const QImage page = renderPage(queue, n - 1, dpi);
        const QRectF footerArea(1.0, 9.9, 6.0, 0.4);
        // This is footerArea times 50: 1.0, 9.9, 6.0 and 0.4 in become 50, 495, 300 and 20 pixels.
        // Keep the two in step when either changes.
        const QRect footerPixels(50, 495, 300, 20);
        // Without this check two blank strips would compare equal and a missing footer would pass.
        QVERIFY(darkPixels(page, footerArea, dpi) > 0);
        QCOMPARE(page.copy(footerPixels), renderPage(expected, 0, dpi).copy(footerPixels));
        // The header's box from 0.8 in, on every page.
        QCOMPARE(page.pixel(3 * dpi, 50), qRgb(255, 255, 128));
    }
    // Different numbers look different.
    QVERIFY(renderPage(queue, 0, dpi).copy(QRect(50, 495, 300, 20)) !=
            renderPage(queue, 1, dpi).copy(QRect(50, 495, 300, 20)));
}

void TestReportEngine::growingBlockPushesWhatFollows()
{
    rt::Band story;
    story.height = 0.521;
    story.text(QRectF(0.219, 0.25, 0, 0), body, QStringLiteral("Story:"));
    // The declared height of 0.052 in is less than one line of type, so the block has to grow.
    // Sixty words in a width of 2.0 in need many lines.
    story.textBlock(QRectF(1.5, 0.427, 2.0, 0.052), body, words(60));
    story.box(QRectF(4.0, 0.45, 0.5, 0.05), Qt::black); // below the block's top: moves down
    story.box(QRectF(5.0, 0.05, 0.5, 0.05), Qt::black); // above it: stays

    rt::PageQueue queue;
    rt::ReportEngine engine;
    engine.begin(plainLayout(), queue);
    engine.printBand(story);
    engine.printBand(barBand(0.5, 0, 0.1));
    engine.end();
    QCOMPARE(queue.records(), 1);
    const QImage page = renderPage(queue, 0, dpi);

    // The block takes many lines inside its width.
    const QRectF block(2.45, 2.4, 2.1, 4.0);
    // Letters need not touch a given column, so darkRows could miss lines. This scan takes the top
    // and bottom over the full width of the block, with 0.05 in to spare at each side.
    const auto [textTop, textBottom] = [&] {
        int top = -1;
        int bottom = -1;
        for (int y = qRound(block.top() * dpi); y < qRound(block.bottom() * dpi); ++y) {
            for (int x = qRound(block.left() * dpi); x < qRound(block.right() * dpi); ++x) {
                if (isDark(page, x, y)) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
            }
        }
        return std::pair{top, bottom};
    }();
    // The top stays -1 when no ink is found, so this also fails for a block that was not drawn.
    QVERIFY(textTop >= qRound(2.427 * dpi) - 2);
    const qreal textHeight = qreal(textBottom - textTop) / dpi;
    QVERIFY2(textHeight > 0.6, qPrintable(QString::number(textHeight)));
    // Nothing of the block reaches past its width.
    QCOMPARE(darkPixels(page, QRectF(4.55, 2.4, 0.4, 3.0), dpi), 0);

    // The growth is the height of the text less the 0.052 in already counted in the band. Ink is a
    // little shorter than the lines that hold it, so the checks below allow 6 pixels, 0.12 in.
    const int grown = qRound((textHeight - 0.052) * dpi);
    const auto [movedTop, movedBottom] = darkRows(page, 5.25);
    Q_UNUSED(movedBottom);
    // The box was declared at 0.45 in, so on paper it would stand at 2.45 in; being below the
    // block's top at 0.427 in, it goes down by the growth.
    QVERIFY(std::abs(movedTop - (qRound(2.45 * dpi) + grown)) <= 6);
    // The box at 0.05 in lies above the block and must stay exactly where it was declared, with no
    // allowance for growth.
    QCOMPARE(darkRows(page, 6.25).first, qRound(2.05 * dpi));
    // The next band starts below the grown band, after the text's last line.
    const auto [nextTop, nextBottom] = darkRows(page, 1.1, textBottom + 1);
    Q_UNUSED(nextBottom);
    QVERIFY(nextTop > textBottom);
    // The story band was declared 0.521 in high, so the next band would start at 2.521 in and
    // moves down by the same growth as the box.
    QVERIFY(std::abs(nextTop - (qRound(2.521 * dpi) + grown)) <= 6);
}

void TestReportEngine::emptyBlockKeepsDeclaredHeight()
{
    rt::Band band;
    band.height = 1.583;
    band.textBlock(QRectF(0.208, 1.135, 5.615, 0.052), body, QString());
    // The block ends at 1.135 + 0.052 = 1.187 in, just above this box. If an empty text shrank the
    // block to nothing, the box would move up by 0.052 in, between two and three pixels, enough
    // for the exact comparison below to notice.
    band.box(QRectF(0, 1.24, 1.0, 0.1), Qt::black, Qt::transparent);

    rt::PageQueue queue;
    rt::ReportEngine engine;
    engine.begin(plainLayout(), queue);
    engine.printBand(band);
    engine.printBand(barBand(0.5, 0, 0.1));
    engine.end();
    const QImage page = renderPage(queue, 0, dpi);
    const auto [first, last] = darkRows(page, 1.5);
    QCOMPARE(first, qRound(3.24 * dpi));
    // The column crosses both bars, so the last row belongs to the second band. That bar ends at
    // 2.0 + 1.583 + 0.1 = 3.683 in, which holds only if the first band kept its declared height.
    QCOMPARE(last, qRound((2.0 + 1.583 + 0.1) * dpi) - 1);
}

void TestReportEngine::blockTallerThanPageContinues()
{
    // A story of about 5000 characters in a narrow block runs over pages.
    rt::Band story;
    story.box(QRectF(0, 0, 1.0, 0.1), Qt::black);
    story.textBlock(QRectF(0.2, 0.2, 1.5, 0.052), body, words(560).left(5000));
    story.box(QRectF(0, 0.3, 1.0, 0.1), Qt::black); // below the block: after its last line

    rt::PageQueue queue;
    rt::ReportEngine engine;
    engine.begin(plainLayout(), queue);
    engine.printBand(barBand(6.0, 0, 0.1)); // leaves 2 in on page 1
    engine.printBand(story);
    engine.end();

    // The exact number of pages depends on the font's widths, so only a lower bound is checked,
    // and the actual count is shown on failure.
    QVERIFY2(queue.records() >= 3, qPrintable(QString::number(queue.records())));
    // The story starts on the rest of page 1 rather than moving whole.
    const QImage first = renderPage(queue, 0, dpi);
    // The search begins at 2.2 in to pass the first band's bar at 2.0 in. The story's own top box
    // must then be the next mark, at 2.0 + 6.0 = 8.0 in or row 400.
    QCOMPARE(darkRows(first, 1.5, qRound(2.2 * dpi)).first, qRound(8.0 * dpi));
    QVERIFY(darkPixels(first, QRectF(1.2, 8.2, 1.5, 1.8), dpi) > 0);
    for (int i = 0; i < queue.records(); ++i) {
        const QImage page = renderPage(queue, i, dpi);
        // The area ends at 10.0 in; one pixel is left for the edge. Lines that do not fit have to
        // go to the next page and may not run into the bottom margin.
        QCOMPARE(darkPixels(page, QRectF(0, 10.02, 8.5, 0.98), dpi), 0);
        if (i > 0) // each further page goes on at the top of the area
            QVERIFY(darkPixels(page, QRectF(1.2, 2.0, 1.5, 0.3), dpi) > 0);
    }
    // The box declared below the block comes after the last line.
    const QImage last = renderPage(queue, queue.records() - 1, dpi);
    // Column 1.1 in lies left of the block, which starts at 1.2 in, so text cannot be taken for
    // the box here.
    const auto [boxTop, boxBottom] = darkRows(last, 1.1);
    Q_UNUSED(boxBottom);
    QVERIFY(boxTop > 0);
    // Text above the box on the same page shows that the box follows the end of the story and was
    // not put on a page of its own.
    QVERIFY(darkPixels(last, QRectF(1.2, 2.0, 1.5, boxTop / qreal(dpi) - 2.0), dpi) > 0);
    // The box is 0.1 in high, so looking from 0.15 in below its top finds only what comes after
    // it: no line of the story may.
    QCOMPARE(darkPixels(last, QRectF(1.2, boxTop / qreal(dpi) + 0.15, 1.5, 0.5), dpi), 0);
}

void TestReportEngine::labelsFillRowsThenPages_data()
{
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QSizeF>("cell");
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("down");

    const auto portrait = QPageLayout::Portrait;
    // The area is as large as the paper but starts at a margin, so it reaches past the bottom
    // edge. Ten rows of 1.0 in end at 10.5 in; an eleventh would end at 11.5 in, within the area
    // but off the 11 in paper, so ten is the limit. Three columns take 8.406 in of the area's 8.5
    // in width.
    QTest::newRow("5160") << portrait << QRectF(0.15, 0.5, 8.5, 11.0) << QSizeF(2.802, 1.0) << 3
                          << 10;
    QTest::newRow("5198") << portrait << QRectF(0.5, 0.5, 8.5, 11.0) << QSizeF(4.0, 1.667) << 2
                          << 6;
    QTest::newRow("5371") << portrait << QRectF(0.75, 0.5, 8.5, 11.0) << QSizeF(3.5, 2.0) << 2 << 5;
    // Twenty-one rows of 0.5 in end exactly at the paper's edge, 0.5 + 10.5 = 11.0 in, so a row
    // that just fits must be kept. Four columns take 8.252 in.
    QTest::newRow("5167") << portrait << QRectF(0.28, 0.5, 8.5, 11.0) << QSizeF(2.063, 0.5) << 4
                          << 21;
    // The turned paper is 11 x 8.5 in while the area keeps upright measures. A second column would
    // need 11 in of the area's 8.5, and a second row would end at 8.75 in, below the paper, so one
    // label fills the page.
    QTest::newRow("5315 landscape")
        << QPageLayout::Landscape << QRectF(0.25, 0.25, 8.5, 11.0) << QSizeF(5.5, 4.25) << 1 << 1;
}

void TestReportEngine::labelsFillRowsThenPages()
{
    QFETCH(QPageLayout::Orientation, orientation);
    QFETCH(QRectF, area);
    QFETCH(QSizeF, cell);
    QFETCH(int, across);
    QFETCH(int, down);

    rt::ReportLayout layout;
    layout.orientation = orientation;
    layout.area = area;
    rt::Band label;
    // Labels need a width as well as a height, since the engine places them side by side before it
    // starts a new row.
    label.width = cell.width();
    label.height = cell.height();
    label.box(QRectF(0.1, 0.1, 0.2, 0.2), Qt::black);

    rt::PageQueue queue;
    rt::ReportEngine engine;
    engine.begin(layout, queue);
    // One label more than a full page: for 3 across and 10 down that is 31, and the last must open
    // page 2.
    for (int i = 0; i < across * down + 1; ++i)
        engine.printLabel(label);
    engine.end();
    QCOMPARE(queue.records(), 2);

    // The label's box covers 0.1 to 0.3 in from the cell's corner. The probe takes 0.15 to 0.25
    // in, well inside it, so rounding of cell positions such as 2 x 2.802 in does not matter.
    const auto marked = [&](const QImage& page, int column, int row) {
        const QRectF mark(area.left() + column * cell.width() + 0.15,
                          area.top() + row * cell.height() + 0.15, 0.1, 0.1);
        return darkPixels(page, mark, dpi) > 0;
    };
    const QImage first = renderPage(queue, 0, dpi);
    for (int row = 0; row < down; ++row) {
        for (int column = 0; column < across; ++column)
            QVERIFY2(marked(first, column, row),
                     qPrintable(QStringLiteral("%1,%2").arg(column).arg(row)));
    }
    const QImage second = renderPage(queue, 1, dpi);
    QVERIFY(marked(second, 0, 0));
    const QRectF firstCell(area.left(), area.top(), cell.width(), cell.height());
    // The larger rectangle takes in the whole page. Equal counts mean that all ink of page 2 lies
    // in its first cell, so no other label was printed there.
    QCOMPARE(darkPixels(second, QRectF(0, 0, 20, 20), dpi), darkPixels(second, firstCell, dpi));
}

void TestReportEngine::labelOffsetShiftsContent()
{
    rt::ReportLayout layout;
    layout.area = QRectF(0.75, 0.5, 8.5, 11.0);
    rt::Band label;
    label.width = 3.5;
    label.height = 2.0;
    // The offset moves what is drawn but not the cells: the boxes land at 0.75 + 0.2 = 0.95 in
    // and, one cell of 3.5 in further, at 4.45 in, both 0.9 in from the top.
    label.offset = QPointF(0.2, 0.4);
    label.box(QRectF(0, 0, 0.2, 0.2), Qt::black);

    rt::PageQueue queue;
    rt::ReportEngine engine;
    engine.begin(layout, queue);
    engine.printLabel(label);
    engine.printLabel(label);
    engine.end();
    const QImage page = renderPage(queue, 0, dpi);
    QVERIFY(darkPixels(page, QRectF(0.95 + 0.05, 0.9 + 0.05, 0.1, 0.1), dpi) > 0);
    QVERIFY(darkPixels(page, QRectF(4.45 + 0.05, 0.9 + 0.05, 0.1, 0.1), dpi) > 0);
    // The strip between the cell's corner and the shifted box must be empty, so the content has
    // really moved and is not drawn twice.
    QCOMPARE(darkPixels(page, QRectF(0.75, 0.5, 0.2, 0.4), dpi), 0);
}

void TestReportEngine::bandAfterLabelsStartsBelowRow()
{
    rt::ReportLayout layout = plainLayout();
    rt::Band label;
    label.width = 2.0;
    label.height = 1.0;
    label.box(QRectF(0, 0, 0.2, 0.2), Qt::black);

    rt::PageQueue queue;
    rt::ReportEngine engine;
    engine.begin(layout, queue);
    engine.printLabel(label);
    engine.printLabel(label);
    // Two labels of 2.0 in leave room for a third in the 6.0 in row. A band may not use that rest:
    // it closes the unfinished row and starts at the left below it.
    engine.printBand(barBand(0.5, 0, 0.1));
    engine.end();
    const QImage page = renderPage(queue, 0, dpi);
    // The label boxes end at 2.2 in, so the search from 2.3 in passes them and finds the bar at
    // 2.0 + 1.0 = 3.0 in.
    QCOMPARE(darkRows(page, 1.1, qRound(2.3 * dpi)).first, qRound(3.0 * dpi));
}

void TestReportEngine::landscapeTurnsPaper()
{
    rt::ReportLayout layout;
    layout.orientation = QPageLayout::Landscape;
    layout.area = QRectF(0.5, 0.5, 10.0, 7.5);
    // The layout turns the paper itself; the area is given in the coordinates of the turned page
    // and is not swapped.
    QCOMPARE(layout.paperSize(), QSizeF(11.0, 8.5));

    rt::Band wide;
    wide.height = 2.5;
    // At 9.5 to 9.9 in on paper this box lies beyond the width of an upright page, so it shows
    // only when the page is really rendered wide.
    wide.box(QRectF(9.0, 0, 0.4, 0.4), Qt::black);

    rt::PageQueue queue;
    rt::ReportEngine engine;
    engine.begin(layout, queue);
    for (int i = 0; i < 4; ++i)
        engine.printBand(wide);
    engine.end();
    QCOMPARE(queue.layout.orientation(), QPageLayout::Landscape);
    QCOMPARE(queue.records(), 2); // 7.5 in hold three bands of 2.5
    const QImage page = renderPage(queue, 0, dpi);
    QCOMPARE(page.size(), QSize(11 * dpi, qRound(8.5 * dpi)));
    QVERIFY(darkPixels(page, QRectF(9.6, 0.6, 0.2, 0.2), dpi) > 0);
    // The third band starts at 0.5 + 2 x 2.5 = 5.5 in, so its box is found at 5.6 in on the same
    // page.
    QVERIFY(darkPixels(page, QRectF(9.6, 5.6, 0.2, 0.2), dpi) > 0);
}

void TestReportEngine::pageRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QStringList>("queued");

    const auto pages = [](std::initializer_list<int> numbers) {
        QStringList out;
        for (int n : numbers)
            out << QStringLiteral("Page %1").arg(n);
        return out;
    };
    // A bound of -1 leaves that end open, and both bounds are included when given.
    QTest::newRow("all") << -1 << -1 << pages({1, 2, 3, 4, 5});
    QTest::newRow("middle") << 2 << 3 << pages({2, 3});
    QTest::newRow("from 4") << 4 << -1 << pages({4, 5});
    QTest::newRow("up to 2") << -1 << 2 << pages({1, 2});
    QTest::newRow("one page") << 5 << 5 << pages({5});
    // A range that matches no page leaves an empty queue, and the run still goes through to its
    // end; the same goes for a first page after the last.
    QTest::newRow("beyond the end") << 6 << 9 << QStringList();
    QTest::newRow("reversed") << 3 << 2 << QStringList();
}

void TestReportEngine::pageRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QStringList, queued);

    rt::Band footer;
    footer.pageNumber(QRectF(0, 0, 1, 0.2), body);
    rt::PageQueue queue;
    rt::ReportEngine engine;
    engine.begin(plainLayout(), queue);
    engine.setPageFooter(footer);
    engine.setPageRange(first, last);
    // Two bands of 4.0 in fill a page, so ten bands make five pages, whatever the range lets
    // through.
    for (int i = 0; i < 10; ++i)
        engine.printBand(barBand(4.0));
    engine.end();
    // Pages outside the range are laid out and numbered but not queued. That is why a range of 2
    // to 3 holds "Page 2" and "Page 3" rather than starting again at 1.
    QCOMPARE(engine.pageNumber(), 5); // every page counted
    QCOMPARE(names(queue), queued);
}

// A queued page is kept packed: what comes back is the recording as made.
void TestReportEngine::queuedPageKeepsItsPicture()
{
    QPicture recorded;
    {
        // The painter lives in its own scope because the recording is complete only once painting
        // has ended, which the painter's destructor does.
        QPainter painter(&recorded);
        painter.setFont(QFont(QStringLiteral("Liberation Sans"), 9));
        for (int line = 0; line < 60; ++line)
            painter.drawText(QPointF(36, 36 + 12 * line),
                             QStringLiteral("Entry %1 \u00e9\u00df").arg(line));
        painter.drawRect(QRectF(30, 30, 540, 730));
    }
    // Set after painting, since it replaces the bounds worked out from the drawing. 612 x 792
    // points is the full Letter page, larger than the drawn frame, so a loss of this value on the
    // way back would show.
    recorded.setBoundingRect(QRect(0, 0, 612, 792));
    const rt::PagePicture page = recorded;
    const QPicture back = page;
    // The comparison is byte for byte over the recorded commands, which is stricter than comparing
    // rendered images. The next check covers the bounds, and the last one an empty picture, which
    // must come back as null.
    QCOMPARE(QByteArray(back.data(), int(back.size())),
             QByteArray(recorded.data(), int(recorded.size())));
    QCOMPARE(back.boundingRect(), QRect(0, 0, 612, 792));
    QVERIFY(QPicture(rt::PagePicture(QPicture())).isNull());
}

void TestReportEngine::endPageWithoutBandsAddsNothing()
{
    rt::PageQueue queue;
    // A page from an earlier run is put in first, so that begin has something to clear.
    queue.pages.push_back({QStringLiteral("left over"), QPicture()});
    rt::ReportEngine engine;
    engine.begin(plainLayout(), queue);
    QCOMPARE(queue.records(), 0); // a run starts with an empty queue
    engine.endPage();
    QCOMPARE(queue.records(), 0);
    engine.printBand(barBand(1.0));
    engine.endPage();
    // The page was just queued and holds no band yet, so this second call adds nothing and uses up
    // no page number; the next band is on page 2.
    engine.endPage();
    engine.printBand(barBand(1.0));
    // The page still open at the end is queued here, without a call to endPage.
    engine.end();
    QCOMPARE(names(queue), (QStringList{QStringLiteral("Page 1"), QStringLiteral("Page 2")}));
    // A page ended by hand starts the next band at the top again.
    QCOMPARE(darkRows(renderPage(queue, 1, dpi), 1.5).first, 2 * dpi);
}

void TestReportEngine::textIsDrawnInsideItsRect()
{
    rt::Band band;
    band.height = 1.0;
    // Twelve points are 0.167 in, which leaves little to spare in a box 0.2 in high, so text
    // placed too low or too high would leave it.
    band.text(QRectF(0.5, 0.3, 2.0, 0.2), rt::ReportFont{QStringLiteral("Arial"), 12, true},
              QStringLiteral("Quirlane sorted by -"));

    rt::PageQueue queue;
    rt::ReportEngine engine;
    engine.begin(plainLayout(), queue);
    engine.printBand(band);
    engine.end();
    const QImage page = renderPage(queue, 0, dpi);
    const QRectF rect(1.5, 2.3, 2.0, 0.2);
    // A minimum of ink comes first; a blank page would meet the comparison below with zero on both
    // sides.
    QVERIFY(darkPixels(page, rect, dpi) > 20);
    const int all = darkPixels(page, QRectF(0, 0, 8.5, 11), dpi);
    // If the count inside the box equals that of the whole page, nothing lies outside it. The
    // margin of 0.02 in is one pixel, for soft edges.
    QCOMPARE(darkPixels(page, rect.adjusted(-0.02, -0.02, 0.02, 0.02), dpi), all);
}

void TestReportEngine::textIsCutAtItsBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QRectF>("box"); // in the band
    QTest::addColumn<bool>("cut");
    // Twenty wide letters, 2.4 in of 9 point text, against a box 1.5 in wide.
    const QString wide(20, u'W');
    // A height of zero means that none is given: the text is cut at the sides but keeps its full
    // height. The row with a height of 0.06 in adds the cut from below.
    const QRectF box(0.5, 0.2, 1.5, 0);
    QTest::newRow("left") << wide << int(Qt::AlignLeft) << box << true;
    QTest::newRow("right") << wide << int(Qt::AlignRight) << box << true;
    QTest::newRow("centred") << wide << int(Qt::AlignHCenter) << box << true;
    QTest::newRow("height given") << wide << int(Qt::AlignLeft) << QRectF(0.5, 0.2, 1.5, 0.06)
                                  << true;
    QTest::newRow("natural size") << wide << int(Qt::AlignLeft) << QRectF(0.5, 0.2, 0, 0) << false;
    // Narrower than the box: only what reaches past its height is cut.
    const QString accented = QStringLiteral("ÑÅgy");
    QTest::newRow("inside its box")
        << accented << int(Qt::AlignLeft) << QRectF(0.5, 0.2, 1.5, 0.3) << false;
    QTest::newRow("below its box")
        << accented << int(Qt::AlignLeft) << QRectF(0.5, 0.2, 1.5, 0.1) << true;
}

void TestReportEngine::textIsCutAtItsBox()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(QRectF, box);
    QFETCH(bool, cut);
    constexpr int fine = 100; // pixels per inch
    // The allowance is one and a half pixels, 0.015 in at this finer scale, because ink bounds
    // fall on whole pixels.
    constexpr qreal pixel = 1.5 / fine;
    // Each call is a full run of one band, so the two results differ only by the rectangle and
    // alignment and can be compared directly.
    const auto inkOf = [&](const QRectF& rect, Qt::Alignment align) {
        rt::Band band;
        band.text(rect, body, text, align);
        rt::PageQueue queue;
        rt::ReportEngine engine;
        engine.begin(plainLayout(), queue);
        engine.printBand(band);
        engine.end();
        return support::inkBounds(renderPage(queue, 0, fine), QRectF(0, 0, 8.5, 11), fine);
    };
    // This is the uncut text, printed from the same corner as the boxes in the table. It gives the
    // size that the cut text is measured against.
    const QRectF whole = inkOf(QRectF(0.5, 0.2, 0, 0), Qt::AlignLeft);
    const QRectF ink = inkOf(box, Qt::Alignment::fromInt(alignment));
    // The band's origin is the area's corner at 1.0, 2.0 in, while ink bounds are in paper
    // coordinates.
    const QRectF onPaper = box.translated(1.0, 2.0);
    if (!cut) {
        QCOMPARE(ink, whole);
        return;
    }
    // Twenty wide letters overflow the 1.5 in box whatever the alignment. The cut text must then
    // reach both edges: right alignment loses letters at the left and centring at both ends, but
    // no gap may stay inside the box.
    if (whole.width() > box.width()) {
        // Inside the box and filling it from edge to edge.
        QVERIFY(ink.left() >= onPaper.left() - pixel && ink.left() <= onPaper.left() + 0.03);
        QVERIFY(ink.right() <= onPaper.right() + pixel && ink.right() >= onPaper.right() - 0.03);
    } else {
        // A text narrower than its box loses nothing at the sides, so left and right must match
        // the uncut text exactly even when the bottom is cut off.
        QCOMPARE(ink.left(), whole.left());
        QCOMPARE(ink.right(), whole.right());
    }
    if (box.height() > 0) {
        QVERIFY(ink.top() >= onPaper.top() - pixel);
        QVERIFY(ink.bottom() <= onPaper.bottom() + pixel);
        // The ink must be clearly shorter than the whole text; staying within the box alone would
        // also hold for a text that was merely scaled or moved.
        QVERIFY(ink.height() < whole.height() - pixel);
    } else {
        QVERIFY(std::abs(ink.height() - whole.height()) <= pixel);
    }
}

// A wrapping text that fits keeps its line; one that does not adds lines
// inside its width, and the band grows by them.
void TestReportEngine::wrappingTextGrowsByItsLines()
{
    constexpr int fine = 100;
    constexpr qreal pixel = 1.5 / fine;
    // Returns the ink bounds of the text and the top of the bar in the band after it, so the
    // growth of the text can be set against the movement of what follows.
    const auto printed = [&](const QString& text) {
        rt::Band band;
        band.height = 0.302;
        band.wrappingText(QRectF(0.052, 0.063, 2.0, 0.208), body, text);
        rt::PageQueue queue;
        rt::ReportEngine engine;
        engine.begin(plainLayout(), queue);
        engine.printBand(band);
        // The next band: a black bar at its top, right of the text.
        rt::Band next;
        next.height = 0.5;
        next.box(QRectF(4.0, 0, 0.5, 0.1), Qt::black, Qt::transparent);
        engine.printBand(next);
        engine.end();
        const QImage page = renderPage(queue, 0, fine);
        // The bar stands at 5.0 to 5.5 in on paper, clear of the text, which ends at 3.052 in. The
        // two searches use separate rectangles, so neither picks up the other's ink.
        const QRectF bar = support::inkBounds(page, QRectF(5.0, 2.0, 0.5, 2.0), fine);
        return std::pair{support::inkBounds(page, QRectF(1.0, 2.0, 3.0, 1.0), fine), bar.top()};
    };
    const auto [line, afterLine] = printed(QStringLiteral("WWW"));
    // One line fits the declared height, so the next band starts at 2.0 + 0.302 in, as if the text
    // could not grow.
    QVERIFY2(std::abs(afterLine - 2.302) <= pixel, qPrintable(QString::number(afterLine)));
    // The final space is trimmed off so that it cannot add to the last line or cause an extra one.
    const auto [lines, afterLines] = printed(QStringLiteral("WWW ").repeated(20).trimmed());
    QVERIFY(lines.height() > 2 * line.height());
    QVERIFY(lines.right() <= 1.052 + 2.0 + pixel);
    // Taking differences between the two runs cancels the space around the first line and leaves
    // just the added lines. Two measured heights each carry rounding, so the allowance is doubled.
    QVERIFY(std::abs((afterLines - afterLine) - (lines.height() - line.height())) <= 2 * pixel);
}

void TestReportEngine::textAlignment_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("leftHalf");
    QTest::newRow("left") << int(Qt::AlignLeft) << true;
    QTest::newRow("right") << int(Qt::AlignRight) << false;
}

void TestReportEngine::textAlignment()
{
    QFETCH(int, alignment);
    QFETCH(bool, leftHalf);

    rt::Band band;
    band.text(QRectF(0, 0, 3.0, 0.2), body, QStringLiteral("12"),
              Qt::Alignment::fromInt(alignment));
    rt::PageQueue queue;
    rt::ReportEngine engine;
    engine.begin(plainLayout(), queue);
    engine.printBand(band);
    engine.end();
    const QImage page = renderPage(queue, 0, dpi);
    const int left = darkPixels(page, QRectF(1.0, 2.0, 1.5, 0.2), dpi);
    const int right = darkPixels(page, QRectF(2.5, 2.0, 1.5, 0.2), dpi);
    // The box covers 1.0 to 4.0 in on paper and is split at 2.5 in. The two digits are far
    // narrower than half of it, so exactly one half may hold ink.
    QCOMPARE(left > 0, leftHalf);
    QCOMPARE(right > 0, !leftHalf);
}

void TestReportEngine::imageKeepsAspect()
{
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::black);
    rt::Band band;
    // The picture is twice as wide as high, so fitted to a width of 2.0 in it is 1.0 in high and
    // leaves 0.5 in free above and below: rows 125 to 174.
    band.image(QRectF(0, 0, 2.0, 2.0), picture);
    // The last argument turns off keeping the aspect, so this one fills rows 100 to 199. Both are
    // probed down their middle column.
    band.image(QRectF(3.0, 0, 2.0, 2.0), picture, false);

    rt::PageQueue queue;
    rt::ReportEngine engine;
    engine.begin(plainLayout(), queue);
    engine.printBand(band);
    engine.end();
    const QImage page = renderPage(queue, 0, dpi);
    // Kept: 2 x 1 in, centred in the 2 in square.
    QCOMPARE(darkRows(page, 2.0), (std::pair{qRound(2.5 * dpi), qRound(3.5 * dpi) - 1}));
    // Stretched: the whole square.
    QCOMPARE(darkRows(page, 5.0), (std::pair{2 * dpi, 4 * dpi - 1}));
}

void TestReportEngine::arialResolvesToInstalledFont()
{
    const QString arial = rt::resolveFontFamily(QStringLiteral("Arial"));
    QVERIFY(QFontDatabase::families().contains(arial, Qt::CaseInsensitive));
    // The substitute can be named only where Arial is missing and Liberation Sans is installed;
    // elsewhere the check above, that the family exists, has to do.
    if (!QFontDatabase::families().contains(QStringLiteral("Arial"), Qt::CaseInsensitive) &&
        QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
        QCOMPARE(arial, QStringLiteral("Liberation Sans"));
    // An unknown family falls back to the system's general font rather than handing on a name that
    // is not installed.
    QCOMPARE(rt::resolveFontFamily(QStringLiteral("No Such Family 42")),
             QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    const QFont font = rt::resolveFont({QStringLiteral("Arial"), 16, true, true, Qt::red});
    QCOMPARE(font.pointSizeF(), 16.0);
    QVERIFY(font.bold());
    QVERIFY(font.italic());
}

namespace {

int pdfPageCount(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives -1, so it cannot be mistaken for a PDF without pages.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    // The lookahead refuses a letter after "Page", which leaves out the page tree's own "/Type
    // /Pages" entries; counting those would give more than the real number.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int count = 0;
    // Latin-1 maps each byte to one character, so the binary parts of the file pass through
    // without being dropped or joined.
    for (auto it = page.globalMatch(QString::fromLatin1(bytes)); it.hasNext(); it.next())
        ++count;
    return count;
}

// A direct run's PDF of pages with every kind of element: wrapped texts and
// blocks running over pages, cut and aligned texts, page numbers, lines,
// boxes and images. The creation time is left out.
QByteArray directPdf(rt::ReportEngine::Drawing drawing, int first, int last, int& pages)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    {
        // The writer is closed by the end of this scope, before the bytes are used, because a PDF
        // is complete only when its closing tables are written. The engine is declared after the
        // writer and so is destroyed before it.
        QPdfWriter writer(&out);
        rt::ReportEngine engine;
        engine.beginDirect(plainLayout(), writer, drawing);
        rt::Band header;
        header.text(QRectF(0, 0, 0, 0.3),
                    rt::ReportFont{QStringLiteral("Arial"), 16, true, true, Qt::darkRed},
                    QStringLiteral("Quirlane sorted by - Comic"));
        header.box(QRectF(0, 0.4, 6.0, 0.3), Qt::yellow, Qt::black);
        engine.setPageHeader(header);
        rt::Band footer;
        footer.text(QRectF(5.0, 0, 0, 0), body, QStringLiteral("Page #"));
        footer.pageNumber(QRectF(5.5, 0, 0.4, 0.2), body, Qt::AlignRight);
        engine.setPageFooter(footer);
        engine.setPageRange(first, last);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        for (int i = 0; i < 120; ++i) {
            rt::Band band;
            band.height = 0.3;
            band.line(QPointF(0, 0.01), QPointF(6.0, 0.01));
            // Every seventh band gets 40 words and grows by several lines, the others keep one
            // short line, so page breaks fall at uneven places.
            band.wrappingText(QRectF(0.05, 0.06, 2.0, 0.2), body, words(i % 7 == 0 ? 40 : 2));
            band.text(QRectF(2.2, 0.06, 0.5, 0.2), body,
                      QStringLiteral("cut at its box %1").arg(i));
            band.text(QRectF(2.8, 0.06, 1.0, 0.2), body, QString::number(i * 7.5), Qt::AlignRight);
            band.text(QRectF(3.9, 0.06, 1.0, 0.2), body, QStringLiteral("señor & über\nnext"),
                      Qt::AlignHCenter | Qt::AlignVCenter);
            // Bands 0, 30, 60 and 90 carry a block of 900 words, long enough to exercise texts
            // that go on over a page break.
            if (i % 30 == 0)
                band.textBlock(QRectF(0.2, 0.25, 5.0, 0.05), body, words(900));
            if (i % 11 == 0)
                band.image(QRectF(5.2, 0.05, 0.2, 0.2), picture);
            engine.printBand(band);
        }
        engine.end();
        pages = engine.directPages();
        // A failed run is turned into -1 pages, which the caller's check for more than two pages
        // rejects.
        if (!engine.directOk())
            pages = -1;
    }
    // Two runs may fall in different seconds, so the creation time has to go before the files can
    // be compared. The way through Latin-1 and back leaves the other bytes unchanged.
    static const QRegularExpression created(QStringLiteral("/CreationDate \\(D:[0-9]+Z\\)"));
    return QString::fromLatin1(bytes).remove(created).toLatin1();
}

rt::PageQueue threePages()
{
    rt::PageQueue queue;
    rt::ReportEngine engine;
    engine.begin(plainLayout(), queue);
    for (int i = 0; i < 3; ++i) {
        rt::Band band = barBand(1.0);
        band.text(QRectF(2.0, 0, 2.0, 0.2), body, QStringLiteral("entry %1").arg(i));
        engine.printBand(band);
        // Each band is 1.0 in high and all three would fit one page; ending the page by hand
        // spreads them over three. The final end finds an open page without bands and adds none.
        engine.endPage();
    }
    engine.end();
    return queue;
}

} // namespace

void TestReportEngine::pdfHasOnePagePerQueuedPage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const rt::PageQueue queue = threePages();
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QVERIFY(rt::savePdf(queue, path));
    QCOMPARE(pdfPageCount(path), 3);

    // The paper goes with the pages.
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // PDF sizes are in points: 8.5 in x 72 = 612 for the upright page, and 11 in x 72 = 792 for
    // the turned one below.
    QVERIFY(written.readAll().contains("/MediaBox [0 0 612"));

    rt::ReportLayout landscape = plainLayout();
    landscape.orientation = QPageLayout::Landscape;
    landscape.area = QRectF(0.5, 0.5, 10.0, 7.5);
    rt::PageQueue turned;
    rt::ReportEngine engine;
    engine.begin(landscape, turned);
    engine.printBand(barBand(1.0));
    engine.end();
    const QString turnedPath = dir.filePath(QStringLiteral("landscape.pdf"));
    QVERIFY(rt::savePdf(turned, turnedPath));
    QCOMPARE(pdfPageCount(turnedPath), 1);
    QFile turnedFile(turnedPath);
    QVERIFY(turnedFile.open(QIODevice::ReadOnly));
    QVERIFY(turnedFile.readAll().contains("/MediaBox [0 0 792"));

    // The folder is not created in the temporary directory, so the file cannot be opened. The call
    // must return false and leave the reason in the current error.
    QVERIFY(!rt::savePdf(queue, dir.filePath(QStringLiteral("missing/folder/report.pdf"))));
    QCOMPARE(rt::errorCode(), int(rt::PathNotFoundErr));
}

void TestReportEngine::pdfOfEmptyQueueIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.pdf"));
    QVERIFY(!rt::savePdf(rt::PageQueue(), path));
    // Besides returning false, the call must not leave an empty file behind.
    QVERIFY(!QFile::exists(path));
}

void TestReportEngine::directRunOnItsOwnThreadWritesTheSameFile_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("every page") << -1 << -1;
    QTest::newRow("a range") << 3 << 5;
    // Seven to the end skips the first six pages, so both ways of drawing have to agree on which
    // page is the first one written.
    QTest::newRow("from a page on") << 7 << -1;
}

void TestReportEngine::directRunOnItsOwnThreadWritesTheSameFile()
{
    QFETCH(int, first);
    QFETCH(int, last);
    // The fonts of a PDF follow a hash's order.
    QHashSeed::setDeterministicGlobalSeed();
    int samePages = 0;
    int ownPages = 0;
    const QByteArray same =
        directPdf(rt::ReportEngine::Drawing::SameThread, first, last, samePages);
    const QByteArray own = directPdf(rt::ReportEngine::Drawing::OwnThread, first, last, ownPages);
    // A run too short to break pages, or one that failed and gave -1, would make the comparison
    // worthless.
    QVERIFY2(samePages > 2, qPrintable(QString::number(samePages)));
    QCOMPARE(ownPages, samePages);
    QVERIFY(same.startsWith("%PDF-"));
    // The sizes are compared first because a mismatch then prints two numbers; the contents are
    // checked with a plain truth test, which does not print the bytes.
    QCOMPARE(own.size(), same.size());
    QVERIFY(own == same);
    QHashSeed::resetRandomGlobalSeed();
}

void TestReportEngine::printerReceivesPages()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    // Printing to a PDF file takes the same way through QPrinter as paper would, needs no device
    // and leaves pages that can be counted.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QVERIFY(rt::printPages(threePages(), printer));
    QCOMPARE(pdfPageCount(path), 3);
    // A printer that cannot be started says so.
    QPrinter missing(QPrinter::HighResolution);
    // The native format is needed here: with PDF output the printer's name would play no part and
    // the job could start.
    missing.setOutputFormat(QPrinter::NativeFormat);
    missing.setPrinterName(QStringLiteral("no printer of this name"));
    QVERIFY(!rt::printPages(threePages(), missing));
}

// The macro supplies main with the application object that fonts and painting need. The include
// after it brings in the generated meta-object code, which has to be compiled here because the
// class is declared in a source file and not in a header.
QTEST_MAIN(TestReportEngine)
#include "test_reportengine.moc"
