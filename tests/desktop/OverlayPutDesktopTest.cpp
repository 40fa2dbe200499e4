// An overlay's changed pixels put straight on the window under a compositor: through a shared
// memory segment where the server offers one, through the socket where it does not or where
// that is turned off, and the same pixels on screen every way. The script runs it on a server
// with MIT-SHM and on one without (TW_NO_SHM set).
#include "platform/x11/Compositor.h"
#include "platform/x11/Overlay.h"
#include "DesktopTesting.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

using desktop::screenShot;
using desktop::waitFor;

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
    QImage picture(frame.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // The first put, whole, shows the window at all.
    ASSERT_TRUE(waitFor([&] { return overlay.isVisible() && overlay.put(picture, QRegion(picture.rect())); }));

    struct Case {
        bool allowed;
        int seed;
    };
    for (const Case c : {Case{true, 11}, Case{false, 97}, Case{true, 140}}) {
        SCOPED_TRACE(testing::Message() << "shared memory allowed " << c.allowed << " seed " << c.seed);
        Overlay::allowSharedMemory(c.allowed);
        // A few rectangles of different widths, one narrower than the picture and one whole rows.
        const QRegion changed = QRegion(10, 12, 37, 20) + QRegion(120, 40, 90, 64) + QRegion(0, 130, 240, 9);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, changed.contains(QPoint(x, y)) ? pattern(x, y, c.seed) : qRgb(0, 0, 0));
        const int before = overlay.sharedPuts();
        ASSERT_TRUE(overlay.put(picture, changed));
        EXPECT_EQ(overlay.sharedPuts() - before, c.allowed && serverHasShm ? 1 : 0);
        bool same = false;
        QString where;
        waitFor([&] {
            const QImage shot = screenShot();
            for (const QRect& r : changed)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        if ((shot.pixel(frame.x() + x, frame.y() + y) & 0xffffff) != (pattern(x, y, c.seed) & 0xffffff)) {
                            where = QStringLiteral("%1,%2").arg(x).arg(y);
                            return false;
                        }
            return same = true;
        });
        EXPECT_TRUE(same) << "first wrong pixel at " << where.toStdString();
    }
    Overlay::allowSharedMemory(true);
}
