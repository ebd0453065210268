/*
 * Exercises the host's main window from the outside: its layout, its controls, its lamp, its LCD
 * view and its run loop. Every test builds its own TestWindow and finds controls by object name,
 * then reads the result from the widgets, the Instrument or the bench. Tests of a running
 * instrument first put a callback in on_pump and then call press_on, which returns only when the
 * run has ended, so the callback must itself press "OFF" (Button2) or close the window. The
 * callback tells splash from passes by the passes counter and pump_ends_pass. Fonts, the
 * application icon and the clipboard are shared by the whole process and outlive a single test.
 */
#include "host/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdint>
#include <functional>

#include "host/faceplate.h"
#include "host/lamp_shape.h"
#include "host/lcd_view.h"
#include "host_tests.h"
#include "lcd/frame.h"
#include "test_window.h"

namespace kv20::host::test {

// Qt Test finds the tests through the meta-object: it calls the private slots in the order
// declared here, and a slot ending in _data fills the table for the slot of the same name, which
// then runs once per row. Because the class is declared in a source file, the .moc include at the
// end is needed for its meta-object code to be compiled in.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void window_is_fixed_titled_and_centred();
    void icon_comes_with_the_first_frame_and_is_the_applications();
    void controls_stand_where_the_form_puts_them_data();
    void controls_stand_where_the_form_puts_them();
    void controls_start_as_the_form_sets_them();
    void tab_order_follows_the_form();
    void controls_post_their_keys_data();
    void controls_post_their_keys();
    void pc_keys_press_f1_and_f2();
    void wheel_over_the_knob_turns_it_data();
    void wheel_over_the_knob_turns_it();
    void two_f1_clicks_between_passes_are_both_served();
    void slider_sets_the_sensor_and_on_resets_only_the_sensor();
    void switches_reach_the_instrument_data();
    void switches_reach_the_instrument();
    void lamp_is_red_until_the_first_pass_then_follows_the_alarm();
    void frame_pixels_land_on_their_2x2_blocks_data();
    void frame_pixels_land_on_their_2x2_blocks();
    void view_repaints_only_a_changed_frame();
    void one_telemetry_line_a_second_while_running();
    void communications_pane_keeps_every_line_and_can_be_copied();
    void on_pressed_1000_times_while_running_leaves_one_run_loop();
    void close_ends_the_instrument_before_the_window_data();
    void close_ends_the_instrument_before_the_window();
    void close_during_a_held_splash_frame_ends_the_hold();
    void splash_frames_are_held_30_ms_and_passes_not_at_all();
};

void MainWindowTest::window_is_fixed_titled_and_centred() {
    // Taken before the window exists, so the comparison below shows whether building the window
    // changed the application's font.
    const QFont toolkit_font = QApplication::font();
    TestWindow window;
    // The window's narrow face is its own: dialogs keep the toolkit's, and the lines in the
    // communications pane are written in the window's.
    QCOMPARE(QApplication::font(), toolkit_font);
    const auto* pane = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    QVERIFY(pane != nullptr);
    QCOMPARE(pane->document()->defaultFont().pixelSize(), 11);
    QCOMPARE(pane->document()->defaultFont().stretch(), 90);
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvantis Tarsilo KV-20"));
    QCOMPARE(window.size(), QSize(621, 404));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.font().pixelSize(), 11);
    QVERIFY(window.autoFillBackground());
    QCOMPARE(window.backgroundRole(), QPalette::Button);
    const QPoint screen_centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // An even length such as the height of 404 has no middle pixel, so integer centres may round
    // apart. manhattanLength adds both offsets, so in all one pixel on one axis is allowed.
    QVERIFY((window.geometry().center() - screen_centre).manhattanLength() <= 1);
}

