/*
 * Checks the main flight screen at pixel level: the speed bar with its ticks, labels, markers and
 * pointer, the airspeed figures, the distance and time texts, the alarm flashing and the effect of
 * the keys. Tests set fields of an Instrument by hand, run a screen pass and examine the frame it
 * yields. Texts are compared with the same string drawn into a blank frame, other parts through
 * single pixels or counts of lit ones, and whole layouts through stored pictures. The coordinates
 * are tied to the screen's layout, so moving an element there means changing them here.
 */
#include <gtest/gtest.h>

#include "lcd/text.h"
#include "screens/main_screen.h"
#include "screens/screens.h"
#include "support/golden.h"
#include "support/screen_fixture.h"

namespace kv20 {
namespace {

using test::lit_count;
using test::powered_instrument;
using test::same_region;
using test::screen_pass;

// A main screen with nothing on the bar but what a test puts there.
Instrument quiet_main() {
    Instrument in = powered_instrument();
    Settings& s = in.settings;
    s.low_alarm_on = 0;
    s.high_alarm_on = 0;
    // 250 lies beyond the default span of 150, and a marker past the span is not drawn. A test
    // that raised the span to 250 would bring all four back, since a marker equal to the span is
    // drawn.
    s.vs_speed = s.vf_speed = s.vno_speed = s.vne_speed = 250;
    return in;
}

TEST(MainScreen, BarPositions) {
    struct Case {
        std::uint32_t span, speed;
        int column;
    };
    // The scale is the span over 113 columns, and the position is the speed divided by it, cut to
    // a whole number: at span 150, 100 / 1.3274336 = 75.3 gives 75. A speed equal to the span
    // lands on 113 or 112 depending on how the float division rounds, so these rows pin the exact
    // arithmetic; speed * 113 / span in integers would give 113 at span 100.
    const Case cases[] = {{150, 16, 12},   {150, 30, 22},   {150, 60, 45},   {150, 80, 60},
                          {150, 100, 75},  {150, 130, 97},  {150, 150, 113}, {100, 100, 112},
                          {120, 120, 113}, {30, 30, 113},   {130, 130, 112}, {200, 200, 112},
                          {250, 250, 112}, {151, 150, 112}, {250, 16, 7}};
    EXPECT_FLOAT_EQ(bar_scale_of(150), 1.3274336f);
    for (const Case& c : cases) {
        EXPECT_EQ(bar_position(c.speed, bar_scale_of(c.span)), c.column)
            << "span " << c.span << " speed " << c.speed;
    }
    // On the screen: the default threshold ticks stand at 22 and 60, above the bar frame.
    Instrument in = powered_instrument();
    const LcdFrame& f = screen_pass(in);
    // Column 0 is left out. Columns 56 and 113 are the ticks of the scale itself, and the
    // thresholds of 30 and 80 give 22 and 60 as in the table above.
    for (int x = 1; x < LCD_WIDTH; ++x) {
        const bool scale_tick = x == 56 || x == 113;
        EXPECT_EQ(lcd_test(f, static_cast<std::uint8_t>(x), 46), x == 22 || x == 60 || scale_tick)
            << x;
    }
}

TEST(MainScreen, ThresholdBeyondTheScaleIsNotDrawn) {
    Instrument in = quiet_main();
    in.settings.asi_span = 30;
    in.settings.high_alarm_on = 1;
    // At span 30 the scale puts 80 at column 301, far off the display; cut to eight bits that
    // would be 45, inside the columns counted below.
    in.settings.high_alarm_speed = 80;
    in.max_airspeed = 30;
    const LcdFrame& f = screen_pass(in);
    // The two ranges step around columns 56 and 113, where the scale's own ticks stand.
    EXPECT_EQ(lit_count(f, 1, 46, 55, 46) + lit_count(f, 57, 46, 112, 46), 0);
}

TEST(MainScreen, ScaleLabels) {
    struct Case {
        std::uint32_t span;
        const char* middle;
        std::uint8_t middle_x;
        const char* end;
    };
    // The middle label is half the span, rounded down: 151 gives 75 and 16 gives 8. A one-digit
    // middle starts four columns further right to stay centred, and the end label is padded to
    // three characters so that its last digit keeps its place.
    const Case cases[] = {{151, "75", 49, "151"}, {16, "8", 53, " 16"}, {150, "75", 49, "150"}};
    for (const Case& c : cases) {
        Instrument in = quiet_main();
        in.settings.asi_span = c.span;
        const LcdFrame& f = screen_pass(in);
        LcdFrame expected{};
        text_normal(expected, 0, 36, "0", 0, 1, 0);
        text_normal(expected, c.middle_x, 36, c.middle, 0, 1, 0);
        text_normal(expected, 91, 36, c.end, 0, 1, 0);
        EXPECT_TRUE(same_region(f, expected, 0, 36, 113, 43)) << c.span;
    }
}

TEST(MainScreen, MarkersUpToTheSpan) {
    // The limit is inclusive: at the default span 150 is drawn and 151 is not. The other three
    // markers stay at 250, out of the picture, so they cannot light the counted area.
    for (auto [speed, drawn] : {std::pair{150u, true}, {151u, false}, {100u, true}}) {
        Instrument in = quiet_main();
        in.settings.vne_speed = speed;
        in.max_airspeed = 0;
        const LcdFrame& f = screen_pass(in);
        EXPECT_EQ(lit_count(f, 4, 56, 113, 63) > 0, drawn) << speed;
    }
}

TEST(MainScreen, BarAndPointerHeldAtTheEnd) {
    Instrument in = quiet_main();
    // Both speeds pass the span of 150. Unlimited, they would stand at columns 150 and 165.
    in.airspeed = 200;
    in.max_airspeed = 220;
    const LcdFrame& f = screen_pass(in);
    EXPECT_TRUE(lcd_test(f, 1, 50));
    EXPECT_TRUE(lcd_test(f, 112, 50));
    // The bar toggles the frame's right edge open; the pointer's line then sets it again.
    EXPECT_TRUE(lcd_test(f, 113, 46));
    // At row 44 the pointer reaches two columns to each side of its centre, so centred on 113 it
    // starts at 111 and leaves 110 dark.
    EXPECT_TRUE(lcd_test(f, 111, 44));
    EXPECT_TRUE(lcd_test(f, 113, 44));
    EXPECT_FALSE(lcd_test(f, 110, 44));
}

TEST(MainScreen, PointerAtZeroIsCut) {
    Instrument in = quiet_main();
    in.max_airspeed = 0;
    const LcdFrame& f = screen_pass(in);
    // Away from the scale tick at column 0's neighbours, the triangle keeps columns 0 to 2.
    EXPECT_EQ(lit_count(f, 0, 44, 40, 44), 3);
    EXPECT_TRUE(lcd_test(f, 0, 44) && lcd_test(f, 1, 44) && lcd_test(f, 2, 44));
    // One row lower the triangle is a column narrower on each side, so 0 and 1 remain of its three
    // columns.
    EXPECT_EQ(lit_count(f, 0, 45, 40, 45), 2);
}

TEST(MainScreen, DistanceAndTimeTexts) {
    struct Case {
        std::uint8_t unit;
        std::uint32_t tenths;
        const char* text;
    };
    // Tenths of a mile are converted and rounded to the nearest tenth: 123 * 1.609 = 197.9 reads
    // 19.8, and 123 * 0.869 = 106.9 reads 10.7. A count of 65535 reads as question marks in each
    // unit. 2669325 * 1609 still fits 32 bits and 3000000 * 1609 does not, so the long distances
    // stand on both sides of the wrap.
    const Case cases[] = {
        {UNIT_MPH, 0, "D  0.0"},
        {UNIT_KMH, 0, "D  0.0"},
        {UNIT_KNOTS, 0, "D  0.0"},
        {UNIT_MPH, 123, "D 12.3"},
        {UNIT_KMH, 123, "D 19.8"},
        {UNIT_KNOTS, 123, "D 10.7"},
        {UNIT_MPH, 65535, "D???.?"},
        {UNIT_KMH, 65535, "D???.?"},
        {UNIT_KNOTS, 65535, "D???.?"},
        {UNIT_MPH, 10000, "D1000.0"},
        // Long distances must not wrap as a 32-bit product would; only the first six characters
        // fit on the screen.
        {UNIT_KMH, 2669325, "D429494.4"},
        {UNIT_KMH, 3000000, "D482700.0"},
        {UNIT_KNOTS, 4942404, "D429494.9"},
        {UNIT_KNOTS, 5000000, "D434500.0"},
        {UNIT_MPH, 5000000, "D500000.0"},
    };
    for (const Case& c : cases) {
        Instrument in = quiet_main();
        in.settings.asi_unit = c.unit;
        // 720 counts make one tenth, so 719 is the largest remainder. The longest case, 5000000 *
        // 720 + 719 = 3600000719, still fits the 32-bit arithmetic used here.
        in.distance_acc = c.tenths * 720 + 719;  // the remainder does not count
        const LcdFrame& f = screen_pass(in);
        LcdFrame expected{};
        text_normal(expected, 66, 0, c.text, 0, 1, 0);
        EXPECT_TRUE(same_region(f, expected, 66, 0, 113, 7)) << c.text;
    }
    // The flag changes the separator and not the digits: five minutes read 05 either way.
    for (auto [dec, text] : {std::pair{0, "T01:05"}, {1, "T01.05"}}) {
        Instrument in = quiet_main();
        in.settings.hour_fract_dec = static_cast<std::uint8_t>(dec);
        in.flight_hour = 1;
        in.flight_min = 5;
        const LcdFrame& f = screen_pass(in);
        LcdFrame expected{};
        text_normal(expected, 66, 8, text, 0, 1, 0);
        EXPECT_TRUE(same_region(f, expected, 66, 8, 113, 15)) << text;
    }
}

TEST(MainScreen, AirspeedFigurePlacement) {
    struct Case {
        std::uint32_t airspeed;
        int first_column;
    };
    // Three digits of 22 columns each are right-aligned without leading zeros, so 16 begins at
    // column 22 and 0 at 44. For 250 the range to the left runs from 0 to -1, which must count as
    // empty.
    for (const Case c : {Case{16, 22}, Case{0, 44}, Case{250, 0}}) {
        Instrument in = quiet_main();
        in.airspeed = c.airspeed;
        const LcdFrame& f = screen_pass(in);
        EXPECT_EQ(lit_count(f, 0, 3, c.first_column - 1, 34), 0) << c.airspeed;
        EXPECT_GT(lit_count(f, c.first_column, 3, c.first_column + 21, 34), 0) << c.airspeed;
    }
}

TEST(MainScreen, FiguresAndBarFlashWhileTheAlarmConditionHolds) {
    // The same result is asked for with and without the acknowledgement, so acknowledging must not
    // stop the flashing.
    for (std::uint8_t ack : {0, 1}) {
        Instrument in = powered_instrument();
        in.airspeed = 100;  // above the high alarm of 80
        in.alarm_active = 1;
        in.alarm_ack = ack;
        in.blink_phase = 0;
        LcdFrame dark = screen_pass(in);
        EXPECT_EQ(lit_count(dark, 0, 3, 65, 34), 0);
        // Speed 100 fills the bar to column 75, so this pixel lies inside it and must go dark
        // along with the figures.
        EXPECT_FALSE(lcd_test(dark, 30, 50));
        in.blink_phase = 1;
        LcdFrame lit = screen_pass(in);
        EXPECT_GT(lit_count(lit, 0, 3, 65, 34), 0);
        EXPECT_TRUE(lcd_test(lit, 30, 50));
    }
}

TEST(MainScreen, Keys) {
    struct Case {
        KeyEvent key;
        std::uint8_t detect, alarm;
        ScreenFn to;
    };
    // With automatic flight detection F1 leaves the screen as it is. During an alarm a push is
    // spent on the acknowledgement and does not open the menu, and an unknown key code is consumed
    // without a move.
    const Case cases[] = {
        {KEY_PUSH, 0, 0, screen_main_menu},   {KEY_CW, 0, 0, screen_max_airspeed},
        {KEY_CCW, 0, 0, screen_max_airspeed}, {KEY_F1, 0, 0, screen_flight_toggle},
        {KEY_F1, 1, 0, screen_main},          {KEY_F2, 0, 0, screen_reset_distance},
        {KEY_PUSH, 0, 1, screen_main},        {9, 0, 0, screen_main},
    };
    for (const Case& c : cases) {
        Instrument in = powered_instrument();
        in.settings.flight_detect_auto = c.detect;
        in.alarm_active = c.alarm;
        // Non-zero on entry, so that the reset made on the way to the main menu can be seen.
        in.cursor = 3;
        in.editing = 1;
        screen_pass(in, c.key);
        EXPECT_EQ(in.current_screen, c.to) << int{c.key};
        EXPECT_EQ(in.pending_key, KEY_NONE);
        EXPECT_EQ(in.alarm_ack, c.alarm) << "only a key during an alarm acknowledges it";
        if (c.to == screen_main_menu) {
            EXPECT_EQ(in.cursor, 0);
            EXPECT_EQ(in.editing, 0);
        }
    }
}

// Golden pictures of the flight screen; each was looked at as an image before it was kept.
TEST(MainScreen, Golden) {
    Instrument rest = powered_instrument();
    EXPECT_GOLDEN(screen_pass(rest), "main_rest");

    Instrument flight = powered_instrument();
    flight.airspeed = 72;
    flight.max_airspeed = 78;
    flight.in_flight = 1;
    flight.flight_hour = 1;
    flight.flight_min = 5;
    flight.distance_acc = 123 * 720;
    EXPECT_GOLDEN(screen_pass(flight), "main_flight");

    Instrument alarm = powered_instrument();
    alarm.airspeed = 95;
    alarm.max_airspeed = 95;
    // The alarm is set by hand, with 95 above the default high alarm of 80. The two pictures come
    // from the same instrument with just the blink phase changed.
    alarm.alarm_active = 1;
    alarm.blink_phase = 1;
    EXPECT_GOLDEN(screen_pass(alarm), "main_alarm_on");
    alarm.blink_phase = 0;
    EXPECT_GOLDEN(screen_pass(alarm), "main_alarm_off");

    Instrument kmh = powered_instrument();
    kmh.settings.asi_unit = UNIT_KMH;
    kmh.settings.asi_span = 250;
    kmh.settings.vs_speed = 70;
    kmh.settings.vf_speed = 110;
    kmh.settings.vno_speed = 180;
    kmh.settings.vne_speed = 220;
    kmh.settings.low_alarm_speed = 60;
    kmh.settings.high_alarm_speed = 230;
    kmh.airspeed = 148;
    kmh.max_airspeed = 201;
    // 4567 tenths of a mile round to 734.8 km, which fills all six characters of the distance
    // text.
    kmh.distance_acc = 4567 * 720;
    EXPECT_GOLDEN(screen_pass(kmh), "main_kmh");

    Instrument knots = powered_instrument();
    knots.settings.asi_unit = UNIT_KNOTS;
    knots.settings.asi_span = 120;
    knots.settings.vs_speed = 40;
    knots.settings.vf_speed = 45;  // overlapping captions: the later one covers the earlier
    knots.settings.vno_speed = 95;
    // Equal to the span, the last speed at which the marker is still drawn.
    knots.settings.vne_speed = 120;
    knots.airspeed = 64;
    knots.max_airspeed = 88;
    knots.settings.hour_fract_dec = 1;
    knots.flight_hour = 2;
    knots.flight_min = 30;
    EXPECT_GOLDEN(screen_pass(knots), "main_knots");
}

}  // namespace
}  // namespace kv20
