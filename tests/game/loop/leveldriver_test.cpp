// The level-load driver's load ahead, run through the whole program headless: in a two-world chapter a
// requested level loads into the idle world on the background worker while the current one plays, the
// frame loop waits for it, and the level pass skips its load; a menu request, the window closing and a
// full request pool during it. Also run under ThreadSanitizer (make tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "engine/core/bgprocxbx.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zemissing.h"
#include "engine/pc/pcapi.h"
#include "game/loop/main.h"
#include "game/world/gameflow.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"
#include "platform/paths.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/level_folder.h"

namespace {

constexpr int kFirst = 89;   // chapter 13, a two-world chapter
constexpr int kSecond = 90;  // the next level of the same chapter

class LevelDriver : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        mainThread = std::this_thread::get_id();
    }
    // Runs the program from the first level; action(frame, level) runs at each frame's start. The worker's
    // load is held at its first step until frames have passed (WorkerHold). The run ends when the window is
    // closed at the tenth frame of level `last`, however long the worker took (frames is only a bound).
    int Run(int frames, std::function<void(int frame, int level)> action, int last = kSecond) {
        recorder.onStep = [this, action, last](const std::string& step, int value) {
            if (std::this_thread::get_id() != mainThread) {
                workerSteps.fetch_add(1);
                if (step == "ConfigLevelTextLoad") workerHold.Hold(recorder);
                return;
            }
            if (step == "LevelStart") level = value;
            if (step == "Frame") {
                workerHold.Frame();
                if (level == kSecond) playedWorld = WorldInfo;
                action(value, level);
                if (level == last && value == 10) SendMessageA(ze_hwnd, WM_CLOSE, 0, 0);
            }
        };
        GameRunOptions options;
        options.frames = frames;
        options.currentLevel = kFirst;
        return RunGameHeadless(options);
    }
    std::vector<int> Values(const std::string& step) const {
        std::vector<int> values;
        for (const auto& entry : recorder.steps)
            if (entry.first == step) values.push_back(entry.second);
        return values;
    }

    FlowRecorder recorder;
    WorkerHold workerHold;
    std::thread::id mainThread;
    std::atomic<int> workerSteps{0};
    int level = -1;
    struct WorldInfo* playedWorld = nullptr;
};

TEST_F(LevelDriver, TheNextLevelLoadsOnTheWorkerAndThePassSkipsItsLoad) {
    int requestedAt = -1, framesWhileLoading = 0;
    EXPECT_EQ(Run(100000,
                  [&](int frame, int at) {
                      if (at == kFirst && frame == 40 && requestedAt < 0) {
                          NextLevel = kSecond;
                          requestedAt = frame;
                      }
                      if (LevelLoadAheadRunning()) ++framesWhileLoading;
                  }),
              0);
    EXPECT_EQ(Values("LevelLoadAhead"), std::vector<int>{kSecond});
    EXPECT_EQ(Values("LevelLoadAheadDone"), std::vector<int>{kSecond});
    EXPECT_GT(workerSteps.load(), 10);
    EXPECT_GT(framesWhileLoading, 0);  // the frame loop went on while the worker loaded
    // The pass took the loaded world: LoadLevel ran only for the first level, and world B plays.
    EXPECT_EQ(Values("LoadLevel"), std::vector<int>{kFirst});
    EXPECT_EQ(Values("LevelStart"), (std::vector<int>{kFirst, kSecond}));
    EXPECT_EQ(playedWorld, &WorldB);
    EXPECT_EQ(Values("LevelLoadAheadDropped"), std::vector<int>{});
}

TEST_F(LevelDriver, AMenuRequestDropsTheLoadAndThePassLoadsAsUsual) {
    bool requested = false, menu = false;
    EXPECT_EQ(Run(
                  100000,
                  [&](int frame, int at) {
                      if (at == kFirst && frame == 40 && !requested) {
                          NextLevel = kSecond;
                          requested = true;
                      } else if (requested && !menu && LevelLoadAheadRunning()) {
                          // A menu asks for another level while the worker loads.
                          NextLevel = 91;
                          LevelChangeRequested = 1;
                          LevelLoadAbort = 1;
                          menu = true;
                      }
                  },
                  91),
              0);
    ASSERT_TRUE(menu);
    EXPECT_EQ(Values("LevelLoadAheadDropped"), std::vector<int>{kSecond});
    EXPECT_EQ(Values("LoadLevel"), (std::vector<int>{kFirst, 91}));
    EXPECT_EQ(Values("LevelStart"), (std::vector<int>{kFirst, 91}));
}

TEST_F(LevelDriver, ClosingTheWindowDuringTheLoadAbortsAndWaitsForIt) {
    bool requested = false, closed = false;
    EXPECT_EQ(Run(100000,
                  [&](int frame, int at) {
                      if (at == kFirst && frame == 40 && !requested) {
                          NextLevel = kSecond;
                          requested = true;
                      } else if (requested && !closed && LevelLoadAheadRunning()) {
                          SendMessageA(ze_hwnd, WM_CLOSE, 0, 0);
                          closed = true;
                      }
                  }),
              0);
    ASSERT_TRUE(closed);
    EXPECT_FALSE(LevelLoadAheadRunning());
    EXPECT_EQ(StreamLevel, -1);
    EXPECT_EQ(WorldB.loaded, 0);
    EXPECT_EQ(WorldB.levelNumber, -1);
}

