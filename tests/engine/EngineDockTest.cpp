// The Dock's decoration: the Dock located on a cadence, its own overlay around it, and the Dock
// chain built, re-laid, brushed, faded out and drawn.
#include "EngineTesting.h"

#include "app/OverlayHost.h"
#include "lights/LumvineLayer.h"
#include "platform/x11/Overlay.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

using namespace tw;
using namespace tw::test;

namespace {

const QRectF screenFrame(0, 0, 1920, 1080);
constexpr double thick = 48;
constexpr double step = 1.0 / 60;

class DockTest : public EngineTest {
protected:
    // One display with a panel on `edge` reserving `thick` points, `length` points long and
    // centred along its edge, as the desktop reports it.
    void panelOn(DockEdge edge, double length = 0, double thick = ::thick) {
        const double W = screenFrame.width(), H = screenFrame.height();
        DisplayRecord d = display(1, screenFrame);
        QRectF rect;
        switch (edge) {
        case DockEdge::bottom:
            if (length == 0) length = W;
            rect = QRectF((W - length) / 2, H - thick, length, thick);
            d.visible = screenFrame.adjusted(0, 0, 0, -thick);
            break;
        case DockEdge::left:
            if (length == 0) length = H;
            rect = QRectF(0, (H - length) / 2, thick, length);
            d.visible = screenFrame.adjusted(thick, 0, 0, 0);
            break;
        case DockEdge::right:
            if (length == 0) length = H;
            rect = QRectF(W - thick, (H - length) / 2, thick, length);
            d.visible = screenFrame.adjusted(0, 0, -thick, 0);
            break;
        }
        screens.records = {d};
        dock.reading = DockReading{rawValue(edge), rect, std::nullopt, thick};
    }
    void noPanel() {
        screens.records = {display(1, screenFrame)};
        dock.reading = {};
    }

    // Starts with the panel where the test put it and runs until the Dock chain is calm.
    void startAndSettle() {
        start();
        run(3);
    }

    // Runs frames for `seconds`, answering the media times at which the Dock was located.
    std::vector<double> locatedAt(double seconds) {
        std::vector<double> at;
        const double end = clock.media() + seconds - 1e-9;
        while (clock.media() < end) {
            const int before = dock.reads;
            frame(step);
            if (dock.reads != before) at.push_back(clock.media());
        }
        return at;
    }

