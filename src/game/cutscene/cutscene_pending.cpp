#include "game/cutscene/cut.h"

// pending: the level's cut scenes (the cut-scenes issue); a level has none
void CutSceneLevelSetup(struct WorldInfo*) {}
void CutScenesRelease(struct WorldInfo*) {}
