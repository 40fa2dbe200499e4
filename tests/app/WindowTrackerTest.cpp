/*
 * Checks what WindowTracker::snapshot makes of a front-to-back list of window records. A record
 * may end up as an occluder, as a decorated window, as both or as neither, and the tests build
 * lists that pin down those rules. The fixture feeds the tracker from a MemoryWindowList and two
 * displays side by side. The tracker remembers the corners seen on the last read and the windows
 * found to be main, so within a test the number and order of reads matter: one read can change the
 * outcome of the next.
 */
#include "app/WindowTracker.h"
#include "platform/memory/Memory.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tw;

namespace {

constexpr std::int32_t editorPid = 4100;

// Alpha, layer and fullscreen keep their defaults unless a test sets them afterwards. Windows made
// with the default pid belong to one application, so the sheet rule can apply between them; giving
// one another pid keeps that rule out.
WindowRecord win(std::uint32_t number, QRectF bounds, std::int32_t pid = editorPid,
                 QString owner = QStringLiteral("Editor")) {
    WindowRecord r;
    r.number = number;
    r.bounds = bounds;
    r.pid = pid;
    r.owner = owner;
    return r;
}

// 1080 is the height of the first display. Both displays of the fixture start at y 0 and are 1080
// high, so flipping gives 1080 - 0 - 1080 = 0 and their two frames coincide.
ScreenInfo display(std::uint32_t id, QRectF quartz) {
    ScreenInfo s;
    s.id = id;
    s.quartz = quartz;
    s.cocoa = ScreenInfo::flipped(quartz, 1080);
    return s;
}

// Keeps the order of the windows, so comparing the result checks front-to-back order as well as
// membership.
std::vector<std::uint32_t> ids(const std::vector<TrackedWindow>& windows) {
    std::vector<std::uint32_t> out;
    for (const TrackedWindow& w : windows) out.push_back(w.id);
    return out;
}

// The pid the trackers here take for their own: not one of the made-up pids of the windows
// (the test's real pid could be one of them, and its windows are never decorated).
constexpr std::int32_t ownPid = 1;

class WindowTrackerTest : public ::testing::Test {
protected:
    // The list is installed by address and is a member of the fixture, so TearDown has to put the
    // shared platform back before the fixture is destroyed.
    void SetUp() override {
        WindowList::install(&list);
        tracker.me = ownPid;
    }
    void TearDown() override { test::installSharedPlatform(); }

    // Calling this is a real read, not a peek: it updates what the tracker remembers, so two calls
    // on an unchanged list are two reads, the second compared with the first.
    WindowSnapshot read(int limit = 8) { return tracker.snapshot(screens, limit); }

