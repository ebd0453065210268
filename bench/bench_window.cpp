// The window's costs: presenting a frame, appending to the communications pane, passes per second
// of the never-waiting loop, and the time from a key to its result on the screen. The label of a
// result names the platform it ran on (offscreen, or xcb under an X server).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

#include "host/faceplate.h"
#include "host/main_window.h"
#include "host/qt_pacer.h"

namespace kv20 {
namespace {

// A frame that differs from the last one: converted and painted into the window.
void present_changed_frame(benchmark::State& state) {
    host::QtPacer pacer;
    session::MemoryFiles files;
    session::Bench bench(pacer, files);
    host::MainWindow window(host::faceplate_image(), bench);
    window.show();
    // A busy picture, so no pixel is skipped; every other one differs in a byte.
    for (int i = 0; i < LCD_BYTES; ++i)
        bench.instrument().frame.bytes[i] = static_cast<std::uint8_t>(i * 37);
    for (auto _ : state) {
        bench.instrument().frame.bytes[0] ^= 1;
        bench.present_lcd();
    }
}
BENCHMARK(present_changed_frame);

// Most passes present what is already on view: that costs one comparison and nothing more.
void present_unchanged_frame(benchmark::State& state) {
    host::QtPacer pacer;
    session::MemoryFiles files;
    session::Bench bench(pacer, files);
    host::MainWindow window(host::faceplate_image(), bench);
    window.show();
    for (int i = 0; i < LCD_BYTES; ++i)
        bench.instrument().frame.bytes[i] = static_cast<std::uint8_t>(i * 37);
    bench.present_lcd();
    for (auto _ : state) bench.present_lcd();
}
BENCHMARK(present_unchanged_frame);

void memo_append(benchmark::State& state) {
    host::QtPacer pacer;
    session::MemoryFiles files;
    session::Bench bench(pacer, files);
    host::MainWindow window(host::faceplate_image(), bench);
    window.show();
    for (std::int64_t i = 0; i < state.range(0); ++i) bench.comm_append("FF 5 1 80 64 0 64");
    QApplication::processEvents();
    for (auto _ : state) bench.comm_append("FF 5 1 80 64 0 64");
}
BENCHMARK(memo_append)->Arg(1000)->Arg(100000)->Iterations(2000);

// "ON", five seconds of passes of the never-waiting loop, "OFF"; every pass calls a backlight
// hook, which counts them.
void window_passes_per_second(benchmark::State& state) {
    state.SetLabel(QGuiApplication::platformName().toStdString());
    for (auto _ : state) {
        host::QtPacer pacer(false);
        session::MemoryFiles files;
        session::Bench bench(pacer, files);
        bench.set_rate(100);  // through the splash at once
        host::MainWindow window(host::faceplate_image(), bench);
        window.show();
        auto* off = window.findChild<QPushButton*>("Button2");
        const std::uint32_t& passes = window.instrument().hook_counts.hw_backlight_on;
        std::uint32_t first = 0, last = 0;
        // The timers fire inside the bench's waits while it runs.
        QTimer::singleShot(500, &window, [&] {
            bench.set_rate(1);
            first = passes;
        });
        QTimer::singleShot(5500, &window, [&] {
            last = passes;
            off->click();
        });
        window.switch_on();
        bench.stop_when_off = true;
        bench.run();
        state.counters["passes_per_s"] = (last - first) / 5.0;
    }
}
BENCHMARK(window_passes_per_second)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// A bench that notes when the first changed frame after a key has been handed to the screen.
class KeyTiming : public session::BenchObserver {
  public:
    QElapsedTimer clock;
    qint64 key_at = -1;
    std::vector<double> ms;
    bool settled = false;
    LcdFrame before{};

    void pass_ended(session::SimTime, bool changed) override { settled = !changed; }
    // Heard after the window, which paints a changed frame as the bench presents it.
    void frame_changed(const LcdFrame& frame) override {
        if (key_at >= 0 && !(frame == before)) {
            // A round trip to the display server: it has drawn what it was sent before it answers.
            QGuiApplication::sync();
            ms.push_back(static_cast<double>(clock.nsecsElapsed() - key_at) / 1e6);
            key_at = -1;
        }
    }
};

// From a key arriving in the resting window to the changed LCD on the screen: the arrows move the
// main menu's selection, so every key changes the picture.
void window_key_to_screen(benchmark::State& state) {
    state.SetLabel(QGuiApplication::platformName().toStdString());
    for (auto _ : state) {
        host::QtPacer pacer;
        session::MemoryFiles files;
        session::Bench bench(pacer, files);
        bench.set_rate(100);  // through the splash at once
        host::MainWindow window(host::faceplate_image(), bench);
        KeyTiming timing;
        bench.add_observer(&timing);
        window.show();
        // The keys are the window's shortcuts, which act only in the active window; with no
        // window manager the window must ask for the focus itself.
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) {
            state.SkipWithError("the window never became active");
            break;
        }
        constexpr int KEYS = 200;
        int sent = 0;
        bool done = false;
        int lost = 0;
        QElapsedTimer waiting;
        waiting.start();
        std::function<void()> next = [&] {
            if (timing.key_at >= 0 && waiting.elapsed() > 500) {
                ++lost;  // a key that changed nothing on the screen
                timing.key_at = -1;
            }
            if (!timing.settled || timing.key_at >= 0) {
                QTimer::singleShot(2, &window, next);
                return;
            }
            waiting.start();
            if (sent == KEYS + 1) {
                window.findChild<QPushButton*>("Button2")->click();
                done = true;
                return;
            }
            timing.before = bench.instrument().frame;
            timing.clock.start();
            timing.key_at = 0;
            QTest::keyClick(&window,
                            sent == 0 ? Qt::Key_Return : (sent % 2 ? Qt::Key_Right : Qt::Key_Left));
            ++sent;
            QTimer::singleShot(20, &window, next);
        };
        QTimer::singleShot(200, &window, [&] {
            bench.set_rate(1);
            next();
        });
        window.switch_on();
        bench.stop_when_off = true;
        bench.run();
        std::vector<double> ms(timing.ms.begin() + 1, timing.ms.end());  // not the menu's opening
        std::sort(ms.begin(), ms.end());
        if (ms.empty()) {
            state.SkipWithError("no key reached the screen");
            break;
        }
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
        state.counters["keys"] = static_cast<double>(ms.size());
        state.counters["lost"] = lost;
    }
}
BENCHMARK(window_key_to_screen)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace kv20
