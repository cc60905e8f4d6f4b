// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/report_engine.h"

#include "runtime/current_error.h"
#include "runtime/draw_thread.h"
#include "runtime/os_file.h"
#include "runtime/parallel.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <QFontDatabase>
#include <QHash>
#include <QPdfWriter>
#include <QTextLayout>
#include <system_error>
#include <thread>

namespace rt {

namespace {

// Lays bands of text, lines, boxes and images, given in inches, out on pages in points, and paints
// them into pictures collected in a PageQueue or straight onto a paged device. A run opens with
// begin() or beginDirect(), prints bands and labels, and closes with end(). prepare() turns a band
// into pieces that draw themselves at a given origin; the printing methods place these and break
// pages between them. In a direct run the pieces may be queued to a drawing thread, while this
// thread goes on measuring against a copy of the device's figures. Collected pages are replayed
// later, onto a device or into a PDF.
constexpr qreal pointsPerInch = 72.0;
constexpr qreal epsilon = 0.01; // points: rounding of inch figures must not cost a row

QPointF toPoints(const QPointF& inches)
{
    return inches * pointsPerInch;
}

QRectF toPoints(const QRectF& inches)
{
    return {inches.topLeft() * pointsPerInch, inches.size() * pointsPerInch};
}

// The font for drawing on a picture: pictures count in points, but fonts are
// sized by the picture's resolution, so the nominal size is scaled to it.
QFont pictureFont(const ReportFont& font, const QPaintDevice& device)
{
    QFont f = resolveFont(font);
    f.setPointSizeF(font.pointSize * pointsPerInch / device.logicalDpiY());
    return f;
}

QString forLayout(const QString& text)
{
    QString out = text;
    // The pair is replaced first; otherwise "a\r\nb" would get two separators and an empty line
    // between them.
    out.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    out.replace(u'\n', QChar::LineSeparator);
    out.replace(u'\r', QChar::LineSeparator);
    return out;
}

// What a text may cover: its box in each direction the box is given, and
// anything in a direction left to the text's natural size.
QRectF clipBox(const QRectF& box)
{
    constexpr qreal unbounded = 1e6; // points, far beyond any paper
    QRectF clip(-unbounded, -unbounded, 2 * unbounded, 2 * unbounded);
    // A box 100 wide and 0 high limits the text at left and right only; above and below it the
    // huge bounds remain.
    if (box.width() > 0) {
        clip.setLeft(box.left());
        clip.setRight(box.right());
    }
    if (box.height() > 0) {
        clip.setTop(box.top());
        clip.setBottom(box.bottom());
    }
    return clip;
}

QPen penFor(const QColor& color, qreal widthInches)
{
    QPen pen(color);
    // A line of 0.01 inch becomes 0.72 points wide.
    pen.setWidthF(widthInches * pointsPerInch);
    return pen;
}

// Lines of `text` wrapped at `width` (points) as measured for `device`, and
// their height.
std::shared_ptr<QTextLayout> wrappedText(const QString& text, const QFont& font,
                                         const QPaintDevice* device, qreal width, qreal& height)
{
    auto layout = std::make_shared<QTextLayout>(forLayout(text), font, device);
    QTextOption option;
    // A single word wider than the line is split rather than left to run over the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        // Lines are stacked from 0, each at the height reached so far, so `height` ends as the sum
        // of them all.
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout->endLayout();
    return layout;
}

// A wrapped text as the drawing thread draws it: shaped again there on first
// use, since a layout holds the font engines of the thread that shaped it.
// The same text, font and width give the same lines. Only the drawing thread
// may use it; the run's thread that made it frees it with the drawn page,
// its layout let go of by then unless its last line lay outside the range.
class DrawnText
{
public:
    DrawnText(QString text, const QFont& font, const QPaintDevice* device, qreal width)
        : text_(std::move(text)), font_(font), device_(device), width_(width)
    {
    }
    const QTextLayout& layout()
    {
        Q_ASSERT(std::this_thread::get_id() != madeOn_);
        if (!layout_) {
            qreal height = 0;
            layout_ = wrappedText(text_, font_, device_, width_, height);
        }
        return *layout_;
    }
    // Lets go of the layout on the thread that shaped it; a later use shapes
    // it again.
    void release()
    {
        Q_ASSERT(std::this_thread::get_id() != madeOn_);
        layout_.reset();
    }

private:
    QString text_;
    QFont font_;
    const QPaintDevice* device_;
    qreal width_;
    std::shared_ptr<QTextLayout> layout_;
    std::thread::id madeOn_ = std::this_thread::get_id();
};

// The figures of a paint device, kept so that text can be measured for it
// while another thread draws on it.
class DeviceMetrics final : public QPaintDevice
{
public:
    // Everything is copied here, so later questions never touch the device. A change to the
    // device's page layout after this is not seen, which is why beginDirect() sets the layout
    // first.
    explicit DeviceMetrics(const QPaintDevice& device)
        : width_(device.width()), height_(device.height()), widthMM_(device.widthMM()),
          heightMM_(device.heightMM()), colorCount_(device.colorCount()), depth_(device.depth()),
          dpiX_(device.logicalDpiX()), dpiY_(device.logicalDpiY()),
          physicalDpiX_(device.physicalDpiX()), physicalDpiY_(device.physicalDpiY()),
          ratio_(device.devicePixelRatio())
    {
    }
    // There is no engine because this device is only measured against, never painted on.
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return width_;
        case PdmHeight:
            return height_;
        case PdmWidthMM:
            return widthMM_;
        case PdmHeightMM:
            return heightMM_;
        case PdmNumColors:
            return colorCount_;
        case PdmDepth:
            return depth_;
        case PdmDpiX:
            return dpiX_;
        case PdmDpiY:
            return dpiY_;
        case PdmPhysicalDpiX:
            return physicalDpiX_;
        case PdmPhysicalDpiY:
            return physicalDpiY_;
        case PdmDevicePixelRatio:
            return qRound(ratio_);
        case PdmDevicePixelRatioScaled:
            // Qt asks for this one as a fixed-point number, so the ratio is scaled before rounding
            // to keep its fraction.
            return qRound(ratio_ * devicePixelRatioFScale());
        }
        return QPaintDevice::metric(metric);
    }

private:
    int width_, height_, widthMM_, heightMM_, colorCount_, depth_, dpiX_, dpiY_, physicalDpiX_,
        physicalDpiY_;
    qreal ratio_;
};

} // namespace

