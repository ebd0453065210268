// The window at rest: it waits while nothing can change, yet answers every input at once and
// shows exactly what a window that never waits shows. Also its keys, focus, status bar, the LCD
// at any scaling, and the command line.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "core/power.h"
#include "host/command_line.h"
#include "host/sensor_slider.h"
#include "host/window_hints.h"
#include "host_tests.h"
#include "lcd/text.h"
#include "program_answer.h"
#include "test_window.h"

namespace kv20::host::test {

namespace {

constexpr WindowOptions RESTING = {.pace_splash = false, .busy_loop = false};

// Drives a window with a tick of its own while the bench's clock stands still, so two windows see
// the same inputs at the same ticks: each scripted input is given once the instrument has settled
// after its tick.
struct Drive {
    QStringList lines;
    std::vector<LcdFrame> frames;  // every different frame presented, in order
    int passes = 0;
    int ticks = 0;
};

Drive drive(bool busy) {
    TestWindow window({.pace_splash = false, .busy_loop = busy});
    window.test_bench().hold_clock_after_splash = true;
    Drive seen;
    int ticks = 0;
    bool tick_coming = false;
    window.on_pump = [&](TestWindow& w) {
        const Instrument& in = w.instrument();
        if (w.passes > 0 && (seen.frames.empty() || !(seen.frames.back() == in.frame))) {
            seen.frames.push_back(in.frame);
        }
    };
    // Each tick comes once the instrument has settled after the one before and after the inputs
    // of its own turn, as a 100 ms tick does in a window whose passes take microseconds.
    window.on_settled = [&](TestWindow& w) {
        if (tick_coming) return;
        switch (ticks) {
            case 5:
                w.control<QSlider>("TrackBar1")->setValue(1500);  // about 150 mph: high alarm
                break;
            case 31:
                w.press("Button4");  // acknowledges the alarm
                break;
            case 45:
                w.press("Image5");  // the main menu
                break;
            case 52:
                w.press("Button4");
                break;
            case 60:
                w.press("CheckBox2");
                break;
            case 66:
                w.control<QSlider>("TrackBar1")->setValue(300);
                break;
            case 80:
                w.press("Image3");
                break;
            case 120:
                w.press("Button2");
                return;
            default:
                break;
        }
        tick_coming = true;
        QTimer::singleShot(1, &w, [&] {
            tick_coming = false;
            ++ticks;
            tick_100ms(w.instrument());
        });
    };
    window.press_on();
    seen.lines = window.control<QPlainTextEdit>("Memo1")->toPlainText().split('\n');
    seen.passes = window.passes;
    seen.ticks = ticks;
    return seen;
}

// What the screen really shows of the LCD view: the platform's copy of the window, not a fresh
// paint of the widget.
QImage lcd_on_screen(TestWindow& window) {
    QWidget* view = window.control<QWidget>("Image1");
    const QPoint at = view->mapTo(&window, QPoint(0, 0));
    return window.screen()
        ->grabWindow(window.winId(), at.x(), at.y(), LCD_VIEW_WIDTH, LCD_VIEW_HEIGHT)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage frame_as_view(const LcdFrame& frame) {
    QImage image(LCD_VIEW_WIDTH, LCD_VIEW_HEIGHT, QImage::Format_RGB32);
    image.fill(LCD_PANEL_RGB);
    for (int y = 0; y < 2 * LCD_HEIGHT; ++y) {
        for (int x = 0; x < 2 * LCD_WIDTH; ++x) {
            const bool set =
                lcd_test(frame, static_cast<std::uint8_t>(x / 2), static_cast<std::uint8_t>(y / 2));
            image.setPixel(x, y, set ? LCD_SET_RGB : LCD_CLEAR_RGB);
        }
    }
    return image;
}

QString status_text(TestWindow& window) {
    return window.control<QStatusBar>("StatusBar1")
        ->findChild<QLabel*>(QStringLiteral("PowerField"))
        ->text();
}

}  // namespace

class WindowRestTest : public QObject {
    Q_OBJECT