    OverlayHost& dockHost() { return *engine->dockOverlay->host; }
    Overlay& dockWindow() { return dockHost().overlay(); }
    Lumvine& chain() { return *engine->dockLumvine; }
};

std::vector<double> gaps(const std::vector<double>& times) {
    std::vector<double> out;
    for (std::size_t i = 1; i < times.size(); ++i) out.push_back(times[i] - times[i - 1]);
    return out;
}

MATCHER_P(AllNear, expected, "") {
    if (arg.size() < 2) return false;
    return std::all_of(arg.begin(), arg.end(), [&](double g) { return std::abs(g - expected) < 1.5 * step; });
}

TEST_F(DockTest, TheDockIsLocatedEveryTwoAndAHalfSecondsWhilePlacedAndEveryOnePointTwoWhileNot) {
    panelOn(DockEdge::bottom);
    start();
    frame(step);
    EXPECT_EQ(dock.reads, 1) << "the first frame that wants the Dock locates it";
    ASSERT_TRUE(engine->dockPlacement);
    EXPECT_EQ(engine->dockPlacement->edge, DockEdge::bottom);
    // Nothing was known before that first look, so the next comes sooner.
    EXPECT_NEAR(engine->nextDockCheck - clock.media(), 1.2, 1e-9);

    const double first = clock.media();
    std::vector<double> at = locatedAt(9);
    ASSERT_GE(at.size(), 3u);
    EXPECT_NEAR(at.front() - first, 1.2, 1.5 * step);
    EXPECT_THAT(gaps(at), AllNear(2.5)) << "while the Dock is placed";

    // The panel goes: the arrangement changes, and the Dock is looked for at once, then every
    // 1.2 s while it is not found.
    noPanel();
    screens.changed();
    EXPECT_FALSE(engine->dockPlacement) << "a display change forgets the Dock";
    const int before = dock.reads;
    frame(step);
    EXPECT_EQ(dock.reads, before + 1) << "the first frame after a display change";
    EXPECT_FALSE(engine->dockPlacement);
    at = locatedAt(6);
    EXPECT_THAT(gaps(at), AllNear(1.2)) << "while no Dock is found";

    // Decorations off and no snow: the Dock is not wanted and not looked for.
    prefs->enabled = false;
    const int off = dock.reads;
    run(5);
    EXPECT_EQ(dock.reads, off);
}

// Told of the windows' changes (a panel is one of them), the engine looks for the Dock only
// after one: never while the desktop stands still, at once after a change.
TEST_F(DockTest, ToldOfWindowChangesTheDockIsLocatedOnlyAfterOne) {
    windows.watchable = true;
    panelOn(DockEdge::bottom);
    start();
    frame(step);
    EXPECT_EQ(dock.reads, 1) << "the first frame that wants the Dock locates it";
    EXPECT_TRUE(locatedAt(10).empty()) << "nothing changed";

    // The panel goes.
    dock.reading = {};
    windows.changed();
    frame(step);
    EXPECT_EQ(dock.reads, 2);
    EXPECT_FALSE(engine->dockPlacement);
    EXPECT_TRUE(locatedAt(5).empty()) << "no Dock, and nothing changed";

    // A display change looks again too.
    panelOn(DockEdge::left);
    screens.changed();
    frame(step);
    EXPECT_EQ(dock.reads, 3);
    ASSERT_TRUE(engine->dockPlacement);
    EXPECT_EQ(engine->dockPlacement->edge, DockEdge::left);
}

TEST_F(DockTest, TheChainHangsAlongTheDocksEdgeInEitherLookInItsOwnOverlay) {
    struct Case {
        DockEdge edge;
        DockLook look;
    };
    for (const Case& k : {Case{DockEdge::bottom, DockLook::lumvine}, Case{DockEdge::bottom, DockLook::strand},
                          Case{DockEdge::left, DockLook::lumvine}, Case{DockEdge::left, DockLook::strand},
                          Case{DockEdge::right, DockLook::lumvine}, Case{DockEdge::right, DockLook::strand}}) {
        SCOPED_TRACE(rawValue(k.edge).toStdString() + " " + rawValue(k.look).toStdString());
        panelOn(k.edge, k.edge == DockEdge::bottom ? 1100 : 700);
        prefs->dockLook = k.look;
        startAndSettle();
        ASSERT_TRUE(engine->dockPlacement);
        const QRectF dockRect = engine->dockPlacement->rect;
        ASSERT_TRUE(engine->dockLumvine);
        const Lumvine& c = chain();
        EXPECT_EQ(c.seed, 3340u);
        EXPECT_EQ(c.kind, k.look == DockLook::lumvine ? LumvineKind::bough(k.edge) : LumvineKind::dock(k.edge));
        const bool bottom = k.edge == DockEdge::bottom;
        const QRectF laid(c.origin, c.size);
        // Either look is laid around the Dock: out past its inner edge and past both its ends,
        // as deep as the Dock.
        EXPECT_EQ(bottom ? laid.height() : laid.width(), bottom ? dockRect.height() : dockRect.width());
        switch (k.edge) {
        case DockEdge::bottom: EXPECT_LT(laid.top(), dockRect.top()); break;
        case DockEdge::left: EXPECT_GT(laid.right(), dockRect.right()); break;
        case DockEdge::right: EXPECT_LT(laid.left(), dockRect.left()); break;
        }
        if (bottom) {
            EXPECT_TRUE(laid.left() < dockRect.left() && laid.right() > dockRect.right());
        } else {
            EXPECT_TRUE(laid.top() < dockRect.top() && laid.bottom() > dockRect.bottom());
        }
        EXPECT_EQ(c.screen, 1u);
        EXPECT_FALSE(c.bulbs.empty());

        // Along the edge that faces the screen: the rope spans most of the Dock's length and
        // keeps within the overlay's 70 pt margin on the screen's side, outside the Dock.
        const double length = bottom ? dockRect.width() : dockRect.height();
        double lo = 1e9, hi = -1e9, out = -1e9, in = 1e9;
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            const double along = bottom ? c.x[i] - dockRect.left() : c.y[i] - dockRect.top();
            const double across = bottom                        ? dockRect.top() - c.y[i]
                                  : k.edge == DockEdge::left    ? c.x[i] - dockRect.right()
                                                                : dockRect.left() - c.x[i];
            lo = std::min(lo, along);
            hi = std::max(hi, along);
            out = std::max(out, across);
            in = std::min(in, across);
        }
        EXPECT_GT(hi - lo, 0.8 * length);
        EXPECT_GE(lo, -30);
        EXPECT_LE(hi, length + 30);
        EXPECT_LT(out, 70);
        EXPECT_GT(in, 0);

        // The overlay reaches 70 pt beyond the Dock on every side and holds the layer on top.
        ASSERT_TRUE(engine->dockOverlay);
        EXPECT_EQ(dockWindow().geometry(), dockRect.adjusted(-70, -70, 70, 70).toAlignedRect());
        EXPECT_TRUE(dockWindow().isVisible());
        ASSERT_TRUE(engine->dockLayer);
        EXPECT_EQ(engine->dockLayer->container->superlayer(), dockHost().root().get());
        EXPECT_EQ(engine->dockLayer->container->zPosition(), 2100);
        EXPECT_EQ(engine->dockLayer->container->frame(), dockHost().root()->bounds());
        // Each bulb is drawn where its rope point is, to within a move that does not show (an
        // eighth of a pixel; a pixel is a point on this display): the window's corner plus the
        // holder's place, turned back to top-left points.
        const QRect g = dockWindow().geometry();
        ASSERT_EQ(engine->dockLayer->holders.size(), c.bulbs.size());
        for (std::size_t i = 0; i < c.bulbs.size(); ++i) {
            const QPointF at = engine->dockLayer->holders[i]->position();
            const QPointF rope(c.x[std::size_t(c.bulbs[i].p)], c.y[std::size_t(c.bulbs[i].p)]);
            const QPointF drawn(g.x() + at.x(), g.y() + g.height() - at.y());
            EXPECT_LT(std::hypot(drawn.x() - rope.x(), drawn.y() - rope.y()), BulbHolders::unseenMove);
        }

        // Snow lies on the Dock only at the bottom; on the bough, a little above its outline.
        const auto& s = engine->surfaces();
        const auto shelf = std::find_if(s.begin(), s.end(), [](const Snow::Surface& f) { return f.id == dockSurfaceID; });
        if (!bottom) {
            EXPECT_EQ(shelf, s.end());
        } else {
            ASSERT_NE(shelf, s.end());
            const double top = k.look == DockLook::lumvine ? c.origin.y() - 6 : dockRect.top();
            EXPECT_EQ(shelf->frame, QRectF(dockRect.left(), top, dockRect.width(), dockRect.bottom() - top));
            EXPECT_EQ(shelf->root, dockHost().root());
        }
        engine.reset();
    }
}

