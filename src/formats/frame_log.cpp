#include <algorithm>

#include "formats/gif.h"

namespace kv20::session {

void FrameLog::add(SimTime time, const LcdFrame& frame) {
    frame_ = frame;
    add(Entry{time, frame, caption_});
}

void FrameLog::caption(SimTime time, const std::string& text) {
    caption_ = gif_caption_lines(text);
    add(Entry{time, frame_, caption_});
}

namespace {

constexpr std::size_t CAPTION_CHARS = LCD_WIDTH / 8;

// Lines as they fill, up to the strip's last; what does not fit marks the last line cut.
class CaptionLayout {
  public:
    // False once the strip is full and text is left over.
    bool add_word(std::string word) {
        while (word.size() > CAPTION_CHARS) {
            // A word longer than a line gets lines of its own, broken anywhere.
            if (!end_line() || !put(word.substr(0, CAPTION_CHARS))) return false;
            word.erase(0, CAPTION_CHARS);
        }
        if (!line_.empty() && line_.size() + 1 + word.size() > CAPTION_CHARS && !end_line()) {
            return false;
        }
        if (!line_.empty()) line_ += ' ';
        line_ += word;
        return true;
    }

    std::vector<std::string> finish() {
        end_line();
        if (cut_ && !lines_.empty()) {
            std::string& last = lines_.back();
            last.resize(std::min(last.size(), CAPTION_CHARS - 3));
            last += "...";
        }
        return std::move(lines_);
    }

  private:
    bool end_line() {
        if (line_.empty()) return true;
        const bool room = put(std::move(line_));
        line_.clear();
        return room;
    }
    bool put(std::string line) {
        if (lines_.size() == GIF_CAPTION_LINES) {
            cut_ = true;
            return false;
        }
        lines_.push_back(std::move(line));
        return true;
    }

    std::vector<std::string> lines_;
    std::string line_;
    bool cut_ = false;
};

}  // namespace

std::vector<std::string> gif_caption_lines(std::string_view text) {
    // No word needs more than the strip holds to tell that it does not fit.
    constexpr std::size_t longest_word = GIF_CAPTION_LINES * CAPTION_CHARS + 1;
    CaptionLayout layout;
    std::string word;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const auto c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        if (c != ' ') {
            if (c >= 0x80 && (c & 0xC0) == 0x80) continue;  // the rest of a UTF-8 character
            if (word.size() < longest_word)
                word += c >= ' ' && c <= '~' ? static_cast<char>(c) : '?';
            continue;
        }
        if (word.empty()) continue;
        if (!layout.add_word(std::move(word))) break;
        word.clear();
    }
    return layout.finish();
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
