#pragma once
// A paint device that keeps the texts drawn on it, in the order drawn, and
// where each stands, and draws nothing: for tests of what a drawing writes
// (tick labels, unit labels).
#include <QFontMetricsF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QStringList>
#include <QTextItem>

#include <climits>

namespace kvtest {

class TextRecorder : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QStringList& Texts() const { return m_engine.texts; }
    // The line each text of Texts() fills: from its left end, the font's
    // ascent above its baseline to its descent below (device pixels, as
    // long as the painter is not transformed).
    const QList<QRectF>& Lines() const { return m_engine.lines; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 1058;
        case PdmHeight:
            return 768;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        default:
            return 1000;
        }
    }

private:
    struct Engine : QPaintEngine
    {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawPoints(const QPoint*, int) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            texts << item.text();
            const QFontMetricsF metrics(item.font());
            lines << QRectF(p.x(), p.y() - metrics.ascent(), item.width(), metrics.ascent() + metrics.descent());
        }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
        QList<QRectF> lines;
    };
    mutable Engine m_engine;
};

} // namespace kvtest
