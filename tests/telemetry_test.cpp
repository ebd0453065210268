/*
 * Checks the telemetry record and the text made from it. The tests set the native speed, directly
 * or by sampling an input, build the record and compare its text with fixed lines or with
 * snprintf.
 */
#include "measure/telemetry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/settings.h"
#include "measure/airspeed.h"

namespace kv20 {
namespace {

TEST(Telemetry, LinesForSpeeds) {
    struct Case {
        std::uint32_t mph;
        const char* line;
    };
    // For 0x1FF the low byte is FF and the high byte 1; their sum, 0x100, leaves a check byte of
    // 0.
    const Case cases[] = {{0, "FF 5 1 80 0 0 0"},
                          {16, "FF 5 1 80 10 0 10"},
                          {100, "FF 5 1 80 64 0 64"},
                          {250, "FF 5 1 80 FA 0 FA"},
                          // Not reachable by sampling, but the record must stay well formed.
                          {0x1FF, "FF 5 1 80 FF 1 0"}};
    for (const Case& c : cases) {
        Instrument in{};
        in.airspeed_native = c.mph;
        telemetry_build(in);
        EXPECT_EQ(std::string(in.telemetry_text), c.line);
        EXPECT_EQ(in.telemetry_speed, c.mph);
        EXPECT_EQ(in.telemetry_packet[6], (in.telemetry_packet[4] + in.telemetry_packet[5]) % 256);
    }
}

TEST(Telemetry, CarriesMphWhateverTheDisplayUnit) {
    Instrument in{};
    load_defaults(in);
    load_cal_defaults(in);
    in.settings.asi_filter = FILTER_NONE;
    in.settings.asi_unit = UNIT_KMH;
    in.adc_input = 667;  // isqrt(15 * 667) = 100
    asi_sample(in);
    // The same sample shows as 160 km/h on the display and must still go out as 100 mph, hex 64.
    EXPECT_EQ(in.airspeed, 160u);
    telemetry_build(in);
    EXPECT_EQ(std::string(in.telemetry_text), "FF 5 1 80 64 0 64");
}

// Every speed a record can carry, against the panel's snprintf; the bytes after the text's zero
// stay as they were, as snprintf leaves them.
TEST(Telemetry, TextAsSnprintfForEverySpeed) {
    Instrument in{};
    // Both buffers start with the same filler and are not reset in the loop, so a byte written
    // past the terminator shows up as a difference.
    std::memset(in.telemetry_text, '#', sizeof in.telemetry_text);
    char expected[TELEMETRY_TEXT_SIZE];
    std::memset(expected, '#', sizeof expected);
    // The range goes past 0xFFFF, more than the two speed bytes can hold. The expected text is
    // printed from the packet itself, so this test judges the formatting and not the packet's
    // contents.
    for (std::uint32_t speed = 0; speed <= 0x1FFFF; ++speed) {
        in.airspeed_native = speed;
        telemetry_build(in);
        const std::uint8_t* p = in.telemetry_packet;
        std::snprintf(expected, sizeof expected, "%X %d %X %X %X %X %X", unsigned{p[0]}, int{p[1]},
                      unsigned{p[2]}, unsigned{p[3]}, unsigned{p[4]}, unsigned{p[5]},
                      unsigned{p[6]});
        ASSERT_EQ(0, std::memcmp(expected, in.telemetry_text, sizeof expected)) << speed;
    }
}

}  // namespace
}  // namespace kv20
