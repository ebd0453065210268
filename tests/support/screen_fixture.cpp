/*
 * Builds instruments in a known state, runs single screen passes on them and examines the pixels
 * that come out. A test takes an instrument from a builder, hands it to the pass function and
 * gives the frame to the pixel helpers. That frame is the instrument's own, returned by reference,
 * so a test that compares two passes must copy the first before it runs the second.
 */
#include "support/screen_fixture.h"

#include "lcd/text.h"
#include "screens/screens.h"

namespace kv20::test {

Instrument powered_instrument() {
    Instrument in{};
    load_defaults(in);
    load_cal_defaults(in);
    in.current_screen = screen_main;
    in.edit_step = 1;
    return in;
}

Instrument instrument_on(ScreenFn screen, std::uint8_t cursor, std::uint8_t editing) {
    Instrument in = powered_instrument();
    in.current_screen = screen;
    in.cursor = cursor;
    in.editing = editing;
    return in;
}

const LcdFrame& screen_pass(Instrument& in, KeyEvent key) {
    in.pending_key = key;
    lcd_clear(in.frame);
    in.current_screen(in);
    return in.frame;
}

bool same_region(const LcdFrame& a, const LcdFrame& b, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const auto ux = static_cast<std::uint8_t>(x);
            const auto uy = static_cast<std::uint8_t>(y);
            if (lcd_test(a, ux, uy) != lcd_test(b, ux, uy)) return false;
        }
    return true;
}

bool band_shows(const LcdFrame& f, std::uint8_t x, std::uint8_t y, const char* text,
                std::uint8_t invert) {
    LcdFrame expected{};
    text_normal(expected, x, y, text, 0, 1, invert);
    // Both corners are inclusive, so y to y + 7 is 8 rows; starting at column 0 catches stray
    // pixels on either side of the text.
    return same_region(f, expected, 0, y, LCD_WIDTH - 1, y + 7);
}

int lit_count(const LcdFrame& f, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            n += lcd_test(f, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)) ? 1 : 0;
    return n;
}

}  // namespace kv20::test
