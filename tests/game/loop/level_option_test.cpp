// The program started on a level by -level, headless: over a folder the level-folder helper wrote, and
// over an empty folder. The level loads to its end, starts and plays its frames; nothing is reported as
// an error.
#include <gtest/gtest.h>

#include "engine/core/zeconsole.h"
#include "engine/core/zemissing.h"
#include "engine/pc/pcapi.h"
#include "game/world/gameflow.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/level_folder.h"

namespace {

class LevelOption : public GameRunTest {
protected:
    int Run() {
        GameRunOptions options;
        options.frames = 120;
        options.level = "c01_a";
        return RunGameHeadless(options);
    }
    FlowRecorder recorder;
};

TEST_F(LevelOption, ALevelTheHelperWroteLoadsAndPlays) {
    const uint8_t top[3] = {30, 60, 90}, bottom[3] = {90, 60, 30};
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), LevelFolderTypical("chapter01", "c01_a", top, bottom)).empty());
    ReportCapture capture;
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(capture.Has("Finished level load for level:"));
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_EQ(recorder.Count("Frame"), 120);
    const int at = recorder.Find("LevelStart");
    ASSERT_GE(at, 0);
    EXPECT_EQ(recorder.steps[at].second, 2);
    // The level's own files were read: none of them is reported missing.
    for (const char* file : {"c01_a.gsc", "c01_a.ter", "c01_a.rtl", "c01_a_specials.bin"})
        EXPECT_FALSE(capture.Has(std::string("cannot open \"levels\\chapter01\\") + file)) << file;
}

TEST_F(LevelOption, AnEmptyFolderStillLoadsAndPlaysTheLevel) {
    ReportCapture capture;
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(capture.Has("Finished level load for level:"));
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_EQ(recorder.Count("Frame"), 120);
    EXPECT_EQ(capture.Count("\"levels\\chapter01\\c01_a.gsc\""), 1);
}

}  // namespace
