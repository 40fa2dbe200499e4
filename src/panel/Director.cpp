#include "panel/Director.h"

#include "platform/Defaults.h"

namespace tw {

Director::Director(Defaults& defaults) : d(defaults) {}

Director& Director::shared() {
    static Director director(Defaults::shared());
    return director;
}

void Director::restore() {
    if (d.boolValue(QStringLiteral("directorOpen"))) show();
}

} // namespace tw
