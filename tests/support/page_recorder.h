/*
 * Plays the pages of a queue through a paint engine that takes notes instead of painting. record()
 * makes a new device for each page, has rt::drawPage paint on it and copies out the DrawnPage its
 * engine has filled, so pages do not mix. The engine tracks no painter state: it asks the active
 * painter for transform and clip at each call and divides device dots by 720 to get inches.
 * Polygons, rectangles and pixmaps are dropped.
 */
#pragma once

// What a report page draws, recorded by replaying its picture into a device
// that keeps every text with its position (inches from the paper's top left
// corner), font and clip, and every line.

#include "runtime/page_queue.h"
#include "runtime/report_engine.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <memory>
#include <vector>

namespace test {

struct DrawnText
{
    QString text;
    QPointF at; // baseline start, inches
    QString family;
    qreal pointSize = 0;
    bool bold = false;
    bool italic = false;
    QRectF clip; // inches; null when none
};

struct DrawnLine
{
    QPointF from;
    QPointF to;
};

struct DrawnPage
{
    std::vector<DrawnText> texts;
    std::vector<DrawnLine> lines;

    // Gives the first equal text in drawing order, or null. The pointer leads into `texts`, so it
    // must not outlive the page.
    const DrawnText* find(const QString& text) const
    {
        for (const DrawnText& t : texts) {
            if (t.text == text)
                return &t;
        }
        return nullptr;
    }
    // The texts that start with `prefix`, in drawing order.
    QStringList starting(const QString& prefix) const
    {
        QStringList out;
        for (const DrawnText& t : texts) {
            if (t.text.startsWith(prefix))
                out << t.text;
        }
        return out;
    }
};

class RecordingEngine final : public QPaintEngine
{
public:
    static constexpr int dpi = 720;

    // With every feature claimed, QPainter leaves transforms and clipping to the engine instead of
    // emulating them.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawLines(const QLineF* lines, int count) override
    {
        // The combined transform takes points all the way to device dots, where 1440 dots are 2
        // inches. painter() is set only while a painter is active on the device.
        const QTransform t = painter()->combinedTransform();
        for (int i = 0; i < count; ++i)
            page.lines.push_back({t.map(lines[i].p1()) / dpi, t.map(lines[i].p2()) / dpi});
    }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QTransform t = painter()->combinedTransform();
        DrawnText d;
        d.text = item.text();
        d.at = t.map(p) / dpi;
        // The font's size is from before the transform, so the vertical scale m22 is multiplied
        // in: 12 points at a scale of 10 give 12 * 10 * 72 / 720 = 12.
        const QFont f = item.font();
        d.family = f.family();
        d.bold = f.bold();
        d.italic = f.italic();
        // The picture's fonts are scaled to its resolution; give the nominal size.
        d.pointSize = f.pointSizeF() * t.m22() * 72.0 / dpi;
        if (painter()->hasClipping()) {
            // The painter gives the clip in logical coordinates, so it goes through the same
            // transform as the text.
            const QRectF clip = painter()->clipBoundingRect();
            d.clip = QRectF(t.map(clip.topLeft()) / dpi, t.map(clip.bottomRight()) / dpi);
        }
        // Each run becomes an entry of its own: a line drawn in several runs is not joined, and
        // find() does not match it as a whole.
        page.texts.push_back(d);
    }

    DrawnPage page;
};

class RecordingDevice final : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return engine_.get(); }
    DrawnPage& page() { return engine_->page; }

protected:
    // The device is 11 inches both ways, 7920 dots, whatever the queue's paper; the paper's size
    // reaches the drawing through the rectangle given to rt::drawPage.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 11 * RecordingEngine::dpi;
        case PdmHeight:
            return 11 * RecordingEngine::dpi;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return RecordingEngine::dpi;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 1 << 24;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return 1 * QPaintDevice::devicePixelRatioFScale();
        case PdmWidthMM:
        case PdmHeightMM:
            // Whole-number arithmetic: 2794 / 10 gives 279 mm.
            return 11 * 254 / 10;
        }
        return 0;
    }

private:
    // Held by pointer, so that the const paintEngine() can hand out an engine that can be changed.
    std::unique_ptr<RecordingEngine> engine_ = std::make_unique<RecordingEngine>();
};

// Every page of a queue, as drawn.
inline std::vector<DrawnPage> record(const rt::PageQueue& queue)
{
    std::vector<DrawnPage> pages;
    // The paper is in points, 72 to the inch: a width of 612 points becomes 6120 dots in the
    // target rectangle.
    const QSizeF paper = queue.layout.fullRectPoints().size();
    for (const rt::PreviewPage& p : queue.pages) {
        RecordingDevice device;
        QPainter painter(&device);
        rt::drawPage(painter, p.picture,
                     QRectF(QPointF(0, 0), paper / 72.0 * RecordingEngine::dpi), queue.layout);
        painter.end();
        // Stores a copy, as the device and its engine go away at the end of each round.
        pages.push_back(device.page());
    }
    return pages;
}

} // namespace test
