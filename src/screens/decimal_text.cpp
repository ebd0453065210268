#include "screens/decimal_text.h"

namespace kv20 {

std::size_t decimal_text(char* text, std::size_t size, std::uint32_t value, std::uint8_t width,
                         char pad) {
    if (size == 0) return 0;
    // Ten digits hold any 32-bit value; the padding comes on top.
    char digits[10];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::size_t written = 0;
    for (std::size_t i = count; i < width && written + 1 < size; ++i) text[written++] = pad;
    while (count > 0 && written + 1 < size) text[written++] = digits[--count];
    text[written] = '\0';
    return written;
}

}  // namespace kv20
