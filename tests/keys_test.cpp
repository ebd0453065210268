/*
 * Checks how key events are latched and what they do to a selected row or an edited value. Each
 * case starts from a fresh Instrument, sets the one field the function depends on, and looks at
 * the result.
 */
#include "screens/keys.h"

#include <gtest/gtest.h>

namespace kv20 {
namespace {

TEST(Keys, LatchKeepsOnlyTheFirstKey) {
    Instrument in{};
    post_key(in, KEY_PUSH);
    post_key(in, KEY_CW);
    EXPECT_EQ(in.pending_key, KEY_PUSH);
    // Clearing the latch stands for the key having been handled; only then is another key
    // accepted.
    in.pending_key = KEY_NONE;
    post_key(in, KEY_F2);
    EXPECT_EQ(in.pending_key, KEY_F2);
}

// The turning and arrow keys both select rows and change values, in different pairings: F1 selects
// the previous row but raises a value.
TEST(Keys, EachKeyMovesTheSelectionOrAValueItsOwnWay) {
    struct Case {
        KeyEvent key;
        Adjust adjust;
        std::uint8_t row_after;  // from row 1 of rows 0 to 2
    };
    // Starting on the middle row leaves room for a step either way. The values 6 and 255 name no
    // key and must change nothing.
    const Case cases[] = {
        {KEY_NONE, Adjust::None, 1}, {KEY_PUSH, Adjust::None, 1}, {KEY_CW, Adjust::Raise, 2},
        {KEY_CCW, Adjust::Lower, 0}, {KEY_F1, Adjust::Raise, 0},  {KEY_F2, Adjust::Lower, 2},
        {6, Adjust::None, 1},        {255, Adjust::None, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_adjust(c.key), c.adjust) << "key " << int{c.key};
        Instrument in{};
        in.cursor = 1;
        select_row(in, c.key, 2);
        EXPECT_EQ(in.cursor, c.row_after) << "key " << int{c.key};
    }
}

TEST(Keys, StepWrap) {
    struct Case {
        bool up;
        std::uint8_t step;
        std::uint32_t from, to;
    };
    // A step that passes a limit lands on the opposite limit and carries no remainder: 245 + 10 is
    // over 250 and gives 16, and 20 - 10 is under 16 and gives 250. Landing exactly on a limit, as
    // 240 + 10 does, stays there.
    const Case cases[] = {
        {true, 1, 249, 250},  {true, 1, 250, 16},   {false, 1, 17, 16},  {false, 1, 16, 250},
        {true, 10, 240, 250}, {true, 10, 250, 16},  {true, 10, 245, 16}, {false, 10, 26, 16},
        {false, 10, 16, 250}, {false, 10, 20, 250},
    };
    for (const Case& c : cases) {
        Instrument in{};
        in.edit_step = c.step;
        std::uint32_t v = c.from;
        if (c.up) {
            step_up_wrap(in, v, 16, 250);
        } else {
            step_down_wrap(in, v, 16, 250);
        }
        EXPECT_EQ(v, c.to) << (c.up ? "up " : "down ") << int{c.step} << " from " << c.from;
    }
}

TEST(Keys, StepDownNeverWrapsBelowZeroIntoAHugeValue) {
    Instrument in{};
    in.edit_step = 10;
    std::uint32_t v = 5;
    // In unsigned arithmetic 5 - 10 is 4294967291, which is not below the lower limit 0, so
    // comparing after the subtraction would miss the wrap.
    step_down_wrap(in, v, 0, 250);
    EXPECT_EQ(v, 250u);
}

}  // namespace
}  // namespace kv20
