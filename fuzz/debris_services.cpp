// The game services the debris system and its particle list reader link against, stood in for the fuzz
// build, which has no game tier: no sound is known or played, and the level sets no switch.
#include <cstdint>

#include "frontend/audio.h"
#include "game/world/levels.h"

int32_t DebrisLevelSwitch;
int SfxFindByName(const char*) { return -1; }
void SfxMarkCallback(int) {}
void PlaySfxEx(int, const float*, float, float) {}
