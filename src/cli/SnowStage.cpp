#include "cli/SnowStage.h"

#include <cmath>

namespace tw {

namespace {

ScreenInfo madeUpDisplay() {
    ScreenInfo s;
    s.id = 1;
    s.cocoa = s.quartz = QRectF(0, 0, 1440, 900);
    // 80 pt kept free at the bottom and 24 pt at the top.
    s.visible = QRectF(0, 80, 1440, 796);
    s.scale = 1;
    return s;
}

LayerPtr overlayLayer() {
    LayerPtr l = Layer::make();
    l->setFrame(QRectF(0, 0, 1440, 900));
    return l;
}

} // namespace

SnowStage::SnowStage(SnowAmount amount_, std::uint64_t seed)
    : screen(madeUpDisplay()), overlay(overlayLayer()), snow(seed), amount(amount_) {
    frame();
}

void SnowStage::frame() {
    now += dt;
    const std::vector<Snow::Surface> surfaces{
        {frontID, front, 0, 1, 14, 14, nullptr, {}},
        {backID, back, 1, 1, 14, 14, nullptr, {}},
        {dockSurfaceID, dock, 0, 1, 22, 13, nullptr, {}},
    };
    WindowSnapshot snap;
    snap.occluders = {front, back};
    snap.fresh = true;
    snap.interval = dt;
    snow.update(falling, true, false, amount, surfaces, snap, {screen}, {{1, overlay}}, pointer, {}, ploughs, now, dt);
}

void SnowStage::step(int frames) {
    for (int i = 0; i < frames; ++i) frame();
}

void SnowStage::move(QPointF to, double speed, std::optional<bool> option) {
    if (!(std::isfinite(to.x()) && std::isfinite(to.y()))) return;
    if (!pointer) {
        pointer.reset();
        frame();
        pointer = Snow::Pointer{to, option.value_or(false)};
        step(2);
        return;
    }
    const bool held = option.value_or(pointer->option);
    const QPointF from = pointer->at;
    const QPointF d = to - from;
    long n = 1;
    if (speed > 0 && std::isfinite(speed)) {
        const double frames = std::round(std::hypot(d.x(), d.y()) / speed / dt);   // halves away from zero
        n = frames >= 1 ? long(std::min(frames, 1e7)) : 1;
    }
    for (long i = 1; i <= n; ++i) {
        pointer = Snow::Pointer{from + d * (double(i) / double(n)), held};
        if (i == n) pointer->at = to;
        frame();
    }
}

void SnowStage::hold(double seconds, std::optional<bool> option) {
    if (option && pointer) pointer->option = *option;
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    step(int(std::min(seconds / dt, 1e7)));
}

void SnowStage::heap(double depth) {
    for (std::uint32_t id : {frontID, backID, dockSurfaceID}) {
        const auto it = snow.piles.find(id);
        if (it != snow.piles.end()) it->second.dust(depth);
    }
    frame();
}

double SnowStage::allSnow() const {
    double sum = 0;
    for (const auto& [id, v] : snow.census().piles) sum += v;
    return sum;
}

} // namespace tw
