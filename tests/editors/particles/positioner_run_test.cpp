// The Particle Positioner in the whole program, headless, on the story level with a particle list of its
// own: F9, the mode from the chooser, the Effect List set to Level and the Data Menu's save, all by keys.
#include <string>

#include "actors/debris/debris.h"
#include "actors/debris/particlelist.h"
#include "editors/particles/particlepositioner.h"
#include "editors/toolkit/edmode.h"
#include "game/world/gameflow.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/ptl_file.h"

namespace {

enum {
    KEY_F9 = 67,
    KEY_J = 36,  // cross
    KEY_G = 34,  // triangle
    KEY_O = 24,  // down
    KEY_M = 50,  // up
    KEY_R2 = 5,  // R2 (the "4" key)
};

std::string Hold(int from, int to, int key) {
    return std::to_string(from) + " key " + std::to_string(key) + " down\n" + std::to_string(to) + " key " +
           std::to_string(key) + " up\n";
}

// A key pressed at a frame and let go at the next.
std::string Tap(int frame, int key) {
    return std::to_string(frame) + " key " + std::to_string(key) + " down\n" + std::to_string(frame + 1) + " key " +
           std::to_string(key) + " up\n";
}

class PositionerRun : public StoryRunTest {
protected:
    void SetUp() override {
        StoryRunTest::SetUp();
        PtlDescription list;
        list.types = {PtlSparkType("fount"), PtlSparkType("drip")};
        list.withPlacements = true;
        // The fountain where player 1 starts, where the Positioner's cursor starts too.
        for (float x : {1.0f, 4.0f}) {
            PtlPlacement p;
            p.position[0] = x;
            p.position[2] = -5.0f;
            p.type = x == 1.0f ? "fount" : "drip";
            list.placements.push_back(p);
        }
        original = PtlWrite(list).bytes;
        LevelFolder level = StoryLevel();
        level.particles = original;
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
        WriteCharacterType(0, kStoryBody);
        WriteStartupFont();
        EditorModesReset();  // the run links the game's modes in their order
    }
    void TearDown() override {
        EditorModesReset();
        StoryRunTest::TearDown();
    }
    std::string original;
    FlowRecorder recorder;
};

TEST_F(PositionerRun, TheLevelListIsSavedWithItsBackupByKeys) {
    // F9; down to the Particle Positioner and cross; triangle for its options; cross opens the Effect List,
    // down and cross choose Level; down twice to the Data Menu, cross; down three times to "Save Level
    // list", cross.
    std::string pads = Tap(10, KEY_F9) + Tap(20, KEY_O) + Tap(30, KEY_J) + Tap(40, KEY_G) + Tap(50, KEY_J) +
                       Tap(60, KEY_O) + Tap(70, KEY_J) + Tap(80, KEY_O) + Tap(90, KEY_O) + Tap(100, KEY_J);
    for (int i = 0; i < 3; ++i) pads += Tap(110 + 10 * i, KEY_O);
    pads += Tap(140, KEY_J);
    ReportCapture reports;
    ASSERT_EQ(RunStory(170, pads), 0);
    EXPECT_TRUE(reports.Has("Saved OK")) << reports.All();
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    EXPECT_EQ(TempDir::Read(dir.File("levels/chapter01/c01_a.bak")), original);
    const std::string saved = TempDir::Read(dir.File("levels/chapter01/c01_a.ptl"));
    ASSERT_EQ(saved.size(), original.size()) << "the same types and placements at the same version";
    EXPECT_EQ(ParticleListCheckMemory(reinterpret_cast<const uint8_t*>(saved.data()), int(saved.size()), "saved",
                                      PARTICLE_LIST_LEVEL),
              1);
    EXPECT_NE(saved.find("drip"), std::string::npos);
}

TEST_F(PositionerRun, ARaisedRateShowsMoreParticlesIsSavedAndPlaysInTheNextRun) {
    // F9, the Positioner; cross selects the fountain at the cursor; triangle, down six times to "Emitter
    // Settings...", cross; down five times to "Particles per Second...", cross; R2 held raises the rate;
    // triangle twice back to the options; up six times to the Effect List: Level; then the Data Menu's
    // save as in the run above.
    std::string pads = Tap(10, KEY_F9) + Tap(20, KEY_O) + Tap(30, KEY_J) + Tap(40, KEY_J) + Tap(50, KEY_G);
    for (int i = 0; i < 6; ++i) pads += Tap(60 + 10 * i, KEY_O);
    pads += Tap(120, KEY_J);
    for (int i = 0; i < 5; ++i) pads += Tap(130 + 10 * i, KEY_O);
    pads += Tap(180, KEY_J) + Hold(190, 250, KEY_R2) + Tap(260, KEY_G) + Tap(270, KEY_G);
    for (int i = 0; i < 6; ++i) pads += Tap(280 + 10 * i, KEY_M);
    pads += Tap(340, KEY_J) + Tap(350, KEY_O) + Tap(360, KEY_J) + Tap(370, KEY_O) + Tap(380, KEY_O) +
            Tap(390, KEY_J) + Tap(400, KEY_O) + Tap(410, KEY_O) + Tap(420, KEY_O) + Tap(430, KEY_J);
    ReportCapture reports;
    int selected = -2, rateSeen = 0, before = -1, after = -1;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame" || CurrentLevel != kStoryLevel) return;
        const DebrisType* fount = DebrisTypeGet(DebrisTypeFind("fount"));
        if (value == 60) selected = ParticlePositioner.selected;
        if (value == 185) ParticleLiveCounts(nullptr, &before);
        if (value == 300 && fount) rateSeen = fount->rate;
        if (value == 400) ParticleLiveCounts(nullptr, &after);
    };
    ASSERT_EQ(RunStory(460, pads), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    EXPECT_EQ(selected, 0) << "the fountain at the cursor";
    EXPECT_GT(rateSeen, 100) << "R2 raised the fountain's rate from 30";
    EXPECT_GT(after, before + 20) << "more live particles at the raised rate";
    EXPECT_TRUE(reports.Has("Saved OK")) << reports.All();

    // The next run reads the saved list.
    int rateLoaded = 0;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame" || CurrentLevel != kStoryLevel || value != 20) return;
        if (const DebrisType* fount = DebrisTypeGet(DebrisTypeFind("fount"))) rateLoaded = fount->rate;
    };
    ASSERT_EQ(RunStory(30), 0);
    EXPECT_EQ(rateLoaded, rateSeen);
}

}  // namespace
