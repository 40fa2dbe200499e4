// The outdoor elf's window: where it stands, the plane of the window stack it stands in, and the
// frame rate he asks for.
#include "cabin/ElfOut.h"

#include "platform/DisplayLink.h"
#include "platform/StackedWindow.h"

#include <algorithm>
#include <cmath>

namespace tw {

ElfOut::Panel::Panel(std::unique_ptr<StackedWindow> window) : window_(std::move(window)) {}
ElfOut::Panel::~Panel() = default;

std::uint32_t ElfOut::Panel::number() const { return window_->number(); }

void ElfOut::Panel::moveTo(QPointF origin, double H) {
    // Held to the protocol's 16-bit coordinates, less the window's size: a pointer a million
    // points away leaves the window at the edge of what can be asked.
    const QSize size = window_->size();
    const auto held = [](double v, int extent) {
        if (!std::isfinite(v)) return 0;
        return int(std::clamp(v, -32768.0, 32767.0 - extent));
    };
    const double top = H - (origin.y() + size.height());
    const QPoint at(held(origin.x(), size.width()), held(top, size.height()));
    if (at != window_->origin()) window_->moveTo(at);
}

void ElfOut::Panel::orderOut() { window_->orderOut(); }

void ElfOut::Panel::order(const Plane& plane) {
    switch (plane.kind) {
    case Plane::Case::top:
    case Plane::Case::front: window_->orderTop(); break;
    case Plane::Case::desk: window_->orderDesk(); break;
    case Plane::Case::window: window_->orderAbove(plane.id); break;
    }
}

bool ElfOut::Panel::shown() const { return window_->shown(); }

QRectF ElfOut::Panel::frame() const { return QRectF(QPointF(window_->origin()), QSizeF(window_->size())); }

std::unique_ptr<StackedWindow> ElfOut::Hooks::realWindow() {
    return StackedWindow::make(QSize(int(panelWidth), int(panelHeight)));
}

ElfOut::Plane ElfOut::wantedPlane() {
    if (mode == Mode::held) return Plane::top();
    if (world.inMenuBar(pos.x, pos.y - 64, pos.y + 64)) return Plane::top();
    if (mode == Mode::home) return Plane::front();
    const auto planeOf = [this](const std::optional<Key>& key) {
        if (!key || key->is(Key::Case::dock)) return Plane::front();
        if (key->is(Key::Case::window)) {
            const Block* b = world.block(*key);
            return Plane::window(key->id, b ? b->z : 0);
        }
        return Plane::desk();
    };
    switch (mode) {
    case Mode::air:
        if (airPlane && airPlane->kind == Plane::Case::window && world.hidden(pos, airPlane->z)) return *airPlane;
        airPlane.reset();
        return Plane::front();
    case Mode::climb: return planeOf(climbKey);
    case Mode::stand:
    case Mode::dazed: return floorFront ? Plane::front() : planeOf(ledge);
    default: return Plane::front();
    }
}

float ElfOut::wantedRate() const {
    const bool buttons = pointerNow_.buttons != 0;
    if (mode == Mode::held || mode == Mode::air || mode == Mode::climb || act == Act::walk || std::abs(vx) > 1 ||
        ledgeV.length() > 4 || (buttons && ledge))
        return 60;
    if (mode == Mode::stand && act == Act::nap) return 20;
    return 30;
}

void ElfOut::setPlane(const Plane& p) {
    if (!panel || (plane && *plane == p)) return;
    plane = p;
    note([&] { return QStringLiteral("plane ") + p.text(); });
    panel->order(p);
}

void ElfOut::place() {
    if (!panel) return;
    const auto away = [](double v) { return std::round(v); }; // halves away from zero
    panel->moveTo(QPointF(away(pos.x - panelWidth / 2), away(pos.y - panelHeight / 2)), H());
    setPlane(wantedPlane());
    // The window manager restacks at will: his place is put right when it went wrong.
    panel->window().keepPlace();
    const float r = wantedRate();
    if (r != rate) {
        rate = r;
        if (link) link->setPreferredFrameRateRange({r / 2.0, double(r), double(r)});
    }
}

} // namespace tw
