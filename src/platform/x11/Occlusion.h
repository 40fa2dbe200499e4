#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <xcb/xcb.h>

namespace tw {

// Hears, on a connection of its own, of every change that can uncover or cover a desk panel:
// a top-level window mapped, unmapped, moved, resized or restacked, and a new stacking order or
// workspace. X reports redirected windows as unobscured under a compositor, so the panels' own
// visibility events cannot tell this. `changed` runs once for the changes that arrived together;
// nothing is polled, so it costs nothing while no window moves.
class OcclusionWatch {
public:
    explicit OcclusionWatch(std::function<void()> changed);
    ~OcclusionWatch();
    OcclusionWatch(const OcclusionWatch&) = delete;
    OcclusionWatch& operator=(const OcclusionWatch&) = delete;

private:
    void drain();

    std::function<void()> changed_;
    xcb_connection_t* c_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace tw
