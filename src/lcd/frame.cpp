#include "lcd/frame.h"

#include <cstring>

namespace kv20 {

namespace {

bool on_screen(std::uint8_t x, std::uint8_t y) {
    return x < LCD_WIDTH && y < LCD_HEIGHT;
}

int byte_index(std::uint8_t x, std::uint8_t y) {
    return (y / 8) * LCD_WIDTH + x;
}

}  // namespace

void lcd_clear(LcdFrame& frame) {
    std::memset(frame.bytes, 0, sizeof frame.bytes);
}

bool lcd_test(const LcdFrame& frame, std::uint8_t x, std::uint8_t y) {
    if (!on_screen(x, y)) return false;
    return (frame.bytes[byte_index(x, y)] & bit_masks[y % 8]) != 0;
}

void lcd_plot(LcdFrame& frame, std::uint8_t x, std::uint8_t y, PlotMode mode) {
    if (!on_screen(x, y)) return;
    std::uint8_t& byte = frame.bytes[byte_index(x, y)];
    const std::uint8_t mask = bit_masks[y % 8];
    switch (mode) {
        case PLOT_CLEAR:
            byte &= static_cast<std::uint8_t>(~mask);
            break;
        case PLOT_SET:
            byte |= mask;
            break;
        case PLOT_TOGGLE:
            if (lcd_test(frame, x, y)) {
                byte &= static_cast<std::uint8_t>(~mask);
            } else {
                byte |= mask;
            }
            break;
        default:
            break;
    }
}

void lcd_line(LcdFrame& frame, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
              PlotMode mode) {
    const std::int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const std::int32_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const std::int32_t sx = x0 > x1 ? -1 : 1;
    const std::int32_t sy = y0 > y1 ? -1 : 1;
    std::int32_t x = x0;
    std::int32_t y = y0;
    // An error term of exactly zero does not step the minor axis, so the walk depends on direction.
    if (dx >= dy) {
        std::int32_t err = 2 * dy - dx;
        for (std::int32_t i = 0; i <= dx; ++i) {
            lcd_plot(frame, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), mode);
            if (err > 0) {
                y += sy;
                err += 2 * dy - 2 * dx;
            } else {
                err += 2 * dy;
            }
            x += sx;
        }
    } else {
        std::int32_t err = 2 * dx - dy;
        for (std::int32_t i = 0; i <= dy; ++i) {
            lcd_plot(frame, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), mode);
            if (err > 0) {
                x += sx;
                err += 2 * dx - 2 * dy;
            } else {
                err += 2 * dx;
            }
            y += sy;
        }
    }
}

void lcd_rect(LcdFrame& frame, std::uint8_t x0, std::uint8_t y0, std::uint8_t x1, std::uint8_t y1,
              PlotMode mode) {
    // Each corner is plotted twice, so a toggled rectangle leaves its corners as they were.
    lcd_line(frame, x0, y0, x0, y1, mode);
    lcd_line(frame, x0, y0, x1, y0, mode);
    lcd_line(frame, x1, y0, x1, y1, mode);
    lcd_line(frame, x0, y1, x1, y1, mode);
}

void lcd_fill(LcdFrame& frame, std::uint8_t x0, std::uint8_t y0, std::uint8_t x1, std::uint8_t y1,
              PlotMode mode) {
    // A wider counter, since x1 may be 255.
    for (unsigned x = x0; x <= x1; ++x)
        lcd_line(frame, static_cast<std::int32_t>(x), y0, static_cast<std::int32_t>(x), y1, mode);
}

}  // namespace kv20
