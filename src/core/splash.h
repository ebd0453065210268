// The power-up animation: maker and model names slide in while the sensor settles.
#pragma once

#include "core/host.h"
#include "core/instrument.h"

namespace kv20 {

inline constexpr int SPLASH_FRAMES = 80;

void splash(Instrument& in, InstrumentHost& host);

}  // namespace kv20
