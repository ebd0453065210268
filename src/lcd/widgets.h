// Recurring screen elements: title band, list rows, setting rows, the DONE row, scroll bar,
// soft-key label, unit-name suffix. They keep no state; setting rows follow cursor and editing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/instrument.h"

namespace kv20 {

// First list item shown in screen row 0: 0 up to cursor 6, cursor - 6 from there on.
std::uint8_t scroll_top(const Instrument& in);

void draw_title(Instrument& in, const char* text);
// Draws nothing when y is 7 or less, so list rows never reach into the title band.
void draw_row(Instrument& in, std::uint8_t x, std::uint8_t y, const char* text,
              std::uint8_t invert);
void setting_row(Instrument& in, std::uint8_t r, const char* label, const char* value);
// Row 0 of every list but the main menu: the way back, "*** DONE ***" centred under the title.
void done_row(Instrument& in, bool selected);
void scroll_bar(Instrument& in, std::uint8_t position, std::uint8_t count);
void soft_key_label(Instrument& in, const char* text);
// Appends unit_names[asi_unit]; never writes past size bytes of text.
void append_unit_name(Instrument& in, char* text, std::size_t size);

}  // namespace kv20
