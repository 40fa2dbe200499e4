#pragma once

namespace tw {

// Time for every timing rule: the media clock (seconds, monotonic, arbitrary origin) that drives
// frames and animations, and the wall clock (seconds since the Unix epoch) for dates.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double media() const = 0;
    virtual double wall() const = 0;
    // The processor time the calling thread has used (seconds, arbitrary origin): what a piece of
    // work cost, as against how long it took.
    virtual double cpu() const = 0;

    // The clock the program runs on; the system clock unless one was installed.
    static Clock& shared();
    // Replaces the shared clock (tests install a ManualClock); nullptr restores the system clock.
    static void install(Clock* clock);
};

// Puts `clock` in place for as long as it lives, then the clock that ran before: a render that
// runs on a still clock of its own leaves its caller's clock as it was.
class ClockInUse {
public:
    explicit ClockInUse(Clock& clock) : before_(&Clock::shared()) { Clock::install(&clock); }
    ~ClockInUse() { Clock::install(before_); }
    ClockInUse(const ClockInUse&) = delete;
    ClockInUse& operator=(const ClockInUse&) = delete;

private:
    Clock* before_;
};

class SystemClock final : public Clock {
public:
    double media() const override;
    double wall() const override;
    double cpu() const override;
};

} // namespace tw
