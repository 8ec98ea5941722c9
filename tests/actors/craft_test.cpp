// The craft: the fighters' fire (a bolt at the press, then every 0.3 s while held, from the two shoot
// locators in turn), flight and motion; the race craft's hover, roll and motion; the engine loops.
#include <cmath>
#include <string>
#include <vector>

#include "actors/charcontent.h"
#include "actors/combat/bolts.h"
#include "actors/craft.h"
#include "actors_fixture.h"
#include "engine/core/zemath.h"
#include "game/objects/objectsounds.h"

namespace {

std::vector<std::string> s_played;
void RecordLoop(const char* name, const float*, float) { s_played.emplace_back(name); }
void RecordVolume(const char* name, const float*, float) { s_played.emplace_back(name); }
void Ignore(const char*, const float*) {}
void IgnoreSample(int, const float*) {}

class Craft : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        BoltsReset();
        saved = ObjectSounds;
        ObjectSounds = {IgnoreSample, Ignore, RecordVolume, RecordLoop};
        s_played.clear();
        CraftEnginePitchesReset();
    }
    void TearDown() override {
        ObjectSounds = saved;
        BoltsReset();
        ActorsTest::TearDown();
    }

    // A player's craft of the type facing +z, its two shoot locators 1.0 either side.
    GameObject* MakeCraft(int type, ZeVec3 at = {0.0f, 2.0f, 0.0f}) {
        if (!APICharacterSlotOf(type)) LoadType(type, {ANIMSLOT_IDLE});
        GameObject* craft = Make(type, at);
        EXPECT_NE(craft, nullptr);
        craft->stateFlags |= GOS_PLAYER;
        CharacterParams& params = *CharacterTypeTable[type].params;
        params.weaponShootLocators[0] = 0;
        params.weaponShootLocators[1] = 1;
        for (int k = 0; k < 2; ++k) {
            ZeMtxIdentity(&craft->control.locators[k]);
            craft->control.locators[k].m[3][0] = k == 0 ? -1.0f : 1.0f;
        }
        // The world matrix as the matrix update builds it at yaw 0: the model turned half a turn, so its
        // z row points out of the tail.
        ZeMtxIdentity(&craft->matrix);
        craft->matrix.m[0][0] = craft->matrix.m[2][2] = -1.0f;
        craft->yaw = 0;
        return craft;
    }
    static void Stick(GameObject* object, float deflection, int angle = 0) {
        object->control.pad->stick = deflection * object->type->params->runSpeed;
        object->control.pad->stickAngle = static_cast<int16_t>(angle);
    }
    static std::vector<const Bolt*> Bolts() {
        std::vector<const Bolt*> bolts;
        for (int i = 0; i < BOLT_POOL_SIZE; ++i)
            if (BoltPool()[i].active) bolts.push_back(&BoltPool()[i]);
        return bolts;
    }

    ObjectSoundServices saved{};
};

TEST_F(Craft, AFighterFiresAtThePressThenEveryThreeTenthsWhileHeldFromEachLocatorInTurn) {
    struct Case {
        int heldFrames;  // ACTION held from the press on (the press is frame 0)
        int bolts;
    } cases[] = {{1, 1}, {15, 1}, {19, 2}, {60, 4}};
    for (const Case& c : cases) {
        BoltsReset();
        GameObject* craft = MakeCraft(84);
        for (int frame = 0; frame < 60; ++frame) {
            craft->control.pad->pressed = frame == 0 ? uint32_t(PAD_ACTION) : 0u;
            craft->control.pad->held = frame < c.heldFrames ? uint32_t(PAD_ACTION) : 0u;
            CraftFireStep(craft, (craft->control.pad->pressed & PAD_ACTION) != 0,
                          (craft->control.pad->held & PAD_ACTION) != 0, 0.3f);
        }
        const std::vector<const Bolt*> bolts = Bolts();
        EXPECT_EQ(static_cast<int>(bolts.size()), c.bolts) << c.heldFrames;
        for (size_t i = 0; i < bolts.size(); ++i) {
            EXPECT_EQ(bolts[i]->shooter, craft);
            EXPECT_NEAR(bolts[i]->direction.z, 1.0f, 1e-3f) << "along the craft's facing";
        }
        if (bolts.size() >= 2) {
            EXPECT_NE(bolts[0]->position.x < 0.0f, bolts[1]->position.x < 0.0f) << "in turn";
        }
        craft->stateFlags &= ~GOS_ACTIVE;
    }
}

TEST_F(Craft, AFighterFliesWithoutGravityAndMovesTowardItsFacingByTheRate) {
    GameObject* craft = MakeCraft(84);
    Stick(craft, 1.0f, 0);  // forward: flies ahead, level
    craft->control.action = ACTION_NONE;
    const float height = craft->pos.y, run = craft->type->params->runSpeed;
    for (int frame = 0; frame < 60; ++frame) {
        CharacterMoveStep(craft);
        CreatureUpdate(craft);
    }
    EXPECT_TRUE(craft->stateFlags & GOS_FLYING_MOVE);
    EXPECT_EQ(craft->vel.y, 0.0f) << "no gravity, and the stick does not climb it";
    EXPECT_FLOAT_EQ(craft->pos.y, height);
    // A second of the motion step at 0.01 of the difference every 1/60 s toward 2.0 x the run speed.
    const float expected = 2.0f * run * (1.0f - std::pow(0.99f, 60.0f));
    EXPECT_NEAR(craft->vel.z, expected, 0.02f * expected);
    EXPECT_NEAR(craft->vel.x, 0.0f, 1e-3f);
    // Back on the stick neither dives it: it stays on its level.
    Stick(craft, 1.0f, 0x8000);
    CharacterMoveStep(craft);
    CreatureUpdate(craft);
    EXPECT_EQ(craft->vel.y, 0.0f);
    EXPECT_FLOAT_EQ(craft->pos.y, height);
    ASSERT_FALSE(s_played.empty());
    EXPECT_EQ(s_played.back(), CharacterContentNames.fighterEngine);
}

