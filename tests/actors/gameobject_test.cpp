// The game-object table: the allocator and the used count, removal from every mask, the respawn pass's
// level-creature rules and timelines, killing, the release.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "actors/ai/aigroup.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"
#include "support/capture.h"

namespace {

// Steps a real game-object table through frames of an eighth of a second and checks how objects
// are allocated, spawned, killed, brought back and released. Tests take objects from the table
// through Object or LevelCreature, set their level record, and let Run call the respawn pass,
// which moves timers and states on. The table, level records and area belong to the fixture while
// WorldInfo and other globals point at them, so SetUp saves WorldInfo and TearDown restores it.
// Reset wipes table and records, so a case sets its values after it and must not use older object
// pointers.
constexpr float STEP = 0.125f;  // exact in binary, so timelines land on their marks

class GameObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy of the whole struct, taken before Reset overwrites the level, area and AI pointer
        // in it.
        savedWorld_ = *WorldInfo;
        Reset();
    }
    void TearDown() override {
        // The table lies in memory_, which goes away with the fixture, so it must stop being the
        // current one first.
        GameObjectTableSetCurrent(nullptr);
        *WorldInfo = savedWorld_;
        Difficulty = 5;
        VehicleLevel = 0;
        GameDeferredFlags = 0;
        GameFailureFlags[0] = GameFailureFlags[1] = 0;
        RunEndCharacter = nullptr;
        GameFlowReset();
    }
    // A fresh table, level and game-flow state (also between the cases of a table).
    void Reset() {
        GameFlowReset();
        // Refilling with zeros also wipes the objects of the previous case. The extra 4096 bytes
        // are headroom beyond the objects themselves.
        memory_.assign(sizeof(GameObject) * GAME_OBJECT_COUNT + 4096, 0);
        uint8_t* cursor = memory_.data();
        table_ = GameObjectTableCreate(int(sizeof(GameObject)), &cursor, memory_.data() + memory_.size());
        ASSERT_NE(table_, nullptr);
        GameObjectTableSetCurrent(table_);
        WorldInfo->ai = &level_;
        WorldInfo->levelNumber = 1;
        WorldInfo->areaNumber = 1;
        level_.levelCharacters = records_;
        level_.levelCharacterCount = 4;
        level_.areas = &area_;
        level_.areaCount = 1;
        // Records go back to their defaults here, which is why tests fill them in after Reset and
        // not before.
        for (AILevelCharacter& record : records_) record = AILevelCharacter{};
        FrameTime = STEP;
        Difficulty = 5;
        VehicleLevel = 0;
        GameDeferredFlags = 0;
        GameFailureFlags[0] = GameFailureFlags[1] = 0;
        RunEndCharacter = nullptr;
    }

    // A used object, active and alive, at the origin with 3 hearts.
    GameObject* Object(uint32_t kind = 0) {
        // Needs a free slot: the allocator returns null once all 64 are taken.
        GameObject* object = GameObjectAlloc();
        object->kindFlags = kind;
        object->stateFlags |= GOS_ACTIVE;
        object->maxHealth = 3;
        object->health = 3;
        object->lifeScale = 1.0f;
        return object;
    }
    // A level creature made from record r, waiting to be spawned (spawn state 0).
    GameObject* LevelCreature(int r) {
        GameObject* object = Object(GOK_CREATURE | GOK_RESPAWNABLE);
        // Object has just made it active, and the pass spawns creatures that are not, so the flag
        // has to come off again.
        object->stateFlags &= ~GOS_ACTIVE;
        // Ties the creature to records_[r], whose trigger, delays and limits decide its spawning;
        // the allocator leaves 0xff here.
        object->ai.levelCharacterIndex = uint8_t(r);
        return object;
    }
    // Steps of 0.125 s make 8 calls one second.
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) GameObjectsRespawnUpdate();
    }
    // Counts how often a level creature of record 0 comes back before it is finished (capped).
    int Returns(int cap = 20) {
        GameObject* creature = LevelCreature(0);
        Run(1);  // the first spawn
        EXPECT_TRUE(creature->stateFlags & GOS_ACTIVE);
        // The cap ends the loop for a creature that may return without limit and so does not reach
        // AISPAWN_NEVER.
        for (int i = 0; i < cap && creature->ai.spawnState != AISPAWN_NEVER; ++i) {
            // Kill 3 leaves the object dead at once, without the half second of dying, so the two
            // frames below are enough.
            GameObjectKill(creature, 3);
            Run(2);  // finished dying, then the wait (delays 0) runs out
        }
        // The first spawn is not in this count, only the returns after it.
        return int(creature->respawnCount);
    }

    // Owns the storage of the table; object pointers in the tests point into it and do not outlive
    // it or a Reset.
    std::vector<uint8_t> memory_;
    GameObjectTableRecord* table_ = nullptr;
    // The word struct is needed because a variable called WorldInfo hides the type of the same
    // name.
    struct WorldInfo savedWorld_;
    AISysLevel level_{};
    AILevelCharacter records_[4];
    AITriggerArea area_{};
};

