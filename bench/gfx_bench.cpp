// The layer renderer's cost per frame: a whole 1920 × 1080 overlay with ~200 small layers
// repainted, against the same tree after one small layer moved (only its old and new places
// repainted), a frame with no change, and the background snowfall.
#include "gfx/Blur.h"
#include "gfx/Canvas.h"
#include "gfx/ParticleLayer.h"
#include "gfx/Renderer.h"
#include "support/Painted.h"
#include "gfx/ShapeLayer.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace tw;

// Draws one bulb on a 12 by 21 point canvas at two pixels a point, the size of the frame the scene
// gives it. The cap is filled after the glass and overlaps its top by one point (5.4 to 6.4),
// which hides the straight edge where the glass ends.
QImage sprite(const QColor& c) {
    Canvas canvas(QSizeF(12, 21), 2, Canvas::Origin::topLeft);
    QPainter& p = canvas.painter();
    QPainterPath glass;
    // The outline is left open at the top; filling closes it with a straight line from (8.5, 5.4)
    // back to (3.5, 5.4).
    glass.moveTo(3.5, 5.4);
    glass.cubicTo(0.8, 8.6, 2.5, 16.2, 6, 20.4);
    glass.cubicTo(9.5, 16.2, 11.2, 8.6, 8.5, 5.4);
    p.fillPath(glass, c);
    p.fillRect(QRectF(3.5, 0, 5, 6.4), QColor(60, 80, 60));
    return canvas.image();
}

QImage halo(const QColor& c) {
    Canvas canvas(QSizeF(64, 64), 2);
    // The radius is half the canvas side, so the colour has faded to nothing where the circle
    // meets the edges, and the corners beyond it stay clear.
    QRadialGradient g(QPointF(32, 32), 32);
    QColor a = c, b = c;
    a.setAlphaF(0.8f);
    b.setAlphaF(0);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    canvas.painter().fillRect(QRectF(0, 0, 64, 64), g);
    return canvas.image();
}

// ~200 layers: a cord and 66 bulb holders with halo and glass, spread over a 1920 × 1080 root.
struct Scene {
    LayerPtr root = Layer::make();
    // The holders in the order they were made, so that a benchmark can move one without searching
    // the tree.
    std::vector<LayerPtr> holders;
    Scene() {
        root->setBounds(QRectF(0, 0, 1920, 1080));
        auto cord = ShapeLayer::make();
        QPainterPath path;
        path.moveTo(0, 900);
        // Twenty arcs of 96 points span the 1920 exactly. The first runs from (0, 900) to (96,
        // 900) with its control point at (48, 860), so its middle reaches y = 880.
        for (int i = 1; i <= 20; ++i) path.quadTo(i * 96 - 48, 860, i * 96, 900);
        cord->setPath(path);
        cord->setFillColor(std::nullopt);
        cord->setStrokeColor(QColor(40, 60, 40));
        cord->setLineWidth(1.6);
        root->addSublayer(cord);
        const QColor colours[] = {Qt::red, QColor(255, 176, 46), Qt::green, QColor(61, 123, 255)};
        for (int i = 0; i < 66; ++i) {
            auto holder = Layer::make();
            // Two rows of 33: bulb 32 ends the first at x = 20 + 32 * 57 = 1844, and bulb 33
            // starts the second at x = 20.
            holder->setPosition(QPointF(20 + (i % 33) * 57, i < 33 ? 890 : 300));
            // The tilt stays within 0.2 radians either way, and bulb 0 hangs straight.
            holder->setTransform(QTransform().rotateRadians(0.2 * std::sin(i)));
            auto h = Layer::make();
            h->setContents(halo(colours[i % 4]));
            h->setContentsScale(2);
            // Centred on (0, -12.5), inside the bulb's own frame, which runs from -21 to 0.
            h->setFrame(QRectF(-32, -44.5, 64, 64));
            h->setOpacity(0.7);
            auto base = Layer::make();
            base->setContents(sprite(colours[i % 4]));
            base->setContentsScale(2);
            base->setFrame(QRectF(-6, -21, 12, 21));
            holder->addSublayer(h);
            holder->addSublayer(base);
            root->addSublayer(holder);
            holders.push_back(holder);
        }
    }
};