// The window asks for no icon until it has been painted once; then the application gets the one
// icon that the window and every dialog show.
void MainWindowTest::icon_comes_with_the_first_frame_and_is_the_applications() {
    // The application's icon outlives a window, and a widget without an icon of its own reports
    // the application's. Without this reset, an icon set by an earlier window would make the first
    // check fail.
    QApplication::setWindowIcon(QIcon());
    TestWindow window;
    QVERIFY(window.windowIcon().isNull());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The icon may arrive a little after the window is exposed, so this check keeps running the
    // event loop until it holds or times out.
    QTRY_VERIFY(!QApplication::windowIcon().isNull());
    QVERIFY(!window.windowIcon().isNull());
    // Equal cache keys mean that both are the same icon data, not two icons that look alike.
    QCOMPARE(window.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    QCOMPARE(window.windowIcon().availableSizes().size(), 7);
    // QIcon gives a smaller pixmap rather than scaling one up, so an exact 48 by 48 shows that the
    // set holds a picture at least that large.
    QCOMPARE(window.windowIcon().pixmap(48).size(), QSize(48, 48));
}

void MainWindowTest::controls_stand_where_the_form_puts_them_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("tip");
    // The widget's name serves as the row's tag too, so a failure names the control. An empty
    // parent stands for the window itself, and places are relative to the parent: Image1 at 1,1 in
    // Panel1 at 40,92 appears at 41,93 in the window.
    auto row = [](const char* name, const char* parent, QRect place, const char* caption,
                  bool tip) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << place
                            << QString::fromLatin1(caption) << tip;
    };
    row("Image2", "", {0, 0, 310, 310}, "", false);
    row("Shape1", "", {143, 17, 24, 24}, "", true);
    row("Panel1", "", {40, 92, 231, 135}, "", false);
    // One pixel of Panel1 shows on every side: 231 - 2 = 229 wide and 135 - 2 = 133 high.
    row("Image1", "Panel1", {1, 1, 229, 133}, "", true);
    row("Image3", "", {65, 235, 49, 49}, "", true);
    row("Image5", "", {130, 247, 49, 49}, "", true);
    row("Image6", "", {197, 236, 49, 49}, "", true);
    // The button begins one pixel outside the window's left edge. Places are compared exactly, so
    // moving it to 0 fails the row.
    row("Button4", "", {-1, 286, 65, 25}, "Clockwise", true);
    row("Button3", "", {236, 286, 75, 25}, "AntiClockwise", true);
    row("Button1", "", {24, 328, 129, 49}, "ON", true);
    row("Button2", "", {176, 328, 137, 49}, "OFF", true);
    row("Label1", "", {344, 16, 43, 13}, "AirSpeed", true);
    row("Label13", "", {392, 16, 6, 13}, "0", true);
    row("TrackBar1", "", {416, 8, 201, 33}, "", true);
    row("CheckBox2", "", {360, 48, 97, 17}, "Calibrate", true);
    row("CheckBox3", "", {472, 48, 97, 17}, "KeyFast", true);
    row("GroupBox1", "", {319, 78, 297, 306}, " Communications ", false);
    row("Memo1", "GroupBox1", {2, 15, 293, 289}, "", true);
    // The bar spans the window's full width and ends at its bottom edge: 385 + 19 = 404.
    row("StatusBar1", "", {0, 385, 621, 19}, "", false);
}

void MainWindowTest::controls_stand_where_the_form_puts_them() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(bool, tip);
    TestWindow window;
    auto* widget = window.findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->parentWidget(),
             parent.isEmpty() ? &window : window.findChild<QWidget*>(parent));
    // Labels grow to their text as the form's auto-sized labels do; they keep their place.
    if (qobject_cast<QLabel*>(widget) != nullptr && !caption.isEmpty()) {
        QCOMPARE(widget->pos(), place.topLeft());
        QCOMPARE(widget->height(), place.height());
        QVERIFY(widget->width() >= place.width());
    } else {
        // Labels that carry a picture have an empty caption in the table, so they come here too
        // and must match to the pixel. Only text labels get the looser check: Label1 must start at
        // 344,16, be 13 high and at least 43 wide.
        QCOMPARE(widget->geometry(), place);
    }
    // Stays empty for a widget that is neither button, text label nor group box, such as the
    // slider, which is what the empty captions in the table expect. A label holding a picture is
    // not asked for its text.
    QString shown;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) shown = button->text();
    if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->pixmap().isNull()) {
        shown = label->text();
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) shown = group->title();
    QCOMPARE(shown, caption);
    QCOMPARE(!widget->toolTip().isEmpty(), tip);
    // The window is not shown in this test, so isVisible would be false for its children.
    // isVisibleTo asks whether the control would appear once the window does.
    QVERIFY(widget->isVisibleTo(&window));
}

