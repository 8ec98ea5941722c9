// The cut scenes' characters: each bound to its type's cast model when the cut scene starts, and the
// clips it plays (changes, blends, wrapping and holding).
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "actors/actors_fixture.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndrstore.h"
#include "game/cutscene/cut.h"
#include "game/cutscene/gcutscn.h"
#include "game/world/levelinfo.h"
#include "support/cut_file.h"

namespace {

// Clip 1 loops over 10 frames; clip 2 lasts 10 frames and holds there.
CutSceneClipInfo TenFrameClips(const void*, int clip) { return {10.0f, clip == 1}; }

TEST(CutSceneClips, ChangesBlendsWrapsAndHolds) {
    struct Step {
        CutSceneClipKey key;  // clip, clip start, blend time, speed
        // Frames passed since the last step; 0 stands for a wait, in which no clip may move.
        float frames;
        // 255 in previous means that no old clip is being blended out.
        uint8_t clip, previous;
        float time, previousTime, blend;  // previousTime is checked while an old clip plays
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Clip time counts from frame 1, so a ten-frame loop wraps by 9: 9 + 1.5 = 10.5 becomes 1.5,
    // while the holding clip stops 9 + 3 at 10. In the blend of 4 frames the weight goes 0, 0.25,
    // 0.75, and on reaching 1 the old clip is dropped. A start of -4 is raised to 1, and clip
    // number 300 falls back to clip 0.
    const Case cases[] = {
        {"a first clip shows its clip start, then runs at its speed",
         {{{2, 3.0f, 0.0f, 0.5f}, 2.0f, 2, 255, 3.0f, 0.0f, 1.0f},
          {{2, 3.0f, 0.0f, 0.5f}, 2.0f, 2, 255, 4.0f, 0.0f, 1.0f}}},
        {"a looping clip wraps past its end",
         {{{1, 9.0f, 0.0f, 1.0f}, 1.0f, 1, 255, 9.0f, 0.0f, 1.0f},
          {{1, 9.0f, 0.0f, 1.0f}, 1.5f, 1, 255, 1.5f, 0.0f, 1.0f}}},
        {"a clip that does not loop holds at its end",
         {{{2, 9.0f, 0.0f, 1.0f}, 1.0f, 2, 255, 9.0f, 0.0f, 1.0f},
          {{2, 9.0f, 0.0f, 1.0f}, 3.0f, 2, 255, 10.0f, 0.0f, 1.0f}}},
        {"a change with a blend time fades in over it while the old clip plays on",
         {{{1, 1.0f, 0.0f, 1.0f}, 1.0f, 1, 255, 1.0f, 0.0f, 1.0f},
          {{2, 5.0f, 4.0f, 1.0f}, 1.0f, 2, 1, 5.0f, 2.0f, 0.0f},
          {{2, 5.0f, 4.0f, 1.0f}, 1.0f, 2, 1, 6.0f, 3.0f, 0.25f},
          {{2, 5.0f, 4.0f, 1.0f}, 2.0f, 2, 1, 8.0f, 5.0f, 0.75f},
          {{2, 5.0f, 4.0f, 1.0f}, 1.0f, 2, 255, 9.0f, 0.0f, 1.0f}}},
        {"a change without a blend time switches at once",
         {{{1, 1.0f, 0.0f, 1.0f}, 1.0f, 1, 255, 1.0f, 0.0f, 1.0f},
          {{2, 5.0f, 0.0f, 1.0f}, 1.0f, 2, 255, 5.0f, 0.0f, 1.0f}}},
        {"nothing moves while the music is awaited",
         {{{2, 3.0f, 0.0f, 1.0f}, 0.0f, 2, 255, 3.0f, 0.0f, 1.0f},
          {{2, 3.0f, 0.0f, 1.0f}, 0.0f, 2, 255, 3.0f, 0.0f, 1.0f}}},
        {"a clip start before the first frame and a damaged clip number",
         {{{2, -4.0f, 0.0f, 1.0f}, 1.0f, 2, 255, 1.0f, 0.0f, 1.0f},
          {{300, 3.0f, 0.0f, 1.0f}, 1.0f, 0, 255, 3.0f, 0.0f, 1.0f}}},
    };
    for (const Case& c : cases) {
        ZeGCutCharState state{};
        // Zero is a valid clip number, so a zeroed state would look as if clip 0 were already
        // playing and the first key would count as a change.
        state.clip = state.previous = ZE_GCUT_NONE;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            CutSceneClipsStep(&state, step.key, step.frames, TenFrameClips, nullptr);
            SCOPED_TRACE(std::string(c.what) + ", step " + std::to_string(i));
            EXPECT_EQ(state.clip, step.clip);
            EXPECT_EQ(state.previous, step.previous);
            EXPECT_FLOAT_EQ(state.clipTime[0], step.time);
            // Rows without an old clip carry 0 as a filler in previousTime, so clipTime[1] is
            // compared only during a blend.
            if (step.previous != ZE_GCUT_NONE) {
                EXPECT_FLOAT_EQ(state.clipTime[1], step.previousTime);
            }
            EXPECT_FLOAT_EQ(state.blend, step.blend);
        }
    }
}

// Gives each test its own world and level and points the game's globals at them. Tests still have
// to fill the cast list, write the ".cut" files and call CutSceneLevelSetup themselves, in that
// order.
class CutCharacters : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        CutSceneHooksInstall();
        savedMusic = CutSceneMusic;
        CutSceneMusic = {[](int, int, void*) {}, [](void*, int) {}, [] { return 1; }};
        SoundDisabled = 1;
        world = {};
        // Slot 0 is a real slot, so the zeroed table would map every id to it; 0xFF marks an id
        // without a slot.
        memset(world.cutSceneSlotOfId, 0xFF, sizeof world.cutSceneSlotOfId);
        // A copy, so that tests can change the shadow, reflection and cut-scene settings without
        // touching LevelTable.
        level = LevelTable[0];
        world.levelInfo = &level;
        previousWorld = WorldInfo;
        WorldInfo = &world;
        FrameTime = 1.0f / 30.0f;
    }
    void TearDown() override {
        CutScenesRelease(&world);
        CutSceneModeEnd(&world);
        WorldInfo = previousWorld;
        CutSceneMusic = savedMusic;
        ZeGCutGameHooks = {};
        ActorsTest::TearDown();
    }

    // The word struct is needed here: the global variable WorldInfo has the same name as the type
    // and hides it.
    struct WorldInfo world;
    struct WorldInfo* previousWorld = nullptr;
    LevelInfo level;
    CutSceneMusicServices savedMusic;
};

