#pragma once

#include "app/Published.h"

namespace tw {

// The tour preview's flags. Only the welcome tour writes them; the frame loop and the visibility
// of the desktop things read them.
class Demo {
public:
    Demo() = default;
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    static Demo& shared();

    Published<bool> active{false};
    Published<bool> snowing{false};
    Published<bool> desk{false};
};

} // namespace tw
