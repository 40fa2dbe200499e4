/*
 * Reads the steady, system and per-thread processor clocks as fractional seconds.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

namespace tw {

double SystemClock::media() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Unlike `media`, this can jump when the system time is set.
double SystemClock::wall() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double SystemClock::cpu() const {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    // 2 s and 500,000,000 ns give 2.5.
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace tw
