// The displays, the window list, the tracker and the pointer on a real X server with openbox,
// driven by real clients (xterm, xdotool, wmctrl, xprop), and the program's own windows.
#include "app/ScreenInfo.h"
#include "app/WindowTracker.h"
#include "platform/Pointer.h"
#include "platform/WindowList.h"
#include "platform/x11/DeskPanel.h"
#include "platform/x11/Overlay.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Pointer.h"
#include "platform/x11/X11WindowList.h"

#include "desktop/DesktopTesting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <xcb/xcb.h>

using namespace tw;
using desktop::run;
using desktop::waitFor;

namespace {

std::vector<WindowRecord> listed() {
    std::vector<WindowRecord> out;
    WindowList::shared().read(out);
    return out;
}

const WindowRecord* find(const std::vector<WindowRecord>& records, std::uint32_t number) {
    for (const WindowRecord& r : records)
        if (r.number == number) return &r;
    return nullptr;
}

std::vector<std::uint32_t> ids(const std::vector<TrackedWindow>& windows) {
    std::vector<std::uint32_t> out;
    for (const TrackedWindow& w : windows) out.push_back(w.id);
    return out;
}

// A connection of the test's own, to look at windows the way the window manager made them.
class Server {
public:
    Server() : c_(xcb_connect(nullptr, nullptr)) {}
    ~Server() { xcb_disconnect(c_); }

    // The window manager's frame around a client: its parent, border included, in root pixels.
    QRectF frameOf(xcb_window_t client) {
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, client), nullptr);
        if (!tree) return {};
        const xcb_window_t parent = tree->parent, root = tree->root;
        std::free(tree);
        auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, parent), nullptr);
        auto* t = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, parent, root, 0, 0), nullptr);
        QRectF frame;
        if (g && t)
            frame = QRectF(t->dst_x - g->border_width, t->dst_y - g->border_width, g->width + 2 * g->border_width,
                           g->height + 2 * g->border_width);
        std::free(g);
        std::free(t);
        return frame;
    }

    // The client area of a window, in root pixels.
    QRectF clientOf(xcb_window_t client) {
        auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, client), nullptr);
        auto* t = xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, client, xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root, 0, 0), nullptr);
        QRectF area;
        if (g && t) area = QRectF(t->dst_x, t->dst_y, g->width, g->height);
        std::free(g);
        std::free(t);
        return area;
    }

    // Closes the client that owns `window` down at once, the way a crash or a kill would.
    void kill(xcb_window_t window) {
        xcb_kill_client(c_, window);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); // processed before we go on
    }

private:
    xcb_connection_t* c_;
};

// One xterm with its outer frame's top-left corner where asked.
class Xterm {
public:
    Xterm(int x, int y, const QString& size = QStringLiteral("80x24")) {
        process_.start(QStringLiteral("xterm"), {QStringLiteral("-geometry"), QStringLiteral("%1+%2+%3").arg(size).arg(x).arg(y)});
        process_.waitForStarted();
        const QString pid = QString::number(process_.processId());
        window = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--pid"), pid})
                     .section(u'\n', 0, 0)
                     .toUInt();
        // Managed once the window manager has told it the size of its frame.
        waitFor([&] {
            const auto all = listed();
            return find(all, window) && run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                                     QStringLiteral("_NET_FRAME_EXTENTS")})
                                            .contains(u'=');
        });
    }
    ~Xterm() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    void xdotool(const QStringList& args) {
        QStringList all = args;
        all.insert(1, QString::number(window));
        run(QStringLiteral("xdotool"), all);
    }
    void wmctrl(const QString& state) {
        run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(window),
                                       QStringLiteral("-b"), state});
    }
    void setOpacity(std::uint32_t value) {
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("-f"),
                                      QStringLiteral("_NET_WM_WINDOW_OPACITY"), QStringLiteral("32c"), QStringLiteral("-set"),
                                      QStringLiteral("_NET_WM_WINDOW_OPACITY"), QString::number(value)});
    }

    std::uint32_t window = 0;

private:
    QProcess process_;
};

class Tracker : public ::testing::Test {
protected:
    void SetUp() override {
        screens = ScreenInfo::all();
        ASSERT_EQ(screens.size(), 1u);
    }
    Server server;
    std::vector<ScreenInfo> screens;
};

