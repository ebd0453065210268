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
};

enum class TextLook : std::uint8_t { any, inverted };
// The first place (by font, then top to bottom, left to right) where the frame shows the text.
std::optional<ShownText> find_text_on_lcd(const LcdFrame& frame, std::string_view text,
                                          TextLook look);
// Every run of glyphs of the fonts the frame shows, top to bottom, left to right; runs that hold
// no letter or digit are left out (a lone '-' is more likely part of a drawing than a text).
std::vector<ShownText> texts_on_lcd(const LcdFrame& frame);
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
