#include "lcd_text/text_search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/sort_short.h"
#include "lcd/text.h"

namespace kv20::session {

namespace {

// The LCD as 114 columns of 64 rows each, bit y being row y: a cell of any height is then one
// shift and one mask per column.
using Columns = std::array<std::uint64_t, LCD_WIDTH>;

Columns columns_of(const LcdFrame& frame) {
    Columns columns{};
    for (int page = 0; page < LCD_PAGES; ++page)
        for (int x = 0; x < LCD_WIDTH; ++x)
            columns[static_cast<std::size_t>(x)] |= std::uint64_t{frame.bytes[page * LCD_WIDTH + x]}
                                                    << (8 * page);
    return columns;
}

enum class Style : std::uint8_t {
    small,
    small_inverted,
    normal,
    normal_inverted,
    normal_tall,
    big
};

const char* style_name(Style style) {
    switch (style) {
        case Style::small:
            return "small";
        case Style::small_inverted:
            return "small inverted";
        case Style::normal:
            return "normal";
        case Style::normal_inverted:
            return "normal inverted";
        case Style::normal_tall:
            return "normal double height";
        case Style::big:
            return "big";
    }
    return "";
}

constexpr std::array<Style, 6> STYLES = {Style::small,       Style::small_inverted,
                                         Style::normal,      Style::normal_inverted,
                                         Style::normal_tall, Style::big};

int cell_height(Style style) {
    switch (style) {
        case Style::normal_tall:
            return 16;
        case Style::big:
            return 32;
        default:
            return 8;
    }
}

bool big_font_has(char c) {
    return c == ' ' || c == '+' || (c >= '-' && c <= '9');
}

// The cells the text occupies when drawn in style, as the columns of a frame cleared before.
struct Stencil {
    int width = 0;
    int height = 0;
    std::uint64_t mask = 0;
    std::array<std::uint64_t, LCD_WIDTH> columns{};
};

// False when the style cannot draw the text or it would not fit across the LCD.
bool draw_stencil(Style style, std::string_view text, Stencil& s) {
    char buffer[TEXT_MAX_CHARS + 1] = {};
    if (text.size() > TEXT_MAX_CHARS) return false;
    text.copy(buffer, text.size());
    LcdFrame scratch{};
    int width = 0;
    switch (style) {
        case Style::small:
        case Style::small_inverted:
            // Drawn one row down, so the cell's blank top row lands on row 0.
            text_small(scratch, 0, 1, buffer, style == Style::small ? 100 : 0);
            width = 6 * static_cast<int>(text.size());
            break;
        case Style::normal:
        case Style::normal_inverted:
            text_normal(scratch, 0, 0, buffer, TEXT_NORMAL_HEIGHT, 1,
                        style == Style::normal ? TEXT_PLAIN : TEXT_INVERTED);
            width = 8 * static_cast<int>(text.size());
            break;
        case Style::normal_tall:
            text_normal(scratch, 0, 0, buffer, TEXT_DOUBLE_HEIGHT, 1, TEXT_PLAIN);
            width = 8 * static_cast<int>(text.size());
            break;
        case Style::big:
            for (char c : text) {
                if (!big_font_has(c)) return false;
                width += c == '-' || c == '.' || c == '+' ? 12 : 22;
            }
            text_big(scratch, 0, 0, buffer);
            break;
    }
    if (width > LCD_WIDTH) return false;
    const Columns drawn = columns_of(scratch);
    s.width = width;
    s.height = cell_height(style);
    s.mask = s.height == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << s.height) - 1;
    for (int c = 0; c < width; ++c)
        s.columns[static_cast<std::size_t>(c)] = drawn[static_cast<std::size_t>(c)] & s.mask;
    return true;
}

// Pixels beyond the right edge were clipped, so they read as clear.
bool matches_at(const Columns& lcd, const Stencil& s, int x, int y) {
    for (int c = 0; c < s.width; ++c) {
        const int at = x + c;
        const std::uint64_t column = at < LCD_WIDTH ? lcd[static_cast<std::size_t>(at)] : 0;
        if (((column >> y) & s.mask) != s.columns[static_cast<std::size_t>(c)]) return false;
    }
    return true;
}

// The top-left corner of the first place, row by row, where the stencil matches.
std::optional<std::pair<int, int>> found(const Columns& lcd, const Stencil& s) {
    for (int y = 0; y + s.height <= LCD_HEIGHT; ++y)
        for (int x = 0; x < LCD_WIDTH; ++x)
            if (matches_at(lcd, s, x, y)) return std::pair{x, y};
    return std::nullopt;
}

bool is_inverted(Style style) {
    return style == Style::small_inverted || style == Style::normal_inverted;
}

// One stencil per glyph of a style, for reading the screen back.
struct Glyph {
    char code;
    Stencil stencil;
};

// A style's glyphs sorted by the column that tells most of them apart, then by code: at a place on
// the LCD only those whose telling column is the LCD's there can match, which leaves a few of the
// ninety-five. (The first column would not do: most glyphs leave it blank, as a clear LCD is.)
struct Font {
    std::vector<Glyph> glyphs;
    std::uint64_t mask = 0;
    int key = 0;  // the telling column, counted from the glyph's left
    std::uint64_t key_of(const Glyph& g) const {
        return g.stencil.columns[static_cast<std::size_t>(key)];
    }
};

int telling_column(const std::vector<Glyph>& glyphs) {
    int narrowest = LCD_WIDTH;
    for (const Glyph& g : glyphs) narrowest = std::min(narrowest, g.stencil.width);
    int best = 0;
    std::size_t most = 0;
    for (int c = 0; c < narrowest; ++c) {
        std::vector<std::uint64_t> values;
        for (const Glyph& g : glyphs)
            values.push_back(g.stencil.columns[static_cast<std::size_t>(c)]);
        sort_short(values, [](std::uint64_t a, std::uint64_t b) { return a < b; });
        const auto distinct =
            static_cast<std::size_t>(std::unique(values.begin(), values.end()) - values.begin());
        if (distinct > most) {
            most = distinct;
            best = c;
        }
    }
    return best;
}

// Drawn once for the program's life: reading a screen back would otherwise draw every glyph of
// every style again for each screen read.
const Font& font_of(Style style) {
    static const std::array<Font, STYLES.size()> all = [] {
        std::array<Font, STYLES.size()> fonts;
        for (Style each : STYLES) {
            Font& font = fonts[static_cast<std::size_t>(each)];
            for (char c = ' '; c <= '~'; ++c) {
                Glyph g{c, {}};
                if (draw_stencil(each, std::string_view(&c, 1), g.stencil)) {
                    font.mask = g.stencil.mask;
                    font.glyphs.push_back(g);
                }
            }
            font.key = telling_column(font.glyphs);
            // By the telling column, then by code.
            sort_short(font.glyphs, [&font](const Glyph& a, const Glyph& b) {
                return font.key_of(a) != font.key_of(b) ? font.key_of(a) < font.key_of(b)
                                                        : a.code < b.code;
            });
        }
        return fonts;
    }();
    return all[static_cast<std::size_t>(style)];
}

const Glyph* glyph_at(const Columns& lcd, const Font& font, int x, int y, bool blank_allowed) {
    const int at_key = x + font.key;
    const std::uint64_t shown =
        at_key < LCD_WIDTH ? (lcd[static_cast<std::size_t>(at_key)] >> y) & font.mask : 0;
    auto at = std::lower_bound(
        font.glyphs.begin(), font.glyphs.end(), shown,
        [&font](const Glyph& g, std::uint64_t column) { return font.key_of(g) < column; });
    for (; at != font.glyphs.end() && font.key_of(*at) == shown; ++at) {
        if (at->code == ' ' && !blank_allowed) continue;
        if (matches_at(lcd, at->stencil, x, y)) return &*at;
    }
    return nullptr;
}

bool has_letter_or_digit(const std::string& s) {
    for (char c : s)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return false;
}

}  // namespace

