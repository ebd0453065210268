// What the LCD shows, in words, for a screen reader: on the flight screen the airspeed and its
// unit, and the alarm while it sounds; on a menu or setting screen its title and the highlighted
// row or item (with the value, and whether it is being edited); on a message the message.
#pragma once

#include <string>

#include "core/instrument.h"
#include "lcd/frame.h"

namespace kv20::session {

// shown is the frame on the LCD, in is the record that drew it. The words stay the same while a
// figure or the lamp blinks, so a reader speaks a screen once, not once per blink.
std::string lcd_words(const Instrument& in, const LcdFrame& shown);

}  // namespace kv20::session
