// The LCD framebuffer: 114 x 64 pixels, eight pages of 114 column bytes.
// Bit 0 of a byte is the top row of its page; a set bit is a dark pixel.
#pragma once

#include <cstdint>
#include <cstring>

namespace kv20 {

inline constexpr int LCD_WIDTH = 114;
inline constexpr int LCD_HEIGHT = 64;
inline constexpr int LCD_PAGES = 8;
inline constexpr int LCD_BYTES = LCD_WIDTH * LCD_PAGES;

struct LcdFrame {
    std::uint8_t bytes[LCD_BYTES];

    // One memcmp: the settle rule compares the frame after every pass, and a defaulted comparison
    // goes byte by byte.
    bool operator==(const LcdFrame& other) const {
        return std::memcmp(bytes, other.bytes, sizeof bytes) == 0;
    }
};
static_assert(sizeof(LcdFrame) == 912);

// What a pixel operation does. Any other value plots nothing.
using PlotMode = std::uint8_t;
inline constexpr PlotMode PLOT_CLEAR = 0;
inline constexpr PlotMode PLOT_SET = 1;
inline constexpr PlotMode PLOT_TOGGLE = 2;

inline constexpr std::uint8_t bit_masks[8] = {1, 2, 4, 8, 16, 32, 64, 128};

void lcd_clear(LcdFrame& frame);
void lcd_plot(LcdFrame& frame, std::uint8_t x, std::uint8_t y, PlotMode mode);
bool lcd_test(const LcdFrame& frame, std::uint8_t x, std::uint8_t y);
// The only primitive with wide coordinates: points are reduced to 8 bits as they are plotted.
// Points with a coordinate beyond -32768..32767 are left out, so any line takes at most 65,536
// steps.
void lcd_line(LcdFrame& frame, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
              PlotMode mode);
void lcd_rect(LcdFrame& frame, std::uint8_t x0, std::uint8_t y0, std::uint8_t x1, std::uint8_t y1,
              PlotMode mode);
void lcd_fill(LcdFrame& frame, std::uint8_t x0, std::uint8_t y0, std::uint8_t x1, std::uint8_t y1,
              PlotMode mode);

}  // namespace kv20
