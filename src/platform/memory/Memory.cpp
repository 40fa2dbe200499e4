/*
 * Runs queued jobs on the pumping thread as a hand-moved clock makes them due, and answers
 * login-item, window-list and display-link requests from plain fields, counting them as it goes.
 */
#include "platform/memory/Memory.h"

#include <algorithm>

namespace tw {

void ManualQueue::async(Job job) {
    const std::lock_guard lock(mutex_);
    jobs_.push_back({clock_.media(), next_++, std::move(job)});
}

void ManualQueue::after(double seconds, Job job) {
    const std::lock_guard lock(mutex_);
    jobs_.push_back({clock_.media() + std::max(seconds, 0.0), next_++, std::move(job)});
}

void ManualQueue::background(Job work, Job done) {
    async([work = std::move(work), done = std::move(done)] {
        work();
        done();
    });
}

std::size_t ManualQueue::waiting() const {
    const std::lock_guard lock(mutex_);
    return jobs_.size();
}

int ManualQueue::runPending() {
    int ran = 0;
    for (;;) {
        Job job;
        {
            const std::lock_guard lock(mutex_);
            const double now = clock_.media();
            // Earliest due first, ties in queueing order: jobs 0, 1, 2 due at 1000, 1002, 1000 run
            // as 0, 2, 1 once the clock reads 1002.
            auto due = std::min_element(jobs_.begin(), jobs_.end(), [](const Entry& a, const Entry& b) {
                return a.due < b.due || (a.due == b.due && a.order < b.order);
            });
            if (due == jobs_.end() || due->due > now) return ran;
            job = std::move(due->job);
            jobs_.erase(due);
        }
        // Run with the lock released: a job may queue others, and locking this mutex twice on one
        // thread would be undefined.
        job();
        ++ran;
    }
}

std::optional<QString> MemoryLoginItem::enable() {
    ++requests;
    if (failEnable) return failEnable;
    status_ = Status::enabled;
    return std::nullopt;
}

std::optional<QString> MemoryLoginItem::disable() {
    ++requests;
    if (failDisable) return failDisable;
    status_ = Status::notRegistered;
    return std::nullopt;
}

bool MemoryWindowList::read(std::vector<WindowRecord>& out, bool desktop) {
    ++reads;
    out.clear();
    if (!readable) return false;
    for (const WindowRecord& r : records)
        if (desktop || r.layer > WindowLevel::desktopIcon) out.push_back(r);
    return true;
}

std::unique_ptr<DisplayLink> ManualDisplayLinks::make(std::uint32_t display, DisplayLink::Tick tick) {
    auto link = std::make_unique<ManualDisplayLink>(display, std::move(tick));
    // All links share this one cell, so destroying an older link leaves the latest one's entry
    // alone.
    link->watch = latest_;
    *latest_ = link.get();
    ++made;
    return link;
}

} // namespace tw
