/*
 * Turns the text of a scenario or of a student's file into timed steps, and a step back into such
 * text. parse_scenario cuts the text into rows and hands them in order to
 * ScenarioReader::read_line, which strips the BOM, the comment and outer blanks and has a
 * LineParser made for that row fill a Step. The reader carries the line number and the last plain
 * time from row to row, so rows must come in file order. Reading stops at the first error and
 * keeps the steps before it. The key, unit and lamp tables serve both directions, so format_step
 * writes words the parser reads.
 */
#include "formats/scenario.h"

#include <array>

#include "measure/sensor_reading.h"

namespace kv20::session {

// mph leaves the switch and shares the final return with any value outside the enum. Without a
// default case, a compiler can warn when a new SpeedUnit is not handled.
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

// Text, region and anchor live behind detail_, so a step without them stays small. A new field
// that few verbs use belongs in Detail, or this assertion may fail.
static_assert(sizeof(Step) <= 40, "a step held costs at most 40 bytes");

// Written out by hand because detail_ owns its object and needs a deep copy. A new field of Step
// must be added to this list, or an assigned step silently keeps its old value.
Step& Step::operator=(const Step& other) {
    if (this == &other) return *this;
    time = other.time;
    line = other.line;
    reading = other.reading;
    over = other.over;
    within = other.within;
    speed = other.speed;
    verb = other.verb;
    key = other.key;
    on = other.on;
    lamp = other.lamp;
    unit = other.unit;
    // The two steps share no Detail afterwards, so setting a text in one leaves the other alone.
    // When other has none, this step's own is dropped too.
    detail_ = other.detail_ ? std::make_unique<Detail>(*other.detail_) : nullptr;
    return *this;
}

// The reference points into the Detail, or at a shared empty string when there is none. Assigning
// to the step can free that Detail, so copy the text if it must last longer.
const std::string& Step::text() const {
    static const std::string none;
    return detail_ ? detail_->text : none;
}

// An empty text for a step without a Detail changes nothing and so allocates nothing. With a
// Detail the empty text must still be written, to clear the one before.
void Step::set_text(std::string text) {
    if (text.empty() && !detail_) return;
    detail().text = std::move(text);
}

// A step without a Detail answers with a default Region, which is the whole LCD; set_region relies
// on this when it stores nothing for a whole region.
const Region& Step::region() const {
    static const Region whole;
    return detail_ ? detail_->region : whole;
}

void Step::set_region(const Region& region) {
    if (region.whole() && !detail_) return;
    detail().region = region;
}

void Step::set_anchor(int line) {
    if (line == 0 && !detail_) return;
    detail().anchor = line;
}

// Creates the Detail on first use, so it is meant for the setters; the readers test detail_
// themselves and allocate nothing.
Step::Detail& Step::detail() {
    if (!detail_) detail_ = std::make_unique<Detail>();
    return *detail_;
}

// Gives the length of the well-formed UTF-8 sequence that starts at i, or 0 if there is none. i
// must be inside s. ASCII gives 0 as well, so callers ask only about bytes from 0x80. The lead
// byte fixes the length and the range of the second byte, which is where overlong and out-of-range
// forms show.
std::size_t utf8_length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t n = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // The leads 0xC0 and 0xC1 are left out because they could only write ASCII in two bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        // E0 A0 80 is U+0800, the first character that needs three bytes; a lower second byte
        // would be an overlong form.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        // F0 90 starts at U+10000, the first character that needs four bytes, and F4 8F ends at
        // U+10FFFF, the last one of Unicode.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of s is refused here, before its later bytes are read.
    if (i + n > s.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

// The value is a plain byte so that look_up and name_of serve several enums; the users cast it to
// and from their own type.
struct Name {
    std::string_view word;
    std::uint8_t value;
};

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

constexpr std::array<Name, 4> LAMP_NAMES = {{
    {"dark", static_cast<std::uint8_t>(LampState::dark)},
    {"lit", static_cast<std::uint8_t>(LampState::lit)},
    {"flashing", static_cast<std::uint8_t>(LampState::flashing)},
    {"steady-dark", static_cast<std::uint8_t>(LampState::steady_dark)},
}};

// The verbs that look for a text on the LCD, all read alike; the placed ones name X Y first.
constexpr std::array<Name, 10> TEXT_VERBS = {{
    {"expect-text", static_cast<std::uint8_t>(Verb::expect_text)},
    {"expect-no-text", static_cast<std::uint8_t>(Verb::expect_no_text)},
    {"expect-selected", static_cast<std::uint8_t>(Verb::expect_selected)},
    {"wait-text", static_cast<std::uint8_t>(Verb::wait_text)},
    {"wait-selected", static_cast<std::uint8_t>(Verb::wait_selected)},
    {"expect-text-at", static_cast<std::uint8_t>(Verb::expect_text_at)},
    {"expect-no-text-at", static_cast<std::uint8_t>(Verb::expect_no_text_at)},
    {"expect-selected-at", static_cast<std::uint8_t>(Verb::expect_selected_at)},
    {"wait-text-at", static_cast<std::uint8_t>(Verb::wait_text_at)},
    {"wait-selected-at", static_cast<std::uint8_t>(Verb::wait_selected_at)},
}};

// The match is exact, case included: "Push" is not "push". The optional keeps an unknown word
// apart from a name whose value is 0.
template <std::size_t N>
std::optional<std::uint8_t> look_up(const std::array<Name, N>& names, std::string_view word) {
    for (const Name& n : names)
        if (n.word == word) return n.value;
    return std::nullopt;
}

// The "?" for a value outside the table is for display; the parser has no such word and would
// refuse it.
template <std::size_t N>
std::string_view name_of(const std::array<Name, N>& names, std::uint8_t value) {
    for (const Name& n : names)
        if (n.value == value) return n.word;
    return "?";
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The carriage return is taken off at the end only, which makes rows of a file with CRLF line ends
// read like those with LF.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Only the end: a text keeps the blanks it starts with.
std::string_view trim_end(std::string_view s) {
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits off the first field; rest keeps everything after the blanks that end it.
std::string_view next_field(std::string_view& rest) {
    // If rest starts with a blank, the field is empty, so callers that expect a word pass a
    // trimmed view. The field points into the same bytes as rest, and parse and parse_screen use
    // that to compute offsets.
    std::size_t end = 0;
    while (end < rest.size() && !is_blank(rest[end])) ++end;
    const std::string_view field = rest.substr(0, end);
    // Trimming both ends leaves rest empty after the last field, which is what ends the loops that
    // run until rest is empty.
    rest = trim(rest.substr(end));
    return field;
}

// An empty view is refused, and parse_seconds needs that: it turns away both ".5" and "2.", where
// one side of the dot is empty.
bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A whole number of at most max; leading zeros are fine, nothing else is.
std::optional<std::uint64_t> whole_number(std::string_view s, std::uint64_t max) {
    // Signs, blanks and dots fail here, before any arithmetic.
    if (!all_digits(s)) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : s) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so value stays within ten times max plus 9 however long the
        // number is. With max 4096, "40960" passes at 4096 and fails at the last 0.
        if (value > max) return std::nullopt;
    }
    return value;
}

bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// U+0080 to U+009F written in UTF-8: controls too, which some terminals obey (U+009B starts an
// escape sequence as ESC [ does).
bool is_c1_control(std::string_view s, std::size_t i, std::size_t n) {
    // The test of n comes first because it guarantees that byte i + 1 exists. C2 A0, the no-break
    // space, is just above the range and passes.
    return n == 2 && static_cast<unsigned char>(s[i]) == 0xC2 &&
           static_cast<unsigned char>(s[i + 1]) < 0xA0;
}

// The cut is at 40 bytes, not characters. printable writes the bytes of a character cut in two as
// \x and two hex digits, so the message remains valid UTF-8.
std::string quoted(std::string_view s) {
    constexpr std::size_t shown = 40;
    std::string q = "\"";
    q += printable(s.substr(0, shown));
    if (s.size() > shown) q += "...";
    q += '"';
    return q;
}

// A '#' written "\#" belongs to the text; the first other one starts the comment.
std::size_t comment_start(std::string_view row) {
    // Just the one byte before a '#' counts, so two backslashes before it still keep it in the
    // text.
    for (std::size_t i = 0; i < row.size(); ++i)
        if (row[i] == '#' && (i == 0 || row[i - 1] != '\\')) return i;
    return std::string_view::npos;
}

// Drops a backslash directly before a '#' and keeps others: a\b \#1 becomes a\b #1.
std::string unescape_hashes(std::string_view text) {
    std::string s;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '#') continue;
        s += text[i];
    }
    return s;
}

