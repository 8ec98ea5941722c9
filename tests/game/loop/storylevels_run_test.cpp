// The titles and story levels in the whole program, headless, over data folders the writers made, at 1/60 s a
// frame: the title logo drawn every frame and at its scene place from three seconds on; level 41 ending three
// seconds after the leader walked up to its exit door and it opened, level 42 starting after the fade; level
// 103 rolling a boulder every eight seconds, never more than three, with a script character attacking the
// nearest, and none once its stop is open; level 58 splashing ripples on its water.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "actors/ai/aiscriptvars.h"
#include "actors/gameobject.h"
#include "actors/parts/parts.h"
#include "actors/parts/ripples.h"
#include "engine/scene/zespecial.h"
#include "game/levels/boulder.h"
#include "game/levels/episode3.h"
#include "game/levels/titles.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/level_folder.h"
#include "support/scene_files.h"
#include "support/story_fixture_level.h"
#include "support/terrain_file.h"

namespace {

constexpr const char* kBody = "radius=0.5\nminy=-0.5\nmaxy=1.3\nrun_speed=3\nwalk_speed=1\n";

class StoryLevelsRun : public StoryRunTest {
protected:
    void SetUp() override {
        StoryRunTest::SetUp();
        WriteCharacterType(0, kBody);
    }
    // A level of the table's row over the sample scene (StoryFixtureLevel).
    LevelFolder Level(int number, const std::string& head, const std::vector<FixtureInstance>& instances,
                      const std::vector<FixtureSpecial>& specials, const std::vector<FixtureInstanceAnim>& anims = {},
                      uint8_t surface = 0, const std::vector<StoryClip>& clips = {}) {
        return StoryFixtureLevel(LevelTable[number].folder, LevelTable[number].file, head, instances, specials, anims,
                                 surface, clips);
    }
    // The area's party made of types 0 and 3 (type 3 written) until the test ends.
    void TwoMemberParty(int area) {
        static const uint8_t kParty[] = {0, 3, 255};
        partyArea_ = area;
        savedParty_ = AreaTable[area].characters;
        AreaTable[area].characters = kParty;
        WriteCharacterType(3, kBody);
    }
    void TearDown() override {
        if (partyArea_ >= 0) AreaTable[partyArea_].characters = savedParty_;
        StoryRunTest::TearDown();
    }
    FlowRecorder recorder;
    ReportCapture reports;

private:
    int partyArea_ = -1;
    const uint8_t* savedParty_ = nullptr;
};

TEST_F(StoryLevelsRun, TheTitleLogoIsDrawnEveryFrameAndStandsAtItsPlaceFromThreeSeconds) {
    LevelFolder level =
        Level(LEVEL_TITLES, "", {{{2.0f, 3.0f, 4.0f}, 0, 0x5, "title"}}, {{0, "title", {2.0f, 3.0f, 4.0f}}});
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    int frames = 0, draws = 0, framesWithoutDraw = 0, lastDraws = 0;
    float earlyY = -1.0f, lateY = -1.0f;
    recorder.onStep = [&](const std::string& step, int) {
        if (step == "TitleLogoDraw") ++draws;
        if (step != "Frame" || CurrentLevel != LEVEL_TITLES) return;
        ++frames;
        if (frames > 2 && draws == lastDraws) ++framesWithoutDraw;
        lastDraws = draws;
        const float t = PlayTimers[0].time;
        if (t > 0.4f && t < 0.6f) earlyY = TitleLogo.drawn.m[3][1];
        if (t > 3.4f && t < 3.6f) lateY = TitleLogo.drawn.m[3][1];
    };
    EXPECT_EQ(RunLevel("titles", 240), 0) << reports.All();
    EXPECT_GT(draws, 200);
    EXPECT_EQ(framesWithoutDraw, 0);
    EXPECT_GT(earlyY, 0.0f);
    EXPECT_LT(earlyY, 2.0f) << "sliding in from below";
    EXPECT_FLOAT_EQ(lateY, 3.0f);
}

TEST_F(StoryLevelsRun, Level41EndsThreeSecondsAfterItsDoorOpenedAndLevel42FollowsTheFade) {
    // The exit door 8 units ahead of the start (the way the stick walks the leader), opening for good when
    // the leader comes within 3 units of it.
    LevelFolder level = ExitDoorLevel(LevelTable[41].folder, LevelTable[41].file);
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    int frame = 0, opened = -1, chosen = -1, started = -1;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "StartLevel" && value == 42) started = frame;
        if (step != "Frame") return;
        frame = value;
        if (CurrentLevel != 41 || !WorldInfo) return;
        const LevelObject* door = FindLevelObject(WorldInfo, "exit_door");
        if (door && opened < 0 && (door->flags & LOF_FINISHED)) opened = frame;
        if (chosen < 0 && NextLevel == 42) chosen = frame;
    };
    // Player 1's stick up (W) from frame 60 on.
    RunLevel("c05_f", 500, "60 key 17 down\n");
    ASSERT_GE(opened, 0) << reports.All();
    EXPECT_GT(opened, 90) << "the door opened by the walk, not at the start";
    // The choice is seen at the next frame's start.
    EXPECT_NEAR(chosen - 1 - opened, 180, 1);
    EXPECT_GT(started, chosen) << "the next level starts once the fade is over";
}

