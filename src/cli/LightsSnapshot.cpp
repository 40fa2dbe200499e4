#include "cli/LightsSnapshot.h"

#include "app/Geometry.h"
#include "cli/ChainStage.h"
#include "cli/Output.h"
#include "gfx/Canvas.h"

#include <QColorSpace>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tw::Snapshot {
namespace {

constexpr double pixelsPerPoint = 2;
constexpr int frames = 70;
// The front window's chain is carried in over this many frames and swings for the rest.
constexpr int carryFrames = 40;
// Where the front window's chain is born: 260 points left of and 40 below its window.
constexpr QPointF frontBirth{-90, 270};

QColor rgb(int r, int g, int b, double alpha = 1) { return QColor::fromRgbF(float(r / 255.0), float(g / 255.0), float(b / 255.0), float(alpha)); }

// The desktop under the chains: the gradient, the two windows and the Dock with its tiles, in
// top-left points at two pixels a point.
QImage desktop() {
    const QSizeF size = LightsStage::display().quartz.size();
    QImage image(int(size.width() * pixelsPerPoint), int(size.height() * pixelsPerPoint), QImage::Format_ARGB32_Premultiplied);
    image.setColorSpace(QColorSpace::SRgb);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pixelsPerPoint, pixelsPerPoint);

    QLinearGradient sky(QPointF(0, 0), QPointF(size.width(), size.height()));
    sky.setColorAt(0, rgb(27, 42, 94));
    sky.setColorAt(0.5, rgb(59, 46, 110));
    sky.setColorAt(1, rgb(14, 21, 48));
    p.fillRect(QRectF(QPointF(0, 0), size), sky);

    drawWindow(p, LightsStage::backWindow, true);
    drawWindow(p, LightsStage::frontWindow, false);

    drawDock(p, LightsStage::dock, 0.16, 0.55);
    return image;
}

constexpr LumvineKind dockKind = LumvineKind::dock(DockEdge::bottom);

// The Dock chain hangs along the Dock as on a desktop.
QRectF dockLaid() { return Lumvine::dockRect(dockKind, LightsStage::dock); }

} // namespace

void drawWindow(QPainter& p, const QRectF& r, bool dark, bool outline) {
    QPainterPath card;
    card.addRoundedRect(r, 18, 18);
    const QColor fill = dark ? rgb(30, 31, 36) : rgb(245, 245, 247);
    // The shadow falls 14 points below the card with a blur of 40: the card alone casts it.
    transparencyLayer(
        p, [&](QPainter& q) { q.fillPath(card, fill); }, Shadow{QPointF(0, -14), 40, QColor::fromRgbF(0, 0, 0, 0.45f)},
        r.adjusted(-1, -1, 1, 1));
    if (outline) p.strokePath(card, QPen(QColor::fromRgbF(1, 1, 1, dark ? 0.12f : 0.6f), 0.5));

    const QColor buttons[] = {rgb(255, 95, 87), rgb(254, 188, 46), rgb(40, 200, 64)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(buttons[i]);
        p.drawEllipse(QRectF(r.left() + 18 + 20 * i, r.top() + 14, 12, 12));
    }
    const QColor ink = dark ? QColor::fromRgbF(1, 1, 1, 0.08f) : QColor::fromRgbF(0, 0, 0, 0.08f);
    for (int j = 0; j < 6; ++j) {
        const double w = (j % 2 == 0 ? 0.62 : 0.45) * r.width();
        p.fillRect(QRectF(r.left() + 28, r.top() + 78 + 34 * j, w, 12), ink);
    }
}

