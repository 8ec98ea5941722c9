// The hub's doors: crossing a door's plane, the one-open-door rule with its fades and the chapter pages
// a held control door opens, and the area reset's order.
#include <cmath>

#include "actors/ai/aiscriptvars.h"
#include "frontend/hub/hubpages.h"
#include "frontend/menus/apimenu.h"
#include "game/cutscene/cut.h"
#include "game/levels/hub.h"
#include "frontend/hub/hubmodels.h"
#include "game/levels/levelsteps.h"
#include "game/objects/objects_fixture.h"
#include "game/world/flowservices.h"
#include "game/world/gamestate.h"
#include "support/flowrecorder.h"

namespace {

// A door plane across x = x from y 0 to 2 and z -1 to 1, its normal toward +x (the first three points
// wound so): its back is the -x side.
FixtureSpline DoorSpline(const char* name, float x = 0.0f) {
    return {name, {x, 0, 1, x, 0, -1, x, 2, -1, x, 2, 1}};
}

class HubDoorsTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        GameStateNew(&GameState);
        GameMenuInit(GameMenuTable, GAME_MENU_TABLE_ROWS, 0, nullptr, 1);
        GameMenuReset();
        savedBuffer_ = AIBuffer;
        uint8_t* cursor = buffer_.data();
        AIBuffer = AIBufferCreate(&cursor, buffer_.data() + buffer_.size(), 16);
        NextLevel = -1;
        LevelLeaveRequested = 0;
    }
    void TearDown() override {
        AIBuffer = savedBuffer_;
        GameMenuReset();
        HubAreaRowsClear();
        GameStateNew(&GameState);
        ObjectsTest::TearDown();
    }
    void AsHub() {
        WorldSetLevel(&WorldA, LEVEL_HUB);
        CurrentArea = AREA_HUB;
    }
    // One frame of the door logic with the screen clear.
    void DoorFrames(int count) {
        for (int i = 0; i < count; ++i) HubDoorsUpdate();
    }
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(4096);
    ScriptMessageTable* savedBuffer_ = nullptr;
    static void Open(LevelObject* door, bool open) {
        if (open) door->flags |= LOF_TRIGGERED;
        else door->flags &= ~LOF_TRIGGERED;
    }
};

// A player's character moved from `from` to `to` past every door of the level: the level it asks for.
int Crossing(GameObject* character, ZeVec3 from, ZeVec3 to) {
    NextLevel = -1;
    LevelLeaveRequested = 0;
    character->lastPos = from;
    character->pos = to;
    DoorCrossCheck(character);
    return NextLevel;
}

