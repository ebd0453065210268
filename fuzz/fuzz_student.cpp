// Any bytes as a student's file beside a lesson: loading it never crashes, refuses all but inputs
// with a message naming a line, and the inputs it gives play beside the lesson to its end, which
// holds one check.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "session/headless.h"

namespace {

[[noreturn]] void broken(const char* what, const std::string& detail) {
    std::fprintf(stderr, "student file: %s: %s\n", what, detail.c_str());
    std::abort();
}

kv20::session::Script lesson() {
    kv20::session::Script script;
    script.name = "lesson";
    script.steps = kv20::session::parse_scenario("0 on\n3 wait-text MAIN MENU within 20\n").steps;
    return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kv20::session::MemoryFiles files;
    files.files["lesson.student"] = std::string(reinterpret_cast<const char*>(data), size);
    const auto steps = kv20::session::load_student("lesson.student", files);
    if (!steps) {
        if (steps.error().rfind("lesson.student:", 0) != 0) {
            broken("an error not naming the file", steps.error());
        }
        return 0;
    }
    for (const kv20::session::Step& step : *steps) {
        if (!step.is_input()) broken("a step that is no input was loaded", "");
        // A short lesson: a student who acts an hour later plays too long to be worth it here.
        if (step.time > 60'000) return 0;
    }
    kv20::session::Script script = lesson();
    script.by_hand = *steps;
    const kv20::session::Replay run = kv20::session::play_script(std::move(script), {}, files);
    if (run.report.passed + run.report.failed != 1) broken("the lesson's check was lost", "");
    return 0;
}