TEST(Displays, TheScreenIsNumberedByItsOutputAndKeyedByItsNumberWithoutAnEdid) {
    const std::vector<ScreenInfo> screens = ScreenInfo::all();
    ASSERT_EQ(screens.size(), 1u);
    const ScreenInfo& s = screens[0];
    EXPECT_NE(s.id, 0u);
    EXPECT_EQ(s.key, QString::number(s.id)) << "Xvfb's output has no EDID";
    EXPECT_EQ(s.quartz, QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(s.cocoa, QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(s.scale, 1.0);
    EXPECT_EQ(s.notch, 0.0);
}

TEST_F(Tracker, ListsTheVisibleWindowsFrontFirstWithTheirOuterFrames) {
    Xterm a(100, 100), b(300, 200), c(1000, 150), minimized(200, 600), elsewhere(1100, 600);
    minimized.xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync")});
    elsewhere.xdotool({QStringLiteral("set_desktop_for_window"), QStringLiteral("1")});
    // Stacked front to back: b (over a), c, a.
    a.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync")});
    c.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync")});
    b.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync")});

    WindowTracker tracker;
    WindowSnapshot snap;
    const std::vector<std::uint32_t> expected{b.window, c.window, a.window};
    EXPECT_TRUE(waitFor([&] { return ids((snap = tracker.snapshot(screens, 8)).decorated) == expected; }))
        << "minimized " << minimized.window << ", elsewhere " << elsewhere.window;
    ASSERT_EQ(ids(snap.decorated), expected);
    EXPECT_EQ(snap.standing, snap.decorated);
    ASSERT_EQ(snap.occluders.size(), 3u);
    const Xterm* front[] = {&b, &c, &a};
    for (int i = 0; i < 3; ++i) {
        const TrackedWindow& w = snap.decorated[i];
        EXPECT_EQ(w.frame, server.frameOf(front[i]->window)) << i;
        EXPECT_EQ(w.z, i);
        EXPECT_EQ(snap.occluders[i], w.frame);
        EXPECT_EQ(w.screen, screens[0].id);
    }
    // The frame, title bar and borders included, starts where xterm was asked to put it, and is
    // larger than the terminal inside.
    EXPECT_EQ(snap.decorated[2].frame.topLeft(), QPointF(100, 100));
    EXPECT_TRUE(snap.decorated[0].frame.intersects(snap.decorated[2].frame));
    EXPECT_TRUE(snap.fullscreen.empty());

    // Back on its workspace, and restored, the others come back.
    run(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QStringLiteral("1")});
    EXPECT_TRUE(waitFor([&] { return ids(tracker.snapshot(screens, 8).decorated) == std::vector{elsewhere.window}; }));
    run(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QStringLiteral("0")});
    minimized.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync")});
    EXPECT_TRUE(waitFor([&] {
        const auto d = ids(tracker.snapshot(screens, 8).decorated);
        return d.size() == 4 && d.front() == minimized.window;
    }));
}

TEST_F(Tracker, AMoveSetsMovingAndAResizeAloneDoesNot) {
    Xterm a(200, 150);
    WindowTracker tracker;
    ASSERT_EQ(tracker.snapshot(screens, 8).decorated.size(), 1u);
    EXPECT_FALSE(tracker.snapshot(screens, 8).moving);

    // Read until the tracker sees what the server shows, remembering whether any read said moving.
    auto settle = [&](const std::function<bool(const QRectF&)>& arrived, bool& moved) {
        return waitFor([&] {
            const WindowSnapshot snap = tracker.snapshot(screens, 8);
            moved = moved || snap.moving;
            return snap.decorated.size() == 1 && snap.decorated[0].frame == server.frameOf(a.window) &&
                   arrived(snap.decorated[0].frame);
        });
    };

    // A request that reaches the window manager while it is still busy with the window's first
    // placement can be overridden by it; asking again is what any client would do.
    auto ask = [&](const QStringList& args, const std::function<bool(const QRectF&)>& arrived, bool& moved) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            run(QStringLiteral("xdotool"), args);
            if (settle(arrived, moved)) return true;
        }
        return false;
    };

    const QRectF before = server.frameOf(a.window);
    bool moved = false;
    ASSERT_TRUE(ask({QStringLiteral("windowsize"), QString::number(a.window), QStringLiteral("700"), QStringLiteral("450")},
                    [&](const QRectF& f) { return f.size() != before.size(); }, moved));
    ASSERT_EQ(server.frameOf(a.window).topLeft(), before.topLeft()) << "the window manager kept the corner";
    EXPECT_FALSE(moved);

    ASSERT_TRUE(ask({QStringLiteral("windowmove"), QString::number(a.window), QStringLiteral("500"), QStringLiteral("300")},
                    [&](const QRectF& f) { return f.topLeft() == QPointF(500, 300); }, moved));
    EXPECT_TRUE(moved);
    EXPECT_FALSE(tracker.snapshot(screens, 8).moving) << "at rest on the next read";
}