// Undone by unescape_hashes even for a text that holds a backslash before its '#': \# is written
// \\#, and reading drops one backslash again.
std::string escape_hashes(std::string_view text) {
    std::string s;
    for (char c : text) {
        if (c == '#') s += '\\';
        s += c;
    }
    return s;
}

// Parses one row; it is made anew for each and changes none of its own fields. Its methods return
// an empty optional for success and an error carrying the line number otherwise. On an error the
// step may be half filled, so the caller must throw it away.
class LineParser {
  public:
    LineParser(int line, SimTime previous, ScenarioReader::Kind kind)
        : line_(line), previous_(previous), kind_(kind) {}

    // Fills step from the line (already without its comment and outer blanks).
    std::optional<ParseError> parse(std::string_view text, Step& step) {
        step.line = line_;
        std::string_view rest = text;
        const std::string_view time = next_field(rest);
        // The two branches store different things in step.time: an offset from the lesson's step
        // here, a time from the start of the run in the other.
        if (time == "after") {
            if (auto e = parse_after(rest, step)) return e;
        } else if (auto e = parse_time(time, step.time)) {
            return e;
        }
        const std::string_view verb = next_field(rest);
        if (verb.empty()) return fail("a step needs a verb after its time");
        // A text starts after the one blank that ends the verb: further blanks are part of it.
        std::string_view raw =
            text.substr(static_cast<std::size_t>(verb.data() - text.data()) + verb.size());
        // With "3 expect-text  EXIT", two blanks after the verb, raw becomes " EXIT" with one
        // blank left, while rest holds "EXIT". The verb is a view into text, which makes the
        // pointer difference above valid.
        if (!raw.empty()) raw.remove_prefix(1);
        return parse_verb(verb, rest, raw, step);
    }

  private:
    ParseError fail(std::string what) const { return {line_, std::move(what)}; }

    // Seconds as the format writes them: digits with at most one '.' and a multiple of 0.1.
    std::optional<ParseError> parse_seconds(std::string_view text, SimTime& ms,
                                            std::string_view what) const {
        const std::size_t dot = text.find('.');
        const std::string_view whole = text.substr(0, dot);
        const std::string_view fraction =
            dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
        // A dot must have digits on both sides; signs and exponents are refused as well.
        const bool well_formed =
            all_digits(whole) && (dot == std::string_view::npos || all_digits(fraction));
        if (!well_formed) {
            return fail("bad " + std::string(what) + " " + quoted(text) +
                        ": write seconds as digits with at most one '.', e.g. 0, 2.5 or 3600");
        }
        // Bounding the whole seconds first keeps the multiplication by 1000 below from
        // overflowing.
        const auto seconds = whole_number(whole, MAX_TIME_MS / 1000);
        if (!seconds) {
            return fail(std::string(what) + " " + quoted(text) +
                        " is beyond the longest run (1000000 s)");
        }
        // Works on the digits, so there is no floating-point rounding: "2.5" and "2.500" both give
        // 2500 ms, and "2.55" is refused.
        std::uint64_t tenths = 0;
        if (!fraction.empty()) {
            tenths = static_cast<std::uint64_t>(fraction[0] - '0');
            for (char c : fraction.substr(1)) {
                if (c != '0') {
                    return fail(std::string(what) + " " + quoted(text) +
                                " is not a multiple of 0.1 s");
                }
            }
        }
        ms = *seconds * 1000 + tenths * 100;
        // Needed besides the check of the whole seconds: 1000000.5 passes that one and is over the
        // limit only with its tenths.
        if (ms > MAX_TIME_MS) {
            return fail(std::string(what) + " " + quoted(text) +
                        " is beyond the longest run (1000000 s)");
        }
        return std::nullopt;
    }

