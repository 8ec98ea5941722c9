// Cut-scene texts and the level extras. ConfigureCutScene fills one row of the cut-scene table from the
// cut scene's own text; the six readers build the level's blow-ups, tubes, door triggers, zip-ups,
// ripple effects and force sounds from the level text, in the world being loaded (they run inside
// LoadLevel, maybe on the background worker, so they touch only that world).
#pragma once

#include <cstdint>

#include "game/config/config.h"

struct WorldInfo;
struct CutSceneInfo;
struct ForceObject;
struct ZeMtl;
struct ZeSpecial;

enum {
    CUT_SCENE_TEXT_SIZE = 32768,
    CUT_SCENE_SETTINGS_KEY_COUNT = 24,
};

extern const ConfigKey CutSceneSettingsKeys[CUT_SCENE_SETTINGS_KEY_COUNT + 1];

// Configures row (its CutSceneTable entry, or the given row) from the text file: a missing file or one
// over CUT_SCENE_TEXT_SIZE bytes (reported) leaves the row.
void ConfigureCutScene(const char* fileName, int number);
void ConfigureCutSceneRow(const char* fileName, CutSceneInfo* row);
// The same over a text already in memory.
void ConfigureCutSceneText(ConfigRange text, CutSceneInfo* row);

// Each returns 0 when the text is empty (door triggers and zip-ups also when the world has no scene),
// else 1.
int ConfigureBlupUps(struct WorldInfo* world, ConfigRange text);
int ConfigureTubes(struct WorldInfo* world, ConfigRange text);
int ConfigureDoorTriggers(struct WorldInfo* world, ConfigRange text);
int ConfigureZipUps(struct WorldInfo* world, ConfigRange text);
int ConfigureRippleEffects(struct WorldInfo* world, ConfigRange text);
int ConfigureForceSfx(struct WorldInfo* world, ConfigRange text);

// The force objects the readers look up; the force-objects module's by default. Tests put their own in.
struct ConfigForceServices {
    ForceObject* (*find)(struct WorldInfo* world, const char* name, const ZeSpecial* instance);
    ForceObject* (*at)(struct WorldInfo* world, int index);  // the world's objects in order, null past the last
    int (*group)(struct WorldInfo* world, const ForceObject* object);  // -1 none
    int (*groupKind)(struct WorldInfo* world, int group);
};
extern ConfigForceServices ConfigForce;

// The ripple type a quoted name holds ("0" to "7"), -1 otherwise.
int RippleEffectTypeFind(const char* name);
// The ripple texture: a material of its own for "<level folder>\<name>". *material is null when it
// does not load.
void RippleTextureLoad(struct WorldInfo* world, const char* name, ZeMtl** material, uint8_t** cursor, uint8_t* end);