TEST_F(Tracker, AFullScreenWindowMarksItsDisplayAndNothingThereIsDecorated) {
    Xterm a(100, 100), full(600, 300);
    full.wmctrl(QStringLiteral("add,fullscreen"));
    WindowTracker tracker;
    WindowSnapshot snap;
    // The window manager sets the state first and the geometry after; wait for both. A full-screen
    // window has no frame: it covers the display exactly.
    ASSERT_TRUE(waitFor([&] {
        snap = tracker.snapshot(screens, 8);
        return !snap.fullscreen.empty() && snap.occluders.size() == 2 && snap.occluders[0] == QRectF(0, 0, 1920, 1080);
    })) << snap.fullscreen.size() << " " << snap.occluders.size();
    EXPECT_EQ(snap.fullscreen, std::set<std::uint32_t>{screens[0].id});
    EXPECT_TRUE(snap.decorated.empty());
    EXPECT_TRUE(snap.standing.empty());

    full.wmctrl(QStringLiteral("remove,fullscreen"));
    ASSERT_TRUE(waitFor([&] { return (snap = tracker.snapshot(screens, 8)).fullscreen.empty(); }));
    EXPECT_EQ(ids(snap.decorated), (std::vector{full.window, a.window}));
}

TEST_F(Tracker, WindowsUnderFivePercentOpacityAreLeftOut) {
    struct Case {
        const char* what;
        std::uint32_t opacity;
        bool listed;
    } cases[] = {
        {"0.04", 171798691u, false},            // 0.04 * 0xFFFFFFFF, truncated
        {"0.05 truncated", 214748364u, true},   // what a client that truncates stores for 0.05
        {"0.05 rounded", 214748365u, true},
        {"opaque", 0xFFFFFFFFu, true},
    };
    Xterm back(100, 100), front(800, 300);
    WindowTracker tracker;
    for (const Case& c : cases) {
        front.setOpacity(c.opacity);
        ASSERT_TRUE(waitFor([&] {
            const std::vector<WindowRecord> all = listed();
            const WindowRecord* r = find(all, front.window);
            return r && r->alpha && std::abs(*r->alpha - c.opacity / 4294967295.0) < 1e-6;
        })) << c.what;
        const WindowSnapshot snap = tracker.snapshot(screens, 8);
        EXPECT_EQ(snap.occluders.size(), c.listed ? 2u : 1u) << c.what;
        EXPECT_EQ(ids(snap.decorated), (c.listed ? std::vector{front.window, back.window} : std::vector{back.window}))
            << c.what;
    }
}

