// The Particle Positioner in the whole program, headless, on the story level with a particle list of its
// own: F9, the mode from the chooser, the Effect List set to Level and the Data Menu's save, all by keys.
#include <string>

#include "actors/debris/particlelist.h"
#include "editors/toolkit/edmode.h"
#include "support/capture.h"
#include "support/game_run/game_run.h"
#include "support/ptl_file.h"

namespace {

enum {
    KEY_F9 = 67,
    KEY_J = 36,  // cross
    KEY_G = 34,  // triangle
    KEY_O = 24,  // down
};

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
        for (float x : {1.0f, 3.0f}) {
            PtlPlacement p;
            p.position[0] = x;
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

}  // namespace
