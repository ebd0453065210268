// Any text given to the scenario parser: it must not crash or read out of bounds, a parsed file
// must print back as lines that parse to the same steps, and an error must name a line of the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "session/scenario.h"

namespace {

using kv20::session::Step;

bool same_step(const Step& a, const Step& b) {
    return a.time == b.time && a.verb == b.verb && a.key == b.key && a.on == b.on &&
           a.reading == b.reading && a.speed == b.speed && a.unit == b.unit &&
           a.text() == b.text() && a.over == b.over && a.within == b.within &&
           a.region() == b.region() && a.lamp == b.lamp;
}

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "scenario parser: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = kv20::session::parse_scenario(text);
    if (parsed.error) {
        std::size_t lines = 1;
        for (char c : text) lines += c == '\n' ? 1 : 0;
        if (parsed.error->line < 1 || static_cast<std::size_t>(parsed.error->line) > lines) {
            broken("an error names a line the text does not have");
        }
        if (parsed.error->what.empty()) broken("an error without a message");
        return 0;
    }
    std::string printed;
    for (const Step& step : parsed.steps) printed += kv20::session::format_step(step) + "\n";
    const auto again = kv20::session::parse_scenario(printed);
    if (again.error) broken("a printed step does not parse");
    if (again.steps.size() != parsed.steps.size()) broken("printing changed the number of steps");
    for (std::size_t i = 0; i < again.steps.size(); ++i) {
        if (!same_step(again.steps[i], parsed.steps[i])) broken("printing changed a step");
    }
    return 0;
}
