// Zip-ups and hatches in the whole program, headless, over data folders the writers made: the party
// leader, of a zip-up type, stands at a zip-up's first point and presses SPECIAL by the pads script; it
// rides to the third point over a raised deck and lands on it. A patrol whose path climbs to the deck by a
// hatch connection waits at the hatch, is lifted through it and walks on along the deck.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "actors/ai/aisys.h"
#include "actors/gameobject.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/level_folder.h"
#include "support/level_text.h"
#include "support/scene_files.h"
#include "support/terrain_file.h"

namespace {

constexpr float kDeckY = 2.0f;   // the deck's floor
constexpr float kDeckZ = 2.0f;   // the deck runs from here on along z
constexpr int kPatrolType = 5;

class ZipUpsRun : public StoryRunTest {
protected:
    // The ground up to the deck's edge and the deck beyond it.
    static std::string GroundAndDeck() {
        return TerFileBuilder()
            .Piece(0, {0, 0, 0}, {{TerFloor(-20, -20, 20, kDeckZ, 0.0f), TerFloor(-20, kDeckZ, 20, 20, kDeckY)}})
            .Build();
    }

    FlowRecorder recorder;
    ReportCapture reports;
};

TEST_F(ZipUpsRun, TheLeaderRidesAZipUpOntoTheDeckAndLands) {
    LevelTextDesc text;
    text.head = "start_x=1 start_y=0.5 start_z=-5\n";
    text.blocks = {{"zipup", {{"spline=", Quoted("zip01")}}}};
    LevelFolder level = StoryLevel(WriteLevelText(text).text);
    FixtureScene scene = FixtureSampleScene();
    // From the start up over the deck's edge to 1.5 above the deck.
    scene.splines.push_back({"zip01", {1.0f, 0.3f, -5.0f, 1.0f, 2.0f, 0.0f, 1.0f, 3.5f, 4.0f}});
    level.scene = WriteGsc(scene).bytes;
    level.terrain = GroundAndDeck();
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    WriteCharacterType(0, std::string(kStoryBody) + "zipup\n");
    int frame = 0, rideStart = -1, rideEnd = -1;
    float highest = 0.0f;
    ZeVec3 end{};
    bool standing = false;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel || !PlayerSlots[0]) return;
        ++frame;
        const GameObject* player = PlayerSlots[0];
        const bool riding = player->controlPtr->action == ACTION_BIG_JUMP;
        if (riding && rideStart < 0) rideStart = frame;
        if (!riding && rideStart > 0 && rideEnd < 0) rideEnd = frame;
        highest = std::max(highest, player->pos.y);
        end = player->pos;
        standing = player->groundContact & 1;
    };
    // SPECIAL (U, the circle of player 1's keyboard map) for two frames.
    EXPECT_EQ(RunStory(240, "40 key 22 down\n42 key 22 up\n"), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    ASSERT_GT(rideStart, 0) << "the press at the first point started no ride";
    ASSERT_GT(rideEnd, rideStart) << "the ride never landed";
    EXPECT_GT(highest, 3.0f) << "it rode up to the third point";
    EXPECT_NEAR(end.z, 4.0f, 0.3f);
    EXPECT_NEAR(end.y - 0.5f, kDeckY, 0.05f) << "its feet stand on the deck";
    EXPECT_TRUE(standing);
}

TEST_F(ZipUpsRun, APressAwayFromTheFirstPointOrWithoutGroundBelowTheEndRidesNowhere) {
    struct Case {
        const char* start;
        float endY;
    };
    // Two away from the first point; at it, but the end lies 6 above the deck.
    const Case cases[] = {{"start_x=3 start_y=0.5 start_z=-5\n", 3.5f}, {"start_x=1 start_y=0.5 start_z=-5\n", 8.5f}};
    for (const Case& c : cases) {
        LevelTextDesc text;
        text.head = c.start;
        text.blocks = {{"zipup", {{"spline=", Quoted("zip01")}}}};
        LevelFolder level = StoryLevel(WriteLevelText(text).text);
        FixtureScene scene = FixtureSampleScene();
        scene.splines.push_back({"zip01", {1.0f, 0.3f, -5.0f, 1.0f, 2.0f, 0.0f, 1.0f, c.endY, 4.0f}});
        level.scene = WriteGsc(scene).bytes;
        level.terrain = GroundAndDeck();
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
        WriteCharacterType(0, std::string(kStoryBody) + "zipup\n");
        bool rode = false;
        recorder.onStep = [&](const std::string& step, int) {
            if (step == "CharacterSwap" && CurrentLevel == kStoryLevel && PlayerSlots[0])
                rode = rode || PlayerSlots[0]->controlPtr->action == ACTION_BIG_JUMP;
        };
        EXPECT_EQ(RunStory(90, "40 key 22 down\n42 key 22 up\n"), 0);
        EXPECT_FALSE(rode) << c.start << " end " << c.endY;
    }
}