// The window list's watch tells of every change a read would see, and of nothing else: a calm
// desktop whose windows stand still is never read again.
TEST_F(Tracker, TheWatchTellsOfWhatAReadWouldSeeAndOfNothingElse) {
    Xterm a(100, 100), b(700, 300);
    X11WindowList list;
    int told = 0;
    ASSERT_TRUE(list.watch([&] { ++told; }));
    // Whatever the window manager still had to say about the new windows has been said after this.
    auto quiet = [&] {
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(50);
        }
        QCoreApplication::processEvents();
    };
    quiet();

    struct Case {
        const char* what;
        std::function<void()> act;
        bool tells;
    };
    const QString ida = QString::number(a.window), idb = QString::number(b.window);
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a new title", [&] { run(QStringLiteral("xdotool"), {QStringLiteral("set_window"), QStringLiteral("--name"),
                                                               QStringLiteral("renamed"), ida}); }, false},
        {"a move", [&] { a.xdotool({QStringLiteral("windowmove"), QStringLiteral("300"), QStringLiteral("200")}); }, true},
        {"a resize", [&] { a.xdotool({QStringLiteral("windowsize"), QStringLiteral("600"), QStringLiteral("420")}); }, true},
        {"a raise", [&] { run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"), idb}); }, true},
        {"an opacity", [&] { a.setOpacity(0x80000000u); }, true},
        {"the space kept free for a panel",
         [&] { run(QStringLiteral("xprop"), {QStringLiteral("-id"), ida, QStringLiteral("-f"), QStringLiteral("_NET_WM_STRUT"),
                                             QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WM_STRUT"),
                                             QStringLiteral("0,0,0,40")}); }, true},
        {"full screen", [&] { a.wmctrl(QStringLiteral("add,fullscreen")); }, true},
        {"minimized", [&] { b.xdotool({QStringLiteral("windowminimize")}); }, true},
        {"a new window", [&] { Xterm c(900, 500); }, true},
    };
    for (const Case& c : cases) {
        quiet();
        told = 0;
        c.act();
        if (c.tells) {
            EXPECT_TRUE(waitFor([&] { return told > 0; })) << c.what;
        } else {
            quiet();
            EXPECT_EQ(told, 0) << c.what;
        }
    }
}

