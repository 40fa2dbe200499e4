// The boxes an overlay's changed pixels are sent in: every changed pixel in one, few of them for
// a chain of lights, and no more pixels than the pieces they save are worth, whatever the shape
// of the change.
#include "platform/x11/Boxes.h"

#include <QRegion>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tw {
namespace {

std::int64_t areaOf(const QRect& r) { return std::int64_t(r.width()) * r.height(); }

std::int64_t areaOf(const QRegion& region) {
    std::int64_t a = 0;
    for (const QRect& r : region) a += areaOf(r);
    return a;
}

// A sagging chain of `bulbs` bulbs 14 pixels across, one every `step` pixels, with a halo of
// 34 around every third (what a twinkling chain changes in a frame), from (x, y).
QRegion chain(int x, int y, int bulbs, int step, double sag) {
    QRegion out;
    for (int i = 0; i < bulbs; ++i) {
        const double t = double(i) / std::max(bulbs - 1, 1);
        const int bx = x + i * step, by = y + int(std::lround(sag * 4 * t * (1 - t)));
        out += QRect(bx, by, 14, 14);
        if (i % 3 == 0) out += QRect(bx - 10, by - 10, 34, 34);
    }
    return out;
}

// Dots `size` pixels across scattered over `area` (a full-HD display unless given), as a
// snowfall changes them.
QRegion scattered(int dots, int size = 6, QRect area = QRect(0, 0, 1920, 1080)) {
    std::uint32_t seed = 12345;
    auto next = [&](int below) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(below));
    };
    QRegion out;
    for (int i = 0; i < dots; ++i)
        out += QRect(area.x() + next(area.width() - size), area.y() + next(area.height() - size), size, size);
    return out;
}

TEST(CoverBoxes, HoldEveryChangedPixelInFewBoxesWorthTheirExtraPixels) {
    struct Case {
        const char* name;
        QRegion region;
        long long perBox;
        int mostBoxes;  // at most this many boxes
        int leastBoxes; // and at least this many (pieces far apart stay apart)
    };
    const Case cases[] = {
        {"nothing", QRegion(), 2048, 0, 0},
        {"one rectangle", QRegion(5, 7, 30, 20), 2048, 1, 1},
        {"a chain of forty bulbs", chain(100, 200, 40, 24, 60), 2048, 6, 1},
        // Its bulbs up to 70 pixels apart on its steep ends: not one box a bulb all the same.
        {"a steep chain", chain(100, 100, 30, 9, 500), 2048, 10, 1},
        {"two chains far apart", chain(0, 0, 20, 24, 40) + chain(1200, 800, 20, 24, 40), 2048, 8, 2},
        {"two bulbs across the screen", QRegion(0, 0, 14, 14) + QRegion(1900, 1060, 14, 14), 2048, 2, 2},
        {"a snowfall", scattered(3000), 2048, 3000, 1},
        // A blizzard's frame of dots on a full-HD display, at the cost an overlay under a
        // snowfall joins by: 3586 pieces in about 140 boxes, where the chains' 512 leaves 385.
        {"a blizzard's frame, joined as a snowfall", scattered(760), snowfallPixelsPerPut, 150, 1},
        {"joining not worth it", chain(100, 200, 40, 24, 60), 0, 1000, 1},
        // A column of bulbs down a window's side: each box closes as the walk goes down past it.
        {"a hanging strand", [] {
             QRegion r;
             for (int i = 0; i < 30; ++i) r += QRect(400 + (i % 2) * 6, 50 + 40 * i, 14, 14);
             return r;
         }(), 2048, 30, 1},
        // A wide band at the top and bulbs far under it: the band must not swallow them.
        {"a wide band over far bulbs", QRegion(0, 0, 1900, 4) + QRegion(100, 500, 14, 14) + QRegion(1700, 900, 14, 14), 2048, 3, 3},
        // Thirty columns across the screen, each too far from the next to join it, each in four
        // pieces two rows apart: every column's pieces find their box, one box a column.
        {"columns side by side", [] {
             QRegion r;
             for (int row = 0; row < 4; ++row)
                 for (int i = 0; i < 30; ++i) r += QRect(i * 64, row * 43, 14, 41);
             return r;
         }(), 2048, 30, 30},
        {"a checkerboard", [] {
             QRegion r;
             for (int y = 0; y < 8; ++y)
                 for (int x = 0; x < 8; ++x)
                     if ((x + y) % 2 == 0) r += QRect(x * 10, y * 10, 10, 10);
             return r;
         }(), 2048, 1, 1},
    };
    std::vector<QRect> boxes{QRect(0, 0, 5000, 5000)};  // left over from before: must go
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coverBoxes(c.region, c.perBox, boxes);
        QRegion covered;
        std::int64_t sent = 0;
        for (const QRect& b : boxes) {
            EXPECT_FALSE(b.isEmpty());
            covered += b;
            sent += areaOf(b);
        }
        EXPECT_TRUE((c.region - covered).isEmpty()) << "changed pixels left out";
        // Each piece saved may cost fewer than perBox pixels more, no more than that.
        const std::int64_t saved = std::int64_t(c.region.rectCount()) - std::int64_t(boxes.size());
        EXPECT_LE(sent, areaOf(c.region) + std::max<std::int64_t>(saved, 0) * c.perBox) << boxes.size() << " boxes";
        EXPECT_LE(int(boxes.size()), c.mostBoxes) << "from " << c.region.rectCount() << " pieces";
        EXPECT_GE(int(boxes.size()), c.leastBoxes);
    }
}

// A blizzard's frame changes 8-pixel tiles all over the display: boxes joined pair by pair
// would still hold most of it between them, in a hundred pieces and more. Then the whole
// change goes in one box. A change with room between its parts keeps its boxes.
TEST(CoverBoxes, AChangeAllOverTheWindowGoesInOneBoxAndOneWithRoomBetweenKeepsItsBoxes) {
    struct Case {
        const char* name;
        QRegion region;
        bool one;  // one box
    };
    const QRect corner(0, 0, 400, 300), farCorner(1520, 780, 400, 300);
    const Case cases[] = {
        {"a blizzard's frame", scattered(1500, 8), true},
        {"a blizzard's frame of small dots", scattered(2500, 5), true},
        {"light snow", scattered(150, 8), false},
        {"a snowfall at half the blizzard", scattered(400, 8), false},
        {"two dense corners far apart", scattered(300, 8, corner) + scattered(300, 8, farCorner), false},
    };
    std::vector<QRect> boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coverBoxes(c.region, snowfallPixelsPerPut, boxes);
        std::int64_t sent = 0;
        for (const QRect& b : boxes) sent += areaOf(b);
        EXPECT_EQ(boxes.size() == 1, c.one) << boxes.size() << " boxes, " << sent << " pixels for " << areaOf(c.region);
        if (c.one) { EXPECT_EQ(boxes.front(), c.region.boundingRect()); }
    }
}

} // namespace
} // namespace tw
