#include "game/config/configextras.h"

// pending: the level text's further blocks (the cut-scenes issue); nothing is read
int ConfigureBlupUps(struct WorldInfo*, ConfigRange) { return 0; }
int ConfigureTubes(struct WorldInfo*, ConfigRange) { return 0; }
int ConfigureDoorTriggers(struct WorldInfo*, ConfigRange) { return 0; }
int ConfigureZipUps(struct WorldInfo*, ConfigRange) { return 0; }
int ConfigureRippleEffects(struct WorldInfo*, ConfigRange) { return 0; }
int ConfigureForceSfx(struct WorldInfo*, ConfigRange) { return 0; }
