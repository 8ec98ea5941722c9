// Pickups: the coins, hearts, collectible pieces and special collectibles lying in a level, the drop ring
// of pickups thrown out by broken objects, collection by a character, the per-frame list update and draw,
// the saving of collected pickups in the level's LevelSaveRecord, and the part callbacks of flying
// pickups.
//
// A world's pickups live in its level memory (PickupLists, carved by InitPickups); the module's own
// state (impact-sound cooldowns) is main-thread state.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "game/world/levels.h"

struct WorldInfo;
struct GameObject;
struct Part;

enum {
    PICKUP_KINDS = 6,
    PICKUP_LEVEL_RECORDS = 256,
    PICKUP_DROP_RECORDS = 64,  // the drop area; the ring uses the first 32
    PICKUP_DROP_RING = 32,
    PICKUP_GROUPS = 128,
    PICKUP_KIND5_RECORDS = 16,  // kind-5 records the save mask holds
    PICKUP_NAME_SIZE = 16,
};

// Kinds.
enum {
    PICKUP_COIN_GOLD = 0,
    PICKUP_COIN_BLUE = 1,
    PICKUP_COIN_BIG = 2,
    PICKUP_HEALTH = 3,
    PICKUP_PIECE = 4,
    PICKUP_SPECIAL = 5,
    PICKUP_EMPTY = -1,
};

// Pickup flags.
enum : uint8_t {
    PICKUPF_SPARKLING = 0x1,
    PICKUPF_BLINKING = 0x2,
    PICKUPF_HIDDEN = 0x4,  // hidden this frame
    PICKUPF_SPINNING = 0x8,
    PICKUPF_BOBBING = 0x10,
};

struct Pickup {
    ZeVec3 position;
    ZeVec3 restPosition;
    float sparkleCarry;  // sparkles due but not yet emitted
    float bobPhase;      // the record's offset in the level's bob (16-bit angle units)
    float baseHeight;    // the rest height minus the kind's height offset
    float bobCentre;
    uint32_t claimFlags;  // bit 0 claimed, bit 1 route known (the characters' AI)
    int32_t routeStep;    // first step of a known route
    float bobAmplitude;
    float countdown;  // an inactive record with a running countdown comes back at 0
    float timer;      // a blinking record's remaining life
    uint16_t spinAngle;
    uint16_t state;
    int16_t group;   // -1 none: a record of group g shows once PickupGroupRelease(g) ran
    int32_t value;   // what collecting it credits; 0: its kind's value
    uint8_t flags;   // PICKUPF_*
    uint8_t active;  // 1 present, 0 collected
    uint8_t blink;
    uint8_t marker;
    uint8_t visible;
    int8_t kind;  // PICKUP_EMPTY for an unused record
    int8_t room;  // portal room, -1 none
};

// A kind's row.
enum : uint16_t {
    PICKUP_KIND_PROXIMITY = 0x1,
    PICKUP_KIND_SPARKLES = 0x20,
};
struct PickupKind {
    float heightOffset;
    float spinRate;
    float bobRate;
    int32_t value;
    int16_t objectType;  // the world's special slot of its model, -1 none
    uint16_t flags;      // PICKUP_KIND_*
    float reach;
    char name[PICKUP_NAME_SIZE];
};
extern const PickupKind PickupKinds[PICKUP_KINDS];

// The placement prefixes of the scene specials that become pickups of kinds 0 .. 5.
extern const char* const PickupPlacementPrefixes[PICKUP_KINDS];

// A world's pickups.
struct PickupLists {
    Pickup records[PICKUP_LEVEL_RECORDS];
    Pickup drops[PICKUP_DROP_RECORDS];
    Pickup* heads[PICKUP_KINDS];  // the first record of each kind (contiguous), null when none
    int32_t counts[PICKUP_KINDS];
    int32_t total;
    int32_t ringIndex;  // 0 .. 31
};

// The bytes InitPickups carves for a world (0 for a world without pickups).
int PickupBufferBytes(const struct WorldInfo* world);
// Carves the world's pickups and places the level's pickups from its scene.
void InitPickups(struct WorldInfo* world);
void PickupListsBuild(struct WorldInfo* world);
// The level start: the bob phase back to 0, every record back to its placement, then the saved
// collections removed.
void PickupsReset(struct WorldInfo* world);
void SavePickupStates(struct WorldInfo* world);

// Collection by a character: 1 when it collected one.
int PickupCollectNear(GameObject* character);
inline int SpawnPickup(GameObject* character) { return PickupCollectNear(character); }
void PickupStep(GameObject* character);

// Per frame.
void PickupListUpdate(struct WorldInfo* world, Pickup* head, int count);
// Kinds 0, 1, 2, 4 and 5 and the drop ring.
void PickupListsUpdate(struct WorldInfo* world);
void PickupListDraw(struct WorldInfo* world, int kind);
void PickupDropRingDraw(struct WorldInfo* world);
// The impact-sound cooldowns and a spare, counted down by the frame update.
extern float LevelCountdowns[3];

// Groups: a record whose group is not yet released is hidden and not collectable. The released bytes
// (PickupGroupReleased, one per group) are part of the shared level state (game/world/levels.h).
void PickupGroupRelease(int group);

// Flying pickups and drops.
void AddPickup(Part* flying);
// A drop-ring record of kind 0, 1 or 2 at a position, worth value when collected (0: its kind's value).
void PickupSpawnCollected(int kind, const ZeVec3* position, int value = 0);
// A flying blue coin from the position at the velocity that carries value to whoever collects it, flying
// or at rest; null when no part is free or no world plays.
Part* PickupSpawnValue(int value, const ZeVec3* position, const ZeVec3* velocity);
void PickupAutoCollect(Part* flying);
void PickupHeartCollect(Part* flying);
// 1 when a broken object drops a heart: likelier the more hearts the players miss.
int HeartDropDecide();

// The sniper paths of a race level's stage: the scene spline "Sniper<stage>" gives up to 10 paths, one
// per pair of its points, each with a start delay.
enum { SNIPER_PATHS = 10 };
struct SniperPath {
    ZeVec3 start;
    ZeVec3 end;
    float delay;
    int32_t word;
};
extern SniperPath SniperPaths[SNIPER_PATHS];
extern int32_t SniperPathCount;
void SniperPathsLoad(struct WorldInfo* world, int stage);

// Part callbacks.
void PickupSpin(Part* flying);
void PickupCollectFlight(Part* flying);
int PickupCollectDraw(Part* flying);
void PickupSetLifeTime(Part* flying);
int PickupBlinkVisible(Part* flying);
void PickupImpactSound(Part* flying);
void CoinImpactSound(Part* flying);
void PickupSparkles(Part* flying);