    MemoryWindowList list;
    WindowTracker tracker;
    // Two displays side by side: 1 on the left, 2 on the right.
    std::vector<ScreenInfo> screens{display(1, QRectF(0, 0, 1920, 1080)), display(2, QRectF(1920, 0, 1920, 1080))};
};

// An alpha of 0.05 still counts and 0.04 does not; a record without an alpha counts as visible. A
// window under the cut leaves the occluders as well as the decorated list, so window 11 goes from
// z 1 to z 0.
TEST_F(WindowTrackerTest, TranslucentWindowsBelowFivePercentAreNotThere) {
    struct Case {
        std::optional<double> alpha;
        bool listed;
    } cases[] = {{0.05, true}, {0.04, false}, {0.0, false}, {1.0, true}, {std::nullopt, true}};
    for (const Case& c : cases) {
        WindowRecord w = win(10, QRectF(100, 100, 800, 600));
        w.alpha = c.alpha;
        list.records = {w, win(11, QRectF(300, 300, 800, 600))};
        const WindowSnapshot snap = read();
        const std::string what = c.alpha ? std::to_string(*c.alpha) : "no alpha";
        EXPECT_EQ(snap.occluders.size(), c.listed ? 2u : 1u) << what;
        EXPECT_EQ(ids(snap.decorated), c.listed ? std::vector<std::uint32_t>({10, 11}) : std::vector<std::uint32_t>{11})
            << what;
        // The window behind keeps its place among the occluders.
        EXPECT_EQ(snap.decorated.back().z, c.listed ? 1 : 0) << what;
    }
}

// The smallest decorated size is 320 by 200, tried here one point short in each direction. Window
// 11 has a pid of its own and does not touch the small windows, so the sheet rule plays no part in
// the result.
TEST_F(WindowTrackerTest, SmallAndIgnoredWindowsCoverOthersButGetNoLights) {
    struct Case {
        const char* what;
        WindowRecord record;
        bool decorated;
    } cases[] = {
        {"319 wide", win(10, QRectF(100, 100, 319, 800)), false},
        {"320 by 200", win(10, QRectF(100, 100, 320, 200)), true},
        {"199 high", win(10, QRectF(100, 100, 800, 199)), false},
        {"this process's", win(10, QRectF(100, 100, 800, 600), tracker.me, QStringLiteral("Other")), false},
        {"the dock's", win(10, QRectF(100, 100, 800, 600), 77, QStringLiteral("Dock")), false},
        {"ours by name", win(10, QRectF(100, 100, 800, 600), 77, QStringLiteral("Tindlewick")), false},
    };
    for (const Case& c : cases) {
        list.records = {c.record, win(11, QRectF(500, 500, 800, 500), 4200)};
        const WindowSnapshot snap = read();
        EXPECT_EQ(snap.occluders, (std::vector<QRectF>{c.record.bounds, QRectF(500, 500, 800, 500)})) << c.what;
        EXPECT_EQ(ids(snap.decorated), c.decorated ? std::vector<std::uint32_t>({10, 11}) : std::vector<std::uint32_t>{11})
            << c.what;
        // Window 10 holds index 0 among the occluders even when it gets no lights, so z stays 1 in
        // all the cases.
        EXPECT_EQ(snap.decorated.back().z, 1) << c.what;
    }
}

TEST_F(WindowTrackerTest, OurOwnWindowsCoverWhatLiesBehindThemLikeAnyOther) {
    // The window list hands on this program's ordinary windows (the control panel as a window,
    // the workshop) only: a window of ours in front of two others cuts the chain of the one it
    // overlaps, which keeps its lights, and one that fills its display makes a full-screen display
    // of it like any other window.
    list.records = {win(20, QRectF(200, 150, 800, 600), tracker.me, QStringLiteral("Other")),
                    win(11, QRectF(100, 100, 800, 600)), win(12, QRectF(2000, 100, 800, 600), 4200)};
    WindowSnapshot snap = read();
    EXPECT_EQ(ids(snap.decorated), (std::vector<std::uint32_t>{11, 12}));
    EXPECT_EQ(ids(snap.standing), (std::vector<std::uint32_t>{11, 12}));
    EXPECT_EQ(snap.occluders, (std::vector<QRectF>{QRectF(200, 150, 800, 600), QRectF(100, 100, 800, 600),
                                                   QRectF(2000, 100, 800, 600)}));
    EXPECT_EQ(snap.decorated[0].z, 1) << "ours is in front of it";
    // Positions are remembered for windows that get no lights too, this program's own included.
    EXPECT_TRUE(tracker.last.count(20));

    WindowRecord full = win(20, QRectF(1920, 0, 1920, 1080), tracker.me, QStringLiteral("Other"));
    full.fullscreen = true;
    list.records = {full, win(11, QRectF(100, 100, 800, 600)), win(12, QRectF(2000, 100, 800, 600), 4200)};
    snap = read();
    // Window 12 has its centre on display 2, which the full-screen window now owns, so only window
    // 11 on display 1 is left.
    EXPECT_EQ(ids(snap.decorated), std::vector<std::uint32_t>{11});
    EXPECT_EQ(snap.fullscreen, std::set<std::uint32_t>{2});
}

TEST_F(WindowTrackerTest, AWindowWithoutFiniteBoundsIsSkipped) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const QRectF& bad : {QRectF(nan, 100, 800, 600), QRectF(100, 100, inf, 600), QRectF(-inf, -inf, inf, inf)}) {
        list.records = {win(10, bad), win(11, QRectF(100, 100, 800, 600))};
        const WindowSnapshot snap = read();
        // A record with a NaN or infinite bound drops out altogether: unlike a small or ignored
        // window, it is not kept as an occluder either.
        EXPECT_EQ(ids(snap.decorated), std::vector<std::uint32_t>{11});
        EXPECT_EQ(snap.occluders.size(), 1u);
    }
}

