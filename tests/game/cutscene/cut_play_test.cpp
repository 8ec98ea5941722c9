// The game's side of cut scenes: the level's slots, starting, the frame update with its timed events,
// the end actions, the placements and the letterbox.
#include "game/cutscene/gcut_fixture.h"

#include "engine/render/ze2d.h"
#include "game/cutscene/cut.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "game/world/worldinfo.h"

namespace {

class CutPlay : public GCutTest {
protected:
    void SetUp() override {
        GCutTest::SetUp();
        GameFlowReset();
        CutSceneHooksInstall();
        saved = CutSceneMusic;
        // The lambda captures nothing, so musicReady is static to let it read the value a test
        // sets while a cut scene runs.
        CutSceneMusic = {[](int, int, void*) {}, [](void*, int) {}, [] { return musicReady; }};
        musicReady = 1;
        world = {};
        memset(world.cutSceneSlotOfId, 0xFF, sizeof world.cutSceneSlotOfId);
        world.memCursor = buffer;
        world.memEnd = buffer + kBytes;
        level = LevelTable[0];
        world.levelInfo = &level;
        // The door that the end action go_through_door looks up by name; its target, level 7, is
        // what NextLevel must become.
        door = LevelDoor{};
        strcpy(door.name, "door_a");
        door.targetLevel = 7;
        world.levelDoors = &door;
        world.levelDoorCount = 1;
        world.levelNumber = 0;
        previousWorld = WorldInfo;
        WorldInfo = &world;
        FrameTime = 1.0f / 30.0f;
        SoundDisabled = 1;
        // These are globals that outlive a test, so events and play counts left by an earlier one
        // would spoil the checks.
        CutSceneEventBits = 0;
        memset(CutSceneSeen, 0, sizeof CutSceneSeen);
        memset(CutSceneStartedFlags, 0, sizeof CutSceneStartedFlags);
    }
    void TearDown() override {
        CutScenesRelease(&world);
        CutSceneModeEnd(&world);
        WorldInfo = previousWorld;
        CutSceneMusic = saved;
        GameFlowReset();
        GCutTest::TearDown();
    }
    // The level's cut scenes: each a file of the length (frames) with the text.
    void Setup(std::vector<int> ids, float length = 400.0f, std::vector<std::string> texts = {}) {
        // The list is a member because the level keeps a pointer into it; 255 ends it. Files are
        // written before CutSceneLevelSetup, which opens them.
        list.assign(ids.begin(), ids.end());
        list.push_back(255);
        level.cutScenes = list.data();
        for (size_t i = 0; i < ids.size(); ++i) {
            char name[64];
            snprintf(name, sizeof name, "cutscenes\\cut%02d.cut", ids[i]);
            WriteFile(TimedCameraFile(length), name);
            // texts may be shorter than ids; the cut scenes beyond its end get no text file.
            if (i < texts.size()) {
                snprintf(name, sizeof name, "cutscenes/cut%02d.txt", ids[i]);
                dir.Write(name, texts[i]);
            }
        }
        CutSceneLevelSetup(&world);
    }
    // Frames until the time of the id's instance reaches frame (or a limit).
    void RunTo(int id, float frame) {
        // The limit turns a cut scene that never gets there into a failed check instead of an
        // endless loop. The id must have a slot, as the instance is used without a null check.
        for (int f = 0; f < 100000 && CutSceneFindById(&world, id)->time < frame; ++f) CutScenesUpdate(0);
    }

