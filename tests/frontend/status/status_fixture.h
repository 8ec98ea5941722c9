// The status screen's reset and sequence tests: a fresh game flow and game-state block, two players in the
// party slots with their pads, a data folder that holds every chapter's first level, and the area rows put
// back as the test found them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "actors/creature.h"
#include "actors/gameobject.h"
#include "engine/pc/zepad.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "platform/paths.h"
#include "support/capture.h"

// Writes the scene file of every chapter's first level into the data folder dir, so that the story may go on
// into any chapter (a status screen goes on only into a chapter whose first level the data hold). -> the
// path of area's file.
inline std::string ChapterFirstScenesWrite(const TempDir& dir, int area = 0) {
    std::string kept;
    for (int a = 0; a < AREA_COUNT; ++a) {
        const LevelInfo* first = AreaTable[a].levels ? LevelInfoGet(AreaTable[a].levels[0]) : nullptr;
        if (!first || !first->folder || !first->file) continue;
        const std::string path =
            dir.Write(std::string("levels/") + first->folder + "/" + first->file + ".gsc", "scene");
        if (a == area) kept = path;
    }
    return kept;
}

class StatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameFlowReset();
        LevelTableAreasFill();
        ChapterFirstScenesWrite(data_);
        PlatDataRootSet(data_.Path().c_str());
        GameStateNew(&GameState);
        CharacterListChanged();
        HudCounters = HudCounterState{};
        for (int p = 0; p < 2; ++p) {
            players_[p].typeNumber = static_cast<int16_t>(p == 0 ? 0 : 2);
            players_[p].stateFlags = GOS_PLAYER;
            players_[p].controlPtr = &players_[p].control;
            PlayerSlots[p] = &players_[p];
            pads_[p] = ZePad{};
            PlayerPads[p] = &pads_[p];
        }
        // The rows as the test found them, kept once: a case that starts over calls SetUp again.
        if (!savedOnce_)
            for (int a = 0; a < AREA_COUNT; ++a) saved_[a] = AreaTable[a];
        savedOnce_ = true;
    }
    void TearDown() override {
        for (int a = 0; a < AREA_COUNT; ++a) AreaTable[a] = saved_[a];
        PlayerSlots[0] = PlayerSlots[1] = nullptr;
        PlayerPads[0] = PlayerPads[1] = nullptr;
        PlatDataRootSet(nullptr);
    }
    void Coins(int first, int second) {
        players_[0].control.collected = static_cast<uint32_t>(first);
        players_[1].control.collected = static_cast<uint32_t>(second);
    }

    TempDir data_;
    GameObject players_[2]{};
    ZePad pads_[2]{};
    AreaInfo saved_[AREA_COUNT];
    bool savedOnce_ = false;
};