// Level 8's spawner: one creature at a time, more than half a second apart, from its locator pairs; the
// wildlife types in turn while fewer than four creatures live, then the other two types; without a complete
// pair nothing. The spawned types are placed in the level's AI behind an area nobody enters, so that their
// models load while the placements stay out of play.
TEST_F(StoryLevelsRun, Level8SpawnsItsCreaturesHalfASecondApartInTheirTypeCycle) {
    const int types[] = {46, 11, 52, 31, 2};
    for (int type : types) WriteCharacterType(type, kBody);
    struct Spawn {
        int frame, type;
    };
    for (bool pair : {true, false}) {
        SCOPED_TRACE(pair);
        LevelFolder level = Level(8, "start_x=0 start_y=0.5 start_z=-20\n", {}, {});
        Ai2Description ai;
        ai.paths = {Ai2LinePath(2, "walk")};
        ai.areas = {Ai2BoxArea("FAR", {40, -5, 40, 45, 5, 45})};
        Ai2Locator origin, target;
        origin.name = "origin_0", origin.x = 10.0f, origin.y = 0.5f;
        target.name = pair ? "target_0" : "goal_0", target.x = -10.0f, target.y = 0.5f;
        ai.locators = {origin, target};
        std::vector<std::pair<std::string, std::string>> scripts = {{"Wildlife", AiScriptBaseOnly({{"Idle", {}}})},
                                                                    {"default", AiScriptBaseOnly({{"Idle", {}}})}};
        for (int type : types) {
            char name[16];
            snprintf(name, sizeof name, "type%03d", type);
            Ai2Character placed;
            placed.name = name, placed.type = name, placed.script = "default";
            placed.x = 42.0f, placed.y = 0.5f, placed.z = 42.0f;
            placed.area = "FAR";
            ai.characters.push_back(placed);
            scripts.push_back({name, AiScriptBaseOnly({{"Idle", {}}})});  // the other types' own scripts
        }
        LevelFolderAddAi(&level, Ai2Write(ai).bytes, scripts);
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
        std::vector<Spawn> spawns;
        std::vector<bool> seen(GAME_OBJECT_COUNT, false);
        recorder.onStep = [&](const std::string& step, int value) {
            if (step != "Frame" || CurrentLevel != 8) return;
            for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
                const GameObject& o = GameObjectTable[i];
                if (!(o.stateFlags & GOS_USED) || o.partySlot != 0xff || o.ai.levelCharacterIndex != 0xff || seen[i])
                    continue;
                seen[i] = true;
                spawns.push_back({value, o.typeNumber});
            }
        };
        EXPECT_EQ(RunLevel("c02_a", 300), 0) << reports.All();
        EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
        if (!pair) {
            EXPECT_TRUE(spawns.empty());
            continue;
        }
        ASSERT_GE(spawns.size(), 6u) << reports.All();
        const int cycle[] = {46, 11, 52, 11};
        for (size_t i = 0; i < spawns.size(); ++i) {
            SCOPED_TRACE(i);
            if (i < 4)
                EXPECT_EQ(spawns[i].type, cycle[i]);
            else
                EXPECT_TRUE(spawns[i].type == 31 || spawns[i].type == 2) << spawns[i].type;
            if (i > 0) {
                EXPECT_GT(spawns[i].frame - spawns[i - 1].frame, 29);
                EXPECT_LT(spawns[i].frame - spawns[i - 1].frame, 33);
            }
        }
    }
}