namespace {

// Tries the family itself, then its listed replacement if that is installed, then the system's
// general font. "Arial" on a system without it gives Liberation Sans when present. Case does not
// matter in any of the comparisons.
QString findFontFamily(const QString& family)
{
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(family, Qt::CaseInsensitive))
        return family;
    struct Replacement
    {
        QLatin1String family;
        QLatin1String replacement;
    };
    static const Replacement replacements[] = {
        {QLatin1String("Arial"), QLatin1String("Liberation Sans")},
        {QLatin1String("Helvetica"), QLatin1String("Liberation Sans")},
        {QLatin1String("MS Sans Serif"), QLatin1String("Liberation Sans")},
        {QLatin1String("Times New Roman"), QLatin1String("Liberation Serif")},
        {QLatin1String("Courier New"), QLatin1String("Liberation Mono")},
    };
    for (const Replacement& r : replacements) {
        if (family.compare(r.family, Qt::CaseInsensitive) == 0 &&
            installed.contains(r.replacement, Qt::CaseInsensitive))
            return r.replacement;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

} // namespace

QString resolveFontFamily(const QString& family)
{
    // Asked for every text of every band: the font database is searched once a family.
    static QHash<QString, QString> found;
    const auto known = found.constFind(family);
    if (known != found.constEnd())
        return *known;
    QString resolved = findFontFamily(family);
    // Kept as long as the process runs, so a font installed later is not noticed for a family
    // already asked for.
    found.insert(family, resolved);
    return resolved;
}

QFont resolveFont(const ReportFont& font)
{
    QFont f(resolveFontFamily(font.family));
    f.setPointSizeF(font.pointSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    // The same advances on screen, in the picture and on paper.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Like the other builders below, appends one element and returns the band for chaining. The order
// of the calls matters where elements start at the same height: the later one is drawn over the
// earlier.
Band& Band::text(const QRectF& rect, const ReportFont& font, const QString& value,
                 Qt::Alignment alignment)
{
    elements.emplace_back(ReportText{rect, font, value, alignment, false, false});
    return *this;
}

Band& Band::wrappingText(const QRectF& rect, const ReportFont& font, const QString& value)
{
    // The last two values mark a page number and a wrapping text. Such a text wraps only when it
    // is wider than its rectangle.
    elements.emplace_back(ReportText{rect, font, value, Qt::AlignLeft, false, true});
    return *this;
}

Band& Band::pageNumber(const QRectF& rect, const ReportFont& font, Qt::Alignment alignment)
{
    // The value stays empty because the number is known only when the piece is drawn on its page.
    elements.emplace_back(ReportText{rect, font, QString(), alignment, true, false});
    return *this;
}

Band& Band::line(const QPointF& from, const QPointF& to, qreal lineWidth)
{
    elements.emplace_back(ReportLine{from, to, lineWidth, Qt::black});
    return *this;
}

Band& Band::box(const QRectF& rect, const QColor& fill, const QColor& outline)
{
    // The outline is 0.01 inch wide. A fully transparent fill or outline is not painted at all.
    elements.emplace_back(ReportBox{rect, fill, outline, 0.01});
    return *this;
}

Band& Band::textBlock(const QRectF& rect, const ReportFont& font, const QString& value)
{
    // A rectangle without a width reaches to the right edge of the area, and a text higher than
    // the rectangle pushes down what starts below its top.
    elements.emplace_back(ReportTextBlock{rect, font, value});
    return *this;
}

Band& Band::image(const QRectF& rect, const QImage& picture, bool keepAspect)
{
    elements.emplace_back(ReportImage{rect, picture, keepAspect});
    return *this;
}

QSizeF ReportLayout::paperSize() const
{
    const QSizeF size = QPageSize(paper).size(QPageSize::Inch);
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QPageLayout ReportLayout::pageLayout() const
{
    // No margins: all positions of a report count from the paper's corner.
    return QPageLayout(QPageSize(paper), orientation, QMarginsF());
}

// One drawable part of a laid-out band: an element, or one line of a text
// block. Positions are points from the band's top left corner after growth.
struct ReportEngine::Piece
{
    using Draw = std::function<void(QPainter&, QPointF origin, int page)>;
    qreal top = 0;
    qreal bottom = 0;
    Draw draw;
    // The drawing thread's own, where it differs (a wrapped line, shaped
    // again there): a text's lines may fall on pages either thread draws.
    Draw drawOnThread = {};
};

struct ReportEngine::Prepared
{
    std::vector<Piece> pieces; // ordered by top
    qreal height = 0;          // points
};

// What the run measures of its texts, kept by font and text for the device
// they are measured for: the pages repeat their captions, and in title order
// every issue of a series repeats its title. Shaping a text is most of what
// laying it out costs. Used by the laying-out thread only.
class ReportEngine::TextMeasures
{
public:
    explicit TextMeasures(const QPaintDevice* device) : device_(device) {}

    const QFontMetricsF& metrics(const ReportFont& font) { return entry(font).metrics; }
    qreal advance(const ReportFont& font, const QString& text)
    {
        // The reference stays good while the cache is filled, because adding to the end of a deque
        // does not move its entries.
        Entry& e = entry(font);
        return cached(e.advances, text, [&e, &text] { return e.metrics.horizontalAdvance(text); });
    }
    QRectF ink(const ReportFont& font, const QString& text)
    {
        Entry& e = entry(font);
        return cached(e.inks, text, [&e, &text] { return e.metrics.boundingRect(text); });
    }

private:
    struct Entry
    {
        ReportFont font;
        QFontMetricsF metrics;
        QHash<QString, qreal> advances;
        QHash<QString, QRectF> inks;
    };

    // Texts seen once are the rule in some reports: the memory stays bounded.
    static constexpr qsizetype kept = 65536;

    template <class T, class Measure>
    static T cached(QHash<QString, T>& known, const QString& text, const Measure& measure)
    {
        const auto found = known.constFind(text);
        if (found != known.constEnd())
            return *found;
        // The whole table is dropped when full rather than single texts; the limit holds for each
        // font's advances and inks separately.
        if (known.size() >= kept)
            known.clear();
        const T value = measure();
        known.insert(text, value);
        return value;
    }

    Entry& entry(const ReportFont& font)
    {
        // Colour is left out of the comparison since it does not change a measure, so fonts
        // differing only in colour share an entry.
        for (Entry& e : entries_) {
            if (e.font.pointSize == font.pointSize && e.font.bold == font.bold &&
                e.font.italic == font.italic && e.font.family == font.family)
                return e;
        }
        entries_.push_back({font, QFontMetricsF(pictureFont(font, *device_), device_), {}, {}});
        return entries_.back();
    }

    const QPaintDevice* device_;
    std::deque<Entry> entries_; // a report uses a handful of fonts
};

ReportEngine::TextMeasures& ReportEngine::measures() const
{
    // Built on first use for the device measure_ points to at that moment. Whoever changes
    // measure_ must reset measures_, or texts would be laid out with another device's figures.
    if (!measures_)
        measures_ = std::make_unique<TextMeasures>(measure_);
    return *measures_;
}

ReportEngine::ReportEngine() = default;

ReportEngine::~ReportEngine()
{
    // The thread paints through directPainter_, so it has to be gone before that painter is ended.
    drawThread_.reset();
    if (painter_.isActive())
        painter_.end();
    if (directPainter_.isActive())
        directPainter_.end();
}

void ReportEngine::begin(const ReportLayout& layout, PageQueue& queue)
{
    // Clears the previous run first, as it also resets queue_. The queue is held by pointer and
    // must live until end().
    restart(layout);
    queue_ = &queue;
    queue_->free();
    queue_->layout = layout.pageLayout();
}

void ReportEngine::beginDirect(const ReportLayout& layout, QPagedPaintDevice& device,
                               Drawing drawing)
{
    // Must come first, since it points measure_ back at metrics_ and clears direct_ and
    // drawOnThread_.
    restart(layout);
    direct_ = &device;
    direct_->setPageLayout(layout.pageLayout());
    measure_ = direct_;
    drawOnThread_ =
        drawing == Drawing::OwnThread || (drawing == Drawing::Auto && usableCores() > 1);
    if (drawOnThread_) {
        // The drawing thread will be using the device itself, so all measuring moves to this copy.
        // It is taken after the page layout is set.
        deviceMetrics_ = std::make_unique<DeviceMetrics>(device);
        measure_ = deviceMetrics_.get();
    }
    measures_.reset();
}

void ReportEngine::restart(const ReportLayout& layout)
{
    if (painter_.isActive())
        painter_.end();
    // Closes a direct run that was never ended. It may lower directOk_, so the flag is raised for
    // the new run only afterwards.
    stopDirect();
    direct_ = nullptr;
    drawOnThread_ = false;
    directPages_ = 0;
    directOk_ = true;
    measure_ = &metrics_;
    measures_.reset();
    queue_ = nullptr;
    layout_ = layout;
    // Header, footer and page range do not survive a restart, so they are to be set after the run
    // has begun.
    header_ = Band();
    footer_ = Band();
    first_ = -1;
    last_ = -1;
    page_ = 0;
    open_ = false;
    inRow_ = false;
}

// Both ends belong to the range and count from 1; a negative value leaves that end open.
void ReportEngine::setPageRange(int first, int last)
{
    first_ = first;
    last_ = last;
}

qreal ReportEngine::areaBottom() const
{
    // An area reaching past the paper is cut off at the paper's edge, so that bands break before
    // they would run off the page.
    return std::min(layout_.area.bottom(), layout_.paperSize().height()) * pointsPerInch;
}

ReportEngine::Prepared ReportEngine::prepare(const Band& band, qreal areaWidth) const
{
    struct Block
    {
        qreal top;
        qreal growth;
    };
    std::vector<Block> blocks;
    std::vector<std::shared_ptr<QTextLayout>> layouts(band.elements.size());
    std::vector<qreal> widths(band.elements.size());

    const auto wrapped = [this](const QString& text, const ReportFont& font, qreal width,
                                qreal& height) {
        return wrappedText(text, pictureFont(font, *measure_), measure_, width, height);
    };

    for (std::size_t i = 0; i < band.elements.size(); ++i) {
        if (const auto* text = std::get_if<ReportText>(&band.elements[i])) {
            // A wrapping text that fits keeps its single line; one that does
            // not grows by the lines it adds to the first.
            const qreal width = text->rect.width() * pointsPerInch;
            if (!text->wrap || width <= 0 || measures().advance(text->font, text->text) <= width)
                continue;
            qreal height = 0;
            layouts[i] = wrapped(text->text, text->font, width, height);
            widths[i] = width;
            const qreal firstLine = layouts[i]->lineAt(0).height();
            blocks.push_back({text->rect.top(), std::max(0.0, height - firstLine)});
            continue;
        }
        const auto* block = std::get_if<ReportTextBlock>(&band.elements[i]);
        if (!block || block->text.isEmpty())
            continue;
        const qreal width = block->rect.width() > 0 ? block->rect.width() * pointsPerInch
                                                    : areaWidth - block->rect.x() * pointsPerInch;
        qreal height = 0;
        layouts[i] = wrapped(block->text, block->font, width, height);
        widths[i] = width;
        blocks.push_back(
            {block->rect.top(), std::max(0.0, height - block->rect.height() * pointsPerInch)});
    }

    // Growth of the blocks above an element that starts at `top` (inches).
    const auto shiftAt = [&blocks](qreal top) {
        qreal shift = 0;
        for (const Block& b : blocks) {
            if (b.top < top)
                shift += b.growth;
        }
        return shift;
    };

    Prepared out;
    for (std::size_t i = 0; i < band.elements.size(); ++i) {
        const ReportElement& element = band.elements[i];
        // Wrapped lines, one piece each, so that a page break may fall between
        // them; each line lies inside the width it was wrapped at.
        const auto addLines = [&](const QString& value, const ReportFont& font, const QRectF& box) {
            const std::shared_ptr<QTextLayout>& text = layouts[i];
            const QPointF at = toPoints(box.topLeft()) + QPointF(0, shiftAt(box.top()));
            const QColor color = font.color;
            std::shared_ptr<DrawnText> drawn;
            if (drawOnThread_)
                drawn = std::make_shared<DrawnText>(value, pictureFont(font, *measure_), measure_,
                                                    widths[i]);
            const int lines = text->lineCount();
            for (int n = 0; n < lines; ++n) {
                const QTextLine line = text->lineAt(n);
                const qreal top = at.y() + line.y();
                Piece piece{top, top + line.height(),
                            [text, n, at, color](QPainter& p, QPointF origin, int) {
                                p.setPen(color);
                                text->lineAt(n).draw(&p, origin + at);
                            }};
                if (drawn)
                    piece.drawOnThread = [drawn, n, lines, at, color](QPainter& p, QPointF origin,
                                                                      int) {
                        p.setPen(color);
                        drawn->layout().lineAt(n).draw(&p, origin + at);
                        // The step is freed on the run's thread, its shaping here.
                        if (n + 1 == lines)
                            drawn->release();
                    };
                out.pieces.push_back(std::move(piece));
            }
        };
        if (const auto* block = std::get_if<ReportTextBlock>(&element)) {
            if (layouts[i])
                addLines(block->text, block->font, block->rect);
            continue;
        }
        if (const auto* text = std::get_if<ReportText>(&element); text && layouts[i]) {
            addLines(text->text, text->font, text->rect);
            continue;
        }
        std::visit(
            [&](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, ReportText>) {
                    QRectF rect = toPoints(e.rect);
                    rect.translate(0, shiftAt(e.rect.top()));
                    const QFont font = pictureFont(e.font, *measure_);
                    const QFontMetricsF& metrics = measures().metrics(e.font);
                    const qreal lineHeight = metrics.height();
                    Qt::Alignment alignment = e.alignment;
                    if (!(alignment & Qt::AlignVertical_Mask))
                        alignment |= Qt::AlignTop;
                    // Text at the top of its rectangle is drawn from its baseline, which
                    // spares the layout of a formatted text; the place is the same.
                    const bool atTop = (alignment & Qt::AlignVertical_Mask) == Qt::AlignTop &&
                                       !e.text.contains(u'\n') && !e.text.contains(u'&');
                    const qreal ascent = metrics.ascent();
                    const QRectF clip = clipBox(rect);
                    // A left-aligned text whose ink lies inside its box is drawn without
                    // the clip, which would cut nothing: a clip costs the writer a path
                    // and a graphics state for every text.
                    bool clipped = e.rect.width() > 0 || e.rect.height() > 0;
                    if (clipped && atTop && !e.pageNumber &&
                        !(alignment & (Qt::AlignRight | Qt::AlignHCenter))) {
                        const QRectF ink = measures()
                                               .ink(e.font, e.text)
                                               .translated(rect.left(), rect.top() + ascent);
                        clipped = !clip.contains(ink);
                    }
                    out.pieces.push_back(
                        {rect.top(), rect.top() + std::max(rect.height(), lineHeight),
                         [e, rect, clip, clipped, font, alignment, atTop,
                          ascent](QPainter& p, QPointF origin, int page) {
                             p.setFont(font);
                             p.setPen(e.font.color);
                             const QString text = e.pageNumber ? QString::number(page) : e.text;
                             const QRectF at = rect.translated(origin);
                             if (clipped)
                                 p.setClipRect(clip.translated(origin), Qt::IntersectClip);
                             if (!atTop) {
                                 p.drawText(at,
                                            static_cast<int>(alignment) | Qt::TextDontClip |
                                                Qt::TextSingleLine,
                                            text);
                                 return;
                             }
                             qreal x = at.left();
                             if (alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
                                 const qreal advance = p.fontMetrics().horizontalAdvance(text);
                                 x = alignment & Qt::AlignRight
                                         ? at.right() - advance
                                         : at.left() + (at.width() - advance) / 2;
                             }
                             p.drawText(QPointF(x, at.top() + ascent), text);
                         }});
                } else if constexpr (std::is_same_v<T, ReportLine>) {
                    const qreal shift = shiftAt(std::min(e.from.y(), e.to.y()));
                    const QPointF from = toPoints(e.from) + QPointF(0, shift);
                    const QPointF to = toPoints(e.to) + QPointF(0, shift);
                    out.pieces.push_back({std::min(from.y(), to.y()), std::max(from.y(), to.y()),
                                          [e, from, to](QPainter& p, QPointF origin, int) {
                                              p.setPen(penFor(e.color, e.width));
                                              p.drawLine(from + origin, to + origin);
                                          }});
                } else if constexpr (std::is_same_v<T, ReportBox>) {
                    QRectF rect = toPoints(e.rect);
                    rect.translate(0, shiftAt(e.rect.top()));
                    out.pieces.push_back(
                        {rect.top(), rect.bottom(), [e, rect](QPainter& p, QPointF origin, int) {
                             if (e.outline.alpha() == 0)
                                 p.setPen(Qt::NoPen);
                             else
                                 p.setPen(penFor(e.outline, e.width));
                             p.setBrush(e.fill.alpha() == 0 ? QBrush() : QBrush(e.fill));
                             p.drawRect(rect.translated(origin));
                             p.setBrush(QBrush());
                         }});
                } else if constexpr (std::is_same_v<T, ReportImage>) {
                    QRectF rect = toPoints(e.rect);
                    rect.translate(0, shiftAt(e.rect.top()));
                    QRectF target = rect;
                    if (e.keepAspect && !e.image.isNull()) {
                        const QSizeF fitted =
                            QSizeF(e.image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
                        target = QRectF(rect.topLeft(), fitted);
                        target.moveCenter(rect.center());
                    }
                    out.pieces.push_back(
                        {rect.top(), rect.bottom(), [e, target](QPainter& p, QPointF origin, int) {
                             p.drawImage(target.translated(origin), e.image);
                         }});
                }
            },
            element);
    }

    std::stable_sort(out.pieces.begin(), out.pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.top < b.top; });
    qreal contentBottom = 0;
    for (const Piece& piece : out.pieces)
        contentBottom = std::max(contentBottom, piece.bottom);
    qreal growth = 0;
    for (const Block& b : blocks)
        growth += b.growth;
    out.height = band.height > 0 ? std::max(band.height * pointsPerInch + growth, contentBottom)
                                 : contentBottom;
    return out;
}

void ReportEngine::openPage()
{
    ++page_;
    // The device is asked for a page only when the page is in range, so skipped pages leave no
    // blank sheets.
    if (direct_ && inRange() && !startDirectPage()) {
        // The device refused: the rest of the run is laid out and dropped.
        directOk_ = false;
        stopDirect();
        direct_ = nullptr;
    }
    const auto setUp = [](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
    };
    if (direct_ && inRange()) {
        // Straight onto the device, in points from the paper's corner.
        canvas_ = &directPainter_;
        // The scale turns points into device units: at 1200 dots per inch, 1200 / 72 or about 16.7
        // units a point. It is taken from measure_ and copied, because the function may run on the
        // drawing thread.
        const auto start = [setUp, sx = measure_->logicalDpiX() / pointsPerInch,
                            sy = measure_->logicalDpiY() / pointsPerInch](QPainter& p) {
            // The painter is the same for all pages, so without this reset each page would be
            // scaled on top of the one before.
            p.resetTransform();
            p.scale(sx, sy);
            setUp(p);
        };
        if (drawThread_)
            drawThread_->add(start);
        else
            start(directPainter_);
    } else {
        // Pages outside the range of a direct run come here too: they are laid out in full so that
        // the page numbers and breaks after them stay right.
        picture_ = std::make_unique<QPicture>();
        painter_.begin(picture_.get());
        canvas_ = &painter_;
        setUp(painter_);
    }
    open_ = true;
    inRow_ = false;
    y_ = layout_.area.top() * pointsPerInch;
    // The header has its own place on the paper and does not move y_, which stays at the top of
    // the area.
    if (!header_.elements.empty())
        drawFixedBand(header_, toPoints(layout_.header));
}

// The device's next page: the first begins painting on it; the others are
// started by the drawing thread, if there is one, before it draws them.
bool ReportEngine::startDirectPage()
{
    // Here the page itself is not started; this only learns whether an earlier one was refused.
    if (drawThread_)
        return !drawThread_->refused();
    if (directPainter_.isActive())
        return direct_->newPage();
    // Beginning to paint opens the first page by itself, so newPage() is called only from the
    // second page on.
    if (!directPainter_.begin(direct_))
        return false;
    if (drawOnThread_) {
        try {
            drawThread_ = std::make_unique<DrawThread>(directPainter_, *direct_);
        } catch (const std::system_error&) {
            // No thread to be had: the pages are drawn here.
            drawOnThread_ = false;
        }
    }
    return true;
}

// Waits for the drawing thread and ends painting on the device; false when
// a page was refused or the device could not finish.
void ReportEngine::stopDirect()
{
    bool ok = true;
    // The thread has to finish its queue before the painter it uses can be ended.
    if (drawThread_) {
        ok = drawThread_->finish();
        drawThread_.reset();
    }
    if (directPainter_.isActive() && !directPainter_.end())
        ok = false;
    // Only ever lowered here, so a refusal noted earlier in the run is not lost.
    if (!ok)
        directOk_ = false;
}

void ReportEngine::drawFixedBand(const Band& band, QPointF origin)
{
    // Drawn whole at its place: a header or footer never breaks a page, whatever its height.
    Prepared prepared = prepare(band, layout_.area.width() * pointsPerInch);
    for (Piece& piece : prepared.pieces)
        drawPiece(piece, origin);
}

void ReportEngine::drawPiece(Piece& piece, QPointF origin)
{
    // The canvas is tested as well because a page out of range is painted into a picture here,
    // even while the thread exists.
    if (drawThread_ && canvas_ == &directPainter_) {
        Piece::Draw draw =
            piece.drawOnThread ? std::move(piece.drawOnThread) : std::move(piece.draw);
        // The page number is copied, since page_ may have moved on by the time the thread draws.
        // The drawing function is moved out, so a piece can be drawn only once.
        drawThread_->add([draw = std::move(draw), origin, page = page_](QPainter& p) {
            p.save();
            draw(p, origin, page);
            p.restore();
        });
        return;
    }
    // Saving and restoring keeps a piece's clip, pen and font from reaching the next one.
    canvas_->save();
    piece.draw(*canvas_, origin, page_);
    canvas_->restore();
}

// Moves y_ below the highest label of the row, if one is open, and sets the next label back to the
// left edge. Bands call it too, so that they start under the labels and not across them.
void ReportEngine::finishLabelRow()
{
    if (inRow_)
        y_ += rowHeight_;
    inRow_ = false;
    labelX_ = 0;
    rowHeight_ = 0;
}

void ReportEngine::printBand(const Band& band)
{
    if (!queue_ && !direct_)
        return;
    const qreal areaWidth = (band.width > 0 ? band.width : layout_.area.width()) * pointsPerInch;
    Prepared prepared = prepare(band, areaWidth);
    // Opened only once there is something to print, so a run without bands or labels yields no
    // page.
    if (!open_)
        openPage();
    finishLabelRow();

    const qreal areaTop = layout_.area.top() * pointsPerInch;
    const qreal bottom = areaBottom();
    const qreal left = layout_.area.left() * pointsPerInch;
    // A new page is not left for another while nothing stands on it, which would only produce an
    // empty one.
    const bool pageEmpty = y_ <= areaTop + epsilon;

    // A band that does not fit here but would fit on an empty page moves there whole. With 650 of
    // 700 points used, a band of 100 moves, while one of 900 starts here and is split below.
    if (y_ + prepared.height > bottom + epsilon && !pageEmpty &&
        prepared.height <= bottom - areaTop + epsilon) {
        endPage();
        openPage();
    }

    // Pieces go on the page until one reaches past the bottom; that one starts
    // the next page at the top of the area, and the band goes on from there.
    qreal origin = y_;
    for (Piece& piece : prepared.pieces) {
        // A piece already at the top of the area is drawn even if it is too high, since another
        // page would give it no more room.
        if (origin + piece.bottom > bottom + epsilon && origin + piece.top > areaTop + epsilon) {
            endPage();
            openPage();
            // Chosen so that the piece lands exactly at the top: with the area at 36 and the piece
            // at 300, the origin is -264, and the pieces after it keep their distances.
            origin = areaTop - piece.top;
        }
        drawPiece(piece, QPointF(left, origin));
    }
    // After a split the origin belongs to the last page, so this is the band's end on that page.
    y_ = origin + prepared.height;
}

void ReportEngine::printLabel(const Band& band)
{
    if (!queue_ && !direct_)
        return;
    const qreal areaWidth = layout_.area.width() * pointsPerInch;
    const qreal cellWidth = band.width > 0 ? band.width * pointsPerInch : areaWidth;
    Prepared prepared = prepare(band, cellWidth);
    // The given height sets the step from row to row, even where a label's content is higher.
    const qreal cellHeight = band.height > 0 ? band.height * pointsPerInch : prepared.height;
    if (!open_)
        openPage();

    // With cells of 180 in an area of 540, a fourth at 540 would reach 720 and so opens a new row.
    // epsilon keeps rounding from losing the third.
    if (inRow_ && labelX_ + cellWidth > areaWidth + epsilon)
        finishLabelRow();
    const qreal areaTop = layout_.area.top() * pointsPerInch;
    // Tested only at the start of a row, so the labels of a row stay together on a page. Labels
    // are not split; one higher than the area is drawn at its top.
    if (!inRow_ && y_ + cellHeight > areaBottom() + epsilon && y_ > areaTop + epsilon) {
        endPage();
        openPage();
    }

    // The band's offset moves only the drawing; the grid of cells goes on by the plain cell size.
    const QPointF origin =
        QPointF(layout_.area.left() * pointsPerInch + labelX_, y_) + toPoints(band.offset);
    for (Piece& piece : prepared.pieces)
        drawPiece(piece, origin);
    inRow_ = true;
    labelX_ += cellWidth;
    rowHeight_ = std::max(rowHeight_, cellHeight);
}

qreal ReportEngine::textWidth(const ReportFont& font, const QString& text) const
{
    // Measured for the same device as the layout and turned back into inches, so a caller's own
    // placing of texts agrees with the printed result.
    return measures().advance(font, text) / pointsPerInch;
}

bool ReportEngine::inRange() const
{
    // With a range of 3 to 5, pages 1 and 2 are out; with last_ negative, every page from 3 on is
    // in.
    return (first_ < 0 || page_ >= first_) && (last_ < 0 || page_ <= last_);
}

void ReportEngine::endPage()
{
    // Makes a second call harmless, and lets end() be called when nothing was printed.
    if (!open_)
        return;
    // Drawn while the page is still the current canvas, and before the drawing thread is told that
    // the page is over.
    if (!footer_.elements.empty())
        drawFixedBand(footer_, toPoints(layout_.footer));
    open_ = false;
    inRow_ = false;
    // Goes by where this page was opened, as a direct run also has pages that were painted into a
    // picture.
    if (canvas_ == &directPainter_) {
        if (drawThread_)
            drawThread_->endPage();
        ++directPages_;
        return;
    }
    painter_.end();
    const QSizeF paper = layout_.paperSize() * pointsPerInch;
    // The picture would otherwise take the extent of what was drawn as its bounds rather than the
    // whole sheet.
    picture_->setBoundingRect(QRect(0, 0, qRound(paper.width()), qRound(paper.height())));
    // Pages outside the range of a direct run are laid out here and dropped.
    if (inRange() && queue_)
        queue_->pages.push_back({QStringLiteral("Page %1").arg(page_), *picture_});
    picture_.reset();
}

void ReportEngine::end()
{
    // Goes first because it still needs the queue and the painter that the following lines let go.
    endPage();
    queue_ = nullptr;
    stopDirect();
    direct_ = nullptr;
    drawOnThread_ = false;
    // Texts can still be measured after the run, but no longer against the device, which the
    // caller may now dispose of.
    measure_ = &metrics_;
    measures_.reset();
}

void drawPage(QPainter& painter, const QPicture& page, const QRectF& target,
              const QPageLayout& layout)
{
    const QSizeF paper = layout.fullRectPoints().size();
    // Also guards the divisions below against a paper without width or height.
    if (paper.isEmpty())
        return;
    // play() is not const, so a copy is played; the picture's data is shared, which makes the copy
    // cheap.
    QPicture picture = page;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / paper.width(), target.height() / paper.height());
    // Playing a picture scales it from its own resolution to the device's;
    // the transform above already does all the scaling.
    if (const QPaintDevice* device = painter.device()) {
        // For a picture at 96 dots per inch on a device at 1200, play() enlarges 12.5 times, and
        // this factor of 0.08 takes that back.
        painter.scale(qreal(picture.logicalDpiX()) / device->logicalDpiX(),
                      qreal(picture.logicalDpiY()) / device->logicalDpiY());
    }
    picture.play(&painter);
    painter.restore();
}

bool replayPages(const PageQueue& queue, QPagedPaintDevice& device, const QRectF& target)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    bool first = true;
    for (const PreviewPage& page : queue.pages) {
        // begin() has already opened the first page; asking for another would leave an empty sheet
        // in front.
        if (!first)
            device.newPage();
        first = false;
        drawPage(painter, page.picture, target, queue.layout);
    }
    return painter.end();
}

bool writePdf(const QString& path, const std::function<bool(QPdfWriter& writer)>& draw)
{
    PartFile file;
    if (!file.create(path))
        return false;
    {
        // The inner block ends the writer's life before the commit, so that it has finished with
        // the file by then.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Quirlane"));
        if (!draw(writer))
            return false;
    }
    return bool(file.commit());
}

bool savePdf(const PageQueue& queue, const QString& path)
{
    // An empty queue ends here, before any file is created.
    if (queue.pages.empty())
        return false;
    return writePdf(path, [&queue](QPdfWriter& writer) {
        // Set before the target is worked out, because the page's size in pixels follows from the
        // layout, and before painting begins, so that it holds for the first page.
        writer.setPageLayout(queue.layout);
        const QRectF target = writer.pageLayout().fullRectPixels(writer.resolution());
        if (replayPages(queue, writer, target))
            return true;
        // Set here because replayPages() only says that it failed, without recording an error
        // itself.
        setFileError(QStringLiteral("The pages could not be drawn into the file"),
                     QStringLiteral("PDF"));
        return false;
    });
}

} // namespace rt
