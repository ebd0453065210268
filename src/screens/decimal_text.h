// Whole numbers as the screens show them, without the cost of snprintf on every pass: the same
// text as "%u", "%3u" or "%02d" (of a value that is never negative) give.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv20 {

// Writes value in decimal, right-aligned to at least width characters with pad in front (' ' as
// "%3u" does, '0' as "%02u" does), then a zero. Like snprintf, it writes at most size bytes, the
// zero included, cutting the text short if it must. Returns the number of characters written
// before the zero.
std::size_t decimal_text(char* text, std::size_t size, std::uint32_t value, std::uint8_t width = 0,
                         char pad = ' ');

}  // namespace kv20
