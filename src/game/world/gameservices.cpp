// The game-wide services the characters need before the rest of the game-wide services land.
#include "game/world/gameservices.h"

#include "game/world/gameflow.h"

namespace {
uint32_t s_randState = 12345;
}

int GameRand() {
    s_randState = (s_randState * 9421u + 1u) & 0xFFFFu;
    return static_cast<int>(s_randState);
}

void GameRandReset() { s_randState = 12345; }

int AngleSeek(int current, int target, float rate) {
    float t = FrameTime * rate;
    if (t > 1.0f) t = 1.0f;
    int d = (target & 0xFFFF) - (current & 0xFFFF);
    if (d > 32768) d -= 65536;
    if (d < -32768) d += 65536;
    return current + static_cast<int>(static_cast<float>(d) * t);
}

uint8_t GameDeferredFlags;
int32_t GameFailureFlags[2];

void GameModeRestart(int mode) { NextMode = mode; }

// pending: the level start sets the vehicle flag and the game flow the input locks
int32_t VehicleLevel;
int32_t CutSceneInputLock;
int32_t MenuInputLock;

// pending: the numbered global specials come with the level loader; nothing is drawn
int GameSpecialSlotDraw(int, const ZeMtx*) { return 0; }
