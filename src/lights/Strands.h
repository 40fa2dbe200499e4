#pragma once

#include "app/Published.h"

#include <memory>

namespace tw {

class Defaults;
class MainQueue;

// The light strands hung on the desktop: the user's switch `on`, and the visibility that the
// start-up gives them. Every change queues one layout on the main queue, however many changes
// come before it runs. The strands themselves, their windows and the editor come later; until
// then a layout has nothing to open.
class Strands {
public:
    Strands(Defaults& defaults, MainQueue& queue);
    Strands(const Strands&) = delete;
    Strands& operator=(const Strands&) = delete;

    static Strands& shared();

    // The user's switch, stored under "strandsOn"; true when nothing (or no Bool) is stored.
    Published<bool> on;
    // What the visibility rule last asked for.
    bool wanted = false;
    // A layout is queued and has not run yet.
    bool syncing = false;

    // Takes the visibility rule's result and queues a layout.
    void setVisible(bool visible);
    // Queues one layout unless one is already queued.
    void sync();

    // Layouts run so far.
    int layouts() const { return layouts_; }

private:
    void layout();

    Defaults& d;
    MainQueue& queue_;
    int layouts_ = 0;
    // Queued layouts hold this weakly, so a store that is gone is never touched.
    std::shared_ptr<Strands*> self_ = std::make_shared<Strands*>(this);
};

} // namespace tw