void MainWindowTest::controls_start_as_the_form_sets_them() {
    TestWindow window;
    QCOMPARE(window.control<QLabel>("Image2")->pixmap().size(), QSize(310, 310));
    auto* slider = window.control<QSlider>("TrackBar1");
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 4096);
    // The slider starts at 1, while the label beside it reads 0 and the sensor is 0 as well. The
    // starting position is not passed on to either of them.
    QCOMPARE(slider->value(), 1);
    QCOMPARE(slider->tickPosition(), QSlider::NoTicks);
    QCOMPARE(window.control<QLabel>("Label13")->text(), QStringLiteral("0"));
    QVERIFY(!window.control<QCheckBox>("CheckBox2")->isChecked());
    QVERIFY(!window.control<QCheckBox>("CheckBox3")->isChecked());
    auto* memo = window.control<QPlainTextEdit>("Memo1");
    QVERIFY(memo->toPlainText().isEmpty());
    QVERIFY(memo->isReadOnly());
    auto* status = window.control<QStatusBar>("StatusBar1");
    QVERIFY(status->currentMessage().isEmpty());
    QVERIFY(!status->isSizeGripEnabled());
    // The bench ticks the instrument on its clock; the window has no timer of its own.
    QVERIFY(window.findChild<QTimer*>(QStringLiteral("Timer1")) == nullptr);
    QCOMPARE(lamp_colour(window), QColor(255, 0, 0));
    // grab paints the widget into a pixmap even though the window has not been shown.
    const QImage view = window.control<QWidget>("Image1")->grab().toImage();
    for (int y = 0; y < view.height(); ++y) {
        for (int x = 0; x < view.width(); ++x) {
            // QFAIL leaves the test at the first wrong pixel, so a bad view gives one message and
            // not thousands. The colour expected is the bare panel's, which differs in purpose
            // from the colour of a clear dot.
            if (view.pixel(x, y) != LCD_PANEL_RGB) QFAIL("the LCD view shows something at start");
        }
    }
    const Instrument& in = window.instrument();
    QCOMPARE(in.adc_input, 0u);
    // The braces widen the field to int so that both sides of QCOMPARE have one type; they would
    // not compile if the conversion narrowed.
    QCOMPARE(int{in.power_off}, 0);
    QCOMPARE(in.pending_key, KEY_NONE);
    QVERIFY(in.current_screen == nullptr);
    QVERIFY(!window.running());
}

void MainWindowTest::tab_order_follows_the_form() {
    TestWindow window;
    window.show();
    // Keyboard focus belongs to the active window. Before that, focusWidget may be null, and the
    // code below dereferences it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Panel1 and GroupBox1 stand between TrackBar1 and CheckBox2 and before Memo1, but take no
    // focus themselves.
    QVERIFY(window.control<QWidget>("Panel1")->focusPolicy() == Qt::NoFocus);
    QVERIFY(window.control<QWidget>("GroupBox1")->focusPolicy() == Qt::NoFocus);
    // Button1 closes the list as well as opening it: the eighth Tab must leave Memo1, which
    // therefore may not keep the key for itself, and wrap round to the start.
    const QStringList expected = {"Button1", "Button2", "TrackBar1", "CheckBox2", "CheckBox3",
                                  "Button3", "Button4", "Memo1",     "Button1"};
    window.control<QWidget>("Button1")->setFocus();
    QStringList seen = {QApplication::focusWidget()->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
        // The key goes to whichever widget has the focus at that moment, as a real key press
        // would, so a control that swallows Tab shows up as a repeated name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, expected);
}

void MainWindowTest::controls_post_their_keys_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    // The column is declared as int, and Qt Test checks the type of what is streamed into it, so
    // the key constants are converted first.
    QTest::newRow("Image3 is F1") << "Image3" << int{KEY_F1};
    QTest::newRow("Image5 pushes the knob") << "Image5" << int{KEY_PUSH};
    QTest::newRow("Image6 is F2") << "Image6" << int{KEY_F2};
    QTest::newRow("Button4 turns clockwise") << "Button4" << int{KEY_CW};
    QTest::newRow("Button3 turns anticlockwise") << "Button3" << int{KEY_CCW};
}

void MainWindowTest::controls_post_their_keys() {
    QFETCH(QString, name);
    QFETCH(int, key);
    TestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The instrument has not been switched on, so no pass runs to take the key and it can be read
    // right after the click.
    QTest::mouseClick(window.findChild<QWidget*>(name), Qt::LeftButton);
    QCOMPARE(int{window.instrument().pending_key}, key);
}

void MainWindowTest::pc_keys_press_f1_and_f2() {
    TestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Wherever the focus is, as long as the window has it.
    window.control<QWidget>("TrackBar1")->setFocus();
    QTest::keyClick(&window, Qt::Key_F1);
    QCOMPARE(window.instrument().pending_key, KEY_F1);
    // With no pass running nothing takes F1 out of the one-slot latch, so the test empties it by
    // hand before pressing F2.
    window.instrument().pending_key = KEY_NONE;
    QTest::keyClick(&window, Qt::Key_F2);
    QCOMPARE(window.instrument().pending_key, KEY_F2);
}

