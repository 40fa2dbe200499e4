// The strands that a running Tindlewick shows, looked at on the screen: every bulb lit where the
// strand's shape puts it, over a dull desktop. Run by test_strands.sh with the strands file it seeded
// ($TW_STRANDS_FILE), every strand of which hangs on the first display.
#include "lights/Strand.h"
#include "lights/StrandShape.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// Lit glass, coloured or white: bright, which neither the dull desktop under the strands, the
// dark cord nor a bulb's faint halo is.
bool lit(QRgb p) { return QColor::fromRgb(p).valueF() > 0.6f; }

} // namespace

TEST(StrandsOnScreen, EveryBulbIsLitWhereTheShapePutsIt) {
    QFile file(qEnvironmentVariable("TW_STRANDS_FILE"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "set TW_STRANDS_FILE";
    const StrandCoding::Decoded decoded = StrandCoding::decode(file.readAll());
    ASSERT_TRUE(decoded.strands) << decoded.error.toStdString();

    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect display = screen->geometry();
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), display.size()) << "run at one pixel a point";

    int bulbs = 0;
    for (const Strand& strand : *decoded.strands) {
        const StrandShape shape(strand, display.size());
        for (const StrandShape::Bulb& bulb : shape.bulbs()) {
            // The glass hangs below its place on the cord, leaning a little either way: a box of
            // 20 by 24 points from just above the place.
            const QRect box = QRect(int(bulb.at.x()) - 10, int(bulb.at.y()) - 2, 20, 24).intersected(shot.rect());
            int bright = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) bright += lit(shot.pixel(x, y));
            EXPECT_GE(bright, 6) << strand.bulbs.toStdString() << " bulb at " << bulb.at.x() << ", " << bulb.at.y();
            ++bulbs;
        }
    }
    EXPECT_GT(bulbs, 20);
}
