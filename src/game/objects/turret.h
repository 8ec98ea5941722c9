// Turrets: up to 32 named gun positions of a level, made by the level text's turret blocks, that turn
// toward the nearest player-controlled character in view and fire bolts at it in range.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/scene/zespecial.h"

struct WorldInfo;
struct ZeGScn;

enum {
    TURRET_MAX = 32,
    TURRET_NAME_SIZE = 16,
};

// Turret flags.
enum : uint16_t {
    TURRETF_INACTIVE = 0x1,
    TURRETF_NO_X_ROT = 0x2,
    TURRETF_SNAP_ROT = 0x4,
    TURRETF_SECOND_OFFSET = 0x8,
    TURRETF_HITS_PLATFORMS = 0x10,
    TURRETF_DISABLES = 0x20,
    TURRETF_PREDICTIVE = 0x100,
};

struct Turret {
    char name[TURRET_NAME_SIZE];
    ZeSpecial locator;
    ZeMtx baseMatrix;                // the locator's matrix at creation
    int32_t maxX, minX, maxY, minY;  // 16-bit angle units
    int32_t disabledX, disabledY;
    int32_t angleX, angleY;  // current
    ZeVec3 fireOffset;
    ZeVec3 fireOffset2;
    float fireInterval;
    float viewRange;
    float fireRange;
    float fireTimer;
    uint16_t flags;  // TURRETF_*
    uint16_t savedFlags;
    uint8_t hitPoints;
    uint8_t savedHitPoints;
    uint8_t kind;
    int8_t state;        // below 0 destroyed; bit 0 switched off
    int16_t fireSound;   // -1 none
    uint8_t nextOffset;  // which fire offset fires next
    uint8_t pad;
};

// The turret state byte: below 0 destroyed, bit 0 off.
inline int TurretEnabled(const Turret* turret) { return turret->state >= 0 && !(turret->state & 1); }

struct TurretSys {
    int32_t count;
    Turret turrets[TURRET_MAX];
    ZeGScn* scene;
};

TurretSys* TurretSysCreate(uint8_t** cursor, uint8_t* end, ZeGScn* scene);
// Null without a system, with 32 turrets, or when the scene has no locator of that name.
Turret* TurretAdd(TurretSys* system, const char* locatorName, int kind);
Turret* TurretFind(TurretSys* system, const char* name);
// The deferred level start: state from "inactive", angles 0.
void TurretsStart(struct WorldInfo* world);
// One turret back to its level start: saved hit points and flags back, its state from "inactive",
// angles 0.
void TurretReset(Turret* turret);
// The level start: every turret reset.
void TurretsLevelReset(struct WorldInfo* world);
void TurretsUpdate(struct WorldInfo* world, float frameTime);