// A window listed while the watch is still following the windows of the list before (two
// windows mapped a moment apart, as at a login) is followed too: a later change of its own
// properties alone (an opacity, the space it keeps free) is told. The second list lands at
// times spread over the follow, so that some trials fall inside it.
TEST_F(Tracker, AWindowListedWhileTheWatchFollowsTheLastListIsFollowedToo) {
    xcb_connection_t* h = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(h));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(h)).data;
    const xcb_window_t root = screen->root;
    auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(h, xcb_intern_atom(h, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    const xcb_atom_t list = atom("_NET_CLIENT_LIST"), opacity = atom("_NET_WM_WINDOW_OPACITY");
    std::vector<xcb_window_t> before;
    if (xcb_get_property_reply_t* r = xcb_get_property_reply(h, xcb_get_property(h, 0, root, list, XCB_ATOM_WINDOW, 0, 1024), nullptr)) {
        if (r->format == 32) {
            const auto* v = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
            before.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
    }
    auto setList = [&](const std::vector<xcb_window_t>& windows) {
        xcb_change_property(h, XCB_PROP_MODE_REPLACE, root, list, XCB_ATOM_WINDOW, 32, std::uint32_t(windows.size()), windows.data());
        xcb_flush(h);
    };
    // Whether `done` holds within `ms` milliseconds, with Qt's events handled meanwhile.
    auto within = [](int ms, const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents();
            if (done()) return true;
            QThread::usleep(100);
        }
        QCoreApplication::processEvents();
        return done();
    };

    // Many listed windows make each follow take long enough for the second list to land inside it.
    for (int i = 0; i < 500; ++i) {
        const xcb_window_t w = xcb_generate_id(h);
        xcb_create_window(h, XCB_COPY_FROM_PARENT, w, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        before.push_back(w);
    }
    setList(before);

    X11WindowList watched;
    int told = 0;
    ASSERT_TRUE(watched.watch([&] { ++told; }));
    int missed = 0;
    for (int i = 0; i < 200; ++i) {
        // Two windows nobody maps, so the window manager leaves them and the list to us.
        const xcb_window_t first = xcb_generate_id(h), second = xcb_generate_id(h);
        for (xcb_window_t w : {first, second})
            xcb_create_window(h, XCB_COPY_FROM_PARENT, w, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0,
                              nullptr);
        std::vector<xcb_window_t> one = before, two = before;
        one.push_back(first);
        two.push_back(first);
        two.push_back(second);
        told = 0;
        std::thread lister([&, delay = std::chrono::microseconds((i % 40) * 50)] {
            setList(one);
            const auto until = std::chrono::steady_clock::now() + delay;
            while (std::chrono::steady_clock::now() < until) {
            }
            setList(two);
        });
        within(40, [&] { return told > 0; });
        lister.join();
        within(20, [] { return false; });
        told = 0;
        const std::uint32_t half = 0x80000000u;
        xcb_change_property(h, XCB_PROP_MODE_REPLACE, second, opacity, XCB_ATOM_CARDINAL, 32, 1, &half);
        xcb_flush(h);
        // Told at once when it works; the limit is only for a change it missed.
        if (!within(3000, [&] { return told > 0; })) ++missed;
        setList(before);
        xcb_destroy_window(h, first);
        xcb_destroy_window(h, second);
        xcb_flush(h);
        within(10, [] { return false; });
    }
    EXPECT_EQ(missed, 0) << "of 200 trials";
    xcb_disconnect(h);
}

TEST_F(Tracker, AWindowClosedDuringTheReadIsSkipped) {
    Xterm a(100, 100), b(700, 300), c(1200, 500);
    X11WindowList list;
    list.betweenRounds = [&] { server.kill(b.window); };
    WindowList::install(&list);
    const WindowSnapshot snap = WindowTracker().snapshot(screens, 8);
    WindowList::install(nullptr);
    list.betweenRounds = nullptr;
    const auto d = ids(snap.decorated);
    EXPECT_EQ(d.size(), 2u);
    EXPECT_EQ(std::count(d.begin(), d.end(), b.window), 0);
    EXPECT_EQ(std::count(d.begin(), d.end(), a.window), 1);
    EXPECT_EQ(std::count(d.begin(), d.end(), c.window), 1);
    EXPECT_EQ(snap.occluders.size(), 2u);
    // The connection is still good for the next read.
    std::vector<WindowRecord> after;
    EXPECT_TRUE(list.read(after));
    EXPECT_EQ(find(after, b.window), nullptr);
}

TEST_F(Tracker, OurOrdinaryWindowsCoverAndOurDeskWindowsAreNoneOfTheDesktops) {
    Xterm back(100, 100), front(1100, 500);
    // A desk panel as large as the display and a strand window, both under every window, and an
    // ordinary window of ours (as the control panel is without a tray) over the back xterm.
    DeskPanel desk;
    desk.setGeometry(screens[0].quartz.toRect());
    desk.show();
    Overlay strands(QRect(0, 0, 1920, 1080), Overlay::Stacking::desk);
    strands.show();
    QWidget panel;
    panel.setWindowTitle(QStringLiteral("ours"));
    panel.setGeometry(300, 200, 400, 500);
    panel.show();
    const auto hex = [](WId id) { return QStringLiteral("0x%1").arg(id, 0, 16); };
    // All managed, the desk ones kept below: the window manager stacked them and set their state.
    ASSERT_TRUE(waitFor([&] {
        const QString stacking = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        const auto below = [](WId id) {
            return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_WM_STATE")})
                .contains(QStringLiteral("_NET_WM_STATE_BELOW"));
        };
        return stacking.contains(hex(desk.winId())) && stacking.contains(hex(strands.winId())) &&
               stacking.contains(hex(panel.winId())) && below(desk.winId()) && below(strands.winId()) &&
               run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(panel.winId()), QStringLiteral("_NET_FRAME_EXTENTS")})
                   .contains(u'=');
    }));
    // In front of the back xterm.
    panel.raise();
    panel.activateWindow();
    const auto panelId = static_cast<std::uint32_t>(panel.winId());
    ASSERT_TRUE(waitFor([&] {
        const auto all = listed();
        return !all.empty() && all.front().number == panelId;
    })) << "our window is not listed in front";

    const std::vector<WindowRecord> all = listed();
    EXPECT_EQ(find(all, static_cast<std::uint32_t>(desk.winId())), nullptr);
    EXPECT_EQ(find(all, static_cast<std::uint32_t>(strands.winId())), nullptr);
    const WindowRecord* ours = find(all, panelId);
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours->pid, static_cast<std::int32_t>(QCoreApplication::applicationPid()));
    EXPECT_EQ(ours->layer, WindowLevel::normal);
    EXPECT_TRUE(ours->bounds.contains(QRectF(300, 200, 400, 500))) << testing::PrintToString(ours->bounds);

    const WindowSnapshot snap = WindowTracker().snapshot(screens, 8);
    EXPECT_EQ(ids(snap.decorated), (std::vector{front.window, back.window})) << "ours gets no lights";
    ASSERT_EQ(snap.occluders.size(), 3u) << "ours covers like any window; the desk ones cover nothing";
    EXPECT_EQ(snap.occluders[0], ours->bounds);
    EXPECT_EQ(snap.decorated[1].z, 2) << "the back xterm lies behind ours";
    EXPECT_TRUE(snap.fullscreen.empty()) << "the desk panel the size of the display is no full-screen window";
}

