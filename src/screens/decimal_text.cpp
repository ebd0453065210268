#include "screens/decimal_text.h"

#include <cstring>

namespace kv20 {

namespace {

// value in decimal, most significant digit last; returns the count. 20 digits hold any value.
template <typename Unsigned>
std::size_t reversed_digits(char (&digits)[20], Unsigned value) {
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return count;
}

// The digits of value, padded in front to width, as snprintf would write them into size bytes;
// with tenth, value counts tenths, and its last digit follows a point.
std::size_t write_number(char* text, std::size_t size, std::uint64_t value, std::uint8_t width,
                         char pad, bool tenth) {
    if (size == 0) return 0;
    char digits[20];
    // Most values fit 32 bits, whose division by ten is the cheaper.
    const std::uint64_t whole = tenth ? value / 10 : value;
    std::size_t count = whole <= UINT32_MAX
                            ? reversed_digits(digits, static_cast<std::uint32_t>(whole))
                            : reversed_digits(digits, whole);
    const std::size_t length = count + (tenth ? 2 : 0);
    if (length < size && width < size) {
        // The whole text fits: no character needs a test.
        char* out = text;
        for (std::size_t i = length; i < width; ++i) *out++ = pad;
        while (count > 0) *out++ = digits[--count];
        if (tenth) {
            *out++ = '.';
            *out++ = static_cast<char>('0' + value % 10);
        }
        *out = '\0';
        return static_cast<std::size_t>(out - text);
    }
    std::size_t written = 0;
    for (std::size_t i = length; i < width && written + 1 < size; ++i) text[written++] = pad;
    while (count > 0 && written + 1 < size) text[written++] = digits[--count];
    if (tenth && written + 1 < size) text[written++] = '.';
    if (tenth && written + 1 < size) text[written++] = static_cast<char>('0' + value % 10);
    text[written] = '\0';
    return written;
}

// value * 10 rounded to a whole number as printf rounds: the exact binary value, halves to even.
std::uint64_t tenths_of(double value) {
    if (!(value > 0.0 && value < 1e15)) return 0;
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    const auto biased = static_cast<int>(bits >> 52);  // the sign bit is clear
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // value = mantissa * 2^exponent exactly.
    const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int exponent = (biased == 0 ? 1 : biased) - 1075;
    const std::uint64_t tenfold = mantissa * 10;    // below 2^57
    if (exponent >= 0) return tenfold << exponent;  // below 1e16 at this size
    const int shift = -exponent;
    if (shift >= 64) return 0;  // below a tenth of a half
    const std::uint64_t whole = tenfold >> shift;
    const std::uint64_t rest = tenfold & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) return whole + 1;
    return whole;
}

}  // namespace

std::size_t decimal_text(char* text, std::size_t size, std::uint32_t value, std::uint8_t width,
                         char pad) {
    return write_number(text, size, value, width, pad, false);
}

std::size_t one_decimal_text(char* text, std::size_t size, double value, std::uint8_t width) {
    return write_number(text, size, tenths_of(value), width, ' ', true);
}

}  // namespace kv20
