// The cut scenes' characters: each bound to its type's cast model when the cut scene starts, and the
// clips it plays (changes, blends, wrapping and holding).
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "actors/actors_fixture.h"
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
        float frames;
        uint8_t clip, previous;
        float time, previousTime, blend;  // previousTime is checked while an old clip plays
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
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
        state.clip = state.previous = ZE_GCUT_NONE;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            CutSceneClipsStep(&state, step.key, step.frames, TenFrameClips, nullptr);
            SCOPED_TRACE(std::string(c.what) + ", step " + std::to_string(i));
            EXPECT_EQ(state.clip, step.clip);
            EXPECT_EQ(state.previous, step.previous);
            EXPECT_FLOAT_EQ(state.clipTime[0], step.time);
            if (step.previous != ZE_GCUT_NONE) {
                EXPECT_FLOAT_EQ(state.clipTime[1], step.previousTime);
            }
            EXPECT_FLOAT_EQ(state.blend, step.blend);
        }
    }
}

class CutCharacters : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        CutSceneHooksInstall();
        savedMusic = CutSceneMusic;
        CutSceneMusic = {[](int, int, void*) {}, [](void*, int) {}, [] { return 1; }};
        SoundDisabled = 1;
        world = {};
        memset(world.cutSceneSlotOfId, 0xFF, sizeof world.cutSceneSlotOfId);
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
    for (char& c : shouted) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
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

    ASSERT_EQ(CutScenePlay(3), 1);
    EXPECT_EQ(instance->characters[0].object, APICharacterSlotOf(0));
    EXPECT_EQ(instance->characters[1].object, nullptr);
    EXPECT_TRUE(reports.Has("CUT_FindCharacters: cannot fixup cutscene character <nobody>"));

    CutScenesUpdate(0);
    CutSceneItemsDraw();
    EXPECT_EQ(instance->characters[0].clip, 2);
    EXPECT_FLOAT_EQ(instance->characters[0].clipTime[0], 3.0f);
    CutSceneItemsDraw();
    EXPECT_FLOAT_EQ(instance->characters[0].clipTime[0], 5.0f);  // two frames at 30 frames a second
}

}  // namespace
