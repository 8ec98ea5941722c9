// Combat in the whole program, headless, over a data folder the writers made: a turret's bolts fly at a
// bladed player and take a point at a time once its start's protection is over; the player's presses of
// the attack button draw the blade and play the three hits of the combo on a baddie in front of it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/combat/bolts.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "platform/input/input_null.h"
#include "support/ai2_file.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/level_folder.h"
#include "support/level_text.h"
#include "support/scene_files.h"

namespace {

constexpr int kBladed = 3;      // a type of the bladed family
constexpr int kActionKey = 37;  // K: the square (ACTION) of player 1's keyboard map
const uint8_t kBladedParty[] = {kBladed, 255};
constexpr int kBaddieHitPoints = 10;
constexpr float kStartZ = -5.0f,
                kTurretZ = -9.0f;  // the turret 4 behind the start, facing it

class CombatRun : public StoryRunTest {
protected:
    void SetUp() override {
        StoryRunTest::SetUp();
        AreaTable[0].characters = kBladedParty;
        WriteLevel(false);
        const std::string body = kStoryBody;
        // The combo's clips are 30 frames at 30 a second, their hit at frame 10;
        // none of them loops.
        std::string combo;
        for (const char* clip :
             {"combo2_1b", "combo2_2a", "combo2_2b", "combo2_3a", "combo2_3b", "combo2_3c", "combo2_3d", "combo1_1b",
              "combo1_2a", "combo1_2b", "combo1_3a", "combo1_3b", "combo1_3c", "combo1_3d"})
            combo += std::string("anim_start=\"") + clip + "\" fpsec=30 cycle=off frame_hit=10 anim_end\n";
        WriteCharacterType(kBladed, body + combo);
        WriteCharacterType(2, "baddie\n" + body +
                                  "viewrange=6\nheardistance=3\nhit_points=" + std::to_string(kBaddieHitPoints) + "\n");
    }
    void TearDown() override {
        PlatInputNullKeySet(kActionKey, 0);
        AreaTable[0].characters = savedCharacters;
        GameRunTest::TearDown();
    }

    // The level: the player's start, a baddie, and with a turret one behind the
    // start, looking along +z at it.
    void WriteLevel(bool turret) {
        LevelTextDesc text;
        text.head = "start_x=1 start_y=0.5 start_z=-5\n";
        if (turret)
            text.blocks = {{"turret",
                            {{"obj=", Quoted("turret01")},
                             {"name=", Quoted("turret01")},
                             {"view_range=", "12"},
                             {"fire_range=", "10"},
                             {"fire_interval=", "1"},
                             {"range_x_rot=", "90"},
                             {"range_y_rot=", "180"}}}};
        LevelFolder level = StoryLevel(WriteLevelText(text).text);
        if (turret) level.scene = WriteGsc(FixtureThingScene({{"turret01", {1.0f, 1.0f, kTurretZ}}})).bytes;
        level.files["ai/c01_a.ai2"] = AiLevel();
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    }

    // A baddie, put in front of the player by the test.
    static std::string AiLevel() {
        Ai2Description ai;
        ai.paths = {Ai2LinePath(2, "walk")};
        Ai2Character guard = Ai2PlacedCharacter("guard01", "type002", "", 1.0f, 5.0f);
        ai.characters = {guard};
        return Ai2Write(ai).bytes;
    }

    FlowRecorder recorder;
    const uint8_t* savedCharacters = AreaTable[0].characters;
};

TEST_F(CombatRun, ATurretsBoltsFlyAndHurtThePlayerAPointAtATime) {
    WriteLevel(true);
    int frame = 0, fired = 0, moved = 0, healthStart = -1, healthLowest = -1, biggestLoss = 0, lastHealth = -1;
    bool active[BOLT_POOL_SIZE] = {};
    ZeVec3 last[BOLT_POOL_SIZE] = {};
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel) return;
        ++frame;
        const GameObject* player = PlayerSlots[0];
        if (!player) return;
        if (healthStart < 0) healthStart = lastHealth = player->health;
        if (lastHealth - player->health > biggestLoss) biggestLoss = lastHealth - player->health;
        lastHealth = player->health;
        if (healthLowest < 0 || player->health < healthLowest) healthLowest = player->health;
        for (int b = 0; b < BOLT_POOL_SIZE; ++b) {
            const Bolt& bolt = BoltPool()[b];
            if (bolt.active && !active[b]) ++fired;
            if (bolt.active && active[b] && ZeVec3DistSqr(&bolt.position, &last[b], nullptr) > 0.0f) ++moved;
            active[b] = bolt.active;
            last[b] = bolt.position;
        }
    };
    ReportCapture reports;
    EXPECT_EQ(RunStory(300), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    EXPECT_GE(fired, 2) << "the turret fires once a second at the player in its range";
    EXPECT_GT(moved, 0) << "no bolt flew";
    // The player is spared while its start's protection lasts, then loses a point
    // a hit.
    EXPECT_LT(healthLowest, healthStart) << "no bolt hurt the player";
    EXPECT_LE(biggestLoss, 1) << "a bolt takes one point";
}

