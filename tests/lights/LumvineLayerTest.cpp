#include "LumvineTesting.h"

#include "gfx/GfxTestUtil.h"
#include "gfx/Renderer.h"
#include "lights/Audio.h"
#include "lights/BulbArt.h"
#include "lights/DockBough.h"
#include "lights/DockShape.h"
#include "lights/Lumvine.h"
#include "lights/LightShow.h"
#include "lights/LumvineLayer.h"
#include "platform/memory/MemoryAudioTap.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using namespace tw;

namespace {

ScreenInfo display(QRectF quartz = QRectF(0, 0, 1440, 900), double scale = 2) {
    ScreenInfo s;
    s.id = 1;
    s.quartz = quartz;
    s.cocoa = QRectF(0, 0, quartz.width(), quartz.height());
    s.visible = s.cocoa;
    s.scale = scale;
    return s;
}

LayerPtr overlayRoot(const ScreenInfo& s) {
    auto root = Layer::make();
    root->setBounds(QRectF(QPointF(0, 0), s.quartz.size()));
    return root;
}

Lumvine windowChain(QPointF origin = QPointF(200, 150), QSizeF size = QSizeF(700, 400), double born = 0,
                    Drape drape = Drape::swags) {
    return Lumvine(21, LumvineKind::window(drape), BulbStyle::classic, size, origin, 5, born);
}

// Where a point of a holder's space lands in top-left screen points.
QPointF onScreen(const Layer& holder, QPointF local, const ScreenInfo& s, QPointF offset) {
    const QPointF p = holder.toSuperlayer().map(local);
    return QPointF(p.x() + s.quartz.left() + offset.x(), s.quartz.height() - (p.y() + offset.y()) + s.quartz.top());
}

// A window stand-in at scale 1, only ever repainted where the renderer reports damage.
struct Window : test::Target {
    explicit Window(LayerPtr root) : Target(std::move(root), 1) {}
};

// A chain's layers in an overlay root, lit by a light show of `rhythm` and repainted where damaged.
struct ShowScene {
    ScreenInfo screen;
    LayerPtr root;
    LumvineLayer layer;
    Lumvine chain;
    MemoryAudioTap tap;
    AudioReactor audio{tap};
    LightShow show{audio};
    Window window;
    ShowScene(const ScreenInfo& s, Lumvine c, Rhythm rhythm)
        : screen(s), root(overlayRoot(s)), layer(*root), chain(std::move(c)), window(root) {
        show.rhythm = rhythm;
    }
};

int litPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

void expectNear(QPointF a, QPointF b, double tolerance = 1e-9) {
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}
} // namespace

TEST(LumvineLayer, FadesInOverAQuarterSecondAndOutOverThreeTenths) {
    const ScreenInfo s = display();
    auto root = overlayRoot(s);
    LumvineLayer layer(*root);
    Lumvine chain = windowChain(QPointF(200, 150), QSizeF(700, 400), 10);
    struct Case {
        std::optional<double> dying;
        double now;
        double opacity;
    };
    const Case cases[] = {
        {{}, 10, 0},       {{}, 10.125, 0.5}, {{}, 10.25, 1},    {{}, 14, 1},
        {20.0, 20, 1},     {20.0, 20.15, 0.5}, {20.0, 20.3, 0},   {20.0, 25, 0},
    };
    for (const Case& c : cases) {
        chain.dying = c.dying;
        layer.render(chain, s, Palette::classic, 1, c.now);
        EXPECT_NEAR(layer.container->opacity(), c.opacity, 1e-9) << "at " << c.now << (c.dying ? " dying" : "");
    }
}

TEST(LumvineLayer, BrightnessSettingDimsGlassAndHaloByTheirOwnCurves) {
    const ScreenInfo s = display();
    auto root = overlayRoot(s);
    LumvineLayer layer(*root);
    Lumvine chain = windowChain();
    ASSERT_GE(chain.bulbs.size(), 2u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double setting, bright, lit, halo;
    };
    const Case cases[] = {
        {1.0, 1, 1, 0.95},
        // The setting's floor is 0.2: glass at 0.35, halo at 0.19 of full.
        {0.0, 1, 0.35, 0.19},
        {-4, 1, 0.35, 0.19},
        {nan, 1, 0.35, 0.19},
        {0.0, 0.5, 0.35 * std::pow(0.5, 1.15), 0.19 * std::pow(0.5, 1.7)},
        {0.6, 0.8, 0.75 * std::pow(0.8, 1.15), 0.57 * std::pow(0.8, 1.7)},
        // The ceiling is 1.4; the glass never passes full, the halo is capped at 1.
        {3.0, 0.5, std::pow(0.5, 1.15), 1.33 * std::pow(0.5, 1.7)},
        {1.0, 1.45, 1, 1},
        // A bulb below zero is dark, not negative.
        {1.0, -0.3, 0, 0},
    };
    for (const Case& c : cases) {
        for (Bulb& b : chain.bulbs) b.bright = c.bright;
        layer.render(chain, s, Palette::classic, c.setting, 5);
        for (std::size_t i = 0; i < chain.bulbs.size(); ++i) {
            EXPECT_NEAR(layer.lits[i]->opacity(), c.lit, 1e-9) << "setting " << c.setting << " bright " << c.bright;
            EXPECT_NEAR(layer.halos[i]->opacity(), c.halo, 1e-9) << "setting " << c.setting << " bright " << c.bright;
            EXPECT_EQ(layer.bases[i]->opacity(), 1) << "the unlit glass always shows";
        }
    }
}

