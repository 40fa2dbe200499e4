// The paintings' cost: each drawn at 3840 x 2160 at the depth the preparation draws in (16 bits a
// channel), each as a 640 x 400 thumbnail (8 bits), the grain pass alone, and whole preparations
// (drawing, grain, encoding, writing) at 3840 x 2160 to PNG and 5120 x 2880 to JPEG, split by
// stage.
#include "wallpapers/WallpaperArt.h"
#include "wallpapers/WallpaperFitting.h"
#include "wallpapers/Wallpapers.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tw;

void drawDeep(benchmark::State& state, QString id) {
    for (auto _ : state) {
        auto image = WallpaperArt::draw(id, QSize(3840, 2160), QImage::Format_RGBA64_Premultiplied);
        benchmark::DoNotOptimize(image);
    }
}

void drawThumbnail(benchmark::State& state, QString id) {
    for (auto _ : state) {
        auto image = WallpaperArt::draw(id, QSize(640, 400));
        benchmark::DoNotOptimize(image);
    }
}

void grain(benchmark::State& state) {
    const QImage deep = *WallpaperArt::draw("aurora", QSize(3840, 2160), QImage::Format_RGBA64_Premultiplied);
    for (auto _ : state) benchmark::DoNotOptimize(WallpaperFitting::addGrain(deep, 1));
}

// The encode and write alone, of a picture already grained.
void encode(benchmark::State& state, QSize size, const char* name) {
    QTemporaryDir dir;
    const QImage picture = WallpaperFitting::addGrain(*WallpaperArt::draw("cabin", size, QImage::Format_RGBA64_Premultiplied), 1);
    for (auto _ : state) benchmark::DoNotOptimize(WallpaperFitting::writeReplacing(picture, dir.filePath(name)));
}

void prepare(benchmark::State& state, QSize size, const char* name) {
    QTemporaryDir dir;
    for (auto _ : state) benchmark::DoNotOptimize(Wallpapers::fitting("cabin", size, dir.filePath(name)));
}

const int registered = [] {
    for (const auto& item : Wallpapers::all()) {
        benchmark::RegisterBenchmark(("draw3840x2160_16bit/" + item.id).toStdString().c_str(), drawDeep, item.id)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    for (const auto& item : Wallpapers::all())
        benchmark::RegisterBenchmark(("thumbnail640x400/" + item.id).toStdString().c_str(), drawThumbnail, item.id)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("grain3840x2160", grain)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("encode3840x2160_png", encode, QSize(3840, 2160), "out.png")->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("encode5120x2880_jpeg", encode, QSize(5120, 2880), "out.jpg")->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("prepare3840x2160_png", prepare, QSize(3840, 2160), "out.png")->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("prepare5120x2880_jpeg", prepare, QSize(5120, 2880), "out.jpg")->Unit(benchmark::kMillisecond)->Iterations(3);
    return 0;
}();

} // namespace
