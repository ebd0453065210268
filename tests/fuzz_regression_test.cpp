/*
 * Replays each saved fuzz input through the soak run and fails with the file's path and the soak's
 * message if an invariant breaks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/frame_dump.h"
#include "support/soak.h"

namespace kv20 {
namespace {

// Inputs the fuzzer found interesting are kept under fuzz/regressions and replayed here.
TEST(FuzzRegressions, ReplayKeepsEveryInvariant) {
    const std::filesystem::path dir = std::filesystem::path(KV20_SOURCE_DIR) / "fuzz/regressions";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // Hidden files, such as a placeholder that keeps the directory in version control, are not
        // inputs.
        if (!entry.is_regular_file() || entry.path().filename().string().front() == '.') continue;
        const auto data = test::read_text_file(entry.path().string());
        ASSERT_TRUE(data.has_value()) << entry.path();
        test::BufferBytes bytes(reinterpret_cast<const std::uint8_t*>(data->data()), data->size());
        const test::SoakResult r = test::run_soak(bytes, 5000);
        EXPECT_TRUE(r.failure.empty()) << entry.path() << ": " << r.failure;
        ++replayed;
    }
    // Without this an empty directory would pass with nothing replayed.
    EXPECT_GT(replayed, 0) << "no regression inputs in " << dir;
}

}  // namespace
}  // namespace kv20
