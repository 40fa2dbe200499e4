#pragma once

#include <QObject>
#include <QTimer>

namespace tw {

// The daily update check. The timer runs from the first start for the life of the process; the
// check itself does not fetch anything yet.
class Updates : public QObject {
    Q_OBJECT
public:
    Updates();
    static Updates& shared();

    // Checks now and then once a day; a second start does nothing.
    void start();
    void check() {}
    bool running() const { return timer_.isActive(); }

    // A day, in seconds, between two checks.
    static constexpr int interval = 86'400;

private:
    QTimer timer_;
};

} // namespace tw
