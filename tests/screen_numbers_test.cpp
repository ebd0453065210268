// The numbers the screens write without snprintf, against the texts the panel's snprintf made of
// them, drawn as the screens draw them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "lcd/text.h"
#include "lcd/widgets.h"
#include "lcd/words.h"
#include "screens/screens.h"
#include "support/screen_fixture.h"

namespace kv20 {
namespace {

using test::band_shows;
using test::screen_pass;

// Up to a thousand, then each power of ten with its neighbours, and the largest values.
std::vector<std::uint32_t> telling_values() {
    std::vector<std::uint32_t> values;
    for (std::uint32_t v = 0; v <= 1000; ++v) values.push_back(v);
    // The number of digits changes at a power of ten, so two values on each side are taken with
    // it. The counter has 64 bits because its last step reaches 10000000000, more than 32 bits
    // hold; the values pushed end at 1000000002 and fit.
    for (std::uint64_t p = 10'000; p <= 1'000'000'000; p *= 10) {
        for (std::uint64_t v = p - 2; v <= p + 2; ++v)
            values.push_back(static_cast<std::uint32_t>(v));
    }
    // The loop ends by unsigned wrap-around: after 4294967295 the next increment gives 0, so six
    // values are added.
    for (std::uint32_t v = 4294967290u; v != 0; ++v) values.push_back(v);
    return values;
}

// Every factor byte with a few speeds, and every telling speed with the default factor.
TEST(ScreenNumbers, Calibrate) {
    std::vector<std::pair<int, std::uint32_t>> cases;
    // Factors above 127 must not turn negative as a signed byte would: 200 reads +200%.
    for (int cal = 0; cal <= 255; ++cal) {
        for (std::uint32_t airspeed : {0u, 9u, 10u, 99u, 100u, 999u, 4294967295u})
            cases.emplace_back(cal, airspeed);
    }
    for (std::uint32_t airspeed : telling_values()) cases.emplace_back(100, airspeed);
    for (const auto& [cal, airspeed] : cases) {
        Instrument in = test::instrument_on(screen_calibrate, 1, 0);
        in.settings.cal_percent = static_cast<std::uint8_t>(cal);
        in.airspeed = airspeed;
        char value[32];
        std::snprintf(value, sizeof value, "%+d%% %u", cal, static_cast<unsigned>(airspeed));
        // Copied before the pass, so the expected picture starts from the same settings whatever
        // the pass changes.
        Instrument expected = in;
        lcd_clear(expected.frame);
        draw_title(expected, " CALIBRATE ");
        done_row(expected, false);
        setting_row(expected, 1, "CAL: ", value);
        // The whole frame is compared, and the first mismatch ends the test rather than filling
        // the log from some 2800 cases.
        ASSERT_EQ(screen_pass(in), expected.frame) << value;
    }
}

TEST(ScreenNumbers, AdcValues) {
    for (std::uint32_t raw : telling_values()) {
        Instrument in = test::instrument_on(screen_adc_values, 0, 0);
        in.adc_raw = raw;
        char text[32];
        std::snprintf(text, sizeof text, "ASI: %u", static_cast<unsigned>(raw));
        ASSERT_TRUE(band_shows(screen_pass(in), 0, 16, text)) << text;
    }
}

TEST(ScreenNumbers, MaxAirspeed) {
    for (std::uint8_t unit = 0; unit <= 3; ++unit) {
        for (std::uint32_t max : telling_values()) {
            Instrument in = test::instrument_on(screen_max_airspeed, 0, 0);
            in.settings.asi_unit = unit;
            in.max_airspeed = max;
            char text[32];
            std::snprintf(text, sizeof text, "%u ", static_cast<unsigned>(max));
            // The name goes after the number's trailing space and is chosen from the same settings
            // the screen reads.
            append_unit_name(in, text, sizeof text);
            LcdFrame expected{};
            // The text is centred, so one digit too many or too few shifts all of it. Double
            // height makes the compared band 16 rows, 25 to 40.
            text_normal_centered(expected, 57, 25, text, TEXT_DOUBLE_HEIGHT, PLOT_SET, TEXT_PLAIN);
            const LcdFrame& f = screen_pass(in);
            ASSERT_TRUE(test::same_region(f, expected, 0, 25, LCD_WIDTH - 1, 40)) << text;
        }
    }
}

TEST(ScreenNumbers, TakeOffSpeedOfTheLogMenu) {
    for (std::uint32_t speed : telling_values()) {
        Instrument in = test::instrument_on(screen_log_menu, 0, 0);
        in.settings.flight_detect_auto = 1;
        in.settings.flight_to_speed = speed;
        // Room for the ten digits of 4294967295 and the terminator.
        char value[12];
        // Short numbers are padded to three places, so 16 gives "FLIGHT T/O: 16", while longer
        // ones widen the text.
        std::snprintf(value, sizeof value, "%3u", static_cast<unsigned>(speed));
        const std::string text = std::string("FLIGHT T/O:") + value;
        ASSERT_TRUE(band_shows(screen_pass(in), 0, 48, text.c_str())) << text;
    }
}

}  // namespace
}  // namespace kv20