TEST_F(HubDoorsTest, ACrossingWithinTheRadiusEntersTheDoor) {
    LoadScene(SceneOf({{"thing", {5, 0, 5}}}, {DoorSpline("one_way"), DoorSpline("two_way", 10.0f)}));
    Configure("door_start spline=\"one_way\" level=\"c01_b\" 1_way door_end "
              "door_start spline=\"two_way\" level=\"c01_c\" door_end");
    ASSERT_EQ(WorldA.levelDoorCount, 2);
    EXPECT_TRUE(WorldA.levelDoors[0].plane.valid);
    GameObject* player = AddCharacter({0, 0, 0});
    struct Case {
        const char* name;
        ZeVec3 from, to;
        int level;
    };
    const float inside = std::sqrt(2.0f) - 0.01f;  // the radius is the corners' distance, sqrt(2)
    const Case cases[] = {
        {"one way, back to front", {-0.5f, 1, 0}, {0.5f, 1, 0}, 3},
        {"one way, front to back", {0.5f, 1, 0}, {-0.5f, 1, 0}, -1},
        {"one way, onto the plane", {-0.5f, 1, 0}, {0.0f, 1, 0}, 3},
        {"one way, beside the door", {-0.5f, 1, 1.5f}, {0.5f, 1, 1.5f}, -1},
        {"one way, just inside the radius", {-0.5f, 1, inside}, {0.5f, 1, inside}, 3},
        {"one way, at the radius", {-0.5f, 1 + 1.0f, 1.0f}, {0.5f, 1 + 1.0f, 1.0f}, -1},
        {"two way, back to front", {9.5f, 1, 0}, {10.5f, 1, 0}, 4},
        {"two way, front to back", {10.5f, 1, 0}, {9.5f, 1, 0}, 4},
        {"two way, standing still", {10.5f, 1, 0}, {10.5f, 1, 0}, -1},
    };
    player->heightTop = player->heightBottom = 0.0f;  // the points as given
    for (const Case& c : cases) EXPECT_EQ(Crossing(player, c.from, c.to), c.level) << c.name;

    // The door is met at the body's middle: feet walking past the door's lower corner cross it when half
    // the character's height (its two height values times its scale) lifts them into its radius.
    struct Body {
        float top, bottom, scale;
        int level;
    } bodies[] = {{0.0f, 0.0f, 1.0f, -1}, {1.5f, 0.5f, 1.0f, 3}, {3.0f, 1.0f, 0.5f, 3}, {1.5f, 0.5f, 0.0f, -1}};
    for (const Body& b : bodies) {
        player->heightTop = b.top;
        player->heightBottom = b.bottom;
        player->scale = b.scale;
        EXPECT_EQ(Crossing(player, {-0.5f, 0, 1.2f}, {0.5f, 0, 1.2f}), b.level) << b.top << " " << b.scale;
    }
    // Both ends of the move are raised: a tall body (8 high, the door's radius under a quarter of it)
    // whose middle walks straight through the door's centre enters. Raising only the end point would
    // meet the plane a quarter of the height below the middle, outside the radius.
    player->heightTop = 6.0f;
    player->heightBottom = 2.0f;
    player->scale = 1.0f;
    EXPECT_EQ(Crossing(player, {-0.5f, -3, 0}, {0.5f, -3, 0}), 3);
    EXPECT_EQ(Crossing(player, {-0.5f, -3, 0}, {0.5f, 1, 0}), -1) << "feet rising into the door's middle";
    player->heightTop = player->heightBottom = 0.0f;

    // Only a player's character or one its script lets use doors, only while no level is asked for.
    GameObject* other = AddCharacter({0, 0, 0}, false);
    EXPECT_EQ(Crossing(other, {-0.5f, 1, 0}, {0.5f, 1, 0}), -1);
    other->abilityFlags = ABILITY_OPEN_DOORS;
    EXPECT_EQ(Crossing(other, {-0.5f, 1, 0}, {0.5f, 1, 0}), 3);
    NextLevel = 7;
    player->lastPos = {-0.5f, 1, 0};
    player->pos = {0.5f, 1, 0};
    DoorCrossCheck(player);
    EXPECT_EQ(NextLevel, 7);
    // A door marked unused is never crossed.
    WorldA.levelDoors[0].flags |= LEVEL_DOOR_DO_NOT_USE;
    EXPECT_EQ(Crossing(player, {-0.5f, 1, 0}, {0.5f, 1, 0}), -1);
}

TEST_F(HubDoorsTest, ADegenerateDoorIsNeverCrossed) {
    LevelDoorPlane plane;
    LoadScene(SceneOf({{"thing", {0, 0, 0}}}, {{"line", {0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0}},
                                              {"point", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}}));
    EXPECT_EQ(LevelDoorPlaneMake(ZeSplineFind(WorldA.scene, "line"), &plane), 0);
    EXPECT_EQ(LevelDoorPlaneMake(ZeSplineFind(WorldA.scene, "point"), &plane), 0);
    EXPECT_EQ(LevelDoorPlaneMake(nullptr, &plane), 0);
    EXPECT_FALSE(plane.valid);
}

// In the hub a door counts only when the progress opens it.
TEST_F(HubDoorsTest, InTheHubOnlyTheOpenedChaptersAndWingsCount) {
    AsHub();
    LoadScene(SceneOf({{"thing", {0, 0, 0}}}, {DoorSpline("door_c01"), DoorSpline("door_c07", 10.0f),
                                              DoorSpline("door_to_e2", 20.0f), DoorSpline("back_home", 30.0f),
                                              DoorSpline("door_bonus", 40.0f)}));
    Configure("door_start spline=\"door_c01\" level=\"c01_a\" door_end "
              "door_start spline=\"door_c07\" level=\"c07_a\" door_end "
              "door_start spline=\"door_to_e2\" level=\"map\" door_end "
              "door_start spline=\"back_home\" level=\"map\" door_end "
              "door_start spline=\"door_bonus\" level=\"bonus_a\" door_end");
    ASSERT_EQ(WorldA.levelDoorCount, 5);
    GameObject* player = AddCharacter({0, 0, 0});
    auto through = [&](float x) { return Crossing(player, {x - 0.5f, 1, 0}, {x + 0.5f, 1, 0}); };
    EXPECT_EQ(through(0.0f), 2) << "area 0 is open in a new game";
    EXPECT_EQ(through(10.0f), -1) << "area 7 is locked";
    EXPECT_EQ(through(20.0f), -1) << "episode two's wing is closed";
    EXPECT_EQ(through(30.0f), LEVEL_HUB) << "a door to the hub that is no wing's counts";
    EXPECT_EQ(through(40.0f), -1) << "the bonus area is locked";
    GameState.areas[7].unlocked = 1;
    GameState.areas[AREA_BONUS].unlocked = 1;
    EXPECT_EQ(through(10.0f), LevelFromName("c07_a"));
    EXPECT_EQ(through(20.0f), LEVEL_HUB) << "an unlocked area opens its episode's wing";
    EXPECT_EQ(through(40.0f), 119);
}