// A sheet is a window largely covered by a bigger one of the same pid behind it. Covering 60 per
// cent is enough (at x 800, 300 of 500) and 58 is not (at x 810, 290 of 500). The last two cases
// both overlap by about 70 per cent, so the area alone decides: 540,000 / 400,000 = 1.35 is not
// enough, while 543,960 / 400,000, about 1.36, is.
TEST_F(WindowTrackerTest, SheetOverALargerWindowOfItsOwnApplicationIsNotDecorated) {
    const QRectF document(100, 100, 1000, 800); // 800,000 square points
    struct Case {
        const char* what;
        QRectF sheet;
        std::int32_t sheetPid;
        QRectF behind;
        std::vector<std::uint32_t> decorated;
    } cases[] = {
        // A 500 x 400 sheet: the document is 4 times larger.
        {"covered 60 per cent", QRectF(800, 100, 500, 400), editorPid, document, {2}},  // 300 of 500 wide inside
        {"covered 58 per cent", QRectF(810, 100, 500, 400), editorPid, document, {1, 2}},
        {"wholly inside", QRectF(300, 300, 500, 400), editorPid, document, {2}},
        {"another application's", QRectF(300, 300, 500, 400), 99, document, {1, 2}},
        // An 800 x 500 sheet (400,000) over a window 1.35 and 1.36 times its size.
        {"only 1.35 times larger", QRectF(300, 300, 800, 500), editorPid, QRectF(100, 100, 900, 600), {1, 2}},
        {"1.36 times larger", QRectF(300, 300, 800, 500), editorPid, QRectF(100, 100, 906.6, 600), {2}},
    };
    for (const Case& c : cases) {
        // Each case needs its own tracker: window 1 is found to be main in some cases, and a
        // shared tracker would go on treating it as main in the later ones.
        WindowTracker fresh;
        fresh.me = ownPid;
        list.records = {win(1, c.sheet, c.sheetPid), win(2, c.behind)};
        EXPECT_EQ(ids(fresh.snapshot(screens, 8).decorated), c.decorated) << c.what;
    }
}

TEST_F(WindowTrackerTest, AWindowOnceFoundToBeMainStaysMain) {
    // Alone, the small window is a main window; a large window of its application opening behind
    // it later does not make it a sheet.
    list.records = {win(1, QRectF(300, 300, 500, 400))};
    // This read is what records window 1 as main. Without it, the next list would make window 1 a
    // sheet, as happens to window 3 below with the same two frames.
    EXPECT_EQ(ids(read().decorated), std::vector<std::uint32_t>{1});
    list.records = {win(1, QRectF(300, 300, 500, 400)), win(2, QRectF(100, 100, 1000, 800))};
    EXPECT_EQ(ids(read().decorated), (std::vector<std::uint32_t>{1, 2}));
    // A window that was a sheet is asked again on the next read.
    list.records = {win(3, QRectF(300, 300, 500, 400)), win(2, QRectF(100, 100, 1000, 800))};
    EXPECT_EQ(ids(read().decorated), std::vector<std::uint32_t>{2});
    list.records = {win(3, QRectF(300, 300, 500, 400))};
    EXPECT_EQ(ids(read().decorated), std::vector<std::uint32_t>{3});
}

// Each window has its own pid, so none can be a sheet of another. The limit of 8 then leaves
// windows 100 to 107 in decorated, a prefix of standing, while standing and the occluders keep all
// 12.
TEST_F(WindowTrackerTest, TheLimitCutsDecoratedButNotStanding) {
    for (std::uint32_t i = 0; i < 12; ++i)
        list.records.push_back(win(100 + i, QRectF(20 * i, 30 + 20 * i, 700, 500), 5000 + i));
    const WindowSnapshot snap = read(8);
    ASSERT_EQ(snap.decorated.size(), 8u);
    ASSERT_EQ(snap.standing.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(snap.standing[i].id, 100u + i);
        EXPECT_EQ(snap.standing[i].z, i);
        if (i < 8) {
            EXPECT_EQ(snap.decorated[i], snap.standing[i]);
        }
    }
    EXPECT_EQ(snap.occluders.size(), 12u);
}

// Each read compares a window's top-left corner with the one stored by the read before, so the
// steps below build on one another and cannot be reordered. A change of size alone does not count.
TEST_F(WindowTrackerTest, MovingIsAMoveOfTheTopLeftCorner) {
    const QRectF a(100, 100, 800, 600), b(1000, 200, 600, 500);
    list.records = {win(1, a), win(2, b, 9)};
    EXPECT_FALSE(read().moving) << "nothing to compare with on the first read";
    EXPECT_FALSE(read().moving) << "nothing changed";

    list.records = {win(1, a), win(2, b.adjusted(0, 0, 120, -40), 9)};
    EXPECT_FALSE(read().moving) << "resized from its top-left corner";

    list.records = {win(1, a.translated(1, 0)), win(2, b.adjusted(0, 0, 120, -40), 9)};
    EXPECT_TRUE(read().moving) << "dragged by 1 pt";
    // The list is the same as for the line above, but that read has already stored the new corner,
    // so the difference is now zero.
    EXPECT_FALSE(read().moving) << "at rest again";

    // The left edge goes from 1000 to 995 while window 1 stays put, so window 2 alone sets the
    // flag.
    list.records = {win(1, a.translated(1, 0)), win(2, b.adjusted(-5, 0, 0, 0), 9)};
    EXPECT_TRUE(read().moving) << "resized from its left edge: the corner moved";

    // A window that left the list is forgotten: coming back elsewhere is not a move.
    list.records = {win(1, a.translated(1, 0))};
    EXPECT_FALSE(read().moving);
    list.records = {win(1, a.translated(1, 0)), win(2, b.translated(300, 300), 9)};
    EXPECT_FALSE(read().moving);
    // Only the windows of the latest list are remembered, which keeps the map from growing as
    // windows come and go.
    EXPECT_EQ(tracker.last.size(), 2u);
}

