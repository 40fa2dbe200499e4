/*
 * Shows strand shapes on a layer tree and checks the layers that result: their order, opacities,
 * angles, animations and colours, and in places the pixels drawn from them. A call to show()
 * either moves the existing layers or rebuilds them; the tests tell the two apart by a layer's
 * identity and by whether its twinkle has a begin time. The first frame fixes that time, so a
 * frame has to be drawn before the difference can be seen. Shapes have y growing downward and
 * layers upward, hence the repeated height minus y.
 */
#include "gfx/GfxTestUtil.h"
#include "gfx/Renderer.h"
#include "lights/StrandLayer.h"
#include "lights/StrandShape.h"
#include "lights/StrandWindow.h"
#include "lights/Strands.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <memory>
#include <vector>

using namespace tw;

namespace {

constexpr double height = 900;

// The parent must come before the layer: members are initialised in order of declaration, and the
// comma expression gives the parent its bounds before the strand layer is built on it. By default
// a strand is steady, fully bright, classic, at scale 1 and with seed 7.
struct Drawn {
    LayerPtr parent = Layer::make();
    StrandLayer layer{(parent->setBounds(QRectF(0, 0, 1440, height)), *parent)};

    void show(const StrandShape& shape, const StrandLook& look = {false, 1}, Palette palette = Palette::classic,
              double scale = 1, std::uint64_t seed = 7) {
        layer.show(shape, palette, height, scale, look, seed);
    }
};

const StrandShape level({{100, 100}, {500, 100}}, BulbStyle::classic, 0.4);

// The angle a holder is turned by, in the layers' terms.
double turn(const Layer& l) { return std::atan2(l.transform().m12(), l.transform().m11()); }
double scaleOf(const Layer& l) { return std::hypot(l.transform().m11(), l.transform().m12()); }

} // namespace

TEST(StrandLayer, HoldsACordABulbHolderPerBulbAndATackPerPoint) {
    // A bulb count of 0 means the count is not checked, not that there are no bulbs.
    const struct {
        std::vector<QPointF> points;
        std::size_t bulbs;
    } cases[] = {{{{100, 100}, {500, 100}}, 12}, {{{100, 100}, {400, 200}, {700, 100}}, 0}, {{{50, 50}}, 0}, {{}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points.size());
        Drawn d;
        const StrandShape shape(c.points, BulbStyle::classic, 0.4);
        d.show(shape);
        const std::size_t bulbs = shape.bulbs().size();
        if (c.bulbs) { EXPECT_EQ(bulbs, c.bulbs); }
        // The extra layer is the cord: 12 bulbs and 2 points make 15 layers. The tacks come last
        // in the list, from index bulbs + 1 on, and later layers draw over earlier ones.
        EXPECT_EQ(d.layer.container->sublayers().size(), bulbs + c.points.size() + 1);
        EXPECT_EQ(d.layer.holders.size(), bulbs);
        EXPECT_EQ(d.layer.tacks.size(), c.points.size());
        for (std::size_t i = 0; i < bulbs; ++i) {
            const auto& in = d.layer.holders[i]->sublayers();
            // The halo lies behind, the base on it and the lit picture on top, so fading the lit
            // one uncovers the base.
            ASSERT_EQ(in.size(), 3u);
            EXPECT_EQ(in[0], d.layer.halos[i]);
            EXPECT_EQ(in[1], d.layer.bases[i]);
            EXPECT_EQ(in[2], d.layer.lits[i]);
        }
        // The tacks are on top of everything.
        for (std::size_t i = 0; i < c.points.size(); ++i)
            EXPECT_EQ(d.layer.container->sublayers()[bulbs + 1 + i], d.layer.tacks[i]);
        if (c.points.size() < 2) {
            EXPECT_TRUE(d.layer.cord->path().isEmpty() || d.layer.cord->path().elementCount() == 1);
        }
        if (c.points.empty()) {
            const QImage picture = renderImage(*d.parent, 1, 0);
            QImage nothing(picture.size(), picture.format());
            nothing.fill(Qt::transparent);
            EXPECT_EQ(picture, nothing) << "no tie points draw nothing";
        }
    }
}

