// Numbers as the screens show them, without the cost of snprintf on every drawing: the same text
// as "%u", "%3u" or "%02d" (of a value that is never negative) and "%5.1f" give.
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

// Writes value with one decimal, right-aligned with spaces to at least width characters, as
// "%*.1f" does: rounded to the nearest tenth of its exact binary value, a tie to the even tenth.
// For values from 0 up to 1e15 (anything else is written as 0.0). Writes at most size bytes as
// decimal_text does and returns the same.
std::size_t one_decimal_text(char* text, std::size_t size, double value, std::uint8_t width = 0);

}  // namespace kv20
