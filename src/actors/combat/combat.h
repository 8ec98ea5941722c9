// Damage and what combat shares: the game's combat tuning, dealing damage to a character (with its shield,
// carry and block reactions), the lob that aims a part at a character, and the level reset of the combat
// pools. The passes the frame calls are in bolts.h, shockwave.h, thrown.h, melee.h and forcefx.h.
#pragma once

#include <cstdint>

#include "actors/gameobject_record.h"
#include "engine/core/VuMath.h"

struct GameObject;
struct WorldInfo;

// The game's combat values; each level start puts them back to these, and level logic may change them.
struct CombatTuning {
    float saberSpeed = 1.2f;       // the thrown saber, units a second
    float catchDistance = 1.0f;    // the saber turns back within it of its target
    float throwLead = 0.25f;       // seconds of a throw animation before its end that the throw state skips
    float lightningSpeed = 2.5f;   // the lightning bolt's homing speed
    float lightningRate = 150.0f;  // lightning particles a second
    float markerFull = 0.1f;       // the force marker's full level
    float markerHold = 0.333f;     // seconds the marker holds at full level
    float markerSizeFactor = 1.125f;
    int32_t ringCount = 8;            // ring effects a ring wave spawns each frame
    float ringHeight = 0.5f;          // the ring effects' height at full size
    float aimSpeed = 6.0f;            // the horizontal speed of a part aimed at a character
    float aimGravity = -5.0f;         // the gravity that aim assumes
    uint8_t healthPickupRule = 0;     // health pickups are collected at full health
    uint8_t onePointRule = 0;         // shock waves take one point from a player
    uint8_t bladeColourOverride = 0;  // every blade takes the override colour
};
extern CombatTuning GameCombatTuning;

// What CharacterDamage answers.
enum { DAMAGE_NONE = 0, DAMAGE_HURT = 1, DAMAGE_KILLED = 2 };

// Deals amount points (a negative amount: the whole health) to target from hitter (null none). Spares an
// object not used, active and alive, an invulnerable one and one whose hit or respawn timer runs.
// -> DAMAGE_NONE, DAMAGE_HURT or DAMAGE_KILLED.
int CharacterDamage(GameObject* hitter, GameObject* target, int amount);
// Spends one of the character's shield blocks (as many as its shield hit points). -> 1 blocked.
int CharacterShieldBlock(GameObject* object);
// A hit on a character that is being carried: the carry ends and it takes one point.
void CharacterCarriedHit(GameObject* hitter, GameObject* object, int stance);
// A kill is credited to killer: a player's pad rumbles.
void CharacterKilledBy(GameObject* killer);
// A blocking character's reaction to a blocked hit: its forced-move animation plays again.
void CharacterBlockReaction(GameObject* object);
// The pad of a player's character rumbles at strength.
void PlayerHitFeedback(GameObject* object, float strength);
// The velocity of a lob from source at horizontal speed `speed` that gravity `gravity` (negative: down)
// brings to the target's contact position. A null target or a speed of 0 or below gives no velocity.
void PartAimAt(ZeVec3* out, const ZeVec3* source, const GameObject* target, float speed, float gravity);

// At each level start: the bolts, the bolt options, the shock waves, the tuning and the breakable
// landing models back to their start.
void CombatLevelReset(struct WorldInfo* world);

// Helpers the combat modules share.
// Used, active and alive. Inline: the threat, hit and wave scans ask it of every object each frame.
inline bool CombatLive(const GameObject* object) {
    return object && (object->stateFlags & (GOS_USED | GOS_ACTIVE)) == (GOS_USED | GOS_ACTIVE) &&
           object->lifeState == LIFE_ALIVE;
}
// The object's box: its contact radii about its position (its radius and half its height without them).
void CombatObjectBox(const GameObject* object, ZeVec3* min, ZeVec3* max);
// The pad device of the object's character, 0 none.
int CombatDevice(const GameObject* object);
// Opponents: party members against the rest; neutral objects are nobody's.
bool CombatOpponents(const GameObject* a, const GameObject* b);
// The weapon class of the object's type: 6 bladed, 1 a blaster, 4 the heavy blaster, 0 none.
int CombatWeaponClass(const GameObject* object);
// A locator of the model in the world (the frame's locator matrices), the contact position for 255 or a
// locator beyond the 16 placed.
ZeVec3 CombatLocatorPoint(const GameObject* object, int locator);
// The aim of the object's shot from muzzle: at its shot target's contact position (led by the target's
// motion with predictive aim), else at its aim point, else straight ahead.
void CombatAimMatrix(const GameObject* object, const ZeVec3* muzzle, ZeMtx* aim);
// A matrix whose forward row points from `from` to `to` (no roll).
void CombatLookMatrix(ZeMtx* out, const ZeVec3* from, const ZeVec3* to);