void BM_RenderFull(benchmark::State& state) {
    Scene scene;
    bench::Painted painted(scene.root, 1);
    double now = 0;
    for (auto _ : state) painted.whole(now += 1.0 / 60);
    // The cord, and a holder, halo and bulb for each of the 66: 199, the root not counted.
    state.counters["layers"] = 1 + 3 * 66;
}
BENCHMARK(BM_RenderFull)->Unit(benchmark::kMillisecond);

void BM_RenderOneMoved(benchmark::State& state) {
    Scene scene;
    bench::Painted painted(scene.root, 1);
    double now = 0;
    int k = 0;
    long pixels = 0;
    for (auto _ : state) {
        Layer& l = *scene.holders[10];
        // Steps 3 points right on odd frames and back on even ones, so the holder swings between x
        // = 590 and 593 however many iterations run. Its halo and bulb are sublayers and move with
        // it.
        l.setPosition(l.position() + QPointF(++k % 2 ? 3 : -3, 0));
        pixels += painted.frame(now += 1.0 / 60);
    }
    state.counters["px/frame"] = benchmark::Counter(double(pixels) / double(state.iterations()));
}
BENCHMARK(BM_RenderOneMoved)->Unit(benchmark::kMicrosecond);

void BM_RenderNothingChanged(benchmark::State& state) {
    Scene scene;
    bench::Painted painted(scene.root, 1);
    double now = 0;
    // The time still advances, so this is the cost of a frame that finds nothing to repaint.
    for (auto _ : state) benchmark::DoNotOptimize(painted.frame(now += 1.0 / 60));
}
BENCHMARK(BM_RenderNothingChanged)->Unit(benchmark::kMicrosecond);

// (The background snowfall's frame is measured in snowfall_bench, on the snowfall itself.)

void BM_ParticleStep(benchmark::State& state) {
    auto snow = ParticleLayer::make();
    snow->setSeed(1);
    snow->setEmitterShape(ParticleLayer::Shape::line);
    snow->setEmitterPosition({720, 916});
    snow->setEmitterSize({2040, 1});
    QImage dot(32, 32, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::white);
    ParticleCell c;
    c.contents = dot;
    c.contentsScale = 2;
    c.velocity = 40;
    c.velocityRange = 15;
    c.lifetime = 40;
    c.birthRate = 120;
    snow->setCells({c});
    // 45 seconds of steps outlast the 40 second lifetime, so births and deaths balance before
    // timing starts, at about 120 * 40 = 4800 particles. Without this the count would still be
    // growing while measured.
    for (int i = 0; i < 60 * 45; ++i) snow->step(1.0 / 60);
    for (auto _ : state) snow->step(1.0 / 60);
    state.counters["particles"] = double(snow->particleCount());
}
BENCHMARK(BM_ParticleStep)->Unit(benchmark::kMicrosecond);

void BM_BlurAlpha(benchmark::State& state) {
    QImage plane(256, 256, QImage::Format_Alpha8);
    // A new QImage's pixels are uninitialised, so the margin around the square has to be cleared.
    plane.fill(0);
    // Alpha8 has one byte a pixel, so this sets columns 64 to 191: an opaque square with 64 clear
    // pixels on every side.
    for (int y = 64; y < 192; ++y) std::memset(plane.scanLine(y) + 64, 255, 128);
    for (auto _ : state) {
        // The blur works in place, so each iteration needs a fresh copy or it would blur the last
        // result again. The copying is part of the measured time.
        QImage copy = plane.copy();
        blurAlpha(copy, 8);
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(BM_BlurAlpha)->Unit(benchmark::kMicrosecond);

} // namespace
