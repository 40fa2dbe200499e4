#include "EngineTesting.h"

#include "app/OverlayHost.h"
#include "lights/LumvineLayer.h"

#include <algorithm>
#include <cmath>

using namespace tw;
using namespace tw::test;

namespace {

const QRectF frontWindow(200, 200, 800, 500);
const QRectF backWindow(600, 300, 900, 600);

// The farthest any rope point lies from where a chain freshly laid at the same origin has it:
// how much the rope is swinging rather than just laid.
double swingOf(const Lumvine& c) {
    const Lumvine fresh(c.seed, c.kind, c.style, c.size, c.origin, c.colorCount, 0);
    if (fresh.x.size() != c.x.size()) return 1e9;
    double most = 0;
    for (std::size_t i = 0; i < c.x.size(); ++i) most = std::max(most, std::abs(c.x[i] - fresh.x[i]));
    return most;
}

bool inTree(const Layer& root, const LayerPtr& layer) {
    const auto& subs = root.sublayers();
    return std::find(subs.begin(), subs.end(), layer) != subs.end();
}

class WindowChainTest : public EngineTest {
protected:
    // Starts with the given windows and runs until their chains exist and are calm.
    void startWith(std::vector<WindowRecord> records) {
        windows.records = std::move(records);
        start();
        run(3);
    }
    Lumvine& chain(std::uint32_t id) { return engine->lumvines.at(id); }
    LumvineLayer& layer(std::uint32_t id) { return *engine->layers.at(id).layer; }
    Layer& root(std::uint32_t display = 1) { return *engine->overlays.at(display).host->root(); }
};

TEST_F(WindowChainTest, ANewWindowGetsAChainSeededByItsNumberOnItsDisplay) {
    screens.records = {display(1, QRectF(0, 0, 1920, 1080)), display(2, QRectF(1920, 0, 1920, 1080))};
    prefs->frontOnly = false;
    startWith({window(10, frontWindow), window(20, backWindow.translated(1920, 0)), window(11, backWindow)});
    const Lumvine& c = chain(11);
    EXPECT_EQ(c.seed, 11u);
    EXPECT_EQ(c.kind, LumvineKind::window(Drape::swags));
    EXPECT_EQ(c.size, backWindow.size());
    EXPECT_EQ(c.z, 2) << "behind the two windows listed before it";
    EXPECT_EQ(c.screen, 1u);
    EXPECT_EQ(c.colorCount, 5);
    EXPECT_EQ(chain(20).screen, 2u);
    EXPECT_EQ(engine->layers.at(20).screen, 2u);
    EXPECT_TRUE(inTree(root(2), layer(20).container));
    // Front windows' chains cover those behind.
    EXPECT_EQ(layer(10).container->zPosition(), 1000);
    EXPECT_EQ(layer(11).container->zPosition(), 998);
}

TEST_F(WindowChainTest, ANewChainIsBornThenAndKeepsTheFrameBusy) {
    windows.records = {window(10, frontWindow)};
    start();
    frame();
    frame();
    ASSERT_EQ(engine->lumvines.size(), 1u);
    const Lumvine& c = chain(10);
    EXPECT_EQ(c.born, clock.media());
    EXPECT_EQ(engine->lastActive, clock.media());
    EXPECT_EQ(c.origin, frontWindow.topLeft());
}

TEST_F(WindowChainTest, AResizedWindowIsReLaidAndAMovedOneSwings) {
    startWith({window(10, frontWindow)});
    // Moved: the same chain is carried along and left swinging.
    windows.records = {window(10, frontWindow.translated(80, 0))};
    frame(0.2);
    EXPECT_EQ(chain(10).origin, frontWindow.topLeft() + QPointF(80, 0));
    EXPECT_EQ(chain(10).size, frontWindow.size());
    EXPECT_GT(swingOf(chain(10)), 10) << "a moved window's rope lags and swings";

    // One point wider: laid afresh at once.
    run(3);
    const QRectF wider = frontWindow.translated(80, 0).adjusted(0, 0, 1, 0);
    const double before = chain(10).bulbs[3].bright;
    windows.records = {window(10, wider.translated(80, 0))};
    frame(0.2);
    EXPECT_EQ(chain(10).size, wider.size());
    EXPECT_EQ(chain(10).origin, wider.topLeft() + QPointF(80, 0));
    // (A fifth of a second at the beat pace is stepped as six thirtieths: the rope settles a
    // few points into the sag of steps that long.)
    EXPECT_LT(swingOf(chain(10)), 5) << "a re-laid chain starts at rest where its window is";
    EXPECT_NEAR(chain(10).bulbs[3].bright, before, 0.1) << "bulbs keep their brightness";
}

TEST_F(WindowChainTest, TheLookReLaysLivingChainsExceptForThePalettesColoursAlone) {
    prefs->palette = Palette::warm;
    startWith({window(10, frontWindow)});
    struct Case {
        const char* what;
        std::function<void()> change;
        bool relaid;
    } cases[] = {
        {"gold: three colours like warm", [&] { prefs->palette = Palette::gold; }, false},
        {"classic: five colours", [&] { prefs->palette = Palette::classic; }, true},
        {"a drape", [&] { prefs->drape = Drape::frame; }, true},
        {"a bulb style", [&] { prefs->style = BulbStyle::globe; }, true},
        {"the brightness", [&] { prefs->brightness = 0.5; }, false},
    };
    QRectF at = frontWindow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A move leaves the rope swinging unless the same update lays it afresh.
        at.translate(80, 0);
        windows.records = {window(10, at)};
        c.change();
        frame(0.2);
        const Lumvine& ch = chain(10);
        EXPECT_EQ(ch.colorCount, int(colors(prefs->palette()).size()));
        EXPECT_EQ(ch.kind, LumvineKind::window(prefs->drape()));
        EXPECT_EQ(ch.style, prefs->style());
        // A swinging rope lies tens of points from a fresh one; a fresh one stepped through
        // the frame (six thirtieths at the beat pace), a few points.
        if (c.relaid)
            EXPECT_LT(swingOf(ch), 5);
        else
            EXPECT_GT(swingOf(ch), 10);
        run(3);
    }
}

