#pragma once

#include "platform/Screens.h"

#include <QObject>
#include <memory>

class QScreen;

namespace tw {

// Qt's screens, numbered by their RandR outputs; none unless Qt runs on the X server (xcb).
class X11Screens final : public Screens {
public:
    std::vector<DisplayRecord> displays() const override;
    void watch(std::function<void()> changed) override;

private:
    void follow(QScreen* screen);
    void report();

    std::vector<std::function<void()>> watchers_;
    std::unique_ptr<QObject> context_; // the Qt connections live as long as this
    bool pending_ = false;
};

} // namespace tw