    std::optional<ParseError> parse_time(std::string_view text, SimTime& ms) const {
        if (auto e = parse_seconds(text, ms, "time")) return e;
        // An equal time is allowed: several steps may fall on one moment and keep the order of the
        // file.
        if (ms < previous_) {
            return fail("time " + printable(text) + " goes back: the step before is at " +
                        format_time(previous_));
        }
        return std::nullopt;
    }

    // "after LINE +D": D seconds after the lesson reached its step on LINE. Such a step keeps no
    // order with the plain times around it, which the lesson's waits move apart.
    std::optional<ParseError> parse_after(std::string_view& rest, Step& step) const {
        if (kind_ != ScenarioReader::Kind::student) {
            return fail(
                "\"after LINE +S\" times a student's input from a step of its lesson, and only "
                "a student's file may use it; a scenario's times count from the start of the run");
        }
        const char* usage = "write after LINE +S VERB ..., e.g. after 12 +2 key push";
        const std::string_view line = next_field(rest);
        constexpr std::uint64_t most_lines = 1'000'000'000;
        // The limit of 1000000000 fits an int, which the cast for set_anchor below relies on.
        const auto anchor = whole_number(line, most_lines);
        if (!anchor || *anchor == 0) {
            return fail("after needs the lesson's line, a whole number from 1, not " +
                        quoted(line) + ": " + usage);
        }
        const std::string_view offset = next_field(rest);
        if (offset.empty() || offset.front() != '+') {
            return fail("after " + std::string(line) + " needs the seconds after it, as +S, not " +
                        quoted(offset) + ": " + usage);
        }
        // Uses parse_seconds and not parse_time, since an offset must not be compared with
        // previous_. "+0" is allowed.
        if (auto e = parse_seconds(offset.substr(1), step.time, "offset")) return e;
        step.set_anchor(static_cast<int>(*anchor));
        return std::nullopt;
    }

    // A duration after a word ("over 30", "within 60"): more than nothing.
    std::optional<ParseError> parse_duration(std::string_view word, std::string_view text,
                                             SimTime& ms) const {
        if (auto e = parse_seconds(text, ms, std::string(word) + " time")) return e;
        // Zero is refused because a step whose over is 0 counts as having no duration; "0.0" falls
        // under this too.
        if (ms == 0) return fail(std::string(word) + " needs a time above 0, e.g. 30 or 2.5");
        return std::nullopt;
    }

    // rest is a copy of the view, so counting uses up nothing of the caller's.
    static int count_fields(std::string_view rest) {
        int count = 0;
        while (!rest.empty()) {
            next_field(rest);
            ++count;
        }
        return count;
    }

    // Runs before the arguments are read, so the code after it can take its fields without testing
    // for missing ones. With one field wanted, the trimmed rest is that field itself.
    std::optional<ParseError> expect_count(std::string_view verb, std::string_view rest, int wanted,
                                           const char* usage) const {
        const int count = count_fields(rest);
        if (count == wanted) return std::nullopt;
        return fail(std::string(verb) + (count < wanted ? " lacks" : " has too many") +
                    " arguments: write " + usage);
    }

    // Splits "... WORD S" off the end of rest; ms stays as it was without it. The word left
    // without a time after it is refused: read as part of a text it would turn "wait-text EXIT
    // within" into a wait of the default length for a text no screen shows.
    std::optional<ParseError> split_trailing_time(std::string_view word, std::string_view& rest,
                                                  std::uint32_t& ms, std::string_view usage) const {
        // Looks at the last two words. In "EXIT within 5" the part before the last blank ends in
        // "within", so ms becomes 5000 and rest "EXIT". A bare "within 5" leaves rest empty, and
        // the caller then reports the missing argument.
        if (const std::size_t last = rest.find_last_of(" \t"); last != std::string_view::npos) {
            const std::string_view before = trim_end(rest.substr(0, last));
            const std::size_t word_start = before.find_last_of(" \t");
            const std::string_view found =
                before.substr(word_start == std::string_view::npos ? 0 : word_start + 1);
            if (found == word) {
                SimTime duration = 0;
                if (auto e = parse_duration(word, rest.substr(last + 1), duration)) return e;
                // Fits 32 bits, as parse_seconds allows at most 1000000000 ms.
                ms = static_cast<std::uint32_t>(duration);
                rest = trim_end(before.substr(0, before.size() - found.size()));
            }
        }
        // Looks for the word in what is left, where it must also have a valid time after it.
        // "within 5 EXIT" passes and stays text as it stands, while "within reach" is refused. The
        // times read here are checked and dropped.
        for (std::string_view r = rest; !r.empty();) {
            if (next_field(r) != word) continue;
            if (r.empty()) {
                return fail(std::string(word) + " needs a time above 0 after it: write " +
                            std::string(usage));
            }
            SimTime unused = 0;
            if (auto e = parse_duration(word, next_field(r), unused)) return e;
        }
        return std::nullopt;
    }