TEST(LumvineLayer, BulbImagesAreAssignedOnlyWhenTheirKeyChanges) {
    const ScreenInfo s = display();
    auto root = overlayRoot(s);
    LumvineLayer layer(*root);
    Lumvine chain = windowChain();
    auto expectSprites = [&](Palette palette, const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(layer.holders.size(), chain.bulbs.size());
        const auto cols = colors(palette);
        for (std::size_t i = 0; i < chain.bulbs.size(); ++i) {
            const BulbSprites& sp = BulbArt::sprites(chain.style, cols[std::size_t(chain.bulbs[i].color) % cols.size()],
                                                     cordColor(palette, chain.style), s.scale);
            EXPECT_EQ(layer.bases[i]->picture().cacheKey(), sp.base.cacheKey()) << "bulb " << i;
            EXPECT_EQ(layer.lits[i]->picture().cacheKey(), sp.lit.cacheKey()) << "bulb " << i;
            EXPECT_EQ(layer.halos[i]->picture().cacheKey(), sp.halo.cacheKey()) << "bulb " << i;
            // The socket at the holder's origin, the bulb below it, the halo round the glass.
            EXPECT_EQ(layer.lits[i]->frame(), QRectF(-sp.size.width() / 2, -sp.size.height(), sp.size.width(), sp.size.height()));
            EXPECT_EQ(layer.halos[i]->frame().center(), QPointF(0, -sp.glassCenter));
            EXPECT_EQ(layer.halos[i]->frame().width(), 2 * sp.haloRadius);
        }
    };
    layer.render(chain, s, Palette::classic, 1, 5);
    expectSprites(Palette::classic, "first frame");

    // A frame after a move draws no image and assigns none: a stand-in image stays.
    QImage standIn(4, 4, QImage::Format_ARGB32_Premultiplied);
    standIn.fill(Qt::magenta);
    layer.lits[0]->setPicture(standIn);
    const QPointF before = layer.holders[0]->position();
    chain.step(QPointF(260, 180), 1.0 / 60, 5, 0.4, false);
    layer.render(chain, s, Palette::classic, 1, 5);
    EXPECT_NE(layer.holders[0]->position(), before) << "the bulbs moved with the window";
    EXPECT_EQ(layer.lits[0]->picture().cacheKey(), standIn.cacheKey());

    // A rebuild to another bulb count assigns every bulb's images again.
    const std::size_t oldCount = chain.bulbs.size();
    chain.rebuild(QSizeF(1100, 400), chain.kind, chain.style, 5);
    ASSERT_GT(chain.bulbs.size(), oldCount);
    layer.render(chain, s, Palette::classic, 1, 5);
    expectSprites(Palette::classic, "grown");
    chain.rebuild(QSizeF(300, 400), chain.kind, chain.style, 5);
    layer.render(chain, s, Palette::classic, 1, 5);
    expectSprites(Palette::classic, "shrunk");
    // The container holds the cord and exactly one holder per bulb, in bulb order.
    ASSERT_EQ(layer.container->sublayers().size(), chain.bulbs.size() + 1);
    EXPECT_EQ(layer.container->sublayers()[0], layer.cord);
    for (std::size_t i = 0; i < layer.holders.size(); ++i) {
        EXPECT_EQ(layer.container->sublayers()[i + 1], layer.holders[i]);
        const auto& inside = layer.holders[i]->sublayers();
        ASSERT_EQ(inside.size(), 3u);
        EXPECT_EQ(inside[0], layer.halos[i]);
        EXPECT_EQ(inside[1], layer.bases[i]);
        EXPECT_EQ(inside[2], layer.lits[i]);
    }

    // Another palette: new images and a new wire colour.
    const QColor classicWire = *layer.cord->strokeColor();
    layer.render(chain, s, Palette::frost, 1, 5);
    expectSprites(Palette::frost, "palette changed");
    EXPECT_NE(*layer.cord->strokeColor(), classicWire);
}

TEST(LumvineLayer, WireLooksFollowTheStyle) {
    const ScreenInfo s = display();
    auto root = overlayRoot(s);
    struct Case {
        BulbStyle style;
        double width;
        double shade; // the part of the palette's wire colour kept
        double alpha;
    };
    for (const Case& c : {Case{BulbStyle::classic, 1.6, 0.9, 0.96}, Case{BulbStyle::fairy, 0.85, 1, 0.9},
                          Case{BulbStyle::globe, 1.8, 0.9, 0.96}}) {
        LumvineLayer layer(*root);
        Lumvine chain(5, LumvineKind::window(Drape::swags), c.style, QSizeF(600, 400), QPointF(100, 100), 5, 0);
        layer.render(chain, s, Palette::gold, 1, 5);
        const RGB wire = cordColor(Palette::gold, c.style);
        const QColor got = *layer.cord->strokeColor();
        EXPECT_NEAR(got.redF(), wire.r * c.shade, 1e-3);
        EXPECT_NEAR(got.greenF(), wire.g * c.shade, 1e-3);
        EXPECT_NEAR(got.blueF(), wire.b * c.shade, 1e-3);
        EXPECT_NEAR(got.alphaF(), c.alpha, 1e-3);
        EXPECT_EQ(layer.cord->lineWidth(), c.width);
        EXPECT_EQ(layer.cord->fillColor(), std::nullopt) << "a wire is never filled";
        // Every holder is the sprite scaled by the style and turned by the bulb's angle.
        for (std::size_t i = 0; i < chain.bulbs.size(); ++i) {
            const QTransform& t = layer.holders[i]->transform();
            EXPECT_NEAR(std::hypot(t.m11(), t.m12()), bulbScale(c.style), 1e-9);
            EXPECT_NEAR(std::atan2(t.m12(), t.m11()), std::remainder(chain.bulbs[i].angle, 2 * std::numbers::pi), 1e-9);
        }
    }
}

TEST(LumvineLayer, BulbsHangFromTheirRopePointsInTheDisplaysBottomLeftPoints) {
    // A display right of and above the first, and a root 30 points in from its left and 40 up
    // from its bottom.
    const ScreenInfo s = display(QRectF(1440, -200, 1920, 1080), 1);
    const QPointF offset(30, 40);
    EXPECT_EQ(LumvineLayer::toLayer(QPointF(1500, 100), s, offset), QPointF(30, 740));
    EXPECT_EQ(LumvineLayer::toLayer(QPointF(1440, -200), s, QPointF()), QPointF(0, 1080));

    auto root = overlayRoot(s);
    LumvineLayer layer(*root);
    Lumvine chain = windowChain(QPointF(1700, 50));
    // Turn the bulbs every which way: the glass must lie along (sin a, cos a) from the rope
    // point, in top-left screen points (0 hangs down, std::numbers::pi / 2 points to +x).
    const double angles[] = {0, std::numbers::pi / 2, -std::numbers::pi / 2, std::numbers::pi, 0.3};
    for (std::size_t i = 0; i < chain.bulbs.size(); ++i) chain.bulbs[i].angle = angles[i % 5];
    layer.render(chain, s, Palette::classic, 1, 5, offset);
    const BulbSprites& sp = BulbArt::sprites(BulbStyle::classic, colors(Palette::classic)[0],
                                             cordColor(Palette::classic, BulbStyle::classic), s.scale);
    const double reach = sp.glassCenter * bulbScale(BulbStyle::classic);
    for (std::size_t i = 0; i < chain.bulbs.size(); ++i) {
        const Bulb& b = chain.bulbs[i];
        const QPointF rope(chain.x[std::size_t(b.p)], chain.y[std::size_t(b.p)]);
        expectNear(onScreen(*layer.holders[i], QPointF(0, 0), s, offset), rope);
        expectNear(onScreen(*layer.holders[i], QPointF(0, -sp.glassCenter), s, offset),
                   rope + reach * QPointF(std::sin(b.angle), std::cos(b.angle)));
    }
    // The wire starts at the chain's first point, converted the same way.
    const QPointF first(chain.x[std::size_t(chain.chains[0][0])], chain.y[std::size_t(chain.chains[0][0])]);
    const auto e = layer.cord->path().elementAt(0);
    EXPECT_TRUE(e.isMoveTo());
    expectNear(QPointF(e.x, e.y), LumvineLayer::toLayer(first, s, offset));
}

