/*
 * Turns scenario text into steps and steps back into text. parse_scenario() cuts the text into
 * lines, drops comments and blanks, and gives each remaining line to a LineParser, which reads the
 * time, then the verb, then the verb's arguments; the first error ends the parse. format_step()
 * writes a step with the same word tables the parser reads, so a verb or word changed on one side
 * must be changed on the other. The input functions at the end build steps from values without any
 * text, and so without the parser's checks.
 */
#include "session/scenario.h"

#include <array>

#include "measure/sensor_reading.h"

namespace kv20::session {

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

struct Name {
    std::string_view word;
    std::uint8_t value;
};

// Read in both directions: look_up() for parsing, name_of() for writing. The words are repeated in
// the parser's usage and error messages, which have to follow a change here.
constexpr std::array<Name, 5> KEY_NAMES = {{
    {"push", KEY_PUSH},
    {"cw", KEY_CW},
    {"ccw", KEY_CCW},
    {"f1", KEY_F1},
    {"f2", KEY_F2},
}};

constexpr std::array<Name, 3> UNIT_NAMES = {{
    {"mph", static_cast<std::uint8_t>(SpeedUnit::mph)},
    {"kt", static_cast<std::uint8_t>(SpeedUnit::kt)},
    {"km/h", static_cast<std::uint8_t>(SpeedUnit::kmh)},
}};

template <std::size_t N>
std::optional<std::uint8_t> look_up(const std::array<Name, N>& names, std::string_view word) {
    for (const Name& n : names)
        if (n.word == word) return n.value;
    return std::nullopt;
}

template <std::size_t N>
std::string_view name_of(const std::array<Name, N>& names, std::uint8_t value) {
    for (const Name& n : names)
        if (n.value == value) return n.word;
    // No table has this word, so a step written with it is refused when it is read back.
    return "?";
}

// A scenario's SpeedUnit and the instrument's unit codes are separate sets of values, so they are
// matched by name here and not cast. There is no default case, which lets a compiler point out a
// unit added to the enum but not handled.
std::uint8_t instrument_unit(SpeedUnit unit) {
    switch (unit) {
        case SpeedUnit::kt:
            return UNIT_KNOTS;
        case SpeedUnit::kmh:
            return UNIT_KMH;
        case SpeedUnit::mph:
            break;
    }
    return UNIT_MPH;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// A '\r' is dropped from the end only, so lines ending in "\r\n" read like lines ending in "\n".
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits off the first field; rest keeps everything after the blanks that end it.
std::string_view next_field(std::string_view& rest) {
    std::size_t end = 0;
    while (end < rest.size() && !is_blank(rest[end])) ++end;
    const std::string_view field = rest.substr(0, end);
    // Trimming here keeps rest free of leading blanks, as this function needs on its next call: a
    // leading blank would give an empty field. So an empty field means that nothing was left. For
    // "key  push" the field is "key" and rest becomes "push".
    rest = trim(rest.substr(end));
    return field;
}

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A whole number of at most max; leading zeros are fine, nothing else is.
std::optional<std::uint64_t> whole_number(std::string_view s, std::uint64_t max) {
    if (!all_digits(s)) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : s) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after every digit, so value is at most max before it is multiplied and a long
        // row of digits cannot overflow. With a max of 4096, "5000" passes 5, 50 and 500 and is
        // refused at 5000, while "0090" gives 90.
        if (value > max) return std::nullopt;
    }
    return value;
}

std::string quoted(std::string_view s) {
    // Limits how much of a bad line an error message repeats: a word of 45 bytes shows its first
    // 40 and "...".
    constexpr std::size_t shown = 40;
    std::string q = "\"";
    q += s.substr(0, shown);
    if (s.size() > shown) q += "...";
    q += '"';
    return q;
}

class LineParser {
  public:
    // One parser serves one line; previous is the time of the last step accepted, or 0 before the
    // first.
    LineParser(int line, SimTime previous) : line_(line), previous_(previous) {}