  private slots:
    void resting_shows_what_the_busy_loop_shows_with_few_passes();
    void a_key_is_on_screen_without_waiting_for_a_tick();
    void every_input_wakes_the_resting_window_data();
    void every_input_wakes_the_resting_window();
    void close_while_resting_ends_at_once();
    void pc_keys_turn_and_push_the_knob_data();
    void pc_keys_turn_and_push_the_knob();
    void focused_slider_keeps_its_keys();
    void a_click_leaves_no_button_for_space_to_press();
    void slider_steps_suit_its_range();
    void status_bar_says_off_starting_on();
    void lcd_blocks_are_whole_device_pixels_data();
    void lcd_blocks_are_whole_device_pixels();
    void fixed_size_offers_no_resize();
    void command_line_data();
    void command_line();
    void help_lists_every_option_of_the_table();
    void program_refuses_a_bad_option_before_any_window_data();
    void program_refuses_a_bad_option_before_any_window();
};

// The same inputs at the same ticks give the same lines and the same frames in the same order,
// whether the window rests between events or never waits; resting costs a handful of passes a
// tick where the busy loop runs thousands.
void WindowRestTest::resting_shows_what_the_busy_loop_shows_with_few_passes() {
    const Drive busy = drive(true);
    const Drive rest = drive(false);
    QCOMPARE(rest.ticks, busy.ticks);
    QVERIFY(rest.lines.size() >= 10);
    QCOMPARE(rest.lines, busy.lines);
    QCOMPARE(rest.frames.size(), busy.frames.size());
    QVERIFY(rest.frames == busy.frames);
    QVERIFY2(rest.passes <= 5 * rest.ticks,
             qPrintable(QStringLiteral("%1 passes in %2 ticks").arg(rest.passes).arg(rest.ticks)));
    QVERIFY(busy.passes > rest.passes);
}

void WindowRestTest::a_key_is_on_screen_without_waiting_for_a_tick() {
    TestWindow window(RESTING);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.test_bench().hold_clock_after_splash = true;
    int ticks_at_key = -1;
    LcdFrame before{};
    QImage on_screen;
    LcdFrame after{};
    window.on_settled = [&](TestWindow& w) {
        if (ticks_at_key < 0) {
            before = w.instrument().frame;
            ticks_at_key = w.instrument().second_divider;
            // From the event queue, as a real key arrives, while the window rests.
            QTimer::singleShot(0, &w, [&w] { QTest::keyClick(&w, Qt::Key_Right); });
            return;
        }
        if (w.instrument().frame == before) return;
        on_screen = lcd_on_screen(w);
        after = w.instrument().frame;
        QCOMPARE(int{w.instrument().second_divider}, ticks_at_key);  // no tick came
        w.press("Button2");
    };
    QTimer::singleShot(3000, &window, [&] { window.press("Button2"); });  // never hang
    window.press_on();
    QVERIFY(!(after == before));
    QCOMPARE(on_screen, frame_as_view(after));
}

void WindowRestTest::every_input_wakes_the_resting_window_data() {
    QTest::addColumn<QString>("input");
    for (const char* input : {"tick", "Button3", "Button4", "Image3", "Image5", "Image6", "slider",
                              "Calibrate", "KeyFast", "F1", "Return", "Left", "wheel", "OFF"}) {
        QTest::newRow(input) << QString::fromLatin1(input);
    }
}

// With the clock standing still, the window rests on the main screen; each input, arriving from the
// event queue, is acted on at once: a key is consumed, a switch is read, "OFF" ends the loop.
void WindowRestTest::every_input_wakes_the_resting_window() {
    QFETCH(QString, input);
    TestWindow window(RESTING);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.test_bench().hold_clock_after_splash = true;
    Instrument& in = window.instrument();
    int passes_at_input = -1;
    int passes_before = -1;
    bool acted = false;
    auto give = [&] {
        passes_at_input = window.passes;
        if (input == "tick") {
            tick_100ms(in);
        } else if (input == "slider") {
            window.control<QSlider>("TrackBar1")->setValue(2000);
        } else if (input == "Calibrate" || input == "KeyFast") {
            window.press(input == "Calibrate" ? "CheckBox2" : "CheckBox3");
        } else if (input == "F1") {
            QTest::keyClick(&window, Qt::Key_F1);
        } else if (input == "Return") {
            QTest::keyClick(&window, Qt::Key_Return);
        } else if (input == "Left") {
            QTest::keyClick(&window, Qt::Key_Left);
        } else if (input == "wheel") {
            QWidget* knob = window.control<QWidget>("Image5");
            QWheelEvent wheel(QPointF(24, 24), knob->mapToGlobal(QPointF(24, 24)), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(knob, &wheel);
        } else {
            window.press(input == "OFF" ? "Button2" : input.toLatin1().constData());
        }
    };
    // What the input must have done by the time the window rests again.
    auto done = [&] {
        if (input == "tick") return window.passes > passes_at_input;
        if (input == "slider") return in.adc_input == 2000 && window.passes > passes_at_input;
        if (input == "Calibrate") return in.factory_mode == 1;
        if (input == "KeyFast") return in.edit_step == 10;
        return in.pending_key == KEY_NONE && window.passes > passes_at_input;
    };
    window.on_settled = [&](TestWindow& w) {
        if (passes_at_input < 0 && passes_before < 0) {
            passes_before = w.passes;
            QTimer::singleShot(100, &w, give);
        } else if (passes_at_input >= 0 && !acted && done()) {
            acted = true;
            w.press("Button2");
        }
    };
    bool hung = false;
    QTimer::singleShot(3000, &window, [&] {  // never hang
        hung = true;
        window.press("Button2");
    });
    window.press_on();
    // Resting, the window ran a pass or two in the 100 ms before the input, not thousands.
    QVERIFY2(
        passes_at_input - passes_before <= 3,
        qPrintable(QStringLiteral("%1 passes while resting").arg(passes_at_input - passes_before)));
    QVERIFY(!hung);
    if (input != "OFF") QVERIFY(acted);
    QVERIFY(!window.running());
}

void WindowRestTest::close_while_resting_ends_at_once() {
    TestWindow window(RESTING);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.test_bench().hold_clock_after_splash = true;
    window.on_settled = [](TestWindow& w) {
        if (!w.close_asked) {
            QTimer::singleShot(20, &w, &QWidget::close);
        }
    };
    bool hung = false;
    QTimer::singleShot(3000, &window, [&] {  // never hang
        hung = true;
        window.press("Button2");
    });
    window.press_on();
    QVERIFY(!hung);
    QVERIFY(window.close_asked);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.after_close, 0);
}

void WindowRestTest::pc_keys_turn_and_push_the_knob_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("posted");
    QTest::newRow("Return") << int{Qt::Key_Return} << "" << int{KEY_PUSH};
    QTest::newRow("Enter") << int{Qt::Key_Enter} << "" << int{KEY_PUSH};
    QTest::newRow("Right") << int{Qt::Key_Right} << "" << int{KEY_CW};
    QTest::newRow("Left") << int{Qt::Key_Left} << "" << int{KEY_CCW};
    QTest::newRow("F1") << int{Qt::Key_F1} << "" << int{KEY_F1};
    QTest::newRow("F2") << int{Qt::Key_F2} << "" << int{KEY_F2};
    QTest::newRow("Right in the pane") << int{Qt::Key_Right} << "Memo1" << int{KEY_CW};
    QTest::newRow("Return on ON") << int{Qt::Key_Return} << "Button1" << int{KEY_PUSH};
    QTest::newRow("Return on the slider") << int{Qt::Key_Return} << "TrackBar1" << int{KEY_PUSH};
    QTest::newRow("Left on a check box") << int{Qt::Key_Left} << "CheckBox3" << int{KEY_CCW};
}

void WindowRestTest::pc_keys_turn_and_push_the_knob() {
    QFETCH(int, key);
    QFETCH(QString, focus);
    QFETCH(int, posted);
    TestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget* target = focus.isEmpty() ? &window : window.findChild<QWidget*>(focus);
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    QCOMPARE(int{window.instrument().pending_key}, posted);
    QVERIFY(!window.running());  // Return on "ON" pushes the knob, it does not switch on
}

void WindowRestTest::focused_slider_keeps_its_keys() {
    TestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* slider = window.control<QSlider>("TrackBar1");
    window.control<QWidget>("CheckBox3")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), slider);
    const int start = slider->value();
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Left);
    QCOMPARE(slider->value(), start + 1);
    QCOMPARE(window.instrument().pending_key, KEY_NONE);
}

