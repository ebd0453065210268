/*
 * Tests the display setup list and the contrast screen it opens. A test puts the instrument on a
 * screen, sends at most one key per pass and checks the frame, the cursor and the hook counters,
 * which tell whether the backlight, the contrast or a commit was triggered. Both settings reach
 * their hooks at once while they are being adjusted. Only PUSH on the contrast screen commits; the
 * list itself does not. The list has three rows and needs no scrolling.
 */
#include <gtest/gtest.h>

#include "lcd/text.h"
#include "screens/screens.h"
#include "support/frame_dump.h"
#include "support/golden.h"
#include "support/screen_fixture.h"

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

TEST(DispSetup, RowsFollowCursorAndEditing) {
    struct Case {
        std::uint8_t cursor, editing, backlight;
        std::uint8_t done_inverted, contrast_inverted;
        const char* value;
        std::uint8_t label_inverted, value_inverted;
    };
    // A selected row is inverted as a whole, but while it is edited only its value is: compare {2,
    // 0}, with label and value both inverted, and {2, 1}, with the value alone.
    const Case cases[] = {
        {0, 0, 1, 1, 0, "ON", 0, 0},
        {1, 0, 1, 0, 1, "ON", 0, 0},
        {2, 0, 0, 0, 0, "OFF", 1, 1},
        {2, 1, 1, 0, 0, "ON", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "cursor " << int{c.cursor} << " editing " << int{c.editing});
        Instrument in = on_screen(screen_disp_setup, c.cursor, c.editing);
        in.settings.backlight_on = c.backlight;
        const LcdFrame& f = screen_pass(in);
        EXPECT_TRUE(band_shows(f, 9, 8, "*** DONE ***", c.done_inverted));
        EXPECT_TRUE(band_shows(f, 0, 16, "ADJ CONTRAST", c.contrast_inverted));
        LcdFrame expected{};
        // The 11 characters of the label take 88 columns, so the value starts at column 88,
        // whether it is ON or OFF.
        text_normal(expected, 0, 24, "BACKLIGHT: ", 0, 1, c.label_inverted);
        text_normal(expected, 88, 24, c.value, 0, 1, c.value_inverted);
        EXPECT_TRUE(same_region(f, expected, 0, 24, 113, 31)) << test::frame_to_ascii(f);
        EXPECT_EQ(lit_count(f, 0, 32, 113, 63), 0);
    }
}

TEST(DispSetup, SelectionMovesAndStopsAtBothEnds) {
    struct Case {
        std::uint8_t cursor;
        KeyEvent key;
        std::uint8_t after;
    };
    // CW and F2 move down, CCW and F1 move up, and the ends hold instead of wrapping. The unknown
    // code 8 is consumed with no effect.
    const Case cases[] = {
        {0, KEY_CW, 1},  {0, KEY_F2, 1}, {1, KEY_CW, 2},  {2, KEY_CW, 2}, {2, KEY_F2, 2},
        {2, KEY_CCW, 1}, {1, KEY_F1, 0}, {0, KEY_CCW, 0}, {0, KEY_F1, 0}, {1, 8, 1},
    };
    for (const Case& c : cases) {
        Instrument in = on_screen(screen_disp_setup, c.cursor);
        screen_pass(in, c.key);
        EXPECT_EQ(in.cursor, c.after) << int{c.cursor} << " key " << int{c.key};
        EXPECT_EQ(in.current_screen, screen_disp_setup);
        EXPECT_EQ(in.settings.backlight_on, 1);
        EXPECT_EQ(in.pending_key, KEY_NONE);
    }
}

TEST(DispSetup, PushLeavesOpensContrastOrEdits) {
    struct Case {
        std::uint8_t cursor, editing;
        ScreenFn to;
        std::uint8_t cursor_after, editing_after;
    };
    // DONE returns to entry 2 of the main menu, the contrast screen opens with the cursor at 0,
    // and the backlight row switches editing on and off.
    const Case cases[] = {
        {0, 0, screen_main_menu, 2, 0},
        {1, 0, screen_contrast, 0, 0},
        {2, 0, screen_disp_setup, 2, 1},
        {2, 1, screen_disp_setup, 2, 0},
    };
    for (const Case& c : cases) {
        Instrument in = on_screen(screen_disp_setup, c.cursor, c.editing);
        const std::uint32_t commits = in.hook_counts.settings_commit;
        screen_pass(in, KEY_PUSH);
        EXPECT_EQ(in.current_screen, c.to) << "row " << int{c.cursor};
        EXPECT_EQ(in.cursor, c.cursor_after) << "row " << int{c.cursor};
        EXPECT_EQ(in.editing, c.editing_after) << "row " << int{c.cursor};
        EXPECT_EQ(in.hook_counts.settings_commit, commits) << "the display setup never commits";
    }
}

