// The story levels' shared entries (see storylevels.h): the start-up hooks, the area reset, the per-level
// clear and the cut-scene events that name the levels' objects.
#include "game/levels/storylevels.h"

#include "actors/combat/thrown.h"
#include "actors/parts/ripples.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/dynamicmusic.h"
#include "frontend/audio/gamesounds.h"
#include "game/cutscene/cut.h"
#include "game/levels/boulder.h"
#include "game/levels/conveyor.h"
#include "game/levels/episode1.h"
#include "game/levels/episode2.h"
#include "game/levels/episode3.h"
#include "game/levels/levelmusic.h"
#include "game/world/gameflow.h"
#include "game/world/levels.h"

namespace {

constexpr int kWeaponCutScene = 5, kCageCutScene = 59, kStarfighterCutScene = 69;
constexpr int kCageLevel = 77, kStarfighterLevel = 88;

// The start events of cut scenes 5 (row 2's weapon sound), 59 (level 77's globe and cage) and 69 (level
// 88's starfighters may show).
void CutSceneStartEvent(int id) {
    const int level = WorldInfo ? WorldInfo->levelNumber : -1;
    if (id == kWeaponCutScene) {
        const int sound = SfxFindByName(GameSoundNames[GAME_SOUND_CutWeapon]);
        if (sound >= 0) PlaySfxAt(sound, nullptr);
    } else if (id == kCageCutScene && level == kCageLevel) {
        Level77CutSceneStart();
    } else if (id == kStarfighterCutScene && level == kStarfighterLevel) {
        if (LevelStep[0] == 0) LevelStep[0] = 1;
    }
}

// The end events' routine: pickup group a is released once.
void CutSceneEndRoutine(int group, int) { PickupGroupReleaseOnce(group, 1); }

}  // namespace

void StoryLevelsStartup() {
    CutSceneEvents.start = CutSceneStartEvent;
    CutSceneEvents.routine = CutSceneEndRoutine;
    DynamicMusicQuerySet(LevelMusicQuery);
}

void StoryLevelsAreaReset() {
    EpisodeTwoAreaReset();
    EpisodeThreeAreaReset();
}

void StoryLevelsStateClear() {
    EpisodeOneClear();
    EpisodeTwoClear();
    EpisodeThreeClear();
    BouldersClear();
    ConveyorClear();
    RipplesClear();
    for (const ZeGobj*& model : ForceLandingModels) model = nullptr;
}
