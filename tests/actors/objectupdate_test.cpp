// The object update in its fixed order: the ten steps, what it leaves alone, a vehicle level, the frame's
// rail byte, the two-player leash and the character swap.
#include <vector>

#include "actors/objectupdate.h"
#include "actors/partyswap.h"
#include "actors_fixture.h"
#include "engine/scene/zegscn.h"
#include "game/camera/rails_fixture.h"
#include "game/config/configlevel.h"
#include "support/flowrecorder.h"

namespace {

class ObjectUpdate : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        LoadType(0, {ANIMSLOT_IDLE, ANIMSLOT_WALK});
        GameObjectsLeashStrength = 0.0f;
        CharacterSwap = CharacterSwapRecord{};
        VehicleLevel = 0;
    }
    void TearDown() override {
        VehicleLevel = 0;
        WorldInfo->rails = nullptr;
        WorldInfo->levelInfo = nullptr;
        ActorsTest::TearDown();
    }
    // A party character in the slot, player-controlled through device slot + 1 for slots 0 and 1.
    GameObject* Party(int slot, ZeVec3 at = {0, 0.5f, 0}) {
        GameObject* o = Make(0, at);
        o->partySlot = uint8_t(slot);
        PlayerSlots[slot] = o;
        if (slot < 2) {
            o->stateFlags |= GOS_PLAYER;
            o->control.pad->device = slot + 1;
        }
        return o;
    }
};

TEST_F(ObjectUpdate, TheTenStepsRunInTheirOrderOnceEach) {
    Party(0);
    Make(0)->kindFlags |= GOK_CREATURE;
    FlowRecorder recorder;
    GameObjectsUpdate();
    const std::vector<std::string> steps = {"PlayerCharactersRefresh",
                                            "GameObjectsInteract",
                                            "CreatureTimers",
                                            "PartyTimers",
                                            "CharacterTypesUpdate",
                                            "CreaturesUpdate",
                                            "PartyUpdate",
                                            "GameObjectsContactPass",
                                            "PlayerLeash",
                                            "CharacterSwap"};
    EXPECT_EQ(recorder.Only(steps), steps);
    for (const std::string& step : steps) EXPECT_EQ(recorder.Count(step), 1) << step;
    EXPECT_EQ(GameObjectsLiveCreatures, 1);
}

TEST_F(ObjectUpdate, AnObjectNeitherCreatureNorInThePartyIsNotMovedControlledOrAnimated) {
    Party(0);
    GameObject* prop = Make(0, {5, 3, 5});  // in the air: anything that moved it would let it fall
    prop->vel = ZeVec3{1, 0, 0};
    const ZeVec3 before = prop->pos;
    const CharacterAnimState anim = prop->anim;
    for (int f = 0; f < 5; ++f) GameObjectsUpdate();
    EXPECT_EQ(prop->pos.x, before.x);
    EXPECT_EQ(prop->pos.y, before.y);
    EXPECT_EQ(prop->frameCounter, 0);
    EXPECT_EQ(prop->anim.animTime, anim.animTime);
}

TEST_F(ObjectUpdate, AVehicleLevelLeavesTheLeashAloneAndMarksThePartyItDoesNotControl) {
    VehicleLevel = 1;
    GameObject* one = Party(0);
    GameObject* two = Party(1, {0.5f, 0.5f, 0});
    two->stateFlags &= ~GOS_PLAYER;  // an AI-driven second player
    two->vel = ZeVec3{5.0f, 0.0f, 0.0f};  // parked as it flew
    const ZeVec3 parked = two->pos;
    one->onScreen = 0;
    one->control.pullTime = 5.0f;
    GameObjectsUpdate();
    EXPECT_TRUE(two->control.frameFlags & CTLF_NOT_CONTROLLED);
    EXPECT_FLOAT_EQ(two->pos.x, parked.x) << "a parked craft stands";
    EXPECT_EQ(two->vel.x, 0.0f);
    EXPECT_FALSE(one->control.frameFlags & CTLF_NOT_CONTROLLED);
    EXPECT_FALSE(one->flagsB & GOB_LEASHED);
    EXPECT_EQ(GameObjectsLeashStrength, 0.0f);
}