void MainWindowTest::wheel_over_the_knob_turns_it_data() {
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("key");
    // Qt reports 120 for one notch of an ordinary wheel, positive when it is turned away from the
    // user.
    QTest::newRow("away from the user") << QList<int>{120} << false << int{KEY_CW};
    QTest::newRow("towards the user") << QList<int>{-120} << false << int{KEY_CCW};
    QTest::newRow("half a notch is nothing") << QList<int>{60} << false << int{KEY_NONE};
    // The part of a notch left over must be kept between events: 60 gives no key, and 60 + 60 =
    // 120 gives one.
    QTest::newRow("two halves are a notch") << QList<int>{60, 60} << false << int{KEY_CW};
    // With natural scrolling the system has already reversed the sign and says so in the inverted
    // flag. Undoing that turns -120 back into +120, which is clockwise.
    QTest::newRow("natural scrolling, away") << QList<int>{-120} << true << int{KEY_CW};
}

void MainWindowTest::wheel_over_the_knob_turns_it() {
    QFETCH(QList<int>, deltas);
    QFETCH(bool, inverted);
    QFETCH(int, key);
    TestWindow window;
    QWidget* knob = window.control<QWidget>("Image5");
    for (int delta : deltas) {
        // The point 24,24 is the middle of the 49 by 49 knob. The pixel delta is left empty, so
        // only the angle delta can turn the knob.
        QWheelEvent wheel(QPointF(24, 24), knob->mapToGlobal(QPointF(24, 24)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          inverted);
        // sendEvent delivers at once, so the key is latched when it returns and the event can live
        // on the stack.
        QApplication::sendEvent(knob, &wheel);
    }
    QCOMPARE(int{window.instrument().pending_key}, key);
}

// The bench gives inputs one at a time, each to an instrument that has settled, so two clicks
// between two passes are two keys, served in turn: the one-slot latch never drops the second.
void MainWindowTest::two_f1_clicks_between_passes_are_both_served() {
    TestWindow window;
    struct KeysGiven : session::BenchObserver {
        TestWindow* window = nullptr;
        std::vector<int> at_pass;
        // Notes how many passes had run when each key step reached the instrument, which shows
        // whether the second click waited its turn.
        void input_given(const session::Step& input) override {
            if (input.verb == session::Verb::key) at_pass.push_back(window->passes);
        }
    } given;
    given.window = &window;
    window.bench().add_observer(&given);
    int clicked_at = 0;
    int served = 0;
    window.on_pump = [&](TestWindow& w) {
        // Both clicks fall in one pump, so no pass can come between them. clicked_at keeps a
        // further pump at the same pass count from clicking again.
        if (w.passes == 3 && clicked_at == 0) {
            w.press("Image3");
            w.press("Image3");
            clicked_at = w.passes;
        }
        // Counts the pumps at which F1 sits in the latch. Two in all means that each click was
        // latched once and gone by the next pump.
        if (w.instrument().pending_key == KEY_F1) ++served;
        // "OFF" waits until both keys have been given, the latch is empty and a pass has changed
        // nothing, so the second key has been worked off before the run ends.
        if (given.at_pass.size() == 2 && w.instrument().pending_key == KEY_NONE &&
            w.pump_ends_pass && w.last_pass_changed == false) {
            w.press("Button2");
        }
        if (w.passes > 100) w.press("Button2");  // a lost key must not hang the test
    };
    window.press_on();
    // given is declared after window and so is destroyed before it; the bench must let go of the
    // observer first.
    window.bench().remove_observer(&given);
    QCOMPARE(given.at_pass.size(), std::size_t{2});
    // The second key must come at a strictly later pass than the first, not in the same gap.
    QVERIFY(given.at_pass[1] > given.at_pass[0]);
    QCOMPARE(served, 2);
}

void MainWindowTest::slider_sets_the_sensor_and_on_resets_only_the_sensor() {
    TestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* slider = window.control<QSlider>("TrackBar1");
    auto* label = window.control<QLabel>("Label13");
    slider->setFocus();
    // End takes the slider to its maximum by the keyboard, the way a user would move it, and not
    // through setValue.
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(slider->value(), 4096);
    QCOMPARE(window.instrument().adc_input, 4096u);
    QCOMPARE(label->text(), QStringLiteral("4096"));
    // The label was first sized for a single "0" and must have grown to fit four digits.
    QVERIFY(label->width() >= label->sizeHint().width());

    // Starts at 1 so that the 0 expected below can only have been read during the run.
    std::uint32_t sensor_while_running = 1;
    window.on_pump = [&](TestWindow& w) {
        if (w.passes == 1) {
            sensor_while_running = w.instrument().adc_input;
            w.press("Button2");
        }
    };
    window.press_on();
    QCOMPARE(sensor_while_running, 0u);
    // Switching on resets the instrument's own sensor value, but the slider and its label keep
    // showing 4096. The two sides differ until the slider moves again.
    QCOMPARE(label->text(), QStringLiteral("4096"));
    QCOMPARE(slider->value(), 4096);

    // QSlider reports only a change of value, so the new position has to differ from the 4096 it
    // still holds.
    slider->setValue(1234);
    window.run_until_given();
    QCOMPARE(window.instrument().adc_input, 1234u);
    QCOMPARE(label->text(), QStringLiteral("1234"));
}

void MainWindowTest::switches_reach_the_instrument_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("factory");
    // The factory flag picks what the test looks at: true pairs the bench's calibrate with
    // factory_mode, false pairs its keyfast with edit_step.
    QTest::newRow("Calibrate") << "CheckBox2" << true;
    QTest::newRow("KeyFast") << "CheckBox3" << false;
}

