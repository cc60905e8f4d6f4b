// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/page_queue.h"

#include <functional>
#include <memory>
#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPicture>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <variant>
#include <vector>

class QPdfWriter;

class QPagedPaintDevice;

namespace rt {

class DrawThread;

// A banded report over QPainter. Geometry is in inches: page positions from
// the paper's top left corner, element positions from their band's top left
// corner. Each finished page is recorded as a picture in points (see
// page_queue.h).

struct ReportFont
{
    QString family = QStringLiteral("Arial");
    qreal pointSize = 9;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;
};

// An installed family for `family`: the family itself, else a metric-compatible
// replacement ("Arial" -> "Liberation Sans"), else the system sans-serif.
QString resolveFontFamily(const QString& family);

// `font` as a QFont of its nominal point size.
QFont resolveFont(const ReportFont& font);

// One line of text in its box. A zero width or height takes the text's
// natural size; nothing is drawn outside a width or height given, so a text
// too long for its box is cut at the box's edge (right-aligned text at the
// left edge, keeping its end).
struct ReportText
{
    QRectF rect;
    ReportFont font;
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool pageNumber = false; // prints the number of the page instead of `text`
    // A text wider than its box wraps at word boundaries onto further lines
    // inside the box's width instead of being cut; the box and the band grow
    // by the lines added, and whatever starts below the box moves down.
    bool wrap = false;
};

struct ReportLine
{
    QPointF from;
    QPointF to;
    qreal width = 0.01;
    QColor color = Qt::black;
};

struct ReportBox
{
    QRectF rect;
    QColor fill = Qt::transparent;
    QColor outline = Qt::black; // transparent: no outline
    qreal width = 0.01;
};

// Text wrapped at the block's width. The rectangle's height is the declared
// one; the block grows to fit its lines, and whatever starts below its top in
// the band moves down by the growth. An empty text prints nothing.
struct ReportTextBlock
{
    QRectF rect;
    ReportFont font;
    QString text;
};

struct ReportImage
{
    QRectF rect;
    QImage image;
    bool keepAspect = true; // centred in the rectangle at its own aspect ratio
};

using ReportElement = std::variant<ReportText, ReportLine, ReportBox, ReportTextBlock, ReportImage>;

struct Band
{
    qreal width = 0;  // 0: the width of the detail area
    qreal height = 0; // 0: as high as its content
    QPointF offset;   // labels: where the content sits inside its cell
    std::vector<ReportElement> elements;

    Band& text(const QRectF& rect, const ReportFont& font, const QString& text,
               Qt::Alignment alignment = Qt::AlignLeft);
    // A text that wraps inside its box's width instead of being cut.
    Band& wrappingText(const QRectF& rect, const ReportFont& font, const QString& text);
    Band& pageNumber(const QRectF& rect, const ReportFont& font,
                     Qt::Alignment alignment = Qt::AlignLeft);
    Band& line(const QPointF& from, const QPointF& to, qreal lineWidth = 0.01);
    Band& box(const QRectF& rect, const QColor& fill = Qt::transparent,
              const QColor& outline = Qt::black);
    Band& textBlock(const QRectF& rect, const ReportFont& font, const QString& text);
    Band& image(const QRectF& rect, const QImage& image, bool keepAspect = true);
};

struct ReportLayout
{
    QPageSize::PageSizeId paper = QPageSize::Letter;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QRectF area{1.0, 2.0, 6.0, 8.0}; // detail area; room below the paper's edge does not count
    QPointF header{1.0, 0.6};        // top left corner of the page header band
    QPointF footer{1.0, 10.005};     // top left corner of the page footer band

    QSizeF paperSize() const; // inches, turned for landscape
    QPageLayout pageLayout() const;
};

class ReportEngine
{
public:
    ReportEngine();
    ~ReportEngine();
    ReportEngine(const ReportEngine&) = delete;
    ReportEngine& operator=(const ReportEngine&) = delete;

