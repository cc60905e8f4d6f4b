// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/drawn_page.h"

#include "runtime/report_engine.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QTextItem>

namespace {

// Replays a queued page into a paint device that keeps no pixels and notes what is drawn, in
// inches. drawnPage makes a RecordingDevice of the paper's size at 720 dots per inch and has
// rt::drawPage paint on it. QPainter reports transform and pen changes to updateState and the
// shapes to the draw functions, which map them to device dots and divide by dpi. The engine writes
// through a reference into the page that drawnPage owns, so that page must outlive the device.
constexpr int dpi = 720;

class RecordingEngine final : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from emulating things itself, so shapes arrive
    // untransformed with the transform given as state.
    explicit RecordingEngine(DrawnPage& page) : QPaintEngine(QPaintEngine::AllFeatures), page_(page)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // Only the parts flagged as dirty are read; the others keep the value last noted.
    void updateState(const QPaintEngineState& changed) override
    {
        if (changed.state() & QPaintEngine::DirtyTransform)
            transform_ = changed.transform();
        if (changed.state() & QPaintEngine::DirtyPen)
            pen_ = changed.pen();
    }
    // Pictures leave no trace in the recorded page.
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
        // pixelSize() is -1 for a font set in points, which is then converted: 12 points are 12 *
        // 720 / 72 = 120 pixels.
        const qreal pixels =
            font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72.0;
        // Fonts of a picture are sized for its own resolution.
        t.pointSize = pixels * scale * 72.0 / dpi * QPicture().logicalDpiY() / dpi;
        t.bold = font.bold();
        t.italic = font.italic();
        t.color = pen_.color();
        // A line drawn in several runs is one text.
        if (!page_.texts.empty()) {
            DrawnText& last = page_.texts.back();
            // A run joins the last text when it lies on the same baseline and starts where that
            // one ended: after an end at 2 inches, a start at 2.005 joins and one at 2.02 begins a
            // new text. Size and color are not compared, so the joined text keeps those of its
            // first run.
            if (std::abs(last.at.y() - t.at.y()) < 0.001 && last.end > 0 &&
                std::abs(last.end - t.at.x()) < 0.01 && last.family == t.family &&
                last.bold == t.bold && last.italic == t.italic) {
                last.text += t.text;
                // Measured from this run's own start, so that small gaps between runs do not add
                // up.
                last.end = t.at.x() + item.width() * scale / dpi;
                return;
            }
        }
        // The item's width is in units from before the transform, so it is scaled before it
        // becomes inches.
        t.end = t.at.x() + item.width() * scale / dpi;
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
            // mapRect gives the upright bounding rectangle, also under a rotation.
            const QRectF r = transform_.mapRect(rects[i]);
            page_.rects.emplace_back(inches(r.topLeft()), inches(r.bottomRight()));
        }
    }
    // Only the bounding box is kept; the outline and the fill mode are lost.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << points[i];
        shape(polygon.boundingRect());
    }
    void drawPath(const QPainterPath& path) override { shape(path.boundingRect()); }

private:
    // A stroked line may reach the engine as a thin shape.
    void shape(const QRectF& bounds)
    {
        const QRectF r = transform_.mapRect(bounds);
        const QRectF in(inches(r.topLeft()), inches(r.bottomRight()));
        // 0.02 inch is 14.4 dots. Height is tested first, so a dot that is thin both ways becomes
        // a horizontal line.
        if (in.height() < 0.02)
            page_.lines.emplace_back(QPointF(in.left(), in.center().y()),
                                     QPointF(in.right(), in.center().y()));
        else if (in.width() < 0.02)
            page_.lines.emplace_back(QPointF(in.center().x(), in.top()),
                                     QPointF(in.center().x(), in.bottom()));
        else
            page_.rects.push_back(in);
    }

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
    // The resolution must be the dpi the engine divides by. Sizes are cut to whole numbers: a
    // width of 8.5 inches gives 6120 dots and 215 mm.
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
            // The scaled ratio is a fixed-point number, so a ratio of 1 is the scale itself.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    // Mutable because paintEngine() is const and yet hands out an engine that can be changed.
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

// The result points into `texts`: it is good only while the page lives and the list is unchanged.
// Null when no text is equal.
const DrawnText* DrawnPage::first(const QString& text) const
{
    for (const DrawnText& t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

// An empty prefix counts every text.
int DrawnPage::count(const QString& prefix) const
{
    int n = 0;
    for (const DrawnText& t : texts)
        n += t.text.startsWith(prefix) ? 1 : 0;
    return n;
}

// `index` counts from 0; at() throws for one out of range, and a negative one turns into a huge
// number and throws too.
DrawnPage drawnPage(const rt::PageQueue& queue, int index)
{
    DrawnPage page;
    const QSizeF paper = queue.layout.fullRect(QPageLayout::Inch).size();
    RecordingDevice device(page, paper);
    QPainter painter(&device);
    rt::drawPage(painter, queue.pages.at(std::size_t(index)).picture,
                 QRectF(QPointF(0, 0), paper * dpi), queue.layout);
    painter.end();
    return page;
}
