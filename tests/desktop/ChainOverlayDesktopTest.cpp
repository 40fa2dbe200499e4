// A bulb chain drawn in an overlay on a real X server, with and without a compositor (the script
// runs it both ways): the bulbs show on screen where the chain hangs, and a chain that moves
// leaves nothing behind.
#include "app/OverlayHost.h"
#include "lights/BulbArt.h"
#include "lights/Lumvine.h"
#include "lights/LumvineLayer.h"
#include "platform/x11/Compositor.h"
#include "platform/x11/Overlay.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

using namespace tw;

namespace {

bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 100; ++i) {
        QCoreApplication::processEvents();
        if (done()) return true;
        QThread::msleep(50);
    }
    return done();
}

QImage screenShot() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); }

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

    const QImage bare = screenShot();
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
    if (HasFailure()) shot.save(QStringLiteral("/tmp/tindlewick-chain-overlay-%1.png").arg(composited ? "composited" : "cut"));
}
