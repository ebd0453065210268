/*
 * Runs an instrument bench under a test's control and counts what is asked of it. The overridden
 * host calls count first and then pass on to the bench, except the show call, which only counts.
 * Without a script the power cycle runs inside the power-on call, so the test can act only from
 * its callbacks until that call returns.
 */
#include "support/script_host.h"

#include <algorithm>

namespace kv20::test {

ScriptHost::ScriptHost(Instrument& in, session::Script script)
    : Bench(static_cast<Pacer&>(*this), static_cast<ScriptFiles&>(*this).files, in,
            std::move(script)) {
    stop_when_played = true;
    stop_when_off = !has_script();
}

ScriptHost::~ScriptHost() = default;

void ScriptHost::run_nested() {
    ++depth;
    max_depth = std::max(max_depth, depth);
    run();
    --depth;
}

void ScriptHost::press_on() {
    const bool was_running = powered();
    Bench::press_on();
    // On a restart the loop is already on the stack, and with a script play() runs it; a second
    // loop here would only nest.
    if (was_running || has_script()) return;
    char base_marker = 0;
    stack_base_ = &base_marker;
    run_nested();
}

void ScriptHost::play() {
    run_nested();
}

void ScriptHost::run_passes(std::uint64_t n) {
    // The hide counter runs on over the host's whole life, so the target is relative to it. Zero
    // means no limit.
    stop_after_passes_ = hides + n;
    press_on();
    stop_after_passes_ = 0;
}

void ScriptHost::poll() {
    if (on_pump) on_pump(*this);
    if (stop_after_passes_ != 0 && hides >= stop_after_passes_) press_off();
}

void ScriptHost::present_lcd() {
    ++presents;
    if (closing()) ++after_close;
    if (keep_frames) frames.push_back(instrument().frame);
    if (on_present) on_present(now(), instrument().frame);
    Bench::present_lcd();
}

void ScriptHost::pump_messages() {
    ++pumps;
    char marker = 0;
    if (stack_base_ != nullptr) {
        const auto used = static_cast<std::size_t>(stack_base_ - &marker);
        min_stack_use = std::min(min_stack_use, used);
        max_stack_use = std::max(max_stack_use, used);
    }
    Bench::pump_messages();
}

void ScriptHost::lcd_view_hide() {
    ++hides;
    if (closing()) ++after_close;
    Bench::lcd_view_hide();
}

void ScriptHost::lcd_view_show() {
    ++shows;
}

void ScriptHost::lamp_show(bool lit) {
    ++lamp_calls;
    lamp_lit = lit;
    Bench::lamp_show(lit);
}

void ScriptHost::comm_append(const char* line) {
    ++line_count;
    last_line = line;
    if (keep_lines) lines.emplace_back(line);
    Bench::comm_append(line);
}

}  // namespace kv20::test
