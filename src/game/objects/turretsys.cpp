// The turret system of a level: its carve from the world's memory, the turrets the level text adds and
// their look-up (see turret.h). Load-time code: it touches only the world being loaded.
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zestring.h"
#include "game/objects/turret.h"

// Carves one zeroed turret system out of the level's buffer, then fills its fixed array in order
// and searches it by name. The cursor moves only when the system fits, and turret pointers stay
// valid as long as that memory does, since slots never move.
TurretSys* TurretSysCreate(uint8_t** cursor, uint8_t* end, ZeGScn* scene) {
    if (!cursor || !*cursor || !end) return nullptr;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + alignof(TurretSys) - 1) & ~(alignof(TurretSys) - 1);
    // The first test guards the second: with the start past the end, the unsigned difference would
    // wrap to a huge size.
    if (at > reinterpret_cast<uintptr_t>(end) || reinterpret_cast<uintptr_t>(end) - at < sizeof(TurretSys)) {
        ZE_ERROR("Not enough memory to create Turret system. Eejit.");
        return nullptr;
    }
    auto* system = reinterpret_cast<TurretSys*>(at);
    *cursor = reinterpret_cast<uint8_t*>(at + sizeof(TurretSys));
    memset(system, 0, sizeof *system);
    system->scene = scene;
    return system;
}

Turret* TurretAdd(TurretSys* system, const char* locatorName, int kind) {
    if (!system || !locatorName) return nullptr;
    if (system->count >= TURRET_MAX) {
        ZE_ERROR("TurretAdd - all %d turrets are used; \"%s\" is left out", TURRET_MAX, locatorName);
        return nullptr;
    }
    ZeSpecial locator{};
    // Looked up before a slot is taken, so an unknown locator uses none up.
    if (!ZeSpecialFind(system->scene, &locator, locatorName, 1)) return nullptr;
    Turret* turret = &system->turrets[system->count++];
    // Leaves the name empty and the angle limits at 0, which hold the aim at the base orientation
    // until they are set.
    memset(turret, 0, sizeof *turret);
    turret->locator = locator;
    if (locator.obj) {
        turret->baseMatrix = locator.obj->matrix;
    } else {
        // Only a position is available here, so the base gets no rotation.
        ZeVec3 position;
        ZeSpecialGetPosition(&locator, &position);
        ZeMtxIdentity(&turret->baseMatrix);
        ZeMtxTranslate(&turret->baseMatrix, &position);
    }
    turret->kind = static_cast<uint8_t>(kind);
    turret->fireInterval = 1.0f;
    turret->viewRange = 70.0f;
    turret->fireRange = 50.0f;
    // The cleared value 0 would count as a sound to play.
    turret->fireSound = -1;
    return turret;
}

Turret* TurretFind(TurretSys* system, const char* name) {
    if (!system || !name) return nullptr;
    // Ignores case; the first match wins.
    for (int i = 0; i < system->count; ++i)
        if (ZeStrICmp(system->turrets[i].name, name) == 0) return &system->turrets[i];
    return nullptr;
}
