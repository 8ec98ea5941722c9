// The level logic's answers to the level music (see levelmusic.h). One line per test: each level family
// answers the tests of its own levels.
#include "game/levels/levelmusic.h"

#include "actors/gameobject.h"
#include "frontend/audio/dynamicmusic.h"
#include "game/levels/dogfight.h"
#include "game/levels/episode2.h"
#include "game/levels/hub.h"
#include "game/levels/racelevels.h"

int LevelMusicQuery(int test) {
    switch (test) {
        case DYNAMIC_MUSIC_RACE_EVENT: return RaceMusicEvent();
        case DYNAMIC_MUSIC_OPPONENTS_LEFT: return GameObjectsLiveCreatures;
        case DYNAMIC_MUSIC_LEVEL54_PROGRESS: return Level54Progress();
        case DYNAMIC_MUSIC_LEVEL55_PHASE: return Level55PhaseRuns();
        case DYNAMIC_MUSIC_LEVEL55_ACTION: return Level55Fight();
        case DYNAMIC_MUSIC_LEVEL86_HOOK: DogfightMusicHook(); return 0;
        case DYNAMIC_MUSIC_HUB_OUTSIDE: return HubLeadOutside();
        default: return 0;
    }
}