TEST_F(Tracker, AFrameOfBillionsOfPixelsIsNotBelieved) {
    Xterm a(200, 150);
    const QRectF frame = server.frameOf(a.window);
    const QRectF client = server.clientOf(a.window);
    ASSERT_NE(frame, client);
    run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(a.window), QStringLiteral("-f"),
                                  QStringLiteral("_NET_FRAME_EXTENTS"), QStringLiteral("32c"), QStringLiteral("-set"),
                                  QStringLiteral("_NET_FRAME_EXTENTS"),
                                  QStringLiteral("2000000000, 2000000000, 2000000000, 2000000000")});
    ASSERT_TRUE(waitFor([&] {
        return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(a.window), QStringLiteral("_NET_FRAME_EXTENTS")})
            .contains(QStringLiteral("2000000000"));
    }));
    // The client area alone is the better guess of where the window stands.
    const std::vector<WindowRecord> all = listed();
    const WindowRecord* r = find(all, a.window);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->bounds, client);
    const WindowSnapshot snap = WindowTracker().snapshot(screens, 8);
    ASSERT_EQ(ids(snap.decorated), std::vector{a.window});
    EXPECT_EQ(snap.decorated[0].frame, client);
    EXPECT_EQ(snap.occluders, std::vector{client});
}

TEST_F(Tracker, PanelsSitAtTheDockLevelAndClientSideShadowsAreTrimmed) {
    QProcess panel;
    panel.start(QStringLiteral("tint2"), {QStringLiteral("-c"), QStringLiteral("/etc/xdg/tint2/tint2rc")});
    Xterm shadowed(300, 200);
    std::vector<WindowRecord> all;
    auto panelRecord = [&]() -> const WindowRecord* {
        for (const WindowRecord& r : all)
            if (r.owner == QStringLiteral("Tint2")) return &r;
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] {
        all = listed();
        return panelRecord() != nullptr;
    }));
    EXPECT_EQ(panelRecord()->layer, WindowLevel::dock);
    EXPECT_EQ(panelRecord()->bounds.bottom(), 1080) << "along the bottom edge";
    const WindowSnapshot snap = WindowTracker().snapshot(screens, 8);
    EXPECT_EQ(snap.occluders.size(), 1u) << "a panel is no occluder";

    // Left, right, top, bottom: a client that draws its own shadow says how wide it is.
    const QRectF frame = server.frameOf(shadowed.window);
    run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(shadowed.window), QStringLiteral("-f"),
                                  QStringLiteral("_GTK_FRAME_EXTENTS"), QStringLiteral("32c"), QStringLiteral("-set"),
                                  QStringLiteral("_GTK_FRAME_EXTENTS"), QStringLiteral("4,6,8,12")});
    const WindowRecord* r = nullptr;
    EXPECT_TRUE(waitFor([&] {
        all = listed();
        r = find(all, shadowed.window);
        return r && r->bounds != frame;
    }));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->bounds, frame.adjusted(4, 8, -6, -12));
    panel.kill();
    panel.waitForFinished(5000);
}

TEST(Pointer, PositionButtonsAndAltAsOption) {
    auto xdotool = [](const QStringList& args) { run(QStringLiteral("xdotool"), args); };
    xdotool({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("480")});
    PointerState p = Pointer::shared().read();
    EXPECT_EQ(p.position, QPointF(640, 480));
    EXPECT_EQ(p.buttons, 0u);
    EXPECT_FALSE(p.option);

    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    xdotool({QStringLiteral("keydown"), QStringLiteral("Alt_L")});
    p = Pointer::shared().read();
    EXPECT_EQ(p.buttons, unsigned(Pointer::left));
    EXPECT_TRUE(p.option);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    xdotool({QStringLiteral("mousedown"), QStringLiteral("3")});
    xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_L")});
    p = Pointer::shared().read();
    EXPECT_EQ(p.buttons, unsigned(Pointer::right));
    EXPECT_FALSE(p.option);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("3")});
    EXPECT_EQ(Pointer::shared().read().buttons, 0u);
}

