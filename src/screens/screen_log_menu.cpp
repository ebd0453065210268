#include <cstdio>

#include "core/settings.h"
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "screens/keys.h"
#include "screens/screens.h"

namespace kv20 {

namespace {

constexpr std::uint8_t ROW_DONE = 0;
constexpr std::uint8_t ROW_VIEW_LOG = 1;
constexpr std::uint8_t ROW_ERASE_LOG = 2;
constexpr std::uint8_t ROW_HOUR_FRACT = 3;
constexpr std::uint8_t ROW_DETECT = 4;
constexpr std::uint8_t ROW_TAKE_OFF = 5;

void toggle(std::uint8_t& setting) {
    setting = setting == 1 ? 0 : 1;
}

// The take-off speed wraps already when a step reaches a bound, unlike the other speed rows, so a
// step never lands on a bound. The value always lies in the unit's range here (only ASI SETUP
// changes the unit, and it clamps the speeds), and every minimum is above the largest step, so
// the difference cannot wrap below zero.
void take_off_up(Instrument& in, SpeedRange range) {
    std::uint32_t& speed = in.settings.flight_to_speed;
    const std::uint32_t sum = speed + in.edit_step;
    speed = sum >= range.max ? range.min : sum;
}

void take_off_down(Instrument& in, SpeedRange range) {
    std::uint32_t& speed = in.settings.flight_to_speed;
    const std::uint32_t difference = speed - in.edit_step;
    speed = difference <= range.min ? range.max : difference;
}

void draw_rows(Instrument& in) {
    const Settings& s = in.settings;
    done_row(in, in.cursor == ROW_DONE);
    text_normal(in.frame, 0, 16, "VIEW LOG", TEXT_NORMAL_HEIGHT, PLOT_SET,
                in.cursor == ROW_VIEW_LOG);
    text_normal(in.frame, 0, 24, "ERASE LOG", TEXT_NORMAL_HEIGHT, PLOT_SET,
                in.cursor == ROW_ERASE_LOG);
    setting_row(in, ROW_HOUR_FRACT, "HOUR FRACT:", s.hour_fract_dec == 1 ? "DEC" : "MIN");
    setting_row(in, ROW_DETECT, "FLIGHT: ", s.flight_detect_auto == 1 ? "DETECT" : "MANUAL");
    if (s.flight_detect_auto == 1) {
        char value[12];
        std::snprintf(value, sizeof value, "%3u", static_cast<unsigned>(s.flight_to_speed));
        setting_row(in, ROW_TAKE_OFF, "FLIGHT T/O:", value);
    }
}

void push(Instrument& in) {
    switch (in.cursor) {
        case ROW_DONE:
            in.cursor = 1;
            in.editing = 0;
            in.current_screen = screen_main_menu;
            break;
        case ROW_VIEW_LOG:
            // The log is being written during a flight, so it is not shown then.
            if (in.in_flight == 0) {
                in.cursor = 0;
                in.current_screen = screen_log_view;
            } else {
                in.return_screen = screen_log_menu;
                in.current_screen = screen_log_busy;
            }
            break;
        case ROW_ERASE_LOG:
            in.current_screen = screen_log_erase;
            break;
        case ROW_HOUR_FRACT:
        case ROW_DETECT:
        case ROW_TAKE_OFF:
            in.editing = 1;
            break;
        default:
            break;
    }
}

void change(Instrument& in, SpeedRange range, bool up) {
    switch (in.cursor) {
        case ROW_HOUR_FRACT:
            toggle(in.settings.hour_fract_dec);
            break;
        case ROW_DETECT:
            toggle(in.settings.flight_detect_auto);
            break;
        case ROW_TAKE_OFF:
            if (up) {
                take_off_up(in, range);
            } else {
                take_off_down(in, range);
            }
            break;
        default:
            break;
    }
}

std::uint8_t last_row(const Instrument& in) {
    return in.settings.flight_detect_auto == 1 ? ROW_TAKE_OFF : ROW_DETECT;
}

}  // namespace

void screen_log_menu(Instrument& in) {
    draw_title(in, " FLIGHT LOG ");
    const SpeedRange range = speed_range(in.settings.asi_unit);
    draw_rows(in);

    const bool editing = in.editing != 0;
    switch (in.pending_key) {
        case KEY_PUSH:
            if (editing) {
                in.editing = 0;
            } else {
                push(in);
            }
            break;
        case KEY_CW:
        case KEY_F1:
            if (editing) {
                change(in, range, true);
            } else {
                select_row(in, in.pending_key, last_row(in));
            }
            break;
        case KEY_CCW:
        case KEY_F2:
            if (editing) {
                change(in, range, false);
            } else {
                select_row(in, in.pending_key, last_row(in));
            }
            break;
        default:
            break;
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
