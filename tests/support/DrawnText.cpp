/*
 * Finds out what text a widget draws and which characters a font cannot show. drawnTexts renders
 * the widget into a TextDevice, whose engine takes QPainter's calls and turns just the text items
 * into DrawnText records, in the order they arrive. The device lives for one call and hands its
 * list over at the end. missingGlyphs stands apart from that and asks the font's metrics character
 * by character.
 */
#include "support/DrawnText.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QWidget>
#include <climits>

namespace tw::test {

namespace {

// A paint engine that draws nothing and keeps the text it is asked to draw.
class TextEngine final : public QPaintEngine {
public:
    // Every feature, so that QPainter hands everything over as it is rather than breaking text
    // down into paths first.
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<DrawnText> texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts.push_back({item.text(), item.font()}); }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
};

// A device the size of the widget at the usual 96 dots per inch, painted through TextEngine.
class TextDevice final : public QPaintDevice {
public:
    explicit TextDevice(QSize size) : size_(size) {}
    // Mutable because paintEngine() is const by Qt's signature, yet has to hand out a pointer the
    // painter can write through.
    mutable TextEngine engine;
    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        // 25.4 mm an inch at 96 dots an inch, in whole numbers: 960 pixels give 254 mm. It has to
        // agree with the 96 reported below.
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size_;
};

} // namespace

std::vector<DrawnText> drawnTexts(QWidget& widget) {
    TextDevice device(widget.size());
    // Naming DrawChildren alone replaces the default flags and so leaves out the window
    // background.
    widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return std::move(device.engine.texts);
}

QString missingGlyphs(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    QString missing;
    // Goes by whole code points, so a character outside the basic plane is looked up once and not
    // as two surrogate halves.
    for (char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (QChar::isSpace(c) || category == QChar::Other_Format || category == QChar::Other_Control) continue;
        // A character without a glyph that occurs twice is added twice.
        if (!metrics.inFontUcs4(c)) missing += QString::fromUcs4(&c, 1);
    }
    return missing;
}

} // namespace tw::test
