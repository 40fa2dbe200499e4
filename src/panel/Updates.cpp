#include "panel/Updates.h"

namespace tw {

Updates::Updates() {
    timer_.setInterval(interval * 1000);
    connect(&timer_, &QTimer::timeout, this, [this] { check(); });
}

Updates& Updates::shared() {
    static Updates updates;
    return updates;
}

void Updates::start() {
    if (timer_.isActive()) return;
    check();
    timer_.start();
}

} // namespace tw
