#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tw {

// The wallpapers' background thread: one thread, made on first need and kept, running the jobs
// it is given one after another in the order they came. Its jobs draw with QImage and QPainter
// only and hand their answers back through the main queue.
class WallpaperWorker {
public:
    using Job = std::function<void()>;
    WallpaperWorker() = default;
    WallpaperWorker(const WallpaperWorker&) = delete;
    WallpaperWorker& operator=(const WallpaperWorker&) = delete;
    // Jobs not yet begun are dropped; the one running is waited for.
    ~WallpaperWorker();

    void run(Job job);
    // Whether the caller is running on this worker's thread.
    bool isCurrent() const;

private:
    void loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tw