TEST_F(WindowChainTest, AWindowThatGoesFadesItsChainOutAndItsLayerIsRemoved) {
    startWith({window(10, frontWindow), window(11, backWindow)});
    prefs->frontOnly = false;
    run(1);
    const LayerPtr container = layer(10).container;
    ASSERT_TRUE(inTree(root(), container));

    windows.records = {window(11, backWindow)};
    frame(0.2);
    ASSERT_TRUE(chain(10).dying);
    const double dying = *chain(10).dying;
    EXPECT_EQ(dying, clock.media());
    EXPECT_GT(chain(10).bulbs[0].bright, 0.3);
    double last = chain(10).bulbs[0].bright;
    // Every update dims it; it is never stepped (its rope stays where it was).
    const std::vector<double> rope = chain(10).x;
    while (clock.media() + 1.0 / 30 - dying <= 0.32) {
        frame(1.0 / 30);
        ASSERT_TRUE(engine->lumvines.count(10)) << "gone before 0.32 s";
        EXPECT_LT(chain(10).bulbs[0].bright, last);
        last = chain(10).bulbs[0].bright;
        EXPECT_EQ(chain(10).x, rope);
        EXPECT_TRUE(inTree(root(), container));
    }
    frame(1.0 / 30);
    EXPECT_FALSE(engine->lumvines.count(10));
    EXPECT_FALSE(engine->layers.count(10));
    EXPECT_FALSE(inTree(root(), container)) << "the layer left the overlay";
    EXPECT_TRUE(engine->lumvines.count(11));
}

TEST_F(WindowChainTest, AWindowBackWithinAThirdOfASecondKeepsItsChain) {
    startWith({window(10, frontWindow)});
    const double born = chain(10).born;
    windows.records.clear();
    frame(0.2);
    ASSERT_TRUE(chain(10).dying);
    windows.records = {window(10, frontWindow)};
    frame(0.17); // the next snapshot
    EXPECT_FALSE(chain(10).dying) << "revived, not made again";
    EXPECT_EQ(chain(10).born, born);

    // Away for longer: a new chain with the same seed and a new birth.
    windows.records.clear();
    frame(0.2);
    run(0.4);
    ASSERT_FALSE(engine->lumvines.count(10));
    windows.records = {window(10, frontWindow)};
    run(0.5);
    ASSERT_TRUE(engine->lumvines.count(10));
    EXPECT_GT(chain(10).born, born + 0.5);
    EXPECT_EQ(chain(10).seed, 10u);
}

TEST_F(WindowChainTest, WindowLightsOffFadeEveryChainAndItsDisplayStaysDrawnUntilItIsGone) {
    prefs->frontOnly = false;
    startWith({window(10, frontWindow), window(11, backWindow)});
    prefs->windowLights = false;
    frame(0.1);
    EXPECT_TRUE(chain(10).dying);
    EXPECT_TRUE(chain(11).dying);
    EXPECT_EQ(engine->lightsUsed, (std::vector<std::uint32_t>{1}));
    run(0.5);
    EXPECT_TRUE(engine->lumvines.empty());
    EXPECT_TRUE(engine->layers.empty());
    EXPECT_TRUE(engine->lightsUsed.empty());
}