// A plain chain hangs where the bough lies: its rope sags between its pins, but its lowest
// points stay outside the panel's inner edge, over the screen, whatever the spans' length, the
// bulbs and the breeze.
TEST_F(DockTest, ThePlainChainsLowestPointStaysOutsideThePanel) {
    prefs->dockLook = DockLook::strand;
    prefs->breeze = true;
    for (DockEdge edge : allCases<DockEdge>()) {
        // The whole edge, spans of about 150 pt; and one span of about 220 pt, the longest.
        for (double length : {0.0, 230.0}) {
            for (BulbStyle style : allCases<BulbStyle>()) {
                SCOPED_TRACE(rawValue(edge).toStdString() + " " + std::to_string(length) + " " +
                             rawValue(style).toStdString());
                panelOn(edge, length);
                prefs->style = style;
                start();
                const QRectF panel = *dock.reading.rect;
                // How far the rope reaches into the panel past its inner edge, over the frames
                // of its fall onto its pins and a few seconds of breeze.
                double deepest = -1e9;
                for (int f = 0; f < 240; ++f) {
                    frame(step);
                    if (!engine->dockLumvine) continue; // until the Dock is found
                    const Lumvine& c = chain();
                    for (std::size_t i = 0; i < c.x.size(); ++i) {
                        const double in = edge == DockEdge::bottom ? c.y[i] - panel.top()
                                          : edge == DockEdge::left ? panel.right() - c.x[i]
                                                                   : c.x[i] - panel.left();
                        deepest = std::max(deepest, in);
                    }
                }
                ASSERT_TRUE(engine->dockLumvine);
                EXPECT_LT(deepest, 0) << "points into the panel";
                engine.reset();
            }
        }
    }
}