// Level 114: the final fight starts once each player has stood on top of a rock, one after the other, the
// first player then standing on some platform (the rocks and a ledge are platforms of the terrain under
// scene instances "rock1", "rock2" and "ledge"); the partner's hearts show from then on in a one-player game.
TEST_F(StoryLevelsRun, Level114StartsTheFinalFightOnceBothPlayersStoodOnARockAtDifferentTimes) {
    TwoMemberParty(18);  // chapter 17
    const ZeVec3 places[3] = {{10.0f, 0.0f, 0.0f}, {-10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}};
    const char* names[3] = {"rock1", "rock2", "ledge"};
    std::vector<FixtureInstance> instances;
    std::vector<FixtureSpecial> specials;
    for (int i = 0; i < 3; ++i) {
        instances.push_back({{places[i].x, 0.0f, places[i].z}, 0, 0x5, names[i]});
        specials.push_back({i, names[i], {places[i].x, 0.0f, places[i].z}});
    }
    LevelFolder level = Level(114, "start_x=0 start_y=0.5 start_z=0\n", instances, specials);
    const int first = static_cast<int>(FixtureSampleScene().instances.size());
    TerFileBuilder terrain;
    terrain.Piece(0, {0, 0, 0}, {{TerFloor(-50, -50, 50, 50, 0.0f)}});
    for (int i = 0; i < 3; ++i) terrain.Piece(1, places[i], {{TerFloor(-1.5f, -1.5f, 1.5f, 1.5f, 1.0f)}}, first + i);
    level.terrain = terrain.Build();
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    // Dropped: player 1 onto the first rock at frame 40 and onto the floor at 100; player 2 onto the second
    // rock at 130 (player 1 on no platform: nothing counts); player 1 onto the ledge at 210.
    struct Drop {
        int frame, player;
        ZeVec3 at;
    };
    const Drop drops[] = {{40, 0, places[0]}, {100, 0, {0.0f, 0.0f, -5.0f}}, {130, 1, places[1]}, {210, 0, places[2]}};
    struct Look {
        int frame, stoodOn;
        float fight;
    };
    std::vector<Look> looks;
    int hearts = 0;
    recorder.onStep = [&](const std::string& step, int value) {
        if (CurrentLevel != 114) return;
        if (step == "HudBossHeartsDraw") ++hearts;
        if (step != "Frame") return;
        for (const Drop& drop : drops)
            if (value == drop.frame && PlayerSlots[drop.player]) {
                PlayerSlots[drop.player]->pos = ZeVec3{drop.at.x, 2.5f, drop.at.z};
                PlayerSlots[drop.player]->vel = ZeVec3{0, 0, 0};
            }
        const ScriptMessage* fight = ScriptVarFind(AIBuffer, "FinalFight", 0);
        looks.push_back({value, Level114StoodOn(), fight ? fight->value : -1.0f});
    };
    EXPECT_EQ(RunLevel("c17_c", 300), 0) << reports.All();
    auto at = [&](int frame) {
        for (const Look& look : looks)
            if (look.frame >= frame) return look;
        return Look{-1, -1, -1.0f};
    };
    EXPECT_EQ(at(30).stoodOn, 0);
    EXPECT_EQ(at(30).fight, 0.0f);
    EXPECT_EQ(at(95).stoodOn, 1) << "player 1 on the first rock";
    EXPECT_EQ(at(205).stoodOn, 1) << "player 2 on the second rock while player 1 stands on the floor";
    EXPECT_EQ(at(205).fight, 0.0f);
    EXPECT_EQ(at(290).stoodOn, 3) << "player 2 on the second rock while player 1 stands on the ledge";
    EXPECT_EQ(at(290).fight, 1.0f);
    EXPECT_GT(hearts, 0) << "the partner's hearts in the final fight";
}

