// The services the level's special-object list reader links against beside it (the movies module's
// pads, player, sound and timers), stood in for the fuzz build, which has no game tier: nothing plays.
#include <cstdint>

#include "engine/pc/zepad.h"
#include "game/world/gameservices.h"

void ZePadRead(int, int, int) {}
const ZePad* ZePadRecord(int) { return nullptr; }
int ZeFmvPlayV(int, ...) { return 0; }
void ZeSoundStopAll() {}
void ZeSoundUpdate() {}
void GameTimerReset(GameTimer* timer) { *timer = GameTimer{}; }
void GameTimerUpdate(GameTimer*) {}