std::optional<ShownText> find_text_on_lcd(const LcdFrame& frame, std::string_view text,
                                          TextLook look) {
    if (text.empty()) return std::nullopt;
    const Columns lcd = columns_of(frame);
    Stencil s;
    for (Style style : STYLES) {
        if (look == TextLook::inverted && !is_inverted(style)) continue;
        if (!draw_stencil(style, text, s)) continue;
        if (const auto at = found(lcd, s)) {
            return ShownText{std::string(text), style_name(style), at->first,
                             at->second,        s.width,           s.height};
        }
    }
    return std::nullopt;
}

std::optional<ShownText> find_text_at(const LcdFrame& frame, std::string_view text, int x, int y,
                                      TextLook look, TextEnds ends) {
    if (text.empty() || x < 0 || y < 0 || x >= LCD_WIDTH) return std::nullopt;
    const Columns lcd = columns_of(frame);
    Stencil s;
    for (Style style : STYLES) {
        if (look == TextLook::inverted && !is_inverted(style)) continue;
        if (!draw_stencil(style, text, s) || y + s.height > LCD_HEIGHT) continue;
        if (!matches_at(lcd, s, x, y)) continue;
        if (ends == TextEnds::alone) {
            const Font& font = font_of(style);
            // The big font's glyphs differ in width: any of them may end where the text begins.
            const bool continued_before =
                std::any_of(font.glyphs.begin(), font.glyphs.end(), [&](const Glyph& g) {
                    return g.code != ' ' && g.stencil.width <= x &&
                           matches_at(lcd, g.stencil, x - g.stencil.width, y);
                });
            const bool continued_after =
                x + s.width < LCD_WIDTH && glyph_at(lcd, font, x + s.width, y, false) != nullptr;
            if (continued_before || continued_after) continue;
        }
        return ShownText{std::string(text), style_name(style), x, y, s.width, s.height};
    }
    return std::nullopt;
}