// Level 91: while the chasing wall runs, a party member standing on the wall's platform falls; one on the
// floor in front of the wall does not (the wall's instance is a platform of the terrain).
TEST_F(StoryLevelsRun, Level91sRunningWallFellsTheMemberOnItsPlatform) {
    TwoMemberParty(14);  // chapter 13
    const ZeVec3 wall = {0.0f, 0.0f, 20.0f};
    LevelFolder level = Level(91, "start_x=0 start_y=0.5 start_z=0\n", {{{wall.x, 0.0f, wall.z}, 0, 0x5, "lift"}},
                              {{0, "lift", {wall.x, 0.0f, wall.z}}}, {{0, 0, 0x0, 0.1f, 0.0f}}, 0,
                              {{{wall.x, 0.0f, wall.z}, std::nullopt}});
    const int first = static_cast<int>(FixtureSampleScene().instances.size());
    TerFileBuilder terrain;
    terrain.Piece(0, {0, 0, 0}, {{TerFloor(-50, -50, 50, 50, 0.0f)}});
    terrain.Piece(1, wall, {{TerFloor(-3.0f, -3.0f, 3.0f, 3.0f, 1.0f)}}, first);
    level.terrain = terrain.Build();
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    int fell[2] = {-1, -1};
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame" || CurrentLevel != 91) return;
        // Player 2 onto the wall's platform, in front of the wall's centre.
        if (value == 40 && PlayerSlots[1]) {
            PlayerSlots[1]->pos = ZeVec3{wall.x, 2.5f, wall.z - 1.5f};
            PlayerSlots[1]->vel = ZeVec3{0, 0, 0};
        }
        for (int p = 0; p < 2; ++p)
            if (PlayerSlots[p] && fell[p] < 0 && PlayerSlots[p]->lifeState != LIFE_ALIVE) fell[p] = value;
    };
    EXPECT_EQ(RunLevel("c13_d", 150), 0) << reports.All();
    EXPECT_EQ(fell[0], -1) << "player 1 on the floor in front of the wall";
    EXPECT_GT(fell[1], 40) << "player 2 on the wall's platform";
}

