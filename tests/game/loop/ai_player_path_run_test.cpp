// Player 1 on the level's path network in the whole program, headless: the level path is a flat ring of
// eight nodes, player 1 starts on it at node 0, and a guard running "chase" (FollowPlayer RUN 2.0) starts
// at node 4, across the ring's empty middle. Player 1 holds a connection of the level path from its
// landing on, and the guard comes round the ring to it instead of cutting across the middle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "actors/ai/aipath.h"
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

namespace {

constexpr int kGuardType = 5;
constexpr int kNodes = 8;
constexpr float kRing = 5.0f;  // about the origin: node 0 at (0, 0, 5), node 4 at (0, 0, -5)
constexpr float kNodeRadius = 1.5f;
constexpr float kChaseRange = 2.0f;

class AIPlayerPathRun : public StoryRunTest {
protected:
    void SetUp() override {
        StoryRunTest::SetUp();
        LevelFolder level = StoryLevel("start_x=0 start_y=0.5 start_z=" + std::to_string(kRing) + "\n");
        LevelFolderAddAi(&level, AiLevel(),
                         {{"chase", AiScriptBaseOnly({{"FollowPlayer", {"RUN", std::to_string(kChaseRange)}}})}});
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
        WriteCharacterType(0, "radius=0.5\nminy=-0.5\nmaxy=1.3\n");
        WriteCharacterType(kGuardType, "radius=0.5\nminy=-0.5\nmaxy=1.3\nrun_speed=3\nwalk_speed=3\nacceleration=60\n");
    }

    static std::string AiLevel() {
        Ai2Description ai;
        Ai2Path ring = Ai2RingPath(kNodes, kRing, "ring");
        for (Ai2Node& node : ring.nodes) node.radius = kNodeRadius;
        ai.paths = {ring};
        Ai2Character chaser =
            Ai2PlacedCharacter("chaser01", "type005", "chase", ring.nodes[4].x, ring.nodes[4].z, 4);
        ai.characters = {chaser};
        return Ai2Write(ai).bytes;
    }
    static GameObject* Guard() {
        for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
            GameObject& o = GameObjectTable[i];
            if ((o.stateFlags & GOS_USED) && (o.stateFlags & GOS_ACTIVE) && o.typeNumber == kGuardType) return &o;
        }
        return nullptr;
    }

    FlowRecorder recorder;
};

float FlatDistance(const ZeVec3& a, const ZeVec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

TEST_F(AIPlayerPathRun, PlayerOneHoldsALevelPathConnectionAndTheChaserComesRoundTheRing) {
    constexpr int kFrames = 300;
    int frame = 0, playerFramesStanding = 0, playerFramesPlaced = 0;
    bool stoodBefore = false;
    float innermost = 1e9f, chaserToPlayer = -1.0f;
    const ZeVec3 centre{0.0f, 0.0f, 0.0f};
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel) return;
        ++frame;
        GameObject* player = PlayerSlots[0];
        GameObject* chaser = Guard();
        const AISysLevel* ai = WorldInfo ? WorldInfo->ai : nullptr;
        if (!player || !chaser || !ai || !ai->pathSet) return;
        // The frame's AI update runs before the characters move: it sees the ground of the frame before.
        if (stoodBefore) {
            ++playerFramesStanding;
            const AIPathPos& p = player->ai.pathRecord;
            if (p.path == ai->pathSet->levelPath && p.cnx && (p.flags & AIPOS_VALID)) ++playerFramesPlaced;
        }
        stoodBefore = player->groundContact != 0;
        innermost = std::fmin(innermost, FlatDistance(chaser->pos, centre));
        chaserToPlayer = FlatDistance(chaser->pos, player->pos);
    };
    ReportCapture reports;
    EXPECT_EQ(RunStory(kFrames), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    ASSERT_GT(frame, kFrames / 2) << reports.All();
    ASSERT_GT(playerFramesStanding, 0);
    EXPECT_EQ(playerFramesPlaced, playerFramesStanding) << "player 1 holds its connection whenever it stands";
    // The corridor's inner edge lies at the chords' middles less the node radius (3.1); running straight
    // at player 1 would pass the centre.
    EXPECT_GT(innermost, kRing * std::cos(3.14159265f / kNodes) - kNodeRadius - 0.1f);
    EXPECT_LE(chaserToPlayer, kChaseRange + 0.5f) << "the chaser reached player 1";
}

}  // namespace
