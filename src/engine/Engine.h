#pragma once

#include "app/DockLocator.h"
#include "app/ScreenInfo.h"
#include "app/Signal.h"
#include "app/WindowTracker.h"
#include "gfx/Layer.h"
#include "lights/Lumvine.h"
#include "snow/Santa.h"
#include "snow/Snow.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tw {

class DisplayLink;
class LightShow;
class LumvineLayer;
class OverlayHost;
class Prefs;

// The decoration engine: the hub of every decoration. It owns the window tracker, one overlay per
// display, the bulb chains on windows (and the Dock) with their layers, the snow model and Santa,
// and the display link whose every call is one frame (EngineFrame.cpp). The window chains are kept
// in EngineWindows.cpp.
//
// Everything runs on the main thread. The engine lives until the program ends; tests make their
// own.
class Engine {
public:
    // A desk thing's rectangle as a snow surface: its reserved number, its frame in top-left
    // screen coordinates and the display holding its centre.
    struct Card {
        std::uint32_t id = 0;
        QRectF frame;
        std::uint32_t screen = 0;
    };

    // What the elf at home may be doing, what the elf outdoors is up to, and the stacking plane of
    // his panel (a window's, the top, the front or the desk; none without a panel).
    enum class ElfDoing { idle, walk, wave, sweep, cocoa, dance, cheer, taste, home, peek, dazed, nap, snooze, venture };
    enum class ElfMode { home, held, air, stand, dazed, climb };
    enum class ElfPlane { none, window, top, front, desk };

    // What the frame asks of the subsystems built on the engine: the tour preview, the outdoor
    // elf, the record player, the desk cards and the desk snowman. They come after the engine in
    // the chain of libraries (they reach it through Engine::shared()), so the engine cannot call
    // them; the program's start-up fills these in. Each default answers as if that subsystem
    // showed nothing.
    struct Neighbours {
        std::function<bool()> tourActive = [] { return false; };  // the tour preview runs
        std::function<bool()> tourSnowing = [] { return false; }; // ... and shows falling snow
        std::function<bool()> elfOutdoors = [] { return false; }; // the elf is out of his cabin
        std::function<std::uint32_t()> elfWindow = [] { return 0u; }; // his panel's window, 0: none
        std::function<std::optional<Card>(const std::vector<ScreenInfo>&)> recordCard =
            [](const std::vector<ScreenInfo>&) { return std::optional<Card>(); };
        std::function<std::vector<Card>(const std::vector<ScreenInfo>&)> deskCards =
            [](const std::vector<ScreenInfo>&) { return std::vector<Card>(); };
        std::function<void(double)> snowCover = [](double) {}; // how far snow covers the desktop

        // The desk snowman as a snowball target: his hit box and throwing hand (top-left points,
        // given the first display's height), his pieces built (10: complete), whether his panel
        // shows, and what he does when hit, cheers, speaks or waves.
        std::function<std::optional<QRectF>(double primaryHeight)> snowmanTarget = [](double) {
            return std::optional<QRectF>();
        };
        std::function<std::optional<QPointF>(double primaryHeight)> snowmanHand = [](double) {
            return std::optional<QPointF>();
        };
        std::function<int()> snowmanStage = [] { return 0; };
        std::function<bool()> snowmanShown = [] { return false; };
        std::function<void()> snowmanPelted = [] {};
        std::function<void(const QString&)> snowmanCheer = [](const QString&) {};
        std::function<void(const QString&)> snowmanSay = [](const QString&) {};
        std::function<void()> snowmanWave = [] {};   // one more wave

        // The elf at home in his cabin: his box as a target, what he is doing, whether he is
        // away, the time of the cabin's last frame, starting an activity and speaking.
        std::function<std::optional<QRectF>(double primaryHeight)> cabinElfTarget = [](double) {
            return std::optional<QRectF>();
        };
        std::function<ElfDoing()> cabinElfDoing = [] { return ElfDoing::home; };
        std::function<bool()> cabinElfAway = [] { return false; };
        std::function<std::optional<double>()> cabinElfLast = [] { return std::optional<double>(); };
        std::function<void(ElfDoing, double now, double lasting)> cabinElfStart = [](ElfDoing, double, double) {};
        std::function<void(const QString&)> cabinElfSay = [](const QString&) {};

