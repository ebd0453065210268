/*
 * Checks the numbers that loading the defaults, looking up a unit's speed range and clamping the
 * speeds must produce. The first test loads the general defaults and then the calibration defaults
 * on one Instrument, and uses values planted beforehand to see what each call touches. The clamp
 * test starts from a fresh Instrument for each case, so no case sees the speeds of another.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

namespace kv20 {
namespace {

TEST(Settings, DefaultsAndHooks) {
    Instrument in{};
    // 77 and 5 differ from the calibration defaults 100 and 0, and 999 from a cleared distance, so
    // a kept value can be told from a reloaded one.
    in.settings.cal_percent = 77;
    in.settings.zero_offset = 5;
    in.distance_acc = 999;
    load_defaults(in);
    // A reference and not a copy, so the checks after load_cal_defaults see the new values.
    const Settings& s = in.settings;
    EXPECT_EQ(s.contrast, 37);
    EXPECT_EQ(s.backlight_on, 1);
    EXPECT_EQ(s.asi_span, 150u);
    EXPECT_EQ(s.low_alarm_speed, 30u);
    EXPECT_EQ(s.low_alarm_on, 1);
    EXPECT_EQ(s.high_alarm_speed, 80u);
    EXPECT_EQ(s.high_alarm_on, 1);
    EXPECT_EQ(s.asi_filter, FILTER_FAST);
    EXPECT_EQ(s.asi_unit, UNIT_MPH);
    EXPECT_EQ(s.dist_zero_auto, 0);
    EXPECT_EQ(s.hour_fract_dec, 0);
    EXPECT_EQ(s.flight_to_speed, 30u);
    EXPECT_EQ(s.flight_detect_auto, 0);
    EXPECT_EQ(s.vs_speed, 30u);
    EXPECT_EQ(s.vf_speed, 60u);
    EXPECT_EQ(s.vno_speed, 100u);
    EXPECT_EQ(s.vne_speed, 130u);
    // The calibration values are loaded separately.
    EXPECT_EQ(s.cal_percent, 77);
    EXPECT_EQ(s.zero_offset, 5u);
    EXPECT_EQ(in.distance_acc, 0u);
    EXPECT_EQ(in.hook_counts.contrast_apply, 1u);
    EXPECT_EQ(in.hook_counts.hw_backlight_on, 1u);
    EXPECT_EQ(in.hook_counts.log_erase, 1u);
    load_cal_defaults(in);
    EXPECT_EQ(s.cal_percent, 100);
    EXPECT_EQ(s.zero_offset, 0u);
    EXPECT_EQ(in.hook_counts.settings_commit, 1u);
}

TEST(Settings, SpeedRanges) {
    // The limits agree across units after rounding: 250 mph is 402.3 km/h or 217.2 knots, and 16
    // mph is 25.7 km/h or 13.9 knots.
    EXPECT_EQ(speed_range(UNIT_MPH).min, 16u);
    EXPECT_EQ(speed_range(UNIT_MPH).max, 250u);
    EXPECT_EQ(speed_range(UNIT_KMH).min, 26u);
    EXPECT_EQ(speed_range(UNIT_KMH).max, 402u);
    EXPECT_EQ(speed_range(UNIT_KNOTS).min, 14u);
    EXPECT_EQ(speed_range(UNIT_KNOTS).max, 217u);
}

TEST(Settings, ClampKeepsNumbersAndMovesOnlyOutliers) {
    struct Case {
        std::uint8_t unit;
        std::uint32_t before, after;
    };
    // The last case needs an unsigned comparison: read as signed, 0xFFFFFFFF would be -1 and end
    // at 16 instead of 250.
    const Case cases[] = {
        {UNIT_MPH, 402, 250}, {UNIT_KNOTS, 250, 217}, {UNIT_KNOTS, 100, 100},
        {UNIT_KMH, 217, 217}, {UNIT_KMH, 16, 26},     {UNIT_MPH, 16, 16},
        {UNIT_MPH, 250, 250}, {UNIT_KNOTS, 0, 14},    {UNIT_MPH, 0xFFFFFFFF, 250}};
    for (const Case& c : cases) {
        Instrument in{};
        in.settings.asi_unit = c.unit;
        Settings& s = in.settings;
        // All eight speeds start from the same value, so one that the clamp left out would show in
        // the out-of-range cases.
        for (std::uint32_t* v : {&s.asi_span, &s.low_alarm_speed, &s.high_alarm_speed, &s.vs_speed,
                                 &s.vf_speed, &s.vno_speed, &s.vne_speed, &s.flight_to_speed})
            *v = c.before;
        clamp_speeds(in);
        for (std::uint32_t v : {s.asi_span, s.low_alarm_speed, s.high_alarm_speed, s.vs_speed,
                                s.vf_speed, s.vno_speed, s.vne_speed, s.flight_to_speed})
            EXPECT_EQ(v, c.after) << "unit " << int{c.unit} << " from " << c.before;
    }
}

}  // namespace
}  // namespace kv20