// A panel's own content reaches right up to its inner edge: the bough rests against that edge
// from outside, so that the panel shows what it showed; only the tips of a few needles reach
// over its first rows.
TEST_F(DockTest, TheBoughRestsAgainstThePanelAndLeavesWhatItShowsInView) {
    for (DockEdge edge : allCases<DockEdge>()) {
        for (BulbStyle style : allCases<BulbStyle>()) {
            for (double thickness : {20.0, 30.0, 48.0}) {
                SCOPED_TRACE(rawValue(edge).toStdString() + " " + rawValue(style).toStdString() + " " +
                             std::to_string(thickness));
                panelOn(edge, 0, thickness);
                prefs->style = style;
                startAndSettle();
                ASSERT_TRUE(engine->dockLumvine);
                const QImage& picture = dockHost().picture();
                ASSERT_FALSE(picture.isNull());
                ASSERT_EQ(picture.devicePixelRatio(), 1.0);
                // The panel and the band just outside it, in the picture's pixels; 40 pt at each
                // end left out, where the bough's corners turn down over the screen's edges.
                const QRect window = dockWindow().geometry();
                const QRectF panel = dock.reading.rect->translated(-window.topLeft());
                const bool bottom = edge == DockEdge::bottom;
                const QRectF along = bottom ? panel.adjusted(40, 0, -40, 0) : panel.adjusted(0, 40, 0, -40);
                auto beyond = [&](double from, double to) {
                    // From `from` to `to` points out from the panel's inner edge (negative: into it).
                    switch (edge) {
                    case DockEdge::bottom:
                        return QRectF(along.left(), panel.top() - to, along.width(), to - from);
                    case DockEdge::left: return QRectF(panel.right() + from, along.top(), to - from, along.height());
                    case DockEdge::right: return QRectF(panel.left() - to, along.top(), to - from, along.height());
                    }
                    return QRectF();
                };
                auto share = [&](const QRectF& area, int alphaAbove) {
                    const QRect px = area.toAlignedRect().intersected(picture.rect());
                    long n = 0;
                    for (int y = px.top(); y <= px.bottom(); ++y)
                        for (int x = px.left(); x <= px.right(); ++x) n += qAlpha(picture.pixel(x, y)) > alphaAbove;
                    return double(n) / std::max<long>(1, long(px.width()) * px.height());
                };
                // Beyond its first 3 pt the panel is left as it is: nothing over it half opaque,
                // next to nothing a quarter opaque (the soft glow of the bulbs above it is less).
                EXPECT_LT(share(beyond(-thickness, -3), 128), 0.002) << "of the panel's pixels painted over";
                EXPECT_LT(share(beyond(-thickness, -3), 64), 0.03) << "of the panel's pixels shaded";
                // Its first 3 pt: the tips of needles and the band's shadow, nothing like the band.
                EXPECT_LT(share(beyond(-3, 0), 128), 0.25) << "of the panel's edge painted over";
                // The bough itself lies just outside, against the edge.
                EXPECT_GT(share(beyond(1, 6), 128), 0.85) << "of the band beside the panel opaque";
                // The whole panel, its ends too, where the bough turns down round its corners.
                EXPECT_LT(share(panel, 128), 0.03) << "of the whole panel painted over";
                engine.reset();
            }
        }
    }
}

TEST_F(DockTest, ALookStyleOrColourChangeReLaysTheSameChainInTheNextDrawnFrame) {
    panelOn(DockEdge::left, 700);
    startAndSettle();
    const Lumvine* first = engine->dockLumvine.get();
    const double born = chain().born;
    ASSERT_EQ(chain().kind, LumvineKind::bough(DockEdge::left));

    prefs->dockLook = DockLook::strand;
    frame(step);
    EXPECT_EQ(engine->dockLumvine.get(), first) << "re-laid, not replaced";
    EXPECT_EQ(chain().kind, LumvineKind::dock(DockEdge::left));
    EXPECT_EQ(chain().seed, 3340u);
    EXPECT_EQ(chain().born, born);
    EXPECT_FALSE(chain().dying);
    // Laid afresh as a plain chain: every rope point where a new strand at that place has it.
    const Lumvine fresh(3340, LumvineKind::dock(DockEdge::left), chain().style, chain().size, chain().origin,
                        chain().colorCount, 0);
    ASSERT_EQ(chain().x.size(), fresh.x.size());
    EXPECT_EQ(chain().bulbs.size(), fresh.bulbs.size());

    prefs->style = BulbStyle::fairy;
    frame(step);
    EXPECT_EQ(chain().style, BulbStyle::fairy);
    prefs->palette = Palette::gold;
    frame(step);
    EXPECT_EQ(chain().colorCount, static_cast<int>(colors(Palette::gold).size()));
    EXPECT_EQ(engine->dockLumvine.get(), first);
    EXPECT_EQ(chain().born, born);
}