TEST_F(Craft, ARaceCraftHoversHalfAUnitUpAndLeansIntoTheTurn) {
    Ground({{TerFloor(-20, -20, 20, 20, 0.0f)}});
    GameObject* craft = MakeCraft(34, {0.0f, 1.0f, 0.0f});
    Stick(craft, 1.0f, 0x4000);  // hard right
    for (int frame = 0; frame < 10; ++frame) {
        CharacterMoveStep(craft);
        CreatureUpdate(craft);
    }
    EXPECT_NEAR(craft->pos.y + craft->scale * craft->bottomNow, 0.5f, 0.05f) << "its feet 0.5 above the ground";
    EXPECT_NEAR(craft->roll, static_cast<int16_t>(-8.0f * 65536.0f / 360.0f), 2) << "8 degrees at full stick";
    ASSERT_FALSE(s_played.empty());
    EXPECT_EQ(s_played.back(), CharacterContentNames.craftEngine);
}

TEST_F(Craft, EngineSoundsByTypeAndLevelAndThePlayersPitch) {
    struct Case {
        int type;
        int level;
        const char* sound;
    } cases[] = {
        {84, 85, CharacterContentNames.fighterEngine},  {85, 86, CharacterContentNames.fighterEngine86},
        {40, 76, CharacterContentNames.craftEngine40},  {41, 76, CharacterContentNames.craftEngine41},
        {131, 76, CharacterContentNames.craftEngine41}, {132, 76, CharacterContentNames.craftEngine132},
        {118, 76, CharacterContentNames.craftEngine},
    };
    const int savedLevel = CurrentLevel;
    for (const Case& c : cases) {
        CurrentLevel = c.level;
        GameObject* craft = MakeCraft(c.type);
        EXPECT_STREQ(CraftEngineSound(craft), c.sound) << c.type;
        craft->stateFlags &= ~GOS_ACTIVE;
    }
    CurrentLevel = savedLevel;

    // The pitch's target: (stick - 6) x |sin angle| / -96, plus 2.0 (no boost here: 1.0 + 1.0).
    GameObject* craft = MakeCraft(34);
    craft->control.pad->stick = 2.0f;
    craft->control.pad->stickAngle = 0x4000;
    EXPECT_NEAR(CraftEnginePitchTarget(craft), 4.0f / 96.0f + 2.0f, 1e-4f);
    craft->control.pad->stickAngle = 0;
    EXPECT_NEAR(CraftEnginePitchTarget(craft), 2.0f, 1e-4f);
}

// The character-type step: each player's craft of vehicle mark 6 has its engine pitch follow half its
// target at 1.5 a second, player 1's and the other's apart; that pitch is its engine loop's.
TEST_F(Craft, TheCharacterTypeStepFollowsEachPlayersEnginePitch) {
    auto& extra = const_cast<CharacterTypeExtra&>(*CharacterTypeExtraOf(34));
    const uint8_t savedMark = extra.vehicleMark;
    extra.vehicleMark = 6;
    GameObject* one = MakeCraft(34);
    GameObject* two = MakeCraft(34, {5.0f, 2.0f, 0.0f});
    PlayerSlots[0] = one;
    PlayerSlots[1] = two;
    // Sideways at rest: (0 - 6) x 1 / -96 + 2 = 2.0625, half of it 1.03125; at 6: 2.0, half 1.0 (the start).
    one->control.pad->stick = 0.0f;
    one->control.pad->stickAngle = 0x4000;
    two->control.pad->stick = 6.0f;
    two->control.pad->stickAngle = 0x4000;
    for (int frame = 0; frame < 60; ++frame) CharacterTypesUpdate();
    EXPECT_NEAR(CraftEnginePitch(0), 1.03125f, 1e-4f);
    EXPECT_NEAR(CraftEnginePitch(1), 1.0f, 1e-4f);
    // At 102: (102 - 6) / -96 + 2 = 1.0, half 0.5: down from 1.0 at 1.5 a second, 0.3 in 12 frames.
    CraftEnginePitchesReset();
    two->control.pad->stick = 102.0f;
    for (int frame = 0; frame < 12; ++frame) CharacterTypesUpdate();
    EXPECT_NEAR(CraftEnginePitch(1), 0.7f, 1e-3f);
    EXPECT_NEAR(CraftEnginePitch(0), 1.03125f, 1e-4f) << "player 1's apart";
    s_played.clear();
    ControlRaceCraft(two);
    ASSERT_FALSE(s_played.empty());
    EXPECT_EQ(s_played.back(), CharacterContentNames.playerCraftEngine);
    PlayerSlots[0] = PlayerSlots[1] = nullptr;
    extra.vehicleMark = savedMark;
}

}  // namespace