TEST_F(GameObjectTest, TheTableIsCarvedBySizeAndAWrongSizeIsRefused) {
    std::vector<uint8_t> block(sizeof(GameObject) * GAME_OBJECT_COUNT + 64);
    uint8_t* cursor = block.data();
    ReportCapture reports;
    // 4224 is not the size of a GameObject in this build, so the call is refused and the size
    // reported.
    EXPECT_EQ(GameObjectTableCreate(4224, &cursor, block.data() + block.size()), nullptr);
    EXPECT_TRUE(reports.Has("record size 4224"));
    // A refused call must leave the cursor where it was, so that no memory is lost to a table that
    // was not made.
    EXPECT_EQ(cursor, block.data());
    // Too little room: nothing is handed out.
    EXPECT_EQ(GameObjectTableCreate(int(sizeof(GameObject)), &cursor, block.data() + 100), nullptr);
    EXPECT_EQ(cursor, block.data());
    // The table made by Reset is untouched by the refused calls.
    EXPECT_EQ(table_->count, GAME_OBJECT_COUNT);
}

TEST_F(GameObjectTest, TheAllocatorHandsOutClearedRecordsAndReportsThe65th) {
    for (int i = 0; i < GAME_OBJECT_COUNT; ++i) {
        GameObject* object = GameObjectAlloc();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->index, i);
        EXPECT_EQ(object->owner, object);
        // One bit for each object, which is why the masks are 64 bits wide and the table stops at
        // 64. The cast matters: an int 1 could not be shifted that far.
        EXPECT_EQ(object->contactBits, uint64_t(1) << i);
        EXPECT_EQ(object->aiPtr, &object->ai);
        EXPECT_EQ(object->controlPtr, &object->control);
        EXPECT_EQ(object->ai.gameObject, object);
        // 0xff stands for no party slot, and on the next line for no level record; 0 would be a
        // real index in both.
        EXPECT_EQ(object->partySlot, 0xff);
        EXPECT_EQ(object->ai.levelCharacterIndex, 0xff);
        EXPECT_EQ(object->control.pad, nullptr);
        EXPECT_EQ(GameObjectsUsed, i + 1);
    }
    ReportCapture reports;
    // The 65th call returns null with a report and does not hand out a used slot again.
    EXPECT_EQ(GameObjectAlloc(), nullptr);
    EXPECT_TRUE(reports.Has("GameObjectAlloc: all 64 game objects are in use"));
}

TEST_F(GameObjectTest, TheUsedCountFollowsTheHighestUsedSlot) {
    EXPECT_EQ(GameObjectsUsed, 0);
    GameObject* objects[6];
    for (GameObject*& object : objects) object = Object();
    // Clearing the flag frees the slot but does not change the count, so the recount has to be
    // called afterwards.
    objects[4]->stateFlags &= ~GOS_USED;
    GameObjectsCountUsed();
    // Slot 5 is still in use, so the gap at slot 4 does not shorten the count, which is the
    // highest used index plus one.
    EXPECT_EQ(GameObjectsUsed, 6);
    objects[5]->stateFlags &= ~GOS_USED;
    GameObjectsCountUsed();
    // With 4 and 5 free the highest used slot is 3, so the count drops by two at once.
    EXPECT_EQ(GameObjectsUsed, 4);  // slot 4 is free too
    GameObjectTableSetCurrent(nullptr);
    EXPECT_EQ(GameObjectsUsed, 0);
    GameObjectsRespawnUpdate();  // no table: nothing happens
    GameObjectsRelease(1);
    EXPECT_EQ(GameObjectAlloc(), nullptr);
}

