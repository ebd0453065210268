/*
 * Turns LCD frames into text and back, and compares two frames pixel by pixel. Golden files are
 * written through frame_to_pbm and write_text_file and come back through read_text_file and
 * frame_from_pbm, while the ASCII picture and the list of differences serve failure messages. The
 * parser takes more than the writer produces: comments, other white space and digits without
 * separators. Unreadable files and unsuitable text come back as an empty optional, not as an
 * exception.
 */
#include "support/frame_dump.h"

#include <fstream>
#include <sstream>

namespace kv20::test {

std::string frame_to_pbm(const LcdFrame& frame) {
    // The size is spelled out here and again in frame_from_pbm, so both must change together with
    // LCD_WIDTH and LCD_HEIGHT.
    std::string out = "P1\n114 64\n";
    for (int y = 0; y < LCD_HEIGHT; ++y) {
        for (int x = 0; x < LCD_WIDTH; ++x) {
            out += lcd_test(frame, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y))
                       ? '1'
                       : '0';
            // The last pixel of a row is followed by a line break instead of a space, so each row
            // is one line of text.
            out += x + 1 < LCD_WIDTH ? ' ' : '\n';
        }
    }
    return out;
}

std::string frame_to_ascii(const LcdFrame& frame) {
    std::string out;
    for (int y = 0; y < LCD_HEIGHT; ++y) {
        for (int x = 0; x < LCD_WIDTH; ++x) {
            out += lcd_test(frame, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y))
                       ? '#'
                       : '.';
        }
        out += '\n';
    }
    return out;
}

namespace {

// Next token of a PBM text, skipping white space and comments.
bool next_token(std::istream& is, std::string& token) {
    token.clear();
    char c;
    while (is.get(c)) {
        if (c == '#') {
            std::string ignored;
            std::getline(is, ignored);
            // A comment also ends a token, so "P1#note" gives "P1"; with no token begun, the
            // search goes on in the next line.
            if (!token.empty()) return true;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            if (!token.empty()) return true;
        } else {
            token += c;
        }
    }
    // The text may end right after a token, which still counts.
    return !token.empty();
}

}  // namespace

// Reads the three header tokens in order, then exactly 114 * 64 pixels. Text that ends too soon
// gives nothing, and whatever follows the last pixel is not looked at.
std::optional<LcdFrame> frame_from_pbm(const std::string& text) {
    std::istringstream is(text);
    std::string token;
    if (!next_token(is, token) || token != "P1") return std::nullopt;
    if (!next_token(is, token) || token != "114") return std::nullopt;
    if (!next_token(is, token) || token != "64") return std::nullopt;
    LcdFrame frame{};
    // In P1 the pixel digits need no separators, so read them one character at a time.
    for (int i = 0; i < LCD_WIDTH * LCD_HEIGHT; ++i) {
        char c;
        do {
            if (!is.get(c)) return std::nullopt;
            if (c == '#') {
                std::string ignored;
                std::getline(is, ignored);
                // Stands in for the skipped comment, so that the loop condition sees white space
                // and reads on.
                c = ' ';
            }
        } while (std::isspace(static_cast<unsigned char>(c)));
        if (c != '0' && c != '1') return std::nullopt;
        if (c == '1') {
            // Pixels come row by row: number 115 is x = 1, y = 1.
            lcd_plot(frame, static_cast<std::uint8_t>(i % LCD_WIDTH),
                     static_cast<std::uint8_t>(i / LCD_WIDTH), PLOT_SET);
        }
    }
    return frame;
}

// Only a file that cannot be opened gives nothing; an empty one gives an empty string. Binary mode
// keeps the bytes as they are.
std::optional<std::string> read_text_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream ss;
    ss << file.rdbuf();
    return ss.str();
}

// Replaces what the file held. Binary mode matters because PNG data is written through here too,
// and its line feed bytes must not be translated.
bool write_text_file(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}

std::string frame_diff(const LcdFrame& expected, const LcdFrame& actual, int max_lines) {
    std::ostringstream out;
    int lines = 0;
    int total = 0;
    for (int y = 0; y < LCD_HEIGHT; ++y) {
        for (int x = 0; x < LCD_WIDTH; ++x) {
            const auto ux = static_cast<std::uint8_t>(x);
            const auto uy = static_cast<std::uint8_t>(y);
            const bool e = lcd_test(expected, ux, uy);
            const bool a = lcd_test(actual, ux, uy);
            if (e == a) continue;
            ++total;
            // Counting goes on after the listing stops: with 50 differences and a limit of 40, 40
            // lines are followed by the total of 50.
            if (lines++ < max_lines) {
                out << "(" << x << "," << y << ") expected " << e << " got " << a << "\n";
            }
        }
    }
    if (total > max_lines) out << "... " << total << " pixels differ in all\n";
    return out.str();
}

}  // namespace kv20::test
