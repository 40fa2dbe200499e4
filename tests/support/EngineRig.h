#pragma once
// A whole engine on the in-memory platform: displays, windows, the pointer, the Dock, the clock
// and the display link are all the caller's to move. For the engine's tests and its benchmark.
#include "app/Prefs.h"
#include "engine/Engine.h"
#include "lights/Audio.h"
#include "lights/LightShow.h"
#include "platform/memory/Memory.h"
#include "platform/memory/MemoryAudioTap.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace tw::test {

// A made-up pid above the kernel's largest (2^22): never this process's, whose windows are never
// decorated.
inline constexpr std::int32_t otherPid = (1 << 23) + 4100;

struct EngineRig {
    ManualClock clock;
    ManualQueue queue{clock};
    MemoryDefaults defaults;
    MemoryLoginItem login;
    MemoryScreens screens;
    MemoryWindowList windows;
    MemoryPointer pointer;
    MemoryDockSource dock;
    MemoryWorkspace workspace;
    ManualDisplayLinks links;
    MemoryAudioTap tap;
    AudioReactor audio{tap};
    LightShow show{audio};
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<Engine> engine;
    bool ownsSettings = false;

    // Puts these in place of the platform's seams the engine reads (the settings go to the
    // engine through `prefs`).
    void install() {
        Clock::install(&clock);
        MainQueue::install(&queue);
        Screens::install(&screens);
        WindowList::install(&windows);
        Pointer::install(&pointer);
        DisplayLink::install(&links);
        DockSource::install(&dock);
        Workspace::install(&workspace);
    }
    // The seams, and `defaults` as the settings store at the current settings version, for a rig
    // that runs the engine with the settings a user has (then set what differs).
    void installWithSettings() {
        install();
        Defaults::install(&defaults);
        ownsSettings = true;
        defaults.set("prefsVersion", 2);
    }
    // Takes them out again (the engine first: it holds on to them).
    void uninstall() {
        engine.reset();
        if (ownsSettings) Defaults::install(nullptr);
        ownsSettings = false;
        Clock::install(nullptr);
        MainQueue::install(nullptr);
        Screens::install(nullptr);
        WindowList::install(nullptr);
        Pointer::install(nullptr);
        DisplayLink::install(nullptr);
        DockSource::install(nullptr);
        Workspace::install(nullptr);
    }

    Engine& start() {
        if (!prefs) prefs = std::make_unique<Prefs>(defaults, login);
        engine = std::make_unique<Engine>(*prefs, show);
        engine->start();
        return *engine;
    }

    ManualDisplayLink& link() {
        ManualDisplayLink* l = links.latest();
        if (!l) throw std::runtime_error("no display link");
        return *l;
    }

    // Moves the clock on by `dt` and runs one frame.
    void frame(double dt = 1.0 / 60) {
        clock.advance(dt);
        link().fire();
        if (link().resting()) restEnds = clock.media() + link().restFor;
    }
    // When the rest the link was left in ends (its length counts from the frame that asked).
    double restEnds = 0;
    // How long until a real link would bring the next frame.
    double nextGap() {
        const ManualDisplayLink& l = link();
        return l.resting() ? std::max(0.0, restEnds - clock.media()) : 1.0 / l.preferredFrameRateRange().preferred;
    }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    // Runs frames until `seconds` have passed.
    void run(double seconds, double dt = 1.0 / 60) {
        const double end = clock.media() + seconds - 1e-9;
        while (clock.media() < end) frame(dt);
    }
    // Runs the frames a real link would bring in the next `seconds`: at the pace the link asks
    // for, and while it rests none but one at the rest's end. Answers how many came.
    int paced(double seconds) {
        const double end = clock.media() + seconds;
        int count = 0;
        for (;;) {
            const double gap = nextGap();
            if (clock.media() + gap > end + 1e-9) break;
            frame(gap);
            ++count;
        }
        clock.advance(end - clock.media());
        return count;
    }
};

} // namespace tw::test
