#include "lcd/widgets.h"

#include "lcd/frame.h"
#include "lcd/text.h"
#include "lcd/words.h"

namespace kv20 {

namespace {

constexpr std::uint8_t LIST_ROWS = 7;
constexpr std::uint8_t TITLE_CENTRE = 57;
constexpr std::uint8_t TITLE_RULE_ROW = 4;
constexpr std::uint8_t TITLE_RULE_END = 118;  // past the edge; the rest is clipped
constexpr std::uint8_t SOFT_KEY_ROW = 56;
constexpr std::uint8_t DONE_CENTRE = 57;
constexpr std::uint8_t DONE_TOP = 8;
constexpr std::uint8_t SCROLL_TRACK_COLUMN = 111;
constexpr std::uint8_t SCROLL_THUMB_LEFT = 109;
constexpr std::uint8_t SCROLL_THUMB_RIGHT = 114;
constexpr std::uint8_t SCROLL_TOP = 8;
constexpr std::uint8_t SCROLL_BOTTOM = 63;

// The text routines draw at most TEXT_MAX_CHARS characters, so the title is centred on what is
// actually drawn.
std::uint8_t drawn_length(const char* text) {
    std::uint8_t length = 0;
    while (length < TEXT_MAX_CHARS && text[length] != '\0') ++length;
    return length;
}

}  // namespace

std::uint8_t scroll_top(const Instrument& in) {
    return in.cursor < LIST_ROWS ? 0 : static_cast<std::uint8_t>(in.cursor - (LIST_ROWS - 1));
}

void draw_title(Instrument& in, const char* text) {
    const std::uint8_t n = drawn_length(text);
    const auto half_width = static_cast<std::uint8_t>(4 * n);
    text_normal(in.frame, static_cast<std::uint8_t>(TITLE_CENTRE - half_width), 0, text,
                TEXT_NORMAL_HEIGHT, PLOT_SET, TEXT_PLAIN);
    // The rules run a few columns into the title's outer blanks, so they meet the letters. The
    // end points stay signed: a title wider than the band puts the left rule's end below zero,
    // where it must stop rather than wrap round and strike through the title.
    const std::int32_t left_end = 59 - std::int32_t{half_width};
    const std::int32_t right_start = 55 + std::int32_t{half_width};
    lcd_line(in.frame, 0, TITLE_RULE_ROW, left_end, TITLE_RULE_ROW, PLOT_SET);
    lcd_line(in.frame, right_start, TITLE_RULE_ROW, TITLE_RULE_END, TITLE_RULE_ROW, PLOT_SET);
}

void draw_row(Instrument& in, std::uint8_t x, std::uint8_t y, const char* text,
              std::uint8_t invert) {
    if (y <= 7) return;
    text_normal(in.frame, x, y, text, TEXT_NORMAL_HEIGHT, PLOT_SET, invert);
}

void setting_row(Instrument& in, std::uint8_t r, const char* label, const char* value) {
    const bool selected = static_cast<std::uint8_t>(in.cursor - scroll_top(in)) == r;
    const auto y = static_cast<std::uint8_t>(8 * r + 8);
    const auto value_x = static_cast<std::uint8_t>(8 * drawn_length(label));
    // While a value is edited only the value stays inverted, so the user sees what the knob moves.
    draw_row(in, 0, y, label, selected && in.editing == 0 ? TEXT_INVERTED : TEXT_PLAIN);
    draw_row(in, value_x, y, value, selected ? TEXT_INVERTED : TEXT_PLAIN);
}

void scroll_bar(Instrument& in, std::uint8_t position, std::uint8_t count) {
    lcd_line(in.frame, SCROLL_TRACK_COLUMN, SCROLL_TOP, SCROLL_TRACK_COLUMN, SCROLL_BOTTOM,
             PLOT_SET);
    // A list of no items has no thumb; the step would be a division by zero.
    if (count == 0) return;
    const std::uint32_t step = 560u / count;
    const std::uint32_t top = (position * step + 80u) / 10u;
    const std::uint32_t bottom = top + step / 10u;
    lcd_fill(in.frame, SCROLL_THUMB_LEFT, static_cast<std::uint8_t>(top), SCROLL_THUMB_RIGHT,
             static_cast<std::uint8_t>(bottom), PLOT_SET);
}

void done_row(Instrument& in, bool selected) {
    text_normal_centered(in.frame, DONE_CENTRE, DONE_TOP, "*** DONE ***", TEXT_NORMAL_HEIGHT,
                         PLOT_SET, selected ? TEXT_INVERTED : TEXT_PLAIN);
}

void soft_key_label(Instrument& in, const char* text) {
    text_normal(in.frame, 0, SOFT_KEY_ROW, text, TEXT_NORMAL_HEIGHT, PLOT_SET, TEXT_INVERTED);
}

void append_unit_name(Instrument& in, char* text, std::size_t size) {
    if (size == 0) return;
    std::size_t end = 0;
    while (end < size - 1 && text[end] != '\0') ++end;
    for (const char* name = unit_name(in.settings.asi_unit); *name != '\0' && end < size - 1;
         ++name) {
        text[end++] = *name;
    }
    text[end] = '\0';
}

}  // namespace kv20
