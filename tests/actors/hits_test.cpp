// Hit reactions, shattering and crates: the take-hit reaction by party slot, phase and model, the stun
// that is not restarted, the timed records, the pieces a shatter spawns (which, where, how fast, how
// many), and the crate a creature arrives in: held, landing, empty, ended before it lands.
#include <cmath>
#include <cstring>

#include "actors/hits.h"
#include "actors/parts/parts.h"
#include "actors_fixture.h"
#include "engine/core/zecarve.h"
#include "engine/core/zemath.h"
#include "engine/render/zegeom.h"
#include "game/objects/pickups.h"
#include "game/world/areainfo.h"
#include "support/capture.h"

namespace {

class Hits : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        PartsReset();
        LoadType(0, {ANIMSLOT_IDLE, ANIMSLOT_WALK, ANIMSLOT_TAKEHIT, ANIMSLOT_THRUSTERTAKEHIT});
        LoadType(2, {ANIMSLOT_IDLE, ANIMSLOT_WALK});
    }
    void TearDown() override {
        PartsReset();
        ActorsTest::TearDown();
    }
    static int LiveParts() {
        int count = 0;
        for (int i = 0; i < PART_POOL_SIZE; ++i) count += (PartPool()[i].state & PARTS_ALIVE) ? 1 : 0;
        return count;
    }
    static Part* FirstLive() {
        for (int i = 0; i < PART_POOL_SIZE; ++i)
            if (PartPool()[i].state & PARTS_ALIVE) return &PartPool()[i];
        return nullptr;
    }
};

