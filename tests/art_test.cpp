#include "lcd/art.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace kv20 {
namespace {

// Two blocks of three rows by two columns; the numbers run from 7.
constexpr std::string_view tiny_art = R"art(
7 first
#.
.#
##

8 second
..
#.
.#
)art";

constexpr auto tiny = art::parse<2, 3, 2>(tiny_art, 7);

constexpr std::size_t last_block_first(std::size_t block, std::size_t page, std::size_t column) {
    return (1 - block) * 2 + page * 4 + column;
}

TEST(Art, ParsesEachBlockRowByRow) {
    const char* const expected[2][3] = {{"#.", ".#", "##"}, {"..", "#.", ".#"}};
    for (std::size_t b = 0; b < 2; ++b) {
        for (std::size_t r = 0; r < 3; ++r) {
            for (std::size_t c = 0; c < 2; ++c) {
                EXPECT_EQ(tiny.at(b, r, c), expected[b][r][c] == '#')
                    << "block " << b << " row " << r << " column " << c;
            }
        }
    }
}

// Every way the tables of this instrument keep their cells: the frame's bit order with the art at
// the top of the cell, the small font's order with a blank row above the art, a cell of two pages
// of which the art fills part of the first, and blocks placed out of their order.
TEST(Art, PacksColumnBytesInTheOrderTheTableKeeps) {
    constexpr auto frame_order = art::pack<4>(tiny, {8, 0, false, art::block_by_block<1, 2>});
    constexpr auto blank_row_on_top = art::pack<4>(tiny, {8, 1, true, art::block_by_block<1, 2>});
    constexpr auto two_pages = art::pack<8>(tiny, {16, 0, false, art::block_by_block<2, 2>});
    constexpr auto reordered = art::pack<4>(tiny, {8, 0, false, last_block_first});
    EXPECT_EQ(frame_order, (std::array<std::uint8_t, 4>{0x05, 0x06, 0x02, 0x04}));
    EXPECT_EQ(blank_row_on_top, (std::array<std::uint8_t, 4>{0x50, 0x30, 0x20, 0x10}));
    EXPECT_EQ(two_pages, (std::array<std::uint8_t, 8>{0x05, 0x06, 0, 0, 0x02, 0x04, 0, 0}));
    EXPECT_EQ(reordered, (std::array<std::uint8_t, 4>{0x02, 0x04, 0x05, 0x06}));
}

}  // namespace
}  // namespace kv20
