#include "lcd/text.h"
#include "lcd/widgets.h"
#include "screens/decimal_text.h"
#include "screens/keys.h"
#include "screens/screens.h"

namespace kv20 {

namespace {

struct LogPage {
    std::uint8_t first_entry;  // numbered from 1, as shown
    std::uint8_t entries;
    std::uint8_t top_y;
};

// Page 0 gives its first row to "*** DONE ***".
constexpr LogPage log_pages[] = {{1, 6, 16}, {7, 7, 8}, {14, 7, 8}, {21, 4, 8}};
constexpr std::uint8_t LAST_PAGE = sizeof log_pages / sizeof log_pages[0] - 1;

// Hours above 99 mark a slot that holds no flight.
constexpr std::uint8_t MAX_LOGGED_HOURS = 99;

// "%d: %s" of the entry's number and its time: "-----" for an empty slot, else "%02d:%02d" of the
// hours and minutes, or "%02d.%02d" with decimal hours.
void draw_entry(Instrument& in, int number, std::uint8_t y) {
    const std::uint8_t hours = in.flight_log.hours[number - 1];
    const std::uint8_t minutes = in.flight_log.minutes[number - 1];
    char text[32];
    std::size_t n = decimal_text(text, sizeof text, static_cast<std::uint32_t>(number));
    text[n++] = ':';
    text[n++] = ' ';
    if (hours > MAX_LOGGED_HOURS) {
        for (int i = 0; i < 5; ++i) text[n++] = '-';
        text[n] = '\0';
    } else {
        n += decimal_text(text + n, sizeof text - n, hours, 2, '0');
        text[n++] = in.settings.hour_fract_dec == 1 ? '.' : ':';
        decimal_text(text + n, sizeof text - n, minutes, 2, '0');
    }
    draw_row(in, 0, y, text, TEXT_PLAIN);
}

void draw_page(Instrument& in) {
    if (in.cursor > LAST_PAGE) return;
    if (in.cursor == 0) done_row(in, true);
    const LogPage& page = log_pages[in.cursor];
    for (int i = 0; i < page.entries; ++i) {
        draw_entry(in, page.first_entry + i, static_cast<std::uint8_t>(page.top_y + 8 * i));
    }
}

}  // namespace

void screen_log_view(Instrument& in) {
    draw_title(in, " FLIGHT LOG ");
    draw_page(in);

    if (in.pending_key == KEY_PUSH) {
        // Only the first page carries the way back.
        if (in.cursor == 0) {
            in.cursor = log_menu_row(screen_log_view);
            in.editing = 0;
            in.current_screen = screen_log_menu;
        }
    } else {
        select_row(in, in.pending_key, LAST_PAGE);
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
