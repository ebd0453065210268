// Any text given to the scenario parser: it must not crash or read out of bounds, a parsed file
// must print back as lines that parse to the same steps, and an error must name a line of the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "scenario_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const char* problem = kv20::fuzz::parse_problem(text)) {
        std::fprintf(stderr, "scenario parser: %s\n", problem);
        std::abort();
    }
    return 0;
}
