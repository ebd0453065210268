// Drawing of the main flight screen, and the bar graph's scale.
#pragma once

#include <cstdint>

#include "core/instrument.h"

namespace kv20 {

// Speed units per pixel of the bar graph, as a 32-bit float: asi_span / 113.
float bar_scale_of(std::uint32_t asi_span);
// Pixel column of a speed: the division is done in double and truncated. A single-precision
// division would put some marks one pixel off.
std::int32_t bar_position(std::uint32_t speed, float bar_scale);

void draw_main_screen(Instrument& in);
void draw_bar_graph(Instrument& in);

}  // namespace kv20
