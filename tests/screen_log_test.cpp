/*
 * Checks the flight log screens: the log menu, the four log pages, the erase confirmation and the
 * message shown in flight. Each test takes an Instrument from on_screen, sets the fields that
 * matter, feeds keys through screen_pass and reads back the frame or the state. A pass draws
 * before it handles its key, so the visible effect of a key is looked for in the pass after it.
 * The cursor field is the selected row in the menu but the page number in the log view, and
 * return_screen tells the message screens where to go back to.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lcd/text.h"
#include "screens/screens.h"
#include "support/golden.h"
#include "support/screen_fixture.h"

namespace kv20 {
namespace {

using test::band_shows;
using test::lit_count;
using test::powered_instrument;
using test::same_region;
using test::screen_pass;

// Clears the hook counters as well, so tests can compare them with absolute numbers such as 0 or 1
// instead of taking the difference from a saved count.
Instrument on_screen(ScreenFn screen, std::uint8_t cursor) {
    Instrument in = powered_instrument();
    in.current_screen = screen;
    in.cursor = cursor;
    in.editing = 0;
    in.hook_counts = {};
    return in;
}

// Compares the full width of rows 8 to 15 with a freshly drawn DONE line, so stray pixels beside
// the text fail too, and so does the wrong inversion.
bool band_shows_done(const LcdFrame& frame, std::uint8_t invert) {
    LcdFrame expected{};
    text_normal_centered(expected, 57, 8, "*** DONE ***", 0, 1, invert);
    return same_region(frame, expected, 0, 8, LCD_WIDTH - 1, 15);
}

// --- Flight log menu -------------------------------------------------------------------------

TEST(LogMenu, PushOnEachRow) {
    struct Case {
        const char* what;
        std::uint8_t cursor;
        std::uint8_t in_flight;
        ScreenFn to;
        std::uint8_t cursor_after;
        std::uint8_t editing_after;
    };
    // DONE returns to main menu item 1, the one that opens this menu. VIEW LOG sets the cursor to
    // 0 on the ground because the view reads it as the page, but in flight it keeps 1, so that the
    // menu comes back on the same row.
    const Case cases[] = {
        {"DONE leaves on FLIGHT LOG", 0, 0, screen_main_menu, 1, 0},
        {"VIEW LOG on the ground opens page 0", 1, 0, screen_log_view, 0, 0},
        {"VIEW LOG in flight shows the busy message", 1, 1, screen_log_busy, 1, 0},
        {"ERASE LOG asks first", 2, 0, screen_log_erase, 2, 0},
        {"HOUR FRACT starts editing", 3, 0, screen_log_menu, 3, 1},
        {"FLIGHT starts editing", 4, 0, screen_log_menu, 4, 1},
        {"FLIGHT T/O starts editing", 5, 0, screen_log_menu, 5, 1},
    };
    for (const Case& c : cases) {
        Instrument in = on_screen(screen_log_menu, c.cursor);
        // Row 5, FLIGHT T/O, exists only while detection is automatic, so the last case needs
        // this.
        in.settings.flight_detect_auto = 1;
        in.in_flight = c.in_flight;
        // Starts empty so that the check below can tell who sets it: only the busy case may. The
        // erase screen opens without it and gets its return target later, when the erase is
        // confirmed.
        in.return_screen = nullptr;
        screen_pass(in, KEY_PUSH);
        EXPECT_EQ(in.current_screen, c.to) << c.what;
        EXPECT_EQ(in.cursor, c.cursor_after) << c.what;
        EXPECT_EQ(in.editing, c.editing_after) << c.what;
        EXPECT_EQ(in.pending_key, KEY_NONE) << c.what;
        EXPECT_EQ(in.return_screen, c.to == screen_log_busy ? screen_log_menu : nullptr) << c.what;
        // Push by itself may start editing but must change no setting. The speed of 30 is what the
        // powered instrument starts with, as the test never sets it.
        EXPECT_EQ(in.settings.hour_fract_dec, 0) << c.what;
        EXPECT_EQ(in.settings.flight_detect_auto, 1) << c.what;
        EXPECT_EQ(in.settings.flight_to_speed, 30u) << c.what;
        EXPECT_EQ(in.hook_counts.settings_commit, 0u) << c.what;
    }
}

TEST(LogMenu, ViewLogOpensPageZeroWithDoneInverted) {
    Instrument in = on_screen(screen_log_menu, 1);
    screen_pass(in, KEY_PUSH);
    ASSERT_EQ(in.current_screen, screen_log_view);
    // The pass with the key still drew the menu, so another one is needed to see the log page.
    const LcdFrame& frame = screen_pass(in);
    EXPECT_TRUE(band_shows_done(frame, 1));
    EXPECT_TRUE(band_shows(frame, 0, 16, "1: 00:00"));
}

TEST(LogMenu, BusyInFlightReturnsWithViewLogSelected) {
    for (KeyEvent key : {KEY_PUSH, KEY_CW, KEY_CCW, KEY_F1, KEY_F2}) {
        Instrument in = on_screen(screen_log_menu, 1);
        in.in_flight = 1;
        screen_pass(in, KEY_PUSH);
        ASSERT_EQ(in.current_screen, screen_log_busy);
        // A pass without a key must leave the message up, otherwise it would vanish after a single
        // frame.
        screen_pass(in);
        EXPECT_EQ(in.current_screen, screen_log_busy) << "the message waits for a key";
        screen_pass(in, key);
        EXPECT_EQ(in.current_screen, screen_log_menu) << int{key};
        EXPECT_EQ(in.cursor, 1) << int{key};
        EXPECT_EQ(in.pending_key, KEY_NONE);
        const LcdFrame& frame = screen_pass(in);
        EXPECT_TRUE(band_shows(frame, 0, 16, "VIEW LOG", 1)) << int{key};
    }
}

TEST(LogMenu, SelectionStopsAtTheLastShownRow) {
    struct Case {
        std::uint8_t detect;
        std::uint8_t from;
        KeyEvent key;
        std::uint8_t after_one, after_many;
    };
    // The last row is 4 under MANUAL (detect 0) and 5 under DETECT. From row 3 one CW gives 4 in
    // both modes, and further turns stay at 4 or go on to 5. Both ends stop without wrapping.
    const Case cases[] = {
        {0, 3, KEY_CW, 4, 4},  {0, 3, KEY_F2, 4, 4}, {1, 3, KEY_CW, 4, 5}, {1, 4, KEY_F2, 5, 5},
        {1, 2, KEY_CCW, 1, 0}, {0, 2, KEY_F1, 1, 0}, {1, 5, KEY_F1, 4, 0}, {0, 0, KEY_CCW, 0, 0},
    };
    for (const Case& c : cases) {
        Instrument in = on_screen(screen_log_menu, c.from);
        in.settings.flight_detect_auto = c.detect;
        screen_pass(in, c.key);
        EXPECT_EQ(in.cursor, c.after_one) << "detect " << int{c.detect} << " key " << int{c.key};
        // Eight more presses are more than the five steps between the first and the last row, so
        // the cursor has to be resting at an end by now.
        for (int i = 0; i < 8; ++i) screen_pass(in, c.key);
        EXPECT_EQ(in.cursor, c.after_many) << "detect " << int{c.detect} << " key " << int{c.key};
        EXPECT_EQ(in.current_screen, screen_log_menu);
        EXPECT_EQ(in.editing, 0);
    }
}

TEST(LogMenu, TakeOffRowFollowsDetectFromTheNextPass) {
    Instrument in = on_screen(screen_log_menu, 4);
    const LcdFrame& manual = screen_pass(in);
    EXPECT_EQ(lit_count(manual, 0, 48, LCD_WIDTH - 1, 63), 0) << "no FLIGHT T/O under MANUAL";

    // Push puts the FLIGHT row into editing; without it the CW below would move the selection
    // instead of switching the setting.
    screen_pass(in, KEY_PUSH);
    const LcdFrame& toggled = screen_pass(in, KEY_CW);
    EXPECT_EQ(in.settings.flight_detect_auto, 1);
    EXPECT_EQ(lit_count(toggled, 0, 48, LCD_WIDTH - 1, 63), 0)
        << "the pass that handles the key was drawn before it";
    const LcdFrame& detect = screen_pass(in);
    EXPECT_TRUE(band_shows(detect, 0, 48, "FLIGHT T/O: 30"));

    // Under DETECT the selection reaches the new row; back under MANUAL it stops at FLIGHT again.
    screen_pass(in, KEY_PUSH);
    screen_pass(in, KEY_F2);
    EXPECT_EQ(in.cursor, 5);
    // F1 goes back to row 4 and push starts editing there, so the next F2 toggles detection to
    // MANUAL, although the F2 before it moved the selection. The push after that ends editing, and
    // CW then has no row 5 to go to.
    screen_pass(in, KEY_F1);
    screen_pass(in, KEY_PUSH);
    screen_pass(in, KEY_F2);
    EXPECT_EQ(in.settings.flight_detect_auto, 0);
    screen_pass(in, KEY_PUSH);
    screen_pass(in, KEY_CW);
    EXPECT_EQ(in.cursor, 4);
    EXPECT_EQ(lit_count(screen_pass(in), 0, 48, LCD_WIDTH - 1, 63), 0);
}

// Direction does not matter on a two-state row: the same key pressed twice takes the setting from
// 0 to 1 and back to 0. The other row's setting must stay 0 throughout.
TEST(LogMenu, OnOffRowsToggleWithEveryTurnOrArrow) {
    for (std::uint8_t row : {3, 4}) {
        for (KeyEvent key : {KEY_CW, KEY_CCW, KEY_F1, KEY_F2}) {
            Instrument in = on_screen(screen_log_menu, row);
            screen_pass(in, KEY_PUSH);
            ASSERT_EQ(in.editing, 1);
            screen_pass(in, key);
            EXPECT_EQ(in.settings.hour_fract_dec, row == 3 ? 1 : 0) << int{row} << " " << int{key};
            EXPECT_EQ(in.settings.flight_detect_auto, row == 4 ? 1 : 0);
            screen_pass(in, key);
            EXPECT_EQ(in.settings.hour_fract_dec, 0);
            EXPECT_EQ(in.settings.flight_detect_auto, 0);
            EXPECT_EQ(in.cursor, row) << "editing holds the selection";
            screen_pass(in, KEY_PUSH);
            EXPECT_EQ(in.editing, 0);
            EXPECT_EQ(in.cursor, row);
        }
    }
}

TEST(LogMenu, TakeOffSpeedWrapsOnReachingABound) {
    struct Case {
        const char* what;
        std::uint8_t unit;
        std::uint8_t step;
        KeyEvent key;
        std::uint32_t from;
        std::vector<std::uint32_t> then;
    };
    // The bounds are 16 and 250 in mph, 26 and 402 in km/h, 14 and 217 in knots. A step that
    // reaches or passes one bound gives the other: up from 249 would be 250, so it becomes 16, and
    // down from 17 would be 16, so it becomes 250. In knots with step 10, 15 down would be 5,
    // below 14, and becomes 217. A bound is thus seen only right after a wrap or as a starting
    // value.
    const Case cases[] = {
        {"mph up", UNIT_MPH, 1, KEY_CW, 247, {248, 249, 16, 17}},
        {"mph up with F1", UNIT_MPH, 1, KEY_F1, 248, {249, 16}},
        {"mph down", UNIT_MPH, 1, KEY_CCW, 18, {17, 250, 249}},
        {"mph down with F2", UNIT_MPH, 1, KEY_F2, 17, {250, 249}},
        {"km/h fast up", UNIT_KMH, 10, KEY_CW, 382, {392, 26, 36}},
        {"km/h fast down", UNIT_KMH, 10, KEY_CCW, 46, {36, 402, 392}},
        {"km/h fast down from the minimum", UNIT_KMH, 10, KEY_CCW, 26, {402}},
        {"knots fast up", UNIT_KNOTS, 10, KEY_CW, 197, {207, 14}},
        {"knots fast down", UNIT_KNOTS, 10, KEY_F2, 25, {15, 217}},
    };
    for (const Case& c : cases) {
        Instrument in = on_screen(screen_log_menu, 5);
        in.settings.flight_detect_auto = 1;
        in.settings.asi_unit = c.unit;
        in.settings.flight_to_speed = c.from;
        in.edit_step = c.step;
        // Editing has to be on before the turns, or they would move the selection and leave the
        // speed alone.
        screen_pass(in, KEY_PUSH);
        for (std::uint32_t expected : c.then) {
            screen_pass(in, c.key);
            EXPECT_EQ(in.settings.flight_to_speed, expected) << c.what;
        }
        EXPECT_EQ(in.cursor, 5);
        EXPECT_EQ(in.editing, 1);
    }
}

TEST(LogMenu, TakeOffSpeedIsShownInThreePlaces) {
    // Shorter numbers are padded with a space, not a zero. The unit is km/h because 402 is the
    // upper bound there and lies outside the ranges of the other units.
    for (auto [speed, text] : {std::pair{30u, "FLIGHT T/O: 30"}, {402u, "FLIGHT T/O:402"}}) {
        Instrument in = on_screen(screen_log_menu, 0);
        in.settings.flight_detect_auto = 1;
        in.settings.asi_unit = UNIT_KMH;
        in.settings.flight_to_speed = speed;
        EXPECT_TRUE(band_shows(screen_pass(in), 0, 48, text)) << text;
    }
}

TEST(LogMenu, Frames) {
    Instrument manual = on_screen(screen_log_menu, 1);
    EXPECT_GOLDEN(screen_pass(manual), "log_menu_manual");

    // Covers what the manual frame lacks: the take-off row, shown while being edited, and the
    // other state of both on/off settings.
    Instrument detect = on_screen(screen_log_menu, 5);
    detect.settings.flight_detect_auto = 1;
    detect.settings.hour_fract_dec = 1;
    detect.settings.flight_to_speed = 45;
    detect.editing = 1;
    EXPECT_GOLDEN(screen_pass(detect), "log_menu_detect");
}

// --- Log pages -------------------------------------------------------------------------------

TEST(LogView, EntryTexts) {
    struct Case {
        const char* what;
        int index;
        std::uint8_t hours, minutes;
        std::uint8_t dec;
        std::uint8_t page, y;
        const char* text;
    };
    // Page 0 spends its first row on DONE and holds entries 1 to 6 at y 16 to 56. Pages 1 and 2
    // hold seven each from y 8, and page 3 the remaining four. Index 12 is the seventh entry of
    // page 1, so it sits at 8 + 6 * 8 = 56. Hours above 99 mark an empty slot whatever the minutes
    // say, and the printed number is the index plus one.
    const Case cases[] = {
        {"empty slot", 6, 100, 0, 0, 1, 8, "7: -----"},
        {"empty slot with DEC", 6, 255, 59, 1, 1, 8, "7: -----"},
        {"largest held hours", 6, 99, 59, 0, 1, 8, "7: 99:59"},
        {"one hour five", 0, 1, 5, 0, 0, 16, "1: 01:05"},
        {"one hour five with DEC", 0, 1, 5, 1, 0, 16, "1: 01.05"},
        {"last of page 0", 5, 0, 0, 0, 0, 56, "6: 00:00"},
        {"last of page 1", 12, 2, 30, 0, 1, 56, "13: 02:30"},
        {"first of page 2", 13, 100, 0, 0, 2, 8, "14: -----"},
        {"last of page 2", 19, 10, 7, 1, 2, 56, "20: 10.07"},
        {"first of page 3", 20, 0, 1, 0, 3, 8, "21: 00:01"},
        {"last entry", 23, 3, 0, 0, 3, 32, "24: 03:00"},
    };
    for (const Case& c : cases) {
        Instrument in = on_screen(screen_log_view, c.page);
        in.settings.hour_fract_dec = c.dec;
        in.flight_log.hours[c.index] = c.hours;
        in.flight_log.minutes[c.index] = c.minutes;
        EXPECT_TRUE(band_shows(screen_pass(in), 0, c.y, c.text)) << c.what;
    }
}

// Every hours and minutes byte in both hour formats, seven entries to a page, against the text
// snprintf made of them.
TEST(LogView, EveryEntryAsSnprintfWroteIt) {
    for (std::uint8_t dec = 0; dec <= 1; ++dec) {
        // Each frame takes seven consecutive combinations. The last round starts at 65534, and the
        // modulo below fills its five spare rows with combinations 0 to 4 again.
        for (int first = 0; first < 256 * 256; first += 7) {
            // Page 1 is used because it has seven entries and no DONE row; they are log indexes 6
            // to 12, printed as 7 to 13.
            Instrument in = on_screen(screen_log_view, 1);
            in.settings.hour_fract_dec = dec;
            char texts[7][32];
            for (int row = 0; row < 7; ++row) {
                const int combination = (first + row) % (256 * 256);
                // The high byte is the hours and the low byte the minutes: combination 2821 is 11
                // * 256 + 5, which gives 11:05.
                const auto hours = static_cast<std::uint8_t>(combination / 256);
                const auto minutes = static_cast<std::uint8_t>(combination % 256);
                in.flight_log.hours[6 + row] = hours;
                in.flight_log.minutes[6 + row] = minutes;
                // Minutes run up to 255 here, so the longest text is one like 99:255, and it fits.
                // The two-digit format pads short numbers but does not cut long ones.
                char time[12];
                if (hours > 99) {
                    std::snprintf(time, sizeof time, "-----");
                } else {
                    std::snprintf(time, sizeof time, dec == 1 ? "%02d.%02d" : "%02d:%02d",
                                  int{hours}, int{minutes});
                }
                std::snprintf(texts[row], sizeof texts[row], "%d: %s", 7 + row, time);
            }
            // The rows fill pages 1 to 7, below the title.
            LcdFrame expected{};
            for (int row = 0; row < 7; ++row) {
                text_normal(expected, 0, static_cast<std::uint8_t>(8 + 8 * row), texts[row],
                            TEXT_NORMAL_HEIGHT, PLOT_SET, TEXT_PLAIN);
            }
            const LcdFrame& frame = screen_pass(in);
            // Skips the first LCD_WIDTH bytes, the top eight pixel rows with the title, which the
            // expected frame does not contain. Being fatal, it stops at the first wrong group
            // instead of reporting thousands.
            ASSERT_EQ(0, std::memcmp(frame.bytes + LCD_WIDTH, expected.bytes + LCD_WIDTH,
                                     LCD_BYTES - LCD_WIDTH))
                << texts[0] << " to " << texts[6];
        }
    }
}

TEST(LogView, PagesHoldTheirEntriesAndNothingElse) {
    struct Case {
        std::uint8_t page;
        int first_row_y;  // below the title
        int last_row_y;
    };
    const Case cases[] = {{0, 8, 56}, {1, 8, 56}, {2, 8, 56}, {3, 8, 32}};
    for (const Case& c : cases) {
        Instrument in = on_screen(screen_log_view, c.page);
        const LcdFrame& frame = screen_pass(in);
        for (int y = c.first_row_y; y <= c.last_row_y; y += 8) {
            EXPECT_GT(lit_count(frame, 0, y, LCD_WIDTH - 1, y + 7), 0)
                << "page " << int{c.page} << " row " << y;
        }
        // On pages 0 to 2 this range would start at y 64 and covers no rows, so the check bites on
        // page 3, where y 40 to 63 must be dark.
        EXPECT_EQ(lit_count(frame, 0, c.last_row_y + 8, LCD_WIDTH - 1, 63), 0)
            << "page " << int{c.page};
        EXPECT_EQ(band_shows_done(frame, 1), c.page == 0) << "page " << int{c.page};
    }
}

TEST(LogView, PageKeys) {
    struct Case {
        std::uint8_t page;
        KeyEvent key;
        ScreenFn to;
        std::uint8_t cursor_after;
    };
    // Push leaves only from page 0, where DONE is, and selects VIEW LOG in the menu; on the other
    // pages it does nothing. Turning stops at pages 0 and 3, and the unknown code 0x42 is consumed
    // without effect.
    const Case cases[] = {
        {0, KEY_CW, screen_log_view, 1},   {1, KEY_F2, screen_log_view, 2},
        {2, KEY_CW, screen_log_view, 3},   {3, KEY_CW, screen_log_view, 3},
        {3, KEY_F2, screen_log_view, 3},   {3, KEY_CCW, screen_log_view, 2},
        {1, KEY_F1, screen_log_view, 0},   {0, KEY_CCW, screen_log_view, 0},
        {0, KEY_F1, screen_log_view, 0},   {1, KEY_PUSH, screen_log_view, 1},
        {2, KEY_PUSH, screen_log_view, 2}, {3, KEY_PUSH, screen_log_view, 3},
        {0, KEY_PUSH, screen_log_menu, 1}, {2, 0x42, screen_log_view, 2},
    };
    for (const Case& c : cases) {
        Instrument in = on_screen(screen_log_view, c.page);
        // Set although the view has nothing to edit, to prove that returning to the menu clears it
        // while changing pages leaves it alone.
        in.editing = 1;
        screen_pass(in, c.key);
        EXPECT_EQ(in.current_screen, c.to) << "page " << int{c.page} << " key " << int{c.key};
        EXPECT_EQ(in.cursor, c.cursor_after) << "page " << int{c.page} << " key " << int{c.key};
        EXPECT_EQ(in.editing, c.to == screen_log_menu ? 0 : 1);
        EXPECT_EQ(in.pending_key, KEY_NONE);
    }
}

TEST(LogView, Frames) {
    // Mixes times with empty slots on every page, among them the first entry of page 1 and the
    // last of the log. Index 21 falls on the page with the decimal separator and reads 22: 02.30.
    Instrument in = on_screen(screen_log_view, 0);
    in.flight_log.hours[0] = 1;
    in.flight_log.minutes[0] = 5;
    in.flight_log.hours[2] = 100;
    in.flight_log.hours[6] = 100;
    in.flight_log.hours[9] = 12;
    in.flight_log.minutes[9] = 34;
    in.flight_log.hours[14] = 200;
    in.flight_log.hours[17] = 99;
    in.flight_log.minutes[17] = 59;
    in.flight_log.hours[21] = 2;
    in.flight_log.minutes[21] = 30;
    in.flight_log.hours[23] = 100;
    for (std::uint8_t page = 0; page < 4; ++page) {
        in.cursor = page;
        // The last page shows the decimal separator, the others the colon.
        in.settings.hour_fract_dec = page == 3 ? 1 : 0;
        EXPECT_GOLDEN(screen_pass(in), "log_page" + std::to_string(page));
    }
}

// --- Erase confirmation and busy message -----------------------------------------------------

TEST(LogErase, Keys) {
    struct Case {
        KeyEvent key;
        ScreenFn to;
        std::uint32_t erases;
    };
    // Only F1 confirms. F2 and push both go back to the menu without erasing, and turns or unknown
    // codes leave the question on screen.
    const Case cases[] = {
        {KEY_F1, screen_done, 1},       {KEY_F2, screen_log_menu, 0},
        {KEY_PUSH, screen_log_menu, 0}, {KEY_CW, screen_log_erase, 0},
        {KEY_CCW, screen_log_erase, 0}, {0x42, screen_log_erase, 0},
    };
    for (const Case& c : cases) {
        Instrument in = on_screen(screen_log_erase, 2);
        in.flight_log.hours[3] = 4;
        in.return_screen = nullptr;
        screen_pass(in, c.key);
        EXPECT_EQ(in.current_screen, c.to) << int{c.key};
        EXPECT_EQ(in.hook_counts.log_erase, c.erases) << int{c.key};
        EXPECT_EQ(in.cursor, 2) << int{c.key};
        // A confirmed erase stores the menu here, because the done screen that follows needs it to
        // find its way back.
        EXPECT_EQ(in.return_screen, c.erases ? screen_log_menu : nullptr) << int{c.key};
        EXPECT_EQ(in.pending_key, KEY_NONE);
        EXPECT_EQ(in.flight_log.hours[3], 4) << "without storage the log stays as it is";
    }
}

TEST(LogErase, ConfirmedEraseReturnsThroughDoneOnEraseLog) {
    Instrument in = on_screen(screen_log_menu, 2);
    screen_pass(in, KEY_PUSH);
    ASSERT_EQ(in.current_screen, screen_log_erase);
    in.cursor = 4;  // whatever it holds, a confirmed erase comes back on ERASE LOG
    screen_pass(in, KEY_F1);
    ASSERT_EQ(in.current_screen, screen_done);
    // The turn that dismisses the done screen must not move the menu selection as well, or the
    // cursor would end at 1 instead of 2.
    screen_pass(in, KEY_CCW);
    EXPECT_EQ(in.current_screen, screen_log_menu);
    EXPECT_EQ(in.cursor, 2);
    EXPECT_TRUE(band_shows(screen_pass(in), 0, 24, "ERASE LOG", 1));
}

TEST(LogErase, Frame) {
    Instrument in = on_screen(screen_log_erase, 2);
    EXPECT_GOLDEN(screen_pass(in), "log_erase");
}

TEST(LogBusy, AnyKeyReturnsAndNothingElseDoes) {
    struct Case {
        KeyEvent key;
        bool returns;
    };
    // Codes that are not one of the five keys do not dismiss the message, but they are consumed
    // all the same, as the pending_key check shows.
    const Case cases[] = {{KEY_PUSH, true}, {KEY_CW, true},    {KEY_CCW, true}, {KEY_F1, true},
                          {KEY_F2, true},   {KEY_NONE, false}, {6, false},      {0xFF, false}};
    for (const Case& c : cases) {
        Instrument in = on_screen(screen_log_busy, 1);
        // Opening the message directly skips the push in the menu that normally stores the return
        // target, so it is set by hand.
        in.return_screen = screen_log_menu;
        screen_pass(in, c.key);
        EXPECT_EQ(in.current_screen, c.returns ? screen_log_menu : screen_log_busy) << int{c.key};
        EXPECT_EQ(in.cursor, 1);
        EXPECT_EQ(in.pending_key, KEY_NONE);
    }
}

TEST(LogBusy, Frame) {
    Instrument in = on_screen(screen_log_busy, 1);
    in.return_screen = screen_log_menu;
    EXPECT_GOLDEN(screen_pass(in), "log_busy");
}

}  // namespace
}  // namespace kv20
