// The level's settings text: its load, and ConfigureLevel, which turns it into the level's settings
// (LevelInfo) and the world's records (WorldInfo) on every load of the level.
#pragma once

#include <cstdint>

#include "game/config/config.h"

struct WorldInfo;
struct LevelInfo;

enum {
    LEVEL_TEXT_SIZE = 65536,  // the longest level text; each world has a buffer of this size
    LEVEL_SETTINGS_KEY_COUNT = 38,
};

// The top-level keys of a level text, ended by a null row.
extern const ConfigKey LevelSettingsKeys[LEVEL_SETTINGS_KEY_COUNT + 1];

// The rail play types by key, for the rail blocks' reader; ended by a null key.
struct SockPlayTypeKey {
    const char* key;
    int32_t playType;
};
extern const SockPlayTypeKey SockPlayTypeKeys[5];

// Loads "<level path>_settings.txt" into the world's text buffer: settingsText names the buffer and
// settingsSize the length. A missing text is traced and leaves length 0; a text longer than
// LEVEL_TEXT_SIZE is refused with an error naming the file (length 0). Returns the length.
int ConfigLevelTextLoad(struct WorldInfo* world);

// Configures the world and its level row from the world's text (settingsText, settingsSize); runs on
// every load of the level. The settings block is applied at the level's first load only.
void ConfigureLevel(struct WorldInfo* world);

// The settings block's clip distances for the level being configured (LevelClips).
void LevelSetFarClip(float distance);
void LevelSetNearClip(float distance);

// One cut scene's shadow and reflection fields from the level: a fade near above the fade far is first
// lowered to it; an alpha of 255 takes the level's alpha, and a fade near, fade far or reflection range
// below 0 takes the level's value (0 stays).
void ConfigCutSceneBackFill(LevelInfo* level, uint8_t* alpha, float* fadeNear, float* fadeFar, float* reflectRange);
// ConfigCutSceneBackFill over the world's cut scenes (the cut-scene module, cut.h).
void ConfigCutScenesBackFill(struct WorldInfo* world);