void drawDock(QPainter& p, const QRectF& dock, double plateAlpha, double tileAlpha) {
    QPainterPath plate;
    plate.addRoundedRect(dock, 22, 22);
    p.fillPath(plate, QColor::fromRgbF(1, 1, 1, float(plateAlpha)));
    // Ten 50-point tiles with 14-point margins and 8-point gaps, 8 points above the bottom.
    const RGB icons[] = {RGB::bytes(242, 70, 58), RGB::bytes(255, 176, 46), RGB::bytes(47, 203, 110),
                         RGB::bytes(61, 123, 255), RGB::bytes(242, 72, 155)};
    for (int i = 0; i < 10; ++i) {
        const RGB& c = icons[i % 5];
        const RGB pale{c.r + (1 - c.r) * 0.3, c.g + (1 - c.g) * 0.3, c.b + (1 - c.b) * 0.3};
        QPainterPath tile;
        tile.addRoundedRect(QRectF(dock.left() + 14 + 58 * i, dock.bottom() - 8 - 50, 50, 50), 12, 12);
        p.fillPath(tile, pale.color(tileAlpha));
    }
}

std::vector<QRectF> backChainMask(const QRectF& chain, const QRectF& front, const ScreenInfo& screen) {
    const QRectF reach = chain.adjusted(-340, -120, 340, 120).intersected(screen.quartz);
    if (reach.isEmpty()) return {};
    const QRectF holes[] = {front};
    std::vector<QRectF> visible = subtract(reach, holes);
    for (QRectF& r : visible)
        r = QRectF(r.x() - screen.quartz.left(), screen.quartz.height() - (r.bottom() - screen.quartz.top()), r.width(), r.height());
    return visible;
}

ScreenInfo LightsStage::display() {
    ScreenInfo s;
    s.id = 1;
    s.cocoa = QRectF(0, 0, 1440, 900);
    s.quartz = QRectF(0, 0, 1440, 900);
    // 80 points of Dock below, 24 of menu bar above (bottom-left origin).
    s.visible = QRectF(0, 80, 1440, 796);
    s.scale = pixelsPerPoint;
    s.notch = 0;
    return s;
}

LightsStage::LightsStage(BulbStyle style, Drape drape, Palette palette)
    : front(7, LumvineKind::window(drape), style, frontWindow.size(), frontBirth, int(colors(palette).size()), 0),
      back(3, LumvineKind::window(drape), style, backWindow.size(), backWindow.topLeft(), int(colors(palette).size()), 0),
      dockChain(3340, dockKind, style, dockLaid().size(), dockLaid().topLeft(), int(colors(palette).size()), 0),
      root(stageRoot(display().quartz.size(), desktop(), pixelsPerPoint)) {
    const ScreenInfo screen = display();
    SettlingRun run(palette);
    const QPointF frontFinal = frontWindow.topLeft();
    for (int k = 0; k < frames; ++k) {
        const double e = 1 - std::pow(1 - std::min(double(k) / carryFrames, 1.0), 3);
        const QPointF frontTarget = frontBirth + e * (frontFinal - frontBirth);
        run.frame(k);
        for (Lumvine* chain : {&front, &back, &dockChain}) run.step(*chain, chain == &front ? frontTarget : chain->origin, 1.0);
    }

    // Back window's chain first, so the front window's and the Dock's lie over it.
    backLayer = std::make_unique<LumvineLayer>(*root);
    frontLayer = std::make_unique<LumvineLayer>(*root);
    dockLayer = std::make_unique<LumvineLayer>(*root);
    backLayer->render(back, screen, palette, 1, drawnAt);
    frontLayer->render(front, screen, palette, 1, drawnAt);
    dockLayer->render(dockChain, screen, palette, 1, drawnAt);

    // The back window's lights show around it, but not through the front window.
    const std::vector<QRectF> visible = backChainMask(QRectF(back.origin, back.size), frontWindow, screen);
    backLayer->setMask(visible);
}

LightsStage::~LightsStage() = default;

QImage LightsStage::picture() { return renderPicture(root, pixelsPerPoint, drawnAt); }

int renderLights(const QString& path, BulbStyle style, Drape drape, Palette palette) {
    LightsStage stage(style, drape, palette);
    return writeRender(stage.picture(), path);
}

} // namespace tw::Snapshot
