/*
 * Checks the main menu: which screen each item opens, how far the selection moves with the factory
 * switch on or off, and what is drawn. Tests set the item through the cursor, pass one key and
 * look at the resulting screen, cursor and commit count. Item 0 is the way out and the only one
 * that commits settings.
 */
#include <gtest/gtest.h>

#include <string>

#include "lcd/icons.h"
#include "screens/screens.h"
#include "support/golden.h"
#include "support/screen_fixture.h"

namespace kv20 {
namespace {

using test::powered_instrument;
using test::screen_pass;

// Hook counters stay as powered_instrument left them, so tests save settings_commit before the key
// and compare the difference.
Instrument in_menu(std::uint8_t cursor, std::uint8_t factory) {
    Instrument in = powered_instrument();
    in.current_screen = screen_main_menu;
    in.cursor = cursor;
    in.factory_mode = factory;
    return in;
}

TEST(MainMenu, EntryShowsExitAndPushCommitsAndReturns) {
    Instrument in = powered_instrument();
    screen_pass(in, KEY_PUSH);
    ASSERT_EQ(in.current_screen, screen_main_menu);
    EXPECT_EQ(in.cursor, 0);
    const std::uint32_t commits = in.hook_counts.settings_commit;
    screen_pass(in, KEY_CCW);
    EXPECT_EQ(in.cursor, 0) << "no wrap to the last item";
    screen_pass(in, KEY_PUSH);
    EXPECT_EQ(in.current_screen, screen_main);
    EXPECT_EQ(in.hook_counts.settings_commit, commits + 1);
}

TEST(MainMenu, ItemsOpenTheirScreens) {
    // Indexed by menu item. Items 4 and 5 are the factory ones, hence the switch is on in the loop
    // below.
    const ScreenFn opens[] = {screen_main,      screen_log_menu,   screen_disp_setup,
                              screen_asi_setup, screen_adc_values, screen_calibrate};
    for (std::uint8_t item = 0; item < 6; ++item) {
        Instrument in = in_menu(item, 1);
        // Starts at 1 so that the check for 0 proves that opening a screen, or leaving the menu,
        // resets it.
        in.editing = 1;
        const std::uint32_t commits = in.hook_counts.settings_commit;
        screen_pass(in, KEY_PUSH);
        EXPECT_EQ(in.current_screen, opens[item]) << int{item};
        EXPECT_EQ(in.cursor, 0);
        EXPECT_EQ(in.editing, 0);
        EXPECT_EQ(in.hook_counts.settings_commit, commits + (item == 0 ? 1u : 0u));
    }
}

TEST(MainMenu, NavigationFollowsTheFactorySwitch) {
    struct Case {
        std::uint8_t cursor, factory;
        KeyEvent key;
        std::uint8_t after;
    };
    // Going forward stops at item 3 without the switch and at 5 with it; going back stops at 0.
    const Case cases[] = {
        {3, 0, KEY_CW, 3},
        {3, 0, KEY_F2, 3},
        {3, 1, KEY_CW, 4},
        {4, 1, KEY_F2, 5},
        {5, 1, KEY_CW, 5},
        {2, 0, KEY_F1, 1},
        {0, 1, KEY_F1, 0},
        // The switch went off while a factory item was shown: it stays, forward does nothing,
        // back returns to item 3.
        {5, 0, KEY_CW, 5},
        {4, 0, KEY_F2, 4},
        {5, 0, KEY_CCW, 4},
        {4, 0, KEY_F1, 3},
    };
    for (const Case& c : cases) {
        Instrument in = in_menu(c.cursor, c.factory);
        screen_pass(in, c.key);
        EXPECT_EQ(in.cursor, c.after)
            << int{c.cursor} << " factory " << int{c.factory} << " key " << int{c.key};
        EXPECT_EQ(in.current_screen, screen_main_menu);
    }
    // The factory item shown without the switch still opens.
    Instrument in = in_menu(5, 0);
    // Push goes by the cursor alone and does not look at the switch again.
    screen_pass(in, KEY_PUSH);
    EXPECT_EQ(in.current_screen, screen_calibrate);
}

TEST(MainMenu, FactoryItemShownWithoutTheSwitchHasNoVisibleThumb) {
    Instrument in = in_menu(5, 0);
    const LcdFrame& f = screen_pass(in);
    // Column 109 holds only the thumb; for item 5 of 4 it lies below the screen.
    EXPECT_EQ(test::lit_count(f, 109, 8, 109, 63), 0);
}

TEST(MainMenu, Golden) {
    for (std::uint8_t item = 0; item < 6; ++item) {
        // The switch is on for all six pictures, so items 4 and 5 are drawn as regular entries.
        Instrument in = in_menu(item, 1);
        EXPECT_GOLDEN(screen_pass(in), "menu_item" + std::to_string(item));
    }
}

}  // namespace
}  // namespace kv20
