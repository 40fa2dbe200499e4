#pragma once

#include <cstdint>

namespace tw {

// The elf on his outings. For now he never leaves the cabin: his mode stays `home` and he has no
// panel of his own. The outings come with the elf's life.
class ElfOut {
public:
    enum class Mode { home, held, air, stand, dazed, climb };

    static ElfOut& shared();

    Mode mode = Mode::home;
    // The window number of his panel; 0 while he has none.
    std::uint32_t panelWindow() const { return 0; }
};

} // namespace tw
