/*
 * Draws the flight display from the Instrument and turns a key press into a change of screen.
 * screen_main first has draw_main_screen paint everything, then handles pending_key, so a pass
 * shows the state from before its key. On the bar, bar_scale_of gives the speed per pixel column
 * and bar_position divides by it, so ticks, markers, bar and maximum pointer share one scale.
 */
#include "lcd/text.h"
#include "lcd/words.h"
#include "measure/airspeed.h"
#include "screens/decimal_text.h"
#include "screens/keys.h"
#include "screens/main_screen.h"
#include "screens/screens.h"

namespace kv20 {

namespace {

constexpr std::uint32_t DISTANCE_UNKNOWN = 65535;
// Right edge of the bar's frame. bar_scale_of divides by the same 113, and the literal coordinates
// in draw_scale and draw_bar_graph assume it, so they change together.
constexpr std::uint8_t BAR_END = 113;

void draw_distance(Instrument& in) {
    char text[32];
    distance_text(text, sizeof text, in.distance_acc, in.settings.asi_unit);
    text_normal(in.frame, 66, 0, text, TEXT_NORMAL_HEIGHT, PLOT_SET, TEXT_PLAIN);
}

void draw_flight_time(Instrument& in) {
    // "T%02d:%02d", or with a point between hours and minutes.
    char text[32] = "T";
    // The returned length places the separator right after the hours: 7 h 5 min gives "T07:05", or
    // "T07.05" when hour_fract_dec is 1.
    std::size_t n = 1 + decimal_text(text + 1, sizeof text - 1, in.flight_hour, 2, '0');
    text[n++] = in.settings.hour_fract_dec == 1 ? '.' : ':';
    decimal_text(text + n, sizeof text - n, in.flight_min, 2, '0');
    text_normal(in.frame, 66, 8, text, TEXT_NORMAL_HEIGHT, PLOT_SET, TEXT_PLAIN);
}

void draw_threshold_tick(Instrument& in, std::uint8_t on, std::uint32_t speed, float bar_scale) {
    if (on != 1) return;
    const std::int32_t p = bar_position(speed, bar_scale);
    // A threshold beyond the scale is left out, not pinned to the end: with a span of 200, a speed
    // of 250 falls on column 141.
    if (p > BAR_END) return;
    lcd_line(in.frame, p, 46, p, 54, PLOT_SET);
}

void draw_scale(Instrument& in) {
    char text[32];
    lcd_line(in.frame, 0, 44, 0, 47, PLOT_SET);
    text_normal(in.frame, 0, 36, "0", TEXT_NORMAL_HEIGHT, PLOT_SET, TEXT_PLAIN);
    lcd_line(in.frame, 56, 44, 56, 47, PLOT_SET);
    decimal_text(text, sizeof text, in.settings.asi_span / 2);
    text_normal_centered(in.frame, 57, 36, text, TEXT_NORMAL_HEIGHT, PLOT_SET, TEXT_PLAIN);
    lcd_line(in.frame, 113, 44, 113, 47, PLOT_SET);
    decimal_text(text, sizeof text, in.settings.asi_span, 3);
    text_normal(in.frame, 91, 36, text, TEXT_NORMAL_HEIGHT, PLOT_SET, TEXT_PLAIN);
}

void draw_markers(Instrument& in, float bar_scale) {
    const Settings& s = in.settings;
    const struct {
        std::uint32_t speed;
        const char* caption;
    } markers[] = {
        {s.vs_speed, "\x80"}, {s.vf_speed, "\x81"}, {s.vno_speed, "\x82"}, {s.vne_speed, "\x83"}};
    for (const auto& m : markers) {
        if (m.speed > s.asi_span) continue;
        const std::int32_t p = bar_position(m.speed, bar_scale);
        lcd_line(in.frame, p, 47, p, 54, PLOT_SET);
        // The cleared box lets a later marker cover an earlier one where they overlap.
        lcd_fill(in.frame, static_cast<std::uint8_t>(p - 4), 56, static_cast<std::uint8_t>(p + 3),
                 63, PLOT_CLEAR);
        text_normal(in.frame, static_cast<std::uint8_t>(p - 4), 56, m.caption, TEXT_NORMAL_HEIGHT,
                    PLOT_SET, TEXT_PLAIN);
    }
}

void draw_max_pointer(Instrument& in, float bar_scale) {
    std::int32_t m =
        in.max_airspeed > in.settings.asi_span ? BAR_END : bar_position(in.max_airspeed, bar_scale);
    if (m > BAR_END) m = BAR_END;
    lcd_line(in.frame, m, 46, m, 54, PLOT_SET);
    lcd_line(in.frame, m - 2, 44, m + 2, 44, PLOT_SET);
    lcd_line(in.frame, m - 1, 45, m + 1, 45, PLOT_SET);
    lcd_plot(in.frame, static_cast<std::uint8_t>(m), 46, PLOT_SET);
}

}  // namespace

std::size_t distance_text(char* text, std::size_t size, std::uint32_t distance_acc,
                          std::uint8_t unit) {
    // 720 counts make one tenth: a distance_acc of 90000 gives 125 tenths, so 12.5 by default,
    // 20.1125 for UNIT_KMH and 10.8625 for UNIT_KNOTS before the formatting to one decimal.
    const std::uint32_t tenths = distance_acc / 720;
    if (tenths == DISTANCE_UNKNOWN) {
        const char unknown[] = "D???.?";
        std::size_t n = 0;
        for (; n + 1 < size && unknown[n] != '\0'; ++n) text[n] = unknown[n];
        if (size > 0) text[n] = '\0';
        return n;
    }
    // The panel formats the distance from a floating-point value; keep its rounding. The
    // product is formed in double too: in 32 bits it would wrap for long distances.
    const double d = tenths;
    double distance = d * 0.1;
    if (unit == UNIT_KMH) distance = d * 1609 * 0.0001;
    if (unit == UNIT_KNOTS) distance = d * 869 * 0.0001;
    if (size == 0) return 0;
    text[0] = 'D';
    return 1 + one_decimal_text(text + 1, size - 1, distance, 5);
}

float bar_scale_of(std::uint32_t asi_span) {
    return static_cast<float>(asi_span) / 113.0f;
}

// Truncates toward zero: with a span of 200, a speed of 100 gives 56.5 and so column 56, the
// middle tick of draw_scale. Speeds above the span are not limited here; the callers drop or pin
// them.
std::int32_t bar_position(std::uint32_t speed, float bar_scale) {
    return static_cast<std::int32_t>(static_cast<double>(speed) / static_cast<double>(bar_scale));
}

void draw_bar_graph(Instrument& in) {
    const Settings& s = in.settings;
    const float bar_scale = bar_scale_of(s.asi_span);
    lcd_rect(in.frame, 0, 47, 113, 54, PLOT_SET);
    draw_threshold_tick(in, s.low_alarm_on, s.low_alarm_speed, bar_scale);
    draw_threshold_tick(in, s.high_alarm_on, s.high_alarm_speed, bar_scale);
    draw_scale(in);
    draw_markers(in, bar_scale);
    const std::int32_t b =
        in.airspeed > s.asi_span ? BAR_END : bar_position(in.airspeed, bar_scale);
    // The toggling fill comes after the ticks and markers, so they stay visible as gaps in the
    // bar, and before the maximum pointer, which is set on top and stays solid. Position 0 draws
    // no bar, since the fill starts at column 1. Under an alarm condition the bar shows only in
    // blink phase 1, in step with the digits of draw_main_screen.
    if (b > 0 && (!alarm_condition(in) || in.blink_phase == 1)) {
        lcd_fill(in.frame, 1, 49, static_cast<std::uint8_t>(b), 52, PLOT_TOGGLE);
    }
    draw_max_pointer(in, bar_scale);
}

void draw_main_screen(Instrument& in) {
    text_normal(in.frame, 68, 19, unit_name(in.settings.asi_unit), TEXT_DOUBLE_HEIGHT, PLOT_SET,
                TEXT_PLAIN);
    draw_distance(in);
    draw_flight_time(in);
    draw_bar_graph(in);
    if (!alarm_condition(in) || in.blink_phase == 1) {
        char text[32];
        decimal_text(text, sizeof text, in.airspeed, 3);
        text_big(in.frame, 0, 3, text);
    }
}

void screen_main(Instrument& in) {
    draw_main_screen(in);
    const KeyEvent key = in.pending_key;
    if (key == KEY_NONE) return;
    if (!is_key(key)) {
        // Not a key of the instrument: consumed without effect.
    } else if (in.alarm_active != 0 && in.alarm_ack == 0) {
        // While the alarm sounds, the first key only acknowledges it.
        in.alarm_ack = 1;
    } else if (key == KEY_PUSH) {
        // The menu opens on EXIT MENU, the item that leads back here.
        in.cursor = main_menu_item(screen_main);
        in.editing = 0;
        in.current_screen = screen_main_menu;
    } else if (key == KEY_CW || key == KEY_CCW) {
        in.current_screen = screen_max_airspeed;
    } else if (key == KEY_F1) {
        // The toggle screen opens only while automatic flight detection is off; otherwise F1 is
        // consumed without effect.
        if (in.settings.flight_detect_auto == 0) in.current_screen = screen_flight_toggle;
    } else if (key == KEY_F2) {
        in.current_screen = screen_reset_distance;
    }
    // A key that got this far is used up even if it changed nothing, so it cannot act again on the
    // next screen.
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
