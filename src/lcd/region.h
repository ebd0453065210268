// A part of the LCD: what a screen check compares, a picture of a part, where a text is looked for.
#pragma once

#include <cstdint>

#include "lcd/frame.h"

namespace kv20 {

// The whole LCD unless a part is named. Bytes are enough for any part of a 114 by 64 LCD, and keep
// a scenario's step small.
struct Region {
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::uint8_t width = LCD_WIDTH;
    std::uint8_t height = LCD_HEIGHT;
    bool whole() const { return width == LCD_WIDTH && height == LCD_HEIGHT; }
    bool operator==(const Region&) const = default;
};

}  // namespace kv20
