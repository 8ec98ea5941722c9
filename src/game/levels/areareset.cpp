// The reset the main routine runs whenever the area changes: the area's cut-scene counters, the area's
// levels' progress records rebuilt from the game-state block, the party's health, the level clock, and
// the block's copy that a restart of the area returns to.
#include <cstring>

#include "actors/gameobject.h"
#include "engine/core/zeerror.h"
#include "engine/core/zeflow.h"
#include "frontend/hub/hubpages.h"
#include "game/cutscene/cut.h"
#include "game/levels/levelsteps.h"
#include "game/levels/hub.h"
#include "game/levels/race.h"
#include "game/levels/storylevels.h"
#include "game/objects/levelsave.h"
#include "game/world/flowservices.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/gamestate.h"

namespace {
constexpr int AREA_LEVELS_MAX = 18;
constexpr int HUB_STATE_KEPT = 2;  // a page closed in the hub: kept while the hub stays current
}  // namespace

void LevelLogicAreaReset() {
    ZeFlowNote("LevelLogicAreaReset");
    RaceStageReset();
    StoryLevelsAreaReset();
}

void ResetAreaState() {
    // The cut scenes seen in this area.
    std::memset(CutSceneSeen[CUT_SCENE_SEEN_AREA], 0, sizeof CutSceneSeen[CUT_SCENE_SEEN_AREA]);

    // Each of the area's levels starts from its stored progress word. The level being started has
    // already been set up from its record and marked visited: its record stays as the world shows it,
    // with that mark, so its first frame does not take it for a level never seen.
    if (const AreaInfo* area = AreaInfoGet(CurrentArea)) {
        for (int n = 0; n < AREA_LEVELS_MAX && area->levels && area->levels[n] != -1; ++n) {
            const int level = area->levels[n];
            LevelSaveRecord* record = LevelSaveRecordOf(level);
            if (!record) {
                ZE_ERROR("ResetAreaState - area %d lists level %d, which has no record", CurrentArea, level);
                continue;
            }
            const uint16_t visited = level == CurrentLevel ? record->progress & LEVEL_PROGRESS_VISITED : 0;
            if (level != CurrentLevel) std::memset(record, 0, sizeof *record);
            record->progress = static_cast<uint16_t>(GameState.levelWords[level] | visited);
        }
    }

    // The hub's page state lasts only while the hub stays. A chapter started from the pages leaves the
    // hub with its page marker set, which would keep the overlay on the page camera (no HUD, no level 2D
    // step) through the chapter.
    if (!(CurrentArea == AREA_HUB && HubState == HUB_STATE_KEPT)) HubState = 0;
    if (CurrentArea != AREA_HUB) HubPageMarker = 0;

    // The per-level logic's own words for the area (the race stage, the story levels' area state), once.
    LevelLogicAreaReset();

    // The party at full health.
    for (GameObject* member : PlayerSlots)
        if (member) member->health = static_cast<int8_t>(member->maxHealth);

    // The level clock, and the force objects start again.
    GameTimerReset(&LevelClock);
    GameDeferredFlags |= DEFER_FORCE_RESTART;

    // What a restart of the area returns to: the block as the reset left it.
    GameStateAreaStart = GameState;
}