    // Chooses the parser for the arguments. Verbs with fields get rest, trimmed at both ends;
    // verbs with a text get raw, which keeps the blanks the text starts with.
    std::optional<ParseError> parse_verb(std::string_view verb, std::string_view rest,
                                         std::string_view raw, Step& step) const {
        if (verb == "on" || verb == "off") {
            step.verb = verb == "on" ? Verb::on : Verb::off;
            return expect_count(verb, rest, 0, verb == "on" ? "TIME on" : "TIME off");
        }
        if (verb == "key") return parse_key(rest, step);
        if (verb == "switch") return parse_switch(rest, step);
        if (verb == "sensor") return parse_sensor(rest, step);
        if (verb == "airspeed") return parse_airspeed(rest, step);
        if (verb == "say") return parse_say(raw, step);
        if (verb == "hint") return parse_hint(raw, step);
        if (verb == "try-again") {
            if (kind_ != ScenarioReader::Kind::student) {
                return fail(
                    "try-again is what a student does, so only a student's file may hold it; a "
                    "lesson asks and waits instead");
            }
            step.verb = Verb::try_again;
            return expect_count(verb, rest, 0, "TIME try-again");
        }
        if (verb == "expect-line") {
            step.verb = Verb::expect_line;
            // Runs of blanks become one, so the stored line does not depend on how the file spaces
            // it.
            step.set_text(collapse_blanks(rest));
            if (step.text().empty()) return fail("expect-line needs the telemetry line it expects");
            return std::nullopt;
        }
        if (verb == "expect-lamp" || verb == "wait-lamp") return parse_lamp(verb, rest, step);
        if (const auto text_verb = look_up(TEXT_VERBS, verb)) {
            // Set before the call because parse_text asks the step whether it waits and whether
            // its text has a place.
            step.verb = static_cast<Verb>(*text_verb);
            return parse_text(verb, raw, step);
        }
        if (verb == "expect-screen" || verb == "wait-screen") {
            // parse_screen reads the verb from the step to decide whether "within" is split off,
            // so it must be set first.
            step.verb = verb == "expect-screen" ? Verb::expect_screen : Verb::wait_screen;
            return parse_screen(verb, rest, step);
        }
        if (verb == "screenshot") {
            step.verb = Verb::screenshot;
            if (rest.empty()) return fail("screenshot needs a file name");
            // The whole rest is the name, so a file name may hold blanks.
            step.set_text(std::string(rest));
            return std::nullopt;
        }
        // This list is kept by hand; a new verb needs its word here as well as a branch above and
        // a case in verb_name and format_step.
        return fail("unknown verb " + quoted(verb) +
                    " (known: on, off, key, switch, sensor, airspeed, say, hint, expect-line, "
                    "expect-lamp, expect-screen, expect-text, expect-no-text, expect-selected, "
                    "expect-text-at, expect-no-text-at, expect-selected-at, wait-text, "
                    "wait-selected, wait-text-at, wait-selected-at, wait-screen, wait-lamp, "
                    "screenshot)");
    }

    // wait-lamp lit|dark|flashing|steady-dark [within S]; expect-lamp lit|dark|flashing, or
    // dark over S.
    std::optional<ParseError> parse_lamp(std::string_view verb, std::string_view rest,
                                         Step& step) const {
        const bool wait = verb == "wait-lamp";
        step.verb = wait ? Verb::wait_lamp : Verb::expect_lamp;
        const char* usage = wait ? "wait-lamp lit|dark|flashing|steady-dark [within S]"
                                 : "expect-lamp lit|dark|flashing, or expect-lamp dark over S";
        // The duration goes first so that exactly one field is left to count: "dark over 30"
        // becomes "dark" with over at 30000. "over" is not split off a wait-lamp, so "wait-lamp
        // dark over 5" fails the count with three fields.
        if (auto e = split_trailing_time(wait ? "within" : "over", rest,
                                         wait ? step.within : step.over, usage)) {
            return e;
        }
        if (auto e = expect_count(verb, rest, 1, usage)) return e;
        const auto state = look_up(LAMP_NAMES, rest);
        if (!state) {
            return fail(std::string(verb) + " takes " +
                        (wait ? "lit, dark, flashing or steady-dark" : "lit, dark or flashing") +
                        ", not " + quoted(rest));
        }
        step.lamp = static_cast<LampState>(*state);
        // on repeats whether the lamp is to be lit, beside the full state in lamp.
        step.on = step.lamp == LampState::lit;
        // Steady dark looks back over a span; a check of one moment says it forwards instead.
        if (!wait && step.lamp == LampState::steady_dark) {
            return fail(
                "expect-lamp takes steady-dark only as wait-lamp does; for the lamp dark "
                "from now on write expect-lamp dark over S");
        }
        // For a wait-lamp over was not filled above, so this concerns expect-lamp.
        if (step.over > 0 && step.lamp != LampState::dark) {
            return fail("expect-lamp " + std::string(rest) +
                        " takes no over S: only dark is watched over a time (expect-lamp dark "
                        "over S)");
        }
        return std::nullopt;
    }

    std::optional<ParseError> parse_key(std::string_view rest, Step& step) const {
        step.verb = Verb::key;
        if (auto e = expect_count("key", rest, 1, "key push|cw|ccw|f1|f2")) return e;
        // The count has been checked, so rest is one field and can be looked up whole.
        const auto key = look_up(KEY_NAMES, rest);
        if (!key) return fail("unknown key " + quoted(rest) + " (known: push, cw, ccw, f1, f2)");
        step.key = *key;
        return std::nullopt;
    }

    std::optional<ParseError> parse_switch(std::string_view rest, Step& step) const {
        const char* usage = "switch calibrate|keyfast on|off";
        if (auto e = expect_count("switch", rest, 2, usage)) return e;
        // Takes the switch's name and leaves its state as the whole of rest, which the comparison
        // with "on" and "off" needs.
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
        // Taken off first, so that the count below holds for both forms, with and without a
        // duration.
        if (auto e = split_trailing_time("over", rest, step.over, "sensor N over S")) return e;
        if (auto e = expect_count("sensor", rest, 1, "sensor N [over S] (N from 0 to 4096)")) {
            return e;
        }
        const auto reading = whole_number(rest, SENSOR_MAX);
        if (!reading) {
            return fail("bad sensor reading " + quoted(rest) + ": a whole number from 0 to 4096");
        }
        step.reading = static_cast<std::uint32_t>(*reading);
        return std::nullopt;
    }

