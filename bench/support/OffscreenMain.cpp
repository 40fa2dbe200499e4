// The main of the benchmarks that draw: a GUI application on the offscreen platform (an engine
// benchmark needs widgets, so it is a QApplication), then every registered benchmark. A benchmark
// file with a main of its own does not pull this one in.
#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