    // Starts a run into `queue`, which is emptied and takes the layout's paper;
    // header, footer and page range start unset, numbering starts at 1.
    void begin(const ReportLayout& layout, PageQueue& queue);
    // How a direct run draws: on a thread of its own beside the layout when
    // the process may use more than one core, or on the calling thread. The
    // pages are the same either way.
    enum class Drawing
    {
        Auto,
        SameThread,
        OwnThread
    };
    // Starts a run drawn straight onto `device` (a PDF writer, a printer),
    // one device page per page in the range, nothing queued: no page is kept.
    void beginDirect(const ReportLayout& layout, QPagedPaintDevice& device,
                     Drawing drawing = Drawing::Auto);
    void setPageHeader(const Band& band) { header_ = band; }
    void setPageFooter(const Band& band) { footer_ = band; }
    // Pages outside first..last are laid out and counted but not queued; -1
    // leaves that end open. Set before the first page is built.
    void setPageRange(int first, int last);

    // Prints a detail band below the previous one. A band that does not fit in
    // the room left starts a new page; one taller than the detail area is
    // split between its elements and text lines and continues on the next page.
    void printBand(const Band& band);
    // Places a band as a label cell: to the right of the previous one while
    // the row fits the area's width, else at the start of a new row; a new
    // page when the row does not fit the area's height.
    void printLabel(const Band& band);
    // Finishes the page being filled, if any.
    void endPage();
    // Finishes the last page and lets go of the queue.
    void end();

    int pageNumber() const { return page_; } // the page being filled or last finished
    // Inches a text takes on one line, measured as the run draws it.
    qreal textWidth(const ReportFont& font, const QString& text) const;
    // Of a direct run: the pages drawn, and whether the device took them all.
    int directPages() const { return directPages_; }
    bool directOk() const { return directOk_; }

private:
    struct Piece;
    struct Prepared;
    class TextMeasures;
    TextMeasures& measures() const;
    Prepared prepare(const Band& band, qreal areaWidth) const;
    void openPage();
    bool startDirectPage();
    void stopDirect();
    void drawFixedBand(const Band& band, QPointF origin);
    void drawPiece(Piece& piece, QPointF origin);
    void finishLabelRow();
    qreal areaBottom() const;
    void restart(const ReportLayout& layout);
    bool inRange() const;

    ReportLayout layout_;
    PageQueue* queue_ = nullptr;
    Band header_;
    Band footer_;
    int first_ = -1;
    int last_ = -1;
    int page_ = 0;
    bool open_ = false;
    std::unique_ptr<QPicture> picture_;
    QPainter painter_;
    QPicture metrics_; // the device text is measured for
    const QPaintDevice* measure_ = &metrics_;
    mutable std::unique_ptr<TextMeasures> measures_; // for measure_
    QPagedPaintDevice* direct_ = nullptr;
    QPainter directPainter_;
    std::unique_ptr<QPaintDevice> deviceMetrics_; // the device's figures, read on any thread
    bool drawOnThread_ = false;
    std::unique_ptr<DrawThread> drawThread_; // ended before directPainter_
    QPainter* canvas_ = &painter_;
    int directPages_ = 0;
    bool directOk_ = true;
    qreal y_ = 0;      // points: top of the room left on the page
    qreal labelX_ = 0; // points from the area's left edge: next cell of the row
    qreal rowHeight_ = 0;
    bool inRow_ = false;
};

// Replays a page picture into `target` (device coordinates of `painter`),
// scaled from the paper of `layout`, whatever the device's resolution.
void drawPage(QPainter& painter, const QPicture& page, const QRectF& target,
              const QPageLayout& layout);

// Draws the queued pages on `device`, one page each, into `target` (device
// coordinates); false when painting could not start or end.
bool replayPages(const PageQueue& queue, QPagedPaintDevice& device, const QRectF& target);

// Writes a PDF file as collection files are written (PartFile): built beside
// the target, put in its place only when `draw` answered true and every
// byte reached the disk. False otherwise, the file that was there kept as it
// was; the current error tells why when the target was refused or a write
// failed, and is left as `draw` left it when it answered false.
bool writePdf(const QString& path, const std::function<bool(QPdfWriter& writer)>& draw);

// Writes the queued pages as a PDF file (writePdf); false when there is
// nothing to write or the file cannot be written.
bool savePdf(const PageQueue& queue, const QString& path);

} // namespace rt