// Level 112's control room holds its door while the script says the players are in it.
TEST_F(HubDoorsTest, TheControlRoomHoldsItsDoor) {
    WorldSetLevel(&WorldA, 112);
    LoadScene(SceneOf({{"thing", {0, 0, 0}}}, {DoorSpline("door_control"), DoorSpline("door_next", 10.0f)}));
    Configure("door_start spline=\"door_control\" level=\"c17_b\" door_end "
              "door_start spline=\"door_next\" level=\"c17_c\" door_end");
    GameObject* player = AddCharacter({0, 0, 0});
    ScriptVarSet(AIBuffer, "InControlRoom", 1.0f, nullptr);
    EXPECT_EQ(Crossing(player, {-0.5f, 1, 0}, {0.5f, 1, 0}), -1);
    EXPECT_EQ(Crossing(player, {9.5f, 1, 0}, {10.5f, 1, 0}), -1) << "the check ends at the control door";
    ScriptVarSet(AIBuffer, "InControlRoom", 0.0f, nullptr);
    EXPECT_EQ(Crossing(player, {-0.5f, 1, 0}, {0.5f, 1, 0}), 113);
}

class HubDoorLogicTest : public HubDoorsTest {
protected:
    void SetUp() override {
        HubDoorsTest::SetUp();
        AsHub();
        LoadScene(SceneOf({{"ep1", {0, 0, 0}},
                           {"ep2", {2, 0, 0}},
                           {"ep3", {4, 0, 0}},
                           {"1_1", {10, 0, 0}},
                           {"1_2", {12, 0, 0}},
                           {"ctrl_1_1", {20, 0, 0}},
                           {"ctrl_B", {22, 0, 0}}},
                          {{"cam_1_1", {0, 5, 0, 0, 0, 0}}}));
        Configure(NamedObstacles({"ep1", "ep2", "ep3", "1_1", "1_2", "ctrl_1_1", "ctrl_B"}));
        HubDoorsSetup();
        UpdateHubDoors();
        ScreenFade = -0.1f;
    }
    LevelObject* Door(const char* name) { return FindLevelObject(&WorldA, name); }
    static bool Locked(const LevelObject* door) { return (door->flags & LOF_LOCKED) != 0; }
};

TEST_F(HubDoorLogicTest, SetUpFindsEachAreasDoorsAndCamera) {
    EXPECT_EQ(AreaTable[0].doorObject, Door("1_1"));
    EXPECT_EQ(AreaTable[0].controlObject, Door("ctrl_1_1"));
    EXPECT_NE(AreaTable[0].cameraSpline, nullptr);
    EXPECT_EQ(AreaTable[2].doorObject, nullptr);
    EXPECT_EQ(LevelObjectSlots[1], Door("ep2"));
    EXPECT_EQ(HubDoors.episode, -1);
    HubAreaRowsClear();
    EXPECT_EQ(AreaTable[0].doorObject, nullptr);
}

// Opening a chapter door while an episode door is open: the episode doors stay locked until the chapter
// door's fade is back at 0.
TEST_F(HubDoorLogicTest, AChapterDoorKeepsTheEpisodeDoorsLockedUntilItFadesOut) {
    DoorFrames(1);
    EXPECT_FALSE(Locked(Door("ep1"))) << "episode one has an open area";
    EXPECT_TRUE(Locked(Door("ep2"))) << "episode two has none";
    EXPECT_TRUE(Locked(Door("1_2")));
    Open(Door("1_1"), true);
    DoorFrames(30);
    EXPECT_EQ(HubDoors.chapter, 0);
    EXPECT_FLOAT_EQ(HubDoors.chapterFade, 1.0f);
    EXPECT_TRUE(Locked(Door("ep1")));
    Open(Door("1_1"), false);
    DoorFrames(10);
    EXPECT_GT(HubDoors.chapterFade, 0.0f);
    EXPECT_TRUE(Locked(Door("ep1"))) << "still fading out";
    DoorFrames(30);
    EXPECT_EQ(HubDoors.chapterFade, 0.0f);
    EXPECT_FALSE(Locked(Door("ep1")));
    // An open episode door closes and locks the others and, while it is lit, the chapter doors.
    Open(Door("ep2"), true);
    DoorFrames(2);
    EXPECT_TRUE(Locked(Door("ep1")));
    EXPECT_TRUE(Locked(Door("1_1")));
    EXPECT_EQ(HubDoors.episode, 1);
}