// Every pass reads the switch as the bench holds it at the pass's start; a click reaches the bench
// as the step it gives, and goes back off the same way.
void MainWindowTest::switches_reach_the_instrument() {
    QFETCH(QString, name);
    QFETCH(bool, factory);
    TestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* box = window.findChild<QCheckBox*>(name);
    session::Bench& bench = window.bench();
    // Asks the bench and not the check box, since the box changes at the click and the bench only
    // when the step is given.
    const auto held = [&] { return factory ? bench.calibrate() : bench.keyfast(); };
    bool held_before_pass = false;
    int mismatches = 0;
    int passes_on = 0;
    window.on_pump = [&](TestWindow& w) {
        // Pumps that do not end a pass have no new result to compare, so they only refresh
        // held_before_pass.
        if (w.pump_ends_pass) {
            const bool on =
                factory ? w.instrument().factory_mode == 1 : w.instrument().edit_step == 10;
            if (on != held_before_pass) ++mismatches;
            if (on) ++passes_on;
            // Both fields are checked in both rows, so a switch that moved the other one's field
            // is caught. With Calibrate on, factory_mode is 1 and edit_step stays 1; with KeyFast
            // on, factory_mode stays 0 and edit_step is 10.
            QCOMPARE(int{w.instrument().factory_mode}, factory && on ? 1 : 0);
            QCOMPARE(int{w.instrument().edit_step}, !factory && on ? 10 : 1);
        }
        // The box's own state guards both clicks: it is switched on at pass 2, and off again after
        // two passes have run with the switch on.
        if (w.passes == 2 && !box->isChecked()) QTest::mouseClick(box, Qt::LeftButton);
        if (passes_on >= 2 && box->isChecked()) QTest::mouseClick(box, Qt::LeftButton);
        if (passes_on >= 2 && !held() && w.passes > 8) w.press("Button2");
        if (w.passes > 200) w.press("Button2");  // a lost click must not hang the test
        // Must come last. The clicks above can change what the bench holds, and the value left
        // here is the one the next pass starts with.
        held_before_pass = held();
    };
    window.press_on();
    QCOMPARE(mismatches, 0);
    QVERIFY(passes_on >= 2);
    QVERIFY(!held());
    QVERIFY(!box->isChecked());
}

void MainWindowTest::lamp_is_red_until_the_first_pass_then_follows_the_alarm() {
    // Pass by pass with the clock standing still: the never-waiting loop.
    TestWindow window({.pace_splash = false, .busy_loop = true});
    std::vector<QColor> after_pass;
    QColor during_splash;
    window.on_pump = [&](TestWindow& w) {
        Instrument& in = w.instrument();
        // No pass has run yet, so this is a splash pump: the colour is noted and the instrument's
        // state left alone.
        if (w.passes == 0) {
            during_splash = lamp_colour(w);
            return;
        }
        // The clock stands still from the first pass: no sample may end the alarm.
        if (!w.bench().paused()) w.bench().toggle_pause();
        in.sample_due = 0;
        // The colour is taken before the fields are changed, so every entry shows the state that
        // the pump before it set up.
        after_pass.push_back(lamp_colour(w));
        in.alarm_active = 1;
        in.alarm_ack = 0;
        switch (w.passes) {
            case 1:
                in.blink_phase = 1;
                break;
            case 2:
                in.blink_phase = 0;
                break;
            case 3:
                in.blink_phase = 1;
                break;
            case 4:
                in.alarm_ack = 1;
                break;
            case 5:
                in.alarm_ack = 0;
                break;
            default:
                w.press("Button2");
        }
    };
    QCOMPARE(lamp_colour(window), QColor(255, 0, 0));
    window.instrument().sample_due = 0;
    window.instrument().second_due = 0;
    window.press_on();
    QVERIFY(window.splash_frames > 0);
    QCOMPARE(during_splash, QColor(255, 0, 0));  // the splash leaves the lamp alone
    const QColor red(255, 0, 0);
    const QColor maroon(128, 0, 0);
    // The first pass finds no alarm: maroon. The pumps then set blink_phase to 1, 0 and 1, giving
    // red, maroon, red. Acknowledging gives maroon although blink_phase is still 1, and taking the
    // acknowledgement back gives red. So red needs an active alarm, no acknowledgement and
    // blink_phase 1.
    const std::vector<QColor> expected = {maroon, red, maroon, red, maroon, red};
    QCOMPARE(after_pass, expected);
    // Lets the event loop run for a while, so that a late change to the lamp would show.
    QTest::qWait(50);
    QCOMPARE(lamp_colour(window), red);  // "OFF" leaves the lamp as the last pass set it
}

