// A small PNG writer for the sheets under docs/: 8-bit grey, stored (uncompressed) deflate blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv20::test {

// grey holds width * height bytes, row after row, 0 black to 255 white.
std::string png_encode_grey(int width, int height, const std::vector<std::uint8_t>& grey);
bool png_write_grey(const std::string& path, int width, int height,
                    const std::vector<std::uint8_t>& grey);

}  // namespace kv20::test
