// Scenarios: a text file of timed steps that drives the instrument and checks what it shows.
// One step a line, "TIME VERB ARGUMENTS"; '#' starts a comment. This header is the format and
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
inline constexpr SimTime SPLASH_FRAME_MS = 30;
// Longest run a file may ask for: beyond a few days a run is more likely a typo than a plan.
inline constexpr SimTime MAX_TIME_MS = SimTime{1'000'000} * 1000;

enum class Verb : std::uint8_t {
    on,
    off,
    key,
    switch_calibrate,
    switch_keyfast,
    sensor,
    airspeed,
    expect_line,
    expect_lamp,
    expect_screen,
    screenshot,
};

// The airspeed verb's units, as the file spells them.
enum class SpeedUnit : std::uint8_t { mph, kt, kmh };

struct Step {
    SimTime time = 0;
    int line = 0;      // 1-based line of the file, for messages; 0 for an input given live
    int picture = -1;  // expect-screen: index of its loaded picture
    Verb verb = Verb::on;
    KeyEvent key = KEY_NONE;          // key
    bool on = false;                  // switches: on; expect-lamp: lit
    std::uint32_t reading = 0;        // sensor, and airspeed's chosen reading
    std::uint32_t speed = 0;          // airspeed as written
    SpeedUnit unit = SpeedUnit::mph;  // airspeed as written
    std::string text;  // expect-line's line; the file of expect-screen and screenshot as written

    bool is_input() const { return verb <= Verb::airspeed; }
    bool is_check() const {
        return verb == Verb::expect_line || verb == Verb::expect_lamp ||
               verb == Verb::expect_screen;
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

}  // namespace kv20::session