// The fades run only while the screen is exactly clear.
TEST_F(HubDoorLogicTest, SelectionsWaitForAClearScreen) {
    Open(Door("1_1"), true);
    for (float fade : {-0.09f, 0.0f, 1.0f}) {
        ScreenFade = fade;
        DoorFrames(5);
        EXPECT_EQ(HubDoors.chapter, -1) << fade;
        EXPECT_EQ(HubDoors.chapterFade, 0.0f) << fade;
    }
    ScreenFade = -0.1f;
    DoorFrames(1);
    EXPECT_EQ(HubDoors.chapter, 0);
}

// A control door held open for two seconds opens the waiting page once, aimed at the chapter's entry.
TEST_F(HubDoorLogicTest, AHeldControlDoorOpensTheChapterPagesOnce) {
    LevelObject* control = Door("ctrl_1_1");
    DoorFrames(1);
    EXPECT_TRUE(Locked(control)) << "no pieces yet";
    GameState.areas[0].piecesCollected = 1;
    DoorFrames(1);
    EXPECT_FALSE(Locked(control));
    Open(control, true);
    DoorFrames(119);
    EXPECT_EQ(GameMenuOpenId(), -1);
    DoorFrames(2);
    EXPECT_EQ(GameMenuOpenId(), HUB_PAGE_WAITING);
    EXPECT_EQ(GamePaused, 1);
    EXPECT_EQ(HubPendingPage, HUB_PAGE_CHAPTER);
    EXPECT_EQ(HubChosenLevel, AreaTable[0].levels[0]);
    EXPECT_EQ(HubSelectedArea(), 0) << "the area camera takes the chapter's row";
    const int levels = GameMenuIndex;
    DoorFrames(60);
    EXPECT_EQ(GameMenuIndex, levels) << "the waiting page is pushed once per selection";
    // The bonus area's control door waits for its tokens.
    EXPECT_TRUE(Locked(Door("ctrl_B")));
}

TEST_F(HubDoorsTest, TheAreaResetStartsTheAreaFromItsStoredProgress) {
    CurrentArea = 1;
    GameState.levelWords[7] = 0x5;
    GameState.levelWords[13] = 0x1;
    LevelSaveRecordOf(8)->levelFlags = 0x77;
    // The level being started was set up from its record and marked visited before the reset.
    const int started = CurrentLevel;
    CurrentLevel = 9;
    LevelSaveRecordOf(9)->levelFlags = 0x33;
    LevelSaveMarkVisited(LevelSaveRecordOf(9));
    GameState.levelWords[9] = 0x4;
    GameObject* player = AddCharacter({0, 0, 0});
    player->maxHealth = 6;
    player->health = 2;
    HubState = HUB_STATE_PAGE_CLOSED;
    CutSceneSeen[CUT_SCENE_SEEN_AREA][5] = 2;
    CutSceneSeen[CUT_SCENE_SEEN_GAME][5] = 1;
    FlowRecorder recorder;
    ResetAreaState();
    EXPECT_EQ(recorder.Count("LevelLogicAreaReset"), 1) << "the level logic's area words are reset once";
    EXPECT_EQ(CutSceneSeen[CUT_SCENE_SEEN_AREA][5], 0) << "the area's cut scenes are unseen again";
    EXPECT_EQ(CutSceneSeen[CUT_SCENE_SEEN_GAME][5], 1) << "the game's are kept";
    CutSceneSeen[CUT_SCENE_SEEN_GAME][5] = 0;
    EXPECT_EQ(LevelSaveRecordOf(7)->progress, 0x5);
    EXPECT_EQ(LevelSaveRecordOf(13)->progress, 0x1);
    EXPECT_EQ(LevelSaveRecordOf(8)->levelFlags, 0u) << "each of the area's records starts cleared";
    EXPECT_EQ(LevelSaveRecordOf(9)->progress, 0x4 | LEVEL_PROGRESS_VISITED) << "the started level stays visited";
    EXPECT_EQ(LevelSaveRecordOf(9)->levelFlags, 0x33u) << "and its record stays as its world was set up";
    CurrentLevel = started;
    EXPECT_EQ(player->health, 6);
    EXPECT_EQ(HubState, 0) << "the page state lasts only in the hub";
    EXPECT_TRUE(GameDeferredFlags & DEFER_FORCE_RESTART);
    EXPECT_EQ(std::memcmp(&GameStateAreaStart, &GameState, sizeof GameState), 0);
    CurrentArea = AREA_HUB;
    HubState = HUB_STATE_PAGE_CLOSED;
    ResetAreaState();
    EXPECT_EQ(HubState, HUB_STATE_PAGE_CLOSED);
}

}  // namespace
