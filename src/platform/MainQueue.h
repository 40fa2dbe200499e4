#pragma once

#include <functional>

namespace tw {

// The main thread's queue: work to run soon (`async`) or after a fixed delay (`after`), always
// on the main thread and never inside the caller's own stack frame.
class MainQueue {
public:
    using Job = std::function<void()>;
    virtual ~MainQueue() = default;
    virtual void async(Job job) = 0;
    virtual void after(double seconds, Job job) = 0;
    // Runs `work` off the main thread, for work that may block (a file synced to a busy disk),
    // so that the frames go on meanwhile; then `done` on the main thread. Jobs given here run
    // one at a time, in the order given.
    virtual void background(Job work, Job done) = 0;

    static MainQueue& shared();
    static void install(MainQueue* queue);
};

} // namespace tw
