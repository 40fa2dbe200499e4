#pragma once

// The outdoor elf on a made-up desktop: displays, windows (top-left frames, front first), cards,
// the record player, the Dock and the cabin given through his hooks, a hand-moved clock and
// timers, a scripted pointer, memory windows and hand-fired frame clocks.
#include "cabin/ElfOut.h"
#include "cabin/ElfOutView.h"
#include "platform/memory/Memory.h"
#include "platform/memory/MemoryStackedWindow.h"

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tw::test {

// A window that keeps its place and nothing else: what the server is asked is not the model's.
class QuietStackedWindow : public StackedWindow {
public:
    QSize size() const override { return {230, 250}; }
    QPoint origin() const override { return origin_; }
    void moveTo(QPoint origin) override { origin_ = origin; }
    void orderOut() override { shown_ = false; }
    void orderTop() override { shown_ = true; }
    void orderDesk() override { shown_ = true; }
    void orderAbove(std::uint32_t) override { shown_ = true; }
    bool shown() const override { return shown_; }
    void keepPlace() override {}
    void setInputRegion(const QRegion&) override {}
    void setShapes(const QRegion&) override {}
    void update(const QRect&) override {}
    double pixelRatio() const override { return 1; }
    std::uint32_t number() const override { return 7; }

private:
    QPoint origin_;
    bool shown_ = false;
};

// A window that repaints what its owner damaged into a picture of its own at `ratio` pixels a
// point, as the real one does: the damage cleared to transparent, then painted (not clipped to
// it, which would cost the frame an allocation: the view draws within what it damaged).
class PaintedStackedWindow final : public QuietStackedWindow {
public:
    explicit PaintedStackedWindow(double ratio)
        : ratio_(ratio), picture_(QSize(int(230 * ratio), int(250 * ratio)), QImage::Format_ARGB32_Premultiplied) {
        picture_.fill(Qt::transparent);
    }
    void update(const QRect& damage) override { damage_ |= damage; }
    double pixelRatio() const override { return ratio_; }

    // Paints what was damaged since the last repaint through `painter`, which stays open on
    // `picture()` from frame to frame; gives the share of the window repainted.
    double repaint(QPainter& painter) {
        if (damage_.isEmpty() || !paint) return 0;
        const QRect damage = std::exchange(damage_, QRect());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(damage, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        paint(painter, QRegion());
        return double(damage.width()) * damage.height() / (230.0 * 250.0);
    }
    // A painter on the picture in the window's points.
    void begin(QPainter& painter) {
        painter.begin(&picture_);
        painter.scale(ratio_, ratio_);
    }
    const QImage& picture() const { return picture_; }

private:
    double ratio_;
    QImage picture_;
    QRect damage_;
};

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
    // The master switch.
    bool enabled = true;
    // The cabin's panel, top-left: 408 × 315 at x 700, its bottom 8 above the screen's bottom.
    std::optional<QRectF> cabin = QRectF(700, 1080 - 8 - 315, 408, 315);
    PointerState pointer;
    MemoryStackedWindows made;
    std::vector<ManualDisplayLink*> links;
    std::vector<Timer> timers;
    std::vector<Arrival> arrivals;
    int aways = 0;
    // Where the home life stands (scene x).
    double homeX = 196;
    int screenReads = 0, dockReads = 0;
    std::unique_ptr<ElfOut> elf;
    PaintedStackedWindow* painted = nullptr;
    int sceneFrames_ = 0;
    double sceneTarget_ = 0;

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
        h.homeX = [this] { return homeX; };
        h.greeting = [] { return QStringLiteral("Hi, I'm Pip!"); };
        h.translate = [](const QString& english) { return english; };
        h.enabled = [this] { return enabled; };
        return h;
    }

    ElfOut& make(std::uint64_t seed = 7) {
        elf = std::make_unique<ElfOut>(hooks(), seed);
        return *elf;
    }
    // The same in a window that records nothing.
    // `shownAt` above 0: in a window painted at that many pixels a point (`painted`).
    ElfOut& makeQuiet(std::uint64_t seed = 11, double shownAt = 0) {
        ElfOut::Hooks h = hooks();
        h.window = [this, shownAt]() -> std::unique_ptr<StackedWindow> {
            if (!(shownAt > 0)) return std::make_unique<QuietStackedWindow>();
            auto w = std::make_unique<PaintedStackedWindow>(shownAt);
            painted = w.get();
            return w;
        };
        elf = std::make_unique<ElfOut>(h, seed);
        return *elf;
    }

    // A busy desktop: two displays side by side, 24 overlapping windows, the three cards, the
    // record player and a Dock wearing the bough on the first display's bottom.
    void busyDesktop() {
        screens = {display(1, QRectF(0, 0, 1920, 1080), 24, 0), display(2, QRectF(1920, 0, 2560, 1440), 0, 0)};
        windows.clear();
        covers.clear();
        for (std::uint32_t i = 0; i < 24; ++i) {
            const double x = 60 + 150.0 * (i % 12) + (i >= 12 ? 1920 : 0);
            addWindow(100 + i, QRectF(x, 120 + 37.0 * (i % 7), 420 + 10.0 * (i % 5), 300 + 20.0 * (i % 4)), i >= 12 ? 2 : 1);
        }
        cards = {{0xFFFFFF10, QRectF(1600, 620, 252, 252), 1},
                 {0xFFFFFF11, QRectF(1600, 380, 252, 200), 1},
                 {0xFFFFFF12, QRectF(2200, 900, 300, 300), 2}};
        record = CardFrame{QRectF(2600, 1000, 280, 200), 2};
        dock = DockLocator::Placement{QRectF(600, 1010, 700, 70), DockEdge::bottom, 1};
        dress = {true, true, true, false, DockLook::lumvine};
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
    // Time passes by `dt` as it does in the program: the timers that are due, then a call of his
    // frame clock while he has one running (at home nothing calls his frame).
    void tick(double dt = 1.0 / 60) {
        now += dt;
        runTimers();
        if (elf->link) static_cast<ManualDisplayLink&>(*elf->link).fire();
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

    // Steady outings on the busy desktop, for counting what one frame costs: walking along the
    // second display's floor (turning before he arrives, so that the walk never ends), riding
    // a window dragged back and forth 3 points a frame, flying over the free right end of the
    // second display (thrown up again before he comes down), carried in circles of 200 points.
    enum class Scene { walking, riding, flying, carried };
    // `shownAt` above 0: his window is painted at that many pixels a point (`painted`).
    void beginScene(Scene scene, double shownAt = 0) {
        busyDesktop();
        ElfOut& e = makeQuiet(11, shownAt);
        sceneFrames_ = 0;
        switch (scene) {
        case Scene::walking:
            standOn(Key::floor(1), 2400);
            sceneTarget_ = 3800;
            e.act = Act::walk;
            e.walkTo = sceneTarget_;
            break;
        case Scene::riding: standOn(Key::window(100), 200); break;
        case Scene::flying: standOn(Key::floor(0), 300); break;
        case Scene::carried: carryFrom({1000, 700}); break;
        }
        // The model alone, unless shown: what his window shows is painted elsewhere.
        if (!(shownAt > 0)) e.view.reset();
    }
    void sceneFrame(Scene scene) {
        ElfOut& e = *elf;
        const int n = ++sceneFrames_;
        switch (scene) {
        case Scene::walking:
            if (std::abs(e.pos.x - sceneTarget_) < 20) {
                sceneTarget_ = sceneTarget_ > 3000 ? 2200 : 3800;
                e.walkTo = sceneTarget_;
            }
            break;
        case Scene::riding:
            e.until = now + 1000;
            moveWindow(100, QRectF(60 + 3.0 * (n % 80 < 40 ? n % 40 : 40 - n % 40), 120, 420, 300));
            break;
        case Scene::flying:
            if (e.mode != Mode::air || e.pos.y < 0) {
                e.mode = Mode::air;
                e.pos = {4150, 700};
                e.vel = {100, 400};
                e.spin = 3;
                e.ledge.reset();
            }
            break;
        case Scene::carried: {
            const double a = 2 * 3.141592653589793 * n / 60;
            pointAt({1000 + 200 * std::cos(a), 700 + 200 * std::sin(a)}, Pointer::left);
            break;
        }
        }
        frame();
    }
    // Whether the scene is still what it claims: he walks, stands, flies or hangs.
    bool sceneHolds(Scene scene) const {
        const Mode m = elf->mode;
        switch (scene) {
        case Scene::walking: return m == Mode::stand && elf->act == Act::walk;
        case Scene::riding: return m == Mode::stand && elf->ledge == Key::window(100);
        case Scene::flying: return m == Mode::air;
        case Scene::carried: return m == Mode::held;
        }
        return false;
    }

    MemoryStackedWindow* window() const { return made.made.empty() ? nullptr : made.made.back(); }
};

// The model's names the tests use most: `using namespace test::elfout;`.
namespace elfout {
using Vec = ElfOut::Vec;
using Mode = ElfOut::Mode;
using Act = ElfOut::Act;
using Key = ElfOut::Key;
using Seg = ElfOut::Seg;
using Step = ElfOut::Step;
using Intent = ElfOut::Intent;
using Plane = ElfOut::Plane;
using Box = ElfOut::Box;
using World = ElfOut::World;
} // namespace elfout

} // namespace tw::test
