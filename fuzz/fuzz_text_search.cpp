// Any LCD and any text given to the text search: no crash, no read out of bounds; every text the
// screen is read back as is found again where it was read; a text drawn on a clear LCD by the
// instrument's own routine is found, and found alone at its place.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "lcd/text.h"
#include "lcd_text/text_search.h"

namespace {

using kv20::LcdFrame;

[[noreturn]] void broken(const char* what, std::string_view text) {
    std::fprintf(stderr, "text search: %s: \"%.*s\"\n", what, static_cast<int>(text.size()),
                 text.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first bytes are the LCD (the rest of it clear), then where the text goes, then the text.
    LcdFrame frame{};
    const std::size_t lcd = std::min(size, sizeof frame.bytes);
    std::memcpy(frame.bytes, data, lcd);
    data += lcd;
    size -= lcd;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    if (size >= 2) {
        x = data[0];
        y = data[1];
        data += 2;
        size -= 2;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    kv20::session::lcd_shows_text(frame, text);
    kv20::session::LcdDescription described;
    if (described.of(frame).empty()) broken("an empty description", text);
    for (const kv20::session::ShownText& shown : kv20::session::texts_on_lcd(frame)) {
        if (!kv20::session::lcd_shows_text(frame, shown.text))
            broken("a text read off the LCD is not found on it", shown.text);
        if (!kv20::session::find_text_at(frame, shown.text, shown.x, shown.y,
                                         kv20::session::TextLook::any,
                                         kv20::session::TextEnds::within))
            broken("a text read off the LCD is not found at its place", shown.text);
    }
    kv20::session::find_text_at(frame, text, x, y, kv20::session::TextLook::any);
    kv20::session::texts_at(frame, x, y);

    // Printable ASCII that fits a line of the normal font at the place chosen.
    bool drawable = !text.empty() && text.size() <= kv20::TEXT_MAX_CHARS;
    for (char c : text) drawable = drawable && c > ' ' && c <= '~';
    x = static_cast<std::uint8_t>(x % kv20::LCD_WIDTH);
    y = static_cast<std::uint8_t>(y % (kv20::LCD_HEIGHT - 7));
    if (drawable && x + 8 * text.size() <= kv20::LCD_WIDTH) {
        const std::string zeroed(text);
        LcdFrame clear{};
        kv20::text_normal(clear, x, y, zeroed.c_str(), kv20::TEXT_NORMAL_HEIGHT, 1,
                          kv20::TEXT_PLAIN);
        if (!kv20::session::lcd_shows_text(clear, text))
            broken("a text drawn on a clear LCD is not found", text);
        // Nothing beside it: it is found whole at its place.
        if (!kv20::session::find_text_at(clear, text, x, y, kv20::session::TextLook::any))
            broken("a text drawn on a clear LCD is not found alone at its place", text);
    }
    return 0;
}
