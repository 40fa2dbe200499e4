// A bulb chain drawn in an overlay on a real X server, with and without a compositor (the script
// runs it both ways): the bulbs show on screen where the chain hangs, and a chain that moves
// leaves nothing behind, also once the window is exposed.
#include "app/OverlayHost.h"
#include "lights/BulbArt.h"
#include "lights/Lumvine.h"
#include "lights/LumvineLayer.h"
#include "platform/x11/Compositor.h"
#include "platform/x11/Overlay.h"
#include "platform/x11/X11.h"
#include "DesktopTesting.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <functional>

using namespace tw;

namespace {

using desktop::screenShot;
using desktop::waitFor;

// Pumps the event queue for `ms` milliseconds.
void pump(int ms) {
    for (int i = 0; i < ms / 50; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 6 && std::abs(qGreen(a) - qGreen(b)) <= 6 && std::abs(qBlue(a) - qBlue(b)) <= 6;
}

} // namespace

TEST(ChainOverlay, BulbsShowOnScreenAndAMovedChainLeavesNothingBehind) {
    const bool composited = Compositor::shared().running();
    SCOPED_TRACE(composited ? "with a compositor" : "without a compositor");
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    ScreenInfo screen;
    screen.id = 1;
    screen.quartz = screen.cocoa = screen.visible = g;
    screen.scale = 1;

    // The screen before the overlay shows, once it holds still: a compositor that has just
    // started may not have drawn the desktop yet, and every later shot is compared with this one.
    QImage bare = screenShot();
    ASSERT_TRUE(waitFor([&] {
        pump(200);
        QImage again = screenShot();
        const bool still = again == bare;
        bare = std::move(again);
        return still;
    }));
    OverlayHost host(g);
    ASSERT_EQ(host.overlay().devicePixelRatioF(), 1);
    LumvineLayer layer(*host.root());
    auto hang = [&](QPointF origin) {
        Lumvine chain(9, LumvineKind::window(Drape::swags), BulbStyle::classic, QSizeF(600, 300), origin, 5, 0);
        for (Bulb& b : chain.bulbs) b.bright = 1;
        Transaction t;
        layer.render(chain, screen, Palette::classic, 1, 5);
        return chain;
    };
    // The middle of each bulb's glass, in screen pixels: fully opaque, so the screen must show
    // exactly the overlay's pixel there.
    const double glassCenter = BulbArt::sprites(BulbStyle::classic, colors(Palette::classic)[0],
                                                cordColor(Palette::classic, BulbStyle::classic), 1)
                                   .glassCenter;
    auto glassPoints = [&] {
        std::vector<QPoint> out;
        for (const LayerPtr& holder : layer.holders) {
            const QPointF p = holder->toSuperlayer().map(QPointF(0, -glassCenter));
            out.push_back(QPointF(p.x(), g.height() - p.y()).toPoint());
        }
        return out;
    };

    const Lumvine first = hang(QPointF(150, 120));
    ASSERT_GE(first.bulbs.size(), 10u);
    const std::vector<QPoint> before = glassPoints();
    host.overlay().show();
    const QPoint empty(g.width() - 40, g.height() - 40);
    QImage shot;
    auto showsBulbsAt = [&](const std::vector<QPoint>& points) {
        shot = screenShot();
        for (const QPoint& p : points)
            if (!near(shot.pixel(p), host.picture().pixel(p)) || near(shot.pixel(p), bare.pixel(p))) return false;
        return near(shot.pixel(empty), bare.pixel(empty));
    };
    EXPECT_TRUE(waitFor([&] { return showsBulbsAt(before); }));
    pump(200);
    const int paintsShown = host.overlay().paints();
    if (!composited) {
        EXPECT_TRUE(host.overlay().cut());
    }

    // The chain moves 300 points down: the bulbs show in their new places, the old ones are the
    // desktop again.
    hang(QPointF(150, 420));
    const std::vector<QPoint> after = glassPoints();
    auto moved = [&] {
        if (!showsBulbsAt(after)) return false;
        for (const QPoint& p : before)
            if (!near(shot.pixel(p), bare.pixel(p))) return false;
        return true;
    };
    EXPECT_TRUE(waitFor(moved));
    // Under a compositor the move went to the window straight from the picture, not through a
    // repaint (a window cut to its shapes is exposed where they grow and repaints there).
    if (composited) { EXPECT_EQ(host.overlay().paints(), paintsShown); }

    // An expose of the whole window (as another window going away over it would cause) shows
    // the chain where it is now, not where it was when the window last repainted itself.
    xcb_connection_t* c = x11::connection();
    ASSERT_NE(c, nullptr);
    xcb_clear_area(c, 1, xcb_window_t(host.overlay().winId()), 0, 0, 0, 0);
    xcb_flush(c);
    pump(700);
    // (On a busy machine the repaint may come later still.)
    EXPECT_TRUE(waitFor(moved));
    if (HasFailure()) shot.save(QStringLiteral("/tmp/tindlewick-chain-overlay-%1.png").arg(composited ? "composited" : "cut"));
}
