// Scenarios: a text file of timed steps that drives the instrument and checks what it shows.
// One step a line, "TIME VERB ARGUMENTS"; '#' starts a comment (a text may hold it as "\#"). This
// header is the format and
// nothing else: no clock, no files, so it builds anywhere the core builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/function_ref.h"
#include "core/instrument.h"
#include "lcd/region.h"

namespace kv20::session {

// Simulated time in milliseconds since the run began. The file counts in tenths of a second.
using SimTime = std::uint64_t;
// A scenario or a student's file: some hundreds of thousands of steps, hours of a recording.
inline constexpr std::size_t SCENARIO_FILE_MAX_BYTES = 8u << 20;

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
    // The text checks and waits that name the place of the text's first cell (the step's region's
    // top-left corner).
    expect_text_at,
    expect_no_text_at,
    expect_selected_at,
    wait_text_at,
    wait_selected_at,
    // A word for a stuck student: shown as the caption once the next wait of the file has waited
    // its time (over), until that wait ends or a later say.
    hint,
    // A student's "Try again" (a student's file only): the lesson starts again from the caption
    // on view, the instrument as it was then, and the student's later steps follow from there.
    try_again,
};

// What a lamp check looks for. Flashing: lit and dark both within LAMP_FLASH_SPAN_MS, which an
// alarm nobody has acknowledged does (0.6 s lit, 0.6 s dark). Steady dark: dark and never lit for
// the last LAMP_FLASH_SPAN_MS, which that alarm never is: "the alarm was acknowledged".
enum class LampState : std::uint8_t { dark, lit, flashing, steady_dark };
inline constexpr SimTime LAMP_FLASH_SPAN_MS = 1200;

// The airspeed verb's units, as the file spells them.
enum class SpeedUnit : std::uint8_t { mph, kt, kmh };
// The instrument's own code for the unit (UNIT_MPH, UNIT_KNOTS, UNIT_KMH).
std::uint8_t instrument_unit(SpeedUnit unit);

// A step of a file or of the user's hand. A recording of a day holds hundreds of thousands of
// them, nearly all sensor readings with no text: what only a few steps carry (a text, the part of
// the LCD and the picture of a screen check) is kept out of line, so that a step held costs 40
// bytes and a text none unless it has one.
class Step {
  public:
    SimTime time = 0;
    int line = 0;               // 1-based line of the file, for messages; 0 for an input given live
    std::uint32_t reading = 0;  // sensor, and airspeed's chosen reading
    // sensor and airspeed: 0 sets the reading at once, else the time a ramp to it takes. Times a
    // step holds are within the longest run, which fits 32 bits of milliseconds.
    // expect-lamp dark: 0 looks once, else how long the lamp must stay dark from the step's time.
    // hint: how long its wait waits before it is shown.
    std::uint32_t over = 0;
    std::uint32_t within = WAIT_WITHIN_MS;  // waits
    std::uint16_t speed = 0;                // airspeed as written
    Verb verb = Verb::on;
    KeyEvent key = KEY_NONE;           // key
    bool on = false;                   // switches: on; expect-lamp: lit; say: the caption is a hint
    LampState lamp = LampState::dark;  // expect-lamp and wait-lamp
    SpeedUnit unit = SpeedUnit::mph;   // airspeed as written

    Step() = default;
    Step(const Step& other) : Step() { *this = other; }
    Step(Step&&) noexcept = default;
    Step& operator=(const Step& other);
    Step& operator=(Step&&) noexcept = default;
    ~Step() = default;

    // expect-line's line (blanks collapsed); the text of say, hint and the text checks and waits;
    // the file of expect-screen, wait-screen and screenshot as written.
    const std::string& text() const;
    void set_text(std::string text);
    // expect-screen and wait-screen: the part compared, and the index of its loaded picture. A
    // placed text check: its place, the region's top-left corner (a region of one pixel).
    const Region& region() const;
    void set_region(const Region& region);
    int picture() const { return detail_ ? detail_->picture : -1; }
    void set_picture(int picture) { detail().picture = picture; }
    // A student's step written "after LINE +D": the line of the lesson it counts from, 0 for a
    // step of a plain time. Until the lesson reaches that line, time holds D.
    int anchor() const { return detail_ ? detail_->anchor : 0; }
    void set_anchor(int line);

