// Pictures written in the source as ASCII art, '#' set and '.' clear, read at compile time and
// packed into the byte tables that the text routines and lcd_icon copy from. The fonts and the
// icons share this one reader and this one packer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kv20::art {

// The pixels of a run of blocks (glyphs or icons), as read from their art.
template <std::size_t Blocks, std::size_t Rows, std::size_t Cols>
struct Pixels {
    std::array<bool, Blocks * Rows * Cols> on{};

    constexpr bool at(std::size_t block, std::size_t row, std::size_t col) const {
        return on[(block * Rows + row) * Cols + col];
    }
    constexpr void set(std::size_t block, std::size_t row, std::size_t col) {
        on[(block * Rows + row) * Cols + col] = true;
    }
};

// Reads blocks of art. Each block is a label line that starts with the block's number in decimal
// (a glyph's character code), followed by exactly Rows lines of exactly Cols characters. Blank
// lines are ignored. The numbers must run from first_number without a gap. Any slip in the art
// (a short row, a stray character, a missing or misplaced block) stops the compilation, because
// the throw cannot be evaluated in a constant expression.
template <std::size_t Blocks, std::size_t Rows, std::size_t Cols>
consteval Pixels<Blocks, Rows, Cols> parse(std::string_view art, int first_number) {
    Pixels<Blocks, Rows, Cols> out{};
    std::size_t blocks = 0;
    std::size_t row = Rows;
    std::size_t pos = 0;
    while (pos < art.size()) {
        std::size_t end = art.find('\n', pos);
        if (end == std::string_view::npos) end = art.size();
        const std::string_view line = art.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty()) continue;
        if (line[0] == '#' || line[0] == '.') {
            if (blocks == 0 || row >= Rows) throw "art row outside a block";
            if (line.size() != Cols) throw "art row of the wrong width";
            for (std::size_t c = 0; c < Cols; ++c) {
                if (line[c] != '#' && line[c] != '.') throw "art row holds a stray character";
                if (line[c] == '#') out.set(blocks - 1, row, c);
            }
            ++row;
            continue;
        }
        if (row != Rows) throw "block too short";
        if (blocks == Blocks) throw "more blocks than the table holds";
        int number = 0;
        std::size_t i = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9')
            number = number * 10 + (line[i++] - '0');
        if (i == 0) throw "label line without a number";
        if (number != first_number + static_cast<int>(blocks)) throw "block out of order";
        ++blocks;
        row = 0;
    }
    if (blocks != Blocks) throw "fewer blocks than the table holds";
    if (row != Rows) throw "last block too short";
    return out;
}

// How a table keeps its blocks. Each block fills a cell of cell_rows rows, cut into pages of
// eight rows with one byte per column of a page. The art's first row stands at cell row
// first_row; cell rows that the art does not cover stay clear.
struct Packing {
    std::size_t cell_rows;
    std::size_t first_row;
    // The cell's top row in bit 7 of a byte, or in bit 0 as in the frame.
    bool top_row_in_bit_7;
    // Where the byte of a block's page and column stands in the table.
    std::size_t (*index)(std::size_t block, std::size_t page, std::size_t column);
};

// The plain order of a table: block after block, each page after page, each column after column.
template <std::size_t Pages, std::size_t Cols>
constexpr std::size_t block_by_block(std::size_t block, std::size_t page, std::size_t column) {
    return (block * Pages + page) * Cols + column;
}

template <std::size_t Bytes, std::size_t Blocks, std::size_t Rows, std::size_t Cols>
consteval std::array<std::uint8_t, Bytes> pack(const Pixels<Blocks, Rows, Cols>& pixels,
                                               const Packing& packing) {
    if (packing.first_row + Rows > packing.cell_rows) throw "art taller than its cell";
    std::array<std::uint8_t, Bytes> table{};
    std::array<bool, Bytes> written{};
    const std::size_t pages = (packing.cell_rows + 7) / 8;
    for (std::size_t block = 0; block < Blocks; ++block) {
        for (std::size_t page = 0; page < pages; ++page) {
            for (std::size_t c = 0; c < Cols; ++c) {
                std::uint8_t byte = 0;
                for (std::size_t bit = 0; bit < 8; ++bit) {
                    const std::size_t cell_row = page * 8 + bit;
                    if (cell_row < packing.first_row) continue;
                    const std::size_t row = cell_row - packing.first_row;
                    if (row >= Rows || !pixels.at(block, row, c)) continue;
                    byte |= static_cast<std::uint8_t>(packing.top_row_in_bit_7 ? 0x80u >> bit
                                                                               : 1u << bit);
                }
                const std::size_t i = packing.index(block, page, c);
                if (i >= Bytes) throw "packed byte outside the table";
                if (written[i]) throw "two packed bytes in one place";
                written[i] = true;
                table[i] = byte;
            }
        }
    }
    for (bool w : written) {
        if (!w) throw "table byte left unpacked";
    }
    return table;
}

}  // namespace kv20::art
