#pragma once

#include "app/RawEnum.h"

namespace tw {

// The screen edge the Dock sits on. The Dock chain and the Dock bough are laid along it too.
enum class DockEdge { bottom, left, right };

// Diagnostics print an edge by its case name.
template <> struct RawNames<DockEdge> { static constexpr std::array names{"bottom", "left", "right"}; };

} // namespace tw
