#include "session/headless_host.h"

#include <algorithm>

#include "core/power.h"
#include "screens/keys.h"

namespace kv20::session {

void HeadlessHost::press_on() {
    if (running_) {
        // As in the window: the running cycle is abandoned and the outermost "ON" starts anew.
        restart_ = true;
        return;
    }
    running_ = true;
    do {
        restart_ = false;
        ++power_cycles;
        ++depth;
        max_depth = std::max(max_depth, depth);
        power_on(in_, *this);
        --depth;
    } while (restart_ && !closing_);
    running_ = false;
    if (closing_) closed_ = true;
}

void HeadlessHost::close() {
    closing_ = true;
    if (!running_) closed_ = true;
}

void HeadlessHost::key(KeyEvent key) {
    post_key(in_, key);
}

void HeadlessHost::tick() {
    tick_100ms(in_);
}

void HeadlessHost::present_lcd() {
    shown_ = in_.frame;
    if (on_present) on_present(session_ != nullptr ? session_->now() : 0, shown_);
}

void HeadlessHost::pass_ended(bool state_changed) {
    pass_pending_ = true;
    last_pass_changed_ = state_changed;
}

void HeadlessHost::pump_messages() {
    const bool pass = pass_pending_;
    pass_pending_ = false;
    if (session_ != nullptr && !ending_) play_pump(pass, last_pass_changed_);
}

void HeadlessHost::comm_append(const char* line) {
    ++line_count;
    last_line = line;
    if (keep_lines) lines.emplace_back(line);
    if (on_line) on_line(session_ != nullptr ? session_->now() : 0, last_line);
}

// Time costs nothing here: a splash frame ends at once, and a settled instrument moves straight
// on to its next step or tick.
void HeadlessHost::play_pump(bool pass, bool changed) {
    Session& s = *session_;
    if (!pass) {
        // Steps that end during the splash still see it through and the instrument settle.
        s.end_splash_frame();
        return;
    }
    s.pass_ended(changed);
    if (changed) return;
    if (s.step_due()) {
        s.give_step();
    } else if (s.finished()) {
        ending_ = true;
        press_off();
    } else {
        s.advance();
    }
}

void HeadlessHost::play() {
    if (session_ == nullptr) return;
    ending_ = false;
    Session& s = *session_;
    while (!s.finished() && !closed_) {
        if (s.step_due()) {
            s.give_step();
        } else {
            s.advance();
        }
    }
}

}  // namespace kv20::session
