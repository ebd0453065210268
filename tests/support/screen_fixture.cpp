#include "support/screen_fixture.h"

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

int lit_count(const LcdFrame& f, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            n += lcd_test(f, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)) ? 1 : 0;
    return n;
}

}  // namespace kv20::test
