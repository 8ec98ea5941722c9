// Force objects through the whole program, headless, over data folders the writers made: three crates
// that stack in group 0 and a lever that returns. A test step works each object in turn, as the
// characters code will; after a level change away and back the crates start stacked. In a two-world
// chapter the next level's force objects are built on the background worker while the current level's
// update on the main thread (also run under make tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/zeconsole.h"
#include "engine/core/zemissing.h"
#include "engine/pc/pcapi.h"
#include "game/objects/force.h"
#include "game/world/gameflow.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/force_scene.h"
#include "support/game_run/game_run.h"
#include "support/level_folder.h"

namespace {

constexpr int kLevel = 2;  // c01_a
constexpr int kAway = 3;   // c01_b, left empty

class ForceRun : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        mainThread = std::this_thread::get_id();
        WriteLevel("chapter01", "c01_a", "");
    }
    // A level of three crates of heights 1, 2 and 0.5 in group 0 and a lever that returns after 0.5 s,
    // their names after prefix.
    void WriteLevel(const char* folder, const char* file, const std::string& prefix) {
        const uint8_t top[3] = {30, 60, 90}, bottom[3] = {90, 60, 30};
        LevelFolder level = LevelFolderTypical(folder, file, top, bottom);
        level.scene = WriteGsc(ForceScene({{prefix + "crate_a", BOX_ONE, 0, 0, 0, true},
                                           {prefix + "crate_b", BOX_TWO, 2, 0, 0, true},
                                           {prefix + "crate_c", BOX_HALF, 4, 0, 0, true},
                                           {prefix + "lever", BOX_ONE, 0, 0, 4, true}}))
                          .bytes;
        level.specialList = SpecialListWrite(18, {ForceEntry(prefix + "crate_a", FORCE_MOVER_UP, 0),
                                                  ForceEntry(prefix + "crate_b", FORCE_MOVER_UP, 0),
                                                  ForceEntry(prefix + "crate_c", FORCE_MOVER_UP, 0),
                                                  ForceEntry(prefix + "lever", FORCE_RETURNING, 0, 0.5f)})
                                .bytes;
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    }
    // Runs the program on c01_a (or from the level row first); action(frame, level, visit) runs at each
    // frame's start (visit counts the starts of that level). The window closes when action answers true.
    // The worker's level load is held at its first step until frames have passed (WorkerHold).
    int Run(std::function<bool(int frame, int level, int visit)> action, int first = -1) {
        recorder.onStep = [this, action](const std::string& step, int value) {
            if (std::this_thread::get_id() != mainThread) {
                if (step == "ConfigLevelTextLoad") workerHold.Hold(recorder);
                return;
            }
            if (step == "LevelStart") {
                level = value;
                ++visits[value];
            }
            if (step == "Frame") workerHold.Frame();
            if (step == "Frame" && action(value, level, visits[level])) SendMessageA(ze_hwnd, WM_CLOSE, 0, 0);
        };
        GameRunOptions options;
        options.frames = 100000;
        if (first >= 0)
            options.currentLevel = first;
        else
            options.level = "c01_a";
        return RunGameHeadless(options);
    }
    static ForceObject* Find(const char* name) { return ForceObjectFind(WorldInfo, name, nullptr); }
    static float Y(const ForceObject* object) { return object->instance->matrix.m[3][1]; }

    FlowRecorder recorder;
    WorkerHold workerHold;
    std::thread::id mainThread;
    int level = -1;
    int visits[LEVEL_COUNT] = {};
};