TEST(LumvineLayer, CordCurvesFromMidpointToMidpointThroughTheRope) {
    const ScreenInfo s = display(QRectF(0, 0, 1000, 800), 1);
    Lumvine chain = windowChain();
    // A rope of hand-placed points: a chain of five, one of two, and one of a single point
    // (nothing to draw).
    chain.x = {100, 140, 180, 220, 260, 500, 560, 700};
    chain.y = {100, 130, 120, 150, 110, 300, 320, 50};
    chain.chains = {{0, 1, 2, 3, 4}, {5, 6}, {7}};
    QPainterPath path;
    LumvineLayer::cordPath(chain, s, QPointF(), path);
    auto P = [&](int i) { return LumvineLayer::toLayer(QPointF(chain.x[std::size_t(i)], chain.y[std::size_t(i)]), s, QPointF()); };

    // Qt keeps a quadratic curve as a cubic: its control points lie 2/3 of the way from each
    // end towards the quadratic's one control point.
    ASSERT_EQ(path.elementCount(), 1 + 3 * 3 + 1 + 2);
    int k = 0;
    auto next = [&] { return path.elementAt(k++); };
    auto at = [](const QPainterPath::Element& e) { return QPointF(e.x, e.y); };
    auto e = next();
    EXPECT_TRUE(e.isMoveTo());
    expectNear(at(e), P(0));
    QPointF start = P(0);
    for (int j = 1; j <= 3; ++j) {
        const auto c1 = next(), c2 = next(), end = next();
        ASSERT_TRUE(c1.isCurveTo());
        const QPointF mid = (P(j) + P(j + 1)) / 2;
        expectNear(at(end), mid, 1e-9);
        expectNear(start + 1.5 * (at(c1) - start), P(j), 1e-9);
        expectNear(mid + 1.5 * (at(c2) - mid), P(j), 1e-9);
        start = mid;
    }
    e = next();
    EXPECT_TRUE(e.isLineTo());
    expectNear(at(e), P(4));
    // Two points: a single straight line.
    e = next();
    EXPECT_TRUE(e.isMoveTo());
    expectNear(at(e), P(5));
    e = next();
    EXPECT_TRUE(e.isLineTo());
    expectNear(at(e), P(6));
}

TEST(LumvineLayer, MaskChangesOnlyWhenItsRectanglesDo) {
    const ScreenInfo s = display(QRectF(0, 0, 800, 600), 1);
    auto root = overlayRoot(s);
    int changes = 0;
    root->setChangeHandler([&] { ++changes; });
    LumvineLayer layer(*root);
    Lumvine chain = windowChain(QPointF(50, 100), QSizeF(700, 300));
    for (Bulb& b : chain.bulbs) b.bright = 1;
    layer.render(chain, s, Palette::classic, 1, 5);
    Window window(root);
    window.frame(5);
    const QImage whole = window.image.copy();

    // Only the right half of the display (bottom-left points) shows the chain.
    const std::vector<QRectF> right{QRectF(400, 0, 200, 600), QRectF(600, 0, 200, 600)};
    layer.setMask(right);
    ASSERT_TRUE(layer.maskRects);
    EXPECT_EQ(*layer.maskRects, right);
    EXPECT_FALSE(window.frame(5).isEmpty());
    const QImage& masked = window.image;
    int leftLit = 0, rightLit = 0, wholeLeft = 0, rightDiffers = 0;
    for (int y = 0; y < masked.height(); ++y)
        for (int x = 0; x < masked.width(); ++x) {
            const bool inMasked = qAlpha(masked.pixel(x, y)) > 0;
            if (x < 400) {
                leftLit += inMasked;
                wholeLeft += qAlpha(whole.pixel(x, y)) > 0;
            } else {
                rightLit += inMasked;
                const QRgb a = masked.pixel(x, y), b = whole.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                // Sampling a turned image may round a last bit differently where a clip starts
                // its span.
                rightDiffers += d > 1;
            }
        }
    EXPECT_GT(wholeLeft, 0) << "unmasked, the chain reaches the left half";
    EXPECT_EQ(leftLit, 0);
    EXPECT_GT(rightLit, 0);
    EXPECT_EQ(rightDiffers, 0) << "inside the mask the chain is drawn as it was";

    // The same rectangles again: nothing changes, nothing is repainted.
    const int before = changes;
    const std::vector<QRectF> again = right;
    layer.setMask(again);
    EXPECT_EQ(changes, before);
    EXPECT_TRUE(window.frame(5).isEmpty());

    // Other rectangles, then none: the mask goes and the whole chain shows again.
    layer.setMask(std::vector<QRectF>{QRectF(0, 0, 10, 10)});
    EXPECT_FALSE(window.frame(5).isEmpty());
    layer.setMask(std::nullopt);
    EXPECT_FALSE(layer.maskRects);
    EXPECT_EQ(layer.container->maskRects(), std::nullopt);
    EXPECT_FALSE(window.frame(5).isEmpty());
    EXPECT_EQ(litPixels(window.image), litPixels(whole));
    layer.setMask(std::nullopt);
    EXPECT_TRUE(window.frame(5).isEmpty()) << "no mask twice is no change either";

    // An empty list hides the chain.
    layer.setMask(std::vector<QRectF>{});
    window.frame(5);
    EXPECT_EQ(litPixels(window.image), 0);
}

