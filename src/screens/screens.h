// Every screen of the instrument. A screen draws itself completely into the cleared frame, then
// acts on pending_key and empties it. Screens compare by address.
#pragma once

#include "core/instrument.h"

namespace kv20 {

void screen_main(Instrument& in);
void screen_main_menu(Instrument& in);
void screen_asi_setup(Instrument& in);
void screen_zero_asi(Instrument& in);
void screen_log_menu(Instrument& in);
void screen_log_view(Instrument& in);
void screen_log_erase(Instrument& in);
void screen_log_busy(Instrument& in);
void screen_disp_setup(Instrument& in);
void screen_contrast(Instrument& in);
void screen_adc_values(Instrument& in);
void screen_calibrate(Instrument& in);
void screen_done(Instrument& in);
void screen_flight_toggle(Instrument& in);
void screen_reset_distance(Instrument& in);
void screen_max_airspeed(Instrument& in);

// The entry of a menu that opens the given screen: the main menu's item, the flight log menu's
// row, the display setup's row. A screen going back to its menu selects its own entry this way,
// so that each menu's order is written down in the menu alone.
std::uint8_t main_menu_item(ScreenFn screen);
std::uint8_t log_menu_row(ScreenFn screen);
std::uint8_t disp_setup_row(ScreenFn screen);

inline constexpr ScreenFn all_screens[] = {
    screen_main,       screen_main_menu,     screen_asi_setup,      screen_zero_asi,
    screen_log_menu,   screen_log_view,      screen_log_erase,      screen_log_busy,
    screen_disp_setup, screen_contrast,      screen_adc_values,     screen_calibrate,
    screen_done,       screen_flight_toggle, screen_reset_distance, screen_max_airspeed,
};

}  // namespace kv20
