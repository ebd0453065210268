// The window's benchmarks need a toolkit application; it runs on the offscreen platform unless
// the caller chose another.
#include <benchmark/benchmark.h>

#include <cstdlib>

#ifdef KV20_BENCH_WINDOW
#include <QApplication>
#endif

int main(int argc, char** argv) {
#ifdef KV20_BENCH_WINDOW
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
