// The sample world's story level fights, played headless: the patrolling guard walks its ring path, the
// chasing guard's script follows player 1 into and out of the hall, and the level's
// script reacts to the hall in order. Checked on the game's own records as the frames go by.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/ai/aicharacter.h"
#include "actors/ai/aisys.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "actors/parts/parts.h"
#include "engine/core/zemath.h"
#include "engine/pc/zesound.h"
#include "frontend/audio/audio.h"
#include "game/camera/gamecamera.h"
#include "game/objects/obstacle.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "platform/input/input_null.h"
#include "sample_counts.h"
#include "sample_run.h"
#include "sampleworld/layout.h"
#include "support/flowrecorder.h"

namespace {

constexpr int PATROL = 0, CHASER = 3, WEAK = 4;  // the level's placements
constexpr int LEVEL_SCRIPT = -1;

class SampleWorldFights : public SampleWorldGame {};

float DistXZ(const ZeVec3& a, const ZeVec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The ring node whose radius the point is inside (horizontally), -1 for none.
int RingNodeAt(const ZeVec3& p) {
    const Story& s = STORY;
    for (int i = 0; i < s.ringNodes; ++i) {
        const double angle = 2.0 * 3.14159265358979 * i / s.ringNodes;
        const float x = s.ringCentre.x + float(s.ringRadius * std::sin(angle));
        const float z = s.ringCentre.z + float(s.ringRadius * std::cos(angle));
        if ((p.x - x) * (p.x - x) + (p.z - z) * (p.z - z) < 1.0f) return i;
    }
    return -1;
}

// The patrol goes round its ring node by node, and takes the ring's first connection, the high jump up
// to node 1 on the step: its jump steering makes for node 1 and it stands on the step's top.
// The creatures of the story level's type that a script made (no placement, no party slot), in play
// within 3 of the point.
int MadeNear(const ZeVec3& at) {
    int made = 0;
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        const GameObject& o = GameObjectTable[i];
        if (!(o.stateFlags & GOS_USED) || !(o.stateFlags & GOS_ACTIVE) || o.ai.levelCharacterIndex != 0xff ||
            o.partySlot != 0xff || o.typeNumber != STORY.creatureType)
            continue;
        made += DistXZ(o.pos, at) < 3.0f;
    }
    return made;
}

// The live debris particles born within 0.5 of the point.
int ParticlesBornNear(const ZeVec3& at) {
    int live = 0;
    for (int i = 0; DebrisSys.emitters && i < DebrisSys.emitterCount; ++i) {
        const DebrisEmitter& e = DebrisSys.emitters[i];
        const DebrisType* type = e.type ? DebrisTypeGet(e.type) : nullptr;
        for (int b = 0; type && b < e.blockCount; ++b) {
            const DebrisParticle* slots = e.blocks[b]->Slots();
            for (int k = 0; k < e.blocks[b]->slotCount; ++k) {
                const DebrisParticle& p = slots[k];
                const ZeVec3 d = {p.position.x - at.x, p.position.y - at.y, p.position.z - at.z};
                if (d.x * d.x + d.y * d.y + d.z * d.z < 0.25f) live += SampleParticleLive(p, type);
            }
        }
    }
    return live;
}

TEST_F(SampleWorldFights, ThePatrolWalksALapOfItsRingJumpingUpTheStep) {
    const Story& s = STORY;
    std::vector<int> visited;  // ring nodes in the order the guard reached them
    int jumpFrames = 0;        // frames the jump steering steered it onto node 1 along connection 0
    float highestFoot = -1.0f;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame" || CurrentLevel != kStoryLevel) return;
        GameObject* guard = Placed(PATROL);
        if (!guard || !(guard->stateFlags & GOS_ACTIVE)) return;
        const int node = RingNodeAt(guard->pos);
        if (node >= 0 && (visited.empty() || visited.back() != node)) visited.push_back(node);
        const AIPathCnx* cnx = guard->ai.pathRecord.cnx;
        const AIPathNode* target = guard->ai.jumpNode;
        if (cnx && cnx->a == 0 && cnx->b == 1 && target && RingNodeAt(target->pos) == 1 &&
            (guard->aiSteered & GOSTEER_JUMP))
            ++jumpFrames;
        if (guard->groundContact & 1) highestFoot = std::fmax(highestFoot, guard->lowPoint);
    };
    ReportCapture capture;
    EXPECT_EQ(Run(900, ""), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_FALSE(capture.Has("ZEWARNING")) << capture.All();
    std::string order;
    for (int node : visited) order += std::to_string(node) + " ";
    // At least a lap, from the first node round all six in ring order (either way) and back to it, and
    // never a turn back (past the level node, say).
    ASSERT_GE(visited.size(), size_t(s.ringNodes + 1)) << order;
    const int way = (visited[1] - visited[0] + s.ringNodes) % s.ringNodes;
    ASSERT_TRUE(way == 1 || way == s.ringNodes - 1) << order;
    for (size_t i = 1; i < visited.size(); ++i)
        EXPECT_EQ(visited[i], (visited[i - 1] + way) % s.ringNodes) << order;
    EXPECT_GT(jumpFrames, 0) << "the patrol never jumped for node 1";
    EXPECT_NEAR(highestFoot, s.stepHeight, 0.05f) << "the patrol never stood on the step";
}

// Player 1 walks right into the hall, stays, and walks back out: the chasing guard is alerted, chases,
// attacks, and goes back to waiting once the player has left. The level's script reacts to the hall once:
// the locked door opens, two creatures appear at "spawn01" and a burst goes off there, then the camera
// cuts to "camspot" for two seconds.
TEST_F(SampleWorldFights, TheChaserFollowsThePlayerThroughTheHallAndTheLevelScriptReacts) {
    const Story& s = STORY;
    const char* pads =
        "30 key 0x20 down\n"  // D: right, into the hall
        "240 key 0x20 up\n"
        "420 key 0x1E down\n"  // A: left, out of it
        "660 key 0x1E up\n";
    struct Entered {
        std::string state;
        int frame;
        bool playerInHall;
    };
    std::vector<Entered> chaser, level;
    int chaserIndex = -1, frame = 0, doorOpened = -1, cutFrames = 0, cutNearSpot = 0;
    int created = -1, exploded = -1;  // the first frames the script's creatures and its burst were seen
    bool inHall = false;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (CurrentLevel != kStoryLevel) return;
        if (step == "Frame") {
            frame = value;
            if (GameObject* guard = Placed(CHASER)) chaserIndex = guard->index;
            if (const GameObject* p = PlayerSlots[0])
                inHall = p->pos.x > s.hallArea[0] && p->pos.x < s.hallArea[3] && p->pos.z > s.hallArea[2] &&
                         p->pos.z < s.hallArea[5];
            const LevelObject* door = WorldInfo ? FindLevelObject(WorldInfo, "door02") : nullptr;
            if (doorOpened < 0 && door && (door->flags & LOF_FINISHED)) doorOpened = frame;
            if (created < 0 && MadeNear(s.spawn01) >= 2) created = frame;
            if (exploded < 0 && ParticlesBornNear({s.spawn01.x, s.spawn01.y + 0.5f, s.spawn01.z}) > 0) exploded = frame;
            if (!level.empty() && level.back().state == "Cut") {
                ++cutFrames;
                const ZeVec3 d = {GameCamera->eye.x - s.camspot.x, GameCamera->eye.y - s.camspot.y,
                                  GameCamera->eye.z - s.camspot.z};
                if (GameCamera->mode == CAMERA_MODE_CUT && d.x * d.x + d.y * d.y + d.z * d.z < 0.25f) ++cutNearSpot;
            }
            return;
        }
        if (value == LEVEL_SCRIPT && (step == "Hall" || step == "Cut" || step == "Done"))
            level.push_back({step, frame, inHall});
        if (value >= 0 && value == chaserIndex && (chaser.empty() || chaser.back().state != step))
            chaser.push_back({step, frame, inHall});
    };
    ReportCapture capture;
    EXPECT_EQ(Run(720, pads), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_FALSE(capture.Has("ZEWARNING")) << capture.All();

    std::string states;
    for (const Entered& e : chaser) states += e.state + "@" + std::to_string(e.frame) + " ";
    ASSERT_GE(chaser.size(), 5u) << states;
    EXPECT_EQ(chaser[0].state, "Base") << states;
    EXPECT_EQ(chaser[1].state, "Alert") << states;
    EXPECT_TRUE(chaser[1].playerInHall) << states;
    EXPECT_EQ(chaser[2].state, "Chase") << states;
    EXPECT_EQ(chaser[3].state, "Attack") << states;
    EXPECT_EQ(chaser.back().state, "Base") << states;
    EXPECT_FALSE(chaser.back().playerInHall) << states;
    for (size_t i = 1; i + 1 < chaser.size(); ++i) EXPECT_NE(chaser[i].state, "Base") << states;

    std::string reactions;
    for (const Entered& e : level) reactions += e.state + "@" + std::to_string(e.frame) + " ";
    ASSERT_EQ(level.size(), 3u) << reactions;
    EXPECT_EQ(level[0].state, "Hall");
    EXPECT_TRUE(level[0].playerInHall);
    EXPECT_EQ(level[1].state, "Cut");
    EXPECT_EQ(level[2].state, "Done");
    // The hall's reactions come in the script's order: the door, the two creatures, the burst, the cut.
    EXPECT_GE(doorOpened, level[0].frame) << reactions;
    EXPECT_GE(created, doorOpened) << reactions;
    EXPECT_GE(exploded, created) << reactions;
    EXPECT_LT(exploded, level[1].frame) << reactions;
    // The cut blends to the spot and holds it for most of its two seconds.
    EXPECT_GT(cutNearSpot, cutFrames / 2) << cutNearSpot << " of " << cutFrames;
}


// With a party of the bladed type, player 1's attack presses draw the blade and play the three-hit combo
// on the weak baddie set in front of it: its four points go in three hits, it dies with its cry, and a
// crate brings it back where it was placed.
class SampleWorldCombo : public SampleWorldGame {
protected:
    void SetUp() override {
        SampleWorldGame::SetUp();
        for (uint8_t& type : PlayerStatusArrays.type) type = 0xff;
        AreaTable[0].characters = bladedParty;
    }
    void TearDown() override {
        PlatInputNullKeySet(kActionKey, 0);
        AreaTable[0].characters = savedCharacters;
        SampleWorldGame::TearDown();
    }

