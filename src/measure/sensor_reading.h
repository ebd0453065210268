// From a speed to the sensor reading that shows it: what the scenario verb "airspeed", the
// slider's typed speeds and the flight-simulator link all use to set the sensor.
#pragma once

#include <cstdint>

namespace kv20 {

// The sensor's full scale, as the window's slider offers it.
inline constexpr std::uint32_t SENSOR_MAX = 4096;

// What the instrument shows, with its default settings (calibration, zero offset, filter) and
// the given unit selected, once its filter has settled on the reading after rising from zero, as
// it does after power-on. Each answer for a reading up to SENSOR_MAX in one of the three units is
// worked out once and kept.
std::uint32_t settled_speed(std::uint32_t reading, std::uint8_t unit);

struct SensorChoice {
    std::uint32_t reading;
    // False when even the full scale shows less than the speed; reading is then SENSOR_MAX.
    bool reachable;
};

// The smallest reading at which the instrument (default settings, that unit, settled) shows the
// speed or more. Speed 0 is reading 0.
SensorChoice sensor_reading_for(std::uint32_t speed, std::uint8_t unit);

}  // namespace kv20
