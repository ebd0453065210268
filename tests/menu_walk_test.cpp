/*
 * Drives the instrument's screens with a scripted list of key presses and checks after each one
 * which screen, cursor row and setting it led to. walk() builds the list as Step records, and the
 * second test feeds them through the on_pump callback of ScriptHost: a pump first checks the step
 * whose key the last pass handled, then prepares the controls and posts the next key. The steps
 * form one session on one Instrument, so a step relies on the state left by those before it. The
 * first test instead uses a new Instrument for each menu entry and pushes it once.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "screens/screens.h"
#include "support/screen_fixture.h"
#include "support/script_host.h"

namespace kv20 {
namespace {

using test::ScriptHost;

// Finds the pointer in all_screens and uses its index to pick the name for a failure message, so
// names must be in the order of all_screens.
const char* screen_name(ScreenFn screen) {
    static constexpr const char* names[] = {
        "main",      "main_menu",     "asi_setup",      "zero_asi",     "log_menu",   "log_view",
        "log_erase", "log_busy",      "disp_setup",     "contrast",     "adc_values", "calibrate",
        "done",      "flight_toggle", "reset_distance", "max_airspeed",
    };
    // Compares the counts only: a screen added without a name stops the build, but two swapped
    // names would compile and mislabel the messages.
    static_assert(std::size(names) == std::size(all_screens));
    for (std::size_t i = 0; i < std::size(all_screens); ++i) {
        if (all_screens[i] == screen) return names[i];
    }
    return screen == nullptr ? "(none)" : "(unknown)";
}

// What the user does with the window's controls before the key of a step.
enum class Before { Nothing, FastOn, FastOff, FactoryOn, FactoryOff, SampleSlider20 };

constexpr int ANY_CURSOR = -1;

// A named condition, evaluated after the step's key has been handled. holds is a plain function
// pointer, so the lambdas in walk() cannot capture and work from the Instrument argument alone.
// Null means that the step has no condition.
struct Check {
    const char* what;
    bool (*holds)(const Instrument&);
};

// One key per pass: the key is posted in one pump, the next pump checks where it led.
struct Step {
    // Steps are written as positional initialisers, so a step with a check also has to spell out
    // cursor and before, with ANY_CURSOR and Before::Nothing where they do not matter. KEY_NONE
    // posts no key and just lets a pass run.
    KeyEvent key;
    ScreenFn to;
    int cursor = ANY_CURSOR;
    Before before = Before::Nothing;
    Check check = {nullptr, nullptr};
};

// Runs before the key is posted, so that the pass handling the key sees the new control state. A
// switch stays as set until a later step changes it: the step for span 161 turns KeyFast on, and
// the F1 after it still adds ten, to 171, with Before::Nothing.
void prepare(ScriptHost& host, Before before) {
    Instrument& in = host.instrument();
    switch (before) {
        case Before::FastOn:
            host.set_keyfast(true);
            break;
        case Before::FastOff:
            host.set_keyfast(false);
            break;
        case Before::FactoryOn:
            host.set_calibrate(true);
            break;
        case Before::FactoryOff:
            host.set_calibrate(false);
            break;
        // Ticks until a sample is due, so that the next pass takes the reading. The loop has no
        // limit of its own and relies on tick() raising sample_due.
        case Before::SampleSlider20:
            // A small reading at rest, below any speed: the sensor's offset to be zeroed later.
            host.slide(20);
            while (in.sample_due == 0) host.tick();
            break;
        case Before::Nothing:
            break;
    }
}

// Makes n equal copies, for moving along several rows with one key. The copies share one expected
// cursor, so callers leave it at ANY_CURSOR and let the step after them state the row reached.
std::vector<Step> repeat(int n, Step step) {
    return std::vector<Step>(n, step);
}

// Each block starts on the screen, row and settings where the one before it ended, so an inserted
// or removed key shifts the expectations after it. Expected numbers are running totals:
// flight_to_speed goes from 30 to 31 with CW, to 41 with CW under KeyFast, and to 40 with F2 once
// KeyFast is off. In the menus CW and F2 move down and CCW and F1 move up, while on a number being
// edited CW and F1 raise it and CCW and F2 lower it.
std::vector<Step> walk() {
    std::vector<Step> s;
    auto add = [&s](std::initializer_list<Step> steps) { s.insert(s.end(), steps); };
    auto add_all = [&s](const std::vector<Step>& steps) {
        s.insert(s.end(), steps.begin(), steps.end());
    };

    // The main screen's own trips: maximum, distance, a flight started by hand.
    add({
        {KEY_NONE,
         screen_main,
         0,
         Before::SampleSlider20,
         {"sensor read",
          [](const Instrument& in) { return in.adc_raw == 20 && in.airspeed == 0; }}},
        {KEY_CW, screen_max_airspeed},
        {KEY_F2, screen_main},
        {KEY_CCW, screen_max_airspeed},
        {KEY_F1, screen_done},
        {KEY_PUSH, screen_main},
        {KEY_F2, screen_reset_distance},
        {KEY_CW, screen_main},
        {KEY_F2, screen_reset_distance},
        {KEY_F1, screen_done},
        {KEY_F1, screen_main},
        {KEY_F1, screen_flight_toggle},
        {KEY_PUSH,
         screen_main,
         ANY_CURSOR,
         Before::Nothing,
         {"no flight", [](const Instrument& in) { return in.in_flight == 0; }}},
        {KEY_F1, screen_flight_toggle},
        {KEY_F1,
         screen_main,
         ANY_CURSOR,
         Before::Nothing,
         {"flight started", [](const Instrument& in) { return in.in_flight == 1; }}},
    });

    // Into the main menu and straight out; then the log during the flight, then stop the flight.
    add({
        {KEY_PUSH, screen_main_menu, 0},
        {KEY_PUSH, screen_main, 0},
        {KEY_PUSH, screen_main_menu, 0},
        {KEY_CW, screen_main_menu, 1},
        {KEY_PUSH, screen_log_menu, 0},
        {KEY_CW, screen_log_menu, 1},
        {KEY_PUSH, screen_log_busy, 1},
        {KEY_F2, screen_log_menu, 1},
        {KEY_CCW, screen_log_menu, 0},
        {KEY_PUSH, screen_main_menu, 1},
        {KEY_CCW, screen_main_menu, 0},
        {KEY_PUSH, screen_main, 0},
        {KEY_F1, screen_flight_toggle},
        {KEY_F1,
         screen_main,
         ANY_CURSOR,
         Before::Nothing,
         {"flight stopped", [](const Instrument& in) { return in.in_flight == 0; }}},
    });

    // FLIGHT LOG: the pages, the erase question both ways, the three settings.
    add({
        {KEY_PUSH, screen_main_menu, 0},
        {KEY_F2, screen_main_menu, 1},
        {KEY_PUSH, screen_log_menu, 0},
        {KEY_F2, screen_log_menu, 1},
        {KEY_PUSH, screen_log_view, 0},
        {KEY_CW, screen_log_view, 1},
        {KEY_F2, screen_log_view, 2},
        {KEY_CW, screen_log_view, 3},
        {KEY_CW, screen_log_view, 3},
        {KEY_PUSH, screen_log_view, 3},
        {KEY_CCW, screen_log_view, 2},
        {KEY_F1, screen_log_view, 1},
        {KEY_CCW, screen_log_view, 0},
        {KEY_CCW, screen_log_view, 0},
        {KEY_PUSH, screen_log_menu, 1},
        {KEY_CW, screen_log_menu, 2},
        {KEY_PUSH, screen_log_erase, 2},
        {KEY_CW, screen_log_erase, 2},
        {KEY_CCW, screen_log_erase, 2},
        {KEY_F2, screen_log_menu, 2},
        {KEY_PUSH, screen_log_erase, 2},
        {KEY_PUSH,
         screen_log_menu,
         2,
         Before::Nothing,
         {"nothing erased yet",
          [](const Instrument& in) { return in.hook_counts.log_erase == 1; }}},
        {KEY_PUSH, screen_log_erase, 2},
        {KEY_F1,
         screen_done,
         2,
         Before::Nothing,
         {"log erased", [](const Instrument& in) { return in.hook_counts.log_erase == 2; }}},
        {KEY_CW, screen_log_menu, 2},
        {KEY_CW, screen_log_menu, 3},
        {KEY_PUSH, screen_log_menu, 3},
        {KEY_CW,
         screen_log_menu,
         3,
         Before::Nothing,
         {"HOUR FRACT DEC", [](const Instrument& in) { return in.settings.hour_fract_dec == 1; }}},
        {KEY_PUSH, screen_log_menu, 3},
        {KEY_F2, screen_log_menu, 4},
        {KEY_F2, screen_log_menu, 4},
        {KEY_PUSH, screen_log_menu, 4},
        {KEY_CCW,
         screen_log_menu,
         4,
         Before::Nothing,
         {"DETECT", [](const Instrument& in) { return in.settings.flight_detect_auto == 1; }}},
        {KEY_PUSH, screen_log_menu, 4},
        {KEY_F2, screen_log_menu, 5},
        {KEY_PUSH, screen_log_menu, 5},
        {KEY_CW,
         screen_log_menu,
         5,
         Before::Nothing,
         {"T/O 31", [](const Instrument& in) { return in.settings.flight_to_speed == 31; }}},
        {KEY_CW,
         screen_log_menu,
         5,
         Before::FastOn,
         {"T/O 41", [](const Instrument& in) { return in.settings.flight_to_speed == 41; }}},
        {KEY_F2,
         screen_log_menu,
         5,
         Before::FastOff,
         {"T/O 40", [](const Instrument& in) { return in.settings.flight_to_speed == 40; }}},
        {KEY_PUSH, screen_log_menu, 5},
    });
    add_all(repeat(4, {KEY_F1, screen_log_menu}));
    // The four presses above lead from row 5 to row 1 with only the screen checked; row 0 is
    // stated here. Pushing it returns to the main menu on item 1, the one that opened the log
    // menu.
    add({
        {KEY_F1, screen_log_menu, 0},
        {KEY_PUSH, screen_main_menu, 1},
    });

    // DISPLAY SETUP: contrast up and down, backlight off.
    add({
        {KEY_CW, screen_main_menu, 2},
        {KEY_PUSH, screen_disp_setup, 0},
        {KEY_CW, screen_disp_setup, 1},
        {KEY_PUSH, screen_contrast},
        {KEY_CW,
         screen_contrast,
         ANY_CURSOR,
         Before::Nothing,
         {"contrast 38", [](const Instrument& in) { return in.settings.contrast == 38; }}},
        {KEY_F1, screen_contrast},
        {KEY_F2, screen_contrast},
        {KEY_CCW, screen_contrast},
        {KEY_F2,
         screen_contrast,
         ANY_CURSOR,
         Before::FastOn,
         {"contrast 36, one step even with KeyFast",
          [](const Instrument& in) { return in.settings.contrast == 36; }}},
        {KEY_PUSH, screen_disp_setup, 1, Before::FastOff},
        {KEY_F2, screen_disp_setup, 2},
        {KEY_PUSH, screen_disp_setup, 2},
        {KEY_CW,
         screen_disp_setup,
         2,
         Before::Nothing,
         {"backlight off", [](const Instrument& in) { return in.settings.backlight_on == 0; }}},
        {KEY_PUSH, screen_disp_setup, 2},
        {KEY_CCW, screen_disp_setup, 1},
        {KEY_F1, screen_disp_setup, 0},
        {KEY_PUSH, screen_main_menu, 2},
    });

    // AIRSPEED SETUP: a speed with and without KeyFast, the unit, zeroing the sensor.
    add({
        {KEY_CW, screen_main_menu, 3},
        {KEY_CW, screen_main_menu, 3},  // the factory items are not offered
        {KEY_PUSH, screen_asi_setup, 0},
        {KEY_CW, screen_asi_setup, 1},
        {KEY_CW, screen_asi_setup, 2},
        {KEY_PUSH, screen_asi_setup, 2},
        {KEY_CW,
         screen_asi_setup,
         2,
         Before::Nothing,
         {"span 151", [](const Instrument& in) { return in.settings.asi_span == 151; }}},
        {KEY_CW,
         screen_asi_setup,
         2,
         Before::FastOn,
         {"span 161", [](const Instrument& in) { return in.settings.asi_span == 161; }}},
        {KEY_F1,
         screen_asi_setup,
         2,
         Before::Nothing,
         {"span 171", [](const Instrument& in) { return in.settings.asi_span == 171; }}},
        {KEY_CCW,
         screen_asi_setup,
         2,
         Before::FastOff,
         {"span 170", [](const Instrument& in) { return in.settings.asi_span == 170; }}},
        {KEY_PUSH, screen_asi_setup, 2},
    });
    // Moves from row 2 to row 6, and the next step states row 7. The push before this ended the
    // editing, otherwise F2 would lower the span instead of moving the cursor.
    add_all(repeat(4, {KEY_F2, screen_asi_setup}));
    add({
        {KEY_F2, screen_asi_setup, 7},
        {KEY_PUSH, screen_asi_setup, 7},
        {KEY_CW,
         screen_asi_setup,
         7,
         Before::Nothing,
         {"km/h", [](const Instrument& in) { return in.settings.asi_unit == UNIT_KMH; }}},
        {KEY_PUSH, screen_asi_setup, 7},
    });
    add_all(repeat(5, {KEY_CCW, screen_asi_setup}));
    // The zeroing question is opened twice: CW leaves it with the offset still 0, F1 accepts it.
    // The offset becomes 20 because the first step of the walk put the slider at 20 and no later
    // step moves it.
    add({
        {KEY_CCW, screen_asi_setup, 1},
        {KEY_PUSH, screen_zero_asi, 1},
        {KEY_CW,
         screen_asi_setup,
         1,
         Before::Nothing,
         {"not zeroed", [](const Instrument& in) { return in.settings.zero_offset == 0; }}},
        {KEY_PUSH, screen_zero_asi, 1},
        {KEY_F1,
         screen_done,
         1,
         Before::Nothing,
         {"zeroed", [](const Instrument& in) { return in.settings.zero_offset == 20; }}},
        {KEY_PUSH, screen_asi_setup, 1},
        {KEY_F1, screen_asi_setup, 0},
        {KEY_PUSH, screen_main_menu, 3},
    });

    // The factory items behind the "Calibrate" switch.
    add({
        {KEY_CW, screen_main_menu, 4, Before::FactoryOn},
        {KEY_PUSH, screen_adc_values, 0},
        {KEY_CW, screen_adc_values, 0},
        {KEY_F1, screen_adc_values, 0},
        {KEY_PUSH, screen_main_menu, 4},
        {KEY_F2, screen_main_menu, 5},
        {KEY_PUSH, screen_calibrate, 0},
        {KEY_CW, screen_calibrate, 1},
        {KEY_PUSH, screen_calibrate, 1},
        {KEY_CW,
         screen_calibrate,
         1,
         Before::Nothing,
         {"cal 101", [](const Instrument& in) { return in.settings.cal_percent == 101; }}},
        {KEY_CW,
         screen_calibrate,
         1,
         Before::FastOn,
         {"cal 102, one step even with KeyFast",
          [](const Instrument& in) { return in.settings.cal_percent == 102; }}},
        {KEY_F2,
         screen_calibrate,
         1,
         Before::FastOff,
         {"cal 101", [](const Instrument& in) { return in.settings.cal_percent == 101; }}},
        {KEY_PUSH, screen_calibrate, 1},
        {KEY_F1, screen_calibrate, 0},
        {KEY_PUSH, screen_main_menu, 5},
    });
    add_all(repeat(4, {KEY_CCW, screen_main_menu}));
    // The factory switch goes off while the cursor is on item 0, which is offered with and without
    // it, so the last push still leads to the main screen.
    add({
        {KEY_CCW, screen_main_menu, 0},
        {KEY_PUSH, screen_main, 0, Before::FactoryOff},
    });
    return s;
}

// A screen going back to its menu selects the entry that opened it, as the menu itself has it:
// push every entry that opens a screen and ask for the entry of the screen it opened.
TEST(MenuWalk, EveryScreenFindsTheEntryThatOpensIt) {
    struct Case {
        ScreenFn menu;
        std::uint8_t entry;
        std::uint8_t (*entry_of)(ScreenFn);
        ScreenFn opens;
    };
    const Case cases[] = {
        {screen_main_menu, 0, main_menu_item, screen_main},
        {screen_main_menu, 1, main_menu_item, screen_log_menu},
        {screen_main_menu, 2, main_menu_item, screen_disp_setup},
        {screen_main_menu, 3, main_menu_item, screen_asi_setup},
        {screen_main_menu, 4, main_menu_item, screen_adc_values},
        {screen_main_menu, 5, main_menu_item, screen_calibrate},
        {screen_log_menu, 1, log_menu_row, screen_log_view},
        {screen_log_menu, 2, log_menu_row, screen_log_erase},
        {screen_disp_setup, 1, disp_setup_row, screen_contrast},
    };
    for (const Case& c : cases) {
        Instrument in = test::instrument_on(c.menu, c.entry);
        // Main menu entries 4 and 5 are offered only in factory mode, so it has to be on before
        // the pass handles the push.
        in.factory_mode = 1;
        test::screen_pass(in, KEY_PUSH);
        // int{} makes the entry print as a number; a std::uint8_t would go to the stream as a
        // character.
        EXPECT_EQ(in.current_screen, c.opens) << screen_name(c.menu) << " entry " << int{c.entry};
        // The lookup has to be the inverse of the push: entry 2 of the log menu opens
        // screen_log_erase, so log_menu_row(screen_log_erase) must give 2.
        EXPECT_EQ(c.entry_of(c.opens), c.entry) << screen_name(c.opens);
    }
}

// The steps are fed from the callback because the run loop keeps control until it ends.
// Expectations in there do not stop the walk, so after one wrong turn later steps are likely to
// fail too, and the first message is the one to read.
TEST(MenuWalk, EveryMenuPathFromTheMainScreenAndBack) {
    const std::vector<Step> steps = walk();
    Instrument in{};
    ScriptHost host(in);
    // Index of the step to post next; the step at next - 1 is the one the last pass has handled.
    // At 0 there is only the starting screen to check.
    std::size_t next = 0;
    bool walked = false;
    host.on_pump = [&](ScriptHost& h) {
        if (h.passes() == 0) return;  // still the splash
        if (next == 0) {
            EXPECT_EQ(in.current_screen, screen_main) << "the run loop starts on the main screen";
        } else {
            const Step& done = steps[next - 1];
            const std::size_t n = next - 1;
            EXPECT_EQ(in.pending_key, KEY_NONE) << "step " << n;
            EXPECT_EQ(in.current_screen, done.to)
                << "step " << n << ": key " << int{done.key} << " led to "
                << screen_name(in.current_screen) << ", expected " << screen_name(done.to);
            if (done.cursor != ANY_CURSOR) {
                EXPECT_EQ(int{in.cursor}, done.cursor)
                    << "step " << n << " on " << screen_name(done.to);
            }
            if (done.check.holds != nullptr) {
                EXPECT_TRUE(done.check.holds(in)) << "step " << n << ": " << done.check.what;
            }
        }
        // Reached one pump after the last key was posted, once the checks above have covered the
        // last step. Returning here keeps steps[next] within the list.
        if (next == steps.size()) {
            walked = true;
            h.press_off();
            return;
        }
        prepare(h, steps[next].before);
        if (steps[next].key != KEY_NONE) h.key(steps[next].key);
        ++next;
    };
    // The first pass ends before any key is posted and each step takes one more, so the last check
    // follows pass steps.size() + 1. The limit lies one pass above that, which leaves it to
    // press_off() to end the walk.
    host.run_passes(steps.size() + 2);

    // Fatal, unlike the checks in the callback: after a walk cut short, the totals below would
    // describe a half-finished session.
    ASSERT_TRUE(walked) << "stopped after " << next << " of " << steps.size() << " steps";
    EXPECT_EQ(in.current_screen, screen_main);
    EXPECT_EQ(in.cursor, 0);
    // These are the sums of the walk's edits. Contrast reads 38 after the first CW, then goes 39,
    // 38, 37 and 36 with F1, F2, CCW and F2.
    const Settings& s = in.settings;
    EXPECT_EQ(s.hour_fract_dec, 1);
    EXPECT_EQ(s.flight_detect_auto, 1);
    EXPECT_EQ(s.flight_to_speed, 40u);
    EXPECT_EQ(s.contrast, 36);
    EXPECT_EQ(s.backlight_on, 0);
    EXPECT_EQ(s.asi_span, 170u);
    EXPECT_EQ(s.asi_unit, UNIT_KMH);
    EXPECT_EQ(s.zero_offset, 20u);
    EXPECT_EQ(s.cal_percent, 101);
    // Untouched settings keep their defaults.
    EXPECT_EQ(s.asi_filter, FILTER_FAST);
    EXPECT_EQ(s.low_alarm_speed, 30u);
    EXPECT_EQ(s.vne_speed, 130u);
    EXPECT_EQ(in.in_flight, 0);
    // One call is already counted when the erase question is declined in the walk; the confirmed
    // erase adds the second.
    EXPECT_EQ(in.hook_counts.log_erase, 2u);
    // Power-up, twice EXIT MENU, leaving CONTRAST, the zeroing, leaving CALIBRATE, the last EXIT.
    EXPECT_EQ(in.hook_counts.settings_commit, 7u);
}

}  // namespace
}  // namespace kv20
