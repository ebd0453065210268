// The window as the program builds it, instrumented for the window's tests.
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

namespace kv20::host::test {

// The window as the program builds it, counting what the instrument asks of it. A test acts
// between passes through on_pump, which runs inside pump_messages as the window's handlers do.
class TestWindow : public MainWindow {
  public:
    // Most tests step the instrument pass by pass from on_pump, so by default the window never
    // rests; the tests of resting say so.
    explicit TestWindow(WindowOptions options = {.pace_splash = false, .busy_loop = true})
        : MainWindow(faceplate_decode(faceplate_jpeg()), options) {}

    std::function<void(TestWindow&)> on_pump;

    int passes = 0;
    int splash_frames = 0;
    int pumps = 0;
    // Frames presented or passes begun after the window was asked to close.
    int after_close = 0;
    bool close_asked = false;
    // Whether the LCD view was off the screen while a pass drew, and on it at every pump.
    bool view_hidden_in_every_pass = true;
    bool view_shown_at_every_pump = true;
    // The view itself never leaves the screen, so its hover and tooltip survive the passes.
    bool view_left_the_screen = false;
    // Whether the last pass changed the instrument's state, and how many passes changed nothing.
    bool last_pass_changed = true;
    int unchanged_passes = 0;
    // Stack addresses seen in the pumps that end a pass, to show no run loop nests in another.
    std::uintptr_t pass_stack_low = UINTPTR_MAX;
    std::uintptr_t pass_stack_high = 0;
    std::vector<qint64> append_times;
    QElapsedTimer clock;

    template <typename T>
    T* control(const char* name) {
        return findChild<T*>(QString::fromLatin1(name));
    }
    // Whether the pump now running ends a pass rather than a splash frame.
    bool pump_ends_pass = false;

    void lcd_view_hide() override {
        ++passes;
        in_pass_ = true;
        if (close_asked) ++after_close;
        MainWindow::lcd_view_hide();
    }
    void present_lcd() override {
        if (in_pass_) {
            if (!control<LcdView>("Image1")->held()) view_hidden_in_every_pass = false;
        } else {
            ++splash_frames;
        }
        if (close_asked) ++after_close;
        MainWindow::present_lcd();
    }
    void pump_messages() override {
        ++pumps;
        if (control<LcdView>("Image1")->held()) view_shown_at_every_pump = false;
        if (!control<QWidget>("Image1")->isVisible()) view_left_the_screen = true;
        pump_ends_pass = in_pass_;
        in_pass_ = false;
        if (pump_ends_pass) {
            const char marker = 0;
            const auto at = reinterpret_cast<std::uintptr_t>(&marker);
            pass_stack_low = std::min(pass_stack_low, at);
            pass_stack_high = std::max(pass_stack_high, at);
        }
        MainWindow::pump_messages();
        if (on_pump) on_pump(*this);
    }
    // Runs after every pass that changed nothing, before the pump that may then wait: where a
    // test of the resting window acts, as it would between passes in a window that never waits.
    std::function<void(TestWindow&)> on_settled;

    void pass_ended(bool state_changed) override {
        last_pass_changed = state_changed;
        if (!state_changed) ++unchanged_passes;
        MainWindow::pass_ended(state_changed);
        if (!state_changed && on_settled) on_settled(*this);
    }
    void comm_append(const char* line) override {
        append_times.push_back(clock.isValid() ? clock.elapsed() : -1);
        MainWindow::comm_append(line);
    }

    void press(const char* name) { QTest::mouseClick(control<QWidget>(name), Qt::LeftButton); }
    void press_on() { press("Button1"); }

  protected:
    void closeEvent(QCloseEvent* event) override {
        close_asked = true;
        MainWindow::closeEvent(event);
    }

  private:
    bool in_pass_ = false;
};

inline QColor pixel_of(QWidget* widget, QPoint at) {
    return widget->grab().toImage().pixelColor(at);
}

inline QColor lamp_colour(TestWindow& window) {
    return pixel_of(window.control<QWidget>("Shape1"), {12, 12});
}

}  // namespace kv20::host::test
