#pragma once

#include "platform/MainQueue.h"

namespace tw {

// The main queue on Qt's event loop: queued calls and single-shot precise timers.
class QtMainQueue final : public MainQueue {
public:
    void async(Job job) override;
    void after(double seconds, Job job) override;
    // On one worker thread of the application's own, which ends with the application.
    void background(Job work, Job done) override;
};

} // namespace tw
