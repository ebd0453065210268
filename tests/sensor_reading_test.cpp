#include "measure/sensor_reading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/instrument.h"
#include "core/settings.h"
#include "measure/airspeed.h"
#include "support/script_host.h"

namespace kv20 {
namespace {

using test::ScriptHost;

// The highest speed each unit shows at full scale, worked out by hand from the sample steps: the
// default filter settles one count below a rising reading, isqrt(15 * 4095) = 247 mph, and
// 247 mph is 397 km/h and 214 knots.
constexpr std::uint32_t FULL_SCALE_MPH = 247;
constexpr std::uint32_t FULL_SCALE_KMH = 397;
constexpr std::uint32_t FULL_SCALE_KNOTS = 214;

std::uint32_t from_mph(std::uint32_t mph, std::uint8_t unit) {
    if (unit == UNIT_KMH) return mph * 1609 / 1000;
    if (unit == UNIT_KNOTS) return mph * 869 / 1000;
    return mph;
}

// The smallest speed the instrument can show that is at least `speed`: every shown speed comes
// from a native 16 to 247 mph converted with truncation.
std::uint32_t next_showable(std::uint32_t speed, std::uint8_t unit) {
    for (std::uint32_t mph = 16; mph <= FULL_SCALE_MPH; ++mph) {
        if (from_mph(mph, unit) >= speed) return from_mph(mph, unit);
    }
    return 0;
}

// Runs the whole instrument with its default settings and the given unit and, for each reading in
// turn, brings the slider down to 0 until the filter rests there, then up to the reading until the
// filter holds still; returns the airspeed the instrument then shows for each reading.
std::vector<std::uint32_t> shown_after_settling(const std::vector<std::uint32_t>& readings,
                                                std::uint8_t unit) {
    Instrument in{};
    ScriptHost host(in);
    host.keep_lines = false;
    std::vector<std::uint32_t> shown;
    std::size_t next = 0;
    bool rising = false;
    std::uint32_t previous_acc = UINT32_MAX;
    std::uint64_t pumps = 0;
    host.on_pump = [&](ScriptHost& h) {
        Instrument& i = h.instrument();
        if (++pumps > 20'000'000 || next == readings.size()) {
            h.press_off();
            return;
        }
        if (h.passes() == 0) {
            // The splash has run with the reading of 0; choose the unit as AIRSPEED SETUP would.
            i.settings.asi_unit = unit;
            h.slide(0);
        } else if (!rising && i.adc_raw == 0 && i.filter_acc == 0) {
            rising = true;
            previous_acc = UINT32_MAX;
            h.slide(readings[next]);
        } else if (rising && i.adc_raw == readings[next]) {
            if (i.filter_acc == previous_acc) {
                shown.push_back(i.airspeed);
                ++next;
                rising = false;
                h.slide(0);
            }
            previous_acc = i.filter_acc;
        }
        // Six ticks make the next pass take a sample.
        h.tick(6);
    };
    host.press_on();
    EXPECT_EQ(shown.size(), readings.size()) << "the instrument did not settle on every reading";
    return shown;
}

TEST(SensorReading, EveryWholeMphIsShownExactlyAtItsReadingAndNotOneBelow) {
    for (std::uint32_t mph = 16; mph <= FULL_SCALE_MPH; ++mph) {
        const SensorChoice choice = sensor_reading_for(mph, UNIT_MPH);
        ASSERT_TRUE(choice.reachable) << mph << " mph";
        ASSERT_GT(choice.reading, 0u);
        EXPECT_EQ(settled_speed(choice.reading, UNIT_MPH), mph) << mph << " mph";
        EXPECT_NE(settled_speed(choice.reading - 1, UNIT_MPH), mph) << mph << " mph";
    }
}

TEST(SensorReading, KnotsAndKmhShowTheAskedSpeedOrTheNextShowable) {
    for (const std::uint8_t unit : {UNIT_KNOTS, UNIT_KMH}) {
        const std::uint32_t top = unit == UNIT_KNOTS ? FULL_SCALE_KNOTS : FULL_SCALE_KMH;
        for (std::uint32_t speed = 1; speed <= top; ++speed) {
            const SensorChoice choice = sensor_reading_for(speed, unit);
            ASSERT_TRUE(choice.reachable) << speed << " in unit " << int{unit};
            EXPECT_EQ(settled_speed(choice.reading, unit), next_showable(speed, unit))
                << speed << " in unit " << int{unit};
            EXPECT_LT(settled_speed(choice.reading - 1, unit), speed)
                << speed << " in unit " << int{unit};
        }
    }
}

TEST(SensorReading, ZeroIsTheBottomOfTheScaleAndAboveFullScaleIsUnreachable) {
    struct Case {
        std::uint8_t unit;
        std::uint32_t full_scale;
    };
    for (const Case c : {Case{UNIT_MPH, FULL_SCALE_MPH}, Case{UNIT_KMH, FULL_SCALE_KMH},
                         Case{UNIT_KNOTS, FULL_SCALE_KNOTS}}) {
        EXPECT_EQ(sensor_reading_for(0, c.unit).reading, 0u);
        EXPECT_TRUE(sensor_reading_for(0, c.unit).reachable);
        EXPECT_EQ(settled_speed(SENSOR_MAX, c.unit), c.full_scale);
        EXPECT_TRUE(sensor_reading_for(c.full_scale, c.unit).reachable);
        for (const std::uint32_t beyond : {c.full_scale + 1, c.full_scale + 100, 1'000'000u}) {
            const SensorChoice choice = sensor_reading_for(beyond, c.unit);
            EXPECT_FALSE(choice.reachable) << beyond << " in unit " << int{c.unit};
            EXPECT_EQ(choice.reading, SENSOR_MAX);
        }
    }
}

// The flight simulator's speed falls as often as it rises. The default filter settles on a
// falling reading exactly rather than one count low, so the reading chosen from below must show
// the same speed when the sensor comes down onto it from full scale.
TEST(SensorReading, TheChosenReadingShowsTheSameSpeedWhenTheSensorFallsOntoIt) {
    for (const std::uint8_t unit : {UNIT_MPH, UNIT_KNOTS, UNIT_KMH}) {
        for (std::uint32_t speed = 1; speed <= settled_speed(SENSOR_MAX, unit); ++speed) {
            Instrument in{};
            load_defaults(in);
            load_cal_defaults(in);
            in.settings.asi_unit = unit;
            in.adc_input = SENSOR_MAX;
            for (int i = 0; i < 100; ++i) asi_sample(in);
            in.adc_input = sensor_reading_for(speed, unit).reading;
            for (int i = 0; i < 100; ++i) asi_sample(in);
            ASSERT_EQ(in.filter_acc, 2 * in.adc_input) << "the filter has not come down";
            EXPECT_EQ(in.airspeed, settled_speed(in.adc_input, unit))
                << speed << " in unit " << int{unit} << ", reading " << in.adc_input;
        }
    }
}

TEST(SensorReading, TheRunningInstrumentShowsEveryMphAtItsReadingAndNotOneBelow) {
    std::vector<std::uint32_t> readings;
    for (std::uint32_t mph = 16; mph <= FULL_SCALE_MPH; ++mph) {
        const std::uint32_t reading = sensor_reading_for(mph, UNIT_MPH).reading;
        readings.push_back(reading);
        readings.push_back(reading - 1);
    }
    const std::vector<std::uint32_t> shown = shown_after_settling(readings, UNIT_MPH);
    ASSERT_EQ(shown.size(), readings.size());
    for (std::uint32_t mph = 16; mph <= FULL_SCALE_MPH; ++mph) {
        const std::size_t at = 2 * (mph - 16);
        EXPECT_EQ(shown[at], mph) << "reading " << readings[at];
        EXPECT_LT(shown[at + 1], mph) << "reading " << readings[at + 1];
    }
}

TEST(SensorReading, TheRunningInstrumentAgreesInKnotsAndKmh) {
    for (const std::uint8_t unit : {UNIT_KNOTS, UNIT_KMH}) {
        const std::uint32_t top = unit == UNIT_KNOTS ? FULL_SCALE_KNOTS : FULL_SCALE_KMH;
        std::vector<std::uint32_t> readings;
        for (std::uint32_t speed = 1; speed <= top; ++speed) {
            const std::uint32_t reading = sensor_reading_for(speed, unit).reading;
            readings.push_back(reading);
            readings.push_back(reading - 1);
        }
        const std::vector<std::uint32_t> shown = shown_after_settling(readings, unit);
        ASSERT_EQ(shown.size(), readings.size());
        for (std::uint32_t speed = 1; speed <= top; ++speed) {
            const std::size_t at = 2 * (speed - 1);
            EXPECT_EQ(shown[at], next_showable(speed, unit))
                << speed << " in unit " << int{unit} << ", reading " << readings[at];
            EXPECT_LT(shown[at + 1], speed)
                << speed << " in unit " << int{unit} << ", reading " << readings[at + 1];
        }
    }
}

}  // namespace
}  // namespace kv20
