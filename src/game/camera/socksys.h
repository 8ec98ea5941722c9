// The camera rails (socks) of a level. The rails module builds them; the level text's level-wide rail
// values reach every sock through SockSysLevelValueSet.
#pragma once

#include <cstdint>

#include "game/config/config.h"

struct SockSys;
struct ZeGScn;
struct SockPlayTypeKey;

// The Sock fields that take the level text's level-wide values.
enum SockLevelField {
    SOCK_LEVEL_CURRENT_SPEED,
    SOCK_LEVEL_PLAY_TYPE,
    SOCK_LEVEL_POSITION_SEEK,
    SOCK_LEVEL_ANGLE_SEEK,
    SOCK_LEVEL_BURN_OUT_THRESHOLD,
    SOCK_LEVEL_BURN_OUT_INTENSITY,
    SOCK_LEVEL_BURN_OUT_FLARE,
};

// Copies a level-wide value into that field of every one of the 32 socks (nothing for null rails).
void SockSysLevelValueSet(SockSys* rails, SockLevelField field, float value);

// Carves the level's rails from the scene's splines; null when the level has none.
SockSys* SockSysCreate(uint8_t** cursor, uint8_t* end, ZeGScn* scene);
// Reads the level text's "sock_start" ... "sock_end" blocks into the socks.
void SockSysReadBlocks(SockSys* rails, ConfigRange text, const SockPlayTypeKey* playTypes);
// Builds the per-sock arrays.
void SockSysBuildInfo(SockSys* rails, uint8_t** cursor, uint8_t* end);
