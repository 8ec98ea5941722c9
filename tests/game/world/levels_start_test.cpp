// The level start (its order, the shared state cleared before the init callback, the opening menu, the
// renderer's switches by level), the world release, and the level framework's helpers: the back-exit
// table, the one-shot pickup groups, the fade specials, the level endings.
#include <cstring>

#include "actors/gameobject.h"
#include "engine/core/zehooks.h"
#include "engine/core/zemath.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zecamera.h"
#include "engine/scene/zespecial.h"
#include "game/camera/gamecamera.h"
#include "game/objects/levelextras.h"
#include "game/objects/levelsave.h"
#include "game/terrain/terrain.h"
#include "game/world/flowservices.h"
#include "levels_fixture.h"
#include "support/capture.h"
#include "support/scene_files.h"
#include "support/terrain_file.h"

namespace {

TEST_F(LevelsTest, StartRunsItsStepsAndTheInitCallbackAfterTheSharedStateClears) {
    static LevelState seen;
    static int initCalls;
    initCalls = 0;
    LevelTable[2].init = [] {
        seen = LevelShared;
        ++initCalls;
    };
    struct WorldInfo* world = Load(2);
    memset(&LevelShared, 0x5A, sizeof LevelShared);
    LevelTimer = 3.0f;
    recorder.Clear();
    StartLevel(world);
    EXPECT_EQ(initCalls, 1);
    const LevelState zero{};
    EXPECT_EQ(memcmp(&seen, &zero, offsetof(LevelState, timer)), 0);
    EXPECT_FLOAT_EQ(seen.timer, 3.0f);  // not one of the seven cleared items
    EXPECT_TRUE(
        recorder.InOrder({"DynamicMusicReset", "LevelSfxListBuild", "TerrainLevelReset", "SpecialSlotsReset",
                          "TurretsLevelReset", "GameObjectTableSetCurrent", "CreaturesLevelStart", "PickupsReset",
                          "LevelStateClear", "LevelInitCallback", "GameMenuPush", "PlayerLightsAttach"}));
    EXPECT_EQ(world->started, 1);
    EXPECT_EQ(GameDeferredFlags & (DEFER_LEVEL_START | DEFER_OBJECTS_RESTORE),
              DEFER_LEVEL_START | DEFER_OBJECTS_RESTORE);
    EXPECT_TRUE(LevelSaveVisited(world->saveRecord));
    // The editors' data is the level's own: "<level path>.obj", not one file for the whole folder.
    EXPECT_EQ(EditorDataLocation.mode, 2);
    EXPECT_STREQ(EditorDataLocation.path, world->levelPath);
    EXPECT_EQ(strncmp(EditorDataLocation.path, "levels\\chapter01\\", 17), 0);
    // The world's game objects are the current table.
    ASSERT_NE(world->gameObjects, nullptr);
    EXPECT_EQ(GameObjectTable, world->gameObjects->records);
}

TEST_F(LevelsTest, TheOpeningMenuByLevel) {
    struct Case {
        int level;
        int menu;
    };
    const Case cases[] = {{LEVEL_TITLES, 1}, {LEVEL_CREDITS, 16}, {LEVEL_STATUS, 17}, {6, 17},
                          {2, -1},           {LEVEL_HUB, -1}};
    for (const Case& c : cases) {
        FreePlay = FreePlayNext = 1;
        // A party carried from a chapter: the player's character and the party character beside it.
        CarriedPlayerBytes[0] = 0, CarriedPlayerFlags[0] = 1;
        CarriedPlayerBytes[1] = 3, CarriedPlayerFlags[1] = 0;
        struct WorldInfo* world = Load(c.level);
        recorder.Clear();
        StartLevel(world);
        const int at = recorder.Find("GameMenuPush");
        ASSERT_GE(at, 0) << c.level;
        EXPECT_EQ(recorder.steps[at].second, c.menu) << c.level;
        EXPECT_EQ(FreePlay, c.level == LEVEL_HUB ? 0 : 1) << c.level;
        // Only the titles drop it: the game in progress ends there.
        const bool dropped = c.level == LEVEL_TITLES;
        EXPECT_EQ(CarriedPlayerBytes[0], dropped ? -1 : 0) << c.level;
        EXPECT_EQ(CarriedPlayerBytes[1], dropped ? -1 : 3) << c.level;
        EXPECT_EQ(CarriedPlayerFlags[0], dropped ? 0 : 1) << c.level;
        WorldRelease(world);
        WorldFree(world, -1);
    }
    FreePlay = FreePlayNext = 0;
    for (int i = 0; i < 8; ++i) CarriedPlayerBytes[i] = -1, CarriedPlayerFlags[i] = 0;
}

TEST_F(LevelsTest, TheRenderersSwitchesByLevelUnderTheirOptions) {
    struct Case {
        int level;
        int floorOption, shadowOption;
        int floorCopy, floorReflection, shadowMap;
        float bias;
    };
    const Case cases[] = {
        {2, 1, 1, 1, 1, 0, 0.0f},     {2, 0, 1, 0, 0, 0, 0.0f},     {3, 1, 1, 0, 1, 0, 0.0f},
        {76, 1, 1, 0, 1, 1, 0.0f},    {76, 1, 0, 0, 1, 0, 0.0f},    {90, 1, 1, 1, 1, 0, -6.5f},
        {54, 1, 1, 0, 1, 0, -1.142f}, {48, 0, 0, 0, 0, 0, -2.586f}, {123, 1, 1, 1, 1, 0, 0.0f},
    };
    for (const Case& c : cases) {
        ZeWin32SetRenderOption(15, c.floorOption);
        ZeWin32SetRenderOption(7, c.shadowOption);
        WorldSetLevel(&WorldA, c.level);
        StartLevel(&WorldA);
        EXPECT_EQ(ZeEffectsFloorCopySwitch(), c.floorCopy) << c.level;
        EXPECT_EQ(ZeEffectsFloorReflectionSwitch(), c.floorReflection) << c.level;
        EXPECT_EQ(ZeEffectsShadowMapSwitch(), c.shadowMap) << c.level;
        EXPECT_EQ(ZeEffectsShadowMapCompanion(), 0) << c.level;
        EXPECT_FLOAT_EQ(ZeEffectsFloorHeight(), c.bias) << c.level;
        WorldFree(&WorldA, -1);
    }
    ZeWin32RenderOptionsDefault();
}

TEST_F(LevelsTest, TheReleaseClearsWhatPointsIntoTheWorld) {
    WriteTypical(2);
    struct WorldInfo* world = Load(2);
    WorldInfo = world;
    StartLevel(world);
    ASSERT_NE(TerrainCurrent(), nullptr);
    ASSERT_NE(GameObjectTable, nullptr);
    const int live = ZeGScnLiveCount();
    WorldRelease(world);
    EXPECT_EQ(TerrainCurrent(), nullptr);
    EXPECT_EQ(GameObjectTable, nullptr);
    EXPECT_EQ(ZeGScnLiveCount(), live - 1);  // the level scene
    WorldFree(world, -1);
}

// --- The level framework ---

TEST_F(LevelsTest, TheBackExitTableInAndOutOfFreePlay) {
    WorldSetLevel(&WorldA, 20);
    WorldInfo = &WorldA;
    WorldA.hasBackExit = 1;
    WorldA.backExitMin = ZeVec3{-1, -1, -1};
    WorldA.backExitMax = ZeVec3{1, 1, 1};
    GameObject lead{};
    LeadCharacter = &lead;
    struct Case {
        int level;
        ZeVec3 at;
        int freePlay;
        int choice;
    };
    const Case cases[] = {
        {20, {0, 50, 0}, 0, 19},  // inside (the height does not count)
        {20, {5, 0, 0}, 0, 21},   // outside: the outro
        {20, {5, 0, 0}, 1, 22},   // free play: the status level
        {93, {5, 0, 0}, 1, 97},   // 95 + 2F
        {57, {5, 0, 0}, 1, 61},   // 59 + 2F
        {91, {1, 0, 1}, 1, 92},   // on the box's edge counts as inside
        {2, {0, 0, 0}, 0, -1},    // no row: the choice stays
    };
    for (const Case& c : cases) {
        ExitLevelChoice = -1;
        FreePlay = c.freePlay;
        lead.pos = c.at;
        EXPECT_EQ(LevelBackExitChoose(c.level), c.level == 2 ? 0 : 1);
        EXPECT_EQ(ExitLevelChoice, c.choice) << c.level << " " << c.freePlay;
    }
    // Without a back-exit box, or without a lead character, the choice stays.
    ExitLevelChoice = 7;
    WorldA.hasBackExit = 0;
    LevelBackExitChoose(20);
    EXPECT_EQ(ExitLevelChoice, 7);
    WorldA.hasBackExit = 1;
    LeadCharacter = nullptr;
    LevelBackExitChoose(20);
    EXPECT_EQ(ExitLevelChoice, 7);
    FreePlay = 0;
}

TEST_F(LevelsTest, APickupGroupIsReleasedOnce) {
    PickupGroupReleaseOnce(5, 0);
    EXPECT_EQ(PickupGroupReleased[5], 0);
    for (int frame = 0; frame < 3; ++frame) PickupGroupReleaseOnce(5, 1);
    EXPECT_EQ(PickupGroupReleased[5], 1);
    PickupGroupReleaseOnce(-1, 1);
    PickupGroupReleaseOnce(LEVEL_PICKUP_GROUPS, 1);
    LevelStateClear();
    EXPECT_EQ(PickupGroupReleased[5], 0);
}

TEST_F(LevelsTest, FadeSpecialsFadeInWithTheCamerasDistance) {
    dir.Write("fade.gsc", WriteGsc(FixtureSampleScene()).bytes);
    WorldSetLevel(&WorldA, 2);
    WorldInfo = &WorldA;
    ZeGScn* scene = ZeGScnLoadScene(&WorldA.memCursor, WorldA.memEnd, "fade.gsc");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(ZeSpecialFind(scene, &FadeSpecials[0], "Door_A", 0), 1);
    // The special sits at its instance's matrix; the camera moves along x away from it.
    const ZeMtx* matrix = &ZeSpecialGetInstance(&FadeSpecials[0])->matrix;
    static float drawnAlpha;
    drawnAlpha = -1.0f;
    ZeHookIndex hooks = ZeHooks;
    hooks.scene.specialDraw = [](void*, const ZeMtx*) {
        ZeRndrStateBlock block{};
        ZeRndrFillStateBlock(&block);
        drawnAlpha = block.itemAlpha;
    };
    ZeHooksInstall(hooks);
    struct Case {
        float distance;
        float alpha;  // -1: not drawn
    };
    const Case cases[] = {{0.4f, -1.0f}, {0.5f, -1.0f}, {1.25f, 0.5f}, {2.0f, 1.0f}, {9.0f, 1.0f}};
    for (const Case& c : cases) {
        drawnAlpha = -1.0f;
        // The distance is the game camera's.
        ZeMtx& camera = GameCamera->matrix;
        ZeMtxIdentity(&camera);
        camera.m[3][0] = matrix->m[3][0] + c.distance;
        camera.m[3][1] = matrix->m[3][1];
        camera.m[3][2] = matrix->m[3][2];
        FadeSpecialsDraw();
        EXPECT_NEAR(drawnAlpha, c.alpha, 1e-5f) << c.distance;
    }
    ZeHooksReset();
    ZeGScnFree(scene);
    LevelStateClear();
}

TEST_F(LevelsTest, LevelEndingsTakeTheExitChoiceOrTheAreasNextLevel) {
    WorldSetLevel(&WorldA, 3);
    WorldInfo = &WorldA;
    struct Case {
        int level;
        int choice;
        int next;
    };
    const Case cases[] = {{3, 9, 9}, {3, -1, 4}, {6, -1, LEVEL_HUB}, {LEVEL_TITLES, -1, LEVEL_STATUS}};
    for (const Case& c : cases) {
        WorldSetLevel(&WorldA, c.level);
        ExitLevelChoice = c.choice;
        LevelCompleteAtExit();
        EXPECT_EQ(NextLevel, c.next) << c.level;
    }
    StreamLevel = 40;
    StreamContinue = 0;
    LevelEndDirect(5);
    EXPECT_EQ(NextLevel, 5);
    EXPECT_EQ(StreamContinue, 1);
    StreamLevel = -1;
}

// Splashes over the lead character's ground: water (kinds 24 and 25) with nothing beneath its surface.
TEST_F(LevelsTest, SplashesOnlyOverWaterWithoutASecondSurface) {
    WorldSetLevel(&WorldA, 58);
    WorldInfo = &WorldA;
    RippleEffect ripple{};
    WorldA.rippleEffects = &ripple;
    WorldA.rippleEffectCount = 1;
    WorldA.rippleTypes[1] = 0;
    GameObject lead{};
    // Attempts land within 3 units of the lead each way: from 1.0 up, a floor 0.5 below the water is
    // always within the probe's 5-unit range.
    lead.pos = ZeVec3{0.0f, 1.0f, 0.0f};
    LeadCharacter = &lead;
    struct Case {
        const char* name;
        uint8_t surface;
        bool below;  // a second floor under the first
        bool splashes;
    };
    const Case cases[] = {
        {"water", 24, false, true},
        {"deep water", 25, false, true},
        {"ground", 3, false, false},
        {"water over a floor", 24, true, false},
    };
    for (const Case& c : cases) {
        TerFace top = TerFloor(-20.0f, -20.0f, 20.0f, 20.0f, 0.0f);
        top.surface = c.surface;
        TerGroup faces = {top};
        if (c.below) faces.push_back(TerFloor(-20.0f, -20.0f, 20.0f, 20.0f, -0.5f));
        dir.Write("splash.ter", TerFileBuilder().Piece(0, {0.0f, 0.0f, 0.0f}, {faces}).Build());
        uint8_t* const cursor = WorldA.memCursor;
        TerrainData* terrain = TerrainSetup(0, &WorldA.memCursor, WorldA.memEnd, 0, "splash", nullptr, 0,
                                            TERRAIN_MAXTERLIST, TERRAIN_MAXTER, TERRAIN_MAXPLATFORMS);
        ASSERT_NE(terrain, nullptr) << c.name;
        TerrainSetCurrent(terrain);
        recorder.Clear();
        GameRandReset();
        for (int attempt = 0; attempt < 40; ++attempt) RippleSplashSpawn();
        EXPECT_EQ(recorder.Count("RippleSplash") > 0, c.splashes) << c.name;
        TerrainSetCurrent(nullptr);
        WorldA.memCursor = cursor;
    }
    // No ripple list, or a ripple type naming no record: no splash.
    recorder.Clear();
    WorldA.rippleTypes[1] = 3;
    RippleSplashSpawn();
    WorldA.rippleEffects = nullptr;
    RippleSplashSpawn();
    EXPECT_EQ(recorder.Count("RippleSplash"), 0);
    LeadCharacter = nullptr;
}

}  // namespace