// The patrol's path: nodes 0 and 1 on the ground, node 1 just before the deck's edge, node 2 on the deck,
// reached from node 1 by a hatch connection, node 3 further along the deck.
TEST_F(ZipUpsRun, APatrolWaitsAtTheHatchIsLiftedThroughAndWalksOnAlongTheDeck) {
    LevelFolder level = StoryLevel("start_x=-8 start_y=0.5 start_z=-8\n");
    level.terrain = GroundAndDeck();
    Ai2Description ai;
    Ai2Path path = Ai2LinePath(4, "climb");
    const float nodes[4][3] = {{4.0f, 0.0f, -3.0f}, {4.0f, 0.0f, 1.0f}, {4.0f, kDeckY, 3.5f}, {4.0f, kDeckY, 7.0f}};
    for (int i = 0; i < 4; ++i) {
        path.nodes[i].x = nodes[i][0], path.nodes[i].y = nodes[i][1], path.nodes[i].z = nodes[i][2];
        path.nodes[i].radius = 0.6f;
        path.nodes[i].low = nodes[i][1] - 1.0f, path.nodes[i].high = nodes[i][1] + 2.0f;  // absolute heights
    }
    for (int i = 0; i < 3; ++i) path.cnxs[i].travel = path.cnxs[i].span = std::fabs(nodes[i + 1][2] - nodes[i][2]);
    path.cnxs[1].flags[0] = int32_t(AICNX_HATCH);
    ai.paths = {path};
    ai.characters = {Ai2PlacedCharacter("patrol01", "type005", "patrol", nodes[0][0], nodes[0][2])};
    LevelFolderAddAi(&level, Ai2Write(ai).bytes, {{"patrol", AiScriptBaseOnly({{"FollowPath", {"WALK"}}})}});
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    WriteCharacterType(0, kStoryBody);
    WriteCharacterType(kPatrolType, std::string(kStoryBody) + "acceleration=30\n");
    int frame = 0, liftStart = -1, liftEnd = -1;
    float liftX = 0.0f, liftZ = 0.0f, farthestZ = -100.0f, footOnDeck = -1.0f;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel) return;
        ++frame;
        const GameObject* guard = FirstOfType(kPatrolType);
        if (!guard || !guard->controlPtr) return;
        const bool lifting = guard->controlPtr->action == ACTION_HATCH;
        if (lifting && liftStart < 0) {
            liftStart = frame;
            liftX = guard->pos.x, liftZ = guard->pos.z;
        }
        if (!lifting && liftStart > 0 && liftEnd < 0) liftEnd = frame;
        if (guard->pos.z > farthestZ && (guard->groundContact & 1)) {
            farthestZ = guard->pos.z;
            footOnDeck = guard->lowPoint;
        }
    };
    EXPECT_EQ(RunStory(900), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    ASSERT_GT(liftStart, 0) << "the patrol never entered the hatch's lift";
    EXPECT_NEAR(liftX, nodes[1][0], 0.2f) << "the lift starts at the node behind the hatch";
    EXPECT_NEAR(liftZ, nodes[1][2], 0.2f);
    ASSERT_GT(liftEnd, liftStart);
    // The lift at 2.0 a second takes the feet from the ground to above the node ahead: about a second.
    EXPECT_NEAR((liftEnd - liftStart) / 60.0f, 1.0f, 0.2f);
    EXPECT_GT(farthestZ, nodes[2][2]) << "it walked on along the deck";
    EXPECT_NEAR(footOnDeck, kDeckY, 0.05f);
}

}  // namespace
