// The window's costs on Qt's offscreen platform: presenting a frame, appending to the
// communications pane, and passes per second of the running instrument.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "host/faceplate.h"
#include "host/main_window.h"

namespace kv20 {
namespace {

void present_lcd(benchmark::State& state) {
    host::MainWindow window(host::faceplate_decode(host::faceplate_jpeg()), {false});
    window.show();
    // A busy picture, so no pixel is skipped.
    for (int i = 0; i < LCD_BYTES; ++i)
        window.instrument().frame.bytes[i] = static_cast<std::uint8_t>(i * 37);
    for (auto _ : state) window.present_lcd();
}
BENCHMARK(present_lcd);

void memo_append(benchmark::State& state) {
    host::MainWindow window(host::faceplate_decode(host::faceplate_jpeg()), {false});
    window.show();
    for (std::int64_t i = 0; i < state.range(0); ++i) window.comm_append("FF 5 1 80 64 0 64");
    QApplication::processEvents();
    for (auto _ : state) window.comm_append("FF 5 1 80 64 0 64");
}
BENCHMARK(memo_append)->Arg(1000)->Arg(100000)->Iterations(2000);

// "ON", five seconds of passes, "OFF"; every pass calls a backlight hook, which counts them.
void window_passes_per_second(benchmark::State& state) {
    for (auto _ : state) {
        host::MainWindow window(host::faceplate_decode(host::faceplate_jpeg()), {false});
        window.show();
        auto* on = window.findChild<QPushButton*>("Button1");
        auto* off = window.findChild<QPushButton*>("Button2");
        const std::uint32_t& passes = window.instrument().hook_counts.hw_backlight_on;
        std::uint32_t first = 0, last = 0;
        bool done = false;
        // The timers fire inside the instrument's pump_messages while it runs.
        QTimer::singleShot(0, &window, [&] { on->click(); });
        QTimer::singleShot(500, &window, [&] { first = passes; });
        QTimer::singleShot(5500, &window, [&] {
            last = passes;
            off->click();
        });
        QTimer::singleShot(5600, &window, [&] { done = true; });
        while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.counters["passes_per_s"] = (last - first) / 5.0;
    }
}
BENCHMARK(window_passes_per_second)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace kv20
