// Golden frames: tests/golden/<name>.pbm. Run with KV20_UPDATE_GOLDEN=1 to write them afresh,
// then look at every one as a picture before committing it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lcd/frame.h"

namespace kv20::test {

std::string golden_path(const std::string& name);
::testing::AssertionResult matches_golden(const LcdFrame& frame, const std::string& name);

}  // namespace kv20::test

#define EXPECT_GOLDEN(frame, name) EXPECT_TRUE(::kv20::test::matches_golden((frame), (name)))
