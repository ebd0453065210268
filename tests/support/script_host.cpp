#include "support/script_host.h"

#include <algorithm>

#include "core/power.h"
#include "screens/keys.h"

namespace kv20::test {

void ScriptHost::press_on() {
    if (running_) {
        // As in the window: the running cycle is abandoned and the outermost handler starts anew.
        restart_ = true;
        return;
    }
    running_ = true;
    char base_marker = 0;
    stack_base_ = &base_marker;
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

void ScriptHost::close() {
    closing_ = true;
    if (!running_) closed_ = true;
}

void ScriptHost::key(KeyEvent key) {
    post_key(in_, key);
}

void ScriptHost::slide(std::uint32_t position) {
    in_.adc_input = position;
}

void ScriptHost::tick(int count) {
    for (int i = 0; i < count; ++i) tick_100ms(in_);
}

void ScriptHost::run_passes(std::uint64_t n) {
    stop_after_passes_ = hides + n;
    press_on();
    stop_after_passes_ = 0;
}

void ScriptHost::present_lcd() {
    ++presents;
    if (closing_) ++after_close;
    if (keep_frames) frames.push_back(in_.frame);
}

void ScriptHost::pump_messages() {
    ++pumps;
    char marker = 0;
    if (stack_base_ != nullptr) {
        const auto used = static_cast<std::size_t>(stack_base_ - &marker);
        min_stack_use = std::min(min_stack_use, used);
        max_stack_use = std::max(max_stack_use, used);
    }
    if (on_pump) on_pump(*this);
    if (stop_after_passes_ != 0 && hides >= stop_after_passes_) press_off();
}

void ScriptHost::lcd_view_hide() {
    ++hides;
    if (closing_) ++after_close;
}

void ScriptHost::lcd_view_show() {
    ++shows;
}

void ScriptHost::lamp_show(bool lit) {
    ++lamp_calls;
    lamp_lit = lit;
}

void ScriptHost::comm_append(const char* line) {
    ++line_count;
    last_line = line;
    if (keep_lines) lines.emplace_back(line);
}

}  // namespace kv20::test