void MainWindowTest::frame_pixels_land_on_their_2x2_blocks_data() {
    QTest::addColumn<QPoint>("pixel");
    QTest::newRow("top left corner") << QPoint(0, 0);
    // The frame is 114 dots wide and 64 high, counted from 0, so this is its last dot.
    QTest::newRow("bottom right corner") << QPoint(113, 63);
    QTest::newRow("last row of a page") << QPoint(57, 7);
    QTest::newRow("first row of the next page") << QPoint(58, 8);
}

void MainWindowTest::frame_pixels_land_on_their_2x2_blocks() {
    QFETCH(QPoint, pixel);
    TestWindow window;
    Instrument& in = window.instrument();
    lcd_clear(in.frame);
    lcd_plot(in.frame, static_cast<std::uint8_t>(pixel.x()), static_cast<std::uint8_t>(pixel.y()),
             PLOT_SET);
    // Hands the frame to the view without running a pass, so the one plotted dot is all there is
    // to see.
    window.test_bench().present_lcd();
    const QImage view = window.control<QWidget>("Image1")->grab().toImage();
    QCOMPARE(view.size(), QSize(229, 133));
    // Dot 57,7 covers view pixels 114 to 115 across and 14 to 15 down.
    const QRect block(pixel * 2, QSize(2, 2));
    for (int y = 0; y < view.height(); ++y) {
        for (int x = 0; x < view.width(); ++x) {
            QRgb expected = LCD_CLEAR_RGB;
            // The dots fill 114 * 2 = 228 columns and 64 * 2 = 128 rows. Of the 229 by 133 view
            // that leaves one column on the right and five rows at the bottom in the panel's
            // colour.
            if (x >= 228 || y >= 128) expected = LCD_PANEL_RGB;
            if (block.contains(x, y)) expected = LCD_SET_RGB;
            if (view.pixel(x, y) != expected) {
                QFAIL(qPrintable(QStringLiteral("view pixel %1,%2 is %3")
                                     .arg(x)
                                     .arg(y)
                                     .arg(QColor(view.pixel(x, y)).name())));
            }
        }
    }
}

// Most passes draw what is already on view: only a frame that differs from the last one costs
// the view anything, and a pass is never seen half drawn because nothing reaches the view during
// a pass.
void MainWindowTest::view_repaints_only_a_changed_frame() {
    // 200 passes of a settled screen: the never-waiting loop runs them at once.
    TestWindow window({.pace_splash = false, .busy_loop = true});
    // A hidden widget gets no paint events, so without this the paint count would stay low
    // whatever the view did.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++count;
            // Returning false passes the event on, so the view still paints itself while being
            // counted.
            return false;
        }
    } paints;
    window.control<QWidget>("Image1")->installEventFilter(&paints);
    struct Changes : session::BenchObserver {
        int count = 0;
        void frame_changed(const LcdFrame&) override { ++count; }
    } changes;
    window.bench().add_observer(&changes);
    window.on_pump = [](TestWindow& w) {
        if (w.passes == 200) w.press("Button2");
    };
    window.press_on();
    // The bench has to be told to drop its observer before it goes out of scope, whereas Qt
    // forgets the event filter by itself when that QObject is destroyed.
    window.bench().remove_observer(&changes);
    QCOMPARE(window.passes, 200);
    // 280 presents: of the splash's 80 frames, those after its texts have stopped repeat the one
    // before; the main screen then settles at once and stays.
    QVERIFY2(changes.count >= 50 && changes.count < 60, qPrintable(QString::number(changes.count)));
    // Qt may merge several update requests into one paint, so fewer paints than changes is fine.
    // More would mean that an unchanged frame was painted.
    QVERIFY2(paints.count <= changes.count, qPrintable(QString::number(paints.count)));
    // Skipping equal frames must not lose a real change: at the end the view's frame is the
    // instrument's.
    QCOMPARE(window.bench().shown_frame(), window.instrument().frame);
}