    std::optional<ParseError> parse_airspeed(std::string_view rest, Step& step) const {
        step.verb = Verb::airspeed;
        if (auto e =
                split_trailing_time("over", rest, step.over, "airspeed V mph|kt|km/h over S")) {
            return e;
        }
        if (auto e = expect_count("airspeed", rest, 2, "airspeed V mph|kt|km/h [over S]")) {
            return e;
        }
        const std::string_view number = next_field(rest);
        constexpr std::uint64_t far_beyond_any_scale = 100000;
        const auto speed = whole_number(number, far_beyond_any_scale);
        if (!speed) {
            return fail("bad airspeed " + quoted(number) + ": a whole number, e.g. 90");
        }
        const auto unit = look_up(UNIT_NAMES, rest);
        if (!unit) return fail("unknown unit " + quoted(rest) + " (known: mph, kt, km/h)");
        step.speed = static_cast<std::uint16_t>(*speed);
        step.unit = static_cast<SpeedUnit>(*unit);
        // The reading is worked out while parsing, so a speed the sensor cannot reach is reported
        // with its line and not in the middle of a run. speed and unit stay in the step because
        // format_step writes them back.
        const SensorChoice choice = sensor_reading_for(step.speed, instrument_unit(step.unit));
        if (!choice.reachable) {
            return fail("airspeed " + std::string(number) + " " + std::string(rest) +
                        " is beyond the sensor's full scale");
        }
        step.reading = choice.reading;
        return std::nullopt;
    }

    // hint AFTER TEXT: AFTER the seconds the next wait waits before TEXT is shown.
    std::optional<ParseError> parse_hint(std::string_view raw, Step& step) const {
        const char* usage = "hint AFTER TEXT, AFTER the seconds the next wait waits first";
        std::string_view rest = trim(raw);
        const std::string_view after = next_field(rest);
        if (after.empty()) return fail(std::string("hint needs a time and a text: write ") + usage);
        SimTime ms = 0;
        if (auto e = parse_duration("hint", after, ms)) return e;
        if (auto e = parse_say(rest, step)) {
            // Swaps the verb at the start of parse_say's message. This counts on that message
            // beginning with the three letters "say".
            e->what.replace(0, 3, "hint");
            return e;
        }
        if (step.text().empty()) return fail(std::string("hint needs its text: write ") + usage);
        // Must come after parse_say, which sets the verb to say.
        step.verb = Verb::hint;
        // For a hint, over holds the delay before the text is shown, not a span to ramp or watch.
        step.over = static_cast<std::uint32_t>(ms);
        return std::nullopt;
    }