// Player slots and lead pointers are kept when they point into the table made current and are set
// to null otherwise. Without that they could go on pointing at objects of a table that is gone.
TEST_F(GameObjectTest, MakingATableCurrentDropsPointersIntoAnother) {
    GameObject* inside = Object();
    GameObject outside{};
    PlayerSlots[0] = inside;
    PlayerSlots[1] = &outside;
    LeadCharacter = &outside;
    LeadCharacter2 = inside;
    // The same table is made current again, so the object inside it and the used count of 1 have
    // to survive.
    GameObjectTableSetCurrent(table_);
    EXPECT_EQ(PlayerSlots[0], inside);
    EXPECT_EQ(PlayerSlots[1], nullptr);
    EXPECT_EQ(LeadCharacter, nullptr);
    EXPECT_EQ(LeadCharacter2, inside);
    EXPECT_EQ(GameObjectsUsed, 1);
}

TEST_F(GameObjectTest, UngroupClearsEveryMaskTheObjectIsInAndFreesItsPad) {
    GameObject* gone = Object();
    GameObject* other = Object();
    AIPathCnx cnx{};
    CharacterPad pad{};
    // The pad is marked as taken so that giving it back can be seen.
    pad.padFlags = PADF_TAKEN;
    gone->control.pad = &pad;
    gone->ai.pathRecord.cnx = &cnx;
    const uint64_t bit = gone->contactBits;
    // The masks hold the bits of both objects, so clearing a whole mask instead of the one bit
    // would fail the checks below.
    cnx.occupancy = bit | other->contactBits;
    area_.occupancy = bit | other->contactBits;
    other->contactSet = bit | other->contactBits;
    other->ai.awarenessMask = bit;
    other->seenMask = bit;
    gone->seenMask = other->contactBits;  // its own masks are not others' business
    GameObjectUngroup(gone);
    EXPECT_EQ(cnx.occupancy, other->contactBits);
    EXPECT_EQ(area_.occupancy, other->contactBits);
    EXPECT_EQ(other->contactSet, other->contactBits);
    EXPECT_EQ(other->ai.awarenessMask, 0u);
    EXPECT_EQ(other->seenMask, 0u);
    EXPECT_EQ(pad.padFlags & PADF_TAKEN, 0);
    EXPECT_EQ(gone->control.pad, nullptr);  // a pad given to another is never touched through this one
    // Ungrouping removes the object from the others' masks but does not free its slot.
    EXPECT_TRUE(gone->stateFlags & GOS_USED);
    // A null object is accepted; getting past this line is the check.
    GameObjectUngroup(nullptr);
}

// The counts fit a straight blend from the minimum at difficulty 1 to the maximum at 10, cut to a
// whole number, plus one. For 1 to 4 at difficulty 5 that is 1 + 3 * 4 / 9 = 2.33, cut to 2, so 3
// returns. Difficulties 0 and 200 give the same as 1 and 10.
TEST_F(GameObjectTest, AllowedReturnsFollowDifficulty) {
    struct Case {
        int difficulty;
        int minimum, maximum;
        int returns;
    };
    const Case cases[] = {
        {1, 1, 4, 2},    {5, 1, 4, 3},   {10, 1, 4, 5},
        {0, 1, 4, 2},    {200, 1, 4, 5}, {10, 3, 1, 4},  // a maximum below the minimum: minimum + 1, never unlimited
        {10, -5, -7, 0}, {5, 0, -1, 20},                 // -1: always back (up to the cap)
    };
    for (const Case& c : cases) {
        // Has to come before the settings below, since it puts Difficulty back to 5 and clears the
        // records.
        Reset();
        Difficulty = uint8_t(c.difficulty);
        records_[0].minRespawns = int8_t(c.minimum);
        records_[0].maxRespawns = int8_t(c.maximum);
        EXPECT_EQ(Returns(), c.returns) << "difficulty " << c.difficulty << " min " << c.minimum << " max "
                                        << c.maximum;
    }
}

