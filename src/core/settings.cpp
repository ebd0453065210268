/*
 * Fills in the setup values and holds the speeds within the bounds of the selected unit. Defaults
 * are written straight into the instrument's settings, with contrast and backlight also applied at
 * once.
 */
#include "core/settings.h"

#include "core/hooks.h"
#include "measure/flight.h"

namespace kv20 {

// The three rows are one range in three units, rounded: 250 mph is 402 km/h or 217 knots.
SpeedRange speed_range(std::uint8_t unit) {
    switch (unit) {
        case UNIT_KMH:
            return {26, 402};
        case UNIT_KNOTS:
            return {14, 217};
        default:
            return {16, 250};
    }
}

void load_defaults(Instrument& in) {
    Settings& s = in.settings;
    s.contrast = 37;
    contrast_apply(in);
    s.backlight_on = 1;
    hw_backlight_on(in);
    s.asi_span = 150;
    s.low_alarm_speed = 30;
    s.low_alarm_on = 1;
    s.high_alarm_speed = 80;
    s.high_alarm_on = 1;
    s.asi_filter = FILTER_FAST;
    s.asi_unit = UNIT_MPH;
    // The speed defaults are plain numbers meant in the unit chosen just above, all within its 16
    // to 250.
    s.dist_zero_auto = 0;
    s.hour_fract_dec = 0;
    s.flight_to_speed = 30;
    s.flight_detect_auto = 0;
    s.vs_speed = 30;
    s.vf_speed = 60;
    s.vno_speed = 100;
    s.vne_speed = 130;
    log_erase(in);
    distance_reset(in);
}

void load_cal_defaults(Instrument& in) {
    in.settings.cal_percent = 100;
    in.settings.zero_offset = 0;
    settings_commit(in);
}

// After a change to knots, 250 becomes 217 and 10 becomes 14, while 100 stays 100.
void clamp_speeds(Instrument& in) {
    Settings& s = in.settings;
    const SpeedRange range = speed_range(s.asi_unit);
    std::uint32_t* const speeds[] = {&s.asi_span,  &s.high_alarm_speed, &s.low_alarm_speed,
                                     &s.vs_speed,  &s.vf_speed,         &s.vno_speed,
                                     &s.vne_speed, &s.flight_to_speed};
    for (std::uint32_t* v : speeds) {
        if (*v > range.max) *v = range.max;
    }
    for (std::uint32_t* v : speeds) {
        if (*v < range.min) *v = range.min;
    }
}

}  // namespace kv20
