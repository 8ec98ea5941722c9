// A level's end test that stays true calls CutSceneStart every frame: the cut scene starts once and plays
// on, and is never started again once it has played.
#include "game/cutscene/cut.h"
#include "game/cutscene/gcut_fixture.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"

namespace {

class CutSceneStartTest : public GCutTest {
protected:
    void SetUp() override {
        GCutTest::SetUp();
        GameFlowReset();
        CutSceneHooksInstall();
        saved_ = CutSceneMusic;
        CutSceneMusic = {[](int, int, void*) {}, [](void*, int) {}, [] { return 1; }};
        world_ = {};
        memset(world_.cutSceneSlotOfId, 0xFF, sizeof world_.cutSceneSlotOfId);
        world_.memCursor = buffer;
        world_.memEnd = buffer + kBytes;
        level_ = LevelTable[49];
        world_.levelInfo = &level_;
        world_.levelNumber = 49;
        previous_ = WorldInfo;
        WorldInfo = &world_;
        FrameTime = 1.0f / 30.0f;
        SoundDisabled = 1;
        memset(CutSceneStartedFlags, 0, sizeof CutSceneStartedFlags);
        LevelStateClear();
        list_ = {37, 255};
        level_.cutScenes = list_.data();
        WriteFile(TimedCameraFile(30.0f), "cutscenes\\cut37.cut");
        CutSceneLevelSetup(&world_);
    }
    void TearDown() override {
        CutScenesRelease(&world_);
        CutSceneModeEnd(&world_);
        WorldInfo = previous_;
        CutSceneMusic = saved_;
        LevelStateClear();
        GameFlowReset();
        GCutTest::TearDown();
    }
    struct WorldInfo world_;
    struct WorldInfo* previous_ = nullptr;
    LevelInfo level_;
    std::vector<uint8_t> list_;
    CutSceneMusicServices saved_;
};

TEST_F(CutSceneStartTest, ItStartsOnceAndNeverAgain) {
    ZeGCutInstance* instance = CutSceneFindById(&world_, 37);
    ASSERT_NE(instance, nullptr);
    float last = -1.0f;
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_EQ(CutSceneStart(37), 1) << frame;
        CutScenesUpdate(0);
        EXPECT_GT(instance->time, last) << "restarted at frame " << frame;
        last = instance->time;
    }
    // Played to its end: still answered, never started again.
    for (int frame = 0; frame < 200 && !CutSceneEnded(instance); ++frame) CutScenesUpdate(0);
    ASSERT_TRUE(CutSceneEnded(instance));
    const float end = instance->time;
    EXPECT_EQ(CutSceneStart(37), 1);
    CutScenesUpdate(0);
    EXPECT_EQ(instance->time, end);
    // A cut scene the level lacks does not start; the next level start forgets what was started.
    EXPECT_EQ(CutSceneStart(38), 0);
    EXPECT_EQ(CutSceneStart(200), 0);
    LevelStateClear();
    EXPECT_EQ(CutSceneStart(37), 1);
    EXPECT_FALSE(CutSceneEnded(instance));
}

}  // namespace
