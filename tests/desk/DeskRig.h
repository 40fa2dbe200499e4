#pragma once

#include "support/TestPlatform.h"

namespace tw::test {

// What the desk card tests stand on: one 1920 × 1080 display keyed "MAIN", empty settings, a
// clock and a pointer moved by hand, installed as the shared ones for the test's life.
struct DeskRig {
    MemoryScreens screens;
    MemoryDefaults defaults;
    MemoryLoginItem login;
    ManualClock clock;
    MemoryPointer pointer;

    DeskRig() {
        screens.records = {DisplayRecord{1, "MAIN", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1.0, {}}};
        Screens::install(&screens);
        Defaults::install(&defaults);
        Clock::install(&clock);
        Pointer::install(&pointer);
    }
    ~DeskRig() {
        auto& p = sharedPlatform();
        Screens::install(&p.screens);
        Defaults::install(&p.defaults);
        Clock::install(&p.clock);
        Pointer::install(&p.pointer);
    }
    DeskRig(const DeskRig&) = delete;
    DeskRig& operator=(const DeskRig&) = delete;
};

} // namespace tw::test
