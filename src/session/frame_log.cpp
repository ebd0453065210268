#include "session/gif.h"

namespace kv20::session {

void FrameLog::add(SimTime time, const LcdFrame& frame) {
    frame_ = frame;
    add(Entry{time, frame, caption_});
}

void FrameLog::caption(SimTime time, const std::string& text) {
    caption_ = text;
    add(Entry{time, frame_, text});
}

void FrameLog::add(Entry entry) {
    if (!entries_.empty() && entries_.back().time == entry.time) {
        entries_.back() = std::move(entry);
        // The replaced entry may have been the one that differed: drop a repeat it leaves behind.
        if (entries_.size() >= 2 && entries_[entries_.size() - 2].frame == entries_.back().frame &&
            entries_[entries_.size() - 2].caption == entries_.back().caption) {
            entries_.pop_back();
        }
        return;
    }
    if (!entries_.empty() && entries_.back().frame == entry.frame &&
        entries_.back().caption == entry.caption) {
        return;
    }
    entries_.push_back(std::move(entry));
}

}  // namespace kv20::session
