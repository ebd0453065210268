#include "core/instrument.h"

#include <cstring>

namespace kv20 {

bool same_state(const Instrument& a, const Instrument& b) {
    // The state and the frame come first in the record, the counters and the memory after them;
    // the record has no padding, so its bytes compare as its fields do.
    static_assert(offsetof(Instrument, hook_counts) == STATE_BYTES_BEFORE_FRAME + sizeof(LcdFrame));
    return std::memcmp(&a, &b, offsetof(Instrument, hook_counts)) == 0;
}

}  // namespace kv20