    // Fills step from the line (already without its comment and outer blanks).
    std::optional<ParseError> parse(std::string_view text, Step& step) {
        step.line = line_;
        std::string_view rest = text;
        // The time comes before the verb is looked at, so a line with both wrong reports its time.
        const std::string_view time = next_field(rest);
        if (auto e = parse_time(time, step.time)) return e;
        const std::string_view verb = next_field(rest);
        if (verb.empty()) return fail("a step needs a verb after its time");
        return parse_verb(verb, rest, step);
    }

  private:
    ParseError fail(std::string what) const { return {line_, std::move(what)}; }

    std::optional<ParseError> parse_time(std::string_view text, SimTime& ms) const {
        const std::size_t dot = text.find('.');
        const std::string_view whole = text.substr(0, dot);
        const std::string_view fraction =
            dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
        // Digits are needed on both sides of a dot, so "2." and ".5" are refused. A second dot
        // falls into the fraction and fails there as well.
        const bool well_formed =
            all_digits(whole) && (dot == std::string_view::npos || all_digits(fraction));
        if (!well_formed) {
            return fail("bad time " + quoted(text) +
                        ": write seconds as digits with at most one '.', e.g. 0, 2.5 or 3600");
        }
        const auto seconds = whole_number(whole, MAX_TIME_MS / 1000);
        if (!seconds)
            return fail("time " + quoted(text) + " is beyond the longest run (1000000 s)");
        std::uint64_t tenths = 0;
        if (!fraction.empty()) {
            tenths = static_cast<std::uint64_t>(fraction[0] - '0');
            // Zeros after the tenths change nothing and are allowed: "2.50" is 2.5 s, but "2.55"
            // is refused.
            for (char c : fraction.substr(1))
                if (c != '0') return fail("time " + quoted(text) + " is not a multiple of 0.1 s");
        }
        // "2.5" gives 2 * 1000 + 5 * 100 = 2500 ms.
        ms = *seconds * 1000 + tenths * 100;
        // The check on whole seconds lets the largest value through, and the tenths can still
        // carry it past the end, as in "1000000.1".
        if (ms > MAX_TIME_MS)
            return fail("time " + quoted(text) + " is beyond the longest run (1000000 s)");
        // Equal times pass, so several steps can share one moment; they keep the order of their
        // lines.
        if (ms < previous_) {
            return fail("time " + std::string(text) + " goes back: the step before is at " +
                        format_time(previous_));
        }
        return std::nullopt;
    }

    // Takes rest by value, so the counting uses up a copy and the caller's fields are still there
    // to read. The loop ends because each field taken from a trimmed rest has at least one
    // character.
    std::optional<ParseError> expect_count(std::string_view verb, std::string_view rest, int wanted,
                                           const char* usage) const {
        int count = 0;
        while (!rest.empty()) {
            next_field(rest);
            ++count;
        }
        if (count == wanted) return std::nullopt;
        return fail(std::string(verb) + (count < wanted ? " lacks" : " has too many") +
                    " arguments: write " + usage);
    }

    std::optional<ParseError> parse_verb(std::string_view verb, std::string_view rest,
                                         Step& step) const {
        if (verb == "on" || verb == "off") {
            step.verb = verb == "on" ? Verb::on : Verb::off;
            return expect_count(verb, rest, 0, verb == "on" ? "TIME on" : "TIME off");
        }
        if (verb == "key") return parse_key(rest, step);
        if (verb == "switch") return parse_switch(rest, step);
        if (verb == "sensor") return parse_sensor(rest, step);
        if (verb == "airspeed") return parse_airspeed(rest, step);
        if (verb == "expect-line") {
            step.verb = Verb::expect_line;
            if (rest.empty()) return fail("expect-line needs the telemetry line it expects");
            // Everything after the verb is kept with its inner blanks, so the expected line may
            // hold several words.
            step.text = std::string(rest);
            return std::nullopt;
        }
        if (verb == "expect-lamp") {
            step.verb = Verb::expect_lamp;
            if (auto e = expect_count(verb, rest, 1, "expect-lamp lit|dark")) return e;
            // Exactly one argument has been counted by now, so rest is that word alone and can be
            // compared whole.
            if (rest != "lit" && rest != "dark") {
                return fail("expect-lamp takes lit or dark, not " + quoted(rest));
            }
            step.on = rest == "lit";
            return std::nullopt;
        }
        if (verb == "expect-screen" || verb == "screenshot") {
            step.verb = verb == "screenshot" ? Verb::screenshot : Verb::expect_screen;
            if (rest.empty()) return fail(std::string(verb) + " needs a file name");
            // The file name is the whole rest of the line, so it may contain blanks.
            step.text = std::string(rest);
            return std::nullopt;
        }
        return fail("unknown verb " + quoted(verb) +
                    " (known: on, off, key, switch, sensor, airspeed, expect-line, expect-lamp, "
                    "expect-screen, screenshot)");
    }