void MainWindowTest::one_telemetry_line_a_second_while_running() {
    TestWindow window;
    window.on_pump = [](TestWindow& w) {
        if (w.clock.elapsed() >= 3500) w.press("Button2");
    };
    // Started before "ON" because the callback reads it to end the run after 3.5 s.
    window.clock.start();
    window.press_on();
    const QStringList lines = window.control<QPlainTextEdit>("Memo1")->toPlainText().split('\n');
    // Counted from the end of the splash, the lines are due at about 0, 0.6, 1.6 and 2.6 s, and
    // the next only at 3.6 s. Four are expected, with one either way allowed for timing.
    QVERIFY2(lines.size() >= 3 && lines.size() <= 5, qPrintable(lines.join(" | ")));
    const QRegularExpression telemetry(QStringLiteral("^FF 5 1 80 [0-9A-F]+ [0-9A-F]+ [0-9A-F]+$"));
    for (const QString& line : lines) QVERIFY2(telemetry.match(line).hasMatch(), qPrintable(line));
    // The lines come a second apart on the clock, whatever the pass rate; the first, at the end
    // of the splash the clock jumped over, comes 0.6 s before the second. None comes before the
    // real clock has reached its time, however slowly a loaded machine lets them come.
    const auto& at = window.test_bench().line_times;
    // The two lists run in parallel: for line i, one holds the time on the bench's clock and the
    // other the real time it reached the pane.
    QCOMPARE(at.size(), window.append_times.size());
    // Begins at 2 because the gap between the first two lines is the short one.
    for (std::size_t i = 2; i < at.size(); ++i) {
        QCOMPARE(at[i] - at[i - 1], session::SimTime{1000});
    }
    for (std::size_t i = 0; i < at.size(); ++i) {
        // Real time plus what the pacer skipped is how far the bench's clock may have got, with 5
        // ms of tolerance. If 2400 ms were skipped, a line stamped 3000 may not appear before 595
        // ms of real time.
        const auto real =
            static_cast<std::uint64_t>(window.append_times[i]) + window.test_pacer().skipped();
        QVERIFY2(real + 5 >= at[i], qPrintable(QStringLiteral("%1 %2").arg(real).arg(at[i])));
    }
}

