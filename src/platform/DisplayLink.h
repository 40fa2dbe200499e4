#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tw {

// How often a display link calls its owner: at `preferred` frames a second, never above
// `maximum`, and not below `minimum` when the display allows.
struct FrameRateRange {
    double minimum = 30;
    double maximum = 60;
    double preferred = 60;

    friend bool operator==(const FrameRateRange&, const FrameRateRange&) = default;
};

// A clock that calls its owner once a frame, on the main thread, while the program runs (also
// while a menu is open or the pointer drags something). Made for one display; it runs from the
// moment it is made until it is invalidated, and a link once invalidated never calls again.
class DisplayLink {
public:
    // Called once a frame with the link that called it, so the callee can change its rate.
    using Tick = std::function<void(DisplayLink&)>;

    virtual ~DisplayLink() = default;

    virtual FrameRateRange preferredFrameRateRange() const = 0;
    // A range set while the link rests is kept for the calls after the rest.
    virtual void setPreferredFrameRateRange(const FrameRateRange& range) = 0;
    // Rests: no call for `seconds` (infinity: until woken), then calls at the range's pace again.
    virtual void rest(double seconds) = 0;
    // Ends a rest: the next call comes as soon as the main thread is free. Nothing while running.
    virtual void wake() = 0;
    virtual bool resting() const = 0;
    // Stops the link for good.
    virtual void invalidate() = 0;
    virtual bool valid() const = 0;

    // Makes a running link on the display numbered `display` (as in platform/Screens.h),
    // preferring 60 frames a second within 30 ... 60.
    static std::unique_ptr<DisplayLink> make(std::uint32_t display, Tick tick);

    // What makes the links: the real one unless another was installed (nullptr restores it).
    class Maker {
    public:
        virtual ~Maker() = default;
        virtual std::unique_ptr<DisplayLink> make(std::uint32_t display, Tick tick) = 0;
    };
    static void install(Maker* maker);
};

} // namespace tw
