#pragma once

#include "platform/DisplayLink.h"

#include <QElapsedTimer>
#include <QTimer>

namespace tw {

// A display link on Qt's event loop: a precise single-shot timer aimed at the next frame's
// deadline. Deadlines lie a whole period apart, so the rate holds on average even though the
// timer counts whole milliseconds (60 frames a second are 16.67 ms, not 16 or 17). A frame that
// comes late pushes the next deadline out rather than calling again at once to catch up.
//
// Qt timers keep firing while a menu tracks or a drag runs its own event loop, which is what
// the "common modes" of a display link ask for.
class QtDisplayLink final : public DisplayLink {
public:
    explicit QtDisplayLink(Tick tick);

    FrameRateRange preferredFrameRateRange() const override { return range_; }
    void setPreferredFrameRateRange(const FrameRateRange& range) override;
    void rest(double seconds) override;
    void wake() override;
    bool resting() const override { return resting_; }
    void invalidate() override;
    bool valid() const override { return valid_; }

    class Maker final : public DisplayLink::Maker {
    public:
        std::unique_ptr<DisplayLink> make(std::uint32_t display, Tick tick) override;
    };

private:
    void fire();
    void schedule();
    double period() const;

    Tick tick_;
    FrameRateRange range_;
    QTimer timer_;
    QElapsedTimer clock_;
    double deadline_ = 0; // ms on clock_
    bool valid_ = true;
    bool resting_ = false;
};

} // namespace tw