TEST_F(CutCharacters, CastCharactersTakeTheirTypesLoadedModelsWhenTheCutSceneStarts) {
    LoadType(0, {1});
    const char* typeName = CharacterNameFromId(0);
    ASSERT_NE(typeName, nullptr);
    std::string shouted = typeName;
    // The cast to unsigned char matters because toupper is undefined for negative values other
    // than EOF, and plain char may be signed.
    for (char& c : shouted) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // Type numbers, ended by 255. A character can only be bound to a type in this list.
    const uint8_t cast[] = {0, 1, 255};
    memcpy(world.castList, cast, sizeof cast);

    // A hero of type 0 (named in capitals) playing clip 2 from frame 3, and a character not in the cast.
    CutFile f;
    f.cameraSystem = true;
    f.cameras = {CutCamera{}};
    f.characterSystem = true;
    CutCharacter hero;
    hero.name = shouted;
    hero.anim = 0;
    CutCharacter stranger;
    stranger.name = "nobody";
    f.characters = {hero, stranger};
    // The last four values are the clip key in the order of CutSceneClipKey: clip 2, start 3,
    // blend time 0, speed 1.
    f.records = {CutPackedRecord(f.length, ZE_GCUT_CHANNELS_CHARACTER, {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 3, 0, 1})};
    dir.Write("cutscenes/cut03.cut", CutFileBuild(f).bytes);
    uint8_t ids[] = {3, 255};
    level.cutScenes = ids;
    world.memCursor = top;
    world.memEnd = end;
    CutSceneLevelSetup(&world);
    ZeGCutInstance* instance = CutSceneFindById(&world, 3);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->characters[0].object, nullptr);  // the level start loads the models later

    // Binding happens at this call. The unknown name does not stop the cut scene: it still starts,
    // the stranger keeps a null object and the report names him.
    ASSERT_EQ(CutScenePlay(3), 1);
    EXPECT_EQ(instance->characters[0].object, APICharacterSlotOf(0));
    EXPECT_EQ(instance->characters[1].object, nullptr);
    EXPECT_TRUE(reports.Has("CUT_FindCharacters: cannot fixup cutscene character <nobody>"));

    CutScenesUpdate(0);
    CutSceneItemsDraw();
    EXPECT_EQ(instance->characters[0].clip, 2);
    EXPECT_FLOAT_EQ(instance->characters[0].clipTime[0], 3.0f);
    // No update comes between the two draws, so it is the draw that steps the clip: the first
    // shows the start, 3, and this one adds 2 frames at speed 1.
    CutSceneItemsDraw();
    EXPECT_FLOAT_EQ(instance->characters[0].clipTime[0], 5.0f);  // two frames at 30 frames a second
}

// The player's own model stands in for a scripted one in three areas' cut scenes, for the given types.
TEST(CutSceneStandIn, ThreeRowsReplaceTheScriptedModelForThePlayersType) {
    // A replacement needs area, cut scene, scripted type and player type to match together;
    // otherwise the scripted type is drawn. The last four rows each change one value of the
    // matching row 3, 30, 34, 120 and so get the scripted type back. Area 3 accepts both cut scene
    // 30 and 31.
    struct Case {
        int area, cutScene, scripted, player, drawn;
    } cases[] = {
        {10, 58, 57, 121, 121}, {13, 67, 85, 84, 84}, {3, 30, 34, 120, 120},
        {3, 31, 34, 120, 120},  {3, 32, 34, 120, 34},  // another cut scene
        {4, 30, 34, 120, 34},                          // another area
        {3, 30, 35, 120, 35},                          // another scripted model
        {3, 30, 34, 121, 34},                          // the player plays another type
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutSceneStandInType(c.area, c.cutScene, c.scripted, c.player), c.drawn)
            << c.area << " " << c.cutScene << " " << c.scripted << " " << c.player;
}