TEST(DispSetup, EveryKeyTogglesTheBacklightWhileEditing) {
    for (KeyEvent key : {KEY_CW, KEY_CCW, KEY_F1, KEY_F2}) {
        for (std::uint8_t from : {0, 1}) {
            Instrument in = on_screen(screen_disp_setup, 2, 1);
            in.settings.backlight_on = from;
            const HookCounts before = in.hook_counts;
            screen_pass(in, key);
            SCOPED_TRACE(testing::Message() << "key " << int{key} << " from " << int{from});
            EXPECT_EQ(in.settings.backlight_on, 1 - from);
            // The comparison adds 1 for the matching direction only: from off, the on hook counts
            // one call and the off hook none.
            EXPECT_EQ(in.hook_counts.hw_backlight_on, before.hw_backlight_on + (from == 0));
            EXPECT_EQ(in.hook_counts.hw_backlight_off, before.hw_backlight_off + (from == 1));
            EXPECT_EQ(in.cursor, 2);
            EXPECT_EQ(in.editing, 1);
        }
    }
}

TEST(DispSetup, BacklightEditThenDoneReturnsWithoutCommitting) {
    Instrument in = on_screen(screen_disp_setup, 2);
    const std::uint32_t commits = in.hook_counts.settings_commit;
    // The keys open the edit, turn the backlight off, close the edit, move up from row 2 to 1 and
    // to 0, and push DONE. The cursor of 2 at the end is the main menu entry, not the row the walk
    // began on.
    for (KeyEvent key : {KEY_PUSH, KEY_CW, KEY_PUSH, KEY_CCW, KEY_F1, KEY_PUSH}) {
        screen_pass(in, key);
    }
    EXPECT_EQ(in.settings.backlight_on, 0);
    EXPECT_EQ(in.current_screen, screen_main_menu);
    EXPECT_EQ(in.cursor, 2);
    EXPECT_EQ(in.editing, 0);
    EXPECT_EQ(in.hook_counts.settings_commit, commits);
}

TEST(Contrast, KeysStepByOneAndApplyEvenAtTheLimits) {
    struct Case {
        std::uint8_t from;
        KeyEvent key;
        std::uint8_t to;
    };
    // The range is 0 to 57 and the ends hold. At a limit the value stays, 57 after CW for example,
    // yet the contrast is still applied once per key.
    const Case cases[] = {
        {37, KEY_CW, 38}, {37, KEY_F1, 38}, {37, KEY_CCW, 36}, {37, KEY_F2, 36},
        {56, KEY_CW, 57}, {57, KEY_CW, 57}, {57, KEY_F1, 57},  {1, KEY_F2, 0},
        {0, KEY_F2, 0},   {0, KEY_CCW, 0},  {0, KEY_CW, 1},    {57, KEY_CCW, 56},
    };
    // KeyFast makes no difference here.
    for (std::uint8_t step : {1, 10}) {
        for (const Case& c : cases) {
            Instrument in = on_screen(screen_contrast, 1);
            in.edit_step = step;
            in.settings.contrast = c.from;
            const HookCounts before = in.hook_counts;
            screen_pass(in, c.key);
            SCOPED_TRACE(testing::Message() << "from " << int{c.from} << " key " << int{c.key}
                                            << " step " << int{step});
            EXPECT_EQ(in.settings.contrast, c.to);
            EXPECT_EQ(in.hook_counts.contrast_apply, before.contrast_apply + 1);
            EXPECT_EQ(in.hook_counts.settings_commit, before.settings_commit);
            EXPECT_EQ(in.current_screen, screen_contrast);
            EXPECT_EQ(in.cursor, 1);
        }
    }
}

