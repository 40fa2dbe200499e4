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

    static MainQueue& shared();
    static void install(MainQueue* queue);
};

} // namespace tw
