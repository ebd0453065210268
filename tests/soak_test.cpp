/*
 * Runs the instrument on random input for a large number of passes and expects run_soak to report
 * no failure. The total number of passes is split over a few fixed seeds, and a failure message
 * carries the seed and the pass count needed to replay it. Two smaller tests check the soak's own
 * tools: the telemetry line check, and the handling of input that runs out.
 */
#include "support/soak.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kv20 {
namespace {

std::uint64_t soak_passes() {
    // The sanitizer build runs a shorter soak; KV20_SOAK_PASSES sets it.
    const char* env = std::getenv("KV20_SOAK_PASSES");
    // Text that does not start with a number gives 0, which still leaves one pass for each seed
    // below.
    return env != nullptr ? std::strtoull(env, nullptr, 10) : 1000000;
}

TEST(Soak, RandomInputsKeepEveryInvariant) {
    const std::uint64_t total = soak_passes();
    const std::uint64_t seeds[] = {1, 20261215, 0xC0FFEE, 777};
    // The + 1 makes up for the remainder lost in the division: 10 passes over four seeds become 3
    // each, 12 in all, so the final check against total holds.
    const std::uint64_t per_seed = total / std::size(seeds) + 1;
    std::uint64_t passes = 0;
    for (std::uint64_t seed : seeds) {
        const auto start = std::chrono::steady_clock::now();
        test::SeededBytes bytes(seed);
        const test::SoakResult r = test::run_soak(bytes, per_seed);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "seed %llu: %llu passes, %llu power cycles, %llu sessions, %llu lines, %.1f s\n",
            static_cast<unsigned long long>(seed), static_cast<unsigned long long>(r.passes),
            static_cast<unsigned long long>(r.power_cycles),
            static_cast<unsigned long long>(r.sessions), static_cast<unsigned long long>(r.lines),
            took);
        EXPECT_TRUE(r.failure.empty())
            << "seed " << seed << ": " << r.failure << "\nreplay: kv20_soak --seed " << seed
            << " --passes " << per_seed;
        // An empty failure text alone would also fit a run that stopped early, so the pass count
        // is checked too.
        EXPECT_GE(r.passes, per_seed);
        passes += r.passes;
    }
    EXPECT_GE(passes, total);
}

// The soak's line check accepts exactly what the instrument can write.
TEST(Soak, TelemetryLineCheck) {
    // The fifth field is hexadecimal and is tried at 0, 10 and FA, that is 0, 16 and 250; the last
    // field repeats it.
    for (const char* good : {"FF 5 1 80 0 0 0", "FF 5 1 80 10 0 10", "FF 5 1 80 FA 0 FA"})
        EXPECT_TRUE(test::telemetry_line_ok(good)) << good;
    // F and FB lie one outside the accepted ends. The others break one thing each, such as a last
    // field that does not match, a leading zero, small letters or a trailing space.
    for (const char* bad : {"FF 5 1 80 F 0 F", "FF 5 1 80 FB 0 FB", "FF 5 1 80 64 0 65",
                            "FF 5 1 80 64 1 65", "FF 5 1 80 064 0 064", "FF 5 1 80 fa 0 fa",
                            "FF 5 1 80 64 0 64 ", "FF 5 1 81 64 0 64", ""})
        EXPECT_FALSE(test::telemetry_line_ok(bad)) << '"' << bad << '"';
}

// A stream that breaks off in the middle of an input ends the run cleanly.
TEST(Soak, ShortStreamsEndCleanly) {
    const std::uint8_t data[] = {0, 2, 2, 7, 1, 3};
    // Tries each prefix of the data, from no bytes at all to all six, so the stream ends at each
    // possible place.
    for (std::size_t n = 0; n <= sizeof data; ++n) {
        test::BufferBytes bytes(data, n);
        const test::SoakResult r = test::run_soak(bytes, 1000);
        EXPECT_TRUE(r.failure.empty()) << r.failure;
    }
}

}  // namespace
}  // namespace kv20
