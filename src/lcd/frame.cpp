#include "lcd/frame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kv20 {

namespace {

bool on_screen(std::uint8_t x, std::uint8_t y) {
    return x < LCD_WIDTH && y < LCD_HEIGHT;
}

int byte_index(std::uint8_t x, std::uint8_t y) {
    return (y / 8) * LCD_WIDTH + x;
}

// One byte of a run: the bits of mask set, cleared or toggled. Other modes leave it.
void apply(std::uint8_t& byte, std::uint8_t mask, PlotMode mode) {
    switch (mode) {
        case PLOT_CLEAR:
            byte &= static_cast<std::uint8_t>(~mask);
            break;
        case PLOT_SET:
            byte |= mask;
            break;
        case PLOT_TOGGLE:
            byte ^= mask;
            break;
        default:
            break;
    }
}

// Columns left..right of rows top..bottom, each pixel once; the ends are on the LCD already. Each
// page the rows reach is a run of bytes with the same mask: the rows from top down in the first
// page, down to bottom in the last, all eight in between.
void block(LcdFrame& frame, int left, int right, int top, int bottom, PlotMode mode) {
    // Both ends lie on the LCD, so they are never negative.
    const int first_page = top >> 3;
    const int last_page = bottom >> 3;
    const auto first_mask = static_cast<std::uint8_t>(0xFF << (top & 7));
    const auto last_mask = static_cast<std::uint8_t>(0xFF >> (7 - (bottom & 7)));
    const int width = right - left + 1;
    for (int page = first_page; page <= last_page; ++page) {
        std::uint8_t mask = 0xFF;
        if (page == first_page) mask &= first_mask;
        if (page == last_page) mask &= last_mask;
        std::uint8_t* const run = frame.bytes + page * LCD_WIDTH + left;
        if (width == 1) {
            // Upright: one byte a page.
            apply(*run, mask, mode);
            continue;
        }
        switch (mode) {
            case PLOT_CLEAR:
                for (int i = 0; i < width; ++i) run[i] &= static_cast<std::uint8_t>(~mask);
                break;
            case PLOT_SET:
                for (int i = 0; i < width; ++i) run[i] |= mask;
                break;
            case PLOT_TOGGLE:
                for (int i = 0; i < width; ++i) run[i] ^= mask;
                break;
            default:
                return;
        }
    }
}

bool is_8bit(std::int32_t v) {
    return v >= 0 && v <= 255;
}

// The walk is kept to the steps whose coordinates lie in this range. No drawing of the instrument
// comes near it, and it bounds a line between the far ends of int32 to 65,536 steps instead of
// four billion, which would stall the pass.
constexpr std::int64_t WALK_MIN = -32768;
constexpr std::int64_t WALK_MAX = 32767;

bool within_walk(std::int64_t v) {
    return v >= WALK_MIN && v <= WALK_MAX;
}

// One Bresenham walk along the longer axis, in 64-bit arithmetic so that no pair of int32 end
// points can overflow. The steps before the walk range are skipped in closed form: before step i
// the shorter axis has moved ceil((2 * minor * i - major) / (2 * major)) times, which is what the
// step-by-step error term gives.
struct Walk {
    std::int64_t major0, minor0;  // start point
    std::int64_t major, minor;    // lengths, major >= minor >= 0
    std::int64_t major_step, minor_step;
};

template <bool XMajor>
void walk(LcdFrame& frame, const Walk& w, PlotMode mode) {
    const std::int64_t first =
        std::max<std::int64_t>(0, w.major_step > 0 ? WALK_MIN - w.major0 : w.major0 - WALK_MAX);
    const std::int64_t last = std::min<std::int64_t>(
        w.major, w.major_step > 0 ? WALK_MAX - w.major0 : w.major0 - WALK_MIN);
    if (first > last) return;

    // minor * first < 2^64; split it by major so that nothing wider is needed.
    const std::uint64_t product =
        static_cast<std::uint64_t>(w.minor) * static_cast<std::uint64_t>(first);
    const auto divisor = static_cast<std::uint64_t>(w.major > 0 ? w.major : 1);
    const auto whole = static_cast<std::int64_t>(product / divisor);
    const auto rest = static_cast<std::int64_t>(product % divisor);
    const bool round_up = 2 * rest > w.major;
    std::int64_t minor_pos = w.minor0 + w.minor_step * (whole + (round_up ? 1 : 0));
    std::int64_t err = 2 * w.minor - w.major + 2 * rest - (round_up ? 2 * w.major : 0);

    // The shorter axis is monotonic: when both its ends lie in the range, no point needs a test.
    const bool minor_inside =
        within_walk(w.minor0) && within_walk(w.minor0 + w.minor_step * w.minor);
    // An error term of exactly zero does not step the minor axis, so the walk depends on direction.
    std::int64_t major_pos = w.major0 + w.major_step * first;
    for (std::int64_t i = first; i <= last; ++i, major_pos += w.major_step) {
        if (minor_inside || within_walk(minor_pos)) {
            // Reduced modulo 256 as it is plotted, like every 8-bit coordinate.
            const auto major8 = static_cast<std::uint8_t>(major_pos);
            const auto minor8 = static_cast<std::uint8_t>(minor_pos);
            if constexpr (XMajor) {
                lcd_plot(frame, major8, minor8, mode);
            } else {
                lcd_plot(frame, minor8, major8, mode);
            }
        }
        if (err > 0) {
            minor_pos += w.minor_step;
            err += 2 * w.minor - 2 * w.major;
        } else {
            err += 2 * w.minor;
        }
    }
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
    apply(frame.bytes[byte_index(x, y)], bit_masks[y % 8], mode);
}

void lcd_line(LcdFrame& frame, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
              PlotMode mode) {
    // A level or upright line within 0..255 meets every point once, untouched by the 8-bit
    // reduction, so it is a run of bytes. Anything else, and anything that wraps, takes the walk.
    if ((x0 == x1 || y0 == y1) && is_8bit(x0) && is_8bit(y0) && is_8bit(x1) && is_8bit(y1)) {
        const int left = std::min(x0, x1);
        const int right = std::min(std::max(x0, x1), LCD_WIDTH - 1);
        const int top = std::min(y0, y1);
        const int bottom = std::min(std::max(y0, y1), LCD_HEIGHT - 1);
        if (left <= right && top <= bottom) block(frame, left, right, top, bottom, mode);
        return;
    }
    const std::int64_t dx = std::abs(std::int64_t{x1} - x0);
    const std::int64_t dy = std::abs(std::int64_t{y1} - y0);
    const std::int64_t sx = x0 > x1 ? -1 : 1;
    const std::int64_t sy = y0 > y1 ? -1 : 1;
    if (dx >= dy) {
        walk<true>(frame, {x0, y0, dx, dy, sx, sy}, mode);
    } else {
        walk<false>(frame, {y0, x0, dy, dx, sy, sx}, mode);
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
    // One upright line per column from x0 to x1 (none when x0 lies right of x1), each pixel once.
    const int right = std::min<int>(x1, LCD_WIDTH - 1);
    const int top = std::min(y0, y1);
    const int bottom = std::min<int>(std::max(y0, y1), LCD_HEIGHT - 1);
    if (x0 <= right && top <= bottom) block(frame, x0, right, top, bottom, mode);
}

}  // namespace kv20
