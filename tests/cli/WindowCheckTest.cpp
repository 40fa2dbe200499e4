// The "--windows" diagnostic's report, from displays, windows and a Dock made up in memory.
#include "cli/WindowCheck.h"
#include "support/TestPlatform.h"

#include <QString>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// Made-up pids above the kernel's largest (2^22): never the test's own, whose windows get no
// lights.
constexpr std::int32_t pids = 1 << 23;

// All records share one owner, so windows are told apart by number and pid. The defaults give an
// ordinary window on the normal layer; a full-screen window or the Dock's own has to say so.
WindowRecord window(std::uint32_t number, QRectF bounds, std::int32_t pid, bool fullscreen = false,
                    int layer = WindowLevel::normal) {
    WindowRecord r;
    r.number = number;
    r.bounds = bounds;
    r.pid = pid;
    r.owner = QStringLiteral("xterm");
    r.fullscreen = fullscreen;
    r.layer = layer;
    return r;
}

// Snapshot::checkWindows takes only a stream, so the made-up desktop reaches it through the
// platform behind p. That object is shared between tests, which is why SetUp fills it and TearDown
// empties it again.
class WindowCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // Display 1 keeps 40 pt free at its bottom for a panel; display 7 stands to its right.
        p.screens.records = {{1, "1", QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1040), 1, {}},
                             {7, "7", QRectF(1920, 0, 1280.9, 1024), QRectF(1920, 0, 1280.9, 1024), 1, {}}};
        // The order is front to back: 50 comes before 51 and so covers it on display 7. Of the
        // six, only 42 and 43 are expected to get lights; the others are too small, full screen,
        // covered, or on the Dock's layer.
        p.windows.records = {
            window(42, QRectF(100, 50, 1200, 800), pids + 1),
            // Fractions and a negative edge print as whole numbers toward zero.
            window(43, QRectF(-10.6, 200.9, 640.5, 480.99), pids + 2),
            window(44, QRectF(10, 10, 200, 100), pids + 3), // too small for lights
            window(50, QRectF(1920, 0, 1280.9, 1024), pids + 4, true),
            window(51, QRectF(2000, 100, 800, 600), pids + 5), // behind the full-screen window
            window(60, QRectF(0, 1040, 1920, 40), pids + 6, false, WindowLevel::dock),
        };
        // The rectangle fills the strip display 1 keeps free, y 1040 to 1080, and is centred in
        // it: 560 + 800 + 560 = 1920. With that strip cut to 2 pt, the same reading counts as a
        // hidden Dock.
        p.dock.reading = {QStringLiteral("bottom"), QRectF(560, 1040, 800, 40), std::nullopt};
    }
    // SetUp doesn't touch readable, so it has to go back to true here; otherwise a case that made
    // the list unreadable would leave the next one without windows.
    void TearDown() override {
        p.screens.records.clear();
        p.windows.records.clear();
        p.windows.readable = true;
        p.dock.reading = {};
    }

    QString run() {
        QString text;
        QTextStream out(&text);
        Snapshot::checkWindows(out);
        return text;
    }

    test::SharedPlatform& p = test::sharedPlatform();
};

TEST_F(WindowCheck, ReportsTheDisplaysTheWindowsWithLightsAndTheDock) {
    // Comparing the whole text makes an extra line fail as surely as a missing one. The width
    // 1280.9 prints as 1280. The lights' rectangle is the Dock's less 3 pt along the edge (800 to
    // 797) and less 9 pt across it (40 to 31).
    EXPECT_EQ(run().toStdString(),
              "Now:\n"
              "  display 1 1920x1080: desktop\n"
              "  display 7 1280x1024: full screen\n"
              "  lights on window 42 at 100,50 1200x800 on display 1\n"
              "  lights on window 43 at -10,200 640x480 on display 1\n"
              "Underneath each display (what tells a full-screen Space from a desktop):\n"
              "  display 1: a desktop\n"
              "  display 7: a full-screen Space\n"
              "With a menu bar slid down over the full-screen displays:\n"
              "  display 1 1920x1080: desktop\n"
              "  display 7 1280x1024: full screen\n"
              "  lights on window 42 at 100,50 1200x800 on display 1\n"
              "  lights on window 43 at -10,200 640x480 on display 1\n"
              "The Dock says it's at 560,1040 800x40\n"
              "Its lights go at 561,1041 797x31, along the bottom of display 1\n");
}

