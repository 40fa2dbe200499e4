#include "toys/Snowman.h"

namespace tw {

Snowman& Snowman::shared() {
    static Snowman snowman;
    return snowman;
}

} // namespace tw