    std::optional<ParseError> parse_key(std::string_view rest, Step& step) const {
        step.verb = Verb::key;
        if (auto e = expect_count("key", rest, 1, "key push|cw|ccw|f1|f2")) return e;
        // Words are matched exactly, including case: "Push" is unknown.
        const auto key = look_up(KEY_NAMES, rest);
        if (!key) return fail("unknown key " + quoted(rest) + " (known: push, cw, ccw, f1, f2)");
        step.key = *key;
        return std::nullopt;
    }

    std::optional<ParseError> parse_switch(std::string_view rest, Step& step) const {
        const char* usage = "switch calibrate|keyfast on|off";
        // Counted before the first field is taken, so that afterwards rest holds just the on or
        // off.
        if (auto e = expect_count("switch", rest, 2, usage)) return e;
        const std::string_view which = next_field(rest);
        if (which == "calibrate") {
            step.verb = Verb::switch_calibrate;
        } else if (which == "keyfast") {
            step.verb = Verb::switch_keyfast;
        } else {
            return fail("unknown switch " + quoted(which) + " (known: calibrate, keyfast)");
        }
        if (rest != "on" && rest != "off") {
            return fail("a switch is on or off, not " + quoted(rest));
        }
        step.on = rest == "on";
        return std::nullopt;
    }

    std::optional<ParseError> parse_sensor(std::string_view rest, Step& step) const {
        step.verb = Verb::sensor;
        if (auto e = expect_count("sensor", rest, 1, "sensor N (0 to 4096)")) return e;
        // The limit is inclusive, and a sign or a decimal point is refused along with anything
        // else that is not a digit.
        const auto reading = whole_number(rest, SENSOR_MAX);
        if (!reading) {
            return fail("bad sensor reading " + quoted(rest) + ": a whole number from 0 to 4096");
        }
        step.reading = static_cast<std::uint32_t>(*reading);
        return std::nullopt;
    }

    std::optional<ParseError> parse_airspeed(std::string_view rest, Step& step) const {
        step.verb = Verb::airspeed;
        if (auto e = expect_count("airspeed", rest, 2, "airspeed V mph|kt|km/h")) return e;
        const std::string_view number = next_field(rest);
        // Only keeps the number small enough for the 32-bit speed; the real limit depends on the
        // unit and is tested below through choice.reachable. So 100001 is a bad airspeed, while a
        // smaller speed the sensor cannot reach gets the full-scale message.
        constexpr std::uint64_t far_beyond_any_scale = 100000;
        const auto speed = whole_number(number, far_beyond_any_scale);
        if (!speed) {
            return fail("bad airspeed " + quoted(number) + ": a whole number, e.g. 90");
        }
        const auto unit = look_up(UNIT_NAMES, rest);
        if (!unit) return fail("unknown unit " + quoted(rest) + " (known: mph, kt, km/h)");
        step.speed = static_cast<std::uint32_t>(*speed);
        step.unit = static_cast<SpeedUnit>(*unit);
        const SensorChoice choice = sensor_reading_for(step.speed, instrument_unit(step.unit));
        if (!choice.reachable) {
            return fail("airspeed " + std::string(number) + " " + std::string(rest) +
                        " is beyond the sensor's full scale");
        }
        // The step carries both forms: the speed and unit, which format_step() writes back as they
        // were given, and the reading worked out from them.
        step.reading = choice.reading;
        return std::nullopt;
    }

    int line_;
    SimTime previous_;
};

}  // namespace