// A cast character asking for shadows gets one under it on the ground below, at the level's alpha; one
// asking for a reflection is queued again, mirrored, only over reflective ground near the camera.
TEST_F(CutCharacters, ShadowsAndReflectionsOfACastCharacter) {
    LoadType(0, {1});
    CharacterParams& params = *CharacterTypeTable[0].params;
    params.blobShadowSize = 0.4f;
    params.shadowLocators = 0;  // one shadow, under the model
    const uint8_t cast[] = {0, 1, 255};
    memcpy(world.castList, cast, sizeof cast);
    level.blobShadowAlpha = 120;
    // The cut scene's row takes the level's alpha, fades and reflection range.
    const CutSceneInfo savedRow = CutSceneTable[3];
    // This row is global, so it is put back at the end of the test.
    CutSceneTable[3].blobShadowAlpha = 255;
    CutSceneTable[3].blobFadeNear = CutSceneTable[3].blobFadeFar = CutSceneTable[3].reflectRange = -1.0f;
    level.settings.blobShadowFadeNear = 50.0f;
    level.settings.blobShadowFadeFar = 60.0f;
    struct Case {
        const char* what;
        uint8_t flags;
        // Surface kind of the floor: 22 and 29 reflect, 0 does not. The first row has a reflective
        // floor but no flag, which shows that the ground alone brings no reflection.
        uint8_t groundKind;
        float reflectRange;
        bool shadow, reflected;
    } cases[] = {
        {"neither", 0, 22, 100.0f, false, false},
        {"a shadow", ZE_GCUTCHAR_SHADOW, 0, 100.0f, true, false},
        {"a reflection over reflective ground", ZE_GCUTCHAR_REFLECT, 22, 100.0f, false, true},
        {"a reflection over plain ground", ZE_GCUTCHAR_REFLECT, 0, 100.0f, false, false},
        {"a reflection out of the camera's range", ZE_GCUTCHAR_REFLECT, 29, 0.5f, false, false},
        {"both", ZE_GCUTCHAR_SHADOW | ZE_GCUTCHAR_REFLECT, 29, 100.0f, true, true},
    };
    ZeRndrInit(0);
    // Queue items of the model drawn once, or -1 until measured. The first case sets it, so the
    // case with neither effect has to stay first.
    int plainItems = -1;
    for (const Case& c : cases) {
        TerFace floor = TerFloor(-5, -5, 5, 5, -0.5f);
        floor.surface = c.groundKind;
        Ground({{floor}});
        level.settings.reflectionRange = c.reflectRange;
        CutFile f;
        f.cameraSystem = true;
        f.cameras = {CutCamera{}};
        f.characterSystem = true;
        CutCharacter hero;
        hero.name = CharacterNameFromId(0);
        hero.anim = 0;
        hero.flags = c.flags;
        f.characters = {hero};
        // The third value moves the character away from the camera, within a range of 100 but
        // beyond one of 0.5.
        f.records = {CutPackedRecord(f.length, ZE_GCUT_CHANNELS_CHARACTER, {0, 0, 3, 0, 0, 0, 1, 1, 1, 2, 3, 0, 1})};
        dir.Write("cutscenes/cut03.cut", CutFileBuild(f).bytes);
        uint8_t ids[] = {3, 255};
        level.cutScenes = ids;
        // Every case loads into the same memory again, which is possible because the previous case
        // released its cut scenes.
        world.memCursor = top;
        world.memEnd = end;
        CutSceneLevelSetup(&world);
        ASSERT_EQ(CutScenePlay(3), 1) << c.what;
        CutScenesUpdate(0);
        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        CutSceneItemsDraw();
        const int shadowVertices = ZeRndrDynStorePosition();
        // The shadow takes one queue item of its own, left out here so that only the model's items
        // are compared. With a plain count of 3, a reflected model gives 6, with or without a
        // shadow. Both counts are read before the frame ends.
        const int items = ZeMtlQueuedItems(nullptr, nullptr) - (shadowVertices ? 1 : 0);
        ZeRndrEndFrame();
        EXPECT_EQ(shadowVertices, c.shadow ? 8 : 0) << c.what;
        if (plainItems < 0) plainItems = items;
        EXPECT_GT(items, 0) << c.what;
        EXPECT_EQ(items, c.reflected ? 2 * plainItems : plainItems) << c.what;
        CutScenesRelease(&world);
        CutSceneModeEnd(&world);
        // The next setup must not find the slot of this case's cut scene.
        memset(world.cutSceneSlotOfId, 0xFF, sizeof world.cutSceneSlotOfId);
    }
    ZeRndrRelease();
    CutSceneTable[3] = savedRow;
}

}  // namespace