        // The elf outdoors: his mode, his body's centre (bottom-left points), the plane his
        // panel sits in, and knocking him off with a push (points per second).
        std::function<ElfMode()> elfMode = [] { return ElfMode::home; };
        std::function<QPointF()> elfPosition = [] { return QPointF(); };
        std::function<ElfPlane()> elfPlane = [] { return ElfPlane::none; };
        std::function<void(QPointF push)> elfBonk = [](QPointF) {};
    };

    // An overlay, a display's or the Dock's: the window with its layer tree, the frame it was
    // asked for (bottom-left coordinates) and the scale its root was made for.
    struct DisplayOverlay {
        std::unique_ptr<OverlayHost> host;
        QRectF wanted;
        double scale = 1;
    };

    // A window chain's layers and the display they were made on.
    struct ChainLayer {
        std::uint32_t screen = 0;
        std::unique_ptr<LumvineLayer> layer;
    };

    // Where the Dock decoration goes in one frame.
    struct DockLayout {
        DockLocator::Placement placement;
        ScreenInfo screen;
        OverlayHost* overlay = nullptr;
        QPointF offset; // the Dock overlay's origin less the display's bottom-left origin
    };

    // What the outdoor elf walks on.
    struct ElfWorld {
        const std::vector<TrackedWindow>& windows;
        const std::vector<QRectF>& covers;
        const std::set<std::uint32_t>& fullscreen;
    };

    Engine(Prefs& prefs, LightShow& show);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The program's engine on the shared settings and light show; made on first use and never
    // destroyed (its windows must outlive nothing, not even the application object).
    static Engine& shared();

    // Reads the displays, makes the overlays, follows display changes, starts the display link
    // and wakes up on every settings change. Once.
    void start();
    bool started() const { return started_; }

    // The snapshot's standing windows, their covers and the full-screen displays, for the
    // outdoor elf; takes a snapshot first when none was taken since windows stopped being needed.
    ElfWorld elfWorld();
    // Drops one present on the target display (the display under the pointer without one), near
    // its top middle, at a random place and sideways speed.
    void dropPresent();

    // Every display's number and name, for the director's display picker.
    std::vector<std::pair<std::uint32_t, QString>> displays() const;

    // The places snow settles on, as the latest frame made them.
    const std::vector<Snow::Surface>& surfaces() const { return surfaces_; }

    // One frame; the display link's callback.
    void tick(DisplayLink& link);
    // Follows a change of the display arrangement.
    void screensChanged();
    // Brings a frame soon when the frame rests (nothing showed and nothing was due): for each
    // thing that may make a frame wanted again without a setting's change.
    void wake();
    // Eases every bulb of `chain` toward the light show's level for it.
    void light(Lumvine& chain, double now, double dt);
    // A frame's `dt` seconds ending at `now` for `chain`: its step toward the origin `to` (the
    // physics) or its light, in as many parts as frames at 30 a second would have taken when
    // the frame is longer than a frame of the busy pace (at the beat pace), so that a chain
    // swings, sways and glows the same whatever the frame rate.
    void stepChain(Lumvine& chain, QPointF to, double dt, double now);
    void lightChain(Lumvine& chain, double now, double dt);
    // Where the pointer may flick the bulbs of the Dock's bough: the bulbs swing far beyond the
    // Dock's own rectangle.
    static QRectF brushRegion(const Lumvine& chain);

    // One description per display, compared to tell whether the arrangement changed.
    static std::vector<QString> shape(const std::vector<ScreenInfo>& screens);

    Neighbours neighbours;

    // The state, as the frame leaves it.
    WindowTracker tracker;
    LightShow& show;
    std::vector<ScreenInfo> screens;
    std::vector<QString> screenShape;
    std::map<std::uint32_t, DisplayOverlay> overlays;
    std::map<std::uint32_t, Lumvine> lumvines;
    std::map<std::uint32_t, ChainLayer> layers;
    std::optional<DisplayOverlay> dockOverlay;
    std::unique_ptr<LumvineLayer> dockLayer;
    std::unique_ptr<Lumvine> dockLumvine;
    std::optional<DockLocator::Placement> dockPlacement;
    // What the latest search for the Dock found, made while the Dock was wanted; none before the
    // first. The control panel's advice reads it, so it asks no server itself.
    std::optional<bool> dockFound;
    double nextDockCheck = 0;
    std::optional<QPointF> dockPointer;
    Snow snow;
    Santa santa;
    std::unique_ptr<DisplayLink> link;
    double lastTime = 0;
    double lastActive = 0;
    bool fast = true;
    WindowSnapshot lastSnap;
    double lightsDebt = 0;
    std::vector<std::uint32_t> lightsUsed; // display numbers, each once
    double snapAt = -std::numeric_limits<double>::infinity();
    double movedAt = -std::numeric_limits<double>::infinity();
    Bag bag;
    std::optional<std::uint32_t> target;

private:
    void startLink();
    // The snow model's and Santa's answers (EngineAnswers.cpp), installed once by start().
    void installAnswers();
    std::vector<Snow::Target> snowTargets();
    void snowmanHit(QPointF from, bool byHand);
    void throwBack(QPointF from, bool byHand);
    void rebuildOverlays();
    bool busy(double now) const;
    void takeSnapshot(double now);

