// Waits cannot push a run past the longest run a file may ask for.
#include <gtest/gtest.h>

#include <string>

#include "session/headless.h"
#include "session/script_loader.h"

namespace kv20::session {
namespace {

TEST(RunBounds, WaitsCannotPushARunBeyondTheLongestRun) {
    // Off, so the long run costs only ticks: a wait near the end would run past the longest run,
    // and push the steps after it beyond it.
    const std::string text =
        "999990 wait-text NEVER within 20\n999995 expect-lamp dark\n999996 expect-lamp dark\n";
    MemoryFiles files;
    files.files["long.scenario"] = text;
    auto script = load_script("long.scenario", files);
    ASSERT_TRUE(script) << script.error();
    const Replay run = play_script(std::move(*script), {}, files);
    EXPECT_EQ(run.end, MAX_TIME_MS);
    EXPECT_EQ(run.report.failed, 2);
    ASSERT_EQ(run.report.failures.size(), 2u);
    EXPECT_EQ(run.report.failures[0].rfind("long.scenario:1: waited 20 s in vain", 0), 0u)
        << run.report.failures[0];
    EXPECT_EQ(run.report.failures[1],
              "long.scenario:2: the waits before it pushed it to 1000005 s, beyond the longest "
              "run of 1000000 s: it and the 1 steps after it not played");
}

}  // namespace
}  // namespace kv20::session
