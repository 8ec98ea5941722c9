// Game-wide services.
#include "game/world/gameservices.h"

#include <cstdint>

namespace {
uint32_t s_gameRandState = 12345;
}  // namespace

int GameRand() {
    s_gameRandState = (s_gameRandState * 9421 + 1) & 0xFFFF;
    return static_cast<int>(s_gameRandState);
}
