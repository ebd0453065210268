// Draws the eight icons into a PNG sheet: large, to judge every pixel, and at twice the LCD's
// size inside a whole frame, as the window shows them.
//   icon_sheet docs/icons.png

#include <cstdio>
#include <vector>

#include "core/instrument.h"
#include "lcd/frame.h"
#include "lcd/icons.h"
#include "lcd/text.h"
#include "support/png.h"

namespace {

using namespace kv20;

constexpr int ICON_SIZE = 32;
constexpr int BIG = 6;     // pixels per icon pixel in the large view
constexpr int WINDOW = 2;  // pixels per frame pixel in the window
constexpr int LABEL = 2;   // pixels per frame pixel of the labels
constexpr int GAP = 16;
constexpr int COLUMNS = 4;

constexpr std::uint8_t BLACK = 0;
constexpr std::uint8_t WHITE = 255;
constexpr std::uint8_t PAPER = 212;  // the window's clear LCD pixels are a light grey
constexpr std::uint8_t EDGE = 170;

const char* const ICON_NAMES[ICON_COUNT] = {"LOG",    "EXIT",   "TOOLS",   "QUERY",
                                            "SIGNAL", "NOTICE", "DISPLAY", "DIAL"};

struct Sheet {
    int width;
    int height;
    std::vector<std::uint8_t> grey;

    Sheet(int w, int h) : width(w), height(h), grey(static_cast<std::size_t>(w) * h, WHITE) {}

    void fill(int x, int y, int w, int h, std::uint8_t value) {
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                if (row >= 0 && row < height && col >= 0 && col < width)
                    grey[static_cast<std::size_t>(row) * width + col] = value;
    }
};

bool icon_pixel(int icon, int x, int y) {
    const int byte = (icon / 4) * 512 + (y / 8) * 128 + (icon % 4) * ICON_SIZE + x;
    return (icon_table[byte] >> (y % 8)) & 1;
}

// The part of a frame from row 0 to rows - 1, each pixel scale x scale.
void blit_frame(Sheet& sheet, const LcdFrame& frame, int left, int top, int rows, int scale,
                std::uint8_t paper) {
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < LCD_WIDTH; ++x) {
            const bool dark =
                lcd_test(frame, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
            sheet.fill(left + x * scale, top + y * scale, scale, scale, dark ? BLACK : paper);
        }
}

void label(Sheet& sheet, const char* text, int left, int top) {
    LcdFrame frame{};
    text_normal(frame, 0, 0, text, 0, PLOT_SET, 0);
    blit_frame(sheet, frame, left, top, 8, LABEL, WHITE);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: icon_sheet OUTPUT.png\n");
        return 2;
    }
    const int big_cell = ICON_SIZE * BIG;
    const int big_row = big_cell + GAP / 2 + 8 * LABEL + GAP;
    const int lcd_w = LCD_WIDTH * WINDOW;
    const int lcd_h = LCD_HEIGHT * WINDOW;
    const int lcd_row = lcd_h + GAP;
    const int width = GAP + COLUMNS * (lcd_w + GAP);
    const int big_top = GAP;
    const int lcd_top = big_top + 2 * big_row + GAP;
    Sheet sheet(width, lcd_top + 2 * lcd_row);

    for (int icon = 0; icon < ICON_COUNT; ++icon) {
        const int column = icon % COLUMNS;
        const int row = icon / COLUMNS;

        // Large: a thin edge marks the 32 x 32 cell.
        const int bx = GAP + column * (lcd_w + GAP) + (lcd_w - big_cell) / 2;
        const int by = big_top + row * big_row;
        sheet.fill(bx - 2, by - 2, big_cell + 4, big_cell + 4, EDGE);
        sheet.fill(bx, by, big_cell, big_cell, WHITE);
        for (int y = 0; y < ICON_SIZE; ++y)
            for (int x = 0; x < ICON_SIZE; ++x)
                if (icon_pixel(icon, x, y)) sheet.fill(bx + x * BIG, by + y * BIG, BIG, BIG, BLACK);
        label(sheet, ICON_NAMES[icon], bx, by + big_cell + GAP / 2);

        // In the window: the whole frame with the icon at its place.
        Instrument in{};
        lcd_icon(in, static_cast<IconId>(icon));
        blit_frame(sheet, in.frame, GAP + column * (lcd_w + GAP), lcd_top + row * lcd_row,
                   LCD_HEIGHT, WINDOW, PAPER);
    }

    if (!kv20::test::png_write_grey(argv[1], sheet.width, sheet.height, sheet.grey)) {
        std::fprintf(stderr, "icon_sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
