// Drawing of the main flight screen, and the bar graph's scale.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/instrument.h"

namespace kv20 {

// Speed units per pixel of the bar graph, as a 32-bit float: asi_span / 113.
float bar_scale_of(std::uint32_t asi_span);
// Pixel column of a speed: the division is done in double and truncated. A single-precision
// division would put some marks one pixel off.
std::int32_t bar_position(std::uint32_t speed, float bar_scale);

// The distance line of the main screen, "D" and the air distance in tenths of the unit as
// "%5.1f" writes it, or "D???.?" when the tenths are 65535. Writes at most size bytes as snprintf
// does; returns the characters written before the zero.
std::size_t distance_text(char* text, std::size_t size, std::uint32_t distance_acc,
                          std::uint8_t unit);

void draw_main_screen(Instrument& in);
void draw_bar_graph(Instrument& in);

}  // namespace kv20