// The wait runs from secondDelay at difficulty 1 to firstDelay at 10. With 1 and 10, difficulty 4
// gives 1 + 9 * 3 / 9 = 4 seconds.
TEST_F(GameObjectTest, TheWaitBeforeAReturnBlendsTheTwoDelays) {
    const struct {
        int difficulty;
        float wait;
    } cases[] = {{1, 1.0f}, {4, 4.0f}, {10, 10.0f}};
    for (const auto& c : cases) {
        Reset();
        Difficulty = uint8_t(c.difficulty);
        records_[0].maxRespawns = 4;
        records_[0].firstDelay = 10.0f;
        records_[0].secondDelay = 1.0f;
        GameObject* creature = LevelCreature(0);
        Run(1);
        GameObjectKill(creature, 3);
        // One frame finishes the dead creature and starts its wait, and nothing has been taken
        // from the delay yet when it is read.
        Run(1);
        EXPECT_EQ(creature->ai.spawnState, AISPAWN_WAITING);
        EXPECT_FALSE(creature->stateFlags & GOS_ACTIVE);
        EXPECT_NEAR(creature->respawnDelay, c.wait, 1e-5f) << c.difficulty;
    }
}

TEST_F(GameObjectTest, TriggerKindsDecideWhenALevelCreatureSpawns) {
    GameObject* lead = Object();
    // Area triggers ask whether the lead character is inside, so there has to be one.
    LeadCharacter = lead;
    records_[0].triggerKind = AITRIGGER_NOW;
    records_[0].minDifficulty = 6;             // above Difficulty 5: never spawned
    records_[1].triggerKind = AITRIGGER_AREA;  // no area: decided as kind 0 next frame
    records_[2].triggerKind = AITRIGGER_AREA;
    records_[2].area = &area_;
    records_[3].triggerKind = AITRIGGER_SCRIPT;  // its script spawns it
    GameObject* creatures[4];
    // Creature r uses record r, so each index below stands for one kind of trigger.
    for (int r = 0; r < 4; ++r) creatures[r] = LevelCreature(r);
    Run(1);
    EXPECT_EQ(creatures[0]->ai.spawnState, AISPAWN_NEVER);
    // The pass rewrites the record itself in the first frame, and the creature spawns in the
    // second.
    EXPECT_EQ(records_[1].triggerKind, AITRIGGER_NOW);
    EXPECT_FALSE(creatures[1]->stateFlags & GOS_ACTIVE);
    Run(1);
    EXPECT_TRUE(creatures[1]->stateFlags & GOS_ACTIVE);
    EXPECT_EQ(creatures[1]->ai.spawnState, AISPAWN_IN_PLAY);
    EXPECT_FALSE(creatures[2]->stateFlags & GOS_ACTIVE);  // the lead is outside the area
    // Puts the lead into the area by its contact bit alone; its position plays no part here.
    area_.occupancy = lead->contactBits;
    Run(1);
    EXPECT_TRUE(creatures[2]->stateFlags & GOS_ACTIVE);
    EXPECT_EQ(creatures[3]->ai.spawnState, AISPAWN_NOT_YET);
}

// The wait is the group slot times the stagger delay, here 2 * 0.5 = 1 second. It counts down
// while the lead is in the area and goes back to the full second when the lead leaves.
TEST_F(GameObjectTest, AStaggeredGroupMemberWaitsItsSlotWhileTheLeadStaysInTheArea) {
    GameObject* lead = Object();
    LeadCharacter = lead;
    records_[0].triggerKind = AITRIGGER_AREA;
    records_[0].area = &area_;
    records_[0].groupSize = 3;
    records_[0].staggerDelay = 0.5f;
    GameObject* creature = LevelCreature(0);
    creature->ai.groupSlot = 2;
    area_.occupancy = lead->contactBits;
    Run(1);
    EXPECT_EQ(creature->ai.spawnState, AISPAWN_WAITING);
    // The frame that starts the wait takes nothing from it.
    EXPECT_FLOAT_EQ(creature->respawnDelay, 1.0f);
    Run(3);
    // Three frames have passed: 1 - 3 * 0.125 = 0.625.
    EXPECT_FLOAT_EQ(creature->respawnDelay, 0.625f);
    area_.occupancy = 0;  // the lead leaves: the wait starts again
    Run(1);
    EXPECT_FLOAT_EQ(creature->respawnDelay, 1.0f);
    area_.occupancy = lead->contactBits;
    // Seven frames leave 0.125 of the second, so the creature must still be out of play; the
    // eighth brings it in.
    Run(7);
    EXPECT_FALSE(creature->stateFlags & GOS_ACTIVE);
    Run(1);
    EXPECT_TRUE(creature->stateFlags & GOS_ACTIVE);
    EXPECT_EQ(creature->respawnCount, 0u);  // the first spawn is no return
}

