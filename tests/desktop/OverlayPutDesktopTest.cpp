// An overlay's changed pixels put straight on the window under a compositor: from its picture in
// a shared memory segment where the server offers one, through the socket where it does not or
// where that is turned off, and the same pixels on screen every way. The script runs it on a
// server with MIT-SHM and on one without (TW_NO_SHM set).
#include "app/OverlayHost.h"
#include "platform/x11/Compositor.h"
#include "platform/x11/Overlay.h"
#include "DesktopTesting.h"

#include <QThread>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace tw;

namespace {

using desktop::screenShot;
using desktop::waitFor;

// Waits until the screen shows `picture` (opaque) where `frame` is, and answers whether it did;
// `where` gets the first pixel that differs at the last look.
bool showsPicture(const QRect& frame, const QImage& picture, QString& where) {
    return waitFor([&] {
        const QImage shot = screenShot();
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if ((shot.pixel(frame.x() + x, frame.y() + y) & 0xffffff) != (picture.pixel(x, y) & 0xffffff)) {
                    where = QStringLiteral("%1,%2").arg(x).arg(y);
                    return false;
                }
        return true;
    });
}

// An opaque pattern that differs from pixel to pixel, so that a row or a rectangle put in the
// wrong place shows.
QRgb pattern(int x, int y, int seed) { return qRgb((x * 7 + seed) & 0xff, (y * 5 + 3 * seed) & 0xff, ((x ^ y) + seed) & 0xff); }

} // namespace

TEST(OverlayPut, ChangedPixelsShowThroughSharedMemoryOrTheSocket) {
    ASSERT_TRUE(waitFor([] { return Compositor::shared().running(); })) << "the script starts a compositor";
    const bool serverHasShm = qEnvironmentVariableIsEmpty("TW_NO_SHM");
    const QRect frame(100, 80, 240, 160);
    Overlay overlay(frame);
    overlay.setVisible(true);
    QImage picture = overlay.makePicture(frame.size());
    picture.fill(qRgb(0, 0, 0));
    // An exposed window is shown again by a put of its picture, as a host does.
    overlay.exposed = [&] { return overlay.put(picture, QRegion(picture.rect())); };
    // The first put, whole, shows the window at all.
    ASSERT_TRUE(waitFor([&] { return overlay.isVisible() && overlay.put(picture, QRegion(picture.rect())); }));

    struct Case {
        bool allowed;
        int seed;
    };
    for (const Case c : {Case{true, 11}, Case{false, 97}, Case{true, 140}}) {
        SCOPED_TRACE(testing::Message() << "shared memory allowed " << c.allowed << " seed " << c.seed);
        Overlay::allowSharedMemory(c.allowed);
        // A few rectangles of different widths, one narrower than the picture and one whole rows,
        // and bulbs close together, which go in one box with the unchanged pixels between them.
        QRegion changed = QRegion(10, 12, 37, 20) + QRegion(120, 40, 90, 64) + QRegion(0, 130, 240, 9);
        for (int i = 0; i < 6; ++i) changed += QRect(8 + 18 * i, 60 + (i % 3) * 5, 12, 12);
        overlay.settle();
        // As a host paints: only the changed pixels, the others as they were put before.
        for (const QRect& r : changed)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) picture.setPixel(x, y, pattern(x, y, c.seed));
        const int before = overlay.sharedPuts();
        ASSERT_TRUE(overlay.put(picture, changed));
        EXPECT_EQ(overlay.sharedPuts() - before, c.allowed && serverHasShm ? 1 : 0);
        // The whole window, the unchanged pixels in and around the boxes too.
        QString where;
        EXPECT_TRUE(showsPicture(frame, picture, where)) << "first wrong pixel at " << where.toStdString();
    }
    Overlay::allowSharedMemory(true);
}