ParseResult parse_scenario(std::string_view text) {
    ParseResult result;
    // Left in place, these bytes would count as part of the first line's time and make it a bad
    // one; even a first line with only a comment would fail. A text shorter than the mark is no
    // problem, as substr stops at its end.
    if (text.substr(0, BOM.size()) == BOM) text.remove_prefix(BOM.size());
    SimTime previous = 0;
    int line = 0;
    std::size_t start = 0;
    for (bool more = true; more;) {
        // Counted before blank and comment lines are skipped, so the numbers in errors and steps
        // match the lines of the file.
        ++line;
        const std::size_t end = text.find('\n', start);
        more = end != std::string_view::npos;
        std::string_view row = text.substr(start, more ? end - start : std::string_view::npos);
        // After a final '\n' start equals the text's size, which substr accepts; the last row is
        // then empty and is skipped.
        start = more ? end + 1 : text.size();
        const std::size_t hash = row.find('#');
        // The comment is cut before the verb is known, so an expected line or a file name cannot
        // contain '#'.
        if (hash != std::string_view::npos) row = row.substr(0, hash);
        row = trim(row);
        if (row.empty()) continue;
        Step step;
        if (auto e = LineParser(line, previous).parse(row, step)) {
            // The steps read before the bad line stay in the result, so a caller has to look at
            // error before using them.
            result.error = std::move(e);
            return result;
        }
        previous = step.time;
        result.steps.push_back(std::move(step));
    }
    return result;
}

std::string format_time(SimTime ms) {
    std::string s = std::to_string(ms / 1000);
    // 2500 ms gives "2.5" and 3000 ms gives "3". Anything below a tenth is dropped, so 2570 ms
    // also gives "2.5"; only multiples of 100 ms come back unchanged through parse_time().
    const SimTime tenths = ms % 1000 / 100;
    if (tenths != 0) {
        s += '.';
        s += static_cast<char>('0' + tenths);
    }
    return s;
}

// Gives one line without its '\n'. The text of an expectation or a screenshot is written as it
// stands, with no quoting.
std::string format_step(const Step& step) {
    std::string s = format_time(step.time) + " ";
    const auto on_off = [](bool on) { return on ? "on" : "off"; };
    switch (step.verb) {
        case Verb::on:
            return s + "on";
        case Verb::off:
            return s + "off";
        case Verb::key:
            return s + "key " + std::string(name_of(KEY_NAMES, step.key));
        case Verb::switch_calibrate:
            return s + "switch calibrate " + on_off(step.on);
        case Verb::switch_keyfast:
            return s + "switch keyfast " + on_off(step.on);
        case Verb::sensor:
            return s + "sensor " + std::to_string(step.reading);
        case Verb::airspeed:
            return s + "airspeed " + std::to_string(step.speed) + " " +
                   std::string(name_of(UNIT_NAMES, static_cast<std::uint8_t>(step.unit)));
        case Verb::expect_line:
            return s + "expect-line " + step.text;
        case Verb::expect_lamp:
            return s + "expect-lamp " + (step.on ? "lit" : "dark");
        case Verb::expect_screen:
            return s + "expect-screen " + step.text;
        case Verb::screenshot:
            return s + "screenshot " + step.text;
    }
    return s;
}

namespace {
// Sets only what every input has; the other fields keep the values Step starts with, and the
// functions below fill in the one their verb uses.
Step input(SimTime t, Verb verb) {
    Step s;
    s.time = t;
    s.verb = verb;
    return s;
}
}  // namespace

Step input_on(SimTime t) {
    return input(t, Verb::on);
}
Step input_off(SimTime t) {
    return input(t, Verb::off);
}
// The key has to be one of KEY_NAMES for format_step() to have a word for it.
Step input_key(SimTime t, KeyEvent key) {
    Step s = input(t, Verb::key);
    s.key = key;
    return s;
}
// The reading is taken as given. A step that is to be written out and parsed again needs one
// within parse_sensor()'s range.
Step input_sensor(SimTime t, std::uint32_t reading) {
    Step s = input(t, Verb::sensor);
    s.reading = reading;
    return s;
}
Step input_calibrate(SimTime t, bool on) {
    Step s = input(t, Verb::switch_calibrate);
    s.on = on;
    return s;
}
Step input_keyfast(SimTime t, bool on) {
    Step s = input(t, Verb::switch_keyfast);
    s.on = on;
    return s;
}

}  // namespace kv20::session
