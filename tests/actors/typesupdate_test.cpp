// The character-type step of a frame: the race craft's engine pitch of each player follows half its target
// at 1.5 a second, player 1's and the other player's apart.
#include "actors/craft.h"
#include "actors_fixture.h"

namespace {

using TypesUpdate = ActorsTest;

TEST_F(TypesUpdate, ThePlayersCraftEnginePitchesFollowTheirTargets) {
    constexpr int kCraft = 34;
    LoadType(kCraft, {ANIMSLOT_IDLE});
    const uint8_t savedMark = CharacterTypeExtraOf(kCraft)->vehicleMark;
    CharacterTypeExtraMutable(kCraft)->vehicleMark = 6;  // a player's race craft
    GameObject* craft = Make(kCraft);
    ASSERT_NE(craft, nullptr);
    craft->stateFlags |= GOS_PLAYER;
    PlayerSlots[0] = craft;
    craft->control.pad->stick = 0.0f;
    craft->control.pad->stickAngle = 0x4000;  // target (0 - 6) / -96 + 2.0: the pitch follows half of it
    CraftEnginePitchesReset();
    CharacterTypesUpdate();
    EXPECT_NEAR(CraftEnginePitch(0), 1.0f + 1.5f * DT, 1e-5f);
    EXPECT_FLOAT_EQ(CraftEnginePitch(1), 1.0f) << "no second player's craft";
    for (int i = 0; i < 60; ++i) CharacterTypesUpdate();
    EXPECT_NEAR(CraftEnginePitch(0), 0.5f * (6.0f / 96.0f + 2.0f), 1e-5f);
    PlayerSlots[0] = nullptr;
    CharacterTypeExtraMutable(kCraft)->vehicleMark = savedMark;
}

}  // namespace