// A full-screen window owns its display only while no other application window lies in front of
// it. Its display then gives no decorated windows at all, neither the full-screen window itself
// nor those behind it.
TEST_F(WindowTrackerTest, ADisplayShowingAFullScreenWindowIsNotDecorated) {
    WindowRecord full = win(5, QRectF(1920, 0, 1920, 1080), 600);
    full.fullscreen = true;
    list.records = {full, win(6, QRectF(2100, 100, 800, 600)), win(7, QRectF(100, 100, 800, 600))};
    WindowSnapshot snap = read();
    EXPECT_EQ(snap.fullscreen, std::set<std::uint32_t>{2});
    EXPECT_EQ(ids(snap.decorated), std::vector<std::uint32_t>{7});
    EXPECT_EQ(snap.decorated[0].screen, 1u);
    // The full-screen window still hides what lies behind it.
    EXPECT_EQ(snap.occluders.size(), 3u);
    EXPECT_EQ(snap.decorated[0].z, 2);

    // Brought behind another window, the full-screen window no longer owns its display.
    list.records = {win(6, QRectF(2100, 100, 800, 600)), full, win(7, QRectF(100, 100, 800, 600))};
    snap = read();
    EXPECT_TRUE(snap.fullscreen.empty());
    // With window 6 in front, display 2 is decorated again, and the full-screen window gets lights
    // like the others.
    EXPECT_EQ(ids(snap.decorated), (std::vector<std::uint32_t>{6, 5, 7}));

    // A panel above it does not count: only application windows do.
    WindowRecord panel = win(8, QRectF(1920, 1040, 1920, 40), 700, QStringLiteral("Panel"));
    panel.layer = WindowLevel::dock;
    list.records = {panel, full, win(6, QRectF(2100, 100, 800, 600))};
    snap = read();
    EXPECT_EQ(snap.fullscreen, std::set<std::uint32_t>{2});
    EXPECT_TRUE(snap.decorated.empty());
    EXPECT_EQ(snap.occluders.size(), 2u) << "the panel is no occluder";
}

TEST_F(WindowTrackerTest, OccludersRunFrontFirstAndZPointsAtTheWindowsOwnFrame) {
    WindowRecord faint = win(4, QRectF(0, 0, 1920, 1080));
    faint.alpha = 0.01;
    WindowRecord panel = win(5, QRectF(0, 1040, 1920, 40), 1, QStringLiteral("Panel"));
    panel.layer = WindowLevel::dock;
    list.records = {win(1, QRectF(10, 10, 100, 100)), faint, panel, win(2, QRectF(200, 150, 900, 700)),
                    win(3, QRectF(2000, 50, 1000, 900), 77), win(9, QRectF(50, 400, 600, 400), 78)};
    // Ignoring by window number removes the window entirely, occluders included; windows passed
    // over for their pid or owner name still cover others.
    tracker.ignoring = {9};
    const WindowSnapshot snap = read();
    EXPECT_EQ(snap.occluders,
              (std::vector<QRectF>{QRectF(10, 10, 100, 100), QRectF(200, 150, 900, 700), QRectF(2000, 50, 1000, 900)}));
    ASSERT_EQ(ids(snap.decorated), (std::vector<std::uint32_t>{2, 3}));
    // The faint window and the panel take up no index, so window 2 has z 1 and window 3 has z 2,
    // not their places in the list. Code that uses z must index occluders with it, never the raw
    // records.
    for (const TrackedWindow& w : snap.decorated) EXPECT_EQ(snap.occluders[w.z], w.frame);
    EXPECT_EQ(snap.decorated[0].screen, 1u);
    EXPECT_EQ(snap.decorated[1].screen, 2u);
    EXPECT_TRUE(snap.fresh);
    EXPECT_DOUBLE_EQ(snap.interval, 1.0 / 60.0);
}

