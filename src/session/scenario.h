// Scenarios: a text file of timed steps that drives the instrument and checks what it shows.
// One step a line, "TIME VERB ARGUMENTS"; '#' starts a comment (a text may hold it as "\#"). This
// header is the format and
// nothing else: no clock, no files, so it builds anywhere the core builds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/instrument.h"

namespace kv20::session {

// Simulated time in milliseconds since the run began. The file counts in tenths of a second.
using SimTime = std::uint64_t;
inline constexpr SimTime TICK_MS = 100;
// The first time the file can name (a whole tick) not before t.
inline constexpr SimTime tick_at_or_after(SimTime t) {
    return (t + TICK_MS - 1) / TICK_MS * TICK_MS;
}
inline constexpr SimTime SPLASH_FRAME_MS = 30;
// Longest run a file may ask for: beyond a few days a run is more likely a typo than a plan.
inline constexpr SimTime MAX_TIME_MS = SimTime{1'000'000} * 1000;
// How long a wait looks for what it waits for unless the file says "within S".
inline constexpr SimTime WAIT_WITHIN_MS = SimTime{600} * 1000;
// The longest text a text check can look for: a line of the small font across the LCD.
inline constexpr std::size_t TEXT_CHECK_MAX_CHARS = 19;

enum class Verb : std::uint8_t {
    on,
    off,
    key,
    switch_calibrate,
    switch_keyfast,
    sensor,
    airspeed,
    say,
    expect_line,
    expect_lamp,
    expect_screen,
    expect_text,
    wait_text,
    wait_screen,
    screenshot,
    expect_no_text,
    expect_selected,
    wait_selected,
    wait_lamp,
};

// What a lamp check looks for. Flashing: lit and dark both within LAMP_FLASH_SPAN_MS, which an
// alarm nobody has acknowledged does (0.6 s lit, 0.6 s dark).
enum class LampState : std::uint8_t { dark, lit, flashing };
inline constexpr SimTime LAMP_FLASH_SPAN_MS = 1200;

// The airspeed verb's units, as the file spells them.
enum class SpeedUnit : std::uint8_t { mph, kt, kmh };
// The instrument's own code for the unit (UNIT_MPH, UNIT_KNOTS, UNIT_KMH).
std::uint8_t instrument_unit(SpeedUnit unit);

// The part of the LCD a screen check compares; the whole LCD unless the file names one.
struct Region {
    int x = 0;
    int y = 0;
    int width = LCD_WIDTH;
    int height = LCD_HEIGHT;
    bool whole() const { return width == LCD_WIDTH && height == LCD_HEIGHT; }
    bool operator==(const Region&) const = default;
};

struct Step {
    SimTime time = 0;
    int line = 0;      // 1-based line of the file, for messages; 0 for an input given live
    int picture = -1;  // expect-screen: index of its loaded picture
    Verb verb = Verb::on;
    KeyEvent key = KEY_NONE;           // key
    bool on = false;                   // switches: on; expect-lamp: lit
    LampState lamp = LampState::dark;  // expect-lamp and wait-lamp
    std::uint32_t reading = 0;         // sensor, and airspeed's chosen reading
    std::uint32_t speed = 0;           // airspeed as written
    SpeedUnit unit = SpeedUnit::mph;   // airspeed as written
    // sensor and airspeed: 0 sets the reading at once, else the time a ramp to it takes.
    SimTime over = 0;
    SimTime within = WAIT_WITHIN_MS;  // waits
    Region region;                    // expect-screen and wait-screen
    // expect-line's line (blanks collapsed); the text of say and of the text checks and waits; the
    // file of expect-screen, wait-screen and screenshot as written.
    std::string text;

    bool is_input() const { return verb <= Verb::airspeed; }
    // Inputs and captions: what a recording keeps so that its replay shows the same.
    bool is_recorded() const { return is_input() || verb == Verb::say; }
    bool is_wait() const {
        return verb == Verb::wait_text || verb == Verb::wait_screen ||
               verb == Verb::wait_selected || verb == Verb::wait_lamp;
    }
    bool is_check() const {
        return verb == Verb::expect_line || verb == Verb::expect_lamp ||
               verb == Verb::expect_screen || verb == Verb::expect_text ||
               verb == Verb::expect_no_text || verb == Verb::expect_selected || is_wait();
    }
    bool compares_screen() const {
        return verb == Verb::expect_screen || verb == Verb::wait_screen;
    }
};

struct ParseError {
    int line = 0;
    std::string what;
};

struct ParseResult {
    std::vector<Step> steps;
    std::optional<ParseError> error;  // the first bad line; steps are then incomplete
};

// Parses the whole text. Accepted beyond the bare format, because they are harmless: a UTF-8 byte
// order mark at the start, CRLF line ends, tabs and runs of blanks between fields, trailing zeros
// after the tenths ("2.50"), leading zeros ("007"). Refused: signs, exponents, a bare "." or
// ".5", and anything that is not a plain decimal number.
ParseResult parse_scenario(std::string_view text);

// The length of the well-formed UTF-8 sequence of two to four bytes at s[i], or 0: no overlong
// forms, no surrogates, nothing beyond U+10FFFF.
std::size_t utf8_length(std::string_view s, std::size_t i);

// Bytes from a file made safe to print: control bytes (C0, DEL and the C1 controls U+0080 to
// U+009F) and bytes that are not UTF-8 as \xNN, each byte of them, well-formed UTF-8 as it is.
std::string printable(std::string_view bytes);
// Runs of blanks and tabs as one blank, none at either end: how telemetry lines compare.
std::string collapse_blanks(std::string_view text);

// The verb as the file writes it ("expect-text"; "switch" for both switches).
std::string_view verb_name(Verb verb);

// "lit", "dark" or "flashing", as the lamp checks write it.
std::string_view lamp_name(LampState state);

// "12.3" for 12300 ms, "5" for 5000: the shortest text the parser reads back as the same time.
std::string format_time(SimTime ms);
// The step as one line of the format, as a recorder writes it ("12.3 key push").
std::string format_step(const Step& step);

// Step builders for inputs, used by the recorder and by hosts that turn controls into steps.
Step input_on(SimTime t);
Step input_off(SimTime t);
Step input_key(SimTime t, KeyEvent key);
Step input_sensor(SimTime t, std::uint32_t reading);
Step input_calibrate(SimTime t, bool on);
Step input_keyfast(SimTime t, bool on);
Step caption(SimTime t, std::string text);

}  // namespace kv20::session
