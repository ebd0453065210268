#include "core/settings.h"
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "screens/decimal_text.h"
#include "screens/keys.h"
#include "screens/screens.h"

namespace kv20 {

namespace {

constexpr std::uint8_t DONE_ROW = 0;
constexpr std::uint8_t VIEW_LOG_ROW = 1;
constexpr std::uint8_t ERASE_LOG_ROW = 2;
constexpr std::uint8_t HOUR_FRACT_ROW = 3;
constexpr std::uint8_t DETECT_ROW = 4;
constexpr std::uint8_t TAKE_OFF_ROW = 5;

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
    done_row(in, in.cursor == DONE_ROW);
    text_normal(in.frame, 0, 16, "VIEW LOG", TEXT_NORMAL_HEIGHT, PLOT_SET,
                in.cursor == VIEW_LOG_ROW);
    text_normal(in.frame, 0, 24, "ERASE LOG", TEXT_NORMAL_HEIGHT, PLOT_SET,
                in.cursor == ERASE_LOG_ROW);
    setting_row(in, HOUR_FRACT_ROW, "HOUR FRACT:", s.hour_fract_dec == 1 ? "DEC" : "MIN");
    setting_row(in, DETECT_ROW, "FLIGHT: ", s.flight_detect_auto == 1 ? "DETECT" : "MANUAL");
    if (s.flight_detect_auto == 1) {
        char value[12];
        decimal_text(value, sizeof value, s.flight_to_speed, 3);
        setting_row(in, TAKE_OFF_ROW, "FLIGHT T/O:", value);
    }
}

void push(Instrument& in) {
    if (in.editing == 1) {
        in.editing = 0;
        return;
    }
    switch (in.cursor) {
        case DONE_ROW:
            in.cursor = main_menu_item(screen_log_menu);
            in.editing = 0;
            in.current_screen = screen_main_menu;
            break;
        case VIEW_LOG_ROW:
            // The log is being written during a flight, so it is not shown then.
            if (in.in_flight == 0) {
                in.cursor = 0;
                in.current_screen = screen_log_view;
            } else {
                in.return_screen = screen_log_menu;
                in.current_screen = screen_log_busy;
            }
            break;
        case ERASE_LOG_ROW:
            in.current_screen = screen_log_erase;
            break;
        case HOUR_FRACT_ROW:
        case DETECT_ROW:
        case TAKE_OFF_ROW:
            in.editing = 1;
            break;
        default:
            break;
    }
}

void change_value(Instrument& in, SpeedRange range, Adjust adjust) {
    if (adjust == Adjust::None) return;
    switch (in.cursor) {
        case HOUR_FRACT_ROW:
            toggle(in.settings.hour_fract_dec);
            break;
        case DETECT_ROW:
            toggle(in.settings.flight_detect_auto);
            break;
        case TAKE_OFF_ROW:
            if (adjust == Adjust::Raise) {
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
    return in.settings.flight_detect_auto == 1 ? TAKE_OFF_ROW : DETECT_ROW;
}

}  // namespace

std::uint8_t log_menu_row(ScreenFn screen) {
    if (screen == screen_log_view) return VIEW_LOG_ROW;
    if (screen == screen_log_erase) return ERASE_LOG_ROW;
    return DONE_ROW;
}

void screen_log_menu(Instrument& in) {
    draw_title(in, " FLIGHT LOG ");
    const SpeedRange range = speed_range(in.settings.asi_unit);
    draw_rows(in);

    if (in.pending_key == KEY_PUSH) {
        push(in);
    } else if (in.editing == 1) {
        change_value(in, range, key_adjust(in.pending_key));
    } else {
        select_row(in, in.pending_key, last_row(in));
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