    // Copies the text character by character, turning tabs into blanks and refusing controls and
    // malformed UTF-8. An empty text is accepted here; parse_hint refuses it for itself.
    std::optional<ParseError> parse_say(std::string_view raw, Step& step) const {
        step.verb = Verb::say;
        const std::string text = unescape_hashes(trim(raw));
        std::string said;
        for (std::size_t i = 0; i < text.size();) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c == '\t') {
                said += ' ';
                ++i;
            } else if (c < 0x80 && !is_control(c)) {
                said += text[i++];
            } else if (const std::size_t n = c >= 0x80 ? utf8_length(text, i) : 0;
                       n > 0 && !is_c1_control(text, i, n)) {
                said += text.substr(i, n);
                i += n;
            } else {
                // A C1 control is named whole, as the two bytes UTF-8 writes it in.
                const std::size_t bad =
                    std::max<std::size_t>(1, c >= 0x80 ? utf8_length(text, i) : 1);
                // A malformed byte has length 0 and is named as one byte, e.g. \xff; U+009B is
                // named as \xc2\x9b.
                return fail("say takes printable text; " + printable(text.substr(i, bad)) +
                            " is not");
            }
        }
        step.set_text(std::move(said));
        return std::nullopt;
    }

    // X Y before the text of a placed check: the top-left pixel of its first cell, on the LCD.
    // The text starts after the one blank that ends Y, as after a plain verb.
    std::optional<ParseError> split_place(std::string_view verb, std::string_view& raw,
                                          Step& step) const {
        const std::string usage = std::string(verb) + " X Y TEXT";
        // Fields are split by hand because next_field would also trim the blanks the text starts
        // with. From "0 8  EXIT", with two blanks before the word, the place is 0 8 and the text "
        // EXIT".
        std::string_view rest = raw;
        int place[2] = {};
        std::string_view written[2];
        for (int i = 0; i < 2; ++i) {
            while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
            std::size_t end = 0;
            while (end < rest.size() && !is_blank(rest[end])) ++end;
            const std::string_view field = rest.substr(0, end);
            rest.remove_prefix(end);
            if (field.empty()) {
                return fail(std::string(verb) + " needs the place of the text before it: write " +
                            usage + ", X Y the top-left pixel of its first cell");
            }
            if (!all_digits(field)) {
                return fail(std::string(verb) + ": bad " + (i == 0 ? "X " : "Y ") + quoted(field) +
                            ": a whole number, the " + (i == 0 ? "column" : "row") +
                            " of the text's first cell; write " + usage);
            }
            // A number too long to be on the LCD is refused below as off it.
            place[i] = static_cast<int>(whole_number(field, LCD_WIDTH).value_or(LCD_WIDTH));
            written[i] = field;
        }
        if (place[0] >= LCD_WIDTH || place[1] >= LCD_HEIGHT) {
            return fail(std::string(verb) + ": the place " + std::string(written[0]) + " " +
                        std::string(written[1]) +
                        " is not on the 114 x 64 LCD (X from 0 to 113, Y from 0 to 63)");
        }
        if (!rest.empty()) rest.remove_prefix(1);
        raw = rest;
        // Past the check above both numbers fit a byte. The region marks a point: its size of 1 x
        // 1 is not written back by format_step.
        step.set_region(
            {static_cast<std::uint8_t>(place[0]), static_cast<std::uint8_t>(place[1]), 1, 1});
        return std::nullopt;
    }

    // [X Y] TEXT [within S]: what the fonts can draw, at most a line of the LCD.
    std::optional<ParseError> parse_text(std::string_view verb, std::string_view raw,
                                         Step& step) const {
        const std::string_view place = step.is_placed_text() ? " X Y" : "";
        if (step.is_wait()) {
            const std::string usage = std::string(verb) + std::string(place) + " TEXT within S";
            // The limit is cut from the end before the place is cut from the front: "0 8 EXIT
            // within 5" becomes "0 8 EXIT" and then "EXIT".
            if (auto e = split_trailing_time("within", raw, step.within, usage)) return e;
        }
        if (step.is_placed_text()) {
            if (auto e = split_place(verb, raw, step)) return e;
        }
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t')) raw.remove_suffix(1);
        // Unescaped before the length is checked, so "\#" counts as one character.
        step.set_text(unescape_hashes(raw));
        const std::string& text = step.text();
        if (text.empty()) {
            return fail(std::string(verb) + " needs the text the LCD shows, e.g. " +
                        std::string(verb) + (place.empty() ? "" : " 0 8") + " EXIT");
        }
        for (char c : text) {
            // Bytes from 0x80 are refused whether char is signed or not: they are then either
            // negative or above '~'.
            if (c < ' ' || c > '~') {
                return fail(std::string(verb) + ": the LCD's fonts have no " +
                            printable(std::string_view(&c, 1)) +
                            "; the text holds only printable ASCII");
            }
        }
        if (text.size() > TEXT_CHECK_MAX_CHARS) {
            return fail(std::string(verb) + ": " + quoted(text) + " is " +
                        std::to_string(text.size()) +
                        " characters, more than a line of the LCD holds in any of its fonts "
                        "(19 of the small font)");
        }
        return std::nullopt;
    }

    // FILE [X Y W H] [within S]; a file name may hold blanks.
    std::optional<ParseError> parse_screen(std::string_view verb, std::string_view rest,
                                           Step& step) const {
        if (step.verb == Verb::wait_screen) {
            if (auto e = split_trailing_time("within", rest, step.within,
                                             "wait-screen FILE [X Y W H] within S")) {
                return e;
            }
        }
        std::vector<std::string_view> fields;
        for (std::string_view r = rest; !r.empty();) fields.push_back(next_field(r));
        std::size_t numbers = 0;
        // Counts the numeric fields from the end, stopping at four, so digits within the file name
        // are left alone.
        while (numbers < fields.size() && numbers < 4 &&
               all_digits(fields[fields.size() - 1 - numbers]))
            ++numbers;
        // A fifth field must remain as the name. "shot 2 10 5 20 8" is the file "shot 2" with the
        // rectangle 10 5 20 8, while "1 2 3 4" alone, or "shot 10 5", is a file name as it stands.
        if (fields.size() > 4 && numbers == 4) {
            int v[4];
            for (std::size_t i = 0; i < 4; ++i) {
                const auto n = whole_number(fields[fields.size() - 4 + i], 1000);
                // A number above 1000 becomes 1000, which is still off the LCD and is refused
                // below, and the sums there stay small.
                v[i] = n ? static_cast<int>(*n) : 1000;
            }
            if (v[2] == 0 || v[3] == 0 || v[0] + v[2] > LCD_WIDTH || v[1] + v[3] > LCD_HEIGHT) {
                return fail(std::string(verb) + ": the rectangle " + std::to_string(v[0]) + " " +
                            std::to_string(v[1]) + " " + std::to_string(v[2]) + " " +
                            std::to_string(v[3]) +
                            " is not inside the 114 x 64 LCD (X Y W H, W and H at least 1)");
            }
            step.set_region({static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]),
                             static_cast<std::uint8_t>(v[2]), static_cast<std::uint8_t>(v[3])});
            // The name ends where the fifth field from the end does. Cutting rest at that byte,
            // rather than joining the fields again, keeps the blanks inside the name as they were
            // written.
            const std::string_view last = fields[fields.size() - 5];
            rest =
                rest.substr(0, static_cast<std::size_t>(last.data() - rest.data()) + last.size());
        }
        if (rest.empty()) {
            return fail(std::string(verb) + " needs a file name: write " + std::string(verb) +
                        " FILE [X Y W H]" + (step.verb == Verb::wait_screen ? " [within S]" : ""));
        }
        step.set_text(std::string(rest));
        return std::nullopt;
    }

    int line_;
    // The time of the last step with a plain time, in ms; a new plain time may equal it but not
    // lie before it.
    SimTime previous_;
    ScenarioReader::Kind kind_;
};

}  // namespace

// Makes bytes fit to show in a message: well-formed characters are copied, while controls, DEL, C1
// controls and malformed bytes are written as \x with two hex digits, so a tab becomes \x09. A
// backslash is copied as it is, so the result cannot be turned back into the bytes with certainty.
std::string printable(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t n = c >= 0x80 ? utf8_length(bytes, i) : (is_control(c) ? 0 : 1);
        // A C1 control is well-formed UTF-8, so its length is set to 0 to send it down the path
        // for bytes that are written in hex.
        if (is_c1_control(bytes, i, n)) n = 0;
        if (n > 0) {
            s += bytes.substr(i, n);
            i += n;
            continue;
        }
        s += "\\x";
        s += hex[c >> 4];
        s += hex[c & 0xF];
        // Moves on by one byte, and the next one is judged afresh: C2 9B comes out as \xc2\x9b.
        ++i;
    }
    return s;
}