TEST_F(ForceRun, CratesStackTheLeverReturnsAndTheStackOutlivesALevelChange) {
    ReportCapture capture;
    const char* const order[] = {"crate_a", "crate_b", "crate_c", "lever"};
    int worked = -1;  // the object of order being worked
    float landed[3] = {-1.0f, -1.0f, -1.0f};
    bool leverReturned = false;
    float restored[3] = {-1.0f, -1.0f, -1.0f};
    int stackAfter = -1;
    EXPECT_EQ(Run([&](int frame, int at, int visit) {
                  if (at == kAway) {
                      if (frame == 10 && NextLevel == -1) NextLevel = kLevel;
                      return false;
                  }
                  if (at != kLevel) return false;
                  if (visit == 2) {
                      if (frame != 2) return false;
                      for (int i = 0; i < 3; ++i) restored[i] = Y(Find(order[i]));
                      stackAfter = WorldInfo->forceArena->groups[0].memberCount;
                      return true;
                  }
                  if (frame < 5) return false;
                  if (worked < 0 || (worked < 4 && (Find(order[worked])->flags & FOF_COMPLETED))) {
                      if (worked >= 0 && worked < 3) landed[worked] = Y(Find(order[worked]));
                      if (++worked < 4) Find(order[worked])->flags |= FOF_WORKED | FOF_HELD;
                  }
                  if (worked == 4) {
                      const ForceObject* lever = Find("lever");
                      if (!(lever->flags & FOF_COMPLETED) && (lever->flags & FOF_RETURN_SOUND_PLAYED) &&
                          !(lever->anim->flags & 0x1))
                          leverReturned = true;
                      if (leverReturned && NextLevel == -1) NextLevel = kAway;
                  }
                  return frame > 3000;
              }),
              0);
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    for (const char* name : order) EXPECT_TRUE(capture.Has(std::string("\"") + name + "\": type")) << name;
    EXPECT_EQ(landed[0], 0.0f);
    EXPECT_EQ(landed[1], 1.0f);
    EXPECT_EQ(landed[2], 3.0f);
    EXPECT_TRUE(leverReturned);
    EXPECT_EQ(visits[kAway], 1);
    EXPECT_EQ(restored[0], 0.0f);
    EXPECT_EQ(restored[1], 1.0f);
    EXPECT_EQ(restored[2], 3.0f);
    EXPECT_EQ(stackAfter, 3);
}

TEST_F(ForceRun, TheNextWorldBuildsItsForceObjectsOnTheWorkerWhileThisOneUpdates) {
    constexpr int kFirst = 89, kSecond = 90;  // chapter 13, a two-world chapter
    WriteLevel("chapter13", "c13_b", "a_");
    WriteLevel("chapter13", "c13_c", "b_");
    int framesWhileLoading = 0, movedWhileLoading = 0;
    float lastTime = 0.0f;
    bool ownObjects = false, otherWorldsAbsent = false;
    struct WorldInfo* played = nullptr;
    EXPECT_EQ(Run(
                  [&](int frame, int at, int) {
                      if (at == kFirst) {
                          if (frame == 40) {
                              NextLevel = kSecond;
                              for (const char* name : {"a_crate_a", "a_lever"})
                                  Find(name)->flags |= FOF_WORKED | FOF_HELD;
                          }
                          if (frame > 40 && LevelLoadAheadRunning()) {
                              ++framesWhileLoading;
                              const float time = Find("a_crate_a")->anim->time;
                              if (time != lastTime) ++movedWhileLoading;
                              lastTime = time;
                          }
                          return false;
                      }
                      if (at != kSecond || frame != 5) return false;
                      played = WorldInfo;
                      ownObjects = Find("b_crate_c") && Find("b_lever") && !Find("a_crate_a");
                      int count = 0;
                      ForceObjectList(WorldInfo, &count);
                      otherWorldsAbsent = count == 4;
                      return true;
                  },
                  kFirst),
              0);
    EXPECT_EQ(played, &WorldB);
    EXPECT_TRUE(ownObjects);
    EXPECT_TRUE(otherWorldsAbsent);
    EXPECT_GT(framesWhileLoading, 0);
    EXPECT_GT(movedWhileLoading, 0) << "world A's crate slid while world B loaded";
}

}  // namespace