TEST(StrandLayer, LightsTheBulbsByTheBrightnessAndTwinklesThemInTheStrandsOwnPattern) {
    Drawn d;
    d.show(level, {false, 0.5});
    for (std::size_t i = 0; i < d.layer.lits.size(); ++i) {
        // The brightnesses tried in this test fit b + 0.15 held to 1 for the lit layer and 0.95 b
        // for the halo: 0.5 gives 0.65 and 0.475, 1 gives 1 and 0.95, and 0 gives 0.15 and 0.
        EXPECT_DOUBLE_EQ(d.layer.lits[i]->opacity(), 0.65);
        EXPECT_DOUBLE_EQ(d.layer.halos[i]->opacity(), 0.475);
        EXPECT_FALSE(d.layer.lits[i]->hasAnimations());
        EXPECT_FALSE(d.layer.halos[i]->hasAnimations());
    }
    d.show(level, {true, 0.5});
    std::vector<std::pair<double, double>> pattern;
    for (std::size_t i = 0; i < d.layer.lits.size(); ++i) {
        const Animation* lit = d.layer.lits[i]->animation(StrandLayer::twinkleKey);
        const Animation* halo = d.layer.halos[i]->animation(StrandLayer::twinkleKey);
        ASSERT_TRUE(lit && halo);
        EXPECT_DOUBLE_EQ(lit->from.x, 0.65);
        // A twinkle dips from the steady opacity to a share of it, so it scales with the
        // brightness: 0.65 falls to 0.403, and the halo falls further, from 0.475 to 0.19.
        EXPECT_DOUBLE_EQ(lit->to.x, 0.62 * 0.65);
        EXPECT_DOUBLE_EQ(halo->from.x, 0.475);
        EXPECT_DOUBLE_EQ(halo->to.x, 0.4 * 0.475);
        for (const Animation* a : {lit, halo}) {
            EXPECT_GE(a->duration, 1.4);
            EXPECT_LT(a->duration, 3.2);
            EXPECT_GE(a->timeOffset, 0);
            EXPECT_LT(a->timeOffset, 6);
            EXPECT_TRUE(a->autoreverses);
            EXPECT_EQ(a->repeatCount, Animation::repeatForever);
            EXPECT_EQ(a->timing, Timing::easeInEaseOut);
        }
        // Glass and halo of one bulb must share a duration, or they would drift apart over time.
        EXPECT_EQ(lit->duration, halo->duration);
        pattern.emplace_back(lit->duration, lit->timeOffset);
    }
    // Not one pattern for all bulbs; the same one after a rebuild and in another strand layer
    // of the same seed (as in a fresh process); another for another seed.
    EXPECT_NE(pattern[0], pattern[1]);
    auto patternOf = [](StrandLayer& l) {
        std::vector<std::pair<double, double>> out;
        for (const auto& lit : l.lits)
            out.emplace_back(lit->animation(StrandLayer::twinkleKey)->duration, lit->animation(StrandLayer::twinkleKey)->timeOffset);
        return out;
    };
    // A brightness change forces a rebuild, so this goes to 0.8 and back to 0.5; showing the same
    // look again would prove nothing about a rebuild.
    d.show(level, {true, 0.8});
    d.show(level, {true, 0.5});
    EXPECT_EQ(patternOf(d.layer), pattern);
    Drawn other;
    other.show(level, {true, 0.5});
    EXPECT_EQ(patternOf(other.layer), pattern);
    other.show(level, {true, 0.5}, Palette::classic, 1, 8);
    EXPECT_EQ(patternOf(other.layer), pattern) << "a changed seed alone does not rebuild";
    Drawn third;
    third.show(level, {true, 0.5}, Palette::classic, 1, 8);
    EXPECT_NE(patternOf(third.layer), pattern);

    // Brightness outside 0 ... 1 counts as its nearest end.
    d.show(level, {false, 1.7});
    EXPECT_DOUBLE_EQ(d.layer.lits[0]->opacity(), 1);
    EXPECT_DOUBLE_EQ(d.layer.halos[0]->opacity(), 0.95);
    d.show(level, {false, -3});
    EXPECT_DOUBLE_EQ(d.layer.lits[0]->opacity(), 0.15);
    EXPECT_DOUBLE_EQ(d.layer.halos[0]->opacity(), 0);
}