TEST_F(WindowCheck, AtMostEightWindowsFrontFirst) {
    p.windows.records.clear();
    // Each window stands 20 pt further right, on display 1 and large enough, so only the limit can
    // leave one out. The eighth is number 107 at x = 20 * 7 = 140; 108 is the first past the
    // limit.
    for (std::uint32_t i = 0; i < 10; ++i) p.windows.records.push_back(window(100 + i, QRectF(20 * i, 100, 900, 600), 2000 + i));
    const QString text = run();
    EXPECT_TRUE(text.contains("  lights on window 100 at 0,100 900x600 on display 1\n"));
    EXPECT_TRUE(text.contains("  lights on window 107 at 140,100 900x600 on display 1\n"));
    EXPECT_FALSE(text.contains("window 108"));
    // Both searches find the first mention, in the part under "Now:". Were window 101 missing,
    // indexOf would give -1 and this would fail as well.
    EXPECT_LT(text.indexOf("window 100 "), text.indexOf("window 101 "));
}

TEST_F(WindowCheck, WhatCannotBeReadIsLeftOut) {
    struct Case {
        const char* what;
        // Applied on top of the full arrangement from SetUp, so a case names only what differs
        // from it.
        std::function<void(test::SharedPlatform&)> change;
        std::string expected;
    };
    const Case cases[] = {
        {"no display: no display lines, and the Dock has nowhere to be",
         [](test::SharedPlatform& p) { p.screens.records.clear(); },
         "Now:\n"
         "Underneath each display (what tells a full-screen Space from a desktop):\n"
         "With a menu bar slid down over the full-screen displays:\n"
         "The Dock says it's at 560,1040 800x40\n"
         "The Dock is hidden: nothing goes on it\n"},
        {"an unreadable window list: no windows, and no display is full screen",
         [](test::SharedPlatform& p) {
             // The records stay in place, full-screen window 50 among them, so display 7 turning
             // into a desktop shows that they aren't used.
             p.windows.readable = false;
             // An empty reading drops the line with the Dock's rectangle; only the one calling it
             // hidden remains.
             p.dock.reading = {};
         },
         "Now:\n"
         "  display 1 1920x1080: desktop\n"
         "  display 7 1280x1024: desktop\n"
         "Underneath each display (what tells a full-screen Space from a desktop):\n"
         "  display 1: a desktop\n"
         "  display 7: a desktop\n"
         "With a menu bar slid down over the full-screen displays:\n"
         "  display 1 1920x1080: desktop\n"
         "  display 7 1280x1024: desktop\n"
         "The Dock is hidden: nothing goes on it\n"},
        {"a Dock that hides itself keeps no space: its rectangle is told, but no lights go on it",
         [](test::SharedPlatform& p) {
             p.screens.records[0].visible = QRectF(0, 0, 1920, 1078);
             // Keeps 42 and 43. With window 50 gone, display 7 is a desktop in all three parts.
             p.windows.records.resize(2);
         },
         "Now:\n"
         "  display 1 1920x1080: desktop\n"
         "  display 7 1280x1024: desktop\n"
         "  lights on window 42 at 100,50 1200x800 on display 1\n"
         "  lights on window 43 at -10,200 640x480 on display 1\n"
         "Underneath each display (what tells a full-screen Space from a desktop):\n"
         "  display 1: a desktop\n"
         "  display 7: a desktop\n"
         "With a menu bar slid down over the full-screen displays:\n"
         "  display 1 1920x1080: desktop\n"
         "  display 7 1280x1024: desktop\n"
         "  lights on window 42 at 100,50 1200x800 on display 1\n"
         "  lights on window 43 at -10,200 640x480 on display 1\n"
         "The Dock says it's at 560,1040 800x40\n"
         "The Dock is hidden: nothing goes on it\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // GoogleTest has already run SetUp once, and the case before has changed the platform.
        // Calling both by hand gives each case the full arrangement; TearDown has to come first,
        // since it alone resets readable.
        TearDown();
        SetUp();
        c.change(p);
        EXPECT_EQ(run().toStdString(), c.expected);
    }
}

TEST_F(WindowCheck, TheDockLineNamesItsEdge) {
    // The free strip moves from the bottom to the left, x 0 to 60, and the full height becomes
    // visible. The Dock's rectangle has to move with it.
    p.screens.records[0].visible = QRectF(60, 0, 1860, 1080);
    p.dock.reading = {QStringLiteral("left"), QRectF(0, 200, 60, 680), std::nullopt};
    // The same insets as at the bottom, turned with the edge: 680 - 3 = 677 along it and 60 - 9 =
    // 51 across it.
    EXPECT_TRUE(run().endsWith("The Dock says it's at 0,200 60x680\n"
                               "Its lights go at 7,201 51x677, along the left of display 1\n"));
}

} // namespace
