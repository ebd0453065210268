// Frames as text: PBM (P1, 114 x 64) for golden files and pictures, ASCII art for messages.
#pragma once

#include <optional>
#include <string>

#include "lcd/frame.h"

namespace kv20::test {

std::string frame_to_pbm(const LcdFrame& frame);
// '#' for a set pixel, '.' for a clear one, one line per row.
std::string frame_to_ascii(const LcdFrame& frame);
// Parses a P1 file of 114 x 64 pixels; nothing when the text is not one.
std::optional<LcdFrame> frame_from_pbm(const std::string& text);

std::optional<std::string> read_text_file(const std::string& path);
bool write_text_file(const std::string& path, const std::string& text);

// Lists the pixels in which two frames differ, "(x,y) expected 1 got 0", at most max_lines.
std::string frame_diff(const LcdFrame& expected, const LcdFrame& actual, int max_lines = 40);

}  // namespace kv20::test
