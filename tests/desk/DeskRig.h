#pragma once

#include "app/L10n.h"
#include "app/Prefs.h"
#include "support/TestPlatform.h"

#include <memory>

namespace tw::test {

// What the desk card tests stand on: one 1920 × 1080 display keyed "MAIN", empty settings (with
// their own Prefs and an English Lang over them), a clock and a pointer moved by hand, installed
// as the shared ones for the test's life.
struct DeskRig {
    MemoryScreens screens;
    MemoryDefaults defaults;
    MemoryLoginItem login;
    ManualClock clock;
    MemoryPointer pointer;
    Lang lang{defaults, [] { return QStringList{"en"}; }};
    std::unique_ptr<Prefs> prefs = std::make_unique<Prefs>(defaults, login);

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
