// The start-up screens in the running program: the sequence's steps in order before the titles, a quit
// during the legal screen, the language chosen on the list and stored for the next run, and a chosen level
// that skips the pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/text/gametext.h"
#include "platform/winreg.h"
#include "engine/core/zemissing.h"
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
    options.dataFolder = dir.Path().c_str();  // the start-up's files, no longer found in the user folder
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

// --- The data folder a start needs ---

// A data folder that holds none of the files the start-up screens and the titles are drawn from is refused:
// the run names the folder and those files (the texts of the language in use) in its first line, before
// any device starts, shows nothing of the game and, with no window to show the message in, ends at once
// with a failure status. Any one of those files makes a partial data folder that plays on, and so does a
// chosen level, whose own files are its business.
struct DataFolderCase {
    const char* name;
    std::vector<std::string> files;  // written into the folder
    const char* level;               // -level (null: the start-up screens)
    int language;
    bool refused;
    const char* textsNamed;
    const char* legalNamed;
};

class DataFolderCheckTest : public GameRunTest {};

TEST_F(DataFolderCheckTest, AFolderWithNoneOfTheStartFilesIsRefused) {
    const std::string titles = WriteGsc(FixtureSampleScene()).bytes;
    const DataFolderCase cases[] = {
        {"empty", {}, nullptr, 0, true, "stuff\\english.txt", "stuff\\pc_legal.gsc"},
        {"empty, French", {}, nullptr, 1, true, "stuff\\french.txt", "stuff\\pc_legal_french.gsc"},
        {"the font alone", {"stuff/tamo_font_06.fnt"}, nullptr, 0, false, nullptr, nullptr},
        {"the texts alone", {"stuff/english.txt"}, nullptr, 0, false, nullptr, nullptr},
        {"the legal screen alone", {"stuff/pc_legal.gsc"}, nullptr, 0, false, nullptr, nullptr},
        {"the titles alone", {"levels/titles/titles.gsc"}, nullptr, 0, false, nullptr, nullptr},
        {"empty, a level chosen", {}, "c01_a", 0, false, nullptr, nullptr},
    };
    for (const DataFolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data, user;
        for (const std::string& file : c.files) {
            if (file == "stuff/tamo_font_06.fnt") data.Write(file, BuildSolidFont(24).fnt);
            else if (file == "stuff/english.txt") data.Write(file, LanguageTextWrite({{2, "English"}}).bytes);
            else data.Write(file, titles);  // a scene: the titles' or the legal screen's
        }
        FlowRecorder recorder;
        ReportCapture capture;
        ZeReportedFilesForget();
        GameRunOptions options;
        options.frames = 20;  // a run that goes on ends here
        if (c.refused) options.frames = 0;  // a refused run must end by itself
        options.currentLevel = -1;
        options.level = c.level;
        options.language = c.language;
        options.dataFolder = data.Path().c_str();
        options.userFolder = user.Path().c_str();
        const int result = RunGameHeadless(options);
        if (!c.refused) {
            EXPECT_EQ(result, 0) << capture.All();
            EXPECT_EQ(recorder.Count("StartupDataMessage"), 0);
            EXPECT_EQ(recorder.Count(c.level ? "LevelStart" : "StartupState"), c.level ? 1 : 3) << "the start goes on";
            continue;
        }
        EXPECT_NE(result, 0);
        EXPECT_EQ(recorder.Count("Tokens"), 0) << "no device was started";
        EXPECT_EQ(recorder.Count("StartupDataMessage"), 0) << "no frame waits for a key nobody can see asked for";
        EXPECT_EQ(recorder.Count("LevelStart"), 0) << "nothing of the game is shown";
        EXPECT_EQ(recorder.Count("StartupScreensRun"), 0);
        const std::string said = "the data folder " + data.Path() +
                                 " holds none of the files the game starts from (stuff\\tamo_font_06.fnt, " +
                                 c.textsNamed + ", " + c.legalNamed + ", levels\\titles\\titles.gsc)";
        // The first of the lines standard error shows (errors and warnings).
        std::string first;
        for (const std::string& line : capture.Lines())
            if (line.rfind("ZEERROR", 0) == 0 || line.rfind("ZEWARNING", 0) == 0) {
                first = line;
                break;
            }
        EXPECT_NE(first.find(said), std::string::npos) << "the first line said:\n" << first << "\n" << capture.All();
    }
}

}  // namespace
