// Sound as the sound server delivers it, any bytes at all: through the listener's band filters
// into the light show, frame after frame. Every level the show keeps stays finite and within
// its range, and so does every bulb's brightness.
#include "lights/Audio.h"
#include "lights/LightShow.h"
#include "platform/memory/MemoryAudioTap.h"
#include "Fuzzing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using tw::fuzz::require;

namespace {

bool within(double v, double low, double high) { return v >= low && v <= high; }  // false for not a number

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte: channels (1 to 4), one buffer a channel or interleaved, and the frame
    // time within the engine's range; the second: the samples a capture cycle brings.
    const std::uint32_t channels = 1 + (data[0] & 3);
    const bool planar = data[0] & 4;
    const double dt = 1.0 / 240 + (0.05 - 1.0 / 240) * double(data[0] >> 3) / 31;
    const std::size_t perCycle = 1 + data[1];
    data += 2;
    size -= 2;
    std::vector<float> samples(size / sizeof(float));
    if (!samples.empty()) std::memcpy(samples.data(), data, samples.size() * sizeof(float));

    tw::MemoryAudioTap tap;
    tw::AudioReactor audio(tap);
    audio.setListening(true);
    require(audio.isRunning());
    tw::LightShow show(audio);
    show.rhythm = tw::Rhythm::music;

    double now = 10;
    std::size_t at = 0;
    do {
        const std::size_t n = std::min(perCycle * channels, samples.size() - at);
        if (planar) {
            // The first two channels as buffers of their own, the second as long as it lasts.
            const std::size_t half = n / 2;
            const tw::AudioBuffer buffers[] = {{1, std::uint32_t((n - half) * sizeof(float)), samples.data() + at},
                                               {1, std::uint32_t(half * sizeof(float)), samples.data() + at + (n - half)}};
            tap.deliver({channels > 1 ? 2u : 1u, buffers});
        } else {
            const tw::AudioBuffer buffer{channels, std::uint32_t(n * sizeof(float)), samples.data() + at};
            tap.deliver({1, &buffer});
        }
        at += n;
        now += dt;
        show.update(dt, now);
        for (double level : {show.presence, show.bass, show.mid, show.high, show.pulse}) require(within(level, 0, 1));
        for (double peak : {show.peakB, show.peakM, show.peakH, show.avgB, show.chase, show.chaseTarget})
            require(std::isfinite(peak));
        require(within(show.pattern, 0, 2));
        for (int seq = 0; seq < 12; ++seq)
            require(within(show.level(seq, seq % 5, 5, 0.7 * seq, 1 + 0.3 * seq), 0.3 - 1e-9, 1.45 + 1e-9));
    } while (at < samples.size());
    return 0;
}