TEST(LumvineLayer, ASettledChainCostsNoRepaint) {
    const ScreenInfo s = display(QRectF(0, 0, 800, 600), 1);
    auto root = overlayRoot(s);
    LumvineLayer layer(*root);
    Lumvine chain = windowChain(QPointF(50, 100), QSizeF(700, 300));
    Window window(root);
    layer.render(chain, s, Palette::classic, 1, 5);
    window.frame(5);
    // The same chain drawn again (the cord's path rebuilt from the same rope) is no change.
    layer.render(chain, s, Palette::classic, 1, 5.5);
    EXPECT_TRUE(window.frame(5.5).isEmpty());
    // One bulb lit: only its neighbourhood is repainted.
    chain.bulbs[3].bright = 0.8;
    layer.render(chain, s, Palette::classic, 1, 6);
    const QRect damaged = window.frame(6).boundingRect();
    EXPECT_FALSE(damaged.isEmpty());
    EXPECT_LT(damaged.width(), 120);
    EXPECT_LT(damaged.height(), 120);
}

TEST(LumvineLayer, ACalmChainPaintsOnlyTheFramesInWhichItsGlowShowsAChange) {
    // A settled chain glowing as the steady rhythm does (about 4 % either way over five seconds,
    // each bulb in its own phase), drawn 60 times a second for four seconds: a frame paints only
    // when some bulb's glass or halo changes by a level that 8 bits show, and such small changes
    // wait for the glow's beats, five a second (the halo's fastest change, about 20 levels a
    // second, gathers no more than four levels between two); a glow that stands still paints
    // nothing at all after the first frame.
    for (double amplitude : {0.04, 0.0}) {
        const ScreenInfo s = display(QRectF(0, 0, 800, 600), 1);
        auto root = overlayRoot(s);
        LumvineLayer layer(*root);
        Lumvine chain = windowChain(QPointF(50, 100), QSizeF(700, 300));
        Window window(root);
        double now = 5;
        auto draw = [&] {
            for (Bulb& b : chain.bulbs) b.bright = 0.95 + amplitude * std::sin(1.3 * now + b.phase);
            Transaction t;
            layer.render(chain, s, Palette::classic, 1, now);
        };
        auto levels = [&] {
            std::vector<int> v;
            for (std::size_t i = 0; i < layer.lits.size(); ++i) {
                v.push_back(visibleLevel(layer.lits[i]->opacity()));
                v.push_back(visibleLevel(layer.halos[i]->opacity()));
            }
            return v;
        };
        draw();
        window.frame(now);
        std::vector<int> shown = levels();
        ASSERT_FALSE(shown.empty());
        const int frames = 240;
        int painted = 0, changes = 0;
        for (int frame = 0; frame < frames; ++frame) {
            now += 1.0 / 60;
            draw();
            const std::vector<int> next = levels();
            changes += next != shown;
            shown = next;
            painted += !window.frame(now).isEmpty();
        }
        EXPECT_LE(painted, changes) << amplitude;
        EXPECT_LE(painted, 4 * 5 + 1) << amplitude;
        if (amplitude == 0) {
            EXPECT_EQ(painted, 0);
        } else {
            EXPECT_GT(painted, 0);
        }
        EXPECT_EQ(window.image, renderImage(*root, 1, now)) << amplitude;
    }
}

