#include "cabin/Cabin.h"

namespace tw {

Cabin& Cabin::shared() {
    static Cabin cabin;
    return cabin;
}

} // namespace tw
