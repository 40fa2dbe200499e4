// The control panel's costs, offscreen: making Home and its first paint (fonts and drawn symbols
// included, in a fresh process), an opening of the kept panel (refresh, layout, paint), a page
// switch, and one frame of the bulb preview at one and two pixels a point.
#include "app/Look.h"
#include "panel/ControlPanel.h"
#include "panel/LivePreview.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tw;

namespace {

QImage canvas(const QSize& size, double scale) {
    QImage image(QSize(int(size.width() * scale), int(size.height() * scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    return image;
}

void paint(QWidget& widget, QImage& target) {
    target.fill(Qt::transparent);
    widget.render(&target);
    benchmark::DoNotOptimize(target.constBits());
}

// The first one pays for the fonts and the symbols' paths, as the first opening would.
void BM_PanelMakeAndFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        ControlPanel panel(true);
        panel.opening();
        panel.resize(panel.sizeHint());
        QImage target = canvas(panel.size(), 1);
        paint(panel, target);
    }
}

void BM_PanelWarmOpening(benchmark::State& state) {
    ControlPanel panel(true);
    panel.resize(panel.sizeHint());
    QImage target = canvas(panel.size(), 1);
    paint(panel, target);
    for (auto _ : state) {
        panel.opening();
        panel.resize(panel.sizeHint());
        paint(panel, target);
    }
}

// Home's body made again and painted, as a page switch does.
void BM_PanelPageSwitch(benchmark::State& state) {
    ControlPanel panel(true);
    panel.resize(panel.sizeHint());
    QImage target = canvas(panel.size(), 1);
    for (auto _ : state) {
        panel.rebuild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        paint(panel, target);
    }
}

void previewFrame(benchmark::State& state, double scale) {
    const auto scene = LivePreview::scene(BulbStyle::classic, Palette::classic, true, true);
    const LivePreview::Level level = [](int seq, int, int, double phase, double) { return 0.5 + 0.4 * std::sin(seq + phase); };
    QImage target = canvas(QSize(312, 78), scale);
    double t = 789000000;
    for (auto _ : state) {
        t += 1.0 / 30;
        target.fill(QColor(17, 26, 51));
        QPainter p(&target);
        LivePreview::draw(p, QSizeF(312, 78), t, scene, level);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_PreviewFrame1x(benchmark::State& state) { previewFrame(state, 1); }
void BM_PreviewFrame2x(benchmark::State& state) { previewFrame(state, 2); }

} // namespace

BENCHMARK(BM_PanelMakeAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PanelWarmOpening)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelPageSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFrame1x)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewFrame2x)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The benchmark reads settings; none of the user's are touched.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