TEST_F(WindowChainTest, TheWindowsInFrontAreCutOutOfAChainsMask) {
    prefs->frontOnly = false;
    // The front window covers the back one's left part: x 600 ... 1000 of 600 ... 1500.
    startWith({window(10, frontWindow), window(11, backWindow)});
    EXPECT_FALSE(layer(10).maskRects) << "nothing lies in front of the front window";
    ASSERT_TRUE(layer(11).maskRects);

    // The back chain's surroundings: its window grown by 340 at the sides and 120 above and
    // below (260 ... 1840, 180 ... 1020), all on the display; the front window's rectangle
    // (200 ... 1000, 200 ... 700) cut out.
    const std::vector<QRectF> topLeft = {
        QRectF(260, 180, 1580, 20),  // above the front window
        QRectF(260, 700, 1580, 320), // below it
        QRectF(1000, 200, 840, 500), // right of it
    };
    std::vector<QRectF> expected;
    for (const QRectF& r : topLeft) expected.push_back(QRectF(r.x(), 1080 - r.bottom(), r.width(), r.height()));
    EXPECT_EQ(*layer(11).maskRects, expected);

    // The front window moves below the back chain's surroundings: the mask goes.
    windows.records = {window(10, QRectF(200, 1025, 800, 300)), window(11, backWindow)};
    frame(0.2);
    EXPECT_FALSE(layer(11).maskRects);
}

TEST_F(WindowChainTest, AFadingChainKeepsItsMask) {
    prefs->frontOnly = false;
    startWith({window(10, frontWindow), window(11, backWindow)});
    const std::vector<QRectF> mask = *layer(11).maskRects;
    windows.records = {window(10, frontWindow)};
    frame(0.2);
    ASSERT_TRUE(chain(11).dying);
    ASSERT_TRUE(layer(11).maskRects);
    EXPECT_EQ(*layer(11).maskRects, mask);
}

TEST_F(WindowChainTest, AChainWhoseDisplayWentIsKeptButNeitherLitNorDrawn) {
    screens.records = {display(1, QRectF(0, 0, 1920, 1080)), display(2, QRectF(1920, 0, 1920, 1080))};
    startWith({window(20, frontWindow.translated(1920, 0))});
    ASSERT_TRUE(engine->lumvines.count(20));
    // The display goes, but the window list still (for a moment) lists the window there.
    screens.records = {display(1, QRectF(0, 0, 1920, 1080))};
    screens.changed();
    const double bright = chain(20).bulbs[0].bright;
    frame(0.1);
    ASSERT_TRUE(engine->lumvines.count(20));
    EXPECT_FALSE(engine->layers.count(20));
    EXPECT_TRUE(engine->lightsUsed.empty());
    EXPECT_EQ(chain(20).bulbs[0].bright, bright) << "not lit";
}

// The birth wave: bulb k starts 0.022 k s after the chain's birth, never later than 0.9 s, and
// reaches its level 0.14 s later.
TEST_F(EngineTest, BulbsOfANewChainLightOneAfterAnotherAlongTheChain) {
    start();
    show.rhythm = Rhythm::steady;
    const double born = 100;
    Lumvine c(7, LumvineKind::window(Drape::swags), BulbStyle::fairy, QSizeF(1800, 400), QPointF(0, 0), 5, born);
    ASSERT_GT(c.bulbs.size(), 60u);
    auto bulbSeq = [&](int seq) -> const Bulb& {
        return *std::find_if(c.bulbs.begin(), c.bulbs.end(), [&](const Bulb& b) { return b.seq == seq; });
    };
    struct Case {
        int seq;
        double starts;
    } cases[] = {{0, 0}, {10, 0.22}, {40, 0.88}, {41, 0.9}, {60, 0.9}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.seq);
        for (Bulb& b : c.bulbs) b.bright = 0;
        engine->light(c, born + k.starts - 0.001, 0.01);
        EXPECT_EQ(bulbSeq(k.seq).bright, 0) << "not yet";
        engine->light(c, born + k.starts + 0.001, 0.01);
        EXPECT_GT(bulbSeq(k.seq).bright, 0) << "started";
        // Far past the wave the target is the light show's level: steady glows at 0.91 ... 0.99.
        for (int i = 0; i < 200; ++i) engine->light(c, born + 2 + i * 0.01, 0.01);
        EXPECT_NEAR(bulbSeq(k.seq).bright, 0.95, 0.05);
    }
}

TEST_F(EngineTest, BulbsBrightenAboutThreeTimesFasterThanTheyDim) {
    start();
    Lumvine c(7, LumvineKind::window(Drape::swags), BulbStyle::classic, QSizeF(800, 400), QPointF(0, 0), 5, 0);
    const double dt = 0.01, now = 50;
    const double level = show.level(c.bulbs[0].seq, c.bulbs[0].color, 5, c.bulbs[0].phase, c.bulbs[0].speed);
    c.bulbs[0].bright = 0;
    engine->light(c, now, dt);
    EXPECT_NEAR(c.bulbs[0].bright, 24 * dt * level, 1e-12);

    c.dying = now;
    c.bulbs[0].bright = 1;
    engine->light(c, now, dt);
    EXPECT_NEAR(c.bulbs[0].bright, 1 - 7 * dt, 1e-12) << "a fading chain dims toward 0";

    // A long step moves the whole way, never past it.
    c.bulbs[0].bright = 1;
    engine->light(c, now, 0.5);
    EXPECT_EQ(c.bulbs[0].bright, 0);
}

} // namespace
