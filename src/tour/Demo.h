#pragma once

#include "app/Published.h"

#include <functional>
#include <optional>

namespace tw {

// The tour preview: while the welcome tour shows its lights, snow or desk step, the real
// decorations show on the desktop, even with the master switch off. It holds three flags that
// the frame loop, the visibility of the desktop things, the cabin and the elf's planner read; the
// welcome tour is its only writer.
class Demo {
public:
    enum class Scene { lights, snow, desk };

    Demo();
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    static Demo& shared();

    Signal<> willChange;
    Published<bool> active{false};
    Published<bool> snowing{false};
    Published<bool> desk{false};

    // Starts the preview with `scene`, or switches to it. The scene shown already changes nothing;
    // any other assigns all three flags, unchanged ones included, so every reader hears of it.
    void show(Scene scene);
    // Ends the preview; nothing when it is not running.
    void stop();

    // Asks Santa to fly (the engine's scheduler unless a test gives another).
    std::function<void()> askSanta;

private:
    std::optional<Scene> scene_;
};

} // namespace tw