TEST_F(GameObjectTest, AWaitingCreatureInSpawnStateTwoIsReported) {
    GameObject* creature = LevelCreature(0);
    // In play and yet not active is a contradiction, so the pass must report it and leave the
    // creature unspawned.
    creature->ai.spawnState = AISPAWN_IN_PLAY;
    ReportCapture reports;
    Run(1);
    EXPECT_TRUE(reports.Has("assert"));
    EXPECT_FALSE(creature->stateFlags & GOS_ACTIVE);
}

// Kinds 1 and 2 leave the object dying for half a second, and 3 to 5 leave it dead at once with no
// time to run.
TEST_F(GameObjectTest, KillsLeaveTheObjectDyingOrDead) {
    const struct {
        int how;
        uint8_t lifeState;
        float duration;
    } cases[] = {
        {1, LIFE_DYING, 0.5f}, {2, LIFE_DYING, 0.5f}, {3, LIFE_DEAD, 0.0f}, {4, LIFE_DEAD, 0.0f}, {5, LIFE_DEAD, 0.0f}};
    for (const auto& c : cases) {
        // The cases share one table and each takes a new object, so no state is carried from one
        // kill to the next.
        GameObject* object = Object();
        object->vel = ZeVec3{1.0f, 2.0f, 3.0f};
        object->markByte = 7;
        EXPECT_EQ(GameObjectKill(object, c.how), 1);
        EXPECT_EQ(object->lifeState, c.lifeState) << c.how;
        EXPECT_EQ(object->downDuration, c.duration) << c.how;
        EXPECT_EQ(object->health, 0);
        EXPECT_EQ(object->markByte, 0xff);
        EXPECT_EQ(object->vel.x, 0.0f);
        // The sideways speed is removed but the vertical speed stays, so an object killed in the
        // air goes on falling or rising.
        EXPECT_EQ(object->vel.y, 2.0f);
        EXPECT_EQ(object->vel.z, 0.0f);
    }
}

TEST_F(GameObjectTest, ADyingObjectRunsDownItsHalfSecondThenStaysThere) {
    GameObject* object = Object();
    int callbacks = 0;
    static int* s_count;
    // The hook is given a lambda that captures nothing, so it reaches the local counter through
    // this static pointer, which has to be set before the first callback.
    s_count = &callbacks;
    object->deadCallback = [](GameObject*) { ++*s_count; };
    GameObjectKill(object, 2);
    Run(2);
    EXPECT_FLOAT_EQ(object->downTime, 0.25f);
    Run(4);
    // Six frames come to 0.75 s, but the timer stops at the half second.
    EXPECT_FLOAT_EQ(object->downTime, 0.5f);  // held at downDuration
    // The callback runs in every frame that the object is down, also after the timer has stopped.
    EXPECT_EQ(callbacks, 6);
    EXPECT_TRUE(object->stateFlags & GOS_ACTIVE);  // it keeps its slot
}

