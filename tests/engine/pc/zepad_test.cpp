// The pad record's one rule shared by every reader of the stick as a d-pad.
#include <gtest/gtest.h>

#include "engine/pc/zepad.h"

namespace {

// Stick 1 counts as a direction only past 64 from its centre of 128, each axis on its own; no pad, none.
TEST(ZePadStick, CountsAsADirectionOnlyPastItsReach) {
    const struct {
        int x, y;
        int32_t directions;
    } cases[] = {
        {128, 128, 0},
        {128 - 64, 128 + 64, 0},  // at the reach: not yet
        {128 + 64, 128 - 64, 0},
        {128 - 65, 128, ZE_PAD_LEFT},
        {128 + 65, 128, ZE_PAD_RIGHT},
        {128, 128 - 65, ZE_PAD_UP},
        {128, 128 + 65, ZE_PAD_DOWN},
        {0, 255, ZE_PAD_LEFT | ZE_PAD_DOWN},
        {255, 0, ZE_PAD_RIGHT | ZE_PAD_UP},
    };
    for (const auto& c : cases) {
        ZePad pad{};
        pad.analog[ZE_PAD_ANALOG_STICK2_X] = pad.analog[ZE_PAD_ANALOG_STICK2_Y] = 255;  // the other stick is not read
        pad.analog[ZE_PAD_ANALOG_STICK1_X] = static_cast<uint8_t>(c.x);
        pad.analog[ZE_PAD_ANALOG_STICK1_Y] = static_cast<uint8_t>(c.y);
        EXPECT_EQ(ZePadStickDirections(&pad), c.directions) << c.x << ", " << c.y;
    }
    EXPECT_EQ(ZePadStickDirections(nullptr), 0);
}

}  // namespace
