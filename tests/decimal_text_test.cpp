#include "screens/decimal_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace kv20 {
namespace {

struct Format {
    const char* printf_format;
    std::uint8_t width;
    char pad;
};

// Every format the screens write with decimal_text, as snprintf spells it.
constexpr Format formats[] = {{"%u", 0, ' '}, {"%3u", 3, ' '}, {"%02u", 2, '0'}};

void expect_as_snprintf(std::uint32_t value, const Format& f, std::size_t size = 16) {
    char expected[16];
    char got[16];
    std::memset(expected, 'x', sizeof expected);
    std::memset(got, 'x', sizeof got);
    std::snprintf(expected, size, f.printf_format, static_cast<unsigned>(value));
    decimal_text(got, size, value, f.width, f.pad);
    ASSERT_EQ(0, std::memcmp(expected, got, sizeof got))
        << f.printf_format << " of " << value << " in " << size << " bytes: \"" << expected
        << "\" but \"" << got << "\"";
}

// Every value up to two million, which holds every speed, setting and timer the screens show, and
// past it each power of ten and its neighbours up to the largest 32-bit value.
TEST(DecimalText, SameTextAsSnprintf) {
    std::vector<std::uint32_t> values;
    for (std::uint32_t v = 0; v <= 2'000'000; ++v) values.push_back(v);
    for (std::uint64_t p = 10'000'000; p <= 10'000'000'000ull; p *= 10) {
        for (std::uint64_t v = p - 2; v <= p + 2 && v <= std::numeric_limits<std::uint32_t>::max();
             ++v)
            values.push_back(static_cast<std::uint32_t>(v));
    }
    for (std::uint32_t v = std::numeric_limits<std::uint32_t>::max() - 3; v != 0; ++v)
        values.push_back(v);
    for (const Format& f : formats) {
        for (std::uint32_t v : values) {
            expect_as_snprintf(v, f);
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

// "%02d" of the flight timer's hour and minute bytes: an int that is never negative.
TEST(DecimalText, SameAsSignedTwoDigitsForEveryByte) {
    for (int v = 0; v <= 255; ++v) {
        char expected[8];
        char got[8];
        std::snprintf(expected, sizeof expected, "%02d", v);
        decimal_text(got, sizeof got, static_cast<std::uint32_t>(v), 2, '0');
        EXPECT_STREQ(expected, got);
    }
}

// A buffer too small cuts the text where snprintf cuts it and never writes past it.
TEST(DecimalText, CutsLikeSnprintf) {
    for (const Format& f : formats) {
        for (std::uint32_t v : {0u, 7u, 42u, 999u, 4294967295u}) {
            for (std::size_t size = 0; size <= 12; ++size) expect_as_snprintf(v, f, size);
        }
    }
}

}  // namespace
}  // namespace kv20
