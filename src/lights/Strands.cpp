#include "lights/Strands.h"

#include "platform/Defaults.h"
#include "platform/MainQueue.h"

namespace tw {

Strands::Strands(Defaults& defaults, MainQueue& queue) : d(defaults), queue_(queue) {
    on.setQuietly(d.boolean(QStringLiteral("strandsOn")).value_or(true));
    on.didSet = [this](const bool&) {
        d.set(QStringLiteral("strandsOn"), on());
        sync();
    };
}

Strands& Strands::shared() {
    static Strands strands(Defaults::shared(), MainQueue::shared());
    return strands;
}

void Strands::setVisible(bool visible) {
    wanted = visible;
    sync();
}

void Strands::sync() {
    if (syncing) return;
    syncing = true;
    queue_.async([weak = std::weak_ptr<Strands*>(self_)] {
        auto self = weak.lock();
        if (!self) return;
        (*self)->syncing = false;
        (*self)->layout();
    });
}

void Strands::layout() {
    // Nothing is hung yet, so there is no strand window to open, update or close.
    ++layouts_;
}

} // namespace tw
