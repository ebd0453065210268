/*
 * Shows one main menu item at a time and opens it on KEY_PUSH. cursor indexes menu_items, which
 * ties each caption and icon to the screen it opens; other keys go to select_row. main_menu_item
 * searches the same table the other way, so a screen can come back to its own entry.
 */
#include "core/hooks.h"
#include "lcd/icons.h"
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "screens/keys.h"
#include "screens/screens.h"

namespace kv20 {

namespace {

struct MenuItem {
    const char* first_line;
    const char* second_line;  // nullptr for a one-line caption
    IconId icon;
    ScreenFn opens;
};

constexpr MenuItem menu_items[] = {
    {"EXIT", "MENU", ICON_EXIT, screen_main},
    {"FLIGHT", "LOG", ICON_LOG, screen_log_menu},
    {"DISPLAY", "SETUP", ICON_DISPLAY, screen_disp_setup},
    {"AIRSPEED", "SETUP", ICON_DIAL, screen_asi_setup},
    {"ADC", "VALUES", ICON_SIGNAL, screen_adc_values},
    {"CALIBRATE", nullptr, ICON_TOOLS, screen_calibrate},
};
constexpr std::uint8_t ITEM_COUNT = sizeof menu_items / sizeof menu_items[0];
// Outside factory mode only the first four items count for scrolling, so the factory items must
// stay at the end of the table and this number must follow it.
constexpr std::uint8_t ITEM_COUNT_PLAIN = 4;

void draw_item(Instrument& in, const MenuItem& item) {
    if (item.second_line == nullptr) {
        text_normal_centered(in.frame, 73, 26, item.first_line, TEXT_DOUBLE_HEIGHT, PLOT_SET,
                             TEXT_PLAIN);
    } else {
        text_normal_centered(in.frame, 73, 18, item.first_line, TEXT_DOUBLE_HEIGHT, PLOT_SET,
                             TEXT_PLAIN);
        text_normal_centered(in.frame, 73, 36, item.second_line, TEXT_DOUBLE_HEIGHT, PLOT_SET,
                             TEXT_PLAIN);
    }
    lcd_icon(in, item.icon);
}

// Every submenu starts on its first row. Leaving the menus for the flight screen is where the
// settings are stored.
void open_item(Instrument& in, const MenuItem& item) {
    in.current_screen = item.opens;
    // Recognised by the screen it opens, not by its position, so reordering the table keeps the
    // commit with EXIT MENU.
    if (item.opens == screen_main) settings_commit(in);
    in.cursor = 0;
    in.editing = 0;
}

}  // namespace

std::uint8_t main_menu_item(ScreenFn screen) {
    for (std::uint8_t i = 0; i < ITEM_COUNT; ++i) {
        if (menu_items[i].opens == screen) return i;
    }
    // A screen without an entry falls back to the first item, EXIT MENU.
    return 0;
}

void screen_main_menu(Instrument& in) {
    const std::uint8_t count = in.factory_mode == 1 ? ITEM_COUNT : ITEM_COUNT_PLAIN;
    draw_title(in, " MAIN MENU ");
    scroll_bar(in, in.cursor, count);
    // The item follows cursor alone: a factory item stays shown after the switch goes off.
    if (in.cursor < ITEM_COUNT) draw_item(in, menu_items[in.cursor]);

    if (in.pending_key == KEY_PUSH) {
        if (in.cursor < ITEM_COUNT) open_item(in, menu_items[in.cursor]);
    } else {
        // Takes the index of the last row, not the count: 3 normally, 5 in factory mode.
        select_row(in, in.pending_key, static_cast<std::uint8_t>(count - 1));
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