void WindowRestTest::a_click_leaves_no_button_for_space_to_press() {
    TestWindow window(RESTING);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // At start the keyboard is the window's: Space presses nothing.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!window.running());
    QCOMPARE(window.passes, 0);
    bool focus_on_a_button = true;
    bool spaced = false;
    window.on_settled = [&](TestWindow& w) {
        if (!spaced) {
            spaced = true;
            focus_on_a_button = qobject_cast<QPushButton*>(QApplication::focusWidget()) != nullptr;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QTimer::singleShot(100, &w, [&w] { w.press("Button2"); });
        }
    };
    window.press_on();
    QVERIFY(!focus_on_a_button);
    QCOMPARE(window.splash_frames, 80);  // Space did not switch it on afresh
    for (const char* name : {"Button1", "Button2", "Button3", "Button4", "TrackBar1"}) {
        QCOMPARE(window.control<QWidget>(name)->focusPolicy(), Qt::TabFocus);
    }
}

void WindowRestTest::slider_steps_suit_its_range() {
    TestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* slider = window.control<QSlider>("TrackBar1");
    slider->setValue(1000);
    slider->setFocus(Qt::TabFocusReason);
    QTest::keyClick(slider, Qt::Key_PageUp);
    QCOMPARE(slider->value(), 1064);
    QWheelEvent wheel(QPointF(100, 16), slider->mapToGlobal(QPointF(100, 16)), QPoint(),
                      QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
    QCOMPARE(slider->value(), 1096);
    QCOMPARE(window.instrument().adc_input, 1096u);
    // The caption and the widest number end before the slider's groove begins.
    slider->setValue(4096);
    const QRect groove = static_cast<SensorSlider*>(slider)->groove();
    const int groove_left = slider->mapTo(&window, groove.topLeft()).x();
    auto* caption = window.control<QLabel>("Label1");
    auto* number = window.control<QLabel>("Label13");
    const int text_end = number->x() + number->fontMetrics().horizontalAdvance(number->text());
    QVERIFY2(text_end < groove_left,
             qPrintable(QStringLiteral("%1 %2").arg(text_end).arg(groove_left)));
    QVERIFY(caption->x() + caption->fontMetrics().horizontalAdvance(caption->text()) < number->x());
}

void WindowRestTest::status_bar_says_off_starting_on() {
    TestWindow window({.pace_splash = false, .busy_loop = true});
    QCOMPARE(status_text(window), QStringLiteral("Off"));
    QString in_splash;
    QString running;
    window.on_pump = [&](TestWindow& w) {
        if (w.passes == 0 && in_splash.isEmpty()) in_splash = status_text(w);
        if (w.passes == 3) {
            running = status_text(w);
            w.press("Button2");
        }
    };
    window.press_on();
    QCOMPARE(in_splash, QStringLiteral("Starting"));
    QCOMPARE(running, QStringLiteral("On"));
    QCOMPARE(status_text(window), QStringLiteral("Off"));
}

void WindowRestTest::lcd_blocks_are_whole_device_pixels_data() {
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("block");
    QTest::newRow("1") << 1.0 << 2;
    QTest::newRow("1.25") << 1.25 << 2;
    QTest::newRow("1.5") << 1.5 << 3;
    QTest::newRow("1.75") << 1.75 << 3;
    QTest::newRow("2") << 2.0 << 4;
}

// Every frame pixel comes out as a square of block x block device pixels of one colour, and the
// squares tile the picture without gaps or seams.
void WindowRestTest::lcd_blocks_are_whole_device_pixels() {
    QFETCH(double, ratio);
    QFETCH(int, block);
    QCOMPARE(lcd_block_size(ratio), block);
    TestWindow window;
    Instrument& in = window.instrument();
    for (int i = 0; i < LCD_BYTES; ++i) in.frame.bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    window.test_bench().present_lcd();
    auto* view = window.control<QWidget>("Image1");
    QImage image(QSize(LCD_VIEW_WIDTH, LCD_VIEW_HEIGHT) * ratio + QSize(1, 1),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    view->render(&image);
    // Find the frame's top-left block: the first pixel that is set or clear colour.
    int x0 = -1, y0 = -1;
    for (int y = 0; y < image.height() && y0 < 0; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (c == LCD_SET_RGB || c == LCD_CLEAR_RGB) {
                // The glass around the frame is clear colour too; the frame starts where the
                // first row's first set-or-clear run lines up with frame pixel (0, 0).
                x0 = x;
                y0 = y;
                break;
            }
        }
    }
    QVERIFY(x0 >= 0);
    // The glass is clear colour; the frame is centred on it.
    const int glass_w = qRound(2 * LCD_WIDTH * ratio);
    const int glass_h = qRound(2 * LCD_HEIGHT * ratio);
    x0 += (glass_w - block * LCD_WIDTH) / 2;
    y0 += (glass_h - block * LCD_HEIGHT) / 2;
    int wrong = 0;
    for (int fy = 0; fy < LCD_HEIGHT; ++fy) {
        for (int fx = 0; fx < LCD_WIDTH; ++fx) {
            const QRgb want =
                lcd_test(in.frame, static_cast<std::uint8_t>(fx), static_cast<std::uint8_t>(fy))
                    ? LCD_SET_RGB
                    : LCD_CLEAR_RGB;
            for (int dy = 0; dy < block; ++dy) {
                for (int dx = 0; dx < block; ++dx) {
                    if (image.pixel(x0 + fx * block + dx, y0 + fy * block + dy) != want) ++wrong;
                }
            }
        }
    }
    if (wrong != 0) image.save(QStringLiteral("/tmp/lcd_%1.png").arg(ratio));
    QCOMPARE(wrong, 0);
}

void WindowRestTest::fixed_size_offers_no_resize() {
    const auto hints = fixed_window_motif_hints();
    constexpr std::uint32_t FUNC_RESIZE = 2, FUNC_MAXIMIZE = 16, FUNC_CLOSE = 32;
    constexpr std::uint32_t DECOR_RESIZEH = 4, DECOR_MAXIMIZE = 64;
    QCOMPARE(hints[0], 3u);  // functions and decorations are both given
    QCOMPARE(hints[1] & (FUNC_RESIZE | FUNC_MAXIMIZE), 0u);
    QVERIFY((hints[1] & FUNC_CLOSE) != 0);
    QCOMPARE(hints[2] & (DECOR_RESIZEH | DECOR_MAXIMIZE), 0u);
    TestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowHandle()->minimumSize(), window.windowHandle()->maximumSize());
}