    struct WorldInfo world;
    struct WorldInfo* previousWorld = nullptr;
    LevelInfo level;
    LevelDoor door;
    std::vector<uint8_t> list;
    CutSceneMusicServices saved;
    static inline int musicReady = 1;
};

TEST_F(CutPlay, TheLevelsCutScenesGetSlotsAndAMissingOneNone) {
    Setup({3, 7});
    WriteFile(TimedCameraFile(), "cutscenes\\cut09.cut");
    EXPECT_EQ(world.cutSceneCount, 2);
    EXPECT_EQ(world.cutSceneSlotOfId[3], 0);
    EXPECT_EQ(world.cutSceneSlotOfId[7], 1);
    EXPECT_NE(CutSceneFindById(&world, 7), nullptr);
    EXPECT_EQ(world.cutSceneSlots[1].rateFactor, 30.0f);
    CutScenesRelease(&world);
    // Set by hand, since Setup would write a file for cut04 and it has to be missing here.
    list = {3, 4, 255};
    level.cutScenes = list.data();
    CutSceneLevelSetup(&world);
    EXPECT_EQ(world.cutSceneCount, 1);  // cut04 has no file: reported once by name, as missing level files are
    EXPECT_EQ(reports.Count("CutSceneLevelSetup - cannot open \"cutscenes\\cut04.cut\""), 1) << reports.All();
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
}

TEST_F(CutPlay, PlayStartsOnlyWhatTheLevelHas) {
    Setup({3});
    EXPECT_EQ(CutScenePlay(-1), 0);
    EXPECT_EQ(CutScenePlay(4), 0);
    EXPECT_EQ(CutScenePlay(96), 0);
    EXPECT_EQ(CutScenePlay(3), 1);
    EXPECT_EQ(CutSceneStartedFlags[3], 1);
    EXPECT_EQ(CutSceneSeen[0][3], 1);
    EXPECT_EQ(CutSceneLetterboxAmount, 1.0f);
    CutScenesUpdate(0);
    EXPECT_EQ(CutScenePlaying(), 1);
    EXPECT_EQ(CutScenePlayingIds[0], 3);
    EXPECT_EQ(CutScenePlayingIds[1], -1);
    // The counter stays at 255 on another play, where a byte would wrap to 0 and read as not seen;
    // the one in row 0 goes on from 1 to 2.
    CutSceneSeen[1][3] = 255;
    CutScenePlay(3);
    EXPECT_EQ(CutSceneSeen[1][3], 255);
    EXPECT_EQ(CutSceneSeen[0][3], 2);
}

TEST_F(CutPlay, AFullCutSceneWaitsForItsMusicAndHoldsTheOthers) {
    Setup({3, 92});  // 92: not a full cut scene
    // Slot 0 belongs to cut scene 3, the first in the list. The wait needs a music number, sound
    // enabled and music that is not ready.
    world.cutSceneSlots[0].info.music = 120;
    SoundDisabled = 0;
    musicReady = 0;
    CutScenePlay(92);
    CutScenesUpdate(0);
    CutScenesUpdate(0);
    ZeGCutInstance* other = CutSceneFindById(&world, 92);
    const float otherTime = other->time;
    CutScenePlay(3);
    // Cut scene 3 stays on its first frame, 1, through all five updates. 92 is held at its time
    // too, yet remains in the list of those playing.
    for (int f = 0; f < 5; ++f) CutScenesUpdate(0);
    EXPECT_FLOAT_EQ(CutSceneFindById(&world, 3)->time, 1.0f);
    EXPECT_FLOAT_EQ(other->time, otherTime);
    EXPECT_EQ(CutScenePlayingIds[1], 92);
    // Once the music is ready cut scene 3 moves on, but 92 stays held while it plays.
    musicReady = 1;
    CutScenesUpdate(0);
    CutScenesUpdate(0);
    EXPECT_GT(CutSceneFindById(&world, 3)->time, 1.0f);
    EXPECT_FLOAT_EQ(other->time, otherTime);
}

// Runs a ten-frame cut scene to its end for each text and checks what the end asks of the game
// flow. -1 means that no level or mode was requested, new_mode asks for the current mode again,
// and the door is found although the text writes its name in capitals.
TEST_F(CutPlay, EndActions) {
    struct Case {
        const char* text;
        int nextLevel;
        int nextMode;
        int finished;
        bool wipe;
    };
    const Case cases[] = {
        {"goto_level=\"c01_a\"", 2, -1, 1, false},
        {"goto_level=\"c01_a\" new_mode", 2, -1, 1, false},  // the level is tested first
        {"new_mode", -1, 5, 1, false},
        {"wipe_out", -1, -1, 2, true},
        {"go_through_door=\"DOOR_A\"", 7, -1, 0, false},
        {"", -1, -1, 0, false},
    };
    for (const Case& c : cases) {
        CutScenesRelease(&world);
        world.memCursor = buffer;
        GameFlowReset();
        // new_mode has to hand this value on to NextMode.
        CurrentMode = 5;
        CutSceneEnd = {};
        FrameTime = 1.0f / 30.0f;
        Setup({3}, 10.0f, {c.text});
        CutScenePlay(3);
        for (int f = 0; f < 30 && CutScenePlaying(); ++f) CutScenesUpdate(0);
        EXPECT_EQ(NextLevel, c.nextLevel) << c.text;
        EXPECT_EQ(NextMode, c.nextMode) << c.text;
        EXPECT_EQ(CutSceneEnd.levelFinished, c.finished) << c.text;
        EXPECT_EQ(CutSceneWipeFlag() != 0, c.wipe) << c.text;
        EXPECT_EQ(CutScenePlaying(), 0) << c.text;
        // The results are read before this; ending and starting the mode gives the next case a
        // fresh one.
        CutSceneModeEnd(&world);
        CutSceneModeStart();
    }
}

TEST_F(CutPlay, TheNextCutSceneFollows) {
    // The follower needs a slot of its own, so 7 is in the level's list as well.
    Setup({3, 7}, 100.0f, {"next_cut_scene=\"cut07\""});
    CutScenePlay(3);
    for (int f = 0; f < 120; ++f) CutScenesUpdate(0);
    EXPECT_EQ(CutScenePlayingIds[0], 7);
}

// Bit 0x1 is set beforehand and masked out, as events must add their bits and leave others alone.
// Cut scene 84 has two events: 0x8 at frame 149, then 0x10 at 338, which makes 0x18. The row for
// 338 expects 0x8 again after the bits were reset, so playing 84 anew has to take it back before
// frame 149.
TEST_F(CutPlay, TimedEventsSetTheirBitsAtTheirFrames) {
    struct Case {
        int id;
        float frame;
        uint32_t bits;
    };
    const Case cases[] = {{37, 1082, 0x2}, {49, 271, 0x10}, {80, 68, 0x4},
                          {84, 149, 0x8},  {84, 338, 0x18}, {91, 398, 0x2}};
    // Long enough to pass the latest event, at frame 1082.
    Setup({37, 49, 80, 84, 91}, 1200.0f);
    for (const Case& c : cases) {
        CutSceneEventBits = 0x1;
        CutScenePlay(c.id);
        EXPECT_EQ(CutSceneEventBits, 0x1u) << c.id;
        RunTo(c.id, c.frame - 2.0f);
        EXPECT_EQ(CutSceneEventBits & ~0x1u, c.frame == 338 ? 0x8u : 0u) << c.id;
        RunTo(c.id, c.frame + 0.5f);
        EXPECT_EQ(CutSceneEventBits & ~0x1u, c.bits) << c.id;
    }
}

TEST_F(CutPlay, LevelPlacedCutScenes) {
    struct Case {
        int id;
        int level;
        float x, y, z;
    };
    const Case cases[] = {{30, 29, 350.0f, 0.25f, -15.0f},
                          {31, 27, 138.0f, 0.15f, 178.0f},
                          {30, 40, 140.0f, -7.2f, 52.0f},
                          {58, 76, 10.0f, -1.0f, -20.0f},
                          {58, 12, 0.0f, -1.0f, -150.0f}};
    Setup({30, 31, 58});
    for (const Case& c : cases) {
        // Set before the play, because the same cut scene is placed differently by level: 30 goes
        // to x = 350 in level 29 and to x = 140 in level 40.
        CurrentLevel = c.level;
        CutScenePlay(c.id);
        const ZeGCutInstance* instance = CutSceneFindById(&world, c.id);
        ASSERT_TRUE(instance->flagsA & ZE_GCUTA_PLACED);
        EXPECT_FLOAT_EQ(instance->placement.m[3][0], c.x) << c.id;
        EXPECT_FLOAT_EQ(instance->placement.m[3][1], c.y) << c.id;
        EXPECT_FLOAT_EQ(instance->placement.m[3][2], c.z) << c.id;
    }
}

TEST_F(CutPlay, TranslatedCutScenesMoveAwayByTheirSlot) {
    // Cut scene 7 is second in the list and so has slot 1; the empty text of cut scene 3 only
    // keeps the texts in step with the ids.
    Setup({3, 7}, 100.0f, {"", "translate1"});
    CutScenePlay(7);
    const ZeGCutInstance* instance = CutSceneFindById(&world, 7);
    EXPECT_FLOAT_EQ(instance->placement.m[3][1], 1100.0f);
}

}  // namespace
