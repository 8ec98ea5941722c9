// The head turn: toward the target's top, else the force candidate within 3.0; clamped to the type's
// limits (60 degrees of turn, 20 of tilt by default) and followed at its turn rate; back to rest without a
// point; the head joint's pose override.
#include "actors/heads.h"
#include "actors_fixture.h"
#include "engine/scene/zepose.h"
#include "game/objects/force.h"

namespace {

class Heads : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        character.type = &CharacterTypeTable[0];
        character.scale = 1.0f;
        character.controlPtr = &character.control;
        target.scale = 1.0f;
    }
    // Enough frames at the turn rate for the head to settle.
    void Settle() {
        for (int i = 0; i < 600; ++i) CharacterHeadTurn(&character);
    }
    static float Degrees(int angle) { return static_cast<float>(angle) * 360.0f / 65536.0f; }

    GameObject character{};
    GameObject target{};
};

TEST_F(Heads, TheHeadTurnsTowardItsPointWithinTheTypesLimits) {
    const struct {
        const char* what;
        ZeVec3 point;
        float yaw, tilt;  // degrees, after settling
    } cases[] = {
        {"ahead", {0, 0, 10}, 0, 0},
        {"30 to the right", {5, 0, 8.660254f}, 30, 0},
        {"90 to the right stops at 60", {10, 0, 0}, 60, 0},
        {"behind on the left stops at -60", {-1, 0, -10}, -60, 0},
        {"10 up", {0, 1.763270f, 10}, 0, 10},
        {"45 up stops at 20", {0, 10, 10}, 0, 20},
    };
    character.ai.target = &target;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        character.headYaw = character.headTilt = 0;
        target.at = c.point;
        Settle();
        EXPECT_NEAR(Degrees(character.headYaw), c.yaw, 0.1f);
        EXPECT_NEAR(Degrees(character.headTilt), c.tilt, 0.1f);
    }
    // Followed at the turn rate: one frame covers rate x frame time of the way.
    character.headYaw = 0;
    target.at = {5, 0, 8.660254f};
    CharacterHeadTurn(&character);
    EXPECT_NEAR(Degrees(character.headYaw), 30.0f * 10.0f * DT, 0.1f);
    // The target's top raises the point; the character's own top raises the head.
    character.headTilt = 0;
    target.at = {0, 0, 10};
    target.topNow = 1.763270f;
    Settle();
    EXPECT_NEAR(Degrees(character.headTilt), 10.0f, 0.1f);
    character.topNow = 1.763270f;
    Settle();
    EXPECT_NEAR(Degrees(character.headTilt), 0.0f, 0.1f);
}

TEST_F(Heads, WithoutATargetTheForceCandidateWithinReachElseRest) {
    static ForceObject candidate{};
    candidate.centre = {3, 0, 0};
    character.control.forceCandidate = &candidate;
    Settle();
    EXPECT_NEAR(Degrees(character.headYaw), 60.0f, 0.1f) << "within 3.0";
    candidate.centre = {3.1f, 0, 0};
    Settle();
    EXPECT_EQ(character.headYaw, 0) << "beyond 3.0: back to rest";
    character.control.forceCandidate = nullptr;
    character.ai.target = &target;
    target.at = {10, 0, 0};
    Settle();
    character.ai.target = nullptr;
    Settle();
    EXPECT_EQ(character.headYaw, 0) << "no point: back to rest";
}

TEST_F(Heads, TheTurnReachesTheHeadJointAsAPoseOverride) {
    character.ai.target = &target;
    target.at = {5, 0, 8.660254f};
    Settle();
    EXPECT_EQ(character.draw.overrideCount, 0) << "the type has no head joint";
    CharacterTypeTable[0].params->headJoint = 3;
    CharacterHeadTurn(&character);
    ASSERT_EQ(character.draw.overrideCount, 1);
    EXPECT_EQ(character.draw.overrides->jointId, 3);
    EXPECT_NEAR(character.draw.overrides->rotation.y, 30.0f * 3.14159265f / 180.0f, 2e-3f);
    EXPECT_NEAR(character.draw.overrides->rotation.x, 0.0f, 1e-4f);
    character.ai.target = nullptr;
    Settle();
    EXPECT_EQ(character.draw.overrideCount, 0) << "at rest: no override";
}

}  // namespace

namespace {

// The played animation's no-head-turn flag sends the head back to rest.
TEST_F(Heads, AnAnimationWithoutHeadTurningRestsTheHead) {
    LoadType(0, {ANIMSLOT_IDLE});
    GameObject* made = Make(0);
    ASSERT_NE(made, nullptr);
    made->ai.target = &target;
    target.at = made->at;
    target.at.x += 5.0f;
    target.at.z += 8.660254f;
    for (int i = 0; i < 600; ++i) CharacterHeadTurn(made);
    EXPECT_NE(made->headYaw, 0);
    const APICharacterModel* slot = APICharacterSlotOf(0);
    ASSERT_TRUE(slot && made->anim.playSlot >= 0 && slot->entries[made->anim.playSlot]);
    auto* entry = const_cast<CharacterAnimEntry*>(slot->entries[made->anim.playSlot]);
    entry->flags |= ANIMF_NO_HEAD_TURN;
    for (int i = 0; i < 600; ++i) CharacterHeadTurn(made);
    EXPECT_EQ(made->headYaw, 0);
    entry->flags &= ~ANIMF_NO_HEAD_TURN;
}

}  // namespace
