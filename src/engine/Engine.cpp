#include "engine/Engine.h"

#include "app/OverlayHost.h"
#include "app/Prefs.h"
#include "lights/LightShow.h"
#include "lights/LumvineLayer.h"
#include "platform/Clock.h"
#include "platform/DisplayLink.h"
#include "platform/MainQueue.h"
#include "platform/Pointer.h"
#include "platform/Screens.h"
#include "platform/WindowList.h"
#include "platform/x11/Compositor.h"
#include "platform/x11/Overlay.h"

namespace tw {
namespace {

QRect globalRect(const QRectF& r) { return r.toAlignedRect(); }

} // namespace

Engine::Engine(Prefs& prefs, LightShow& show)
    : show(show), prefs_(prefs), self_(std::make_shared<Engine*>(this)),
      trace_(!qEnvironmentVariableIsEmpty("TINDLEWICK_ENGINE_TRACE")) {}

Engine::~Engine() {
    *self_ = nullptr;
    if (link) link->invalidate();
    // The chain layers go before the overlays whose trees hold them.
    layers.clear();
    dockLayer.reset();
}

Engine& Engine::shared() {
    // Never destroyed: its overlay windows would otherwise be torn down after the application.
    static Engine* engine = new Engine(Prefs::shared(), LightShow::shared());
    return *engine;
}

void Engine::start() {
    if (started_) return;
    started_ = true;
    installAnswers();
    screens = ScreenInfo::all();
    screenShape = shape(screens);
    rebuildOverlays();
    // The overlays are cut to what they draw while no compositor runs, and the snow draws for that.
    snow.composited = [] { return Compositor::shared().running(); };

    std::weak_ptr<Engine*> weak = self_;
    Screens::shared().watch([weak] {
        if (auto self = weak.lock(); self && *self) (*self)->screensChanged();
    });
    windowsWatched_ = WindowList::shared().watch([weak] {
        if (auto self = weak.lock(); self && *self) (*self)->windowsChanged();
    });
    pointerWatched_ = Pointer::shared().watch([weak] {
        if (auto self = weak.lock(); self && *self) (*self)->pointerHeard();
    });
    startLink();
    // The bulbs drawn outside the frame (the cabin's, the control panel's preview) twinkle on
    // while the frame rests.
    show.keepTime();
    // A settings change only wakes the engine: the frame reads the settings afresh each time.
    bag.push_back(prefs_.willChange.subscribe([weak] {
        MainQueue::shared().async([weak] {
            if (auto self = weak.lock(); self && *self) {
                (*self)->lastActive = Clock::shared().media();
                (*self)->wake();
            }
        });
    }));
    // A flight asked for starts in the next frame.
    santa.asked = [weak] {
        if (auto self = weak.lock(); self && *self) (*self)->wake();
    };
}

void Engine::startLink() {
    if (link) link->invalidate();
    // The main display is the first one listed.
    if (screens.empty()) return;
    std::weak_ptr<Engine*> weak = self_;
    link = DisplayLink::make(screens.front().id, [weak](DisplayLink& l) {
        if (auto self = weak.lock(); self && *self) (*self)->tick(l);
    });
    link->setPreferredFrameRateRange({30, 60, 60});
    // The new link runs at the fast range; saying so lets the next frame's choice of 30 or 8 reach
    // it. Otherwise a calm desktop would stay at 60 after a display change until something moved.
    fast = true;
}

void Engine::windowsChanged() {
    windowsChanged_ = true;
    // A panel may have come, gone, moved or changed the space it keeps: the Dock is looked for
    // again in the next frame that wants it.
    nextDockCheck = 0;
    // Only while windows are read: with nothing on them the change can wait for the next read.
    if (fast || !link || snapAt == -std::numeric_limits<double>::infinity()) return;
    fast = true;
    woken_ = true;
    link->setPreferredFrameRateRange({30, 60, 60});
}

void Engine::wake() {
    if (link && link->resting()) link->wake();
}

void Engine::pointerHeard() {
    // Only a frame at the beats' pace is far off: at 30 frames a second or more the next one sees
    // the move soon enough, and asking for 60 there would only hurry the frames while a hand moves.
    if (fast || !link || link->preferredFrameRateRange().preferred >= 30) return;
    if (!dockLumvine || !dockPointer || !brushRegion(*dockLumvine).contains(*dockPointer)) return;
    fast = true;
    woken_ = true;
    link->setPreferredFrameRateRange({30, 60, 60});
}

void Engine::screensChanged() {
    screens = ScreenInfo::all();
    // The windows are sorted out by display: the next frame reads them again.
    windowsChanged_ = true;
    // The chains stay; their layers are made again on the next drawing, in the new overlays.
    layers.clear();
    std::vector<QString> now = shape(screens);
    if (now != screenShape) {
        screenShape = std::move(now);
        snow.reset();
    }
    rebuildOverlays();
    dockPlacement.reset();
    nextDockCheck = 0;
    startLink();
}

void Engine::rebuildOverlays() {
    for (auto it = overlays.begin(); it != overlays.end();) {
        const bool kept = std::any_of(screens.begin(), screens.end(), [&](const ScreenInfo& s) { return s.id == it->first; });
        if (kept) {
            ++it;
            continue;
        }
        Overlay& window = it->second.host->overlay();
        if (window.isVisible()) window.hide();
        it = overlays.erase(it);
    }
    for (const ScreenInfo& s : screens) {
        auto it = overlays.find(s.id);
        if (it != overlays.end()) {
            DisplayOverlay& o = it->second;
            if (o.wanted != s.cocoa) {
                o.wanted = s.cocoa;
                o.host->setFrame(globalRect(s.quartz));
            }
            if (o.scale != s.scale) {
                o.scale = s.scale;
                o.host->root()->setContentsScale(s.scale);
            }
            continue;
        }
        // The window takes global top-left coordinates: the display's `quartz` frame is its
        // `cocoa` frame turned over.
        DisplayOverlay o{std::make_unique<OverlayHost>(globalRect(s.quartz)), s.cocoa, s.scale};
        o.host->root()->setContentsScale(s.scale);
        overlays.emplace(s.id, std::move(o));
    }
    roots_.clear();
    for (const auto& [id, o] : overlays) roots_.emplace(id, o.host->root());
}

std::vector<QString> Engine::shape(const std::vector<ScreenInfo>& screens) {
    std::vector<QString> out;
    out.reserve(screens.size());
    for (const ScreenInfo& s : screens) {
        const QRectF& f = s.cocoa;
        out.push_back(QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(s.id)
                          .arg(f.x(), 0, 'g', 17)
                          .arg(f.y(), 0, 'g', 17)
                          .arg(f.width(), 0, 'g', 17)
                          .arg(f.height(), 0, 'g', 17)
                          .arg(s.scale, 0, 'g', 17));
    }
    return out;
}

Engine::ElfWorld Engine::elfWorld() {
    // The elf out of his cabin asks for the windows he walks on: the frame reads them for him.
    if (neighbours.elfOutdoors()) wake();
    if (snapAt == -std::numeric_limits<double>::infinity()) takeSnapshot(Clock::shared().media());
    return {lastSnap.standing, lastSnap.occluders, lastSnap.fullscreen};
}

std::vector<std::pair<std::uint32_t, QString>> Engine::displays() const {
    const std::vector<DisplayRecord> records = Screens::shared().displays();
    std::vector<std::pair<std::uint32_t, QString>> out;
    for (const ScreenInfo& s : ScreenInfo::all()) {
        QString name;
        for (const DisplayRecord& r : records)
            if (r.number == s.id) name = r.name;
        out.emplace_back(s.id, name.isEmpty() ? QStringLiteral("Display ") + QString::number(s.id) : name);
    }
    return out;
}

} // namespace tw
