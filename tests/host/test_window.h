// The window as the program builds it, on a bench instrumented for the window's tests.
#pragma once

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/faceplate.h"
#include "host/lamp_shape.h"
#include "host/lcd_view.h"
#include "host/main_window.h"
#include "host/qt_pacer.h"

namespace kv20::host::test {

struct WindowOptions {
    // Splash frames are held for their 30 ms; without, the splash runs as fast as it can and the
    // clock jumps over it.
    bool pace_splash = true;
    // Never rest: pass after pass, as with --busy-loop.
    bool busy_loop = false;
};

// The Qt pacer, able to jump its clock over the splash.
class TestPacer : public QtPacer {
  public:
    TestPacer(WindowOptions options)
        : QtPacer(!options.busy_loop), pace_splash_(options.pace_splash) {}
    const session::Bench* bench = nullptr;

    // How often the bench waited for time or an event.
    int waits = 0;
    // How far the clock has jumped over splashes.
    std::uint64_t skipped() const { return skipped_; }

    std::uint64_t real_ms() override { return QtPacer::real_ms() + skipped_; }
    void wait(std::uint64_t deadline) override {
        ++waits;
        if (!pace_splash_ && bench != nullptr && bench->state() == PowerState::starting &&
            deadline != NO_DEADLINE) {
            const std::uint64_t now = real_ms();
            if (deadline > now) skipped_ += deadline - now;
            poll();
            return;
        }
        QtPacer::wait(deadline);
    }

  private:
    bool pace_splash_;
    std::uint64_t skipped_ = 0;
};

class TestWindow;

// The bench, counting what the instrument asks of it. A test acts between passes through the
// window's on_pump, which runs inside pump_messages as the window's handlers do.
// Where a test bench's files live: in memory, made before the bench that is handed them.
struct TestFiles {
    session::MemoryFiles files;
};

class TestBench : public TestFiles, public session::Bench {
  public:
    explicit TestBench(session::Pacer& pacer) : Bench(pacer, files) {}
    TestWindow* window = nullptr;

    int passes = 0;
    int splash_frames = 0;
    int pumps = 0;
    // Frames presented or passes begun after the window was asked to close.
    int after_close = 0;
    bool close_asked = false;
    bool last_pass_changed = true;
    int unchanged_passes = 0;
    // Stack addresses seen in the pumps that end a pass, to show no run loop nests in another.
    std::uintptr_t pass_stack_low = UINTPTR_MAX;
    std::uintptr_t pass_stack_high = 0;
    std::vector<qint64> append_times;
    QElapsedTimer clock;
    // Whether the pump now running ends a pass rather than a splash frame.
    bool pump_ends_pass = false;
    // The clock stands still from the first pass on: only the test ticks the instrument.
    bool hold_clock_after_splash = false;

    void lcd_view_hide() override {
        if (hold_clock_after_splash && !paused()) toggle_pause();
        ++passes;
        in_pass_ = true;
        if (close_asked) ++after_close;
        Bench::lcd_view_hide();
    }
    void present_lcd() override {
        if (!in_pass_) ++splash_frames;
        if (close_asked) ++after_close;
        Bench::present_lcd();
    }
    void pump_messages() override;
    void pass_ended(bool state_changed) override;
    // The simulated time of each telemetry line.
    std::vector<session::SimTime> line_times;
    void comm_append(const char* line) override {
        append_times.push_back(clock.isValid() ? clock.elapsed() : -1);
        line_times.push_back(now());
        Bench::comm_append(line);
    }

  private:
    bool in_pass_ = false;
};

struct TestRig {
    explicit TestRig(WindowOptions options) : rig_pacer(options), rig_bench(rig_pacer) {
        rig_pacer.bench = &rig_bench;
    }
    TestPacer rig_pacer;
    TestBench rig_bench;
};

class TestWindow : private TestRig, public MainWindow {
  public:
    // As the program runs: resting after a pass that changed nothing. The splash is not held,
    // unless a test of pacing says so; tests that step the instrument pass by pass ask for the
    // never-waiting loop.
    explicit TestWindow(WindowOptions options = {.pace_splash = false, .busy_loop = false})
        : TestRig(options), MainWindow(faceplate_image(), rig_bench) {
        rig_bench.window = this;
    }

    std::function<void(TestWindow&)> on_pump;
    // Runs after every pass that changed nothing, before the pump that may then wait: where a
    // test of the resting window acts, as it would between passes in a window that never waits.
    std::function<void(TestWindow&)> on_settled;

    TestBench& test_bench() { return rig_bench; }
    TestPacer& test_pacer() { return rig_pacer; }
    int& passes = rig_bench.passes;
    int& splash_frames = rig_bench.splash_frames;
    int& pumps = rig_bench.pumps;
    int& after_close = rig_bench.after_close;
    bool& close_asked = rig_bench.close_asked;
    bool& last_pass_changed = rig_bench.last_pass_changed;
    int& unchanged_passes = rig_bench.unchanged_passes;
    std::uintptr_t& pass_stack_low = rig_bench.pass_stack_low;
    std::uintptr_t& pass_stack_high = rig_bench.pass_stack_high;
    std::vector<qint64>& append_times = rig_bench.append_times;
    QElapsedTimer& clock = rig_bench.clock;
    bool& pump_ends_pass = rig_bench.pump_ends_pass;

    template <typename T>
    T* control(const char* name) {
        return findChild<T*>(QString::fromLatin1(name));
    }

    void press(const char* name) { QTest::mouseClick(control<QWidget>(name), Qt::LeftButton); }
    // "ON": while off, the whole power cycle runs before this returns, as it did when the
    // window's handler ran it; while on, the running cycle starts afresh.
    void press_on() {
        if (running()) return press("Button1");
        press("Button1");
        run_until_off();
    }
    // Runs the bench until the instrument is off and nothing asks it on.
    void run_until_off() {
        rig_bench.stop_when_off = true;
        rig_bench.run();
    }
    // While off: runs the bench until every input given so far has acted.
    void run_until_given() {
        rig_bench.stop_when_off = false;
        rig_bench.stop_when_played = true;
        rig_bench.run();
        rig_bench.stop_when_played = false;
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        rig_bench.close_asked = true;
        MainWindow::closeEvent(event);
    }
};

inline void TestBench::pump_messages() {
    ++pumps;
    pump_ends_pass = in_pass_;
    in_pass_ = false;
    if (pump_ends_pass) {
        const char marker = 0;
        const auto at = reinterpret_cast<std::uintptr_t>(&marker);
        pass_stack_low = std::min(pass_stack_low, at);
        pass_stack_high = std::max(pass_stack_high, at);
    }
    Bench::pump_messages();
    if (window != nullptr && window->on_pump) window->on_pump(*window);
}

inline void TestBench::pass_ended(bool state_changed) {
    last_pass_changed = state_changed;
    if (!state_changed) ++unchanged_passes;
    Bench::pass_ended(state_changed);
    if (!state_changed && window != nullptr && window->on_settled) window->on_settled(*window);
}

inline QColor pixel_of(QWidget* widget, QPoint at) {
    return widget->grab().toImage().pixelColor(at);
}

inline QColor lamp_colour(TestWindow& window) {
    return pixel_of(window.control<QWidget>("Shape1"), {12, 12});
}

}  // namespace kv20::host::test
