// The base fixture of the sample world's whole-program runs: the world written into a fresh data folder,
// a run of a level with a pads script, and the objects the level's AI placements made.
#pragma once

#include <string>

#include "actors/gameobject.h"
#include "sampleworld/sampleworld.h"
#include "support/capture.h"
#include "support/game_run/game_run.h"

class SampleWorldGame : public GameRunTest {
public:
    static constexpr int kStoryLevel = 2;  // "c01_a"
    static constexpr float kStep = 1.0f / 60.0f;

protected:
    void SetUp() override {
        GameRunTest::SetUp();
        ASSERT_TRUE(SampleWorldWrite(data.Path(), SampleWorldFiles()));
    }
    // Runs the program headless at the fixed step over the sample world from the named level (null: the
    // level of that number, the story level unless given), with the pads script.
    // language: -1 none given (a run from the start-up then waits on the language list).
    int Run(int frames, const std::string& pads, const char* level = nullptr, int currentLevel = kStoryLevel,
            int language = -1) {
        const std::string padsPath = user.Write("pads.txt", pads);
        GameRunOptions options;
        options.frames = frames;
        options.step = kStep;
        options.currentLevel = currentLevel;
        options.level = level;
        options.language = language;
        options.padsFile = padsPath.c_str();
        options.dataFolder = data.Path().c_str();
        options.userFolder = user.Path().c_str();
        return RunGameHeadless(options);
    }
    // The object made from the level's character placement of that number.
    static GameObject* Placed(int placement) {
        for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i)
            if ((GameObjectTable[i].stateFlags & GOS_USED) && GameObjectTable[i].ai.levelCharacterIndex == placement)
                return &GameObjectTable[i];
        return nullptr;
    }

    TempDir data, user;
};
