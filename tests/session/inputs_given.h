// The inputs a bench has given, as its history reads them back: "TIME VERB ...".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/bench.h"

namespace kv20::session {

inline std::vector<std::string> inputs_given(Bench& bench) {
    std::vector<std::string> given;
    const Status read =
        bench.for_each_input_so_far([&](const Step& s) { given.push_back(format_step(s)); });
    EXPECT_TRUE(read) << read.error();
    return given;
}

}  // namespace kv20::session
