/*
 * Feeds queued jobs to a single thread: `run` appends under the mutex and wakes `loop`, which
 * takes them from the front.
 */
#include "wallpapers/WallpaperWorker.h"

namespace tw {

WallpaperWorker::~WallpaperWorker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    // Joined with the mutex released, since `loop` needs it to see `stopping_`.
    if (thread_.joinable()) thread_.join();
}

void WallpaperWorker::run(Job job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    }
    wake_.notify_one();
}

bool WallpaperWorker::isCurrent() const {
    const std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == thread_.get_id();
}

void WallpaperWorker::loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run unlocked, so other threads can queue work meanwhile and the job itself may call
        // `isCurrent`.
        job();
    }
}

} // namespace tw
