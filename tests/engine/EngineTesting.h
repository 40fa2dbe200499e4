#pragma once
// A whole engine on the in-memory platform: displays, windows, the pointer, the clock and the
// display link are all the test's to move.
#include "app/Prefs.h"
#include "engine/Engine.h"
#include "lights/Audio.h"
#include "lights/LightShow.h"
#include "platform/memory/Memory.h"
#include "platform/memory/MemoryAudioTap.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

#include <memory>

namespace tw::test {

// Above the kernel's largest pid (2^22): never the test's own, whose windows are never decorated.
inline constexpr std::int32_t otherPid = (1 << 23) + 4100;

inline WindowRecord window(std::uint32_t number, QRectF bounds) {
    WindowRecord r;
    r.number = number;
    r.bounds = bounds;
    r.pid = otherPid;
    r.owner = QStringLiteral("Editor");
    return r;
}

inline DisplayRecord display(std::uint32_t number, QRectF frame, double scale = 1) {
    return DisplayRecord{number, QString::number(number), frame, frame, scale, QStringLiteral("Display")};
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::install(&clock);
        MainQueue::install(&queue);
        Screens::install(&screens);
        WindowList::install(&windows);
        Pointer::install(&pointer);
        DisplayLink::install(&links);
        DockSource::install(&dock);
        defaults.set("prefsVersion", 2);
        // Santa and the breeze would keep the frame at 60 and the ropes moving; the tests that
        // want them turn them on.
        defaults.set("santa", false);
        defaults.set("breeze", false);
        defaults.set("rhythm", "steady");
        prefs = std::make_unique<Prefs>(defaults, login);
        screens.records = {display(1, QRectF(0, 0, 1920, 1080))};
    }

    void TearDown() override {
        engine.reset();
        installSharedPlatform();
    }

    Engine& start() {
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
    }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    // Runs frames until `seconds` have passed.
    void run(double seconds, double dt = 1.0 / 60) {
        const double end = clock.media() + seconds - 1e-9;
        while (clock.media() < end) frame(dt);
    }

    double rate() { return link().preferredFrameRateRange().preferred; }

    ManualClock clock;
    ManualQueue queue{clock};
    MemoryDefaults defaults;
    MemoryLoginItem login;
    MemoryScreens screens;
    MemoryWindowList windows;
    MemoryPointer pointer;
    MemoryDockSource dock;
    ManualDisplayLinks links;
    MemoryAudioTap tap;
    AudioReactor audio{tap};
    LightShow show{audio};
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<Engine> engine;
};

} // namespace tw::test
