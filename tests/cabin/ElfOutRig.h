#pragma once

// The outdoor elf on a made-up desktop: displays, windows (top-left frames, front first), cards,
// the record player, the Dock and the cabin given through his hooks, a hand-moved clock and
// timers, a scripted pointer, memory windows and hand-fired frame clocks.
#include "cabin/ElfOut.h"
#include "platform/memory/Memory.h"
#include "platform/memory/MemoryStackedWindow.h"

#include <QRectF>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tw::test {

struct ElfOutRig {
    using Vec = ElfOut::Vec;
    using Mode = ElfOut::Mode;
    using Act = ElfOut::Act;
    using Key = ElfOut::Key;
    using Plane = ElfOut::Plane;

    struct Arrival {
        std::optional<double> at;
        double dazedFor = 0;
        bool inside = false;
    };
    struct Timer {
        double due;
        std::function<void()> job;
    };

    double now = 1000;
    std::vector<ScreenInfo> screens;
    std::vector<TrackedWindow> windows;
    std::vector<QRectF> covers;
    std::set<std::uint32_t> fullscreen;
    std::vector<DeskWidgets::CardEntry> cards;
    std::optional<CardFrame> record;
    std::optional<DockLocator::Placement> dock;
    ElfOut::DockDress dress;
    // The cabin's panel, top-left: 408 × 315 at x 700, its bottom 8 above the screen's bottom.
    std::optional<QRectF> cabin = QRectF(700, 1080 - 8 - 315, 408, 315);
    PointerState pointer;
    MemoryStackedWindows made;
    std::vector<ManualDisplayLink*> links;
    std::vector<Timer> timers;
    std::vector<Arrival> arrivals;
    int aways = 0;
    int screenReads = 0, dockReads = 0;
    std::unique_ptr<ElfOut> elf;

    // One display 1920 × 1080 with a 24-point top panel.
    ElfOutRig() { screens.push_back(display(1, QRectF(0, 0, 1920, 1080), 24, 0)); }

    // A display at `frame` (top-left) whose visible frame leaves `top` and `bottom` points to
    // panels; `H` the first display's height.
    static ScreenInfo display(std::uint32_t id, QRectF frame, double top, double bottom, double H = 1080) {
        ScreenInfo s;
        s.id = id;
        s.quartz = frame;
        s.cocoa = ScreenInfo::flipped(frame, H);
        s.visible = ScreenInfo::flipped(frame.adjusted(0, top, 0, -bottom), H);
        return s;
    }

    // A window (top-left frame) behind those added before it.
    void addWindow(std::uint32_t id, QRectF frame, std::uint32_t screen = 1) {
        windows.push_back({id, frame, int(covers.size()), screen});
        covers.push_back(frame);
    }
    // A window's frame moved (it keeps its place in the stack).
    void moveWindow(std::uint32_t id, QRectF frame) {
        for (TrackedWindow& w : windows)
            if (w.id == id) {
                w.frame = frame;
                covers[std::size_t(w.z)] = frame;
            }
    }
    void closeWindow(std::uint32_t id) {
        std::vector<TrackedWindow> kept;
        std::vector<QRectF> keptCovers;
        for (TrackedWindow& w : windows)
            if (w.id != id) {
                w.z = int(keptCovers.size());
                keptCovers.push_back(w.frame);
                kept.push_back(w);
            }
        windows = kept;
        covers = keptCovers;
    }

    ElfOut::Hooks hooks() {
        ElfOut::Hooks h;
        h.screens = [this](std::vector<ScreenInfo>& out) {
            ++screenReads;
            out = screens;
        };
        h.windows = [this] { return Engine::ElfWorld{windows, covers, fullscreen}; };
        h.cards = [this](const std::vector<ScreenInfo>&, std::vector<DeskWidgets::CardEntry>& out) { out = cards; };
        h.recordPlayer = [this](const std::vector<ScreenInfo>&) { return record; };
        h.dock = [this](const std::vector<ScreenInfo>&) {
            ++dockReads;
            return dock;
        };
        h.dockDress = [this] { return dress; };
        h.cabin = [this]() -> std::optional<ElfOut::CabinPanel> {
            if (!cabin) return std::nullopt;
            return ElfOut::CabinPanel{*cabin};
        };
        h.pointer = [this] { return pointer; };
        h.now = [this] { return now; };
        h.window = [this] { return made.make(QSize(230, 250)); };
        h.link = [this](std::uint32_t display, std::function<void(DisplayLink&)> tick) -> std::unique_ptr<DisplayLink> {
            auto link = std::make_unique<ManualDisplayLink>(display, std::move(tick));
            links.push_back(link.get());
            return link;
        };
        h.after = [this](double seconds, std::function<void()> job) { timers.push_back({now + seconds, std::move(job)}); };
        h.away = [this] { ++aways; };
        h.arrive = [this](std::optional<double> at, double d, bool inside) { arrivals.push_back({at, d, inside}); };
        h.greeting = [] { return QStringLiteral("Hi, I'm Pip!"); };
        h.translate = [](const QString& english) { return english; };
        return h;
    }

    ElfOut& make(std::uint64_t seed = 7) {
        elf = std::make_unique<ElfOut>(hooks(), seed);
        return *elf;
    }

    // Runs the timers that are due, in order of their time.
    void runTimers() {
        for (;;) {
            auto due = std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
            if (due == timers.end() || due->due > now) return;
            auto job = std::move(due->job);
            timers.erase(due);
            job();
        }
    }
    // Time passes by `dt`, then one frame.
    void frame(double dt = 1.0 / 60) {
        now += dt;
        runTimers();
        elf->step();
    }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    // Frames until `done` holds or `limit` seconds passed; whether it held.
    bool until(const std::function<bool()>& done, double limit = 30, double dt = 1.0 / 60) {
        for (double t = 0; t < limit; t += dt) {
            if (done()) return true;
            frame(dt);
        }
        return done();
    }

    // The pointer at (x, y) bottom-left, with these buttons.
    void pointAt(Vec p, unsigned buttons = 0) {
        pointer.position = QPointF(p.x, screens.empty() ? 0 : screens.front().quartz.height() - p.y);
        pointer.buttons = buttons;
    }

    // Picks him up from the cabin with the pointer at `p`, the button held.
    void carryFrom(Vec p) {
        pointAt(p, Pointer::left);
        elf->pickUp();
    }

    // Stands him on `key` with his centre at x, idle for a long while, nothing pending.
    void standOn(const Key& key, double x) {
        ElfOut& e = *elf;
        e.mode = Mode::stand;
        e.show();
        e.world = e.survey(now);
        e.segsMade = false;
        e.pos = {x, 0};
        e.settle(key);
        e.act = Act::idle;
        e.since = now;
        e.until = now + 1000;
        e.vx = 0;
        e.turn = 0;
        e.spin = 0;
    }

    MemoryStackedWindow* window() const { return made.made.empty() ? nullptr : made.made.back(); }
};

} // namespace tw::test
