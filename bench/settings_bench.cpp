// What settings assignments cost: the published value, the settings document kept in memory,
// and the writes to disk (a temporary file synced and renamed over the old one), at most one
// per 100 ms.
#include "app/Prefs.h"
#include "app/L10n.h"
#include "platform/linux/JsonFileDefaults.h"
#include "platform/memory/Memory.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tw;

namespace {

// The settings on disk in a scratch folder, with a queue that writes only when the benchmark
// lets the time pass.
struct SettingsOnDisk {
    QTemporaryDir dir;
    ManualClock clock;
    ManualQueue queue{clock};
    JsonFileDefaults defaults{dir.path() + "/settings.json", queue};
    MemoryLoginItem login;
    Prefs prefs{defaults, login};
};

} // namespace

// One assignment with its own write: what every assignment cost before writes were coalesced,
// and what a lone change (a click in the panel) still costs once its 100 ms are up.
static void SettingAssignmentWrittenToDisk(benchmark::State& state) {
    SettingsOnDisk s;
    double v = 0;
    for (auto _ : state) {
        s.prefs.brightness = (v += 0.001);
        s.defaults.flush();
    }
}
BENCHMARK(SettingAssignmentWrittenToDisk)->Unit(benchmark::kMicrosecond);

// A burst of 31 cue links (or a slider dragged for a moment): 31 assignments inside 100 ms,
// then the one write they share.
static void BurstOf31Assignments(benchmark::State& state) {
    SettingsOnDisk s;
    for (auto _ : state) {
        for (int i = 0; i < 31; ++i) s.prefs.snow = i % 2 == 0;
        s.clock.advance(StoreFile::saveDelay);
        s.queue.runPending();
    }
}
BENCHMARK(BurstOf31Assignments)->Unit(benchmark::kMicrosecond);

static void LocalizedLookup(benchmark::State& state) {
    const QString text = QStringLiteral("Dancing to your music");
    localized(text, Language::german); // builds the table once
    for (auto _ : state) benchmark::DoNotOptimize(localized(text, Language::german));
}
BENCHMARK(LocalizedLookup);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
}