bool lcd_shows_text(const LcdFrame& frame, std::string_view text) {
    return find_text_on_lcd(frame, text, TextLook::any).has_value();
}

bool lcd_shows_selected_text(const LcdFrame& frame, std::string_view text) {
    return find_text_on_lcd(frame, text, TextLook::inverted).has_value();
}

std::vector<ShownText> texts_on_lcd(const LcdFrame& frame) {
    const Columns lcd = columns_of(frame);
    std::vector<ShownText> shown;
    for (Style style : STYLES) {
        const Font& font = font_of(style);
        const int height = cell_height(style);
        for (int y = 0; y + height <= LCD_HEIGHT; ++y) {
            for (int x = 0; x < LCD_WIDTH;) {
                const Glyph* first = glyph_at(lcd, font, x, y, false);
                if (first == nullptr) {
                    ++x;
                    continue;
                }
                std::string text;
                int end = x;
                int last_end = x;  // where the last character other than a blank ends
                for (const Glyph* g = first; g != nullptr && end < LCD_WIDTH;
                     g = glyph_at(lcd, font, end, y, true)) {
                    text += g->code;
                    end += g->stencil.width;
                    if (g->code != ' ') last_end = end;
                }
                while (text.back() == ' ') text.pop_back();
                if (has_letter_or_digit(text)) {
                    shown.push_back({text, style_name(style), x, y, last_end - x, height});
                }
                x = end;
            }
        }
    }
    sort_short(shown, [](const ShownText& a, const ShownText& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    return shown;
}

std::vector<ShownText> texts_at(const LcdFrame& frame, int x, int y) {
    std::vector<ShownText> there;
    for (ShownText& t : texts_on_lcd(frame)) {
        if (x >= t.x && x < t.x + t.width && y >= t.y && y < t.y + t.height) {
            there.push_back(std::move(t));
        }
    }
    return there;
}

const std::string& LcdDescription::of(const LcdFrame& frame) {
    if (!frame_ || *frame_ != frame) {
        text_ = describe_texts_on_lcd(frame);
        frame_ = frame;
    }
    return text_;
}

std::string describe_texts_on_lcd(const LcdFrame& frame) {
    const std::vector<ShownText> shown = texts_on_lcd(frame);
    if (shown.empty()) return "it shows no text in any of the instrument's fonts";
    constexpr std::size_t listed = 12;
    std::string s = "it shows";
    for (std::size_t i = 0; i < shown.size() && i < listed; ++i) {
        s += i == 0 ? " \"" : ", \"";
        s += shown[i].text + "\" (" + shown[i].style + " at " + std::to_string(shown[i].x) + "," +
             std::to_string(shown[i].y) + ")";
    }
    if (shown.size() > listed) s += " and " + std::to_string(shown.size() - listed) + " more";
    return s;
}

}  // namespace kv20::session
