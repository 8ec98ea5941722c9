// Levels loaded and started on the null back ends: the render tier over a throw-away data folder (the
// render fixture), the game-flow words and both worlds at their start, the missing-file reports
// forgotten, and a flow recorder that sees the loader's steps and can abort at any check.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/zemissing.h"
#include "engine/scene/zegscn.h"
#include "game/terrain/terrain.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"
#include "support/flowrecorder.h"
#include "support/level_folder.h"
#include "support/render_fixture.h"

class LevelsTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        GameFlowReset();
        WorldsReset();
        ASSERT_EQ(LevelTableAreasFill(), 1);
        ZeReportedFilesForget();
        LevelStateClear();
        TerrainSetCurrent(nullptr);
        for (LevelInfo& row : LevelTable) row.flags &= ~LEVELF_CONFIGURED;
        savedTable = std::vector<LevelInfo>(LevelTable, LevelTable + LEVEL_COUNT);
    }
    void TearDown() override {
        for (struct WorldInfo* world : {&WorldA, &WorldB})
            if (world->loaded || world->levelNumber != -1) {
                WorldRelease(world);
                WorldFree(world, -1);
            }
        TerrainSetCurrent(nullptr);
        std::copy(savedTable.begin(), savedTable.end(), LevelTable);
        RenderTest::TearDown();
    }

    // Loads a level into world A the way the level pass does.
    struct WorldInfo* Load(int level, struct WorldInfo* world = &WorldA) {
        WorldSetLevel(world, level);
        LoadLevel(world);
        return world;
    }
    // Writes a typical level's files for a level row.
    void WriteTypical(int level, const uint8_t top[3], const uint8_t bottom[3], int records = 2) {
        LevelFolder folder = LevelFolderTypical(LevelTable[level].folder, LevelTable[level].file, top, bottom, records);
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), folder).empty());
    }
    void WriteTypical(int level) {
        const uint8_t top[3] = {10, 20, 30}, bottom[3] = {40, 50, 60};
        WriteTypical(level, top, bottom);
    }
    // The names the loader announced (its steps), from the "LoadLevel" of the last load on.
    std::vector<std::string> LoadSteps() const {
        std::vector<std::string> names;
        const int start = [&] {
            int last = -1;
            for (int i = 0; i < static_cast<int>(recorder.steps.size()); ++i)
                if (recorder.steps[i].first == "LoadLevel") last = i;
            return last;
        }();
        for (int i = start + 1; start >= 0 && i < static_cast<int>(recorder.steps.size()); ++i)
            if (recorder.steps[i].first != "LevelLoadAbort") names.push_back(recorder.steps[i].first);
        return names;
    }

    FlowRecorder recorder;
    std::vector<LevelInfo> savedTable;
};
