#pragma once
// The engine's tests: a whole engine on the in-memory platform (EngineRig), settled for tests.
#include "support/EngineRig.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

#include <memory>

namespace tw::test {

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

class EngineTest : public ::testing::Test, public EngineRig {
protected:
    void SetUp() override {
        install();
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

    double rate() { return link().preferredFrameRateRange().preferred; }
};

} // namespace tw::test
