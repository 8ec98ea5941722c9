// Hazards: round obstacles that level logic puts into an AI level's dynamic obstacles (mines, for one),
// so that the AI characters' separation pass walks them round.
#pragma once

#include "engine/core/VuMath.h"

struct AISysLevel;

// Takes a free dynamic obstacle of the level at the centre with the radius: its index, or -1 when the
// level is null or all AI_DYNAMIC_OBSTACLES are taken (reported once a level).
int AIHazardAdd(AISysLevel* level, const ZeVec3* centre, float radius);
// Frees the obstacle of that index (nothing for -1 or an index outside the table).
void AIHazardRemove(AISysLevel* level, int index);