TEST_F(Hits, TheTakeHitReactionByPartySlotPhaseAndModel) {
    const float length67 = APICharacterSlotLength(APICharacterSlotOf(0), ANIMSLOT_TAKEHIT) / 30.0f;
    const float length68 = APICharacterSlotLength(APICharacterSlotOf(0), ANIMSLOT_THRUSTERTAKEHIT) / 30.0f;
    ASSERT_GT(length67, 0.0f);
    struct Case {
        const char* name;
        int type;
        uint8_t partySlot;
        int8_t phase;
        bool boss;
        int8_t action;
        int16_t anim;
        float time;
    } cases[] = {
        {"slot 67", 0, 0xff, 0, false, ACTION_TIMED, ANIMSLOT_TAKEHIT, length67},
        {"phase 1 plays 68", 0, 0xff, 1, false, ACTION_TIMED, ANIMSLOT_THRUSTERTAKEHIT, length68},
        {"a party character", 0, 3, 0, false, 40, -1, 9.0f},
        {"no slot 67", 2, 0xff, 0, false, 40, -1, 9.0f},
        {"no slot 67, a boss", 2, 0xff, 0, true, ACTION_NONE, -1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = Make(c.type);
        ASSERT_NE(o, nullptr);
        o->partySlot = c.partySlot;
        if (c.boss) o->flagsA |= GOA_BOSS;
        o->control.action = 40;
        o->control.actionPhase = c.phase;
        o->control.actionTime = 9.0f;
        CreatureTakeHit(o);
        EXPECT_EQ(o->control.action, c.action);
        EXPECT_EQ(o->control.actionAnim, c.anim);
        EXPECT_FLOAT_EQ(o->control.actionTime, c.time);
        EXPECT_EQ(o->control.actionPhase, c.phase);  // kept over the reset
    }
}

TEST_F(Hits, AStunKeepsTheKnockAndIsNotRestarted) {
    GameObject* o = Make(0);
    o->control.knock = 0.75f;
    CreatureStun(o, 2.0f);
    EXPECT_EQ(o->control.action, ACTION_STUNNED);
    EXPECT_EQ(o->control.actionAnim, ANIMSLOT_STUNNED);
    EXPECT_FLOAT_EQ(o->control.actionTime, 2.0f);
    EXPECT_FLOAT_EQ(o->control.knock, 0.75f);
    o->control.actionTime = 0.5f;
    CreatureStun(o, 3.0f);
    EXPECT_FLOAT_EQ(o->control.actionTime, 0.5f);
}

TEST_F(Hits, ATimedRecordClearsItsMotionAtZeroAndNotJustAbove) {
    TimedRecord record{0.1f, {7, 9}};
    TimedStep(&record, 0.05f);
    EXPECT_EQ(TimedExpired(&record), 0);
    TimedStep(&record, 0.0499f);
    EXPECT_EQ(record.motion[0], 7);
    EXPECT_EQ(TimedExpired(&record), 0);
    TimedStep(&record, 0.0001f);  // 0 or just below it
    EXPECT_LE(record.timer, 0.00001f);
    TimedStep(&record, 0.00001f);
    EXPECT_EQ(record.motion[0], 0);
    EXPECT_EQ(record.motion[1], 0);
    EXPECT_EQ(TimedExpired(&record), 1);
    const TimedRecord zero{0.0f, {1, 1}};
    EXPECT_EQ(TimedExpired(&zero), 1);
}

class Shatter : public Hits {
protected:
    // Type 0's model lists its rigid object (two geometries once a copy is chained on) and its skinned
    // object: three sub-meshes, numbered 0 and 1 on the rigid object and 2 on the skinned one.
    GameObject* ThreeMeshCharacter() {
        GameObject* o = Make(0, {1, 2, 3});
        ZeMtxIdentity(&o->matrix);
        o->matrix.m[3][0] = 1.0f;
        o->matrix.m[3][1] = 2.0f;
        o->matrix.m[3][2] = 3.0f;
        const APICharacterModel* slot = APICharacterSlotOf(0);
        ZeGobj* rigid = slot->model->layers.get()[0].rigid1.get()[0].get();
        if (!rigid->geoms->next) {
            auto* second = static_cast<ZeGeom*>(ZeCarve(&top, end, sizeof(ZeGeom), 16));
            *second = *rigid->geoms.get();
            second->next = nullptr;
            rigid->geoms->next = second;
        }
        return o;
    }
};

TEST_F(Shatter, KeepAndSkipChooseTheSubMeshesAndEachPieceCopiesOneGeometry) {
    struct Case {
        int keep, skip;
        int pieces;
    } cases[] = {{-1, -1, 3}, {2, -1, 1}, {-1, 1, 2}, {1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "keep " << c.keep << " skip " << c.skip);
        PartsReset();
        GameObject* o = ThreeMeshCharacter();
        GameObjectShatter(o, c.keep, c.skip, 1);
        EXPECT_EQ(LiveParts(), c.pieces);
        for (int i = 0; i < PART_POOL_SIZE; ++i) {
            const Part& part = PartPool()[i];
            if (!(part.state & PARTS_ALIVE)) continue;
            ASSERT_NE(part.object, nullptr);
            ASSERT_NE(part.object->geoms.get(), nullptr);
            EXPECT_EQ(part.object->geoms->next.get(), nullptr);  // one geometry, no successor
            EXPECT_EQ(part.flags, 144u);
            EXPECT_EQ(part.lightRecord, &o->lightRec);
            EXPECT_EQ(part.callbacks.draw, PickupBlinkVisible);
        }
        if (c.keep == 2) {
            // The skinned object sits at the object's matrix; the kept piece flies 1.0 faster upward.
            const Part* piece = FirstLive();
            ASSERT_NE(piece, nullptr);
            EXPECT_FLOAT_EQ(piece->matrix.m[3][0], 1.0f);
            EXPECT_FLOAT_EQ(piece->matrix.m[3][2], 3.0f);
            const float speed =
                std::sqrt(piece->velocity.x * piece->velocity.x + std::pow(piece->velocity.y - 1.0f, 2.0f) +
                          piece->velocity.z * piece->velocity.z);
            EXPECT_NEAR(speed, 1.0f, 1e-4f);  // the unit velocity turned, then y + 1.0
        }
    }
    // Type 94 does not shatter; long-lived pieces take the other flags.
    PartsReset();
    GameObject* o = ThreeMeshCharacter();
    o->typeNumber = 94;
    GameObjectShatter(o, -1, -1, 0);
    EXPECT_EQ(LiveParts(), 0);
    o->typeNumber = 0;
    GameObjectShatter(o, 0, -1, 0);
    ASSERT_NE(FirstLive(), nullptr);
    EXPECT_EQ(FirstLive()->flags, 1152u);
}

TEST_F(Shatter, InLevelKindThreeThePiecesRiseAtFourToEightWithAFixedSeed) {
    WorldInfo->areaNumber = 3;
    GameObject* o = ThreeMeshCharacter();
    GameRandReset();
    GameObjectShatter(o, -1, -1, 1);
    ASSERT_EQ(LiveParts(), 3);
    // Replayed from the same seed: each piece's speed is 4 + 4 r of its first draw.
    GameRandReset();
    for (int i = 0; i < PART_POOL_SIZE; ++i) {
        const Part& part = PartPool()[i];
        if (!(part.state & PARTS_ALIVE)) continue;
        const float expected = 4.0f + 4.0f * float(GameRand()) / 65536.0f;
        GameRand();  // the tilt
        GameRand();  // the turn
        const ZeVec3& v = part.velocity;
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), expected, 1e-4f);
        EXPECT_GT(v.y, expected * std::cos(3.14159265f / 4.0f) - 1e-4f);  // tilted at most 45 degrees
    }
    WorldInfo->areaNumber = -1;
}