TEST(StrandLayer, LeansTheBulbsAlternatelyAndScalesThemByStyle) {
    Drawn d;
    // A level cord: the slope at the middle is zero, so the lean is the alternation alone.
    const StrandShape flat({{100, 100}, {500, 100}}, BulbStyle::classic, -1);
    d.show(flat);
    const auto bulbs = flat.bulbs();
    for (std::size_t i = 0; i < bulbs.size(); ++i) {
        // The lean follows the cord's slope in part, 0.35 of it, and is negated because y runs the
        // other way in layers. Even bulbs then add 0.13 and odd ones take it off.
        const double cord = -bulbs[i].slope * 0.35;
        EXPECT_NEAR(turn(*d.layer.holders[i]), cord + (i % 2 == 0 ? 0.13 : -0.13), 1e-9) << i;
        EXPECT_NEAR(scaleOf(*d.layer.holders[i]), 1.18, 1e-9);
        EXPECT_EQ(d.layer.holders[i]->position(), QPointF(bulbs[i].at.x(), height - bulbs[i].at.y()));
    }
    const std::size_t mid = bulbs.size() / 2;
    // Two neighbours near the middle have almost the same slope, so it cancels and the alternation
    // remains: 0.13 - (-0.13) = 0.26 if mid is even. The tolerance of 0.02 takes up the small
    // difference in slope.
    EXPECT_NEAR(turn(*d.layer.holders[mid]) - turn(*d.layer.holders[mid - 1]), (mid % 2 == 0 ? 0.26 : -0.26), 0.02);
    const struct {
        BulbStyle style;
        double scale;
    } styles[] = {{BulbStyle::fairy, 1.2}, {BulbStyle::globe, 1.1}};
    for (const auto& c : styles) {
        d.show(StrandShape({{100, 100}, {500, 100}}, c.style, 0.4));
        EXPECT_NEAR(scaleOf(*d.layer.holders[0]), c.scale, 1e-9);
    }
}

