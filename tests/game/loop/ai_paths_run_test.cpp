// Two guards on a level's path network in the whole program, headless, over a data folder the writers
// made: the path "walk" is a ring of six nodes whose first connection jumps up a step of 0.4 and whose
// last passes a level node; the guard running "patrol" (FollowPath WALK) goes round it node by node, the
// one running "chase" (FollowPlayer RUN 2.0) comes to player 1 and stands at its range, and the two keep
// apart.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/ai/aipath.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/level_folder.h"
#include "support/terrain_file.h"

namespace {

constexpr int kGuardType = 5;
constexpr int kNodes = 6;
constexpr float kRing = 5.0f;  // the ring's radius about (0, 0, kRing): node 3 at the origin
constexpr float kNodeRadius = 1.5f;
constexpr float kStepX = 2.2f;  // the ground beyond is 0.4 higher: nodes 1 and 2 stand on it
constexpr float kStep = 0.4f;
constexpr float kChaseRange = 2.0f;
const ZeVec3 kPlayerStart = {0.0f, 0.5f, -4.0f};

class AIPathsRun : public StoryRunTest {
protected:
    void SetUp() override {
        StoryRunTest::SetUp();
        LevelFolder level =
            StoryLevel("start_x=" + std::to_string(kPlayerStart.x) + " start_y=" + std::to_string(kPlayerStart.y) +
                       " start_z=" + std::to_string(kPlayerStart.z) + "\n");
        level.terrain =
            TerFileBuilder()
                .Piece(0, {0.0f, 0.0f, 0.0f},
                       {{TerFloor(-20.0f, -20.0f, kStepX, 20.0f, 0.0f), TerFloor(kStepX, -20.0f, 20.0f, 20.0f, kStep),
                         TerQuad({kStepX, 0, -20}, {kStepX, 0, 20}, {kStepX, kStep, 20}, {kStepX, kStep, -20})}})
                .Build();
        LevelFolderAddAi(&level, AiLevel(),
                         {{"patrol", AiScriptBaseOnly({{"FollowPath", {"WALK"}}})},
                          {"chase", AiScriptBaseOnly({{"FollowPlayer", {"RUN", "2.0"}}})}});
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
        WriteCharacterType(0, "radius=0.5\nminy=-0.5\nmaxy=1.3\n");
        WriteCharacterType(kGuardType, "radius=0.5\nminy=-0.5\nmaxy=1.3\nrun_speed=3\nwalk_speed=3\nacceleration=60\n");
    }

    static ZeVec3 NodeAt(int i) {
        const float angle = 2.0f * 3.14159265f * float(i) / float(kNodes);
        return {kRing * std::sin(angle), 0.0f, kRing + kRing * std::cos(angle)};
    }
    // The ring about (0, 0, 5); connection 0 (node 0 to node 1) jumps up the step, a level node stands
    // on connection 5's middle. The patrol starts on connection 0, the chaser on connection 4.
    static std::string AiLevel() {
        Ai2Description ai;
        Ai2Path walk = Ai2RingPath(kNodes, kRing, "walk");
        for (int i = 0; i < kNodes; ++i) {
            Ai2Node& node = walk.nodes[i];
            const ZeVec3 at = NodeAt(i);
            node.x = at.x, node.z = at.z;
            node.y = at.x > kStepX ? kStep : 0.0f;
            node.radius = kNodeRadius;
        }
        walk.cnxs[0].flags[0] = int32_t(AICNX_JUMP);
        ai.paths = {walk};
        const ZeVec3 n5 = NodeAt(5), n0 = NodeAt(0);
        Ai2LevelNode post;
        post.x = (n5.x + n0.x) * 0.5f, post.z = (n5.z + n0.z) * 0.5f;
        post.radius = 0.5f;
        post.low = -1.0f, post.high = 2.0f;
        ai.levelNodes = {post};
        Ai2Character patrol = Ai2PlacedCharacter("patrol01", "type005", "patrol", n0.x, n0.z);
        const ZeVec3 n4 = NodeAt(4);
        Ai2Character chaser = Ai2PlacedCharacter("chaser01", "type005", "chase", n4.x, n4.z, 4);
        ai.characters = {patrol, chaser};
        return Ai2Write(ai).bytes;
    }
    // The guard placed from the level's character entry of that name.
    static GameObject* Guard(const char* name) {
        for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
            GameObject& o = GameObjectTable[i];
            if (!(o.stateFlags & GOS_USED) || o.typeNumber != kGuardType || !o.aiPtr) continue;
            const AISysLevel* level = WorldInfo ? WorldInfo->ai : nullptr;
            const int index = o.ai.levelCharacterIndex;
            if (level && index < level->levelCharacterCount && std::string(level->levelCharacters[index].name) == name)
                return &o;
        }
        return nullptr;
    }

    FlowRecorder recorder;
};

float ApartXZ(const GameObject* a, const GameObject* b) {
    const float dx = a->pos.x - b->pos.x, dz = a->pos.z - b->pos.z;
    return std::sqrt(dx * dx + dz * dz);
}

TEST_F(AIPathsRun, ThePatrolGoesRoundTheRingTheChaserStandsAtItsRangeAndTheyKeepApart) {
    constexpr int kFrames = 900;
    int frame = 0;
    std::vector<int> ahead;  // the patrol's node ahead, each change
    float closest = 1e9f, limit = 0.0f, chaserToPlayer = -1.0f;
    int jumpPresses = 0;
    float highestFoot = -1e9f;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel) return;
        ++frame;
        GameObject* patrol = Guard("patrol01");
        GameObject* chaser = Guard("chaser01");
        GameObject* player = PlayerSlots[0];
        if (!patrol || !chaser || !player) return;
        // No type's content grants the jump connections yet: the patrol is given them.
        patrol->ai.allowedCnxFlags |= AICNX_JUMP;
        const AIPathPos& p = patrol->ai.pathRecord;
        if (p.cnx) {
            const int node = p.direction ? p.cnx->a : p.cnx->b;
            if (ahead.empty() || ahead.back() != node) ahead.push_back(node);
        }
        if (patrol->control.pad && (patrol->control.pad->pressed & PAD_JUMP)) ++jumpPresses;
        if (patrol->groundContact & 1) highestFoot = std::fmax(highestFoot, patrol->lowPoint);
        if (frame > 60) {
            closest = std::fmin(closest, ApartXZ(patrol, chaser));
            limit = 0.9f * (patrol->ai.moveRadius + chaser->ai.moveRadius);
        }
        chaserToPlayer = ApartXZ(chaser, player);
    };
    ReportCapture reports;
    EXPECT_EQ(RunStory(kFrames), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    ASSERT_GT(frame, kFrames / 2) << reports.All();
    ASSERT_GE(ahead.size(), size_t(kNodes + 1)) << "the patrol keeps going round";
    for (size_t i = 1; i < ahead.size(); ++i) EXPECT_EQ(ahead[i], (ahead[i - 1] + 1) % kNodes) << i;
    EXPECT_GE(jumpPresses, 1);
    EXPECT_NEAR(highestFoot, kStep, 0.05f) << "the patrol stood on the step";
    // Player 1 stands off the ring: the chaser comes to it and stops on the first frame inside its range,
    // at most a frame's run (0.05) in, its type stopping within that frame.
    EXPECT_GE(chaserToPlayer, kChaseRange - 0.1f);
    EXPECT_LE(chaserToPlayer, kChaseRange + 0.5f);
    EXPECT_GE(closest, limit);
}

}  // namespace