    // The window chains (EngineWindows.cpp): creates, re-lays, steps, retires and draws them;
    // the displays drawn on go to `drawn`.
    void updateWindows(const WindowSnapshot& snap, bool on, double now, double dt, std::vector<std::uint32_t>& drawn);
    // The visible parts of a chain's surroundings on `screen` with the windows in front of it cut
    // out, in the overlay's coordinates; false when nothing covers it (no mask).
    bool maskFor(const Lumvine& chain, const ScreenInfo& screen, const WindowSnapshot& snap);

    // The Dock's decoration (EngineDock.cpp). `layoutDock` keeps the Dock located (not every
    // frame: finding it may be slow) and its overlay around it, every frame; none when the Dock
    // is not wanted or cannot be placed. `drawDock` builds, re-lays, brushes, steps and draws
    // the Dock chain on the frames the window chains are drawn, fades it out when Dock lights
    // are off or there is no layout, and shows the Dock overlay while it carries a chain or snow.
    std::optional<DockLayout> layoutDock(const WindowSnapshot& snap, bool wanted, double now);
    void drawDock(const std::optional<DockLayout>& layout, bool lights, std::optional<QPointF> pointer, double now,
                  double dt);
    // Fades the Dock chain out and drops it, with its layer, once the fade is over.
    void retireDockLumvine(double now, double dt);

    Prefs& prefs_;
    bool started_ = false;
    // Cleared when the engine goes, so queued work and callbacks that outlive it do nothing.
    std::shared_ptr<Engine*> self_;

    // Scratch kept from frame to frame, so a frame allocates nothing once warm.
    WindowSnapshot handed_;
    std::vector<Snow::Surface> surfaces_;
    std::map<std::uint32_t, LayerPtr> roots_;
    std::vector<std::uint32_t> used_, live_;
    std::vector<QRectF> holes_, pieces_;

    // Follows a change the window list reported (WindowList::watch): the next frame reads the
    // windows (and looks for the Dock again), and comes at once when the pace is calm, so that a
    // drag is followed from its first move.
    void windowsChanged();
    // Whether the window list tells of its changes: windows are then read only after one.
    bool windowsWatched_ = false;
    // Follows the pointer's motion, a button or a key heard (Pointer::watch): with the pointer
    // resting by the bough at the beat pace, the next frame comes at once, so that a flick starts
    // with the hand's first move.
    void pointerHeard();
    // Whether the pointer tells of its moves: a still pointer by the bough then leaves the frame
    // at the beat pace.
    bool pointerWatched_ = false;
    // A change was told of since the windows were last read.
    bool windowsChanged_ = false;
    // The link was hurried out of a calm pace by a change: the frame it brings spans part of a
    // calm frame's time.
    bool woken_ = false;

    // Whether a mouse button was down when the pointer was last read.
    bool buttonsDown_ = false;
    // How long before now the chains' steps of this frame end: the time a calm pace carries to
    // the next frame (EngineFrame.cpp).
    double chainLag_ = 0;

    // A line on standard error four times a second about what the frame does, for the desktop tests
    // and the desktop benchmarks; only when TINDLEWICK_ENGINE_TRACE is set.
    void traceLine(const DisplayLink& link, double now);
    bool trace_ = false;
    double tracedAt_ = 0;
    // What each frame since the last line cost, in milliseconds. A full list writes the line early,
    // so no frame goes unreported, whatever the rate.
    struct FrameCost {
        float gap, wall, cpu;
    };
    std::array<FrameCost, 64> frameCosts_{};
    std::size_t frameCostCount_ = 0;
};

} // namespace tw
