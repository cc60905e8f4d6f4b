// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/report_engine.h"

#include "runtime/current_error.h"
#include "runtime/os_file.h"

#include <algorithm>
#include <functional>
#include <QFontDatabase>
#include <QHash>
#include <QPdfWriter>
#include <QTextLayout>

namespace rt {

namespace {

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
    pen.setWidthF(widthInches * pointsPerInch);
    return pen;
}

} // namespace

namespace {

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

Band& Band::text(const QRectF& rect, const ReportFont& font, const QString& value,
                 Qt::Alignment alignment)
{
    elements.emplace_back(ReportText{rect, font, value, alignment, false, false});
    return *this;
}

Band& Band::wrappingText(const QRectF& rect, const ReportFont& font, const QString& value)
{
    elements.emplace_back(ReportText{rect, font, value, Qt::AlignLeft, false, true});
    return *this;
}

Band& Band::pageNumber(const QRectF& rect, const ReportFont& font, Qt::Alignment alignment)
{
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
    elements.emplace_back(ReportBox{rect, fill, outline, 0.01});
    return *this;
}

Band& Band::textBlock(const QRectF& rect, const ReportFont& font, const QString& value)
{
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
    return QPageLayout(QPageSize(paper), orientation, QMarginsF());
}

// One drawable part of a laid-out band: an element, or one line of a text
// block. Positions are points from the band's top left corner after growth.
struct ReportEngine::Piece
{
    qreal top = 0;
    qreal bottom = 0;
    std::function<void(QPainter&, QPointF origin, int page)> draw;
};

struct ReportEngine::Prepared
{
    std::vector<Piece> pieces; // ordered by top
    qreal height = 0;          // points
};

ReportEngine::ReportEngine() = default;

ReportEngine::~ReportEngine()
{
    if (painter_.isActive())
        painter_.end();
    if (directPainter_.isActive())
        directPainter_.end();
}

void ReportEngine::begin(const ReportLayout& layout, PageQueue& queue)
{
    restart(layout);
    queue_ = &queue;
    queue_->free();
    queue_->layout = layout.pageLayout();
}

void ReportEngine::beginDirect(const ReportLayout& layout, QPagedPaintDevice& device)
{
    restart(layout);
    direct_ = &device;
    direct_->setPageLayout(layout.pageLayout());
    measure_ = direct_;
}

void ReportEngine::restart(const ReportLayout& layout)
{
    if (painter_.isActive())
        painter_.end();
    if (directPainter_.isActive())
        directPainter_.end();
    direct_ = nullptr;
    directPages_ = 0;
    directOk_ = true;
    measure_ = &metrics_;
    queue_ = nullptr;
    layout_ = layout;
    header_ = Band();
    footer_ = Band();
    first_ = -1;
    last_ = -1;
    page_ = 0;
    open_ = false;
    inRow_ = false;
}

void ReportEngine::setPageRange(int first, int last)
{
    first_ = first;
    last_ = last;
}

qreal ReportEngine::areaBottom() const
{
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

    // Lines of `text` wrapped at `width` (points), and their height.
    const auto wrapped = [this](const QString& text, const ReportFont& font, qreal width,
                                qreal& height) {
        auto layout =
            std::make_shared<QTextLayout>(forLayout(text), pictureFont(font, *measure_), measure_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        height = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout->endLayout();
        return layout;
    };

    for (std::size_t i = 0; i < band.elements.size(); ++i) {
        if (const auto* text = std::get_if<ReportText>(&band.elements[i])) {
            // A wrapping text that fits keeps its single line; one that does
            // not grows by the lines it adds to the first.
            const qreal width = text->rect.width() * pointsPerInch;
            if (!text->wrap || width <= 0 ||
                QFontMetricsF(pictureFont(text->font, *measure_), measure_)
                        .horizontalAdvance(text->text) <= width)
                continue;
            qreal height = 0;
            layouts[i] = wrapped(text->text, text->font, width, height);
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
        const auto addLines = [&](const std::shared_ptr<QTextLayout>& text, const QRectF& box,
                                  const QColor& color) {
            const QPointF at = toPoints(box.topLeft()) + QPointF(0, shiftAt(box.top()));
            for (int n = 0; n < text->lineCount(); ++n) {
                const QTextLine line = text->lineAt(n);
                out.pieces.push_back({at.y() + line.y(), at.y() + line.y() + line.height(),
                                      [text, n, at, color](QPainter& p, QPointF origin, int) {
                                          p.setPen(color);
                                          text->lineAt(n).draw(&p, origin + at);
                                      }});
            }
        };
        if (const auto* block = std::get_if<ReportTextBlock>(&element)) {
            if (layouts[i])
                addLines(layouts[i], block->rect, block->font.color);
            continue;
        }
        if (const auto* text = std::get_if<ReportText>(&element); text && layouts[i]) {
            addLines(layouts[i], text->rect, text->font.color);
            continue;
        }
        std::visit(
            [&](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, ReportText>) {
                    QRectF rect = toPoints(e.rect);
                    rect.translate(0, shiftAt(e.rect.top()));
                    const QFont font = pictureFont(e.font, *measure_);
                    const qreal lineHeight = QFontMetricsF(font, measure_).height();
                    Qt::Alignment alignment = e.alignment;
                    if (!(alignment & Qt::AlignVertical_Mask))
                        alignment |= Qt::AlignTop;
                    // Text at the top of its rectangle is drawn from its baseline, which
                    // spares the layout of a formatted text; the place is the same.
                    const bool atTop = (alignment & Qt::AlignVertical_Mask) == Qt::AlignTop &&
                                       !e.text.contains(u'\n') && !e.text.contains(u'&');
                    const qreal ascent = QFontMetricsF(font, measure_).ascent();
                    const QRectF clip = clipBox(rect);
                    out.pieces.push_back(
                        {rect.top(), rect.top() + std::max(rect.height(), lineHeight),
                         [e, rect, clip, font, alignment, atTop, ascent](QPainter& p,
                                                                         QPointF origin, int page) {
                             p.setFont(font);
                             p.setPen(e.font.color);
                             const QString text = e.pageNumber ? QString::number(page) : e.text;
                             const QRectF at = rect.translated(origin);
                             if (e.rect.width() > 0 || e.rect.height() > 0)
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
    if (direct_ && inRange()) {
        // Straight onto the device, in points from the paper's corner.
        const bool ready =
            directPainter_.isActive() ? direct_->newPage() : directPainter_.begin(direct_);
        if (!ready) {
            // The device refused: the rest of the run is laid out and dropped.
            directOk_ = false;
            if (directPainter_.isActive())
                directPainter_.end();
            direct_ = nullptr;
        }
    }
    if (direct_ && inRange()) {
        directPainter_.resetTransform();
        directPainter_.scale(direct_->logicalDpiX() / pointsPerInch,
                             direct_->logicalDpiY() / pointsPerInch);
        canvas_ = &directPainter_;
    } else {
        picture_ = std::make_unique<QPicture>();
        painter_.begin(picture_.get());
        canvas_ = &painter_;
    }
    canvas_->setRenderHint(QPainter::Antialiasing);
    canvas_->setRenderHint(QPainter::TextAntialiasing);
    open_ = true;
    inRow_ = false;
    y_ = layout_.area.top() * pointsPerInch;
    if (!header_.elements.empty())
        drawFixedBand(header_, toPoints(layout_.header));
}

void ReportEngine::drawFixedBand(const Band& band, QPointF origin)
{
    const Prepared prepared = prepare(band, layout_.area.width() * pointsPerInch);
    for (const Piece& piece : prepared.pieces)
        drawPiece(piece, origin);
}

void ReportEngine::drawPiece(const Piece& piece, QPointF origin)
{
    canvas_->save();
    piece.draw(*canvas_, origin, page_);
    canvas_->restore();
}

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
    const Prepared prepared = prepare(band, areaWidth);
    if (!open_)
        openPage();
    finishLabelRow();

    const qreal areaTop = layout_.area.top() * pointsPerInch;
    const qreal bottom = areaBottom();
    const qreal left = layout_.area.left() * pointsPerInch;
    const bool pageEmpty = y_ <= areaTop + epsilon;

    if (y_ + prepared.height > bottom + epsilon && !pageEmpty &&
        prepared.height <= bottom - areaTop + epsilon) {
        endPage();
        openPage();
    }

    // Pieces go on the page until one reaches past the bottom; that one starts
    // the next page at the top of the area, and the band goes on from there.
    qreal origin = y_;
    for (const Piece& piece : prepared.pieces) {
        if (origin + piece.bottom > bottom + epsilon && origin + piece.top > areaTop + epsilon) {
            endPage();
            openPage();
            origin = areaTop - piece.top;
        }
        drawPiece(piece, QPointF(left, origin));
    }
    y_ = origin + prepared.height;
}

void ReportEngine::printLabel(const Band& band)
{
    if (!queue_ && !direct_)
        return;
    const qreal areaWidth = layout_.area.width() * pointsPerInch;
    const qreal cellWidth = band.width > 0 ? band.width * pointsPerInch : areaWidth;
    const Prepared prepared = prepare(band, cellWidth);
    const qreal cellHeight = band.height > 0 ? band.height * pointsPerInch : prepared.height;
    if (!open_)
        openPage();

    if (inRow_ && labelX_ + cellWidth > areaWidth + epsilon)
        finishLabelRow();
    const qreal areaTop = layout_.area.top() * pointsPerInch;
    if (!inRow_ && y_ + cellHeight > areaBottom() + epsilon && y_ > areaTop + epsilon) {
        endPage();
        openPage();
    }

    const QPointF origin =
        QPointF(layout_.area.left() * pointsPerInch + labelX_, y_) + toPoints(band.offset);
    for (const Piece& piece : prepared.pieces)
        drawPiece(piece, origin);
    inRow_ = true;
    labelX_ += cellWidth;
    rowHeight_ = std::max(rowHeight_, cellHeight);
}

qreal ReportEngine::textWidth(const ReportFont& font, const QString& text) const
{
    return QFontMetricsF(pictureFont(font, *measure_), measure_).horizontalAdvance(text) /
           pointsPerInch;
}

bool ReportEngine::inRange() const
{
    return (first_ < 0 || page_ >= first_) && (last_ < 0 || page_ <= last_);
}

void ReportEngine::endPage()
{
    if (!open_)
        return;
    if (!footer_.elements.empty())
        drawFixedBand(footer_, toPoints(layout_.footer));
    open_ = false;
    inRow_ = false;
    if (canvas_ == &directPainter_) {
        ++directPages_;
        return;
    }
    painter_.end();
    const QSizeF paper = layout_.paperSize() * pointsPerInch;
    picture_->setBoundingRect(QRect(0, 0, qRound(paper.width()), qRound(paper.height())));
    // Pages outside the range of a direct run are laid out here and dropped.
    if (inRange() && queue_)
        queue_->pages.push_back({QStringLiteral("Page %1").arg(page_), *picture_});
    picture_.reset();
}

void ReportEngine::end()
{
    endPage();
    queue_ = nullptr;
    if (directPainter_.isActive() && !directPainter_.end())
        directOk_ = false;
    direct_ = nullptr;
    measure_ = &metrics_;
}

void drawPage(QPainter& painter, const QPicture& page, const QRectF& target,
              const QPageLayout& layout)
{
    const QSizeF paper = layout.fullRectPoints().size();
    if (paper.isEmpty())
        return;
    QPicture picture = page;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / paper.width(), target.height() / paper.height());
    // Playing a picture scales it from its own resolution to the device's;
    // the transform above already does all the scaling.
    if (const QPaintDevice* device = painter.device()) {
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
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Quirlane"));
        if (!draw(writer))
            return false;
    }
    return bool(file.commit());
}

bool savePdf(const PageQueue& queue, const QString& path)
{
    if (queue.pages.empty())
        return false;
    return writePdf(path, [&queue](QPdfWriter& writer) {
        writer.setPageLayout(queue.layout);
        const QRectF target = writer.pageLayout().fullRectPixels(writer.resolution());
        if (replayPages(queue, writer, target))
            return true;
        setFileError(QStringLiteral("The pages could not be drawn into the file"),
                     QStringLiteral("PDF"));
        return false;
    });
}

} // namespace rt
