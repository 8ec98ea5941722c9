// The level music's progress tests, answered by the per-level logic.
#include "game/levels/levelmusic.h"

#include "frontend/audio/dynamicmusic.h"
#include "game/levels/dalv.h"
#include "game/levels/hub.h"
#include "game/levels/skimdash.h"

// pending: the story levels' answers and the query's installation (the titles-and-story issue); the
// races' events, level 86's hook and the hub's outside are answered, every other test answers 0
int LevelMusicQuery(int test) {
    switch (test) {
        case DYNAMIC_MUSIC_RACE_EVENT: return RaceMusicEvent();
        case DYNAMIC_MUSIC_LEVEL86_HOOK: DogfightMusicHook(); return 0;
        case DYNAMIC_MUSIC_HUB_OUTSIDE: return HubLeadOutside();
        default: return 0;
    }
}