TEST_F(ObjectUpdate, TheLeashHoldsAPlayerUntilBothSticksRestAndPullsOneLeftOffScreen) {
    GameObject* one = Party(0, {0, 0.5f, 0});
    GameObject* two = Party(1, {30, 0.5f, 0});
    one->onScreen = two->onScreen = 1;
    GameObject* three = Party(2, {2, 0.5f, 0});
    // Held: pushing on, on screen, the pull time short: the strength holds at 0.01.
    one->flagsB |= GOB_LEASHED;
    three->flagsB |= GOB_LEASHED;
    struct Case {
        float stick;
        bool held;
    } cases[] = {{0.9f, true}, {0.85f, true}, {-0.85f, true}, {0.84f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stick);
        one->control.stickX = c.stick;
        GameObjectsLeashStrength = 0.0f;
        GameObjectsLeashStep(-1);
        EXPECT_EQ((one->flagsB & GOB_LEASHED) != 0, c.held);
        EXPECT_EQ((three->flagsB & GOB_LEASHED) != 0, c.held);  // let go on all the party
        EXPECT_FLOAT_EQ(GameObjectsLeashStrength, c.held ? LEASH_HOLD : 0.0f);
    }
    // A player off screen for 2.0 seconds is pulled beside the other along x, their bodies clear of each
    // other, still; both players' time off the screen counts afresh.
    two->onScreen = 0;
    two->vel = ZeVec3{3, 0, 0};
    int frames = 0;
    while (!(two->flagsB & GOB_LEASHED) && frames < 200) {
        GameObjectsLeashStep(-1);
        ++frames;
    }
    EXPECT_GE(frames, 120);
    EXPECT_LE(frames, 121);
    EXPECT_EQ(two->control.pullTime, 0.0f);
    EXPECT_EQ(one->control.pullTime, 0.0f);
    EXPECT_FLOAT_EQ(GameObjectsLeashStrength, LEASH_PULL);
    EXPECT_GT(two->pos.x - one->pos.x, two->contactRadius + one->contactRadius);
    EXPECT_LT(two->pos.x - one->pos.x, 2.0f);
    EXPECT_FLOAT_EQ(two->pos.z, one->pos.z);
    EXPECT_EQ(two->vel.x, 0.0f);
    // The strength counts down by the frame time to 0; on screen the pull time is 0 again.
    two->onScreen = 1;
    GameObjectsLeashStep(-1);
    EXPECT_NEAR(GameObjectsLeashStrength, LEASH_PULL - DT, 1e-6f);
    EXPECT_EQ(two->control.pullTime, 0.0f);
    // A cut scene's lock, a menu's lock or menus 12 and 13 block it.
    one->flagsB |= GOB_LEASHED;
    one->control.stickX = 0.0f;
    for (int blocker = 0; blocker < 4; ++blocker) {
        CutSceneInputLock = blocker == 0 ? 2 : 0;
        MenuInputLock = blocker == 1 ? 2 : 0;
        GameObjectsLeashStep(blocker == 2 ? 12 : blocker == 3 ? 13 : -1);
        EXPECT_TRUE(one->flagsB & GOB_LEASHED) << blocker;
    }
    CutSceneInputLock = MenuInputLock = 0;
}

// Both players out of the picture together: the one out for 2.0 seconds first is pulled beside the other,
// once; the two then stand together while the camera comes round to them, neither pulled back in turn.
TEST_F(ObjectUpdate, TwoPlayersLostTogetherArePulledTogetherOnce) {
    GameObject* one = Party(0, {-12, 0.5f, 0});
    GameObject* two = Party(1, {12, 0.5f, 0});
    one->onScreen = two->onScreen = 0;
    one->control.pullTime = 0.5f;  // player 1 left the picture half a second sooner
    int pulls = 0, firstPull = -1;
    for (int frame = 0; frame < 150; ++frame) {
        GameObjectsLeashStep(-1);  // the sticks rest: a pulled player is let go at the next step
        if (!((one->flagsB | two->flagsB) & GOB_LEASHED)) continue;
        if (pulls++ == 0) firstPull = frame;
    }
    EXPECT_EQ(pulls, 1);
    EXPECT_GE(firstPull, 89);
    EXPECT_LE(firstPull, 90);
    EXPECT_FLOAT_EQ(two->pos.x, 12.0f);
    EXPECT_GT(one->pos.x - two->pos.x, two->contactRadius + one->contactRadius);
    EXPECT_LT(one->pos.x - two->pos.x, 2.0f);
}