void MainWindowTest::communications_pane_keeps_every_line_and_can_be_copied() {
    TestWindow window;
    constexpr int LINES = 20000;
    for (int i = 0; i < LINES; ++i) {
        // The temporary byte array lives until the call has returned, so the pointer is valid for
        // the whole of it.
        window.test_bench().comm_append(QByteArray::number(i).constData());
    }
    auto* memo = window.control<QPlainTextEdit>("Memo1");
    // An exact count rules out a limit on the pane's length as well as an empty block before the
    // first line or after the last.
    QCOMPARE(memo->document()->blockCount(), LINES);
    QCOMPARE(memo->document()->firstBlock().text(), QStringLiteral("0"));
    QCOMPARE(memo->document()->lastBlock().text(), QString::number(LINES - 1));
    QVERIFY(memo->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QVERIFY(memo->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    memo->selectAll();
    memo->copy();
    const QString copied = QGuiApplication::clipboard()->text();
    // Newlines stand between lines only, so 20000 lines hold 19999 of them.
    QCOMPARE(copied.count('\n'), LINES - 1);
    QVERIFY(copied.startsWith(QStringLiteral("0\n1\n2\n")));
}

void MainWindowTest::on_pressed_1000_times_while_running_leaves_one_run_loop() {
    // A press after every pass: the never-waiting loop, so no press waits for a tick.
    TestWindow window({.pace_splash = false, .busy_loop = true});
    constexpr int PRESSES = 1000;
    int presses = 0;
    int restarts_seen = 0;
    int offs = 0;
    window.on_pump = [&](TestWindow& w) {
        // Pumps during the splash are passed over; a press is made only at the end of a pass.
        if (!w.pump_ends_pass) return;
        Instrument& in = w.instrument();
        // Each press is given when the instrument has settled; the next waits until the restart
        // it asked for has run its power-up reset, which sets the sensor back to 0.
        if (presses > restarts_seen && in.adc_input == 0) ++restarts_seen;
        if (presses > restarts_seen) return;
        if (presses < PRESSES) {
            // Any value but 0 would do: it marks the sensor so that its return to 0 proves the
            // restart has run. Until then presses is one ahead of restarts_seen and the callback
            // does nothing more.
            in.adc_input = 7;
            // This call is made from within the outer press_on. It has to ask for a restart and
            // return; starting a loop of its own would nest one more run for every press.
            w.press_on();
            ++presses;
        } else if (offs == 0) {
            // One "OFF" must do; a run loop left beneath would call for more.
            w.press("Button2");
            ++offs;
        }
    };
    window.press_on();
    QVERIFY(!window.running());
    QCOMPARE(presses, PRESSES);
    QCOMPARE(restarts_seen, PRESSES);
    QCOMPARE(offs, 1);
    // The 1000 presses made in the callback and the one that started the run.
    QCOMPARE(window.bench().power_cycles(), std::uint64_t{PRESSES + 1});
    // The highest and lowest stack positions seen at a pass are the same, so all passes ran at one
    // call depth and no loop was nested in another.
    QCOMPARE(window.pass_stack_high - window.pass_stack_low, std::uintptr_t{0});
    const int passes = window.passes;
    // Gives a leftover loop or timer the chance to run another pass, which the count below would
    // show.
    QTest::qWait(50);
    QCOMPARE(window.passes, passes);
}

void MainWindowTest::close_ends_the_instrument_before_the_window_data() {
    QTest::addColumn<bool>("in_splash");
    QTest::newRow("during the splash") << true;
    QTest::newRow("while running") << false;
}

void MainWindowTest::close_ends_the_instrument_before_the_window() {
    QFETCH(bool, in_splash);
    TestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // -1 cannot be a real count, so the comparisons at the end fail if the moment to close never
    // came.
    int frames_at_close = -1;
    int passes_at_close = -1;
    window.on_pump = [&](TestWindow& w) {
        const bool now = in_splash ? w.splash_frames == 5 : w.passes == 3;
        // The condition can hold for more than one pump, so close_asked keeps the window from
        // being closed twice.
        if (now && !w.close_asked) {
            frames_at_close = w.splash_frames;
            passes_at_close = w.passes;
            w.close();
        }
        if (w.passes > 10) w.press("Button2");  // a close that failed must not hang the test
    };
    window.press_on();
    QVERIFY(window.close_asked);
    QVERIFY(!window.isVisible());
    QVERIFY(!window.running());
    QCOMPARE(window.after_close, 0);
    // Both counters must stand where they stood at the close: neither a splash frame nor a pass
    // may follow it.
    QCOMPARE(window.splash_frames, frames_at_close);
    QCOMPARE(window.passes, passes_at_close);
    if (in_splash) QCOMPARE(window.passes, 0);
}

void MainWindowTest::close_during_a_held_splash_frame_ends_the_hold() {
    TestWindow window({.pace_splash = true});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.on_pump = [](TestWindow& w) {
        if (w.passes > 10) w.press("Button2");  // a close that failed must not hang the test
    };
    // Fires from the event loop that runs inside press_on, while a splash frame is being held. The
    // full splash would take 80 * 30 = 2400 ms, so at 200 ms about six frames have been shown; the
    // lower bound of 3 leaves room for a slow machine.
    QTimer::singleShot(200, &window, &QWidget::close);
    window.press_on();
    QVERIFY(window.splash_frames < 80);  // the close ended the splash in the middle
    QVERIFY(window.splash_frames >= 3);
    QCOMPARE(window.passes, 0);
    QCOMPARE(window.after_close, 0);
    QVERIFY(!window.isVisible());
}

// A splash frame is held until the clock has moved on by its 30 ms; the pump after a pass that
// changed the state never waits, whatever the machine's load makes of the time a pass takes.
void MainWindowTest::splash_frames_are_held_30_ms_and_passes_not_at_all() {
    TestWindow window({.pace_splash = true});
    const TestPacer& pacer = window.test_pacer();
    QElapsedTimer clock;
    // -1 means that no pass has ended yet; the first one to end fixes the splash's length.
    qint64 splash_ms = -1;
    int waits_seen = 0;
    int changed_pumps = 0;
    int waits_after_change = 0;
    window.on_pump = [&](TestWindow& w) {
        if (w.pump_ends_pass) {
            if (splash_ms < 0) splash_ms = clock.elapsed();
            if (w.last_pass_changed) {
                ++changed_pumps;
                // Adds only the waits made since the previous pump, that is, those belonging to
                // this pass.
                waits_after_change += pacer.waits - waits_seen;
            }
            if (w.passes == 10) w.press("Button2");
        }
        // Updated at every pump, splash frames included, so that their waits are not charged to
        // the first pass.
        waits_seen = pacer.waits;
    };
    clock.start();
    window.press_on();
    // 80 frames of 30 ms make 2400 ms. Asking for 28 ms each, 2240 in all, allows for timers that
    // fire slightly early.
    QVERIFY2(splash_ms >= 80 * 28, qPrintable(QString::number(splash_ms)));
    // Without a pass that changed something, the check for no waits would hold without having
    // tested anything.
    QVERIFY(changed_pumps > 0);
    QCOMPARE(waits_after_change, 0);
}

// Returns 0 when all tests pass, as qExec does. The tests build widgets, so the caller must
// already have created the QApplication.
int run_main_window_tests(int argc, char** argv) {
    MainWindowTest suite;
    return QTest::qExec(&suite, argc, argv);
}

}  // namespace kv20::host::test

#include "main_window_test.moc"
