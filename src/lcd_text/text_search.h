// Finding a text on the LCD as the instrument draws it: each of its three fonts, plain and
// inverted, the normal font also in double height, a blank drawn as the font's blank cell. The
// text is drawn with the instrument's own text routines and compared cell for cell, pixel for
// pixel, at every place on the LCD, so a match is exactly what a screen would have drawn there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lcd/frame.h"

namespace kv20::session {

// Whether the frame shows text somewhere (printable ASCII, at most a line of the LCD).
bool lcd_shows_text(const LcdFrame& frame, std::string_view text);
// Whether it shows the text inverted, as a highlighted row or item, a value being edited or a
// soft key's label.
bool lcd_shows_selected_text(const LcdFrame& frame, std::string_view text);

// A text found on the frame, for telling an author what the screen does show.
struct ShownText {
    std::string text;
    // "small", "small inverted", "normal", "normal inverted", "normal double height", "big"
    const char* style;
    int x;
    int y;
    // Its cells', up to its last character other than a blank.
    int width;
    int height;
};

enum class TextLook : std::uint8_t { any, inverted };
// The first place (by font, then top to bottom, left to right) where the frame shows the text.
std::optional<ShownText> find_text_on_lcd(const LcdFrame& frame, std::string_view text,
                                          TextLook look);
// Whether a placed text may be a piece of a longer one: "1: 00:00" drawn as the tail of
// "11: 00:00", "75" as the tail of " 175".
enum class TextEnds : std::uint8_t { alone, within };
// The text drawn with its first cell's top-left at x, y (for the small font, the blank row above
// its glyphs), in the first style of look that draws it there. Alone, the cells just before and
// just after it, in that style and row, hold no character of its font but a blank: a clear (or, for
// inverted text, a filled) cell could be the blank between two words or no text at all, so a blank
// beside the text is no part of it, a letter, digit or sign is.
std::optional<ShownText> find_text_at(const LcdFrame& frame, std::string_view text, int x, int y,
                                      TextLook look, TextEnds ends = TextEnds::alone);
// Every run of glyphs of the fonts the frame shows, top to bottom, left to right; runs that hold
// no letter or digit are left out (a lone '-' is more likely part of a drawing than a text).
std::vector<ShownText> texts_on_lcd(const LcdFrame& frame);
// The runs of texts_on_lcd whose cells hold the pixel x, y: what is drawn at a place.
std::vector<ShownText> texts_at(const LcdFrame& frame, int x, int y);
// For a failure's message: "it shows \"EXIT\" (normal), ..." or that it shows no text at all.
std::string describe_texts_on_lcd(const LcdFrame& frame);

// The description of the frame last described, kept: a file that fails many text checks while
// the screen stays the same reads the screen back once, not once per check.
class LcdDescription {
  public:
    const std::string& of(const LcdFrame& frame);

  private:
    std::optional<LcdFrame> frame_;
    std::string text_;
};

}  // namespace kv20::session
