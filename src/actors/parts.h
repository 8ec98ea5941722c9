// Physical effect parts, bolts, thrown pieces and shock waves, and the combat passes: what the game
// flow calls each frame. The characters code builds them.
#pragma once

struct PartSpawnDesc;
struct Part;

void PartUpdate(float frameTime);
// keep: non-zero keeps off-screen parts (the game passes GamePaused).
void PartDraw(int keep);
Part* PartSpawn(const PartSpawnDesc* desc);
void PartKill(Part* part, int how);
void BoltsDraw();
// The four shock-wave slots of thrown pieces and landings.
void TimedRampSlotsUpdate();
// The combat step: the flight of active bolts.
void CombatUpdate();

struct GameObject;
struct RtlLightSet;
struct EffectList;
struct ZeVec3;
struct ZeMtx;

// Fires a bolt of a type (1 to 9): the pool index, or -1 when none was free.
int BoltFire(GameObject* shooter, const ZeVec3* muzzle, const ZeMtx* aim, float speed, float timeToLive, int word1,
             int word2, int type, int flags);
// The part callback of thrown pieces: tests the piece against the live objects.
void ThrownPieceHitTest(Part* part);
// A PART emitter type by name in a list slot, -1 when there is none.
int PartTypeFind(const char* name, int slot);
void PartDebrisSpawn(int type, const ZeVec3* position, int count);
// Spawns an effect of one of the world's effect lists.
void EffectSpawn(EffectList* list, int index, const ZeVec3* point);
struct RippleEffect;
// Spawns one ripple effect of the record at the ground-aligned matrix, as effect kind `kind`.
void RippleEffectSpawn(const ZeMtx* ground, const RippleEffect* ripple, int kind);
inline void WorldEffectSpawn(EffectList* list, int index, const ZeVec3* point) { EffectSpawn(list, index, point); }
// Gives the part system the level's lights at a level start.
void PartLightHook(RtlLightSet* lights);
void PickupSparkleEmit(const ZeVec3* position, int count);
