#include "wallpapers/Wallpapers.h"

namespace tw {

Wallpapers& Wallpapers::shared() {
    static Wallpapers wallpapers;
    return wallpapers;
}

} // namespace tw
