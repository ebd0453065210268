#include "measure/sensor_reading.h"

#include <atomic>

#include "core/instrument.h"
#include "core/settings.h"
#include "measure/airspeed.h"

namespace kv20 {

namespace {

// The settled speed worked out the long way: the sample run until the filter holds still.
std::uint32_t settle(std::uint32_t reading, std::uint8_t unit) {
    Instrument in{};
    load_defaults(in);
    load_cal_defaults(in);
    in.settings.asi_unit = unit;
    in.adc_input = reading;
    // The filters only move towards the reading, so the accumulator stops changing within a few
    // dozen samples; the bound only guards against a filter that never settles.
    for (int sample = 0; sample < 1000; ++sample) {
        const std::uint32_t before = in.filter_acc;
        asi_sample(in);
        if (sample > 0 && in.filter_acc == before) break;
    }
    return in.airspeed;
}

constexpr int TABLE_UNITS = 3;

// The answer for each reading of the sensor's scale in each unit, kept once it has been worked
// out: 0 is not known yet, else the speed plus one. A ramp in speed searches these every tick.
// Atomic, so that two threads asking at once at worst both work the same answer out.
std::atomic<std::uint32_t> known[TABLE_UNITS][SENSOR_MAX + 1];

}  // namespace

std::uint32_t settled_speed(std::uint32_t reading, std::uint8_t unit) {
    if (reading > SENSOR_MAX || unit >= TABLE_UNITS) return settle(reading, unit);
    std::atomic<std::uint32_t>& slot = known[unit][reading];
    std::uint32_t answer = slot.load(std::memory_order_relaxed);
    if (answer == 0) {
        answer = settle(reading, unit) + 1;
        slot.store(answer, std::memory_order_relaxed);
    }
    return answer - 1;
}

SensorChoice sensor_reading_for(std::uint32_t speed, std::uint8_t unit) {
    if (speed == 0) return {0, true};
    if (settled_speed(SENSOR_MAX, unit) < speed) return {SENSOR_MAX, false};
    // The shown speed never falls as the reading rises: search for the first reading that shows it.
    std::uint32_t low = 0;
    std::uint32_t high = SENSOR_MAX;
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        if (settled_speed(mid, unit) >= speed) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return {low, true};
}

}  // namespace kv20
