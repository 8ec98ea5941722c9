// Characters meeting in the whole program, headless, over a data folder the writers made: the player walks
// at a baddie and the two come to see, target and touch each other without passing through; a level
// creature of type 43 killed by the test comes back in a crate; a TAG press asks the party to swap.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "actors/animslot.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "actors/pairs.h"
#include "actors/parts/parts.h"
#include "actors/partyswap.h"
#include "game/camera/gamecamera.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "support/ai2_file.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/level_folder.h"
#include "support/scene_files.h"

namespace {

const uint8_t kPartyOfTwo[] = {0, 0, 255};

class ContactsRun : public StoryRunTest {
protected:
    void SetUp() override {
        StoryRunTest::SetUp();
        LevelFolder level = StoryLevel();
        FixtureScene scene = FixtureSampleScene();
        scene.specials.push_back({0, "back_exit"});
        scene.specials.push_back({1, "crate"});
        level.scene = WriteGsc(scene).bytes;
        level.files["ai/c01_a.ai2"] = AiLevel();
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
        const std::string seeing = "viewrange=6\nheardistance=3\nmax_viewheight=0.5\nmin_viewheight=-0.5\n";
        WriteCharacterType(0, kStoryBody + seeing);
        WriteCharacterType(2, "baddie\nradius=0.5\nminy=-0.5\nmaxy=1.3\n" + seeing);
        WriteCharacterType(43, "radius=0.5\nminy=-0.5\nmaxy=1.3\n");
    }
    void TearDown() override {
        AreaTable[0].characters = savedCharacters;
        GameRunTest::TearDown();
    }

    // A baddie (put 4.0 ahead of the player by the test) and a returning type-43 creature off to the side.
    static std::string AiLevel() {
        Ai2Description ai;
        ai.paths = {Ai2LinePath(2, "walk")};
        // Moved ahead of the player once the camera settles.
        Ai2Character guard = Ai2PlacedCharacter("guard01", "type002", "", 1.0f, -9.0f);
        const float perception[4] = {6.0f, 3.0f, 0.5f, -0.5f};
        std::copy(perception, perception + 4, guard.perception);
        Ai2Character crated = Ai2PlacedCharacter("crated01", "type043", "", 10.0f, -10.0f);
        crated.maxRespawns = -1;
        crated.firstDelay = crated.secondDelay = 0.5f;
        ai.characters = {guard, crated};
        return Ai2Write(ai).bytes;
    }

    FlowRecorder recorder;
    const uint8_t* savedCharacters = AreaTable[0].characters;
};

TEST_F(ContactsRun, ThePlayerAndABaddieSeeTargetAndTouchEachOtherWithoutPassingThrough) {
    constexpr int kPlaceFrame = 10;
    bool paired = false, targeted = false, touched = false;
    float closest = 1e9f;
    int frameAtTarget = -1;
    int frame = 0;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel) return;  // the update's last step
        ++frame;
        GameObject* player = PlayerSlots[0];
        GameObject* baddie = FirstOfType(2);
        if (!player || !baddie || !(baddie->stateFlags & GOS_ACTIVE)) return;
        if (frame == kPlaceFrame) {
            // The camera has settled (the way it looks depends on the runs before this one in the
            // process): the baddie stands 4.0 ahead of the player that way, facing it.
            const int angle = GameCameraYaw();
            const float yaw = float(angle) * 3.14159265f / 32768.0f;
            baddie->pos =
                ZeVec3{player->pos.x + 4.0f * std::sin(yaw), player->pos.y, player->pos.z + 4.0f * std::cos(yaw)};
            baddie->lastPos = baddie->pos;
            baddie->yaw = int16_t(angle + 0x8000);
            baddie->facingNow = baddie->facingWanted = uint16_t(angle + 0x8000);
            baddie->facing = ZeVec3{-std::sin(yaw), 0.0f, -std::cos(yaw)};
            GameObjectPlace(baddie);
            return;
        }
        if (frame < kPlaceFrame) return;
        const CharPairs* record = WorldInfo->charPairs;
        if (CharPairsCanSee(record, player, baddie) && CharPairsCanSee(record, baddie, player)) paired = true;
        if (baddie->ai.opponent == player && frameAtTarget < 0) {
            targeted = true;
            frameAtTarget = frame;
        }
        if ((player->contactSet & baddie->contactBits) && (baddie->contactSet & player->contactBits)) touched = true;
        const float dx = player->pos.x - baddie->pos.x, dz = player->pos.z - baddie->pos.z;
        closest = std::fmin(closest, std::sqrt(dx * dx + dz * dz));
    };
    ReportCapture reports;
    // W held from frame 60: the player walks the way the camera looks.
    EXPECT_EQ(RunStory(420, "60 key 17 down\n"), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    EXPECT_TRUE(paired);
    EXPECT_TRUE(targeted);
    EXPECT_TRUE(touched);
    EXPECT_GT(closest, 0.5f);  // the two bodies' radii are 0.5 each: pushed apart, never through
}

TEST_F(ContactsRun, AKilledTypeFortyThreeCreatureComesBackInACrateAndIsActiveOnlyOnceItLands) {
    constexpr int kKillFrame = 60;
    int frame = 0, killed = -1, crated = -1, landed = -1;
    bool activeInCrate = false;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel) return;
        ++frame;
        GameObject* creature = FirstOfType(43);
        if (!creature) return;
        if (frame == kKillFrame) {
            ASSERT_TRUE(creature->stateFlags & GOS_ACTIVE);
            GameObjectKill(creature, 2);
            killed = frame;
            return;
        }
        bool carried = false;
        for (int i = 0; i < PART_POOL_SIZE; ++i)
            if ((PartPool()[i].state & PARTS_ALIVE) && PartPool()[i].carried == creature) carried = true;
        if (carried && crated < 0) crated = frame;
        if (carried && (creature->stateFlags & GOS_ACTIVE)) activeInCrate = true;
        if (crated >= 0 && landed < 0 && !carried && (creature->stateFlags & GOS_ACTIVE)) {
            landed = frame;
            EXPECT_EQ(creature->ai.spawnState, AISPAWN_IN_PLAY);
            EXPECT_EQ(creature->lifeState, LIFE_ALIVE);
        }
    };
    ReportCapture reports;
    EXPECT_EQ(RunStory(300), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    EXPECT_EQ(killed, kKillFrame);
    EXPECT_GT(crated, killed + 30);  // dying 0.5 s, then waiting 0.5 s
    EXPECT_GT(landed, crated + 30);  // a drop of 3.0 takes about a second
    EXPECT_FALSE(activeInCrate);
}

TEST_F(ContactsRun, ATagPressAsksThePartyOfTwoToSwapAndTheSwapIsCarriedOut) {
    savedCharacters = AreaTable[0].characters;
    AreaTable[0].characters = kPartyOfTwo;
    int frame = 0, swapped = -1;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel) return;
        ++frame;
        GameObject* one = PlayerSlots[0];
        GameObject* two = PlayerSlots[1];
        if (!one || !two || swapped >= 0) return;
        if (one->control.swapTimer > 1.9f && two->control.swapTimer > 1.9f) swapped = frame;
    };
    ReportCapture reports;
    // The triangle (TAG) of player 1's keyboard map is G (scan code 34).
    EXPECT_EQ(RunStory(120, "60 key 34 down\n62 key 34 up\n"), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    EXPECT_GE(swapped, 60);
    EXPECT_LE(swapped, 64);
}

}  // namespace