TEST_F(ObjectUpdate, ASwapRequestIsRefusedDoneOrTimedOut) {
    GameObject* one = Party(0);
    GameObject* three = Party(2, {2, 0.5f, 0});
    struct Case {
        const char* name;
        GameObject* first;
        GameObject* second;
        uint8_t secondLife;
        bool swaps;
    } cases[] = {
        {"the same character", one, one, LIFE_ALIVE, false},
        {"a dying second", one, three, LIFE_DYING, false},
        {"not player-controlled first", three, one, LIFE_ALIVE, false},
        {"allowed", one, three, LIFE_ALIVE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        one->control.swapTimer = three->control.swapTimer = 0.0f;
        three->lifeState = c.secondLife;
        CharacterSwapRequest(c.first, c.second);
        EXPECT_EQ(CharacterSwap.pending, 1);
        GameObjectsSwapStep();
        EXPECT_EQ(CharacterSwap.pending, 0);
        EXPECT_FLOAT_EQ(one->control.swapTimer, c.swaps ? SWAP_TIME : 0.0f);
        EXPECT_FLOAT_EQ(three->control.swapTimer, c.swaps ? SWAP_TIME : 0.0f);
        three->lifeState = LIFE_ALIVE;
    }
    // The allowed swap made three the player. A waiting request stays while its timer runs and both still
    // pass, and goes when it runs out.
    ASSERT_TRUE(three->stateFlags & GOS_PLAYER);
    ASSERT_FALSE(one->stateFlags & GOS_PLAYER);
    CharacterSwap = CharacterSwapRecord{three, one, 2.5f * DT, 0};
    GameObjectsSwapStep();
    GameObjectsSwapStep();
    EXPECT_EQ(CharacterSwap.first, three);
    GameObjectsSwapStep();
    EXPECT_EQ(CharacterSwap.first, nullptr);
    CharacterSwap = CharacterSwapRecord{three, one, 1.0f, 0};
    one->flagsA |= GOA_NOT_TAGGABLE;
    GameObjectsSwapStep();
    EXPECT_EQ(CharacterSwap.first, nullptr);
}

TEST_F(ObjectUpdate, ATagPressedByAPlayerAsksForTheFirstLivingPartyCharacterItMaySwapWith) {
    GameObject* one = Party(0);
    GameObject* four = Party(3, {1, 0.5f, 0});
    GameObject* five = Party(4, {2, 0.5f, 0});
    four->lifeState = LIFE_DYING;
    CharacterTagStep(one, 1);
    EXPECT_EQ(CharacterSwap.first, one);
    EXPECT_EQ(CharacterSwap.second, five);
    EXPECT_EQ(CharacterSwap.pending, 1);
    CharacterSwap = CharacterSwapRecord{};
    CharacterTagStep(five, 1);  // not a player
    CharacterTagStep(one, 0);   // not pressed
    EXPECT_EQ(CharacterSwap.pending, 0);
    // Slot 1 comes first while no player steers it.
    GameObject* two = Party(1, {3, 0.5f, 0});
    CharacterTagStep(one, 1);
    EXPECT_EQ(CharacterSwap.second, five);
    two->stateFlags &= ~GOS_PLAYER;
    CharacterTagStep(one, 1);
    EXPECT_EQ(CharacterSwap.second, two);
}

class ObjectUpdateRails : public ObjectUpdate {
protected:
    SockSys* Rails() {
        std::vector<FixtureSpline> splines;
        RailSplines(RailSpec{}, &splines);
        FixtureScene scene;
        scene.splines = splines;
        dir.Write("rails.gsc", WriteGsc(scene).bytes);
        ZeGScn* loaded = ZeGScnLoad(&top, end, "rails.gsc");
        EXPECT_NE(loaded, nullptr);
        SockSys* rails = SockSysCreate(&top, end, loaded);
        SockSysReadBlocks(rails, ConfigTextRange("", 0), SockPlayTypeKeys);
        SockSysBuildInfo(rails, &top, end);
        return rails;
    }
};

TEST_F(ObjectUpdateRails, TheFrameRailByteComesFromSlotZerosSockOrTheLevelAndCreaturesMayOverrideIt) {
    LevelInfo levelInfo{};
    levelInfo.playType = 5;
    WorldInfo->levelInfo = &levelInfo;
    GameObject* lead = Party(0, {4, 1, 0});
    GameObject* creature = Make(0, {20, 0.5f, 20});
    creature->kindFlags |= GOK_CREATURE;
    // No rails: the level's play type, no rail value.
    GameObjectsUpdate();
    EXPECT_EQ(GameObjectsRailByte, 5);
    EXPECT_EQ(GameObjectsRailValue, -1);
    EXPECT_EQ(lead->control.railByte, 5);
    // On sock 0: its play type and number.
    SockSys* rails = Rails();
    ASSERT_NE(rails, nullptr);
    rails->socks[0].playType = 9;
    WorldInfo->rails = rails;
    GameObjectsUpdate();
    EXPECT_EQ(lead->railPos.sock, 0);
    EXPECT_EQ(GameObjectsRailByte, 9);
    EXPECT_EQ(GameObjectsRailValue, 0);
    EXPECT_EQ(lead->control.railByte, 9);
    // A creature takes the frame's byte unless its override byte is set.
    GameObjectsUpdate();
    EXPECT_EQ(creature->control.railByte, 9);
    creature->control.railByteOverride = 3;
    GameObjectsUpdate();
    EXPECT_EQ(creature->control.railByte, 3);
    // Off the rails: the level's again; the follow position is the position there.
    lead->pos = ZeVec3{-50, 1, -50};
    GameObjectsUpdate();
    EXPECT_EQ(GameObjectsRailByte, 5);
    EXPECT_FLOAT_EQ(GameFollowPosition.x, lead->pos.x);
}

}  // namespace
