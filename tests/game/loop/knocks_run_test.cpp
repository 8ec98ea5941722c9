// Knock-backs in the whole program, headless, over data folders the writers made: the party leader walks
// by the pads script from its start onto a band of hurting ground round it and is bounced and knocked
// back; a bladed player holding a grabbed character lets go of it after the hold and throws it onto the
// floor beyond.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "actors/creature.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "game/config/chartype.h"
#include "game/world/areainfo.h"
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

constexpr int kHurting = 23;  // the ground kind that bounces and knocks back
constexpr float kStartX = 1.0f, kStartZ = -5.0f;

class KnocksRun : public StoryRunTest {
protected:
    void TearDown() override {
        AreaTable[0].characters = savedCharacters;
        StoryRunTest::TearDown();
    }

    // Unit floor tiles round the start; those 2 to 3.5 from it (the larger of the x and z distances) are
    // hurting ground when band is set.
    static std::string Floor(bool band) {
        TerGroup tiles;
        for (int x = -10; x < 12; ++x)
            for (int z = -17; z < 7; ++z) {
                TerFace tile = TerFloor(float(x), float(z), float(x + 1), float(z + 1), 0.0f);
                const float d = std::max(std::fabs(x + 0.5f - kStartX), std::fabs(z + 0.5f - kStartZ));
                if (band && d >= 2.0f && d < 3.5f) tile.surface = kHurting;
                tiles.push_back(tile);
            }
        return TerFileBuilder().Piece(0, {0, 0, 0}, {tiles}).Build();
    }

    FlowRecorder recorder;
    ReportCapture reports;
    const uint8_t* savedCharacters = AreaTable[0].characters;
};

TEST_F(KnocksRun, WalkingOntoHurtingGroundBouncesAndKnocksTheLeaderBack) {
    LevelFolder level = StoryLevel();
    level.terrain = Floor(true);
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    WriteCharacterType(0, kStoryBody);
    int frame = 0, firstBounce = -1, bounces = 0;
    float highestFeet = 0.0f, pushAgainstWalk = 0.0f, bandDistance = 0.0f, farthest = 0.0f, lastRise = 0.0f;
    ZeVec3 last{};
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel || !PlayerSlots[0]) return;
        ++frame;
        const GameObject* player = PlayerSlots[0];
        const float d = std::max(std::fabs(player->pos.x - kStartX), std::fabs(player->pos.z - kStartZ));
        farthest = std::max(farthest, d);
        const float feet = player->pos.y + player->scale * player->bottomNow;
        highestFeet = std::max(highestFeet, feet);
        // Up at about the jump speed (less a frame's gravity) from a standstill on the band.
        const bool bounced = lastRise <= 0.0f && player->vel.y > 0.5f * player->type->params->jumpSpeed &&
                             player->groundKind == kHurting;
        lastRise = player->vel.y;
        if (bounced) {
            ++bounces;
            if (firstBounce < 0) {
                firstBounce = frame;
                bandDistance = d;
                // The knock's push this frame points back against the way the leader walked.
                const ZeVec3 walk = {player->pos.x - last.x, 0.0f, player->pos.z - last.z};
                pushAgainstWalk = player->push.x * walk.x + player->push.z * walk.z;
            }
        }
        last = player->pos;
    };
    // The stick forward (W) from frame 30 to the end.
    EXPECT_EQ(RunStory(300, "30 key 17 down\n"), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    ASSERT_GT(firstBounce, 30) << "the leader never bounced on the band; farthest " << farthest;
    EXPECT_GE(bandDistance, 1.4f) << "the first bounce came on the band, not on the plain floor";
    EXPECT_LT(pushAgainstWalk, 0.0f) << "the knock pushes it back the way it came";
    EXPECT_GT(highestFeet, 0.2f) << "the bounce lifts it off the floor";
    EXPECT_GE(bounces, 1);
}

TEST_F(KnocksRun, WithoutTheBandTheLeaderWalksOnWithoutABounce) {
    LevelFolder level = StoryLevel();
    level.terrain = Floor(false);
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    WriteCharacterType(0, kStoryBody);
    float highestFeet = 0.0f, farthest = 0.0f;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel || !PlayerSlots[0]) return;
        const GameObject* player = PlayerSlots[0];
        farthest = std::max(farthest, std::max(std::fabs(player->pos.x - kStartX), std::fabs(player->pos.z - kStartZ)));
        highestFeet = std::max(highestFeet, player->pos.y + player->scale * player->bottomNow);
    };
    EXPECT_EQ(RunStory(200, "30 key 17 down\n"), 0);
    EXPECT_GT(farthest, 3.5f) << "it walked across where the band would lie";
    EXPECT_LT(highestFeet, 0.05f);
}

// No step of the game starts a grab (the partner link is set by the test), but a grab in progress runs
// its course: held from 3.0 s, let go 2.0 s later, and the release throws the partner.
TEST_F(KnocksRun, AGrabbedCharacterIsThrownWhenTheHoldEnds) {
    static const uint8_t kBladedParty[] = {3, 255};
    AreaTable[0].characters = kBladedParty;
    LevelFolder level = StoryLevel();
    Ai2Description ai;
    ai.paths = {Ai2LinePath(2, "walk")};
    ai.characters = {Ai2PlacedCharacter("partner", "type000", "partner", 1.0f, 5.0f)};
    LevelFolderAddAi(&level, Ai2Write(ai).bytes,
                     {{"partner", AiScriptBaseOnly({{"Idle", {}}})}, {"default", AiScriptBaseOnly({{"Idle", {}}})}});
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    WriteCharacterType(0, kStoryBody);
    WriteCharacterType(3, kStoryBody);
    int frame = 0, holdFrame = -1, throwFrame = -1;
    float throwStart = 0.0f, landed = 0.0f;
    bool landedOnGround = false;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel) return;
        ++frame;
        GameObject* player = PlayerSlots[0];
        GameObject* partner = FirstOfType(0);
        if (!player || !player->controlPtr || !partner || !partner->controlPtr) return;
        if (frame == 20) {
            partner->pos = ZeVec3{player->pos.x, player->pos.y, player->pos.z + 1.0f};
            partner->lastPos = partner->pos;
            GameObjectPlace(partner);
            player->controlPtr->grabbed = partner;
        }
        if (holdFrame < 0 && player->controlPtr->action == ACTION_GRABBING) holdFrame = frame;
        const float apart = ZeFSqrt((partner->pos.x - player->pos.x) * (partner->pos.x - player->pos.x) +
                                    (partner->pos.z - player->pos.z) * (partner->pos.z - player->pos.z));
        if (throwFrame < 0 && partner->controlPtr->action == ACTION_BIG_JUMP) {
            throwFrame = frame;
            throwStart = apart;
        }
        if (throwFrame > 0 && frame > throwFrame) {
            landed = apart;
            landedOnGround = partner->groundContact & 1;
        }
    };
    EXPECT_EQ(RunStory(560), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    ASSERT_GT(holdFrame, 0) << "the grab never held";
    EXPECT_NEAR((holdFrame - 20) / 60.0f, 3.0f, 0.1f);
    ASSERT_GT(throwFrame, 0) << "the release threw nobody";
    EXPECT_NEAR((throwFrame - holdFrame) / 60.0f, 2.2f, 0.1f) << "held 2.0 s, let go 0.2 s later";
    EXPECT_GT(landed, throwStart + 2.0f) << "thrown away from the holder";
    EXPECT_TRUE(landedOnGround);
}

}  // namespace
