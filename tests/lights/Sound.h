#pragma once

// Sound for the listener's tests: sines handed to the in-memory tap in capture-sized blocks, on
// a scratch main queue and log so that restarts and failures can be watched.

#include "platform/memory/MemoryAudioTap.h"
#include "support/TestPlatform.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace tw::test {

// `frames` frames of a sine of `hz` and `amplitude`, the same on each of `channels` channels,
// starting at frame `from` so that consecutive blocks join without a click.
inline std::vector<float> tone(double hz, double amplitude, std::size_t frames, std::uint32_t channels = 2,
                               double fs = 48000, std::size_t from = 0) {
    std::vector<float> samples(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const float x = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(from + i) / fs));
        for (std::uint32_t c = 0; c < channels; ++c)
            samples[i * channels + c] = x;
    }
    return samples;
}

// A continuous sine fed to the running device in blocks of 512 frames, as a capture cycle brings.
struct ToneFeeder {
    MemoryAudioTap& tap;
    double hz;
    double amplitude;
    double fs = 48000;
    std::size_t at = 0;

    void seconds(double s) { frames(std::size_t(std::lround(s * fs))); }
    void frames(std::size_t n) {
        while (n > 0) {
            const std::size_t block = std::min<std::size_t>(n, 512);
            tap.feed(tone(hz, amplitude, block, 2, fs, at), 2);
            at += block;
            n -= block;
        }
    }
};

// The listener's world: a main queue and clock that move only when told, a log to read, and the
// in-memory tap. The shared platform comes back after each test.
class ListenerWorld : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::install(&queue);
        Log::install(&log);
    }
    void TearDown() override { installSharedPlatform(); }

    ManualClock clock;
    ManualQueue queue{clock};
    MemoryLog log;
    MemoryAudioTap tap;
};

} // namespace tw::test
