// What one settings assignment costs: the published value, then the whole settings document
// written to a temporary file and renamed over the old one.
#include "app/Prefs.h"
#include "app/L10n.h"
#include "platform/linux/JsonFileDefaults.h"
#include "platform/memory/Memory.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tw;

static void SettingAssignmentWrittenToDisk(benchmark::State& state) {
    QTemporaryDir dir;
    JsonFileDefaults defaults(dir.path() + "/settings.json");
    MemoryLoginItem login;
    Prefs prefs(defaults, login);
    double v = 0;
    for (auto _ : state) {
        prefs.brightness = (v += 0.001);
    }
}
BENCHMARK(SettingAssignmentWrittenToDisk)->Unit(benchmark::kMicrosecond);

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
