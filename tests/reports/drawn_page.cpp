/*
 * Replays one page of a report into a paint device that paints nothing and records instead what
 * was drawn, in inches on the paper. drawnPage() connects the parts: QPainter passes transform and
 * pen changes to the engine, which keeps the latest of each and applies them to the texts, lines
 * and rectangles that follow. The lookup functions then search the recorded texts in drawing
 * order. The engine holds a reference to the page it fills, so the page must outlive the device.
 */
#include "drawn_page.h"

#include "runtime/report_engine.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

namespace {

// The resolution the device reports, the target rectangle of the replay and the division in
// inches() must share this number, or recorded positions no longer match the paper.
constexpr int dpi = 720;

class RecordingEngine final : public QPaintEngine
{
public:
    explicit RecordingEngine(DrawnPage& page) : QPaintEngine(QPaintEngine::AllFeatures), page_(page)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& changed) override
    {
        // Qt flags the parts that changed; the others keep their earlier value here.
        if (changed.state() & QPaintEngine::DirtyTransform)
            transform_ = changed.transform();
        if (changed.state() & QPaintEngine::DirtyPen)
            pen_ = changed.pen();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        DrawnText t;
        t.text = item.text();
        t.at = inches(transform_.map(p));
        const QFont font = item.font();
        t.family = font.family();
        // Fonts reach the device scaled by the replay; the size on paper is
        // the pixel size over the device's resolution.
        const qreal scale = std::sqrt(std::abs(transform_.determinant()));
        // pixelSize() is -1 for a font set in points. Such a font is converted first: 9 pt gives 9
        // * 720 / 72 = 90 pixels.
        const qreal pixels =
            font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72.0;
        t.pointSize = pixels * scale * 72.0 / dpi;
        t.bold = font.bold();
        t.italic = font.italic();
        t.color = pen_.color();
        page_.texts.push_back(t);
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            page_.lines.emplace_back(inches(transform_.map(lines[i].p1())),
                                     inches(transform_.map(lines[i].p2())));
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r = transform_.mapRect(rects[i]);
            page_.rects.emplace_back(inches(r.topLeft()), inches(r.bottomRight()));
        }
    }
    // A line replayed from a picture arrives as a two-point polyline.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        // Other polygons and longer polylines are dropped.
        if (mode == PolylineMode && count == 2)
            page_.lines.emplace_back(inches(transform_.map(points[0])),
                                     inches(transform_.map(points[1])));
    }

private:
    static QPointF inches(const QPointF& device) { return device / dpi; }

    DrawnPage& page_;
    QTransform transform_;
    QPen pen_;
};

class RecordingDevice final : public QPaintDevice
{
public:
    RecordingDevice(DrawnPage& page, QSizeF paperInches) : engine_(page), paper_(paperInches) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return int(paper_.width() * dpi);
        case PdmHeight:
            return int(paper_.height() * dpi);
        case PdmWidthMM:
            return int(paper_.width() * 25.4);
        case PdmHeightMM:
            return int(paper_.height() * 25.4);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    // Mutable because Qt asks for the engine through a const method but wants a pointer it can
    // draw with.
    mutable RecordingEngine engine_;
    QSizeF paper_;
};

} // namespace

std::vector<DrawnText> DrawnPage::find(const QString& text) const
{
    std::vector<DrawnText> out;
    for (const DrawnText& t : texts)
        if (t.text == text)
            out.push_back(t);
    return out;
}

// The pointer leads into the page's own list, so it holds just as long as the page lives and its
// texts are not changed. Callers must check for null.
const DrawnText* DrawnPage::first(const QString& text) const
{
    for (const DrawnText& t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

int DrawnPage::count(const QString& prefix) const
{
    int n = 0;
    for (const DrawnText& t : texts)
        n += t.text.startsWith(prefix) ? 1 : 0;
    return n;
}

DrawnPage drawnPage(const rt::PageQueue& queue, int index)
{
    DrawnPage page;
    const QSizeF paper = queue.layout.fullRect(QPageLayout::Inch).size();
    RecordingDevice device(page, paper);
    QPainter painter(&device);
    // at() throws for an index outside the queue, a negative one included, since it turns into a
    // huge size_t. The target is in device pixels: Letter paper, 8.5 by 11 in, becomes 6120 by
    // 7920.
    rt::drawPage(painter, queue.pages.at(std::size_t(index)).picture,
                 QRectF(QPointF(0, 0), paper * dpi), queue.layout);
    // Drawing ends before the page is handed back, while the device and its engine still exist.
    painter.end();
    return page;
}
