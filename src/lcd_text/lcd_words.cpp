#include "lcd_text/lcd_words.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "lcd_text/text_search.h"
#include "screens/screens.h"

namespace kv20::session {

namespace {

constexpr int TITLE_ROW = 0;
constexpr int SOFT_KEY_ROW = 56;

// The screens whose inverted bottom row is the label of the F1 key rather than a list row.
constexpr ScreenFn SOFT_KEY_SCREENS[] = {screen_max_airspeed, screen_log_erase, screen_zero_asi,
                                         screen_flight_toggle, screen_reset_distance};

bool has_soft_key(ScreenFn screen) {
    return std::find(std::begin(SOFT_KEY_SCREENS), std::end(SOFT_KEY_SCREENS), screen) !=
           std::end(SOFT_KEY_SCREENS);
}

const char* unit_words(std::uint8_t unit) {
    if (unit == UNIT_KMH) return "km/h";
    if (unit == UNIT_KNOTS) return "knots";
    return "mph";
}

// The flight screen's figures blink with the alarm, so its words come from the record.
std::string flight_screen_words(const Instrument& in) {
    std::string words =
        "Airspeed " + std::to_string(in.airspeed) + " " + unit_words(in.settings.asi_unit);
    if (in.alarm_active == 1 && in.alarm_ack == 0) words += ", alarm";
    return words;
}

// The DONE row's stars are decoration; runs of blanks read as one; a label's colon is followed
// by a blank even where the LCD has no room for one ("HOUR FRACT:MIN").
std::string cleaned(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '*') c = ' ';
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        if (c != ' ' && !out.empty() && out.back() == ':') out += ' ';
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void append(std::string& words, const std::string& part, const char* separator) {
    if (part.empty()) return;
    if (!words.empty()) words += separator;
    words += part;
}

bool is_style(const ShownText& t, const char* style) {
    return std::strcmp(t.style, style) == 0;
}

}  // namespace

std::string lcd_words(const Instrument& in, const LcdFrame& shown) {
    if (shown == LcdFrame{}) return "blank";
    if (in.current_screen == nullptr) return "starting";
    if (in.current_screen == screen_main) return flight_screen_words(in);

    // The screens other than the flight screen write in the normal font alone.
    std::vector<ShownText> texts;
    for (ShownText& t : texts_on_lcd(shown)) {
        // A menu's marker of a two-line item reads as a lone small letter; no screen here writes
        // one as a word.
        const bool marker = t.text.size() == 1 && t.text[0] >= 'a' && t.text[0] <= 'z';
        if (!marker && (is_style(t, "normal") || is_style(t, "normal inverted") ||
                        is_style(t, "normal double height"))) {
            texts.push_back(std::move(t));
        }
    }
    const bool soft_key = has_soft_key(in.current_screen);
    auto is_soft_key = [soft_key](const ShownText& t) {
        return soft_key && t.y == SOFT_KEY_ROW && is_style(t, "normal inverted");
    };

    std::string title;
    int highlighted_row = -1;
    for (const ShownText& t : texts) {
        if (t.y == TITLE_ROW && is_style(t, "normal")) append(title, cleaned(t.text), " ");
        if (highlighted_row < 0 && t.y > TITLE_ROW && is_style(t, "normal inverted") &&
            !is_soft_key(t)) {
            highlighted_row = t.y;
        }
    }

    // A list says its highlighted row (label and value); any other screen says all it shows.
    std::string body;
    std::string key;
    for (const ShownText& t : texts) {
        if (t.y == TITLE_ROW && is_style(t, "normal")) continue;
        if (is_soft_key(t)) {
            append(key, cleaned(t.text), " ");
        } else if (highlighted_row < 0 || t.y == highlighted_row) {
            append(body, cleaned(t.text), " ");
        }
    }
    if (highlighted_row >= 0 && in.editing == 1) body += ", editing";

    std::string words = title;
    append(words, body, title.empty() ? "" : ": ");
    if (!key.empty()) append(words, "F1: " + key, ", ");
    return words;
}

}  // namespace kv20::session
