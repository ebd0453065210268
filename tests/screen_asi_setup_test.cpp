/*
 * Checks the airspeed setup list and its zeroing confirmation, mostly by running single screen
 * passes on a prepared instrument. A test puts the instrument on a row, feeds at most one key per
 * pass through screen_pass, and then reads the settings, the screen state, the hook counters or
 * the frame. Expected rows are drawn with the same text routines into an empty frame, so the
 * comparison covers placement and inversion but not the glyph shapes. Two tests go through
 * ScriptHost instead, because sampling and the KeyFast switch act in the run loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/hooks.h"
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "screens/screens.h"
#include "support/frame_dump.h"
#include "support/golden.h"
#include "support/screen_fixture.h"
#include "support/script_host.h"

namespace kv20 {
namespace {

using test::lit_count;
using test::powered_instrument;
using test::same_region;
using test::screen_pass;

// Starts straight on the list, without going through the main menu. The cursor counts list rows
// from 0 (DONE) to 13 (VNE SPEED), not screen rows; with editing at 1 the keys change the selected
// value instead of moving the cursor.
Instrument in_setup(std::uint8_t cursor, std::uint8_t editing = 0) {
    Instrument in = powered_instrument();
    in.current_screen = screen_asi_setup;
    in.cursor = cursor;
    in.editing = editing;
    return in;
}

// What one screen row shows: a text at x, plain or inverted as one bar.
struct RowView {
    std::uint8_t x;
    const char* text;
    std::uint8_t invert;
};

// The row band of the frame holds exactly this text and nothing else.
::testing::AssertionResult row_shows(const LcdFrame& f, std::uint8_t screen_row, RowView v) {
    // Screen row 0 starts at pixel row 8, below the title band, so row 6 covers 56 to 63. The full
    // width from 0 to 113 is compared, so a stray pixel beside the text fails too.
    LcdFrame expected{};
    const auto y = static_cast<std::uint8_t>(8 * screen_row + 8);
    text_normal(expected, v.x, y, v.text, 0, 1, v.invert);
    if (same_region(f, expected, 0, y, 113, y + 7)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "screen row " << int{screen_row} << " is not \"" << v.text << "\"\n"
           << test::frame_to_ascii(f);
}

// A label at 0 followed at once by its value draws the same pixels as the two run together.
TEST(AsiSetup, ScrollingShowsTheRightSevenRows) {
    struct Case {
        std::uint8_t cursor;
        RowView rows[7];
    };
    // The window holds seven of the fourteen rows and moves only once the cursor passes 6: the
    // first row shown is then cursor - 6. Cursor 7 starts the window at row 1 (ZERO ASI), cursor
    // 13 at row 7 (ASI UNIT), and the selected row stays at the bottom.
    const Case cases[] = {
        {0,
         {{9, "*** DONE ***", 1},
          {0, "ZERO ASI", 0},
          {0, "ASI SPAN: 150", 0},
          {0, "LOW ALARM: ON", 0},
          {0, "LOW ALARM: 30", 0},
          {0, "HIGH ALARM:ON", 0},
          {0, "HIGH ALARM:80", 0}}},
        {6,
         {{9, "*** DONE ***", 0},
          {0, "ZERO ASI", 0},
          {0, "ASI SPAN: 150", 0},
          {0, "LOW ALARM: ON", 0},
          {0, "LOW ALARM: 30", 0},
          {0, "HIGH ALARM:ON", 0},
          {0, "HIGH ALARM:80", 1}}},
        // One row down: DONE is gone and ZERO ASI is the first row under the title.
        {7,
         {{0, "ZERO ASI", 0},
          {0, "ASI SPAN: 150", 0},
          {0, "LOW ALARM: ON", 0},
          {0, "LOW ALARM: 30", 0},
          {0, "HIGH ALARM:ON", 0},
          {0, "HIGH ALARM:80", 0},
          {0, "ASI UNIT:mph", 1}}},
        {13,
         {{0, "ASI UNIT:mph", 0},
          {0, "ASI FILT: FAST", 0},
          {0, "DIST ZERO: MAN", 0},
          {0, "VS SPEED: 30", 0},
          {0, "VF SPEED: 60", 0},
          {0, "VNO SPEED: 100", 0},
          {0, "VNE SPEED: 130", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cursor " << int{c.cursor});
        Instrument in = in_setup(c.cursor);
        const LcdFrame& f = screen_pass(in);
        for (std::uint8_t r = 0; r < 7; ++r) EXPECT_TRUE(row_shows(f, r, c.rows[r]));
        // Rows scrolled off above the window leave the title band as the title alone.
        Instrument title_only = in_setup(c.cursor);
        draw_title(title_only, " ASI SETUP ");
        EXPECT_TRUE(same_region(f, title_only.frame, 0, 0, 113, 7));
    }
}

TEST(AsiSetup, EditedValueAloneIsInverted) {
    // Cursor 4 needs no scrolling, so the row starts at pixel row 8 * 4 + 8 = 40. The label has 11
    // characters of 8 columns, which puts the value at column 88.
    Instrument in = in_setup(4, 1);
    const LcdFrame& f = screen_pass(in);
    LcdFrame expected{};
    text_normal(expected, 0, 40, "LOW ALARM: ", 0, 1, 0);
    text_normal(expected, 88, 40, "30", 0, 1, 1);
    EXPECT_TRUE(same_region(f, expected, 0, 40, 113, 47)) << test::frame_to_ascii(f);
}

// Outside editing, CW and F2 move down the list while CCW and F1 move up. The F keys change sense
// in a speed row under edit, where F1 raises the value and F2 lowers it. The codes 9 and 0xFF are
// consumed and move nothing.
TEST(AsiSetup, SelectionMovesAndStopsAtBothEnds) {
    struct Case {
        std::uint8_t cursor;
        KeyEvent key;
        std::uint8_t after;
    };
    const Case cases[] = {
        {0, KEY_CW, 1},    {0, KEY_F2, 1},   {0, KEY_CCW, 0},  {0, KEY_F1, 0},
        {6, KEY_CW, 7},    {7, KEY_CCW, 6},  {13, KEY_CW, 13}, {13, KEY_F2, 13},
        {13, KEY_CCW, 12}, {13, KEY_F1, 12}, {5, 9, 5},        {5, 0xFF, 5},
    };
    for (const Case& c : cases) {
        Instrument in = in_setup(c.cursor);
        const Settings before = in.settings;
        screen_pass(in, c.key);
        EXPECT_EQ(in.cursor, c.after) << int{c.cursor} << " key " << int{c.key};
        EXPECT_EQ(in.editing, 0);
        EXPECT_EQ(in.pending_key, KEY_NONE);
        EXPECT_EQ(in.current_screen, screen_asi_setup);
        EXPECT_EQ(in.settings.asi_span, before.asi_span);
        EXPECT_EQ(in.settings.low_alarm_on, before.low_alarm_on);
    }
}

// PUSH acts by row: row 0 goes back to the main menu with the cursor on entry 3, row 1 opens the
// zeroing confirmation and keeps the cursor, and the value rows switch editing on or off without
// losing the selection.
TEST(AsiSetup, PushLeavesOpensOrEdits) {
    struct Case {
        std::uint8_t cursor, editing;
        ScreenFn to;
        std::uint8_t cursor_after, editing_after;
    };
    const Case cases[] = {
        {0, 0, screen_main_menu, 3, 0},   {1, 0, screen_zero_asi, 1, 0},
        {2, 0, screen_asi_setup, 2, 1},   {9, 0, screen_asi_setup, 9, 1},
        {13, 0, screen_asi_setup, 13, 1}, {13, 1, screen_asi_setup, 13, 0},
        {7, 1, screen_asi_setup, 7, 0},
    };
    for (const Case& c : cases) {
        Instrument in = in_setup(c.cursor, c.editing);
        const std::uint32_t commits = in.hook_counts.settings_commit;
        screen_pass(in, KEY_PUSH);
        EXPECT_EQ(in.current_screen, c.to) << "row " << int{c.cursor};
        EXPECT_EQ(in.cursor, c.cursor_after) << "row " << int{c.cursor};
        EXPECT_EQ(in.editing, c.editing_after) << "row " << int{c.cursor};
        EXPECT_EQ(in.hook_counts.settings_commit, commits) << "nothing here commits";
    }
}

// The speed settings that share the range of the unit. flight_to_speed has no row in this list,
// but it is clamped with the others when the unit changes, so it has to be in the table.
std::uint32_t Settings::*const speed_fields[] = {
    &Settings::asi_span,  &Settings::low_alarm_speed, &Settings::high_alarm_speed,
    &Settings::vs_speed,  &Settings::vf_speed,        &Settings::vno_speed,
    &Settings::vne_speed, &Settings::flight_to_speed,
};

// The ranges are 16 to 250 in mph, 14 to 217 in knots and 26 to 402 in km/h. A step past one end
// lands exactly on the other end and drops the remainder: in steps of ten, 245 mph would give 255
// and becomes 16, and 20 would give 10 and becomes 250. Reaching a limit exactly is still in
// range, as 240 to 250 shows.
TEST(AsiSetup, SpeedRowsStepAndWrapWithinTheUnitRange) {
    struct Case {
        std::uint8_t row;
        std::uint32_t Settings::*field;
        std::uint8_t unit, step;
        std::uint32_t from;
        KeyEvent key;
        std::uint32_t to;
    };
    const Case cases[] = {
        {2, &Settings::asi_span, UNIT_MPH, 1, 249, KEY_CW, 250},
        {2, &Settings::asi_span, UNIT_MPH, 1, 250, KEY_CW, 16},
        {2, &Settings::asi_span, UNIT_MPH, 1, 17, KEY_CCW, 16},
        {2, &Settings::asi_span, UNIT_MPH, 1, 16, KEY_CCW, 250},
        {2, &Settings::asi_span, UNIT_MPH, 1, 249, KEY_F1, 250},
        {2, &Settings::asi_span, UNIT_MPH, 1, 17, KEY_F2, 16},
        {2, &Settings::asi_span, UNIT_MPH, 10, 245, KEY_CW, 16},
        {2, &Settings::asi_span, UNIT_MPH, 10, 240, KEY_CW, 250},
        {2, &Settings::asi_span, UNIT_MPH, 10, 20, KEY_CCW, 250},
        {2, &Settings::asi_span, UNIT_MPH, 10, 26, KEY_F2, 16},
        {4, &Settings::low_alarm_speed, UNIT_KNOTS, 1, 217, KEY_F1, 14},
        {4, &Settings::low_alarm_speed, UNIT_KNOTS, 1, 14, KEY_CCW, 217},
        {6, &Settings::high_alarm_speed, UNIT_KMH, 1, 250, KEY_CW, 251},
        {6, &Settings::high_alarm_speed, UNIT_KMH, 10, 400, KEY_CW, 26},
        {10, &Settings::vs_speed, UNIT_MPH, 1, 30, KEY_CW, 31},
        {11, &Settings::vf_speed, UNIT_MPH, 1, 60, KEY_F2, 59},
        {12, &Settings::vno_speed, UNIT_KMH, 1, 402, KEY_CW, 26},
        {13, &Settings::vne_speed, UNIT_MPH, 10, 130, KEY_CCW, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << int{c.row} << " from " << c.from << " key "
                                        << int{c.key} << " step " << int{c.step});
        Instrument in = in_setup(c.row, 1);
        in.settings.asi_unit = c.unit;
        in.edit_step = c.step;
        in.settings.*c.field = c.from;
        // Only the edited field may differ from the start. This holds only while the other speeds
        // lie inside the range of the unit under test, since a pass clamps them as well.
        Settings expected = in.settings;
        expected.*c.field = c.to;
        screen_pass(in, c.key);
        for (auto field : speed_fields) EXPECT_EQ(in.settings.*field, expected.*field);
        EXPECT_EQ(in.cursor, c.row) << "the selection stays while editing";
        EXPECT_EQ(in.editing, 1);
    }
}

// An on/off value has no direction, so the four keys do the same thing. Both start values are
// tried to tell a toggle from a fixed result.
TEST(AsiSetup, OnOffRowsToggleBothWays) {
    struct Row {
        std::uint8_t row;
        std::uint8_t Settings::*field;
    };
    const Row rows[] = {{3, &Settings::low_alarm_on},
                        {5, &Settings::high_alarm_on},
                        {9, &Settings::dist_zero_auto}};
    for (const Row& r : rows) {
        for (KeyEvent key : {KEY_CW, KEY_CCW, KEY_F1, KEY_F2}) {
            for (std::uint8_t from : {0, 1}) {
                Instrument in = in_setup(r.row, 1);
                in.settings.*r.field = from;
                screen_pass(in, key);
                EXPECT_EQ(in.settings.*r.field, 1 - from)
                    << "row " << int{r.row} << " key " << int{key} << " from " << int{from};
            }
        }
    }
}

// CW and F1 walk from mph to km/h, knots and back to mph; CCW and F2 walk the other way. Each step
// also replaces the maximum with the current airspeed and commits it once.
TEST(AsiSetup, UnitCyclesAndEveryStepResetsTheMaximum) {
    struct Case {
        KeyEvent key;
        std::uint8_t path[4];
    };
    const Case cases[] = {
        {KEY_CW, {0, 1, 2, 0}},
        {KEY_F1, {0, 1, 2, 0}},
        {KEY_CCW, {0, 2, 1, 0}},
        {KEY_F2, {0, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        Instrument in = in_setup(7, 1);
        for (int i = 1; i < 4; ++i) {
            // The airspeed changes with the step (41, 42, 43) and the maximum goes back to 200, so
            // each step must do its own reset; a value left from the step before would not match.
            in.airspeed = 40 + i;
            in.max_airspeed = 200;
            const std::uint32_t commits = in.hook_counts.max_commit;
            screen_pass(in, c.key);
            EXPECT_EQ(in.settings.asi_unit, c.path[i]) << "key " << int{c.key} << " step " << i;
            EXPECT_EQ(in.max_airspeed, in.airspeed);
            EXPECT_EQ(in.hook_counts.max_commit, commits + 1);
        }
    }
}

// The filter cycles in the same key order as the unit, but the maximum of 200 has to survive
// although the airspeed is only 40.
TEST(AsiSetup, FilterCyclesWithoutTouchingTheMaximum) {
    struct Case {
        KeyEvent key;
        std::uint8_t path[4];
    };
    const Case cases[] = {
        {KEY_CW, {0, 1, 2, 0}},
        {KEY_F1, {0, 1, 2, 0}},
        {KEY_CCW, {0, 2, 1, 0}},
        {KEY_F2, {0, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        Instrument in = in_setup(8, 1);
        // A freshly prepared instrument shows FAST (1), so the start of the paths has to be set.
        in.settings.asi_filter = 0;
        in.airspeed = 40;
        in.max_airspeed = 200;
        for (int i = 1; i < 4; ++i) {
            screen_pass(in, c.key);
            EXPECT_EQ(in.settings.asi_filter, c.path[i]) << "key " << int{c.key} << " step " << i;
        }
        EXPECT_EQ(in.max_airspeed, 200u);
        EXPECT_EQ(in.hook_counts.max_commit, 0u);
        EXPECT_EQ(in.settings.asi_unit, UNIT_MPH);
    }
}

TEST(AsiSetup, FilterWordsFollowTheSetting) {
    const char* const shown[] = {"ASI FILT: NONE", "ASI FILT: FAST", "ASI FILT: SLOW"};
    for (std::uint8_t filter = 0; filter < 3; ++filter) {
        Instrument in = in_setup(8);
        in.settings.asi_filter = filter;
        // Cursor 8 scrolls by two: ASI FILT stands in screen row 6, selected.
        EXPECT_TRUE(row_shows(screen_pass(in), 6, {0, shown[filter], 1}));
    }
}

// A unit above 2 reads as mph here too, as on the main screen and MAX AIRSPEED.
TEST(AsiSetup, UnitWordsFollowTheSetting) {
    const std::pair<int, const char*> cases[] = {{0, "ASI UNIT:mph"},
                                                 {1, "ASI UNIT:km/h"},
                                                 {2, "ASI UNIT:knots"},
                                                 {3, "ASI UNIT:mph"},
                                                 {255, "ASI UNIT:mph"}};
    for (auto [unit, shown] : cases) {
        Instrument in = in_setup(7);
        in.settings.asi_unit = static_cast<std::uint8_t>(unit);
        // Cursor 7 scrolls by one: ASI UNIT stands in screen row 6, selected.
        EXPECT_TRUE(row_shows(screen_pass(in), 6, {0, shown, 1})) << unit;
    }
}

// Speeds keep their numbers when the unit changes; only the new range clamps them.
TEST(AsiSetup, UnitChangeClampsWithoutConverting) {
    // 250 is the top of the mph range and too high for knots, where the limit is 217. vno_speed at
    // 100 fits all the units and must come through unchanged.
    Instrument in = in_setup(7, 1);
    in.settings.asi_span = 250;
    in.settings.flight_to_speed = 250;
    in.settings.vno_speed = 100;
    screen_pass(in, KEY_CCW);  // mph to knots
    ASSERT_EQ(in.settings.asi_unit, UNIT_KNOTS);
    EXPECT_EQ(in.settings.asi_span, 250u) << "clamped in the next pass, not at the key";
    // The clamp comes before the rows: the first frame in knots already shows 217.
    EXPECT_TRUE(row_shows(screen_pass(in), 1, {0, "ASI SPAN: 217", 0}));
    EXPECT_EQ(in.settings.flight_to_speed, 217u);
    EXPECT_EQ(in.settings.vno_speed, 100u);
    // km/h allows up to 402, but the 250 does not come back: the clamp overwrote the stored
    // setting with 217, and a wider range leaves it there.
    screen_pass(in, KEY_CCW);  // knots to km/h
    ASSERT_EQ(in.settings.asi_unit, UNIT_KMH);
    EXPECT_TRUE(row_shows(screen_pass(in), 1, {0, "ASI SPAN: 217", 0}));
    EXPECT_EQ(in.settings.asi_span, 217u);
}

TEST(AsiSetup, SpeedsOutOfRangeAreClampedBeforeTheyAreDrawn) {
    // The clamp works outside editing too and at both ends: 402 is above the mph limit of 250 and
    // 3 is below 16. Cursor 0 scrolls nothing, so screen rows equal list rows.
    Instrument in = in_setup(0);
    in.settings.asi_span = 402;
    in.settings.low_alarm_speed = 3;
    const LcdFrame& f = screen_pass(in);
    EXPECT_TRUE(row_shows(f, 2, {0, "ASI SPAN: 250", 0}));
    EXPECT_TRUE(row_shows(f, 4, {0, "LOW ALARM: 16", 0}));
}

// MAN needs the blank after the colon, AUTO has no room for it: both rows end in column 111.
TEST(AsiSetup, DistZeroValuesEndInTheSameColumn) {
    struct Case {
        std::uint8_t on;
        const char* row;
        std::uint8_t value_x;
    };
    const Case cases[] = {{0, "DIST ZERO: MAN", 88}, {1, "DIST ZERO:AUTO", 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        for (std::uint8_t editing : {0, 1}) {
            Instrument in = in_setup(9, editing);
            in.settings.dist_zero_auto = c.on;
            const LcdFrame& f = screen_pass(in);
            // Cursor 9: the row stands in screen row 6, rows 56 to 63.
            const int first = editing == 1 ? c.value_x : 0;
            // The bar covers label and value when the row is selected, and the value alone while
            // it is edited. A dark column inside that span would be a gap in the bar.
            for (int x = first; x <= 111; ++x) {
                EXPECT_GT(lit_count(f, x, 56, x, 63), 0) << "column " << x << " of the bar";
            }
            EXPECT_EQ(lit_count(f, 112, 56, 113, 63), 0);
            if (editing == 0) {
                EXPECT_TRUE(row_shows(f, 6, {0, c.row, 1}));
            } else {
                EXPECT_EQ(lit_count(f, c.value_x - 1, 56, c.value_x - 1, 63), 0)
                    << "the label is plain while the value is edited";
            }
        }
    }
}

// Zeroing copies adc_raw, the last sample taken, and not adc_input, the slider position, so the
// two hold different numbers here. It commits once and sets return_screen, which DONE follows back
// to the list.
TEST(ZeroAsi, F1TakesTheLastSampleAndReportsDone) {
    Instrument in = powered_instrument();
    in.current_screen = screen_zero_asi;
    in.cursor = 1;
    in.adc_raw = 1234;
    in.adc_input = 3000;  // the slider moved since the last sample
    const std::uint32_t commits = in.hook_counts.settings_commit;
    screen_pass(in, KEY_F1);
    EXPECT_EQ(in.settings.zero_offset, 1234u);
    EXPECT_EQ(in.hook_counts.settings_commit, commits + 1);
    EXPECT_EQ(in.return_screen, screen_asi_setup);
    EXPECT_EQ(in.current_screen, screen_done);
    EXPECT_EQ(in.cursor, 1);
}

TEST(ZeroAsi, OtherKeysReturnWithoutZeroing) {
    struct Case {
        KeyEvent key;
        ScreenFn to;
    };
    const Case cases[] = {{KEY_PUSH, screen_asi_setup}, {KEY_CW, screen_asi_setup},
                          {KEY_CCW, screen_asi_setup},  {KEY_F2, screen_asi_setup},
                          {KEY_NONE, screen_zero_asi},  {6, screen_zero_asi}};
    for (const Case& c : cases) {
        Instrument in = powered_instrument();
        in.current_screen = screen_zero_asi;
        in.return_screen = screen_main;
        in.cursor = 1;
        in.adc_raw = 1234;
        in.settings.zero_offset = 7;
        const std::uint32_t commits = in.hook_counts.settings_commit;
        screen_pass(in, c.key);
        EXPECT_EQ(in.current_screen, c.to) << "key " << int{c.key};
        EXPECT_EQ(in.settings.zero_offset, 7u);
        EXPECT_EQ(in.hook_counts.settings_commit, commits);
        EXPECT_EQ(in.return_screen, screen_main);
        EXPECT_EQ(in.cursor, 1);
        EXPECT_EQ(in.pending_key, KEY_NONE);
    }
}

// The whole road in the run loop: a sample, the slider moved on, ZERO, DONE, and back to the list
// with ZERO ASI still selected.
TEST(ZeroAsi, ZeroingThroughTheRunLoopReturnsToZeroAsi) {
    Instrument in{};
    test::ScriptHost host(in);
    std::uint32_t commits_at_start = 0;
    // The script is a switch on the pass count. A key posted in one case takes effect in the pass
    // after it, so its check stands in the next case: PUSH goes out in case 3 and case 4 finds the
    // confirmation open.
    host.on_pump = [&](test::ScriptHost& h) {
        switch (h.passes()) {
            case 1:
                in.current_screen = screen_asi_setup;  // as the main menu opens it
                in.cursor = 0;
                in.editing = 0;
                commits_at_start = in.hook_counts.settings_commit;
                h.slide(1500);
                h.tick(6);  // the next pass samples 1500
                break;
            case 2:
                h.slide(3000);  // not sampled: no tick follows
                h.key(KEY_CW);
                break;
            case 3:
                h.key(KEY_PUSH);
                break;
            case 4:
                EXPECT_EQ(in.current_screen, screen_zero_asi);
                h.key(KEY_F1);
                break;
            case 5:
                EXPECT_EQ(in.current_screen, screen_done);
                // CCW would move the selection up to DONE if it reached the list, so the final
                // cursor of 1 also shows that the message used the key up.
                h.key(KEY_CCW);
                break;
            default:
                break;
        }
    };
    host.run_passes(7);
    // The slider stood at 3000 when F1 came, but no tick let it be sampled, so the zero is still
    // taken from 1500.
    EXPECT_EQ(in.adc_raw, 1500u);
    EXPECT_EQ(in.settings.zero_offset, 1500u);
    EXPECT_EQ(in.hook_counts.settings_commit, commits_at_start + 1);
    EXPECT_EQ(in.current_screen, screen_asi_setup);
    EXPECT_EQ(in.cursor, 1);
    EXPECT_TRUE(row_shows(in.frame, 1, {0, "ZERO ASI", 1}));
}

TEST(AsiSetup, KeyFastSwitchStepsByTen) {
    Instrument in{};
    test::ScriptHost host(in);
    // edit_step is not set here: the switch has to bring the step of ten by itself.
    host.set_keyfast(true);
    host.on_pump = [&](test::ScriptHost& h) {
        if (h.passes() == 1) {
            in.current_screen = screen_asi_setup;
            in.cursor = 2;
            in.editing = 1;
            in.settings.asi_span = 245;
            h.key(KEY_CW);
        } else if (h.passes() == 2) {
            // 245 + 10 passes 250 and wraps to 16; from there F2 takes 10 off, falls below 16 and
            // wraps to 250.
            EXPECT_EQ(in.settings.asi_span, 16u);
            h.key(KEY_F2);
        }
    };
    host.run_passes(3);
    EXPECT_EQ(in.settings.asi_span, 250u);
}

TEST(AsiSetupGolden, CharacteristicFrames) {
    struct Case {
        const char* name;
        std::uint8_t cursor, editing;
    };
    const Case cases[] = {
        {"asi_setup_top", 0, 0},
        {"asi_setup_scrolled", 13, 0},
        {"asi_setup_editing_speed", 4, 1},
    };
    for (const Case& c : cases) {
        Instrument in = in_setup(c.cursor, c.editing);
        EXPECT_GOLDEN(screen_pass(in), c.name);
    }
    Instrument in = powered_instrument();
    in.current_screen = screen_zero_asi;
    EXPECT_GOLDEN(screen_pass(in), "asi_zero_confirm");
}

}  // namespace
}  // namespace kv20