// An early ask: the read after it takes the answer the server gave then, not a new one, and a
// second ask replaces the first.
TEST(Pointer, AReadAfterAnAskTakesTheAnswerOfThatMoment) {
    auto xdotool = [](const QStringList& args) { run(QStringLiteral("xdotool"), args); };
    auto moveTo = [&](int x, int y) { xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)}); };
    // A round trip on the pointer's connection: the server has answered everything sent before.
    auto answered = [] {
        xcb_connection_t* c = X11Connection::shared()->connection();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    };
    X11Pointer pointer;
    moveTo(200, 150);
    pointer.ask();
    answered();
    moveTo(420, 330);
    EXPECT_EQ(pointer.read().position, QPointF(200, 150)) << "the answer to the ask";
    EXPECT_EQ(pointer.read().position, QPointF(420, 330)) << "then a round trip of its own";

    pointer.ask();
    answered();
    moveTo(500, 400);
    pointer.ask();
    answered();
    moveTo(40, 30);
    EXPECT_EQ(pointer.read().position, QPointF(500, 400)) << "the second ask's answer";
    EXPECT_EQ(pointer.read().position, QPointF(40, 30));
}

// The frame's ask: the server is asked again only after a change was heard, so a still pointer
// costs no round trip, and every change a device makes is still seen.
TEST(Pointer, RecentAsksOnlyAfterAMotionAButtonOrAKeyIsHeard) {
    auto xdotool = [](const QStringList& args) { run(QStringLiteral("xdotool"), args); };
    X11Pointer pointer;
    int told = 0;
    ASSERT_TRUE(pointer.watch([&] { ++told; }));
    // Handles what came in, as the frames' event loop does, and asks as a frame would.
    auto frame = [&] {
        QCoreApplication::processEvents();
        QThread::msleep(5);
        return pointer.recent();
    };
    auto stillFrames = [&] {
        // Whatever was still on its way from the last change is taken first.
        for (int i = 0; i < 5; ++i) frame();
        const std::uint64_t asked = pointer.recentQueries();
        const int tells = told;
        for (int i = 0; i < 30; ++i) frame();
        EXPECT_EQ(told, tells) << "told of a change while still";
        return pointer.recentQueries() - asked;
    };

    xdotool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("200")});
    ASSERT_TRUE(waitFor([&] { return frame().position == QPointF(300, 200); }));
    EXPECT_EQ(stillFrames(), 0u) << "a still pointer was asked for";

    struct Case {
        const char* change;
        QStringList act;
        std::function<bool(const PointerState&)> seen;
    };
    const Case cases[] = {
        // Relative motion goes through a device, as a hand's does; xdotool's absolute move is a
        // warp, which no device reports.
        {"a motion", {QStringLiteral("mousemove_relative"), QStringLiteral("600"), QStringLiteral("500")},
         [](const PointerState& s) { return s.position == QPointF(900, 700); }},
        {"a motion by one pixel", {QStringLiteral("mousemove_relative"), QStringLiteral("1"), QStringLiteral("0")},
         [](const PointerState& s) { return s.position == QPointF(901, 700); }},
        {"a motion back", {QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("-40"),
                           QStringLiteral("-3")},
         [](const PointerState& s) { return s.position == QPointF(861, 697); }},
        {"a press", {QStringLiteral("mousedown"), QStringLiteral("1")},
         [](const PointerState& s) { return s.buttons == unsigned(Pointer::left); }},
        {"a release", {QStringLiteral("mouseup"), QStringLiteral("1")},
         [](const PointerState& s) { return s.buttons == 0u; }},
        {"Alt down", {QStringLiteral("keydown"), QStringLiteral("Alt_L")}, [](const PointerState& s) { return s.option; }},
        {"Alt up", {QStringLiteral("keyup"), QStringLiteral("Alt_L")}, [](const PointerState& s) { return !s.option; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const std::uint64_t before = pointer.recentQueries();
        const int tells = told;
        xdotool(c.act);
        // Told without asking, once until the next ask.
        EXPECT_TRUE(waitFor([&] { return told > tells; }));
        EXPECT_EQ(told, tells + 1);
        EXPECT_EQ(pointer.recentQueries(), before);
        EXPECT_TRUE(waitFor([&] { return c.seen(frame()); }));
        EXPECT_GT(pointer.recentQueries(), before);
        EXPECT_EQ(stillFrames(), 0u) << "asked again after the change was seen";
        // The one asked now and the frame's answer agree.
        EXPECT_EQ(pointer.recent().position, pointer.read().position);
    }
}

} // namespace