void WindowRestTest::command_line_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("done");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("busy");
    QTest::newRow("nothing") << QStringList{} << false << 0 << "" << false << false;
    QTest::newRow("--on") << QStringList{"--on"} << false << 0 << "" << true << false;
    QTest::newRow("--busy-loop") << QStringList{"--busy-loop", "--on"} << false << 0 << "" << true
                                 << true;
    QTest::newRow("--help") << QStringList{"--help"} << true << 0 << "--busy-loop" << false
                            << false;
    QTest::newRow("-h") << QStringList{"-h"} << true << 0 << "Return, Enter" << false << false;
    QTest::newRow("--version") << QStringList{"--version"} << true << 0 << "kv20 1." << false
                               << false;
    QTest::newRow("unknown") << QStringList{"--fast"} << true << 2 << "'fast'" << false << false;
    QTest::newRow("stray word") << QStringList{"on"} << true << 2 << "'on'" << false << false;
    QTest::newRow("value for a flag")
        << QStringList{"--on=yes"} << true << 2 << "on" << false << false;
}

void WindowRestTest::command_line() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, done);
    QFETCH(int, code);
    QFETCH(QString, says);
    QFETCH(bool, on);
    QFETCH(bool, busy);
    arguments.prepend(QStringLiteral("kv20"));
    const ProgramAnswer result = answer_to(arguments);
    QCOMPARE(result.done, done);
    QCOMPARE(result.exit_code, code);
    QVERIFY2(result.message.contains(says), qPrintable(result.message));
    if (code == 2) {
        QCOMPARE(result.message.count('\n'), 1);  // one line, with the hint
        QVERIFY(result.message.contains(QStringLiteral("--help")));
    }
    QCOMPARE(result.options.switch_on, on);
    QCOMPARE(result.options.busy_loop, busy);
}