    bool is_input() const { return verb <= Verb::airspeed; }
    // What a student's file may hold: inputs, and trying a step again.
    bool is_students() const { return is_input() || verb == Verb::try_again; }
    // Inputs and captions: what a recording keeps so that its replay shows the same.
    bool is_recorded() const { return is_input() || verb == Verb::say; }
    bool is_wait() const {
        return verb == Verb::wait_text || verb == Verb::wait_screen ||
               verb == Verb::wait_selected || verb == Verb::wait_lamp ||
               verb == Verb::wait_text_at || verb == Verb::wait_selected_at;
    }
    bool is_check() const {
        return verb == Verb::expect_line || verb == Verb::expect_lamp ||
               verb == Verb::expect_screen || verb == Verb::expect_text ||
               verb == Verb::expect_no_text || verb == Verb::expect_selected || is_placed_text() ||
               is_wait();
    }
    // A text check or wait that names where the text's first cell is.
    bool is_placed_text() const {
        return verb >= Verb::expect_text_at && verb <= Verb::wait_selected_at;
    }
    bool compares_screen() const {
        return verb == Verb::expect_screen || verb == Verb::wait_screen;
    }

  private:
    struct Detail {
        std::string text;
        Region region;
        int picture = -1;
        int anchor = 0;
    };
    Detail& detail();

    std::unique_ptr<Detail> detail_;
};

struct ParseError {
    int line = 0;
    std::string what;
};

struct ParseResult {
    std::vector<Step> steps;
    std::optional<ParseError> error;  // the first bad line; steps are then incomplete
};

// The longest line a scenario may hold, comment included: far beyond any step or caption a
// person writes, and what bounds the memory a line of a file of any length can take.
inline constexpr std::size_t SCENARIO_LINE_MAX_BYTES = 4096;

// Reads a scenario a line at a time, so that a recording of any length is read without its text
// ever being held whole.
class ScenarioReader {
  public:
    // A student's file may also time a step from a line of its lesson ("after 12 +2 key push");
    // a lesson's own times all count from the start of the run.
    enum class Kind : std::uint8_t { scenario, student };
    ScenarioReader() = default;
    explicit ScenarioReader(Kind kind) : kind_(kind) {}

    // The next line, without its '\n'; a step it holds is added to steps. The first bad line's
    // error; the reading ends there.
    std::optional<ParseError> read_line(std::string_view row, std::vector<Step>& steps);
    int lines_read() const { return line_; }

  private:
    Kind kind_ = Kind::scenario;
    int line_ = 0;
    SimTime previous_ = 0;
};

// Whether the steps give a caption: a lesson for a student, not a test of the instrument alone.
bool gives_captions(std::span<const Step> steps);

// Hands each line of text (without its '\n'; the last one even when empty) to each, until each
// returns false.
void for_each_line(std::string_view text, FunctionRef<bool(std::string_view)> each);

// Parses the whole text. Accepted beyond the bare format, because they are harmless: a UTF-8 byte
// order mark at the start, CRLF line ends, tabs and runs of blanks between fields, trailing zeros
// after the tenths ("2.50"), leading zeros ("007"). Refused: signs, exponents, a bare "." or
// ".5", and anything that is not a plain decimal number.
ParseResult parse_scenario(std::string_view text,
                           ScenarioReader::Kind kind = ScenarioReader::Kind::scenario);

// The length of the well-formed UTF-8 sequence of two to four bytes at s[i], or 0: no overlong
// forms, no surrogates, nothing beyond U+10FFFF.
std::size_t utf8_length(std::string_view s, std::size_t i);

// Bytes from a file made safe to print: control bytes (C0, DEL and the C1 controls U+0080 to
// U+009F) and bytes that are not UTF-8 as \xNN, each byte of them, well-formed UTF-8 as it is.
std::string printable(std::string_view bytes);
// A caption as a say step can hold it: tabs as blanks, control characters (C0, DEL, C1) and bytes
// that are not UTF-8 left out; what a caption box typed or pasted goes through this, so a lesson
// made by doing it always loads. dropped: how many characters were left out.
std::string sayable(std::string_view text, std::size_t* dropped = nullptr);

// Runs of blanks and tabs as one blank, none at either end: how telemetry lines compare.
std::string collapse_blanks(std::string_view text);

// The verb as the file writes it ("expect-text"; "switch" for both switches).
std::string_view verb_name(Verb verb);

// "lit", "dark", "flashing" or "steady-dark", as the lamp checks write it.
std::string_view lamp_name(LampState state);

// "12.3" for 12300 ms, "5" for 5000: the shortest text the parser reads back as the same time.
std::string format_time(SimTime ms);
// The step as one line of the format, as a recorder writes it ("12.3 key push"; a student's
// step timed from its lesson as "after 12 +2 key push").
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
