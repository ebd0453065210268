/*
 * Drives one airspeed sample at a time through asi_sample and checks the speed, maximum, distance
 * and alarm state it leaves in the Instrument. Most cases start from a fresh record with the
 * filter off, so one reading gives its full result at once; the filter tests turn it on and feed a
 * constant reading until the accumulator settles. The alarm rule is checked twice, first alone on
 * speeds written by hand and then through sampling, where the acknowledgement also matters.
 */
#include "measure/airspeed.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/settings.h"

namespace kv20 {
namespace {

// The filter is switched off after both loads, so neither can set it again. With the fast filter
// on, a first reading of 1000 would count as only 500.
Instrument defaults_without_filter() {
    Instrument in{};
    load_defaults(in);
    load_cal_defaults(in);
    in.settings.asi_filter = FILTER_NONE;
    return in;
}

std::uint32_t sample_at(Instrument& in, std::uint32_t reading) {
    in.adc_input = reading;
    asi_sample(in);
    return in.airspeed;
}

TEST(Airspeed, ReadingTableInEveryUnit) {
    struct Case {
        std::uint32_t reading, mph, kmh, knots;
    };
    // The expected speeds fit the whole root of 15 times the reading: 18 gives 270 and so 16,
    // while 17 gives 255 and so 15, which shows as 0. Other units start from the whole mph, so 38
    // mph becomes 61 km/h although the unrounded root would give 62.
    const Case cases[] = {{0, 0, 0, 0},         {17, 0, 0, 0},         {18, 16, 25, 13},
                          {100, 38, 61, 33},    {1000, 122, 196, 106}, {2000, 173, 278, 150},
                          {4096, 247, 397, 214}};
    for (const Case& c : cases) {
        for (auto [unit, expected] :
             {std::pair{UNIT_MPH, c.mph}, {UNIT_KMH, c.kmh}, {UNIT_KNOTS, c.knots}}) {
            Instrument in = defaults_without_filter();
            in.settings.asi_unit = unit;
            EXPECT_EQ(sample_at(in, c.reading), expected) << c.reading << " unit " << int{unit};
            EXPECT_EQ(in.airspeed_native, c.mph);
            EXPECT_EQ(in.adc_raw, c.reading);
        }
    }
}

TEST(Airspeed, CalibrationLimitsAndZeroOffset) {
    struct Case {
        std::uint8_t cal;
        std::uint32_t offset, reading;
        std::uint8_t unit;
        std::uint32_t expected;
    };
    // Calibration scales the speed, not the reading: 50 percent of 247 is 123. The cap of 250
    // applies in mph before conversion, hence 402 km/h and 217 knots. A reading below the offset
    // gives 0, and 1100 less an offset of 100 matches the plain 1000 above.
    const Case cases[] = {
        {150, 0, 4096, UNIT_MPH, 250},
        {150, 0, 4096, UNIT_KMH, 402},
        {150, 0, 4096, UNIT_KNOTS, 217},
        {50, 0, 4096, UNIT_MPH, 123},
        {100, 200, 100, UNIT_MPH, 0},
        {100, 100, 1100, UNIT_MPH, 122},
        // A difference beyond 32768 is a glitch and counts as no speed.
        {100, 0, 40000, UNIT_MPH, 0},
        {100, 0, 32768, UNIT_MPH, 250},
    };
    for (const Case& c : cases) {
        Instrument in = defaults_without_filter();
        in.settings.cal_percent = c.cal;
        in.settings.zero_offset = c.offset;
        in.settings.asi_unit = c.unit;
        EXPECT_EQ(sample_at(in, c.reading), c.expected)
            << "cal " << int{c.cal} << " offset " << c.offset << " reading " << c.reading;
    }
}

TEST(Airspeed, UnknownUnitAndFilterBehaveAsMphAndNone) {
    Instrument in = defaults_without_filter();
    in.settings.asi_unit = 7;
    in.settings.asi_filter = 9;
    // A nonzero start shows that an unknown filter leaves the accumulator untouched.
    in.filter_acc = 1234;
    EXPECT_EQ(sample_at(in, 1000), 122u);
    EXPECT_EQ(in.filter_acc, 1234u);
}

std::vector<std::uint32_t> filtered_sequence(std::uint8_t filter, std::uint32_t start_acc,
                                             std::uint32_t reading, int samples) {
    // With cal 100 and no offset the filter output is visible through adc_raw only, so recover
    // it from the accumulator the way the filter divides it.
    Instrument in = defaults_without_filter();
    in.settings.asi_filter = filter;
    in.filter_acc = start_acc;
    std::vector<std::uint32_t> out;
    for (int i = 0; i < samples; ++i) {
        sample_at(in, reading);
        // Only the fast and slow filters make sense here: the accumulator settles near twice the
        // reading for the first and near four times for the second.
        out.push_back(filter == FILTER_FAST ? in.filter_acc / 2 : in.filter_acc / 4);
    }
    return out;
}

TEST(Airspeed, FastFilterRisesAndFalls) {
    // The numbers fit halving the accumulator, rounding down, then adding the reading: 18, 27, 31,
    // 33, 34, 35, 35. Rising therefore stops one low, at 17, while a fall to 500 arrives exactly.
    EXPECT_EQ(filtered_sequence(FILTER_FAST, 0, 18, 7),
              (std::vector<std::uint32_t>{9, 13, 15, 16, 17, 17, 17}));
    EXPECT_EQ(
        filtered_sequence(FILTER_FAST, 0, 1000, 12),
        (std::vector<std::uint32_t>{500, 750, 875, 937, 968, 984, 992, 996, 998, 999, 999, 999}));
    // From the settled 999 (accumulator 1999) down to 500.
    EXPECT_EQ(filtered_sequence(FILTER_FAST, 1999, 500, 10),
              (std::vector<std::uint32_t>{749, 624, 562, 531, 515, 507, 503, 501, 500, 500}));
}

TEST(Airspeed, FastFilterHidesAReadingThatWouldShowUnfiltered) {
    Instrument in = defaults_without_filter();
    in.settings.asi_filter = FILTER_FAST;
    // Twenty samples are more than enough to settle at 17, the highest reading that still shows as
    // 0.
    for (int i = 0; i < 20; ++i) sample_at(in, 18);
    EXPECT_EQ(in.airspeed, 0u);
    Instrument plain = defaults_without_filter();
    EXPECT_EQ(sample_at(plain, 18), 16u);
}

TEST(Airspeed, SlowFilterSettlesOneLow) {
    Instrument in = defaults_without_filter();
    in.settings.asi_filter = FILTER_SLOW;
    for (int i = 0; i < 100; ++i) sample_at(in, 1000);
    // 3997 reproduces itself: three quarters of it, rounded down to 2997, plus 1000.
    EXPECT_EQ(in.filter_acc, 3997u);
    EXPECT_EQ(in.filter_acc / 4, 999u);
}

TEST(Airspeed, IsqrtIsTheFloorRoot) {
    for (std::int32_t n : {0, 1, 2, 3, 4, 15, 16, 17, 255, 256, 491520, (1 << 30) - 1}) {
        const std::int32_t r = isqrt(n);
        // The squares are taken in 64 bits so that the check itself cannot overflow.
        EXPECT_LE(std::int64_t{r} * r, n) << n;
        EXPECT_GT(std::int64_t{r + 1} * (r + 1), n) << n;
    }
    for (std::int32_t n = 0; n < 500000; n += 7) {
        const std::int32_t r = isqrt(n);
        ASSERT_TRUE(std::int64_t{r} * r <= n && std::int64_t{r + 1} * (r + 1) > n) << n;
    }
}

TEST(Airspeed, MaximumAndDistance) {
    Instrument in = defaults_without_filter();
    in.settings.asi_unit = UNIT_KMH;
    in.settings.high_alarm_on = 0;
    sample_at(in, 1000);
    sample_at(in, 100);
    EXPECT_EQ(in.max_airspeed, 196u);
    // Distance adds native mph whatever the unit.
    EXPECT_EQ(in.distance_acc, 122u + 38u);
    // The reset falls back to the current speed, 61, and not to zero.
    max_reset(in);
    EXPECT_EQ(in.max_airspeed, 61u);
    EXPECT_EQ(in.hook_counts.max_commit, 1u);
    // The accumulator starts 16 short of wrapping, so adding 122 leaves 106.
    in.distance_acc = 0xFFFFFFF0u;
    sample_at(in, 1000);
    EXPECT_EQ(in.distance_acc, 122u - 16u);
}

TEST(Alarm, Comparisons) {
    struct Case {
        std::uint32_t airspeed;
        std::uint8_t in_flight;
        bool expected;
    };
    // Defaults: low 30 (in flight only), high 80, both on.
    const Case cases[] = {{80, 0, false}, {81, 0, true}, {30, 1, false}, {29, 1, true},
                          {29, 0, false}, {0, 0, false}, {0, 1, true},   {81, 1, true}};
    for (const Case& c : cases) {
        Instrument in = defaults_without_filter();
        in.airspeed = c.airspeed;
        in.in_flight = c.in_flight;
        EXPECT_EQ(alarm_condition(in), c.expected) << c.airspeed << " flight " << int{c.in_flight};
    }
    Instrument off = defaults_without_filter();
    off.settings.high_alarm_on = 0;
    off.settings.low_alarm_on = 2;  // only exactly 1 counts as on
    off.airspeed = 200;
    EXPECT_FALSE(alarm_condition(off));
    off.airspeed = 0;
    off.in_flight = 1;
    EXPECT_FALSE(alarm_condition(off));
}

TEST(Alarm, SampleSetsAndClearsStateKeepingAcknowledgement) {
    Instrument in = defaults_without_filter();
    sample_at(in, 1000);  // 122 mph > 80
    EXPECT_EQ(in.alarm_active, 1);
    // An acknowledgement lasts while the alarm condition holds and is dropped when it ends, so the
    // next alarm starts unacknowledged.
    in.alarm_ack = 1;
    sample_at(in, 2000);
    EXPECT_EQ(in.alarm_ack, 1);
    sample_at(in, 100);  // 38 mph, on the ground
    EXPECT_EQ(in.alarm_active, 0);
    EXPECT_EQ(in.alarm_ack, 0);
    in.in_flight = 1;
    sample_at(in, 0);
    EXPECT_EQ(in.alarm_active, 1) << "below the low threshold in flight";
}

}  // namespace
}  // namespace kv20