// Keeps what parse_say would accept and leaves out the rest instead of failing. dropped may be
// null; otherwise it gets the number of things left out, where a malformed byte counts one and so
// does a C1 control of two bytes. A '#' is not escaped here.
std::string sayable(std::string_view text, std::size_t* dropped) {
    std::string s;
    std::size_t left_out = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = c >= 0x80 ? utf8_length(text, i) : 1;
        if (c == '\t') {
            s += ' ';
        } else if (c < 0x80 ? !is_control(c) : n > 0 && !is_c1_control(text, i, n)) {
            s += text.substr(i, n);
        } else {
            ++left_out;
        }
        // A malformed byte has length 0 and must still move i on, or the loop would not end.
        i += std::max<std::size_t>(n, 1);
    }
    if (dropped != nullptr) *dropped = left_out;
    return s;
}

// Blanks at the ends vanish and each run inside becomes one space, tabs included.
std::string collapse_blanks(std::string_view text) {
    std::string s;
    for (std::string_view rest = trim(text); !rest.empty();) {
        if (!s.empty()) s += ' ';
        s += next_field(rest);
    }
    return s;
}

std::optional<ParseError> ScenarioReader::read_line(std::string_view row,
                                                    std::vector<Step>& steps) {
    // Counted before any return, so empty, comment and failing rows keep the numbers in step with
    // the file.
    ++line_;
    // Left in place, the mark would become part of the first field and make the first time
    // unreadable.
    if (line_ == 1 && row.substr(0, BOM.size()) == BOM) row.remove_prefix(BOM.size());
    // Measured before the comment is cut off, so a long comment counts towards the limit.
    if (row.size() > SCENARIO_LINE_MAX_BYTES) {
        return ParseError{line_, "the line is longer than " +
                                     std::to_string(SCENARIO_LINE_MAX_BYTES) +
                                     " bytes, the most a line of a scenario holds"};
    }
    // A NUL would cut the line short wherever a text is handed on: say so, not what follows.
    if (const std::size_t nul = row.find('\0'); nul != std::string_view::npos) {
        return ParseError{line_, "a NUL byte at column " + std::to_string(nul + 1) +
                                     ": a scenario is a text file"};
    }
    const std::size_t hash = comment_start(row);
    if (hash != std::string_view::npos) row = row.substr(0, hash);
    row = trim(row);
    // A row that is blank or holds only a comment is neither a step nor an error.
    if (row.empty()) return std::nullopt;
    Step step;
    // The step is local and appended only after success, so a failing row leaves both steps and
    // previous_ as they were.
    if (auto e = LineParser(line_, previous_, kind_).parse(row, step)) return e;
    // The time of an anchored step is an offset from a step of the lesson. Taken as previous_, it
    // would make the order check compare unlike times.
    if (step.anchor() == 0) previous_ = step.time;
    steps.push_back(std::move(step));
    return std::nullopt;
}

// An empty say does not count, and neither does a hint.
bool gives_captions(std::span<const Step> steps) {
    return std::any_of(steps.begin(), steps.end(),
                       [](const Step& s) { return s.verb == Verb::say && !s.text().empty(); });
}

