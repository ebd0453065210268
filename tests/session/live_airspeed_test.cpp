// The rule every live source takes its airspeed by (FlightGear's datagrams, its WebSocket's JSON,
// natively and in the page), and the filter that makes only a new reading a step.
#include "session/live_airspeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/instrument.h"
#include "measure/sensor_reading.h"

namespace kv20::session {
namespace {

TEST(LiveAirspeed, KnotsRoundToTheReadingOfTheAirspeedVerb) {
    struct Case {
        double knots;
        std::uint32_t whole;
    };
    const Case cases[] = {{0.0, 0},    {0.49, 0},    {0.5, 1},     {13.4, 13},   {99.5, 100},
                          {99.49, 99}, {150.0, 150}, {214.4, 214}, {214.5, 215}, {1000.0, 1000}};
    for (const Case& c : cases) {
        const LiveValue v = live_value(c.knots);
        EXPECT_EQ(v.fault, LiveFault::none) << c.knots;
        EXPECT_EQ(v.reading, sensor_reading_for(c.whole, UNIT_KNOTS).reading) << c.knots;
    }
    // Beyond what the instrument can show the sensor stays at its full scale.
    EXPECT_EQ(sensor_reading_for_knots(215.0), SENSOR_MAX);
    EXPECT_EQ(sensor_reading_for_knots(1000.0), SENSOR_MAX);
    // The default filter settles one count below the reading, so the bottom of the scale shows
    // its first speed at reading 19.
    EXPECT_EQ(sensor_reading_for_knots(13.0), 19u);
}

TEST(LiveAirspeed, ValuesOutsideTheRuleSayWhyAndGiveNoReading) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double knots;
        LiveFault fault;
    };
    const Case cases[] = {
        {std::nan(""), LiveFault::not_finite}, {inf, LiveFault::not_finite},
        {-inf, LiveFault::not_finite},         {-0.001, LiveFault::negative},
        {-120.0, LiveFault::negative},         {1000.000001, LiveFault::too_large},
        {1e300, LiveFault::too_large},         {-0.0, LiveFault::none},
    };
    for (const Case& c : cases) {
        const LiveValue v = live_value(c.knots);
        EXPECT_EQ(v.fault, c.fault) << c.knots << " gave " << live_fault_text(v.fault);
        EXPECT_EQ(v.reading, 0u) << c.knots;
    }
    EXPECT_STREQ(live_fault_text(LiveFault::not_understood), "not the expected message");
}

TEST(LiveAirspeed, OnlyANewReadingIsAStepUntilTheSourceIsForgotten) {
    NewReadings readings;
    EXPECT_TRUE(readings.is_new(0));  // the first value is a step, even the sensor's rest
    EXPECT_FALSE(readings.is_new(0));
    EXPECT_TRUE(readings.is_new(700));
    EXPECT_FALSE(readings.is_new(700));
    EXPECT_TRUE(readings.is_new(0));
    readings.forget();
    EXPECT_TRUE(readings.is_new(0));
}

}  // namespace
}  // namespace kv20::session