TEST(StrandLayer, TwinklingHalosKeepTheHalosPaceWhileTheGlassKeepsItsOwn) {
    // Four short twinkling strands of one bulb each, far apart, drawn 30 times a second for four
    // seconds. A halo's new light shows in its rim, beside the glass, where nothing else draws: it
    // comes only on a beat of the glow's or the halos' clock, or once the halo lags its light by
    // SlowPace::haloLevels levels. The glass goes on changing between those beats, and the
    // picture, repainted only where damaged, stays what a whole repaint gives, to the byte.
    auto root = test::rootOf(1440, height);
    std::vector<std::unique_ptr<StrandLayer>> strands;
    for (int i = 0; i < 4; ++i) {
        const double x = 100 + 300 * i;
        strands.push_back(std::make_unique<StrandLayer>(*root));
        strands.back()->show(StrandShape({{x, 100}, {x + 35, 100}}, BulbStyle::classic, 0.4), Palette::classic, height, 1,
                             {true, 1}, 0x9E3779B97F4A7C15ull * std::uint64_t(i + 1));
        ASSERT_EQ(strands.back()->halos.size(), 1u);
    }
    test::Target window(root, 1);
    // A bulb's rim (its halo's box less the glass's, with a pixel to spare) and its glass, in
    // the window's pixels.
    auto box = [&](const StrandLayer& strand, const Layer& layer, int grow) {
        // The layer's frame is in its holder's terms, so it is mapped out through the holder's
        // turn and scale and then flipped, its top edge becoming the smaller y. Rounding goes
        // outward, so partly covered pixels count, and the cut with the image's rectangle keeps
        // later pixel reads in range.
        const QRectF r = strand.holders[0]->toSuperlayer().mapRect(layer.frame());
        return QRect(QPoint(int(std::floor(r.left())) - grow, int(std::floor(height - r.bottom())) - grow),
                     QPoint(int(std::ceil(r.right())) + grow, int(std::ceil(height - r.top())) + grow)) &
               window.image.rect();
    };
    auto changed = [](const QImage& a, const QImage& b, const QRect& area, const QRect& except) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (!except.contains(x, y) && a.pixel(x, y) != b.pixel(x, y)) return true;
        return false;
    };
    double now = 2;
    window.frame(now);
    std::vector<int> shown;  // each halo's light when its rim last changed
    for (const auto& s : strands) shown.push_back(visibleLevel(s->halos[0]->presentedOpacity(now)));
    int haloShows = 0, offBeat = 0, glassAlone = 0;
    for (int frame = 0; frame < 120; ++frame) {
        const double previous = now;
        now += 1.0 / 30;
        const QImage before = window.image;
        window.frame(now);
        const bool beat = SlowPace::beat(previous, now, SlowPace::glowBeats) || SlowPace::beat(previous, now, SlowPace::haloBeats);
        for (std::size_t i = 0; i < strands.size(); ++i) {
            const StrandLayer& s = *strands[i];
            const QRect glass = box(s, *s.bases[0], 1);
            const int light = visibleLevel(s.halos[0]->presentedOpacity(now));
            if (changed(before, window.image, box(s, *s.halos[0], 0), glass)) {
                ++haloShows;
                // A new rim counts here only if no beat fell in this frame and the light has moved
                // by less than haloLevels since the rim last changed. The reference in shown is
                // updated only when the rim changes, so a slow drift adds up over frames.
                offBeat += !beat && std::abs(light - shown[i]) < SlowPace::haloLevels;
                shown[i] = light;
            } else {
                // Counts the times the glass changed off the beat while its rim stood still, the
                // sign that it keeps its own pace.
                glassAlone += !beat && changed(before, window.image, glass, QRect());
            }
        }
        // The whole window repainted as this frame shows it (the held lights).
        QImage whole(window.image.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        {
            QPainter p(&whole);
            // Painting the full rectangle from the same renderer gives the reference for the
            // damaged-only updates; a region that a frame failed to mark as damaged would differ
            // here.
            window.renderer.paint(p, QRegion(whole.rect()));
        }
        ASSERT_EQ(window.image, whole) << "frame " << frame;
    }
    EXPECT_EQ(offBeat, 0) << "of " << haloShows << " new lights of the halos";
    // Without these two checks, a window that never redrew would pass the one above with a count
    // of 0.
    EXPECT_GT(haloShows, 0);
    EXPECT_GT(glassAlone, 0);
}