    static constexpr int kActionKey = 37;  // K: the attack button of player 1's keyboard map
    const uint8_t bladedParty[2] = {uint8_t(STORY.bladedType), 255};
    const uint8_t* savedCharacters = AreaTable[0].characters;
};

TEST_F(SampleWorldCombo, ThreeAttackPressesKillTheWeakBaddieWhoComesBackInACrate) {
    constexpr int kPlaceFrame = 20, kDrawFrame = 30;
    constexpr int kLatePress = 64;  // frames after a hit's start: late in its clip, within its window
    constexpr int kWait = 6;        // frames from the blade out to the first hit's press
    int frame = 0, pressAt = -1, releaseAt = -1, weaponOutAt = -1, diedAt = -1, startHealth = -1;
    int criedAt = -1, waitingAt = -1, cratedAt = -1, backAt = -1, backHealth = -1, returns = -1;
    bool backAtPlacement = false;
    std::vector<int> hitSlots;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel) return;
        ++frame;
        GameObject* player = PlayerSlots[0];
        GameObject* weak = Placed(WEAK);
        if (!player || !player->controlPtr || !weak) return;
        const CharacterControl& control = *player->controlPtr;
        if (frame == kPlaceFrame) {
            // 1.5 ahead of the player: within both radii and the blade's reach.
            weak->pos = ZeVec3{player->pos.x + 1.5f * ZeSin(player->yaw), player->pos.y,
                               player->pos.z + 1.5f * ZeCos(player->yaw)};
            weak->lastPos = weak->pos;
            GameObjectPlace(weak);
            startHealth = weak->health;
        }
        if (frame == kDrawFrame) pressAt = frame;
        if (control.weaponOut && weaponOutAt < 0) {
            weaponOutAt = frame;
            pressAt = frame + kWait;
        }
        if (control.action == ACTION_MELEE && (hitSlots.empty() || hitSlots.back() != control.attackSlot)) {
            hitSlots.push_back(control.attackSlot);
            if (hitSlots.size() < 3) pressAt = frame + kLatePress;
        }
        if (diedAt < 0 && weak->lifeState != LIFE_ALIVE) diedAt = frame;
        // The kill's cry: a voice of the death sound's file row, not heard before the kill.
        const int sample = SfxFindByName(STORY.creatureDieSound);
        const int row = sample < 0 ? -1 : int(AudioSampleTable[sample].flags & SFX_FILE_MASK);
        for (const ZeSoundVoice& voice : ZeSoundDevice.voices)
            if (voice.buffer && voice.sample == row && criedAt < 0) criedAt = frame;
        // The kill is kept for the baddie's return, which comes in a crate and sets it down alive where
        // it was placed.
        if (diedAt >= 0 && waitingAt < 0 && weak->ai.spawnState == AISPAWN_WAITING) waitingAt = frame;
        bool inCrate = false;
        for (int i = 0; i < PART_POOL_SIZE; ++i)
            inCrate |= (PartPool()[i].state & PARTS_ALIVE) && PartPool()[i].carried == weak;
        if (inCrate && cratedAt < 0) cratedAt = frame;
        if (cratedAt >= 0 && backAt < 0 && !inCrate && (weak->stateFlags & GOS_ACTIVE) &&
            weak->lifeState == LIFE_ALIVE) {
            backAt = frame;
            backAtPlacement = DistXZ(weak->pos, STORY.weak01) < 0.5f;
            backHealth = weak->health;
            returns = weak->respawnCount;
        }
        if (frame == pressAt) {
            PlatInputNullKeySet(kActionKey, 1);
            releaseAt = frame + 2;
        }
        if (frame == releaseAt) PlatInputNullKeySet(kActionKey, 0);
    };
    ReportCapture capture;
    EXPECT_EQ(Run(720, ""), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_EQ(startHealth, STORY.weakHitPoints) << "the weak script sets its hit points";
    ASSERT_GT(weaponOutAt, kDrawFrame) << "the first press draws the blade";
    ASSERT_EQ(hitSlots.size(), 3u);
    EXPECT_EQ(hitSlots, (std::vector<int>{59, 61, 65}));
    ASSERT_GT(diedAt, 0) << "the combo left the weak baddie alive";
    EXPECT_EQ(criedAt, diedAt) << "the death sound did not start with the kill";
    EXPECT_GT(waitingAt, diedAt) << "the kill did not set the baddie waiting to come back";
    EXPECT_GT(cratedAt, waitingAt) << "no crate brought the baddie back";
    ASSERT_GT(backAt, cratedAt) << "the crate never set the baddie down";
    EXPECT_TRUE(backAtPlacement);
    EXPECT_EQ(backHealth, STORY.weakHitPoints);
    EXPECT_EQ(returns, 1);
}

}  // namespace
