// The level text's further blocks, read after the level's force objects exist: blow-ups, tubes, door
// triggers, zip-ups, ripple effects and force sounds. The cut-scenes issue builds them.
#pragma once

#include "game/config/config.h"

struct WorldInfo;

// Each reads its blocks of the level text into the world's lists; 0 when there is no text (door
// triggers and zip-ups also without a scene), else 1.
int ConfigureBlupUps(struct WorldInfo* world, ConfigRange text);
int ConfigureTubes(struct WorldInfo* world, ConfigRange text);
int ConfigureDoorTriggers(struct WorldInfo* world, ConfigRange text);
int ConfigureZipUps(struct WorldInfo* world, ConfigRange text);
int ConfigureRippleEffects(struct WorldInfo* world, ConfigRange text);
int ConfigureForceSfx(struct WorldInfo* world, ConfigRange text);