TEST(StrandLayer, MovingKeepsTheArtAndTheTwinkleWhileALookChangeRebuildsThem) {
    Drawn d;
    d.show(level, {true, 1});
    // A first frame fixes the animations' start, as a window's would.
    Renderer renderer(d.parent);
    renderer.damage(50);
    const qint64 image = d.layer.lits[0]->picture().cacheKey();
    // Holding the old layer also keeps its address from being reused, so the pointer comparison
    // below cannot match a new layer by chance.
    const LayerPtr lit = d.layer.lits[0];
    ASSERT_TRUE(lit->animation(StrandLayer::twinkleKey)->beginTime);

    d.show(StrandShape({{120, 140}, {520, 150}}, BulbStyle::classic, 0.4), {true, 1});
    EXPECT_EQ(d.layer.lits[0], lit);
    EXPECT_EQ(d.layer.lits[0]->picture().cacheKey(), image);
    ASSERT_TRUE(lit->animation(StrandLayer::twinkleKey));
    EXPECT_TRUE(lit->animation(StrandLayer::twinkleKey)->beginTime) << "the twinkle went on";
    EXPECT_EQ(d.layer.tacks[0]->position(), QPointF(120, height - 140));

    // Each case changes one thing from the case before it, so the order matters: style, then
    // palette, scale, bulb count and brightness. The longer span, 500 wide where it was 400, is
    // what changes the count.
    const struct {
        const char* name;
        StrandShape shape;
        StrandLook look;
        Palette palette;
        double scale;
    } changes[] = {
        {"style", StrandShape({{120, 140}, {520, 150}}, BulbStyle::globe, 0.4), {true, 1}, Palette::classic, 1},
        {"palette", StrandShape({{120, 140}, {520, 150}}, BulbStyle::globe, 0.4), {true, 1}, Palette::gold, 1},
        {"scale", StrandShape({{120, 140}, {520, 150}}, BulbStyle::globe, 0.4), {true, 1}, Palette::gold, 2},
        {"count", StrandShape({{120, 140}, {620, 150}}, BulbStyle::globe, 0.4), {true, 1}, Palette::gold, 2},
        {"brightness", StrandShape({{120, 140}, {620, 150}}, BulbStyle::globe, 0.4), {true, 0.6}, Palette::gold, 2},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        // Gives the current twinkle its begin time, so that a missing one after show() proves the
        // animation was replaced.
        renderer.damage(60);
        ASSERT_TRUE(d.layer.lits[0]->animation(StrandLayer::twinkleKey)->beginTime);
        d.show(c.shape, c.look, c.palette, c.scale);
        EXPECT_FALSE(d.layer.lits[0]->animation(StrandLayer::twinkleKey)->beginTime) << "a fresh twinkle";
    }
    // Steady: no animations at all; twinkling again adds them.
    d.show(level, {false, 1});
    for (const auto& l : d.layer.lits) EXPECT_FALSE(l->hasAnimations());
    for (const auto& l : d.layer.halos) EXPECT_FALSE(l->hasAnimations());
    d.show(level, {true, 1});
    for (const auto& l : d.layer.lits) EXPECT_TRUE(l->animation(StrandLayer::twinkleKey));
}

TEST(StrandLayer, PaintsTheTacksInThePalettesColour) {
    const struct {
        const char* colors;
        QColor tack;
    } cases[] = {{"classic", QColor(200, 31, 44)}, {"warm", QColor(179, 36, 44)}, {"candy", QColor(200, 31, 44)},
                 {"frost", QColor(183, 207, 226)}, {"gold", QColor(200, 154, 60)}, {"plaid", QColor(200, 31, 44)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colors);
        StrandWindow window(QRectF(0, 0, 800, 600), 1);
        Strand s{QUuid::createUuid(), "1", {{0.1, 0.1}, {0.6, 0.2}}, 0.4, "classic", c.colors};
        window.show({s}, QRectF(0, 0, 800, 600), 1, {false, 1});
        const StrandLayer& layer = *window.layers.at(s.id);
        ASSERT_EQ(layer.tacks.size(), 2u);
        EXPECT_EQ(layer.tacks[0]->backgroundColor().toRgb(), c.tack);
        EXPECT_EQ(layer.tacks[0]->bounds().size(), QSizeF(7, 7));
        // Half the side of 7, which makes the square a disc.
        EXPECT_EQ(layer.tacks[0]->cornerRadius(), 3.5);
        // An unknown palette draws the classic bulbs.
        if (QString(c.colors) == "plaid") {
            // A second window with the same strand in classic supplies the reference; the first
            // one must stay alive, as layer refers into it.
            StrandWindow classic(QRectF(0, 0, 800, 600), 1);
            Strand k = s;
            k.colors = "classic";
            classic.show({k}, QRectF(0, 0, 800, 600), 1, {false, 1});
            EXPECT_EQ(layer.lits[0]->picture(), classic.layers.at(k.id)->lits[0]->picture());
        }
    }
}
