/*
 * Sets up one fixed display with overlapping windows by hand and steps the snow over it on a clock
 * of its own, so the input does not depend on the real desktop.
 */
#include "snow/BlizzardScene.h"

#include <cmath>

namespace tw {

BlizzardScene::BlizzardScene(LayerPtr into) : root(std::move(into)) {
    root->setFrame(QRectF(0, 0, 2560, 1440));
    ScreenInfo display;
    display.id = kDisplay;
    display.cocoa = display.quartz = QRectF(0, 0, 2560, 1440);
    display.visible = QRectF(0, 80, 2560, 1330);
    display.scale = 1;
    screens = {display};
    roots = {{kDisplay, root}};
    for (int w = 0; w < 8; ++w) {
        const QRectF frame(80 + 290 * w, 120 + 150 * (w % 4), 900, 700);
        surfaces.push_back({std::uint32_t(100 + w), frame, w, kDisplay, 14, 14, nullptr, {}});
        snap.occluders.push_back(frame);
    }
    snap.fresh = true;
    snap.interval = kFrame;
    // This frame has to come before the dusting, which can heap just the piles that snow.piles
    // already holds.
    frame(std::nullopt);
    for (auto& [id, pile] : snow.piles) pile.dust(0.8);
    snow.prewarm(screens);
    for (int k = 0; k < 120; ++k) frame(std::nullopt);
}

const std::vector<std::uint32_t>& BlizzardScene::frame(const std::optional<Snow::Pointer>& pointer) {
    now += kFrame;
    return snow.update({.falling = falling,
                 .amount = SnowAmount::blizzard,
                 .surfaces = surfaces,
                 .snap = snap,
                 .screens = screens,
                 .roots = roots,
                 .pointer = pointer,
                 .ploughs = true,
                 .now = now,
                 .dt = kFrame});
}

void BlizzardScene::sweepingFrame() {
    const double i = double(sweeps++);
    // x swings between 400 and 1600 about every 30 frames (2 pi / 0.21), while y drifts more
    // slowly between 98 and 138, around the top edges at 120.
    frame(Snow::Pointer{QPointF(400 + 600 * (1 + std::sin(0.21 * i)), 118 + 20 * std::sin(0.05 * i)), false});
}

} // namespace tw
