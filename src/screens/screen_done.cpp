#include "screens/screens.h"

namespace kv20 {

// Draws nothing yet; consumes its key.
void screen_done(Instrument& in) { in.pending_key = KEY_NONE; }

}  // namespace kv20
