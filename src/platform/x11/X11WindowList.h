#pragma once

#include "platform/WindowList.h"

#include <functional>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace tw {

namespace x11 {
class ManagedWatch;
}

// The window list from the window manager's EWMH properties: the managed windows in stacking
// order, each described by its own properties, asked for all at once and answered in one round
// trip.
class X11WindowList final : public WindowList {
public:
    X11WindowList();
    ~X11WindowList() override;

    bool read(std::vector<WindowRecord>& out, bool desktop = false) override;
    // Hears the changes on a connection of its own (x11::ManagedWatch).
    bool watch(std::function<void()> changed) override;

    // Runs after the stacking list is read and before the windows are asked about: the moment a
    // window can vanish under the reader. For tests.
    std::function<void()> betweenRounds;

private:
    // The cookies of one window's questions.
    struct Pending {
        xcb_window_t window;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_property_cookie_t state, type, desktop, frame, gtkFrame, wmClass, pid, opacity;
    };
    std::vector<Pending> pending_; // kept to reuse its storage from one read to the next
    std::unique_ptr<x11::ManagedWatch> watch_;
};

} // namespace tw
