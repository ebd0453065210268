// Helpers for the tests that play scripts on a bench: a script made from a file's text, and the
// inputs a bench has given, as its history reads them back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/bench.h"

namespace kv20::session {

inline Script script_of(const std::string& text, std::vector<Step> by_hand = {}) {
    ParseResult parsed = parse_scenario(text);
    EXPECT_FALSE(parsed.error) << text << ": " << (parsed.error ? parsed.error->what : "");
    Script script;
    script.name = "lesson";
    script.steps = std::move(parsed.steps);
    script.by_hand = std::move(by_hand);
    return script;
}

// A student's file from its text.
inline std::vector<Step> student_of(const std::string& text) {
    ParseResult parsed = parse_scenario(text, ScenarioReader::Kind::student);
    EXPECT_FALSE(parsed.error) << text;
    return std::move(parsed.steps);
}

// "TIME VERB ...", one a step.
inline std::vector<std::string> inputs_given(Bench& bench) {
    std::vector<std::string> given;
    const Status read =
        bench.for_each_input_so_far([&](const Step& s) { given.push_back(format_step(s)); });
    EXPECT_TRUE(read) << read.error();
    return given;
}

}  // namespace kv20::session
