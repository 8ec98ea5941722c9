// Runs the game the way the program does, headless, for the tests of the main routine and its loops and
// of the sample world, and the base fixture those tests share.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/module.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/level_folder.h"

struct AIScriptInstance;
struct GameObject;

// Runs the whole program the way the app does, headless (or with its window), on a fresh game-flow state:
// the entry point with the game's main routine and these options (frames, step). Returns the entry
// point's result.
struct GameRunOptions {
    int frames = 10;
    float step = 1.0f / 60.0f;
    int language = -1;
    int currentLevel = 124;
    const char* dataFolder = nullptr;  // -data (null: the folder set with PlatDataRootSet stays)
    const char* userFolder = nullptr;  // -user (null: the folder set with PlatUserRootSet stays)
    const char* padsFile = nullptr;    // scripted pad and key input (null: none)
    const char* level = nullptr;       // -level: names the first level (the option wins over currentLevel)
    bool window = false;               // with the program's window and the OpenGL back end (needs a display)
    int windowWidth = 0;               // -window WxH (0: the program's default size)
    int windowHeight = 0;
};
int RunGameHeadless(const GameRunOptions& options);
// The options of a run of frames with the program's window, at the size the window tests read the picture
// back from (support/gl_window.h), that starts on the level named level.
GameRunOptions WindowRunOptions(int frames, const char* level);

// What every game-run test sets up: the console's reports reach the platform hook, one fresh folder is
// both the data and the user root, and no file counts as reported yet (a run names each missing file
// once per process). TearDown gives back the roots and the working folder the program may change.
class GameRunTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Bloom (render option 12) and the floating-point scene with tone mapping (option 17) off until the
    // test ends: their passes run device scenes of their own and draw nothing a game-run test looks at.
    void WithoutBloomAndToneMapping();
    // Writes character type type's folder: the sample model, its settings text (none when empty) and a
    // still clip for every named animation slot (so that the load reports nothing), each slot's joints
    // lifted by liftPerSlot times its number so that a test can tell the clips apart.
    void WriteCharacterType(int type, const std::string& settings, float liftPerSlot = 0.0f);
    // Writes the start-up screens' and the editors' font "stuff\tamo_font_06" (solid cells 24 pixels high).
    void WriteStartupFont();

    TempDir dir;

private:
    char startFolder_[MAX_PATH] = {};
    int savedOptions_[2] = {-1, -1};  // options 12 and 17 as they were, -1 while untouched
};

// The whole runs over the story level "c01_a" (chapter01, level 2) that a test writes for itself: bloom
// and tone mapping off, and the party taken from the area's list (no status an earlier run left at its
// level end stands in for it), which holds type 0 alone until the test sets another.
class StoryRunTest : public GameRunTest {
protected:
    static constexpr int kStoryLevel = 2;
    // The size and speeds the story runs give their characters.
    static constexpr const char* kStoryBody = "radius=0.5\nminy=-0.5\nmaxy=1.3\nrun_speed=3\nwalk_speed=1\n";

    void SetUp() override;
    void TearDown() override;
    // The level's typical files and sky over the plain sample scene, head (the player's start, level
    // blocks) before its settings; the test adds its own files and writes it with LevelFolderWrite.
    static LevelFolder StoryLevel(const std::string& head = "start_x=1 start_y=0.5 start_z=-5\n");
    // Writes the story level (StoryLevel's typical head) with its AI level file and scripts
    // (LevelFolderAddAi), and the character types of the story body; false when a file was not written.
    bool WriteStoryWithAi(const std::string& ai2, const std::vector<std::pair<std::string, std::string>>& scripts,
                          std::initializer_list<int> types);
    // Runs the program on the story level for frames, with the pad and key script pads (written to the
    // folder; none when empty).
    int RunStory(int frames, const std::string& pads = "");
    // Runs the program for frames from the level named (by its file name, as -level takes it), with the pad
    // and key script pads as RunStory.
    int RunLevel(const char* level, int frames, const std::string& pads = "");
    // The first object in use of the type outside the party, or null.
    static GameObject* FirstOfType(int type);
    // The name of the state a script instance runs ("" when none).
    static std::string StateOf(const AIScriptInstance& instance);

private:
    const uint8_t* savedCharacters_ = nullptr;  // chapter one's party list as the test found it
};

// Slows a level load on the background worker so that frames pass while it runs: the test counts the
// main thread's frames with Frame, and the worker, at a step it announces through recorder, calls Hold.
// That waits until kFrames more frames have run or the load is abandoned, at most 300 ms.
class WorkerHold {
public:
    static constexpr int kFrames = 5;
    void Frame() { frames_.fetch_add(1); }
    void Hold(FlowRecorder& recorder);

private:
    std::atomic<int> frames_{0};
};