TEST_F(GameObjectTest, APartyCharacterIsBackAtItsSpawnPointTwoAndAHalfSecondsAfterAKill) {
    GameObject* player = Object(GOK_RESPAWNABLE);
    // Being in the party is what brings this object back without a level record.
    player->partySlot = 0;
    player->spawnPos = ZeVec3{5.0f, 1.0f, -2.0f};
    // Put away from the spawn point, so that the return has to move it.
    player->pos = ZeVec3{9.0f, 9.0f, 9.0f};
    GameObjectKill(player, 2);
    // 19 frames are 2.375 s, still short of the 2.5 s; the next one completes them.
    Run(19);
    EXPECT_NE(player->lifeState, LIFE_ALIVE);
    Run(1);
    EXPECT_EQ(player->lifeState, LIFE_ALIVE);
    EXPECT_EQ(player->pos.x, 5.0f);
    EXPECT_EQ(player->pos.z, -2.0f);
    // Health is filled up again to the maximum of 3 that Object set.
    EXPECT_EQ(player->health, 3);
    EXPECT_EQ(player->respawnGlow, 2.5f);
    EXPECT_EQ(player->vel.y, -0.1f);
}

// Both creatures have the script-respawn flag. Alone it brings the creature back after a second,
// while together with the origin flag it leaves the creature inactive and waiting.
TEST_F(GameObjectTest, ScriptRespawnComesBackInOneSecondOrWaitsAtTheOrigin) {
    GameObject* creature = Object(GOK_CREATURE | GOK_RESPAWNABLE);
    creature->flagsA |= GOA_SCRIPT_RESPAWN;
    GameObjectKill(creature, 3);
    Run(1);
    EXPECT_EQ(creature->respawnTimer, 1.0f);
    // Eight frames use up the 1.0 s that the frame before put in the timer.
    Run(8);
    EXPECT_EQ(creature->lifeState, LIFE_ALIVE);

    GameObject* atOrigin = Object(GOK_CREATURE | GOK_RESPAWNABLE);
    atOrigin->flagsA |= GOA_SCRIPT_RESPAWN | GOA_RESPAWN_AT_ORIGIN;
    GameObjectKill(atOrigin, 3);
    Run(1);
    EXPECT_EQ(atOrigin->ai.spawnState, AISPAWN_WAITING);
    EXPECT_FALSE(atOrigin->stateFlags & GOS_ACTIVE);
}

TEST_F(GameObjectTest, AFinishedObjectLeavesItsGroupAndTheMasksOnceAndKeepsItsSlot) {
    GameObject* gone = Object();
    GameObject* other = Object();
    other->seenMask = gone->contactBits;
    static int s_removals;
    // A static keeps its value if the test is repeated in the same process, so it is zeroed here.
    s_removals = 0;
    gone->removalHook = [](GameObject*) { ++s_removals; };
    GameObjectKill(gone, 3);
    // Three frames are run because the pass meets the finished object in each of them, yet the
    // hook may run only in the first.
    Run(3);
    EXPECT_EQ(s_removals, 1);
    EXPECT_EQ(other->seenMask, 0u);
    EXPECT_TRUE(gone->stateFlags & GOS_USED);
    EXPECT_EQ(GameObjectsUsed, 2);
}

TEST_F(GameObjectTest, TheLeaderHandsOverToTheNextLivingMember) {
    AIGroup group{};
    GameObject* members[3];
    for (int i = 0; i < 3; ++i) {
        members[i] = Object();
        members[i]->ai.group = &group;
        members[i]->ai.groupSlot = uint8_t(i);
        group.members[i] = members[i];
        group.memberMask |= 1u << i;
    }
    group.subGroupSize = 4;
    // The members are also listed in the mask of a sub-group's point, so a kill has to clear the
    // bit there as well as in the group.
    group.points[0].memberMask = 0x7;
    group.leader = members[0];
    GameObjectKill(members[0], 2);
    // The kill itself hands over the lead: no frame has run, and the old leader is still dying.
    EXPECT_EQ(group.leader, members[1]);
    // 0x7 without bit 0 is 0x6.
    EXPECT_EQ(group.memberMask, 0x6u);
    EXPECT_EQ(group.points[0].memberMask, 0x6);
    group.flags |= AIGROUP_REVERSE;
    GameObjectKill(members[1], 2);
    // Also in reverse order the lead goes to member 2, because member 0 is no longer alive and is
    // passed over.
    EXPECT_EQ(group.leader, members[2]);
    GameObjectKill(members[2], 2);
    EXPECT_EQ(group.leader, nullptr);  // nobody left alive
}

