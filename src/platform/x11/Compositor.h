#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

namespace tw {

// Whether a compositing manager runs on the program's X screen: one does while some client owns
// the selection _NET_WM_CM_S<screen>. The owner is watched (XFixes selection events), so a
// compositor that starts or stops later is noticed. Translucent windows only look translucent
// while one runs; without one their transparent pixels show black.
class Compositor : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    static Compositor& shared();

    bool running() const { return running_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Said by the selection's watch; said by hand where no server is watched (tests).
    void set(bool running);

Q_SIGNALS:
    void changed(bool running);

private:
    Compositor();

    std::uint32_t selection_ = 0;
    int selectionNotify_ = -1;
    bool running_ = false;
};

} // namespace tw