TEST(LumvineLayer, ABreezeSwayedCalmChainPaintsOnlyOnTheGlowsBeatsAndADragAtOnce) {
    // A settled chain glowing steadily with the breeze on, stepped and drawn as the engine does
    // (ten frames a second at the calm pace, each stepped in thirtieths; or sixty): the sway moves
    // its bulbs and wire by fractions of a pixel, which wait for the glow's beats, so a frame
    // paints only when one falls in it, at most five a second. The sway is still shown (bulbs are
    // placed anew over the seconds), and the picture stays what a whole repaint gives. Then the
    // window is dragged a few points a frame at sixty frames a second: every frame paints.
    struct Case {
        Drape drape;
        double frame;  // seconds
        int parts;     // steps a frame
    };
    const Case cases[] = {{Drape::swags, 0.1, 3}, {Drape::drape, 0.1, 3}, {Drape::drape, 1.0 / 60, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drape " << int(c.drape) << ", frame " << c.frame);
        ShowScene scene(display(QRectF(0, 0, 1440, 900), 1), windowChain(QPointF(200, 150), QSizeF(700, 400), 0, c.drape),
                        Rhythm::steady);
        // The scene's parts by name (references: the lambdas below capture them).
        ScreenInfo& s = scene.screen;
        LayerPtr& root = scene.root;
        LumvineLayer& layer = scene.layer;
        Lumvine& chain = scene.chain;
        LightShow& show = scene.show;
        Window& window = scene.window;
        double now = 0;
        auto step = [&](QPointF to, double dt, int parts) {
            for (int k = 1; k <= parts; ++k) {
                const double h = dt / parts;
                now += h;
                show.update(h, now);
                chain.step(k == parts ? to : chain.origin, h, now, 0.4, true);
                for (Bulb& b : chain.bulbs) {
                    const double target = show.level(b.seq, b.color, 5, b.phase, b.speed);
                    b.bright += std::min((target > b.bright ? 24 : 7) * h, 1.0) * (target - b.bright);
                }
            }
            Transaction t;
            layer.render(chain, s, Palette::classic, 1, now);
        };
        // Settled at the frames' own steps: a rope's rest shape depends on their length.
        for (int i = 0; i < int(std::lround(10 / c.frame)); ++i) step(chain.origin, c.frame, c.parts);
        window.frame(now);
        std::vector<QPointF> placedAt;
        for (const LayerPtr& h : layer.holders) placedAt.push_back(h->position());

        const double seconds = 4;
        int painted = 0, offBeat = 0;
        for (int f = 0; f < int(std::lround(seconds / c.frame)); ++f) {
            const double previous = now;
            step(chain.origin, c.frame, c.parts);
            const bool paints = !window.frame(now).isEmpty();
            painted += paints;
            offBeat += paints && !SlowPace::beat(previous, now, SlowPace::glowBeats);
        }
        EXPECT_EQ(offBeat, 0) << "of " << painted << " painted frames";
        EXPECT_GT(painted, 0);
        EXPECT_LE(painted, int(seconds * SlowPace::glowBeats) + 1);
        int moved = 0;
        for (std::size_t i = 0; i < placedAt.size(); ++i) moved += layer.holders[i]->position() != placedAt[i];
        EXPECT_GT(moved, 0) << "the sway is shown";
        EXPECT_EQ(window.image, renderImage(*root, 1, now));

        for (int f = 0; f < 20; ++f) {
            step(chain.origin + QPointF(3, 1), 1.0 / 60, 1);
            EXPECT_FALSE(window.frame(now).isEmpty()) << "drag frame " << f;
        }
        EXPECT_EQ(window.image, renderImage(*root, 1, now));
    }
}

TEST(LumvineLayer, ATwinklingChainsHalosKeepTheHalosPaceWhileItsGlassKeepsItsOwn) {
    // A settled chain lit by the twinkle show, drawn 30 times a second for four seconds: a halo
    // shows a new light only on a beat of the glow's or the halos' clock, or once it lags its
    // light by SlowPace::haloLevels levels; it never trails by that many after a frame; the
    // glass goes on changing between the halos' beats; and the picture, repainted only where
    // damaged, stays what a whole repaint gives, to the byte.
    ShowScene scene(display(QRectF(0, 0, 800, 600), 1), windowChain(QPointF(50, 100), QSizeF(700, 300)), Rhythm::twinkle);
    // The scene's parts by name (references: the lambdas below capture them).
    ScreenInfo& s = scene.screen;
    LayerPtr& root = scene.root;
    LumvineLayer& layer = scene.layer;
    Lumvine& chain = scene.chain;
    LightShow& show = scene.show;
    Window& window = scene.window;
    double now = 5;
    auto draw = [&] {
        show.update(1.0 / 30, now);
        for (Bulb& b : chain.bulbs) b.bright = show.level(b.seq, b.color, 5, b.phase, b.speed);
        Transaction t;
        layer.render(chain, s, Palette::classic, 1, now);
    };
    const std::size_t count = layer.halos.size() ? layer.halos.size() : chain.bulbs.size();
    draw();
    window.frame(now);
    ASSERT_EQ(layer.halos.size(), count);
    std::vector<int> halos(count), lits(count);
    auto held = [&](const Layer& l) { return visibleLevel(l.presentedOpacity(now)); };
    for (std::size_t i = 0; i < count; ++i) halos[i] = held(*layer.halos[i]), lits[i] = held(*layer.lits[i]);
    int haloShows = 0, offBeat = 0, glassBetweenBeats = 0;
    const int frames = 120;
    for (int frame = 0; frame < frames; ++frame) {
        const double previous = now;
        now += 1.0 / 30;
        draw();
        window.frame(now);
        const bool beat = SlowPace::beat(previous, now, SlowPace::glowBeats) || SlowPace::beat(previous, now, SlowPace::haloBeats);
        for (std::size_t i = 0; i < count; ++i) {
            const int light = visibleLevel(layer.halos[i]->opacity());
            const int shown = held(*layer.halos[i]);
            if (shown != halos[i]) {
                ++haloShows;
                offBeat += !beat && std::abs(light - halos[i]) < SlowPace::haloLevels;
            }
            EXPECT_LT(std::abs(light - shown), SlowPace::haloLevels) << "bulb " << i << ", frame " << frame;
            halos[i] = shown;
            const int glass = held(*layer.lits[i]);
            glassBetweenBeats += glass != lits[i] && !beat;
            lits[i] = glass;
        }
        ASSERT_EQ(window.image, renderImage(*root, 1, now)) << "frame " << frame;
    }
    EXPECT_EQ(offBeat, 0) << "of " << haloShows << " new lights of the halos";
    EXPECT_GT(haloShows, 0);
    EXPECT_GT(glassBetweenBeats, 0);
}

TEST(LumvineLayer, ABulbOrCordMovedLessThanAnEighthOfAPixelIsNotDrawnAgain) {
    // A settled chain, one of its rope points (carrying a bulb) or one bulb's swing changed by a
    // little: a frame repaints only once some point of the bulb or the wire moves an eighth of a
    // device pixel from where it was drawn. Small moves that add up to that are drawn.
    struct Case {
        const char* what;
        double scale;
        std::vector<QPointF> moves;  // of the rope point, top-left points, one a frame (cumulative)
        std::vector<double> turns;   // of the bulb's swing, radians, one a frame (cumulative)
        std::vector<bool> painted;
    };
    const std::vector<Case> cases = {
        {"a twentieth of a pixel", 1, {{0.05, 0}}, {0}, {false}},
        {"a fifth of a pixel", 1, {{0, 0.2}}, {0}, {true}},
        {"a fifth of a point on a display of two pixels a point", 2, {{0.2, 0}}, {0}, {true}},
        {"a twentieth of a point at two pixels a point", 2, {{0, 0.05}}, {0}, {false}},
        {"moves adding up to a pixel", 1, {{0.05, 0}, {0.1, 0}, {0.15, 0}}, {0, 0, 0}, {false, false, true}},
        {"a ten-thousandth of a turn", 1, {{0, 0}}, {0.0001}, {false}},
        {"a twentieth of a radian", 1, {{0, 0}}, {0.05}, {true}},
        // The glass's far corner moves by 0.08 of a pixel; the halo, drawn upright, only by its
        // centre's 0.04, though its rim lies twice as far out as the corner.
        {"three thousandths of a radian", 1, {{0, 0}}, {0.003}, {false}},
        {"turns adding up to a sixth of a pixel at the glass's corner", 1, {{0, 0}, {0, 0}}, {0.003, 0.006}, {false, true}},
    };
    for (const Case& c : cases) {
        const ScreenInfo s = display(QRectF(0, 0, 800, 600), c.scale);
        auto root = overlayRoot(s);
        LumvineLayer layer(*root);
        Lumvine chain = windowChain(QPointF(50, 100), QSizeF(700, 300));
        for (Bulb& b : chain.bulbs) b.bright = 1;
        Bulb& bulb = chain.bulbs[4];
        const std::size_t p = std::size_t(bulb.p);
        const QPointF rope(chain.x[p], chain.y[p]);
        const double swing = bulb.angle;
        Renderer renderer(root, c.scale);
        QImage image(renderer.size(), QImage::Format_ARGB32_Premultiplied);
        auto frame = [&](double now) {
            const QRegion damage = renderer.damage(now).toQRegion();
            QPainter painter(&image);
            renderer.paint(painter);
            return damage;
        };
        layer.render(chain, s, Palette::classic, 1, 5);
        frame(5);
        for (std::size_t f = 0; f < c.moves.size(); ++f) {
            chain.x[p] = rope.x() + c.moves[f].x();
            chain.y[p] = rope.y() + c.moves[f].y();
            bulb.angle = swing + c.turns[f];
            const double now = 5 + double(f + 1) / SlowPace::swayBeats;  // each frame on a beat of the sway
            layer.render(chain, s, Palette::classic, 1, now);
            EXPECT_EQ(!frame(now).isEmpty(), c.painted[f]) << c.what << ", frame " << f;
        }
    }
}

TEST(LumvineLayer, SwayingChainsRepaintedWhereDamagedEqualAWholeRepaint) {
    // Two overlapping drapes swaying in the breeze and twinkling, repainted frame after frame only
    // where damaged: the picture stays the one a whole repaint gives, to the byte, and the wire
    // does not damage the empty box it spans.
    const ScreenInfo s = display(QRectF(0, 0, 900, 600), 1);
    auto root = overlayRoot(s);
    LumvineLayer first(*root), second(*root);
    std::vector<Lumvine> chains;
    chains.emplace_back(1001, LumvineKind::window(Drape::drape), BulbStyle::classic, QSizeF(700, 380), QPointF(60, 40), 5, 0);
    chains.emplace_back(1002, LumvineKind::window(Drape::drape), BulbStyle::globe, QSizeF(650, 400), QPointF(180, 110), 5, 0);
    Window window(root);
    double now = 1;
    auto step = [&] {
        now += 1.0 / 60;
        for (Lumvine& c : chains) {
            c.step(c.origin, 1.0 / 60, now, 0.4, true);
            for (Bulb& b : c.bulbs) b.bright = 0.5 + 0.5 * std::sin(now * 3 + b.seq);
        }
        Transaction t;
        first.render(chains[0], s, Palette::classic, 1, now);
        second.render(chains[1], s, Palette::candy, 1, now);
    };
    step();
    window.frame(now);
    long damaged = 0;
    for (int frame = 0; frame < 12; ++frame) {
        step();
        for (const QRect& r : window.frame(now)) damaged += long(r.width()) * r.height();
    }
    EXPECT_EQ(window.image, renderImage(*root, 1, now));
    EXPECT_GT(damaged, 0);
    // The bulbs' glows cover most of each drape's swags, not the space below them.
    EXPECT_LT(damaged / 12, 900L * 600 / 3);
}

TEST(LumvineLayer, LeavesItsParentWhenDropped) {
    const ScreenInfo s = display();
    auto root = overlayRoot(s);
    {
        LumvineLayer layer(*root);
        EXPECT_EQ(root->sublayers().size(), 1u);
        EXPECT_EQ(layer.container->frame(), root->bounds());
    }
    EXPECT_TRUE(root->sublayers().empty());
}

namespace {

Lumvine boughChain(DockEdge edge, QSizeF size, QPointF origin, BulbStyle style = BulbStyle::classic) {
    return Lumvine(3340, LumvineKind::bough(edge), style, size, origin, 5, 0);
}

// The art the bough of this chain should show: DockBough keeps the last art it drew, so asking
// again for the same inputs hands back those very images.
DockBough::Art expectedArt(const Lumvine& chain, Palette palette, double scale) {
    return DockBough::art(DockShape(chain.size, chain.kind.edge()), ribbon(palette), scale);
}

} // namespace

TEST(LumvineLayer, BoughArtIsAssignedOnlyWhenTheDocksRoundedSizePaletteOrScaleChanges) {
    const ScreenInfo s = display();
    auto root = overlayRoot(s);
    LumvineLayer layer(*root);
    Lumvine chain = boughChain(DockEdge::bottom, QSizeF(1049, 74), QPointF(195.5, 816));
    auto expectArt = [&](Palette palette, double scale, const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(layer.boughBack && layer.boughFront);
        const DockBough::Art art = expectedArt(chain, palette, scale);
        EXPECT_EQ(layer.boughBack->contents().cacheKey(), art.back.cacheKey());
        EXPECT_EQ(layer.boughFront->contents().cacheKey(), art.front.cacheKey());
        for (const LayerPtr& l : {layer.boughBack, layer.boughFront}) {
            EXPECT_EQ(l->bounds(), QRectF(QPointF(0, 0), art.size));
            EXPECT_EQ(l->anchorPoint(), art.anchor);
            EXPECT_EQ(l->contentsScale(), scale);
            EXPECT_EQ(l->contentsGravity(), Gravity::resize);
        }
    };
    layer.render(chain, s, Palette::classic, 1, 5);
    expectArt(Palette::classic, 2, "first frame");
    // Back to front: the band, the wire, the holly and bows, then the bulbs.
    const auto& inside = layer.container->sublayers();
    ASSERT_EQ(inside.size(), chain.bulbs.size() + 3);
    EXPECT_EQ(inside[0], layer.boughBack);
    EXPECT_EQ(inside[1], layer.cord);
    EXPECT_EQ(inside[2], layer.boughFront);
    for (std::size_t i = 0; i < layer.holders.size(); ++i) EXPECT_EQ(inside[i + 3], layer.holders[i]);
    // A frame that changes nothing repaints nothing: the bough is placed anew with the same values.
    {
        Window window(root);
        window.frame(5);
        layer.render(chain, s, Palette::classic, 1, 5.5);
        EXPECT_TRUE(window.frame(5.5).isEmpty());
    }

    // Frames that change nothing the art depends on assign nothing: stand-ins stay. A Dock a
    // fraction of a point longer and shallower rounds to the same size, and a move changes
    // only where the art sits.
    QImage standIn(4, 4, QImage::Format_ARGB32_Premultiplied);
    standIn.fill(Qt::magenta);
    layer.boughBack->setContents(standIn);
    layer.boughFront->setContents(standIn);
    layer.render(chain, s, Palette::classic, 1, 6);
    chain.rebuild(QSizeF(1049.4, 73.6), chain.kind, chain.style, 5);
    chain.step(QPointF(180, 816), 1.0 / 60, 6, 0.5, false);
    layer.render(chain, s, Palette::classic, 1, 6);
    EXPECT_EQ(layer.boughBack->contents().cacheKey(), standIn.cacheKey());
    EXPECT_EQ(layer.boughFront->contents().cacheKey(), standIn.cacheKey());
    EXPECT_EQ(layer.boughBack->position(), LumvineLayer::toLayer(QPointF(180, 816), s, QPointF()));

    // Each input of the key on its own brings new art.
    layer.render(chain, s, Palette::gold, 1, 6);
    expectArt(Palette::gold, 2, "another palette: other bows");
    chain.rebuild(QSizeF(900, 74), chain.kind, chain.style, 5);
    layer.render(chain, s, Palette::gold, 1, 6);
    expectArt(Palette::gold, 2, "a shorter Dock");
    EXPECT_EQ(layer.boughBack->bounds().width(), 900 + 44);
    chain.rebuild(QSizeF(900, 60), chain.kind, chain.style, 5);
    layer.render(chain, s, Palette::gold, 1, 6);
    expectArt(Palette::gold, 2, "a shallower Dock");
    const ScreenInfo single = display(s.quartz, 1);
    layer.render(chain, single, Palette::gold, 1, 6);
    expectArt(Palette::gold, 1, "another scale");
}

TEST(LumvineLayer, BoughLiesRoundTheDockOnEveryEdgeAndCarriesTheWire) {
    // A display right of and above the first, and a root 30 points in and 40 up within it.
    const ScreenInfo s = display(QRectF(1440, -200, 1920, 1080), 1);
    const QPointF offset(30, 40);
    struct Case {
        DockEdge edge;
        QRectF dock;
        QPointF corner;  // where the bough starts: the Dock's top-left, top-right or bottom-left
        QPointF along;   // the art's x on screen
        QPointF outward; // the art's up on screen: away from the Dock, into the screen
    };
    const Case cases[] = {
        {DockEdge::bottom, QRectF(1700, 790, 900, 70), QPointF(1700, 790), QPointF(1, 0), QPointF(0, -1)},
        {DockEdge::left, QRectF(1450, 0, 70, 640), QPointF(1520, 0), QPointF(0, 1), QPointF(1, 0)},
        {DockEdge::right, QRectF(3280, 0, 70, 640), QPointF(3280, 640), QPointF(0, -1), QPointF(-1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.edge));
        auto root = overlayRoot(s);
        LumvineLayer layer(*root);
        const Lumvine chain = boughChain(c.edge, c.dock.size(), c.dock.topLeft());
        layer.render(chain, s, Palette::classic, 1, 5, offset);
        ASSERT_TRUE(layer.boughBack);
        const DockBough::Art art = expectedArt(chain, Palette::classic, 1);
        const QPointF anchor(art.anchor.x() * art.size.width(), art.anchor.y() * art.size.height());
        for (const LayerPtr& l : {layer.boughBack, layer.boughFront}) {
            EXPECT_EQ(l->position(), LumvineLayer::toLayer(c.corner, s, offset));
            expectNear(onScreen(*l, anchor, s, offset), c.corner);
            expectNear(onScreen(*l, anchor + QPointF(100, 0), s, offset), c.corner + 100 * c.along);
            expectNear(onScreen(*l, anchor + QPointF(0, 10), s, offset), c.corner + 10 * c.outward);
        }

        // Drawn alone, the band lies under the whole wire.
        for (const LayerPtr& l : layer.container->sublayers())
            if (l != layer.boughBack) l->setHidden(true);
        const QImage band = renderImage(*root, 1, 5);
        int bare = 0;
        const std::vector<int>& wire = chain.chains[0];
        for (std::size_t j = 0; j < wire.size(); j += 4) {
            const QPointF p = LumvineLayer::toLayer(QPointF(chain.x[std::size_t(wire[j])], chain.y[std::size_t(wire[j])]), s, offset);
            const QPoint px(int(std::floor(p.x())), int(std::floor(root->bounds().height() - p.y())));
            bare += qAlpha(band.pixel(px)) < 128;
        }
        EXPECT_EQ(bare, 0) << "of " << wire.size() / 4 << " wire points";
    }
}

TEST(LumvineLayer, ABoughChainThatBecomesAPlainDockChainLosesBothBoughLayers) {
    const ScreenInfo s = display();
    auto root = overlayRoot(s);
    LumvineLayer layer(*root);
    Lumvine chain = boughChain(DockEdge::left, QSizeF(66, 600), QPointF(0, 150), BulbStyle::globe);
    layer.render(chain, s, Palette::frost, 1, 5);
    ASSERT_TRUE(layer.boughBack && layer.boughFront);
    const LayerPtr back = layer.boughBack, front = layer.boughFront;

    chain.rebuild(chain.size, LumvineKind::dock(DockEdge::left), chain.style, 5);
    layer.render(chain, s, Palette::frost, 1, 5);
    EXPECT_FALSE(layer.boughBack);
    EXPECT_FALSE(layer.boughFront);
    EXPECT_EQ(back->superlayer(), nullptr);
    EXPECT_EQ(front->superlayer(), nullptr);
    const auto& inside = layer.container->sublayers();
    ASSERT_EQ(inside.size(), chain.bulbs.size() + 1) << "the wire and the bulbs, nothing else";
    EXPECT_EQ(inside[0], layer.cord);

    // Back on the bough, the same Dock and palette: new layers, given their art at once.
    chain.rebuild(chain.size, LumvineKind::bough(DockEdge::left), chain.style, 5);
    layer.render(chain, s, Palette::frost, 1, 5);
    ASSERT_TRUE(layer.boughBack && layer.boughFront);
    EXPECT_NE(layer.boughBack, back);
    const DockBough::Art art = expectedArt(chain, Palette::frost, 2);
    EXPECT_EQ(layer.boughBack->contents().cacheKey(), art.back.cacheKey());
    EXPECT_EQ(layer.boughFront->contents().cacheKey(), art.front.cacheKey());
    EXPECT_EQ(layer.container->sublayers()[0], layer.boughBack);
    EXPECT_EQ(layer.container->sublayers()[2], layer.boughFront);
}

namespace {
// The bough of a panel across a 1920 x 1080 display at scale 1, its layers in an overlay root
// repainted where damaged.
struct BoughScene {
    ScreenInfo screen = display(QRectF(0, 0, 1920, 1080), 1);
    LayerPtr root = overlayRoot(screen);
    LumvineLayer layer{*root};
    Lumvine chain = boughChain(DockEdge::bottom, QSizeF(1935, 55), QPointF(-7.5, 1032.5));
    Window window{root};
};
} // namespace

TEST(LumvineLayer, ACalmBoughRepaintsOnlyThePixelsItsGlowChanges) {
    // The bough of a panel across a 1920 x 1080 display, stepped as the engine steps it and
    // glowing as the steady rhythm does, drawn 60 times a second for four seconds: its halos, like
    // a window chain's, repaint on a glow beat only the pixels their new light changes, never
    // their whole pictures (a step of a level or two leaves a halo's faint rim as it was), and
    // the picture stays the one a whole repaint gives.
    BoughScene scene;
    // The scene's parts by name (references: the lambdas below capture them).
    ScreenInfo& s = scene.screen;
    LayerPtr& root = scene.root;
    LumvineLayer& layer = scene.layer;
    Lumvine& chain = scene.chain;
    Window& window = scene.window;
    double now = 5;
    auto draw = [&] {
        chain.step(chain.origin, 1.0 / 60, now, 0.4, false);
        for (Bulb& b : chain.bulbs) b.bright = 0.95 + 0.04 * std::sin(1.3 * now + b.phase);
        Transaction t;
        layer.render(chain, s, Palette::classic, 1, now);
    };
    // A second for the bulbs to come to rest from the angles they were laid at.
    for (int frame = 0; frame < 60; ++frame, now += 1.0 / 60) draw();
    window.frame(now);

    // Every halo's whole picture on the display.
    QRegion halos;
    for (std::size_t i = 0; i < layer.halos.size(); ++i) {
        const QTransform toRoot = layer.halos[i]->toSuperlayer() * layer.holders[i]->toSuperlayer();
        const QRectF b = toRoot.mapRect(layer.halos[i]->bounds());
        halos += QRectF(b.x(), s.quartz.height() - b.bottom(), b.width(), b.height()).toAlignedRect();
    }
    auto area = [](const QRegion& r) {
        long a = 0;
        for (const QRect& q : r) a += long(q.width()) * q.height();
        return a;
    };
    const long whole = area(halos);
    ASSERT_GT(whole, 0);

    int painted = 0;
    long damaged = 0;
    for (int frame = 0; frame < 240; ++frame) {
        now += 1.0 / 60;
        draw();
        const QRegion d = window.frame(now);
        painted += !d.isEmpty();
        damaged += area(d);
    }
    ASSERT_GT(painted, 0);
    EXPECT_LE(painted, 4 * 5 + 1);
    // About three fifths of the halos' area with this glow (their glass, repainted whole, lies
    // inside it); all of it and more when the halos are repainted whole.
    EXPECT_LT(damaged / painted, whole * 3 / 4);
    EXPECT_EQ(window.image, renderImage(*root, 1, now));
}

TEST(LumvineLayer, ACalmBoughsHalosStepTogetherAtHalfTheGlowsPaceAndItsLightsCatchUpAtRest) {
    // The bough of a panel across a 1920 x 1080 display, glowing as the steady rhythm does and
    // drawn 30 times a second for ten seconds: its halos show a new light only on the beats of
    // their own clock, half the glow's, its glass only on the glow's beats and there only once it
    // lags by a few levels, neither ever by a step as large as what shows at once; then the glow
    // stops, within two beats every light is shown as it is, and after that nothing is painted.
    // The picture, repainted only where damaged, stays the one a whole repaint gives.
    BoughScene scene;
    // The scene's parts by name (references: the lambdas below capture them).
    ScreenInfo& s = scene.screen;
    LayerPtr& root = scene.root;
    LumvineLayer& layer = scene.layer;
    Lumvine& chain = scene.chain;
    Window& window = scene.window;
    layer.steadyGlow = true;
    double now = 5, amplitude = 0.04;
    auto draw = [&] {
        chain.step(chain.origin, 1.0 / 30, now, 0.4, false);
        for (Bulb& b : chain.bulbs) b.bright = 0.95 + amplitude * std::sin(1.3 * now + b.phase);
        Transaction t;
        layer.render(chain, s, Palette::classic, 1, now);
    };
    for (int frame = 0; frame < 30; ++frame, now += 1.0 / 30) draw();
    window.frame(now);
    const std::size_t count = layer.halos.size();
    ASSERT_GT(count, 20u);
    auto held = [&](const Layer& l) { return visibleLevel(l.presentedOpacity(now)); };
    std::vector<int> halos(count), lits(count);
    for (std::size_t i = 0; i < count; ++i) halos[i] = held(*layer.halos[i]), lits[i] = held(*layer.lits[i]);

    const double seconds = 10;
    int haloShows = 0, glassShows = 0, haloStep = 0, glassStep = 0, haloOffBeat = 0, glassOffBeat = 0;
    for (int frame = 0; frame < int(seconds * 30); ++frame) {
        const double previous = now;
        now += 1.0 / 30;
        draw();
        window.frame(now);
        const bool haloBeat = SlowPace::beat(previous, now, SlowPace::restingHaloBeats);
        const bool glowBeat = SlowPace::beat(previous, now, SlowPace::glowBeats);
        for (std::size_t i = 0; i < count; ++i) {
            const int halo = held(*layer.halos[i]), glass = held(*layer.lits[i]);
            haloShows += halo != halos[i];
            glassShows += glass != lits[i];
            haloOffBeat += halo != halos[i] && !haloBeat;
            glassOffBeat += glass != lits[i] && !glowBeat;
            haloStep = std::max(haloStep, std::abs(halo - halos[i]));
            glassStep = std::max(glassStep, std::abs(glass - lits[i]));
            halos[i] = halo, lits[i] = glass;
        }
    }
    const double perSecond = count * seconds;
    EXPECT_EQ(haloOffBeat, 0) << "of " << haloShows;
    EXPECT_EQ(glassOffBeat, 0) << "of " << glassShows;
    EXPECT_LE(haloShows / perSecond, SlowPace::restingHaloBeats);
    EXPECT_GT(haloShows / perSecond, 1.0);
    EXPECT_LT(glassShows / perSecond, 0.85 * SlowPace::glowBeats);
    EXPECT_LT(haloStep, SlowPace::restingHaloSoon);
    EXPECT_LT(glassStep, SlowPace::restingGlassSoon);
    EXPECT_EQ(window.image, renderImage(*root, 1, now));

    amplitude = 0;
    for (int frame = 0; frame < int(2 * 30 / SlowPace::restingHaloBeats) + 1; ++frame) {
        now += 1.0 / 30;
        draw();
        window.frame(now);
    }
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(held(*layer.halos[i]), visibleLevel(layer.halos[i]->opacity())) << "halo " << i;
        EXPECT_EQ(held(*layer.lits[i]), visibleLevel(layer.lits[i]->opacity())) << "glass " << i;
    }
    EXPECT_EQ(window.image, renderImage(*root, 1, now));
    // Nothing left to show: a second of frames paints nothing.
    int painted = 0;
    for (int frame = 0; frame < 30; ++frame) {
        now += 1.0 / 30;
        draw();
        painted += !window.frame(now).isEmpty();
    }
    EXPECT_EQ(painted, 0);
}
