// Bolts: the pool of 32 short glowing pieces that fly straight from a muzzle. Characters, turrets and
// level code fire them; the combat step moves them and resolves their hits; the main pass draws them.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct GameObject;

enum { BOLT_POOL_SIZE = 32 };

// The caller's flag bits.
enum : uint16_t {
    BOLTF_HITS_OBSTRUCTIONS = 0x1,
    BOLTF_LEVEL_RETURN = 0x2,  // a type-1 bolt in a level of flag bit 5: fired without a first step
    BOLTF_PROTECTED = 0x4,     // not taken over when the pool is full
    BOLTF_HITS_OBSTRUCTIONS_2 = 0x8,
    BOLTF_KEEP_OFF_VIEW = 0x10,  // not retired when it leaves the view
    BOLTF_ENDS_AT_HIT = 0x20,    // its first step saw a hit: it ends with an impact when its time runs out
};

struct Bolt {
    GameObject* shooter;  // null none
    ZeMtx orientation;    // the aim matrix
    ZeMtx transform;      // a quarter turn about x, then the orientation
    ZeVec3 position;
    ZeVec3 previousPosition;
    ZeVec3 velocity;  // units a second
    ZeVec3 direction;
    int32_t words[2];  // the caller's
    float sizeFactor;  // 1.0 (2.0 for the walker cannon's shooter)
    float age;
    float speed;
    float timeLeft;
    float length;
    float width;
    float stepTime;  // 0.2
    float hitRadius;
    uint8_t colour[4];
    int16_t forceObject;  // -1 none
    uint8_t active;
    uint8_t type;       // 1 to 9
    uint8_t fullWidth;  // the width equals the length; only the middle point tests parts
    int8_t impactEffect;
    uint8_t drawn;
    uint16_t flags;         // BOLTF_*
    int16_t modelOverride;  // -1 none; 12 or 16 draw those slot pairs
    ZeVec3 boxMin, boxMax;
};

// The pool (BOLT_POOL_SIZE bolts).
Bolt* BoltPool();
// The one-shot options the next BoltFire takes; every BoltFire clears both.
void BoltNextMute();
void BoltNextModelOverride(int slot);

// Fires a bolt of a type (1 to 9) from muzzle along the aim matrix's forward row. -> the pool index, or -1
// when no bolt was free or the bolt hit something in its first step.
int BoltFire(GameObject* shooter, const ZeVec3* muzzle, const ZeMtx* aim, float speed, float timeToLive, int word1,
             int word2, int type, int flags);
void BoltSizeSet(Bolt* bolt);
void BoltColourSet(Bolt* bolt);
// Tests the bolt's points (three: from the last; the middle one only for a full-width bolt) against the
// live boulders and thrown force objects whose boxes overlap the given box; the first hit part is hit and
// the bolt ends. -> 1 when a part was hit.
int BoltHitParts(Bolt* bolt, const ZeVec3 points[3], const ZeVec3* boxMin, const ZeVec3* boxMax, float radius);
// The combat step: the flight of the active bolts.
void CombatUpdate();
// Draws the active bolts (the main pass); a bolt that was seen and is no longer drawn has left the view
// and ends (unless its flags keep it or the game is paused).
void BoltsDraw();
// The bolt's drawn matrix: its transform grown along its axis over its first 0.1 s (not for full-width
// bolts nor in the fighter levels), else scaled by its size factor, at its position.
void BoltDrawMatrix(const Bolt* bolt, ZeMtx* out);
// The first of the bolt's two special slots (the bolt, then its glow).
int BoltDrawPair(const Bolt* bolt);
// Clears the pool and the options (each level start).
void BoltsReset();