// Calls each at least once, even for an empty text, and a text ending in a newline gives one more,
// empty row: "a\n" gives "a" and "". A carriage return stays in the row. A false from each ends
// the walk.
void for_each_line(std::string_view text, FunctionRef<bool(std::string_view)> each) {
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        if (!each(text.substr(start, end == std::string_view::npos ? end : end - start))) return;
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

ParseResult parse_scenario(std::string_view text, ScenarioReader::Kind kind) {
    ParseResult result;
    ScenarioReader reader(kind);
    for_each_line(text, [&](std::string_view row) {
        // The error of the last row read is kept, and returning false on it stops the walk. The
        // steps read before it remain in the result, so callers should look at error first.
        result.error = reader.read_line(row, result.steps);
        return !result.error;
    });
    return result;
}

// Both switch verbs give the same word, so the name alone does not tell them apart; format_step
// writes those two itself. There is no default case, so a compiler can point out a new Verb that
// is missing here.
std::string_view verb_name(Verb verb) {
    switch (verb) {
        case Verb::on:
            return "on";
        case Verb::off:
            return "off";
        case Verb::key:
            return "key";
        case Verb::switch_calibrate:
        case Verb::switch_keyfast:
            return "switch";
        case Verb::sensor:
            return "sensor";
        case Verb::airspeed:
            return "airspeed";
        case Verb::say:
            return "say";
        case Verb::hint:
            return "hint";
        case Verb::try_again:
            return "try-again";
        case Verb::expect_line:
            return "expect-line";
        case Verb::expect_lamp:
            return "expect-lamp";
        case Verb::expect_screen:
            return "expect-screen";
        case Verb::expect_text:
            return "expect-text";
        case Verb::wait_text:
            return "wait-text";
        case Verb::wait_screen:
            return "wait-screen";
        case Verb::screenshot:
            return "screenshot";
        case Verb::expect_no_text:
            return "expect-no-text";
        case Verb::expect_selected:
            return "expect-selected";
        case Verb::wait_selected:
            return "wait-selected";
        case Verb::wait_lamp:
            return "wait-lamp";
        case Verb::expect_text_at:
            return "expect-text-at";
        case Verb::expect_no_text_at:
            return "expect-no-text-at";
        case Verb::expect_selected_at:
            return "expect-selected-at";
        case Verb::wait_text_at:
            return "wait-text-at";
        case Verb::wait_selected_at:
            return "wait-selected-at";
    }
    return "?";
}

std::string_view lamp_name(LampState state) {
    return name_of(LAMP_NAMES, static_cast<std::uint8_t>(state));
}

// Writes the shortest form that parse_seconds reads: 3000 gives "3" and 2500 gives "2.5". Anything
// below a tenth is cut off, 1234 giving "1.2"; times from the parser are multiples of 100 ms and
// lose nothing.
std::string format_time(SimTime ms) {
    std::string s = std::to_string(ms / 1000);
    const SimTime tenths = ms % 1000 / 100;
    if (tenths != 0) {
        s += '.';
        s += static_cast<char>('0' + tenths);
    }
    return s;
}

namespace {
// Whether a file name ends in four numbers, which the parser would read as a rectangle.
bool ends_like_a_rectangle(std::string_view file) {
    // Takes numbers off the end until there are four. "shot 1 2 3 4" leaves "shot" and is true; "1
    // 2 3 4" runs out of blanks at "1" and is false, which matches the parser's demand for a fifth
    // field.
    int numbers = 0;
    while (numbers < 4) {
        const std::size_t blank = file.find_last_of(" \t");
        if (blank == std::string_view::npos || !all_digits(file.substr(blank + 1))) return false;
        file = trim(file.substr(0, blank));
        ++numbers;
    }
    return !file.empty();
}

// The rectangle as the file writes it; the whole LCD is written out only where a file name would
// otherwise be read back as a smaller name and a rectangle.
std::string region_text(const Region& r, const std::string& file) {
    // The file "shot 1 2 3 4" checked on the whole LCD is written "shot 1 2 3 4 0 0 114 64", from
    // which the parser takes the last four numbers and gets the name back whole.
    if (r.whole() && !ends_like_a_rectangle(file)) return {};
    std::string text;
    for (const int number : {r.x, r.y, r.width, r.height}) {
        text += ' ';
        text += std::to_string(number);
    }
    return text;
}
// Written always: a text or a file name ending in "within N" must not read back as the limit.
std::string within_text(SimTime within) {
    return " within " + format_time(within);
}
}  // namespace

// The way back from LineParser: the line written is meant to be read as the same step, so a change
// to a verb's syntax has to be made in both places.
std::string format_step(const Step& step) {
    std::string s = step.anchor() == 0 ? format_time(step.time) + " "
                                       : "after " + std::to_string(step.anchor()) + " +" +
                                             format_time(step.time) + " ";
    const auto on_off = [](bool on) { return on ? "on" : "off"; };
    // Used by sensor, airspeed and expect-lamp. hint also keeps a time in over but writes it as
    // its first argument.
    const std::string over = step.over > 0 ? " over " + format_time(step.over) : "";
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
            return s + "sensor " + std::to_string(step.reading) + over;
        case Verb::airspeed:
            return s + "airspeed " + std::to_string(step.speed) + " " +
                   std::string(name_of(UNIT_NAMES, static_cast<std::uint8_t>(step.unit))) + over;
        case Verb::say:
            // The '#' after the text is left unescaped on purpose, as it starts a real comment.
            // Read back, the line is a plain say and on is lost.
            if (step.on) return s + "say " + escape_hashes(step.text()) + "  # a hint";
            // An empty caption is written without a blank after the verb.
            return step.text().empty() ? s + "say" : s + "say " + escape_hashes(step.text());
        case Verb::hint:
            return s + "hint " + format_time(step.over) + " " + escape_hashes(step.text());
        case Verb::try_again:
            return s + "try-again";
        case Verb::expect_line:
            // Not escaped, since parse_verb stores this text without unescaping it; a backslash
            // before a '#' is still in the text. The file names below are treated the same way.
            return s + "expect-line " + step.text();
        case Verb::expect_lamp:
            return s + "expect-lamp " + std::string(lamp_name(step.lamp)) + over;
        case Verb::expect_screen:
            return s + "expect-screen " + step.text() + region_text(step.region(), step.text());
        case Verb::expect_text:
            return s + "expect-text " + escape_hashes(step.text());
        case Verb::wait_text:
            // The text is escaped but the limit is added after it, so a text that itself ends in
            // "within 5" gets a second one, and the parser takes only the last.
            return s + "wait-text " + escape_hashes(step.text()) + within_text(step.within);
        case Verb::wait_screen:
            return s + "wait-screen " + step.text() + region_text(step.region(), step.text()) +
                   within_text(step.within);
        case Verb::screenshot:
            return s + "screenshot " + step.text();
        case Verb::expect_no_text:
        case Verb::expect_selected:
            return s + std::string(verb_name(step.verb)) + " " + escape_hashes(step.text());
        case Verb::wait_selected:
            return s + "wait-selected " + escape_hashes(step.text()) + within_text(step.within);
        case Verb::wait_lamp:
            return s + "wait-lamp " + std::string(lamp_name(step.lamp)) + within_text(step.within);
        case Verb::expect_text_at:
        case Verb::expect_no_text_at:
        case Verb::expect_selected_at:
        case Verb::wait_text_at:
        case Verb::wait_selected_at: {
            // Writes just the corner of the region, as split_place reads it; the 1 x 1 size is
            // implied.
            const std::string placed =
                s + std::string(verb_name(step.verb)) + " " + std::to_string(step.region().x) +
                " " + std::to_string(step.region().y) + " " + escape_hashes(step.text());
            return step.is_wait() ? placed + within_text(step.within) : placed;
        }
    }
    return s;
}

namespace {
// The common start of the builders below, which make steps in code without the parser. The order
// of times is not checked, and the fields a builder does not set keep their defaults.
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
Step input_key(SimTime t, KeyEvent key) {
    Step s = input(t, Verb::key);
    s.key = key;
    return s;
}
// The reading is taken as given; the range check belongs to parse_sensor.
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
// Stores the text as it is, without the checks of parse_say and without escapes; format_step adds
// those for '#'.
Step caption(SimTime t, std::string text) {
    Step s = input(t, Verb::say);
    s.set_text(std::move(text));
    return s;
}

}  // namespace kv20::session
