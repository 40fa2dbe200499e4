#pragma once

#include "../desk/DeskRig.h"
#include "desk/DeskWidget.h"
#include "platform/x11/DeskPanel.h"
#include "toys/Snowman.h"

#include <QWidget>
#include <memory>

namespace tw::test {

// A desk snowman on the desk rig (one bare 1920 × 1080 display, empty settings, the clock and
// the pointer moved by hand) with a queue pumped by the same clock; his random source seeded.
struct SnowmanRig : DeskRig {
    ManualQueue queue{clock};
    std::unique_ptr<Snowman> snowman;

    explicit SnowmanRig(std::uint64_t seed = 7) {
        MainQueue::install(&queue);
        snowman = std::make_unique<Snowman>(defaults);
        snowman->random = SplitMix(seed);
    }
    ~SnowmanRig() {
        snowman.reset();
        MainQueue::install(&sharedPlatform().queue);
    }

    // Time passes: the clock moves on and whatever fell due runs.
    void pass(double seconds) {
        clock.advance(seconds);
        queue.runPending();
    }
    // Shown at `stage`, the panel at its first place.
    Snowman& shown(int stage) {
        snowman->stage = stage;
        snowman->setVisible(true);
        return *snowman;
    }
    QWidget& panel() { return *snowman->desk()->panel(); }
};

// The first seed whose first draw among `count` is `wanted`.
inline std::uint64_t seedDrawing(int wanted, int count) {
    for (std::uint64_t seed = 0;; ++seed)
        if (int(SplitMix(seed).unit() * count) == wanted) return seed;
}

} // namespace tw::test
