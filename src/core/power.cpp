#include "core/power.h"

#include "core/hooks.h"
#include "core/settings.h"
#include "core/splash.h"
#include "measure/airspeed.h"
#include "measure/flight.h"
#include "measure/telemetry.h"
#include "screens/screens.h"

namespace kv20 {

void power_up_reset(Instrument& in) {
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

void power_on(Instrument& in, InstrumentHost& host) {
    power_up_reset(in);
    splash(in, host);
    if (host.cycle_abandoned()) return;
    hw_alarm_off(in);
    in.power_off = 0;
    in.current_screen = screen_main;
    in.cursor = 0;
    run_loop(in, host);
}

bool run_pass(Instrument& in, InstrumentHost& host) {
    const Instrument found = in;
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
    lcd_clear(in.frame);
    // A zero screen only happens if a caller runs a pass without power_on; show the main screen.
    if (in.current_screen == nullptr) in.current_screen = screen_main;
    in.current_screen(in);
    host.present_lcd();
    host.lcd_view_show();
    const bool changed = !same_state(found, in);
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
