#include "lcd/icons.h"
#include "lcd/text.h"
#include "screens/keys.h"
#include "screens/screens.h"

namespace kv20 {

namespace {

constexpr const char* busy_lines[] = {"FLIGHT", "LOG CANT", "BE VIEWED", "WHILE IN", "FLIGHT"};

}  // namespace

void screen_log_busy(Instrument& in) {
    lcd_icon(in, ICON_NOTICE);
    std::uint8_t y = 8;
    for (const char* line : busy_lines) {
        text_normal_centered(in.frame, 78, y, line, TEXT_NORMAL_HEIGHT, PLOT_SET, TEXT_PLAIN);
        y += 10;
    }
    // As with DONE: without a place to return to, the message stays.
    if (is_key(in.pending_key) && in.return_screen != nullptr) {
        in.current_screen = in.return_screen;
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