TEST_F(LevelDriver, ClosingTheWindowAfterTheLoadAheadFinishedFreesItsWorld) {
    bool requested = false, closed = false;
    EXPECT_EQ(Run(100000,
                  [&](int frame, int at) {
                      if (at == kFirst && frame == 40 && !requested) {
                          // The level is held so that it cannot end before the window closes.
                          NextLevel = kSecond;
                          FrameHold = 1;
                          requested = true;
                      } else if (requested && !closed && NextWorldLoaded) {
                          SendMessageA(ze_hwnd, WM_CLOSE, 0, 0);
                          FrameHold = 0;
                          closed = true;
                      }
                  }),
              0);
    ASSERT_TRUE(closed);
    EXPECT_EQ(StreamLevel, -1);
    EXPECT_EQ(NextWorldLoaded, 0);
    EXPECT_EQ(WorldB.loaded, 0);
}

TEST_F(LevelDriver, AFullRequestPoolMeansNoLoadAhead) {
    static std::atomic<int> release;
    release = 0;
    ReportCapture capture;
    bool filled = false;
    EXPECT_EQ(Run(100000,
                  [&](int frame, int at) {
                      if (at == kFirst && frame == 40 && !filled) {
                          // Every request of the pool is taken by work that waits.
                          while (bgPostRequest(
                              [](BgRequest*) {
                                  while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                              },
                              nullptr, nullptr, 0))
                              ;
                          filled = true;
                          NextLevel = kSecond;
                      }
                      if (at == kSecond) release = 1;
                  }),
              0);
    release = 1;
    EXPECT_TRUE(capture.Has("could not be posted to the worker"));
    EXPECT_EQ(Values("LevelLoadAheadDone"), std::vector<int>{});
    EXPECT_EQ(Values("LoadLevel"), (std::vector<int>{kFirst, kSecond}));
    EXPECT_EQ(Values("LevelStart"), (std::vector<int>{kFirst, kSecond}));
}

// No load ahead where the level end frees the worlds: another chapter, a chapter of one world, from the
// titles.
TEST_F(LevelDriver, NoLoadAheadWhereTheWorldsAreNotKept) {
    EXPECT_EQ(Run(
                  100000,
                  [&](int frame, int at) {
                      if (at == kFirst && frame == 40) NextLevel = 8;  // another chapter
                  },
                  8),
              0);
    EXPECT_EQ(Values("LevelLoadAhead"), std::vector<int>{});
    EXPECT_EQ(Values("LoadLevel"), (std::vector<int>{kFirst, 8}));
}

// Both levels carry scripts: the load ahead reads and parses the next level's on the worker while the
// current level runs its own on the main thread; each level's own script runs once it plays.
TEST_F(LevelDriver, TheLoadAheadReadsItsScriptsWhileTheCurrentLevelRunsItsOwn) {
    AiScriptDescription levelScript;
    levelScript.states = {AiScriptState("Base", {}, {AiScriptGoto("Timer", ">", "0.1", "Watch")}),
                          AiScriptState("Watch", {}, {AiScriptGoto("Timer", ">", "0.1", "Base")})};
    AiScriptDescription guardScript;
    guardScript.states = {AiScriptState("Base", {{"Idle", {"0.2"}}}, {AiScriptGoto("Timer", ">", "0.5", "Alert")}),
                          AiScriptState("Alert", {{"FacePlayer", {}}})};
    Ai2Description ai = Ai2SampleLevel(14);
    for (Ai2Character& character : ai.characters) character.script = "guard";
    for (int at : {kFirst, kSecond}) {
        const std::string base = std::string("levels/") + LevelTable[at].folder + "/ai/";
        ASSERT_TRUE(LevelFolderWriteFile(dir.Path(), base + "script.txt", AiScriptListWrite({"level", "guard"}).text));
        ASSERT_TRUE(LevelFolderWriteFile(dir.Path(), base + "level.scp", AiScriptWrite(levelScript).text));
        ASSERT_TRUE(LevelFolderWriteFile(dir.Path(), base + "guard.scp", AiScriptWrite(guardScript).text));
        ASSERT_TRUE(LevelFolderWriteFile(dir.Path(), base + LevelTable[at].file + ".ai2", Ai2Write(ai).bytes));
    }
    std::set<std::string> statesOf[2];  // the level script's states seen while each level played
    bool loadedAhead = false;
    ReportCapture capture;
    EXPECT_EQ(Run(100000,
                  [&](int frame, int at) {
                      if (at == kFirst && frame == 40) NextLevel = kSecond;
                      if (LevelLoadAheadRunning()) loadedAhead = true;
                      const AISysLevel* level = WorldInfo ? WorldInfo->ai : nullptr;
                      const AIScriptState* state = level ? level->frameState.levelScript.instance.currentState : nullptr;
                      if (state && state->name && (at == kFirst || at == kSecond))
                          statesOf[at == kSecond].insert(state->name);
                  }),
              0);
    EXPECT_TRUE(loadedAhead);
    EXPECT_EQ(Values("LoadLevel"), std::vector<int>{kFirst});
    EXPECT_EQ(playedWorld, &WorldB);
    for (const std::set<std::string>& states : statesOf) EXPECT_EQ(states, (std::set<std::string>{"Base", "Watch"}));
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
}

}  // namespace
