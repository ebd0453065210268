/*
 * Drives the ADC value screen and the calibration screen one pass at a time and checks both the
 * frame drawn and the state left in the Instrument. Apart from FollowsEverySample, the tests put a
 * fresh Instrument on the wanted screen, change the few fields they care about, call screen_pass
 * with or without a key, and compare. FollowsEverySample goes through ScriptHost instead, because
 * it needs the run loop to take slider samples between passes. The last test compares whole frames
 * with named golden pictures.
 */
#include <gtest/gtest.h>

#include "lcd/text.h"
#include "screens/screens.h"
#include "support/frame_dump.h"
#include "support/golden.h"
#include "support/screen_fixture.h"
#include "support/script_host.h"

namespace kv20 {
namespace {

using test::band_shows;
using test::lit_count;
using test::powered_instrument;
using test::same_region;
using test::screen_pass;

Instrument on_screen(ScreenFn screen, std::uint8_t cursor = 0, std::uint8_t editing = 0) {
    return test::instrument_on(screen, cursor, editing);
}

TEST(AdcValues, ShowsTheLastSampleNotTheSlider) {
    Instrument in = on_screen(screen_adc_values);
    // The two fields hold different numbers, so a screen that drew adc_input would show 12 and
    // fail.
    in.adc_raw = 4096;
    in.adc_input = 12;
    const LcdFrame& f = screen_pass(in);
    EXPECT_TRUE(band_shows(f, 9, 8, "*** DONE ***", 1));
    EXPECT_TRUE(band_shows(f, 0, 16, "ASI: 4096", 0)) << test::frame_to_ascii(f);
    EXPECT_EQ(lit_count(f, 0, 24, 113, 63), 0);
}

TEST(AdcValues, OnlyPushLeaves) {
    struct Case {
        KeyEvent key;
        ScreenFn to;
        std::uint8_t cursor_after;
    };
    // Key code 7 is listed with the turns and arrows as input the screen must consume without
    // moving. Push lands on main menu item 4, the item that opens this screen.
    const Case cases[] = {
        {KEY_CW, screen_adc_values, 0}, {KEY_CCW, screen_adc_values, 0},
        {KEY_F1, screen_adc_values, 0}, {KEY_F2, screen_adc_values, 0},
        {7, screen_adc_values, 0},      {KEY_PUSH, screen_main_menu, 4},
    };
    for (const Case& c : cases) {
        Instrument in = on_screen(screen_adc_values);
        // Copied before the pass, so that the commit check below counts only what the key itself
        // causes. Leaving this screen must not commit settings.
        const HookCounts before = in.hook_counts;
        screen_pass(in, c.key);
        EXPECT_EQ(in.current_screen, c.to) << "key " << int{c.key};
        EXPECT_EQ(in.cursor, c.cursor_after) << "key " << int{c.key};
        EXPECT_EQ(in.pending_key, KEY_NONE);
        EXPECT_EQ(in.hook_counts.settings_commit, before.settings_commit);
    }
}

// The figure follows the samples of the run loop, pass by pass.
TEST(AdcValues, FollowsEverySample) {
    Instrument in{};
    test::ScriptHost host(in);
    host.set_calibrate(true);
    host.keep_frames = true;
    // At pass count 1 the hook switches to the ADC screen and moves the slider; at 2 it lets time
    // run so that a sample is taken. The frame drawn in between therefore still shows 0, and the
    // one after it 2048.
    host.on_pump = [&](test::ScriptHost& h) {
        if (h.passes() == 1) {
            in.current_screen = screen_adc_values;
            in.cursor = 0;
            h.slide(2048);
        } else if (h.passes() == 2) {
            h.tick(6);
        }
    };
    host.run_passes(3);
    // Fatal on a mismatch, since the checks below index frames 81 and 82, the last two of 83.
    ASSERT_EQ(host.frames.size(), 80u + 3u);
    EXPECT_TRUE(band_shows(host.frames[81], 0, 16, "ASI: 0", 0)) << "slider moved, no sample yet";
    EXPECT_TRUE(band_shows(host.frames[82], 0, 16, "ASI: 2048", 0));
}

TEST(Calibrate, RowsShowFactorAndAirspeed) {
    struct Case {
        std::uint8_t cursor, editing, cal;
        std::uint32_t airspeed;
        const char* value;
        std::uint8_t label_inverted, value_inverted;
    };
    const Case cases[] = {
        {0, 0, 100, 0, "+100% 0", 0, 0},
        {1, 0, 150, 87, "+150% 87", 1, 1},
        {1, 1, 50, 402, "+50% 402", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Instrument in = on_screen(screen_calibrate, c.cursor, c.editing);
        in.settings.cal_percent = c.cal;
        in.airspeed = c.airspeed;
        const LcdFrame& f = screen_pass(in);
        EXPECT_TRUE(band_shows(f, 9, 8, "*** DONE ***", c.cursor == 0));
        // Label and value are drawn separately because each has its own inversion: with row 1
        // selected both are inverted, while editing only the value is.
        LcdFrame expected{};
        text_normal(expected, 0, 16, "CAL: ", 0, 1, c.label_inverted);
        text_normal(expected, 40, 16, c.value, 0, 1, c.value_inverted);
        EXPECT_TRUE(same_region(f, expected, 0, 16, 113, 23)) << test::frame_to_ascii(f);
        EXPECT_EQ(lit_count(f, 0, 24, 113, 63), 0);
    }
}

TEST(Calibrate, SelectionHasTwoRows) {
    struct Case {
        std::uint8_t cursor;
        KeyEvent key;
        std::uint8_t after;
    };
    const Case cases[] = {
        {0, KEY_CW, 1},  {0, KEY_F2, 1}, {1, KEY_CW, 1},  {1, KEY_F2, 1},
        {1, KEY_CCW, 0}, {1, KEY_F1, 0}, {0, KEY_CCW, 0}, {0, KEY_F1, 0},
    };
    for (const Case& c : cases) {
        Instrument in = on_screen(screen_calibrate, c.cursor);
        screen_pass(in, c.key);
        EXPECT_EQ(in.cursor, c.after) << int{c.cursor} << " key " << int{c.key};
        EXPECT_EQ(in.settings.cal_percent, 100);
        EXPECT_EQ(in.current_screen, screen_calibrate);
    }
}

TEST(Calibrate, FactorStepsByOneAndStopsAtItsLimits) {
    struct Case {
        std::uint8_t from;
        KeyEvent key;
        std::uint8_t to;
    };
    // While editing, F1 raises the factor like CW and F2 lowers it like CCW, the reverse of the
    // selection table above, where F2 goes forward. The range is 50 to 150 without wrapping, so
    // 150 turned up stays 150.
    const Case cases[] = {
        {100, KEY_CW, 101}, {100, KEY_F1, 101}, {100, KEY_CCW, 99}, {100, KEY_F2, 99},
        {149, KEY_CW, 150}, {150, KEY_CW, 150}, {150, KEY_F1, 150}, {51, KEY_F2, 50},
        {50, KEY_F2, 50},   {50, KEY_CCW, 50},  {50, KEY_CW, 51},   {150, KEY_CCW, 149},
    };
    // KeyFast makes no difference here.
    for (std::uint8_t step : {1, 10}) {
        for (const Case& c : cases) {
            Instrument in = on_screen(screen_calibrate, 1, 1);
            // Even with a step of 10, a turn up from 100 must give 101, not 110.
            in.edit_step = step;
            in.settings.cal_percent = c.from;
            screen_pass(in, c.key);
            EXPECT_EQ(in.settings.cal_percent, c.to)
                << "from " << int{c.from} << " key " << int{c.key} << " step " << int{step};
            EXPECT_EQ(in.cursor, 1);
            EXPECT_EQ(in.editing, 1);
        }
    }
}

TEST(Calibrate, PushOnDoneCommitsAndReturnsToCalibrateItem) {
    struct Case {
        std::uint8_t cursor, editing;
        ScreenFn to;
        std::uint8_t cursor_after, editing_after;
        std::uint32_t commits;
    };
    // Push on row 0 commits once and returns to item 5 of the main menu. On row 1 it only switches
    // editing on or off, without a commit.
    const Case cases[] = {
        {0, 0, screen_main_menu, 5, 0, 1},
        {1, 0, screen_calibrate, 1, 1, 0},
        {1, 1, screen_calibrate, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Instrument in = on_screen(screen_calibrate, c.cursor, c.editing);
        const std::uint32_t commits = in.hook_counts.settings_commit;
        screen_pass(in, KEY_PUSH);
        EXPECT_EQ(in.current_screen, c.to) << "row " << int{c.cursor};
        EXPECT_EQ(in.cursor, c.cursor_after) << "row " << int{c.cursor};
        EXPECT_EQ(in.editing, c.editing_after) << "row " << int{c.cursor};
        EXPECT_EQ(in.hook_counts.settings_commit, commits + c.commits) << "row " << int{c.cursor};
    }
}

TEST(FactoryGolden, CharacteristicFrames) {
    Instrument adc = on_screen(screen_adc_values);
    adc.adc_raw = 1234;
    EXPECT_GOLDEN(screen_pass(adc), "adc_values");
    Instrument cal = on_screen(screen_calibrate, 1, 1);
    cal.settings.cal_percent = 104;
    cal.airspeed = 85;
    EXPECT_GOLDEN(screen_pass(cal), "calibrate_editing");
    Instrument top = on_screen(screen_calibrate);
    EXPECT_GOLDEN(screen_pass(top), "calibrate_top");
}

}  // namespace
}  // namespace kv20
