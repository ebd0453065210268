#include "core/power.h"

#include <cstring>

#include "core/hooks.h"
#include "core/settings.h"
#include "core/splash.h"
#include "measure/airspeed.h"
#include "measure/flight.h"
#include "measure/telemetry.h"
#include "screens/screens.h"

namespace kv20 {

void power_up_reset(Instrument& in) {
    forget_drawing(in);
    max_reset(in);
    load_defaults(in);
    load_cal_defaults(in);
    in.alarm_active = 0;
    in.alarm_ack = 0;
    in.adc_input = 0;
    in.distance_acc = 0;
    in.flight_hour = 0;
    in.flight_min = 0;
    in.in_flight = 0;
    in.flight_counted = 0;
    in.factory_mode = 0;
    in.pending_key = KEY_NONE;
}

bool power_up(Instrument& in, InstrumentHost& host) {
    power_up_reset(in);
    splash(in, host);
    if (host.cycle_abandoned()) return false;
    hw_alarm_off(in);
    in.power_off = 0;
    in.current_screen = screen_main;
    in.cursor = 0;
    return true;
}

void power_on(Instrument& in, InstrumentHost& host) {
    if (power_up(in, host)) run_loop(in, host);
}

namespace {

// Clears the frame and draws the current screen into it, unless the screen would draw from the
// same inputs as the last drawing and that drawing changed nothing but the frame: the screen is a
// function of its inputs, so it would draw the frame that is there and change nothing again.
// Returns whether the frame changed.
bool draw_screen(Instrument& in) {
    // The flashing phase shows only while the alarm's condition holds (the main screen's airspeed
    // and bar flash then); otherwise the screens draw as in the lit phase. The drawing takes it
    // so, and its flips every 0.6 s draw nothing again while there is no alarm.
    const std::uint8_t phase = in.blink_phase;
    if (phase != 1 && !alarm_condition(in)) in.blink_phase = 1;
    DrawnFrom& memory = in.drawn_from;
    if (memory.valid == 1 && std::memcmp(memory.inputs, &in, DRAWING_INPUT_BYTES) == 0) {
        in.blink_phase = phase;
        return false;
    }
    std::memcpy(memory.inputs, &in, DRAWING_INPUT_BYTES);
    const HookCounts hooks = in.hook_counts;
    const LcdFrame before = in.frame;
    lcd_clear(in.frame);
    in.current_screen(in);
    const bool changed_nothing =
        std::memcmp(memory.inputs, &in, DRAWING_INPUT_BYTES) == 0 && in.hook_counts == hooks;
    memory.valid = changed_nothing ? 1 : 0;
    in.blink_phase = phase;
    return !(in.frame == before);
}

}  // namespace

void forget_drawing(Instrument& in) {
    in.drawn_from.valid = 0;
}

bool run_pass(Instrument& in, InstrumentHost& host) {
    // What the pass starts from, the frame aside; compared at the end for the settle rule. Only
    // the screen changes the frame, and draw_screen tells whether it did.
    std::uint8_t found[STATE_BYTES_BEFORE_FRAME];
    std::memcpy(found, &in, sizeof found);
    if (in.second_due == 1) {
        telemetry_build(in);
        host.comm_append(in.telemetry_text);
        flight_second(in);
        in.second_due = 0;
    }
    if (in.sample_due == 1) {
        in.sample_due = 0;
        asi_sample(in);
    }
    in.factory_mode = host.factory_switch() ? 1 : 0;
    if (in.settings.backlight_on == 1) {
        hw_backlight_on(in);
    } else {
        hw_backlight_off(in);
    }
    const bool lamp_lit = in.alarm_active == 1 && in.alarm_ack == 0 && in.blink_phase == 1;
    if (lamp_lit) {
        hw_alarm_on(in);
    } else {
        hw_alarm_off(in);
    }
    host.lamp_show(lamp_lit);
    in.edit_step = host.fast_switch() ? 10 : 1;
    host.lcd_view_hide();
    // A zero screen only happens if a caller runs a pass without power_on; show the main screen.
    if (in.current_screen == nullptr) in.current_screen = screen_main;
    const bool frame_changed = draw_screen(in);
    host.present_lcd();
    host.lcd_view_show();
    const bool changed = frame_changed || std::memcmp(found, &in, sizeof found) != 0;
    host.pass_ended(changed);
    host.pump_messages();
    return changed;
}

void run_loop(Instrument& in, InstrumentHost& host) {
    while (in.power_off == 0) {
        run_pass(in, host);
        if (host.cycle_abandoned()) return;
    }
}

void tick_100ms(Instrument& in) {
    const std::uint8_t sample_was = in.sample_divider++;
    if (sample_was > 4) {
        in.sample_divider = 0;
        in.blink_phase = in.blink_phase != 0 ? 0 : 1;
        in.sample_due = 1;
    }
    const std::uint8_t second_was = in.second_divider++;
    if (second_was >= 9) {
        in.second_divider = 0;
        in.second_due = 1;
    }
}

}  // namespace kv20
