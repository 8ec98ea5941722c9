// Cut-scene texts and the level extras.
#include "game/config/configcut.h"

// pending: the cut-scene text reader (this module); rows keep their table values
void ConfigureCutScene(const char*, int) {}
void ConfigureCutSceneRow(const char*, CutSceneInfo*) {}
void ConfigureCutSceneText(ConfigRange, CutSceneInfo*) {}
// pending: the level-extras readers (this module); no list is built
int ConfigureBlupUps(struct WorldInfo*, ConfigRange) { return 0; }
int ConfigureTubes(struct WorldInfo*, ConfigRange) { return 0; }
int ConfigureDoorTriggers(struct WorldInfo*, ConfigRange) { return 0; }
int ConfigureZipUps(struct WorldInfo*, ConfigRange) { return 0; }
int ConfigureRippleEffects(struct WorldInfo*, ConfigRange) { return 0; }
int ConfigureForceSfx(struct WorldInfo*, ConfigRange) { return 0; }
int RippleEffectTypeFind(const char*) { return -1; }
void RippleTextureLoad(struct WorldInfo*, const char*, ZeMtl** material, uint8_t**, uint8_t*) {
    if (material) *material = nullptr;
}