TEST_F(StoryLevelsRun, Level103RollsABoulderEveryEightSecondsAndAScriptCharacterAttacksIt) {
    // Three balls in lanes side by side, each rolling for about twenty seconds, so that two or three roll at
    // once; the hunter stands beside the third lane, and the first two pass it in its reach.
    LevelFolder level = BoulderSectionLevel(LevelTable[103].folder, LevelTable[103].file);
    constexpr float kRange = kBoulderSectionRange;
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    std::vector<int> starts;
    int most = 0, before = 0, frame = 0, attacks = 0, contested = 0, notNearest = 0, apart = 0;
    float rolled = 0.0f;                 // the furthest a boulder came from where its ball waits
    constexpr float kFrameRoll = 0.05f;  // more than a ball rolls in a frame
    // A rolling boulder's distance from the point (a huge one when it does not roll).
    auto distance = [](int boulder, const ZeVec3& at) {
        const Part* part = BoulderPart(boulder);
        if (!part) return 1e30f;
        const ZeVec3 p = PartPosition(part);
        return std::sqrt((p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y) + (p.z - at.z) * (p.z - at.z));
    };
    // The rolling boulder nearest the point among those within reach of it (-1 none).
    auto nearest = [&](const ZeVec3& at, float reach) {
        int best = -1;
        for (int i = 0; i < BOULDERS; ++i)
            if (distance(i, at) <= reach && (best < 0 || distance(i, at) < distance(best, at))) best = i;
        return best;
    };
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "Frame") frame = value;
        if (step != "CharacterSwap" || CurrentLevel != 103) return;
        int rolling = 0;
        for (int i = 0; i < BOULDERS; ++i) rolling += BoulderPart(i) != nullptr;
        if (rolling > before) starts.push_back(frame);
        most = std::max(most, rolling);
        before = rolling;
        // A boulder is where its ball is drawn, the ball's scene instance at its animation's pose (the part
        // takes it at the part update, after this step: a frame's roll behind at most).
        for (int i = 0; i < BOULDERS && WorldInfo; ++i) {
            ZeSpecial ball{};
            const std::string name = "ball" + std::to_string(i + 1);
            const ZeGScnInstAnim* anim =
                ZeSpecialFind(WorldInfo->scene, &ball, name.c_str()) ? ZeSpecialAnimation(&ball) : nullptr;
            if (!BoulderPart(i) || !anim) continue;
            const ZeVec3 drawn = {anim->matrix.m[3][0], anim->matrix.m[3][1], anim->matrix.m[3][2]};
            apart += distance(i, drawn) > kFrameRoll;
            rolled = std::max(rolled, BOULDER_SECTION.ballFromZ - drawn.z);
        }
        for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
            const GameObject& o = GameObjectTable[i];
            if (!(o.stateFlags & GOS_USED) || o.partySlot != 0xff || !o.control.pad ||
                !(o.control.pad->pressed & PAD_ACTION))
                continue;
            ++attacks;
            // With two or more boulders in reach, the one it aims at is the nearest.
            int inReach = 0;
            for (int b = 0; b < BOULDERS; ++b) inReach += distance(b, o.pos) <= kRange;
            if (inReach < 2) continue;
            ++contested;
            notNearest += nearest(o.ai.actionPoint, 1e9f) != nearest(o.pos, kRange);
        }
    };
    EXPECT_EQ(RunLevel("c15_d", 30 * 60), 0) << reports.All();
    ASSERT_GE(starts.size(), 3u) << reports.All();
    EXPECT_NEAR(starts[1] - starts[0], 8 * 60, 3);
    EXPECT_NEAR(starts[2] - starts[1], 8 * 60, 3);
    EXPECT_LE(most, BOULDERS);
    EXPECT_EQ(apart, 0) << "a boulder away from its ball";
    EXPECT_GT(rolled, BOULDER_SECTION.ballRoll * 0.9f) << "the balls rolled back towards the start";
    EXPECT_GT(attacks, 0) << "the hunter attacked a boulder in its range";
    EXPECT_GT(contested, 0) << "the hunter attacked with two boulders in its range";
    EXPECT_EQ(notNearest, 0) << "the hunter aimed at a boulder other than the nearest";
}

// The stop "ball_stop" lies ahead of the start on the walk: the leader walks to it (W) before the second
// boulder's eight seconds are up, the door opens, and no boulder starts after the first.
TEST_F(StoryLevelsRun, Level103StartsNoBoulderOnceItsStopIsOpen) {
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), BoulderSectionLevel(LevelTable[103].folder, LevelTable[103].file)).empty());
    int frame = 0, opened = -1, starts = 0, before = 0;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame" || CurrentLevel != 103 || !WorldInfo) return;
        frame = value;
        const LevelObject* stop = FindLevelObject(WorldInfo, "ball_stop");
        if (stop && opened < 0 && (stop->flags & LOF_TRIGGERED)) opened = frame;
        int rolling = 0;
        for (int i = 0; i < BOULDERS; ++i) rolling += BoulderPart(i) != nullptr;
        starts += rolling > before;
        before = rolling;
    };
    // Player 1's stick up (W) from frame 30 on.
    EXPECT_EQ(RunLevel("c15_d", 20 * 60, "30 key 17 down\n"), 0) << reports.All();
    ASSERT_GT(opened, 30) << "the stop opened by the walk";
    ASSERT_LT(opened, 8 * 60) << "before the second boulder was due";
    EXPECT_EQ(starts, 1);
}

TEST_F(StoryLevelsRun, Level58SplashesRipplesOnItsWater) {
    LevelFolder level = RippleWaterLevel(LevelTable[58].folder, LevelTable[58].file);
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    int splashes = 0, draws = 0;
    recorder.onStep = [&](const std::string& step, int) {
        if (CurrentLevel != 58) return;
        splashes += step == "RippleSplash";
        draws += step == "RippleDraw";
    };
    EXPECT_EQ(RunLevel("c07_e", 120), 0) << reports.All();
    EXPECT_GT(splashes, 10) << reports.All();
    EXPECT_GT(draws, splashes);
    // Each ripple is queued as a strip of the dynamic store: no draw reports a failure.
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
}

}  // namespace