TEST_F(DockTest, ADockThatGrowsOrMovesIsReLaidAndItsOverlayFollows) {
    panelOn(DockEdge::left, 700);
    startAndSettle();
    const Lumvine* first = engine->dockLumvine.get();
    const QRectF before = engine->dockPlacement->rect;
    // Where the bough is laid, as against the Dock: it stays so as the Dock changes.
    const QPointF apart = chain().origin - before.topLeft();
    const QSizeF larger = chain().size - before.size();

    // One more item: the Dock grows at both ends; found at the next check, within 2.5 s.
    panelOn(DockEdge::left, 760);
    run(2.5 + 2 * step);
    ASSERT_TRUE(engine->dockPlacement);
    const QRectF grown = engine->dockPlacement->rect;
    ASSERT_GT(grown.height(), before.height());
    EXPECT_EQ(engine->dockLumvine.get(), first);
    EXPECT_EQ(chain().size, grown.size() + larger);
    EXPECT_EQ(chain().origin, grown.topLeft() + apart);
    EXPECT_EQ(dockWindow().geometry(), grown.adjusted(-70, -70, 70, 70).toAlignedRect());

    // Moved along the edge without changing size: re-laid at the new place, so the pinned bough
    // stands where the Dock is.
    DockReading moved = dock.reading;
    moved.rect->translate(0, 100);
    dock.reading = moved;
    run(2.5 + 2 * step);
    ASSERT_TRUE(engine->dockPlacement);
    const QRectF shifted = engine->dockPlacement->rect;
    ASSERT_EQ(shifted, grown.translated(0, 100));
    EXPECT_EQ(chain().origin, shifted.topLeft() + apart);
    const Lumvine fresh(3340, chain().kind, chain().style, chain().size, chain().origin, chain().colorCount, 0);
    ASSERT_EQ(chain().x.size(), fresh.x.size());
    for (std::size_t i = 0; i < fresh.x.size(); ++i) {
        if (!fresh.pinned[i]) continue;
        EXPECT_NEAR(chain().x[i], fresh.x[i], 1e-9);
        EXPECT_NEAR(chain().y[i], fresh.y[i], 1e-9);
    }
    EXPECT_EQ(dockWindow().geometry(), shifted.adjusted(-70, -70, 70, 70).toAlignedRect());
}

TEST_F(DockTest, DockLightsOffFadeTheChainOutAndHideTheOverlayAndBackOnBringAFreshOne) {
    panelOn(DockEdge::bottom, 1100);
    startAndSettle();
    const double lit = chain().bulbs.front().bright;
    ASSERT_GT(lit, 0.1);

    prefs->dock = false;
    frame(step);
    ASSERT_TRUE(engine->dockLumvine);
    EXPECT_EQ(chain().dying, clock.media());
    const double fadingFrom = clock.media();
    frame(0.1);
    EXPECT_LT(chain().bulbs.front().bright, lit) << "the bulbs dim";
    EXPECT_TRUE(dockWindow().isVisible()) << "the fading chain is still drawn";
    EXPECT_LT(engine->dockLayer->container->opacity(), 1);

    // Back on while it fades: a new chain with a new birth wave, not the old one revived.
    prefs->dock = true;
    frame(step);
    ASSERT_TRUE(engine->dockLumvine);
    EXPECT_FALSE(chain().dying);
    EXPECT_EQ(chain().born, clock.media());
    EXPECT_EQ(chain().seed, 3340u);
    EXPECT_GT(clock.media() - fadingFrom, 0);

    // Off for good: gone 0.32 s after the fade began, its layer with it, the overlay hidden.
    prefs->dock = false;
    frame(step);
    const double off = clock.media();
    run(0.3);
    EXPECT_TRUE(engine->dockLumvine) << "0.3 s into the fade";
    while (clock.media() - off <= 0.32 + 1e-9) frame(step);
    frame(step);
    EXPECT_FALSE(engine->dockLumvine);
    EXPECT_FALSE(engine->dockLayer);
    EXPECT_TRUE(dockHost().root()->sublayers().empty());
    EXPECT_FALSE(dockWindow().isVisible());
    ASSERT_TRUE(engine->dockOverlay) << "the overlay is kept for when the Dock is lit again";
}

