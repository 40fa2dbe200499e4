#pragma once
// For the cabin's frame counts: the elf kept walking from one end of the snow to the other.
#include "cabin/ElfLife.h"

#include <limits>

namespace tw::test {

inline void keepWalking(ElfLife& life) {
    if (life.doing == ElfLife::Doing::walk) return;
    life.doing = ElfLife::Doing::walk;
    life.goal = life.x < 150 ? 262 : 44;
    life.then.reset();
    life.until = std::numeric_limits<double>::infinity();
}

} // namespace tw::test
