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

// "ON", five seconds of passes of the never-waiting loop, "OFF"; every pass calls a backlight
// hook, which counts them.
void window_passes_per_second(benchmark::State& state) {
    state.SetLabel(QGuiApplication::platformName().toStdString());
    for (auto _ : state) {
        host::MainWindow window(host::faceplate_decode(host::faceplate_jpeg()),
                                {.pace_splash = false, .busy_loop = true});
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

// A window that notes when the first changed frame after a key has been handed to the screen.
class KeyTimingWindow : public host::MainWindow {
  public:
    KeyTimingWindow()
        : MainWindow(host::faceplate_decode(host::faceplate_jpeg()), {.pace_splash = false}) {}
    QElapsedTimer clock;
    qint64 key_at = -1;
    std::vector<double> ms;
    bool settled = false;
    LcdFrame before{};

    void pass_ended(bool state_changed) override {
        settled = !state_changed;
        MainWindow::pass_ended(state_changed);
    }
    void lcd_view_show() override {
        MainWindow::lcd_view_show();
        if (key_at >= 0 && !(instrument().frame == before)) {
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
        KeyTimingWindow window;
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
            if (window.key_at >= 0 && waiting.elapsed() > 500) {
                ++lost;  // a key that changed nothing on the screen
                window.key_at = -1;
            }
            if (!window.settled || window.key_at >= 0) {
                QTimer::singleShot(2, &window, next);
                return;
            }
            waiting.start();
            if (sent == KEYS + 1) {
                window.findChild<QPushButton*>("Button2")->click();
                done = true;
                return;
            }
            window.before = window.instrument().frame;
            window.clock.start();
            window.key_at = 0;
            QTest::keyClick(&window,
                            sent == 0 ? Qt::Key_Return : (sent % 2 ? Qt::Key_Right : Qt::Key_Left));
            ++sent;
            QTimer::singleShot(20, &window, next);
        };
        QTimer::singleShot(0, &window, [&] { window.switch_on(); });
        QTimer::singleShot(200, &window, next);
        while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        std::vector<double> ms(window.ms.begin() + 1, window.ms.end());  // not the menu's opening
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
