#include "session/gif.h"

namespace kv20::session {

void FrameLog::add(SimTime time, const LcdFrame& frame) {
    if (!entries_.empty() && entries_.back().time == time) {
        entries_.back().frame = frame;
        // The replaced frame may have been the one that differed: drop a repeat it leaves behind.
        if (entries_.size() >= 2 && entries_[entries_.size() - 2].frame == frame) {
            entries_.pop_back();
        }
        return;
    }
    if (!entries_.empty() && entries_.back().frame == frame) return;
    entries_.push_back({time, frame});
}

}  // namespace kv20::session
