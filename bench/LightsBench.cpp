// The light show's per-bulb level (every bulb of every chain, every frame) and the listener's
// input block (every capture cycle, on the capture thread).
#include "lights/Audio.h"
#include "lights/LightShow.h"
#include "platform/memory/MemoryAudioTap.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

using namespace tw;

// Each iteration moves the show's clock on by a sixtieth of a second and sums the levels of 1000
// bulbs, with colours cycling through 0 to 4 and each bulb given its own phase and speed.
static void levelOfThousandBulbs(benchmark::State& state) {
    MemoryAudioTap tap;
    AudioReactor audio(tap);
    LightShow show(audio);
    show.rhythm = state.range(0) == 0 ? Rhythm::twinkle : Rhythm::music;
    show.presence = 0.8;
    show.pattern = int(state.range(0)) - 1; // twinkle, or music in pattern 0, 1 or 2
    show.chase = 3.4;
    show.pulse = 0.6;
    double t = 0;
    for (auto _ : state) {
        show.t = (t += 1.0 / 60);
        double sum = 0;
        for (int i = 0; i < 1000; ++i)
            sum += show.level(i, i % 5, 5, 0.37 * i, 1 + 0.01 * i);
        // Using the sum keeps the compiler from dropping the level calls as dead work.
        benchmark::DoNotOptimize(sum);
    }
    // Counts bulbs rather than frames, so the reported rate is per bulb.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(levelOfThousandBulbs)->DenseRange(0, 3);

static void captureCycle(benchmark::State& state) {
    MemoryAudioTap tap;
    AudioReactor audio(tap);
    audio.setListening(true);
    const std::size_t frames = 512;
    std::vector<float> samples(frames * 2);
    // Interleaved stereo with the same sine in both channels: frame i fills samples 2i and 2i + 1.
    for (std::size_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = float(0.3 * std::sin(0.05 * i));
    // The size is in bytes: 1024 floats of 4 bytes make 4096.
    const AudioBuffer buffer{2, std::uint32_t(samples.size() * 4), samples.data()};
    for (auto _ : state) {
        audio.process({1, &buffer});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(captureCycle);

BENCHMARK_MAIN();