TEST_F(Shatter, TheThirtySecondPieceFliesAndTheThirtyThirdIsReportedAndLeftOut) {
    GameObject* o = ThreeMeshCharacter();
    for (int i = 0; i < 10; ++i) GameObjectShatter(o, -1, -1, 1);  // 30 pieces
    EXPECT_EQ(LiveParts(), 30);
    ReportCapture capture;
    GameObjectShatter(o, -1, -1, 1);  // 31, 32, and a 33rd
    EXPECT_EQ(LiveParts(), 32);
    EXPECT_EQ(capture.Count("GameObjectShatter"), 1);
    // Pieces that end give their objects back.
    PartsReset();
    GameObjectShatter(o, -1, -1, 1);
    EXPECT_EQ(LiveParts(), 3);
}

class Crates : public Hits {
protected:
    void SetUp() override {
        Hits::SetUp();
        Ground({{TerFloor(-10, -10, 10, 10, 0.0f)}});
    }
    // Frames of the part system until the crate lands or the limit.
    int FramesToLanding(GameObject* creature, int limit = 600) {
        int frames = 0;
        while (!(creature->stateFlags & GOS_ACTIVE) && frames < limit) {
            PartUpdate(DT);
            ++frames;
        }
        return frames;
    }
};

TEST_F(Crates, ACreatureComesInACrateThatLandsAndSetsItFreeWhereItLanded) {
    GameObject* creature = Make(0, {2, 0.5f, 1});
    creature->kindFlags |= GOK_BADDIE;
    CrateDrop(creature, 3.0f, 0.0f);
    EXPECT_FALSE(creature->stateFlags & GOS_ACTIVE);
    Part* crate = FirstLive();
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->carried, creature);
    EXPECT_FLOAT_EQ(crate->matrix.m[3][1], 3.5f);
    EXPECT_EQ(CratesFallingWithBaddies(), 1);
    const int frames = FramesToLanding(creature);
    EXPECT_GT(frames, 30);  // about a second's fall from 3.5
    EXPECT_LT(frames, 120);
    EXPECT_TRUE(creature->stateFlags & GOS_ACTIVE);
    EXPECT_EQ(creature->ai.spawnState, AISPAWN_IN_PLAY);
    EXPECT_NEAR(creature->pos.x, 2.0f, 0.01f);
    EXPECT_NEAR(creature->pos.z, 1.0f, 0.01f);
    EXPECT_EQ(LiveParts(), 0);
    EXPECT_EQ(CratesFallingWithBaddies(), 0);
    // A second landing of the same crate does nothing.
    creature->stateFlags &= ~GOS_ACTIVE;
    CrateLandCallback(crate);
    EXPECT_FALSE(creature->stateFlags & GOS_ACTIVE);
}

TEST_F(Crates, ADelayedCrateHangsHiddenUntilItsAgeReachesTheDelay) {
    GameObject* creature = Make(0, {0, 0.5f, 0});
    CrateDrop(creature, 3.0f, 0.5f);
    Part* crate = FirstLive();
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(crate->flags & PARTF_DISABLE_DRAW);
    for (int f = 0; f < 25; ++f) PartUpdate(DT);
    EXPECT_FLOAT_EQ(crate->matrix.m[3][1], 3.5f);  // held at 25 frames
    EXPECT_TRUE(crate->flags & PARTF_DISABLE_DRAW);
    for (int f = 0; f < 10; ++f) PartUpdate(DT);
    EXPECT_FALSE(crate->flags & PARTF_DISABLE_DRAW);
    EXPECT_LT(crate->matrix.m[3][1], 3.5f);
    EXPECT_GT(FramesToLanding(creature), 0);
    EXPECT_TRUE(creature->stateFlags & GOS_ACTIVE);
}

TEST_F(Crates, AnEmptyCrateLandsSilentlyAndACrateEndedEarlyFreesItsCreature) {
    // Empty: nothing happens.
    Part empty{};
    CrateLandCallback(&empty);
    CrateLandCallback(nullptr);
    // Ended before it lands (killed, or its slot taken): the creature is free where it stands.
    GameObject* creature = Make(0, {4, 0.5f, 0});
    CrateDrop(creature, 3.0f, 0.0f);
    Part* crate = FirstLive();
    ASSERT_NE(crate, nullptr);
    PartKill(crate, 0);
    EXPECT_TRUE(creature->stateFlags & GOS_ACTIVE);
    EXPECT_EQ(creature->ai.spawnState, AISPAWN_IN_PLAY);
    EXPECT_NEAR(creature->pos.x, 4.0f, 0.01f);
    creature->stateFlags &= ~GOS_ACTIVE;
    PartsReset();
    EXPECT_FALSE(creature->stateFlags & GOS_ACTIVE);  // its crate is gone: nothing more
    CrateDrop(creature, 3.0f, 0.0f);
    PartsReset();  // every part ends (a level's end)
    EXPECT_TRUE(creature->stateFlags & GOS_ACTIVE);
}

}  // namespace
