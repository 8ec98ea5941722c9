// The force push-back (see forceback.h).
#include "actors/combat/forceback.h"

#include <cmath>

#include "actors/gameobject.h"
#include "game/world/gameflow.h"

namespace {

GameObject* s_caster;
float s_radius;

bool InPlay(const GameObject* object) {
    constexpr uint32_t needed = GOS_USED | GOS_ACTIVE;
    return object && (object->stateFlags & needed) == needed && object->lifeState == LIFE_ALIVE;
}

}  // namespace

void ForceBackStart(GameObject* caster, float radius) {
    s_caster = caster;
    s_radius = std::isfinite(radius) && radius > 0.0f ? radius : 0.0f;
}

void ForceBackStop() {
    s_caster = nullptr;
    s_radius = 0.0f;
}

GameObject* ForceBackCaster() { return s_caster; }

void ForceBackUpdate() {
    if (!s_caster) return;
    // The caster's record may have been released or reused since the push-back started.
    if (!InPlay(s_caster)) {
        ForceBackStop();
        return;
    }
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (object == s_caster || !InPlay(object) || (object->stateFlags & GOS_DONT_PUSH)) continue;
        const float dx = object->pos.x - s_caster->pos.x;
        const float dz = object->pos.z - s_caster->pos.z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        if (distance >= s_radius) continue;
        // Straight out from the caster; an object standing on the caster's centre goes the way it faces.
        const float ux = distance > 0.0f ? dx / distance : s_caster->facing.x;
        const float uz = distance > 0.0f ? dz / distance : s_caster->facing.z;
        // The push is a wanted velocity for this frame: enough to reach the circle in the frame.
        const float speed = (s_radius - distance) / (FrameTime > 0.0f ? FrameTime : 1.0f);
        object->push.x = ux * speed;
        object->push.z = uz * speed;
    }
}
