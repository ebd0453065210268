// Defaults and limits of the setup values.
#pragma once

#include <cstdint>

#include "core/instrument.h"

namespace kv20 {

struct SpeedRange {
    std::uint32_t min, max;
};

// Bounds of every speed setting in the given unit; an unknown unit counts as mph.
SpeedRange speed_range(std::uint8_t unit);

void load_defaults(Instrument& in);
void load_cal_defaults(Instrument& in);
// Brings the eight speed settings into the range of the selected unit, without converting them.
void clamp_speeds(Instrument& in);

}  // namespace kv20
