#include "tour/Welcome.h"

namespace tw {

Welcome& Welcome::shared() {
    static Welcome welcome;
    return welcome;
}

} // namespace tw
