// Hazards in the AI level's dynamic obstacles (see aihazard.h).
#include "actors/ai/aihazard.h"

#include "actors/ai/aisys.h"
#include "engine/core/zeerror.h"

namespace {

constexpr float kHeightReach = 1.0f;

// The level whose full table was reported: one report a level.
const AISysLevel* s_reportedFull;

}  // namespace

int AIHazardAdd(AISysLevel* level, const ZeVec3* centre, float radius) {
    if (!level || !centre || !(radius > 0.0f)) return -1;
    for (int i = 0; i < AI_DYNAMIC_OBSTACLES; ++i) {
        AILevelNode& node = level->dynamicObstacles[i];
        if (node.active && node.radius > 0.0f) continue;
        node = AILevelNode{};
        node.centre = *centre;
        node.radius = radius;
        // A body overlapping a unit above or below the centre walks round it.
        node.lowY = centre->y - kHeightReach;
        node.highY = centre->y + kHeightReach;
        node.lowRel = -kHeightReach;
        node.highRel = kHeightReach;
        node.active = 1;
        return i;
    }
    if (s_reportedFull != level)
        ZE_WARNING("AIHazardAdd - all %d dynamic obstacles are taken; the hazard is left out", AI_DYNAMIC_OBSTACLES);
    s_reportedFull = level;
    return -1;
}

void AIHazardRemove(AISysLevel* level, int index) {
    if (!level || index < 0 || index >= AI_DYNAMIC_OBSTACLES) return;
    level->dynamicObstacles[index] = AILevelNode{};
}
