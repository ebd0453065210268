/*
 * Compares a frame with its stored picture, or stores it as the new picture when
 * KV20_UPDATE_GOLDEN is set. Every outcome is returned as an assertion result, so the calling test
 * reports the reason along with its own place.
 */
#include "support/golden.h"

#include <cstdlib>
#include <cstring>

#include "support/frame_dump.h"

namespace kv20::test {

std::string golden_path(const std::string& name) {
    return std::string(KV20_SOURCE_DIR) + "/tests/golden/" + name + ".pbm";
}

::testing::AssertionResult matches_golden(const LcdFrame& frame, const std::string& name) {
    const std::string path = golden_path(name);
    const char* update = std::getenv("KV20_UPDATE_GOLDEN");
    // Only the exact value "1" switches to writing. No comparison takes place then, so a test
    // passes whatever the frame shows.
    if (update != nullptr && std::strcmp(update, "1") == 0) {
        if (!write_text_file(path, frame_to_pbm(frame))) {
            return ::testing::AssertionFailure() << "cannot write " << path;
        }
        return ::testing::AssertionSuccess();
    }
    const auto text = read_text_file(path);
    if (!text) return ::testing::AssertionFailure() << "no golden frame " << path;
    const auto expected = frame_from_pbm(*text);
    if (!expected) return ::testing::AssertionFailure() << "not a 114x64 P1 file: " << path;
    if (std::memcmp(expected->bytes, frame.bytes, sizeof frame.bytes) == 0) {
        return ::testing::AssertionSuccess();
    }
    // Both pictures come first for the eye, then the coordinates of the differing pixels.
    return ::testing::AssertionFailure() << "frame differs from " << path << "\nexpected:\n"
                                         << frame_to_ascii(*expected) << "actual:\n"
                                         << frame_to_ascii(frame) << frame_diff(*expected, frame);
}

}  // namespace kv20::test
