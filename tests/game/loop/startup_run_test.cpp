// The start-up screens in the running program: the sequence's steps in order before the titles, a quit
// during the legal screen, the language chosen on the list and stored for the next run, and a chosen level
// that skips the pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/text/gametext.h"
#include "platform/winreg.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/font_file.h"
#include "support/game_run/game_run.h"
#include "support/images.h"
#include "support/language_text.h"
#include "support/legal_scene.h"
#include "support/scene_files.h"

namespace {

using Names = std::vector<std::string>;

const Names kSequence = {"StartupScreensRun", "StartupState", "StartupLanguage", "StartupLegalScene", "StartupLoad",
                         "StartupMovie", "LevelStart"};

class StartupRunTest : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        WithoutBloomAndToneMapping();
        dir.Write("stuff/pc_legal.gsc", WriteGsc(FixtureLegalScene()).bytes);
        dir.Write("stuff/pc_legal_german.gsc", WriteGsc(FixtureLegalScene(0xFF00FF00)).bytes);
        dir.Write("stuff/english.txt", LanguageTextWrite({{2, "English"}, {4, "Deutsch"}, {52, "Loading"}}).bytes);
        dir.Write("stuff/german.txt", LanguageTextWrite({{2, "Englisch"}, {4, "Deutsch"}, {52, "Wird geladen"}}).bytes);
        dir.Write("stuff/tamo_font_06.fnt", BuildFnt(16, 12, 2, {{0, 0, 8, 16, 8, 16}}, {{'A', 0}}));
        dir.Write("stuff/tamo_font_06.dds",
                  BuildDds(64, 64, 1, "A8R8G8B8", false, std::string(64 * 64 * 4, '\xFF')));
        // What the caption prints once the movie is over.
        recorder.onStep = [this](const std::string& step, int value) {
            if (step == "StartupState" && value == 4) caption = GameTextTable[52] ? GameTextTable[52] : "(none)";
        };
    }
    int Run(int frames, int language, const std::string& pads = "") {
        GameRunOptions options;
        options.frames = frames;
        options.currentLevel = -1;
        options.language = language;
        std::string padsPath;
        if (!pads.empty()) {
            padsPath = dir.Write("pads.txt", pads);
            options.padsFile = padsPath.c_str();
        }
        return RunGameHeadless(options);
    }
    std::vector<int> States() const {
        std::vector<int> states;
        for (const auto& [step, value] : recorder.steps)
            if (step == "StartupState") states.push_back(value);
        return states;
    }

    FlowRecorder recorder;
    ReportCapture capture;
    std::string caption;
};

TEST_F(StartupRunTest, TheSequencePlaysInOrderThenTheTitles) {
    EXPECT_EQ(Run(420, 0), 0);
    EXPECT_EQ(recorder.Only(kSequence), (Names{"StartupScreensRun", "StartupState", "StartupState", "StartupLegalScene",
                                               "StartupState", "StartupLoad", "StartupMovie", "StartupState",
                                               "StartupState", "LevelStart"}));
    EXPECT_EQ(States(), (std::vector<int>{0, 2, 3, 4, 5}));
    EXPECT_EQ(recorder.steps[recorder.Find("StartupLegalScene")].second, 1);
    EXPECT_EQ(caption, "Loading");
    // About 410 passes: 400 frames end before the titles.
    recorder.Clear();
    EXPECT_EQ(Run(400, 0), 0);
    EXPECT_EQ(recorder.Count("StartupState"), 4);
    EXPECT_EQ(recorder.Count("LevelStart"), 0);
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
}

TEST_F(StartupRunTest, AFrameLimitEndsTheRunInTheLegalScreen) {
    EXPECT_EQ(Run(40, 0), 0);
    EXPECT_EQ(States(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(recorder.Count("StartupLoad"), 1);
    EXPECT_EQ(recorder.Count("LevelStart"), 0);
    EXPECT_EQ(recorder.Count("Shutdown"), 1);
}

TEST_F(StartupRunTest, TheLanguageChosenOnTheListIsStoredForTheNextRun) {
    // Down twice, on the stick (key S) and on the d-pad (key O), and cross (key J): German, the third row.
    const std::string pads = "3 key 31 down\n4 key 31 up\n5 key 24 down\n6 key 24 up\n8 key 36 down\n9 key 36 up\n";
    EXPECT_EQ(Run(420, -1, pads), 0);
    EXPECT_EQ(States(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(recorder.Count("StartupLanguage"), 1);
    EXPECT_EQ(recorder.steps[recorder.Find("StartupLanguage")].second, 2);
    EXPECT_EQ(caption, "Wird geladen");
    EXPECT_NE(TempDir::Read(dir.File(PlatRegistryFileName())).find("LanguageVal=dword:00000407"), std::string::npos);
    // The next run was given its language: no list.
    recorder.Clear();
    EXPECT_EQ(Run(420, -1), 0);
    EXPECT_EQ(States(), (std::vector<int>{0, 2, 3, 4, 5}));
    EXPECT_EQ(caption, "Wird geladen");
}

TEST_F(StartupRunTest, ASaveFolderThatCannotBeWrittenAsksBeforeGoingOn) {
    // "No" (down, cross) checks again and stays; "Yes" (up, cross) goes on without saves.
    const std::string pads = "3 key 24 down\n4 key 24 up\n5 key 36 down\n6 key 36 up\n"
                             "20 key 50 down\n21 key 50 up\n22 key 36 down\n23 key 36 up\n";
    const std::string plain = dir.Write("plain", "not a folder");
    GameRunOptions options;
    options.frames = 60;
    options.currentLevel = -1;
    options.language = 0;
    options.userFolder = plain.c_str();
    const std::string padsPath = dir.Write("pads.txt", pads);
    options.padsFile = padsPath.c_str();
    EXPECT_EQ(RunGameHeadless(options), 0);
    EXPECT_EQ(States(), (std::vector<int>{0, 2, 3}));
    std::vector<int> answers;
    for (const auto& [step, value] : recorder.steps)
        if (step == "StartupCardAnswer") answers.push_back(value);
    EXPECT_EQ(answers, (std::vector<int>{1, 0}));
    EXPECT_TRUE(capture.Has("the game runs without saves"));
}

TEST_F(StartupRunTest, AChosenLevelShowsNoPictures) {
    GameRunOptions options;
    options.frames = 3;  // the harness's preset level: the titles, chosen
    EXPECT_EQ(RunGameHeadless(options), 0);
    EXPECT_EQ(recorder.Count("StartupScreensRun"), 1);
    EXPECT_EQ(recorder.Count("StartupState"), 0);
    EXPECT_EQ(recorder.Count("LevelStart"), 1);
}

}  // namespace
