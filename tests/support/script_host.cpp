#include "support/script_host.h"

#include <algorithm>

namespace kv20::test {

void ScriptHost::press_on() {
    if (!running()) {
        char base_marker = 0;
        stack_base_ = &base_marker;
        HeadlessHost::press_on();
        return;
    }
    HeadlessHost::press_on();
}

void ScriptHost::run_passes(std::uint64_t n) {
    stop_after_passes_ = hides + n;
    press_on();
    stop_after_passes_ = 0;
}

void ScriptHost::present_lcd() {
    ++presents;
    if (closing()) ++after_close;
    if (keep_frames) frames.push_back(instrument().frame);
    HeadlessHost::present_lcd();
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
    HeadlessHost::pump_messages();
}

void ScriptHost::lcd_view_hide() {
    ++hides;
    if (closing()) ++after_close;
}

void ScriptHost::lcd_view_show() {
    ++shows;
}

void ScriptHost::lamp_show(bool lit) {
    ++lamp_calls;
    HeadlessHost::lamp_show(lit);
}

}  // namespace kv20::test
