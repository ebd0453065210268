// Any bytes as a student's file beside a lesson: loading it never crashes, refuses all but inputs
// with a message naming a line, and the inputs it gives play beside the lesson to its end, which
// holds one check.
#include <unistd.h>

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

const std::string& file_name() {
    static const std::string name =
        "/tmp/kv20_fuzz_student_" + std::to_string(::getpid()) + ".student";
    return name;
}

kv20::session::Script lesson() {
    kv20::session::Script script;
    script.name = "lesson";
    script.steps = kv20::session::parse_scenario("0 on\n3 wait-text MAIN MENU within 20\n").steps;
    return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(file_name().c_str(), "wb");
    if (file == nullptr) broken("cannot write", file_name());
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::string error;
    const auto steps = kv20::session::load_student(file_name(), error);
    if (!steps) {
        if (error.rfind(file_name() + ":", 0) != 0) broken("an error not naming the file", error);
        return 0;
    }
    for (const kv20::session::Step& step : *steps) {
        if (!step.is_input()) broken("a step that is no input was loaded", error);
        // A short lesson: a student who acts an hour later plays too long to be worth it here.
        if (step.time > 60'000) return 0;
    }
    kv20::session::Script script = lesson();
    script.by_hand = *steps;
    const kv20::session::Replay run = kv20::session::play_script(std::move(script), {});
    if (run.report.passed + run.report.failed != 1) broken("the lesson's check was lost", "");
    return 0;
}
