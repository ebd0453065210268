#include "screens/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "core/instrument.h"
#include "screens/main_screen.h"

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

void expect_one_decimal(double value, std::size_t size = 16) {
    char expected[16];
    char got[16];
    std::memset(expected, 'x', sizeof expected);
    std::memset(got, 'x', sizeof got);
    std::snprintf(expected, size, "%5.1f", value);
    one_decimal_text(got, size, value, 5);
    ASSERT_EQ(0, std::memcmp(expected, got, sizeof got))
        << "%5.1f of " << value << " in " << size << " bytes: \"" << expected << "\" but \"" << got
        << "\"";
}

// Halves of a tenth in the exact binary value go to the even tenth, as printf rounds them; values
// a hair either side of a half go the way they lie.
TEST(OneDecimalText, RoundsAsPrintfDoes) {
    for (double v :
         {0.0,   0.04,   0.05,    0.06, 0.25, 0.75, 1.25,   2.5,      402.25,       402.35, 9.95,
          99.95, 999.95, 9999.95, 0.1,  0.15, 0.35, 1e-300, 4.9e-324, 123456789.25, 1e14}) {
        expect_one_decimal(v);
        expect_one_decimal(std::nextafter(v, 0.0));
        expect_one_decimal(std::nextafter(v, 1e300));
        if (testing::Test::HasFatalFailure()) return;
    }
}

TEST(OneDecimalText, CutsLikeSnprintf) {
    for (double v : {0.0, 7.25, 42.5, 12345.6}) {
        for (std::size_t size = 0; size <= 12; ++size) expect_one_decimal(v, size);
    }
}

// Every distance the main screen can show, in every unit: each whole number of tenths a 32-bit
// accumulator holds, as the panel's snprintf wrote it.
TEST(OneDecimalText, EveryDistanceOfTheMainScreenAsSnprintf) {
    constexpr std::uint32_t last_tenths = std::numeric_limits<std::uint32_t>::max() / 720;
    for (const std::uint8_t unit : {UNIT_MPH, UNIT_KMH, UNIT_KNOTS}) {
        for (std::uint32_t tenths = 0; tenths <= last_tenths; ++tenths) {
            char expected[32];
            if (tenths == 65535) {
                std::snprintf(expected, sizeof expected, "D???.?");
            } else {
                const double d = tenths;
                double distance = d * 0.1;
                if (unit == UNIT_KMH) distance = d * 1609 * 0.0001;
                if (unit == UNIT_KNOTS) distance = d * 869 * 0.0001;
                std::snprintf(expected, sizeof expected, "D%5.1f", distance);
            }
            char got[32];
            const std::size_t n = distance_text(got, sizeof got, tenths * 720 + tenths % 256, unit);
            if (n != std::strlen(expected) || std::strcmp(expected, got) != 0) {
                FAIL() << "unit " << int{unit} << ", " << tenths << " tenths: \"" << expected
                       << "\" but \"" << got << "\"";
            }
        }
    }
}

}  // namespace
}  // namespace kv20
