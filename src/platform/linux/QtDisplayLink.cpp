#include "platform/linux/QtDisplayLink.h"

#include <algorithm>
#include <cmath>

namespace tw {

QtDisplayLink::QtDisplayLink(Tick tick) : tick_(std::move(tick)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
    clock_.start();
    deadline_ = 0;
    schedule();
}

double QtDisplayLink::period() const {
    const double rate = std::clamp(range_.preferred, 1.0, std::max(range_.maximum, 1.0));
    return 1000.0 / rate;
}

void QtDisplayLink::setPreferredFrameRateRange(const FrameRateRange& range) {
    if (range == range_) return;
    const double before = period();
    range_ = range;
    if (!valid_ || resting_) return;
    // The frame already waited for moves by the change of period, so a drop from 60 to 8 takes
    // effect at once instead of after one more short frame.
    deadline_ += period() - before;
    schedule();
}

void QtDisplayLink::rest(double seconds) {
    if (!valid_) return;
    resting_ = true;
    timer_.stop();
    // A rest of a month or more is one until woken.
    if (seconds < 30 * 24 * 3600.0) timer_.start(static_cast<int>(std::clamp(std::ceil(seconds * 1000), 0.0, 2e9)));
}

void QtDisplayLink::wake() {
    if (!valid_ || !resting_) return;
    resting_ = false;
    deadline_ = double(clock_.nsecsElapsed()) / 1e6;
    schedule();
}

void QtDisplayLink::invalidate() {
    valid_ = false;
    timer_.stop();
}

void QtDisplayLink::schedule() {
    if (!valid_) return;
    const double now = double(clock_.nsecsElapsed()) / 1e6;
    timer_.start(static_cast<int>(std::clamp(std::ceil(deadline_ - now), 0.0, 2000.0)));
}

void QtDisplayLink::fire() {
    if (!valid_) return;
    const double now = double(clock_.nsecsElapsed()) / 1e6;
    // The end of a rest: the pace starts again from this call.
    if (resting_) {
        resting_ = false;
        deadline_ = now;
    }
    deadline_ += period();
    if (deadline_ < now) deadline_ = now + period();
    schedule();
    // The callee may change the rate or invalidate this link: it runs last.
    tick_(*this);
}

std::unique_ptr<DisplayLink> QtDisplayLink::Maker::make(std::uint32_t, Tick tick) {
    return std::make_unique<QtDisplayLink>(std::move(tick));
}

} // namespace tw