// The centre decides first, and a centre at x 1920 goes to the right-hand display. When the centre
// is off both displays, overlap decides: the frame at (3600, 900) still shares 240 by 180 points
// with display 2. With no overlap the window gets no lights but remains an occluder.
TEST_F(WindowTrackerTest, AWindowBelongsToTheDisplayHoldingItsCentre) {
    struct Case {
        QRectF frame;
        std::optional<std::uint32_t> screen;
    } cases[] = {
        {QRectF(1500, 100, 600, 400), 1},   // centre x 1800
        {QRectF(1700, 100, 600, 400), 2},   // centre x 2000
        {QRectF(1620, 100, 600, 400), 2},   // centre exactly on the line between them
        {QRectF(3600, 900, 600, 400), 2},   // centre off every display, overlapping the second
        {QRectF(4000, 100, 600, 400), std::nullopt},
    };
    for (const Case& c : cases) {
        list.records = {win(1, c.frame)};
        const WindowSnapshot snap = read();
        // This has to be an ASSERT: with an empty list, the index 0 below would be out of range.
        ASSERT_EQ(snap.decorated.size(), c.screen ? 1u : 0u) << c.frame.x();
        if (c.screen) {
            EXPECT_EQ(snap.decorated[0].screen, *c.screen) << c.frame.x();
        }
        EXPECT_EQ(snap.occluders.size(), 1u);
    }
}

TEST_F(WindowTrackerTest, UnderAMenuBarWindowsNeedRoomAtTheTop) {
    list.records = {win(1, QRectF(100, 10, 800, 600)), win(2, QRectF(2000, 10, 800, 600), 9),
                    win(3, QRectF(1000, 20, 800, 600), 8)};
    // The bar is handed to snapshot directly and not through the list. It is 30 high, yet window 3
    // at y 20 is decorated while window 1 at y 10 is not, so the room asked for is less than the
    // bar's height.
    WindowRecord bar = win(0, QRectF(0, 0, 1920, 30), 0, QStringLiteral("Window Server"));
    bar.layer = WindowLevel::mainMenu;
    const WindowSnapshot snap = tracker.snapshot(screens, 8, {bar});
    // The bar is over display 1 only: its windows must start 20 pt down; display 2 has none.
    EXPECT_EQ(ids(snap.decorated), (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(snap.occluders.size(), 3u) << "a menu bar is no occluder";
    EXPECT_EQ(ids(read().decorated), (std::vector<std::uint32_t>{1, 2, 3})) << "without the bar";
}

TEST_F(WindowTrackerTest, AnUnreadableListGivesTheEmptySnapshotAndForgetsNothing) {
    list.records = {win(1, QRectF(100, 100, 800, 600))};
    // This read fills last and mains, so that the checks after the failed read have something to
    // find.
    read();
    list.readable = false;
    const WindowSnapshot snap = read();
    EXPECT_TRUE(snap.decorated.empty());
    EXPECT_TRUE(snap.occluders.empty());
    EXPECT_TRUE(snap.standing.empty());
    EXPECT_TRUE(snap.fullscreen.empty());
    EXPECT_FALSE(snap.moving);
    EXPECT_TRUE(snap.fresh);
    EXPECT_EQ(tracker.last.size(), 1u);
    EXPECT_EQ(tracker.mains.size(), 1u);
    // Back again, the window that moved meanwhile counts as moving.
    list.readable = true;
    list.records = {win(1, QRectF(140, 100, 800, 600))};
    // The corner went from x 100 to 140. It is compared with the one stored before the failed
    // read, which shows that the failure left the stored corner in place.
    EXPECT_TRUE(read().moving);
}

TEST_F(WindowTrackerTest, DesktopWindowsAreNotAskedFor) {
    WindowRecord desk = win(1, QRectF(0, 0, 1920, 1080), 3, QStringLiteral("Desktop"));
    desk.layer = WindowLevel::desktopIcon;
    list.records = {win(2, QRectF(100, 100, 800, 600)), desk};
    const WindowSnapshot snap = read();
    EXPECT_EQ(snap.occluders.size(), 1u);
    std::vector<WindowRecord> all;
    // Read with true, the same list returns both records, so the desktop window was there to be
    // found and is absent from the snapshot for its layer alone.
    ASSERT_TRUE(list.read(all, true));
    EXPECT_EQ(all.size(), 2u);
}

} // namespace
