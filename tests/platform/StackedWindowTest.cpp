#include "platform/x11/X11StackedWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace tw {
namespace {

TEST(StackedWindowProtocol, OriginsAreHeldToSixteenBitPixels) {
    struct Case {
        QPoint origin;
        double ratio;
        QPoint held;
    };
    const QSize size(230, 250);
    const std::vector<Case> cases = {
        {{100, -40}, 1, {100, -40}},                 // within: untouched
        {{1'000'000, 1'000'000}, 1, {32537, 32517}}, // the far edge stays at 32767
        {{-1'000'000, -1'000'000}, 1, {-32768, -32768}},
        {{1'000'000, -1'000'000}, 2, {16153, -16384}}, // pixels are twice the points
        {{-1'000'000, 0}, 1.5, {-21845, 0}},           // rounded inward
    };
    for (const Case& c : cases) {
        const QPoint held = x11::clampToProtocol(c.origin, size, c.ratio);
        EXPECT_EQ(held, c.held) << c.origin.x() << "," << c.origin.y() << " at " << c.ratio;
        EXPECT_GE(held.x() * c.ratio, -32768);
        EXPECT_LE((held.x() + size.width()) * c.ratio, 32767);
        EXPECT_LE((held.y() + size.height()) * c.ratio, 32767);
    }
}

TEST(StackedWindowProtocol, PlaceInTheStack) {
    // Bottom to top: the desktop window 10, a kept-below panel's frame 20, frames 30 and 40, and
    // the program's own windows from 0x900 on.
    auto ours = [](std::uint32_t w) { return w >= 0x900; };
    const std::uint32_t self = 0x901;
    struct Case {
        std::vector<std::uint32_t> stack;
        x11::StackPlace place;
        bool right;
    };
    const std::vector<Case> cases = {
        {{10, 20, 30, 40, self}, {true, 0}, true},
        {{10, 20, 30, self, 0x902}, {true, 0}, true},  // under a menu of the program's own
        {{10, 20, 30, self, 40}, {true, 0}, false},    // a frame raised over him
        {{10, 20, self, 30, 40}, {false, 20}, true},   // just above the desk panel
        {{10, 20, 30, self, 40}, {false, 20}, false},
        {{self, 10, 20}, {false, 0}, true},            // at the bottom
        {{10, self, 20}, {false, 0}, false},
        {{10, 20, 30, 40}, {false, 30}, false},        // not in the stack at all
        {{self, 10, 20}, {false, 30}, false},          // first: nothing below him
    };
    for (const Case& c : cases) EXPECT_EQ(x11::standsAt(c.stack, self, c.place, ours), c.right);
}

} // namespace
} // namespace tw
