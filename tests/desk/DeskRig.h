#pragma once

#include "app/L10n.h"
#include "app/Prefs.h"
#include "desk/DeskWidget.h"
#include "support/TestPlatform.h"

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>
#include <gtest/gtest.h>
#include <memory>

namespace tw {
class Card;
}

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

// Fires a card's timer now, as its time having come would (a single-shot one stops first), and
// paints what that asked to repaint; the tests run the cards' timers by the manual clock this way.
inline void fire(QTimer* timer) {
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
    QCoreApplication::sendPostedEvents();
}

// A fixture for the tests of one card: the rig, and the card's panel (`controller`), the card and
// its view (`View`) once the test has made them.
template <class View>
class OneCardTest : public ::testing::Test {
protected:
    void TearDown() override { controller.reset(); }

    DeskRig rig;
    MemoryDefaults& defaults = rig.defaults;
    ManualClock& clock = rig.clock;
    Prefs& prefs = *rig.prefs;
    Lang& lang = rig.lang;
    std::unique_ptr<DeskWidget> controller;
    Card* card = nullptr;
    View* view = nullptr;
};

} // namespace tw::test