TEST_F(GameObjectTest, AHolderLetsGoOfAKilledObject) {
    GameObject* held = Object();
    GameObject* holder = Object();
    holder->control.heldObject = held;
    // The holder is put into the holding action as well, so both sides of its state agree before
    // the kill.
    holder->control.action = ACTION_HOLDING;
    GameObjectKill(held, 2);
    EXPECT_EQ(holder->control.heldObject, nullptr);
}

// In a vehicle level the player's kill ends the run and sets the current mode to start again. In
// area 18 the kill of a party member without the player flag is enough to set both failure flags.
TEST_F(GameObjectTest, APlayersKillEndsTheRunInVehicleLevelsAndFailsLevelKind18) {
    GameObject* player = Object(GOK_RESPAWNABLE);
    player->stateFlags |= GOS_PLAYER;
    player->partySlot = 0;
    VehicleLevel = 1;
    WorldInfo->areaNumber = 10;
    CurrentMode = 3;
    // -1 means that no mode is asked for yet, so the 3 below must come from the kill.
    NextMode = -1;
    GameObjectKill(player, 2);
    EXPECT_EQ(RunEndCharacter, player);
    EXPECT_EQ(GameDeferredFlags, 0x67);
    EXPECT_EQ(NextMode, 3);  // no cut scene started: the mode runs again
    EXPECT_EQ(GameFailureFlags[0], 1);

    VehicleLevel = 0;
    // Cleared by hand so that the values checked below can only come from the second kill.
    GameDeferredFlags = 0;
    GameFailureFlags[0] = 0;
    WorldInfo->areaNumber = 18;
    GameObject* member = Object(GOK_RESPAWNABLE);
    member->partySlot = 2;
    GameObjectKill(member, 2);
    EXPECT_EQ(GameDeferredFlags, 0x77);
    EXPECT_EQ(GameFailureFlags[0], 1);
    EXPECT_EQ(GameFailureFlags[1], 1);
}

TEST_F(GameObjectTest, ReleaseZeroKeepsThePartyAndReleaseOneFreesEverything) {
    static int s_removals;
    s_removals = 0;
    GameObject* party = Object();
    party->partySlot = 1;
    GameObject* creature = Object(GOK_CREATURE);
    creature->removalHook = [](GameObject*) { ++s_removals; };
    // Release 0 frees what is not in the party and runs its removal hook.
    GameObjectsRelease(0);
    EXPECT_TRUE(party->stateFlags & GOS_USED);
    EXPECT_FALSE(creature->stateFlags & GOS_USED);
    EXPECT_EQ(s_removals, 1);
    // The party object sits in slot 0, so the count falls to 1 without a separate recount.
    EXPECT_EQ(GameObjectsUsed, 1);
    GameObjectsRelease(1);
    EXPECT_FALSE(party->stateFlags & GOS_USED);
    EXPECT_EQ(GameObjectsUsed, 0);
    // The creature's slot was already free, so the second release does not run its hook again.
    EXPECT_EQ(s_removals, 1);
}

TEST_F(GameObjectTest, LookUpsByTypeAndTheFallKills) {
    GameObject* dead = Object();
    dead->typeNumber = 7;
    dead->lifeState = LIFE_DEAD;
    GameObject* party = Object();
    party->typeNumber = 7;
    party->partySlot = 0;
    GameObject* plain = Object();
    plain->typeNumber = 7;
    // The search returns the first match in slot order, and with both switches at 0 a dead object
    // counts.
    EXPECT_EQ(GameObjectFindByType(7, 0, 0), dead);
    // A 1 in the second argument passes over the dead object, and a 1 in the third also passes
    // over party members.
    EXPECT_EQ(GameObjectFindByType(7, 1, 0), party);
    EXPECT_EQ(GameObjectFindByType(7, 1, 1), plain);
    EXPECT_EQ(GameObjectFindByType(8, 0, 0), nullptr);
    // Both kills leave the object dead at once, with no frame run in between.
    CharacterKill(0, plain, 1);
    EXPECT_EQ(plain->lifeState, LIFE_DEAD);
    GameObjectFallKill(party, 3, 1, 0);
    EXPECT_EQ(party->lifeState, LIFE_DEAD);
}

}  // namespace