// The table of options is what --help (and the manual page made from it) lists: each option with
// its value's name and its whole help, and the parser takes each one.
void WindowRestTest::help_lists_every_option_of_the_table() {
    const ProgramAnswer help = answer_to({QStringLiteral("kv20"), QStringLiteral("--help")});
    QVERIFY(help.done);
    const QString said = help.message.simplified();
    QVERIFY(command_line_options().size() >= 14);
    // The README's tables name every option too, so a new row is documented there as well.
    QFile readme(QStringLiteral(KV20_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString documented = QString::fromUtf8(readme.readAll());
    for (const OptionRow& row : command_line_options()) {
        QString option = QStringLiteral("--") + QString::fromLatin1(row.name);
        if (row.value != nullptr)
            option += QStringLiteral(" <%1>").arg(QString::fromLatin1(row.value));
        QVERIFY2(said.contains(option), qPrintable(option));
        const QRegularExpression in_readme(
            QStringLiteral("`--%1\\b").arg(QString::fromLatin1(row.name)));
        QVERIFY2(documented.contains(in_readme), row.name);
        QVERIFY2(said.contains(QString::fromLatin1(row.help).simplified()), row.help);
        // Known to the parser: an unknown option would be a mistake.
        const ProgramAnswer taken =
            answer_to({QStringLiteral("kv20"),
                       QStringLiteral("--") + QString::fromLatin1(row.name) +
                           (row.value != nullptr ? QStringLiteral("=x") : QString())});
        QVERIFY2(!taken.message.contains(QStringLiteral("Unknown option")),
                 qPrintable(taken.message));
    }
}

void WindowRestTest::program_refuses_a_bad_option_before_any_window_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("to_stdout");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << true;
    QTest::newRow("--version") << QStringList{"--version"} << 0 << true;
    QTest::newRow("bad option") << QStringList{"--no-such-thing"} << 2 << false;
}

// The program itself, without any display: help, version and a mistake never need a window.
void WindowRestTest::program_refuses_a_bad_option_before_any_window() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(bool, to_stdout);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no platform at all, opening a window would abort the program.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KV20_BINARY), arguments);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), code);
    const QByteArray out = program.readAllStandardOutput();
    const QByteArray err = program.readAllStandardError();
    QCOMPARE(out.isEmpty(), !to_stdout);
    QCOMPARE(err.isEmpty(), to_stdout);
    if (code == 2) {
        QCOMPARE(err.count('\n'), 1);
        QVERIFY(err.contains("no-such-thing"));
    }
}

int run_window_rest_tests(int argc, char** argv) {
    WindowRestTest suite;
    return QTest::qExec(&suite, argc, argv);
}

}  // namespace kv20::host::test

#include "window_rest_test.moc"