// With the Dock's lights off the Dock is wanted for the snow: while snow falls and settles, and
// afterwards for as long as snow lies on its shelf, it is still located on its cadence.
TEST_F(DockTest, SnowLyingOnTheDockKeepsItWantedUntilItHasMelted) {
    panelOn(DockEdge::bottom, 1100);
    prefs->windowLights = false;
    prefs->dock = false;
    prefs->snow = true;
    start();
    run(3);
    ASSERT_TRUE(engine->dockPlacement);
    ASSERT_EQ(engine->snow.piles.count(dockSurfaceID), 1u) << "the shelf gets a pile";

    // The snow stops; settling stays on, so the shelf's snow takes about 50 s to melt.
    engine->snow.piles.at(dockSurfaceID).dust(0.5);
    prefs->snow = false;
    queue.runPending();
    run(10);
    ASSERT_TRUE(engine->snow.hasSnow(dockSurfaceID));
    EXPECT_THAT(gaps(locatedAt(8)), AllNear(2.5)) << "located every 2.5 s while snow lies on it";
    EXPECT_TRUE(dockWindow().isVisible()) << "the shelf's pile is drawn in the Dock's overlay";
    EXPECT_NE(rate(), 8);

    run(60);
    EXPECT_FALSE(engine->snow.hasSnow(dockSurfaceID));
    EXPECT_TRUE(locatedAt(6).empty()) << "melted: the Dock is not wanted";
    EXPECT_EQ(rate(), 8);
}

TEST_F(DockTest, WithoutAPanelThereIsNoDockChainNorOverlay) {
    noPanel();
    start();
    run(3);
    EXPECT_FALSE(engine->dockPlacement);
    EXPECT_FALSE(engine->dockLumvine);
    EXPECT_FALSE(engine->dockOverlay);
    for (const Snow::Surface& s : engine->surfaces()) EXPECT_NE(s.id, dockSurfaceID);

    // A panel that comes is found at the next look, and one that goes takes the chain along.
    panelOn(DockEdge::bottom);
    screens.changed();
    frames(3);
    ASSERT_TRUE(engine->dockLumvine);
    noPanel();
    screens.changed();
    frames(2); // the Dock chain is drawn at the window chains' pace: every other frame when idle
    ASSERT_TRUE(engine->dockLumvine);
    EXPECT_TRUE(chain().dying);
    run(0.5);
    EXPECT_FALSE(engine->dockLumvine);
    EXPECT_FALSE(engine->dockLayer);
    EXPECT_FALSE(dockWindow().isVisible());
}

TEST_F(DockTest, AFullScreenWindowOnTheDocksDisplayRetiresTheChainUntilItGoes) {
    panelOn(DockEdge::bottom, 1100);
    startAndSettle();
    const double born = chain().born;

    WindowRecord full = window(30, screenFrame);
    full.fullscreen = true;
    windows.records = {full};
    run(0.5);
    EXPECT_FALSE(engine->dockLumvine);
    EXPECT_FALSE(dockWindow().isVisible());
    EXPECT_TRUE(engine->dockPlacement) << "the Dock is still known, only hidden";

    windows.records.clear();
    run(0.5);
    ASSERT_TRUE(engine->dockLumvine);
    EXPECT_GT(chain().born, born) << "a fresh birth wave";
    EXPECT_TRUE(dockWindow().isVisible());
}

TEST_F(DockTest, ThePointerBrushesTheBoughsBulbsButNotAStrands) {
    for (const DockLook look : {DockLook::lumvine, DockLook::strand}) {
        SCOPED_TRACE(rawValue(look).toStdString());
        panelOn(DockEdge::bottom, 1100);
        prefs->dockLook = look;
        pointer.state.position = QPointF(100, 100);
        startAndSettle();
        const double quiet = engine->lastActive;
        ASSERT_LT(quiet, clock.media() - 0.5);

        // Across the Dock through the bulbs' glass, which stands above their rope points.
        const Lumvine& c = chain();
        const Bulb& b = c.bulbs[c.bulbs.size() / 2];
        const double y = c.y[std::size_t(b.p)] - 8;
        const double x0 = c.x[std::size_t(b.p)] - 60;
        double swung = 0;
        for (int i = 0; i <= 12; ++i) {
            pointer.state.position = QPointF(x0 + 10 * i, y);
            frame(step);
            for (const Bulb& e : c.bulbs) swung = std::max(swung, std::abs(e.omega));
        }
        if (look == DockLook::lumvine) {
            EXPECT_GT(engine->lastActive, quiet) << "a brushed bough keeps the frame busy";
            EXPECT_GT(swung, 0.1);
        } else {
            EXPECT_EQ(engine->lastActive, quiet);
        }
        engine.reset();
    }
}