TEST(Contrast, PushCommitsAndReturnsToAdjContrast) {
    // The cursor starts at 0 so that the 1 found afterwards must come from PUSH, which selects ADJ
    // CONTRAST in the list. PUSH commits but does not apply, since the adjusting keys have already
    // applied each step.
    Instrument in = on_screen(screen_contrast, 0);
    in.settings.contrast = 40;
    const HookCounts before = in.hook_counts;
    screen_pass(in, KEY_PUSH);
    EXPECT_EQ(in.current_screen, screen_disp_setup);
    EXPECT_EQ(in.cursor, 1);
    EXPECT_EQ(in.settings.contrast, 40);
    EXPECT_EQ(in.hook_counts.settings_commit, before.settings_commit + 1);
    EXPECT_EQ(in.hook_counts.contrast_apply, before.contrast_apply);
}

TEST(Contrast, OtherCodesAreConsumedWithoutEffect) {
    for (KeyEvent key : {KeyEvent{0}, KeyEvent{6}, KeyEvent{200}}) {
        Instrument in = on_screen(screen_contrast, 0);
        const HookCounts before = in.hook_counts;
        screen_pass(in, key);
        EXPECT_EQ(in.settings.contrast, 37);
        EXPECT_EQ(in.hook_counts.contrast_apply, before.contrast_apply);
        EXPECT_EQ(in.current_screen, screen_contrast);
        EXPECT_EQ(in.pending_key, KEY_NONE);
    }
}

TEST(Contrast, BarGrowsTwoColumnsPerStepInsideItsOutline) {
    struct Case {
        std::uint8_t contrast;
        int last_filled;  // column; the box is clear from here + 1 to 112
    };
    // The last filled column is twice the contrast: 37 gives 74 and 56 gives 112. At 57 the bar
    // would reach 114, but the box ends at 113; at 0 only column 0, the left side of the outline,
    // is lit.
    const Case cases[] = {{0, 0}, {1, 2}, {37, 74}, {56, 112}, {57, 113}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "contrast " << int{c.contrast});
        Instrument in = on_screen(screen_contrast);
        in.settings.contrast = c.contrast;
        const LcdFrame& f = screen_pass(in);
        const int filled = c.last_filled + 1;
        // The bar is 11 rows high, 15 to 25, and starts at column 0, so contrast 37 lights 75 * 11
        // = 825 pixels.
        EXPECT_EQ(lit_count(f, 0, 15, c.last_filled, 25), filled * 11);
        if (c.last_filled < 112) {
            EXPECT_EQ(lit_count(f, c.last_filled + 1, 16, 112, 24), 0);
        }
        // The outline: top and bottom rows full, right column full.
        EXPECT_EQ(lit_count(f, 0, 15, 113, 15), 114);
        EXPECT_EQ(lit_count(f, 0, 25, 113, 25), 114);
        EXPECT_EQ(lit_count(f, 113, 15, 113, 25), 11);
        // Nothing between the title and the bar, nor between the bar and the text.
        EXPECT_EQ(lit_count(f, 0, 8, 113, 14), 0);
        EXPECT_EQ(lit_count(f, 0, 26, 113, 39), 0);
    }
}

TEST(Contrast, TextTellsWhichKeysAdjust) {
    Instrument in = on_screen(screen_contrast);
    const LcdFrame& f = screen_pass(in);
    // Each line is centred on column 57: a character is 8 columns wide, so the start moves left by
    // 4 columns per character, which puts 12 characters at 57 - 48 = 9.
    EXPECT_TRUE(band_shows(f, 57 - 4 * 12, 40, "USE { } OR ~", 0));
    EXPECT_TRUE(band_shows(f, 57 - 4 * 13, 48, "TO ADJUST THE", 0));
    EXPECT_TRUE(band_shows(f, 57 - 4 * 8, 56, "CONTRAST", 0));
}

TEST(DisplayGolden, CharacteristicFrames) {
    Instrument setup = on_screen(screen_disp_setup, 0);
    EXPECT_GOLDEN(screen_pass(setup), "disp_setup_top");
    Instrument editing = on_screen(screen_disp_setup, 2, 1);
    EXPECT_GOLDEN(screen_pass(editing), "disp_setup_editing_backlight");
    Instrument contrast = on_screen(screen_contrast);
    // The stored frame belongs to contrast 37, so a changed default ends the test here and is not
    // reported as a frame mismatch.
    ASSERT_EQ(contrast.settings.contrast, 37);
    EXPECT_GOLDEN(screen_pass(contrast), "contrast_default");
}

}  // namespace
}  // namespace kv20
