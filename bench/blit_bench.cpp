// The cost of the pixel loops that draw sprites and halos: a bulb's halo (64 pixels a side,
// a radial glow with clear corners) turned by a swing and scaled up as the chains draw it.
#include "gfx/Blit.h"
#include "gfx/RoundLayer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRadialGradient>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace tw;

namespace {

QImage halo() {
    QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QRadialGradient g(QPointF(32, 32), 32);
    g.setColorAt(0, QColor(255, 200, 160, 220));
    g.setColorAt(0.45, QColor(250, 90, 60, 50));
    g.setColorAt(1, QColor(250, 90, 60, 0));
    p.fillRect(img.rect(), g);
    return img;
}

// Halos at many swing angles and half-pixel positions over a translucent ground, at a
// twinkling opacity. Counts the pixels of the octagons drawn.
void turnedHalos(benchmark::State& state, bool wide, bool footprint) {
    const QImage glow = halo();
    const blit::Footprint fp = blit::footprintOf(glow);
    QImage target(512, 512, QImage::Format_ARGB32_Premultiplied);
    target.fill(QColor(30, 20, 50, 120));
    const QRegion clip(target.rect());
    blit::allowWide(wide);
    int k = 0;
    for (auto _ : state) {
        const double angle = 0.35 * std::sin(k * 0.37), shift = (k % 7) * 0.3;
        const QTransform t = QTransform().translate(256 + shift, 256 - shift).rotateRadians(angle).scale(1.18, 1.18).translate(-32, -32);
        blit::image(target, clip, glow, glow.rect(), t, 100 + (k * 37) % 157, footprint ? &fp : nullptr);
        ++k;
        benchmark::DoNotOptimize(target.constBits());
    }
    blit::allowWide(true);
    state.SetItemsProcessed(state.iterations() * 4480);  // the disc's pixels, about
}
void turnedHaloWide(benchmark::State& state) { turnedHalos(state, true, true); }
void turnedHaloPlain(benchmark::State& state) { turnedHalos(state, false, true); }
void turnedHaloWideWholeSquare(benchmark::State& state) { turnedHalos(state, true, false); }
BENCHMARK(turnedHaloWide);
BENCHMARK(turnedHaloPlain);
BENCHMARK(turnedHaloWideWholeSquare);

// The same halos as the bulbs draw them now: upright, whatever the swing, from the pre-scaled
// sprite of the nearest quarter-pixel phase (RoundLayer), copied at the same opacities.
void uprightHalo(benchmark::State& state) {
    const QImage glow = halo();
    QImage target(512, 512, QImage::Format_ARGB32_Premultiplied);
    target.fill(QColor(30, 20, 50, 120));
    const QRegion clip(target.rect());
    const double side = 64 * 1.18;
    int k = 0;
    for (auto _ : state) {
        const double shift = (k % 7) * 0.3;
        QPoint at;
        const RoundSprites::Sprite* s = RoundSprites::upright(glow, side, side, 256 + shift - side / 2, 256 - shift - side / 2, at);
        const QPoint p = at + s->offset;
        blit::image(target, clip, s->image, s->image.rect(), QTransform::fromTranslate(p.x(), p.y()), 100 + (k * 37) % 157);
        ++k;
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 4480);
}
BENCHMARK(uprightHalo);

} // namespace