TEST_F(DockTest, TheCalmBoughWaitsForTheBeatsUnlessThePointerMovesNearEnoughToFlickIt) {
    // A calm bough glowing steadily is drawn a frame a beat; a pointer moving near it may flick
    // a bulb, so the frame comes at the calm 30 while it moves there. One resting there flicks
    // nothing: its first move is heard and brings the frame at once.
    panelOn(DockEdge::bottom, 1100);
    pointer.state.position = QPointF(100, 100);
    startAndSettle();
    ASSERT_TRUE(engine->dockLumvine);
    EXPECT_EQ(rate(), SlowPace::glowBeats);
    ASSERT_TRUE(engine->dockLayer);
    EXPECT_TRUE(engine->dockLayer->steadyGlow) << "the steady glow's bough keeps the resting pace";
    const Lumvine& c = chain();
    const QPointF near(c.x[std::size_t(c.bulbs[0].p)], c.y[std::size_t(c.bulbs[0].p)] - 60);
    const QPointF far(100, 100);
    struct Case {
        const char* what;
        QPointF to;
        double woken;  // the rate asked for as soon as the move is heard, before any frame
        double moved;  // the rate the frame that sees the move asks for
    };
    const Case cases[] = {
        {"arrives near the bough", near, SlowPace::glowBeats, 30},
        {"moves a little there", near + QPointF(4, 1), 60, 30},
        {"leaves", far, 60, SlowPace::glowBeats},
        {"moves far from it", far + QPointF(30, 0), SlowPace::glowBeats, SlowPace::glowBeats},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pointer.move(k.to);
        EXPECT_EQ(rate(), k.woken);
        frame(1 / rate());
        EXPECT_EQ(rate(), k.moved);
        // At rest, wherever it is.
        frame(1 / rate());
        frame(1 / rate());
        EXPECT_EQ(rate(), SlowPace::glowBeats);
    }
    // While the frames come at 30 for a hand moving there, a move heard between them asks for
    // no more.
    pointer.move(near);
    frame(1 / rate());
    ASSERT_EQ(rate(), 30);
    pointer.move(near + QPointF(2, 0));
    EXPECT_EQ(rate(), 30);
}

TEST_F(DockTest, ADockOnASecondDisplayIsDrawnWhereItIs) {
    // A smaller display to the right, its bottom 360 pt above the first one's: its bottom-left
    // origin is far from the first display's, which the Dock layer's offset must account for.
    const QRectF second(1920, 0, 1280, 720);
    DisplayRecord b = display(2, second);
    b.visible = second.adjusted(0, 0, 0, -thick);
    screens.records = {display(1, screenFrame), b};
    dock.reading = DockReading{QStringLiteral("bottom"), QRectF(1920 + 190, 720 - thick, 900, thick), std::nullopt};
    startAndSettle();
    ASSERT_TRUE(engine->dockPlacement);
    EXPECT_EQ(engine->dockPlacement->screen, 2u);
    ASSERT_TRUE(engine->dockLumvine);
    EXPECT_EQ(chain().screen, 2u);
    const QRect g = dockWindow().geometry();
    EXPECT_EQ(g, engine->dockPlacement->rect.adjusted(-70, -70, 70, 70).toAlignedRect());
    const Lumvine& c = chain();
    ASSERT_EQ(engine->dockLayer->holders.size(), c.bulbs.size());
    for (std::size_t i = 0; i < c.bulbs.size(); ++i) {
        const QPointF at = engine->dockLayer->holders[i]->position();
        EXPECT_NEAR(g.x() + at.x(), c.x[std::size_t(c.bulbs[i].p)], 1e-6);
        EXPECT_NEAR(g.y() + g.height() - at.y(), c.y[std::size_t(c.bulbs[i].p)], 1e-6);
    }
}

} // namespace