// The combo as a player plays it: a press draws the blade; once it is out a press starts the first hit,
// and a press late in each hit's clip (its last tenth of a second or the window after it) keeps the
// strong stance, so the three hits are slots 59, 61 and 65 (base 58: the first attack of the run). Each
// lands on the baddie standing within reach ahead: one point, two for the strong second hit, one.
TEST_F(CombatRun, ThreePressesPlayTheStrongComboOnABaddieAhead) {
    constexpr int kPlaceFrame = 20, kDrawFrame = 30;
    constexpr int kLatePress = 64;  // frames after a hit's start: its 60-frame clip and 12-frame window
    constexpr int kPressFrames = 2;
    constexpr int kWait = 6;  // frames from the blade out to the first hit's press
    struct Hit {
        int slot;
        int healthStart;  // the baddie's health as it started
        int healthLoss = 0;
    };
    std::vector<Hit> hits;
    int frame = 0, pressAt = -1, releaseAt = -1, weaponOutAt = -1, presses = 0;
    bool baddieAlive = true, movedWhileStanding = false;
    auto press = [&](int at) {
        pressAt = at;
        ++presses;
    };
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel) return;
        ++frame;
        GameObject* player = PlayerSlots[0];
        GameObject* baddie = FirstOfType(2);
        if (!player || !player->controlPtr || !baddie) return;
        const CharacterControl& control = *player->controlPtr;
        if (frame == kPlaceFrame) {
            // 1.5 ahead of the player, within both radii and the reach of 0.8.
            baddie->pos = ZeVec3{player->pos.x + 1.5f * ZeSin(player->yaw), player->pos.y,
                                 player->pos.z + 1.5f * ZeCos(player->yaw)};
            baddie->lastPos = baddie->pos;
            GameObjectPlace(baddie);
        }
        if (frame == kDrawFrame) press(frame);
        if (control.weaponOut && weaponOutAt < 0) {
            weaponOutAt = frame;
            press(frame + kWait);
        }
        // Standing still with the blade out is no action at all, whatever idle the model shows.
        if (weaponOutAt > 0 && frame > weaponOutAt && frame <= weaponOutAt + kWait)
            movedWhileStanding = movedWhileStanding || control.action != ACTION_NONE;
        if (control.action == ACTION_MELEE && (hits.empty() || hits.back().slot != control.attackSlot)) {
            hits.push_back({control.attackSlot, baddie->health});
            if (hits.size() < 3) press(frame + kLatePress);
        }
        if (!hits.empty()) hits.back().healthLoss = hits.back().healthStart - baddie->health;
        baddieAlive = baddieAlive && baddie->lifeState == LIFE_ALIVE;
        if (frame == pressAt) {
            PlatInputNullKeySet(kActionKey, 1);
            releaseAt = frame + kPressFrames;
        }
        if (frame == releaseAt) PlatInputNullKeySet(kActionKey, 0);
    };
    ReportCapture reports;
    EXPECT_EQ(RunStory(420), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    ASSERT_GT(weaponOutAt, kDrawFrame) << "the first press draws the blade";
    EXPECT_FALSE(movedWhileStanding);
    EXPECT_EQ(presses, 4);
    ASSERT_EQ(hits.size(), 3u) << "the three presses after the draw start three hits";
    const int slots[3] = {59, 61, 65}, losses[3] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hits[i].slot, slots[i]) << "hit " << i + 1;
        EXPECT_EQ(hits[i].healthLoss, losses[i]) << "hit " << i + 1 << " on the baddie";
    }
    EXPECT_TRUE(baddieAlive);
}

}  // namespace