// The server reads a put's pixels from the picture when it carries the request out, which may be
// well after put() returned. A frame painted into the picture after settle() never shows in the
// puts before it. The server is held by another client while the put waits in its queue, so a
// picture painted over too early is what the server reads.
TEST(OverlayPut, APictureIsPaintedAgainOnlyOnceTheServerHasReadIt) {
    ASSERT_TRUE(waitFor([] { return Compositor::shared().running(); })) << "the script starts a compositor";
    const QRect frame(60, 50, 200, 120);
    Overlay overlay(frame);
    overlay.setVisible(true);
    QImage picture = overlay.makePicture(frame.size());
    picture.fill(qRgb(0, 0, 0));
    // An exposed window (its first map may come after the first put) is shown again by a put of
    // what was put last, as a host does; never of the frame painted after it.
    QImage shown = picture.copy();
    overlay.exposed = [&] { return overlay.put(shown, QRegion(shown.rect())); };
    ASSERT_TRUE(waitFor([&] { return overlay.isVisible() && overlay.put(picture, QRegion(picture.rect())); }));
    QString where;
    ASSERT_TRUE(showsPicture(frame, picture, where)) << "first wrong pixel at " << where.toStdString();

    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    xcb_grab_server(other);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));  // the grab holds

    overlay.settle();
    const QRect changed(30, 20, 90, 60);
    for (int y = changed.top(); y <= changed.bottom(); ++y)
        for (int x = changed.left(); x <= changed.right(); ++x) picture.setPixel(x, y, pattern(x, y, 5));
    const QImage first = picture.copy();
    shown = first;
    ASSERT_TRUE(overlay.put(picture, QRegion(changed)));
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xcb_ungrab_server(other);
        xcb_flush(other);
    });
    // The next frame, painted as soon as settle() lets it: over the whole of the change.
    overlay.settle();
    for (int y = changed.top(); y <= changed.bottom(); ++y)
        for (int x = changed.left(); x <= changed.right(); ++x) picture.setPixel(x, y, qRgb(255, 0, 255));
    release.join();
    xcb_disconnect(other);
    EXPECT_TRUE(showsPicture(frame, first, where)) << "the second frame showed; first wrong pixel at " << where.toStdString();
}

// A host's window shows its picture after frames put through shared memory, after a new size
// (a new picture, the old one let go) and when shared memory may not be used; and Qt never
// repaints it meanwhile.
TEST(OverlayPut, TheWindowShowsTheHostsPictureFrameAfterFrame) {
    ASSERT_TRUE(waitFor([] { return Compositor::shared().running(); })) << "the script starts a compositor";
    const bool serverHasShm = qEnvironmentVariableIsEmpty("TW_NO_SHM");
    QRect frame(40, 30, 260, 180);
    OverlayHost host(frame);
    ASSERT_EQ(host.overlay().devicePixelRatioF(), 1);
    // An opaque ground, so that the screen shows the picture's colours as they are, and squares
    // that change from frame to frame.
    auto ground = Layer::make();
    ground->setFrame(QRectF(0, 0, 600, 400));
    ground->setBackgroundColor(QColor(20, 30, 40));
    std::vector<LayerPtr> squares;
    {
        Transaction t;
        host.root()->addSublayer(ground);
        for (int i = 0; i < 5; ++i) {
            squares.push_back(Layer::make());
            host.root()->addSublayer(squares.back());
        }
    }
    host.overlay().setVisible(true);
    ASSERT_TRUE(waitFor([&] { return host.overlay().isVisible(); }));
    auto paintFrame = [&](int n) {
        Transaction t;
        for (int i = 0; i < int(squares.size()); ++i) {
            squares[std::size_t(i)]->setFrame(QRectF(10 + 45 * i + 3 * n, 15 + 7 * ((n + i) % 5), 30 + i, 24));
            squares[std::size_t(i)]->setBackgroundColor(QColor::fromHsv((40 * i + 25 * n) % 360, 200, 230));
        }
    };
    struct Step {
        const char* what;
        QRect frame;
        bool allowed;
    };
    const Step steps[] = {
        {"shared memory", frame, true},
        {"a new size", QRect(40, 30, 300, 200), true},
        {"the socket", QRect(40, 30, 300, 200), false},
        {"shared memory again, a smaller size", QRect(40, 30, 220, 150), true},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Overlay::allowSharedMemory(step.allowed);
        if (step.frame != frame) {
            frame = step.frame;
            host.setFrame(frame);
            ASSERT_TRUE(waitFor([&] { return host.overlay().geometry() == frame; }));
            // The new picture is made at the next frame.
        }
        const int shared = host.overlay().sharedPuts(), repaints = host.repaints();
        for (int i = 0; i < 6; ++i, ++n) {
            paintFrame(n);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(host.picture().size(), frame.size());
        EXPECT_GE(host.repaints() - repaints, 6);
        // Every frame went through shared memory where it may (an expose of the window, which may
        // come late on a busy server, puts the whole picture once more), else none did.
        if (step.allowed && serverHasShm)
            EXPECT_GE(host.overlay().sharedPuts() - shared, host.repaints() - repaints);
        else
            EXPECT_EQ(host.overlay().sharedPuts() - shared, 0);
        QString where;
        EXPECT_TRUE(showsPicture(frame, host.picture(), where)) << "first wrong pixel at " << where.toStdString();
        // Puts show the window: Qt never has it repaint into a window-sized buffer of its own.
        EXPECT_EQ(host.overlay().paints(), 0);
    }
    Overlay::allowSharedMemory(true);
}
