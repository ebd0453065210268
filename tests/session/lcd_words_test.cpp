// The LCD in words: each kind of screen drawn by the instrument itself and read back, the flight
// screen from its record, and words that hold still while the screen blinks.
#include "lcd_text/lcd_words.h"

#include <gtest/gtest.h>

#include <string>

#include "lcd/text.h"
#include "screens/screens.h"
#include "support/screen_fixture.h"

namespace kv20::session {
namespace {

using test::instrument_on;
using test::screen_pass;

struct ScreenCase {
    const char* what;
    ScreenFn screen;
    std::uint8_t cursor;
    std::uint8_t editing;
    const char* words;
};

const ScreenCase SCREENS[] = {
    {"the main menu's first item", screen_main_menu, 0, 0, "MAIN MENU: EXIT MENU"},
    {"the main menu turned on", screen_main_menu, 1, 0, "MAIN MENU: FLIGHT LOG"},
    {"the main menu's one-line item", screen_main_menu, 5, 0, "MAIN MENU: CALIBRATE"},
    // A two-line item's marker, drawn like a letter p, is no word.
    {"the main menu's two-line item", screen_main_menu, 2, 0, "MAIN MENU: DISPLAY SETUP"},
    {"the main menu's next two-line item", screen_main_menu, 3, 0, "MAIN MENU: AIRSPEED SETUP"},
    {"a list on its way back", screen_asi_setup, 0, 0, "ASI SETUP: DONE"},
    {"a list's plain row", screen_asi_setup, 1, 0, "ASI SETUP: ZERO ASI"},
    {"a setting row", screen_asi_setup, 2, 0, "ASI SETUP: ASI SPAN: 150"},
    {"a setting being edited", screen_asi_setup, 2, 1, "ASI SETUP: ASI SPAN: 150, editing"},
    {"a word setting being edited", screen_asi_setup, 7, 1, "ASI SETUP: ASI UNIT: mph, editing"},
    {"a list scrolled to its end", screen_asi_setup, 13, 0, "ASI SETUP: VNE SPEED: 130"},
    {"the flight log menu", screen_log_menu, 2, 0, "FLIGHT LOG: ERASE LOG"},
    {"a value right after its label", screen_log_menu, 3, 0, "FLIGHT LOG: HOUR FRACT: MIN"},
    {"the display setup", screen_disp_setup, 1, 0, "DISP SETUP: ADJ CONTRAST"},
    {"a figure with a soft key", screen_max_airspeed, 0, 0, "MAX AIRSPEED: 0 mph, F1: RESET"},
    {"a question with a soft key", screen_reset_distance, 0, 0,
     "RESET AIR DISTANCE COUNTER?, F1: RESET"},
    {"a message", screen_done, 0, 0, "MESSAGE: DONE"},
    {"a message without a title", screen_log_busy, 0, 0,
     "FLIGHT LOG CANT BE VIEWED WHILE IN FLIGHT"},
};

TEST(LcdWords, SayWhatEachKindOfScreenShows) {
    for (const ScreenCase& c : SCREENS) {
        Instrument in = instrument_on(c.screen, c.cursor, c.editing);
        const LcdFrame frame = screen_pass(in);
        EXPECT_EQ(lcd_words(in, frame), c.words) << c.what;
    }
}

struct FlightCase {
    const char* what;
    std::uint32_t airspeed;
    std::uint8_t unit;
    std::uint8_t alarm_active;
    std::uint8_t alarm_ack;
    const char* words;
};

const FlightCase FLIGHT[] = {
    {"at rest", 0, UNIT_MPH, 0, 0, "Airspeed 0 mph"},
    {"in km/h", 161, UNIT_KMH, 0, 0, "Airspeed 161 km/h"},
    {"in knots", 87, UNIT_KNOTS, 0, 0, "Airspeed 87 knots"},
    {"with the alarm sounding", 120, UNIT_MPH, 1, 0, "Airspeed 120 mph, alarm"},
    {"with the alarm acknowledged", 120, UNIT_MPH, 1, 1, "Airspeed 120 mph"},
};

TEST(LcdWords, TheFlightScreenSaysTheAirspeedAndTheAlarm) {
    for (const FlightCase& c : FLIGHT) {
        Instrument in = instrument_on(screen_main);
        in.settings.asi_unit = c.unit;
        in.airspeed = c.airspeed;
        in.alarm_active = c.alarm_active;
        in.alarm_ack = c.alarm_ack;
        // Both phases of the blink: the figures vanish in one, the words stay.
        for (std::uint8_t phase : {0, 1}) {
            in.blink_phase = phase;
            const LcdFrame frame = screen_pass(in);
            EXPECT_EQ(lcd_words(in, frame), c.words) << c.what << ", blink phase " << int{phase};
        }
    }
}

TEST(LcdWords, ABlankLcdAndTheSplashAreNamed) {
    Instrument off{};
    EXPECT_EQ(lcd_words(off, off.frame), "blank");
    // A record that still says the flight screen, over an LCD that shows nothing.
    Instrument stale = instrument_on(screen_main);
    EXPECT_EQ(lcd_words(stale, LcdFrame{}), "blank");
    Instrument starting{};
    text_normal(starting.frame, 10, 20, "KV-20", TEXT_DOUBLE_HEIGHT, PLOT_SET, TEXT_PLAIN);
    EXPECT_EQ(lcd_words(starting, starting.frame), "starting");
}

// The words follow the screen that is shown: a key that moves the menu changes them.
TEST(LcdWords, FollowTheKnob) {
    Instrument in = instrument_on(screen_main_menu);
    screen_pass(in);
    const std::string before = lcd_words(in, in.frame);
    screen_pass(in, KEY_CW);
    const LcdFrame after = screen_pass(in);
    EXPECT_EQ(before, "MAIN MENU: EXIT MENU");
    EXPECT_EQ(lcd_words(in, after), "MAIN MENU: FLIGHT LOG");
}

}  // namespace
}  // namespace kv20::session
