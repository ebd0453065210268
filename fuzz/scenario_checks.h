// What any text given to the scenario parser must come to, for the targets that reach the parser
// by different roads: an error names a line of the text and says something, and a parsed file
// prints back as lines that parse to the same steps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/scenario.h"

namespace kv20::fuzz {

inline bool same_step(const session::Step& a, const session::Step& b) {
    return a.time == b.time && a.verb == b.verb && a.key == b.key && a.on == b.on &&
           a.reading == b.reading && a.speed == b.speed && a.unit == b.unit &&
           a.text() == b.text() && a.over == b.over && a.within == b.within &&
           a.region() == b.region() && a.lamp == b.lamp;
}

// What is wrong with the parser's answer for text, or nullptr.
inline const char* parse_problem(std::string_view text) {
    const auto parsed = session::parse_scenario(text);
    if (parsed.error) {
        std::size_t lines = 1;
        for (char c : text) lines += c == '\n' ? 1 : 0;
        if (parsed.error->line < 1 || static_cast<std::size_t>(parsed.error->line) > lines) {
            return "an error names a line the text does not have";
        }
        if (parsed.error->what.empty()) return "an error without a message";
        return nullptr;
    }
    std::string printed;
    for (const session::Step& step : parsed.steps) printed += session::format_step(step) + "\n";
    const auto again = session::parse_scenario(printed);
    if (again.error) return "a printed step does not parse";
    if (again.steps.size() != parsed.steps.size()) return "printing changed the number of steps";
    for (std::size_t i = 0; i < again.steps.size(); ++i) {
        if (!same_step(again.steps[i], parsed.steps[i])) return "printing changed a step";
    }
    return nullptr;
}

}  // namespace kv20::fuzz
