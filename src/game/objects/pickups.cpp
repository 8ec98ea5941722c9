// Pickups (see pickups.h).
//
// The level's pickups come from its scene: each special whose name starts with a kind's placement prefix
// ("pickup0" .. "pickup5", case ignored) becomes a record of that kind at its position, kind by kind so
// that a kind's records are contiguous; "_g" and a number 0-127 right behind the prefix puts the record
// in that pickup group, which stays hidden until the level releases it. The special itself is hidden.
#include "game/objects/pickups.h"

#include <cstdio>
#include <cstring>

#include "actors/combat/thrown.h"
#include "actors/control.h"
#include "actors/debris/debris.h"
#include "actors/gameobject.h"
#include "actors/parts/parts.h"
#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zeflow.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "engine/core/zestring.h"
#include "engine/render/zeportalroom.h"
#include "engine/scene/zespecial.h"
#include "frontend/audio/audio.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/options.h"
#include "game/objects/force.h"
#include "game/objects/levelsave.h"
#include "game/objects/objectsounds.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/gamestate.h"
#include "game/world/worldinfo.h"
#include "game/world/worldportals.h"

// The row number is the kind: placement, lists, drawing and collection all index by it, so rows
// must stay in step with the prefixes below. An object type of -1 means that no model is drawn for
// the kind. The coin values 10, 100 and 1000 are what a coin is worth when it carries no value of
// its own.
const PickupKind PickupKinds[PICKUP_KINDS] = {
    {0.25f, 1.0f, 1.0f, 10, 220, PICKUP_KIND_PROXIMITY, 1.0f, "Coin (Gold)"},
    {0.25f, 1.0f, 1.0f, 100, 224, PICKUP_KIND_PROXIMITY, 1.0f, "Coin (Blue)"},
    {0.25f, 1.0f, 1.0f, 1000, 228, PICKUP_KIND_PROXIMITY, 1.0f, "Coin (Big)"},
    {0.25f, 1.0f, 1.0f, 0, -1, PICKUP_KIND_PROXIMITY, 1.0f, "Health"},
    {0.25f, 1.0f, 1.0f, 0, 232, PICKUP_KIND_PROXIMITY, 1.0f, "Zindle"},
    {0.25f, 1.0f, 1.0f, 0, 234, PICKUP_KIND_PROXIMITY | PICKUP_KIND_SPARKLES, 1.0f, ""},
};

// Entry n places kind n. Placement copies as many characters as the prefix has into a 16-character
// buffer and adds a terminator, so a prefix may have at most 15.
const char* const PickupPlacementPrefixes[PICKUP_KINDS] = {"pickup0", "pickup1", "pickup2",
                                                           "pickup3", "pickup4", "pickup5"};

// While an entry is above zero its impact sound is held back. PickupsReset zeroes all three.
float LevelCountdowns[3];

namespace {

// A full turn is 65536 units, so this is a quarter turn a second and a whole turn takes four
// seconds.
constexpr float SPIN_RATE = 16384.0f;       // 16-bit angle units per second
constexpr float BOB_HEIGHT = 0.1f;          // of a placed pickup's bob
// Half a cycle a second, so a pickup rises and falls once in two seconds.
constexpr float BOB_RATE = 32768.0f;        // the bob phase, angle units per second
constexpr float DROP_BOB_AMPLITUDE = 5.0f;  // a dropped pickup's bob amplitude
constexpr uint8_t DROP_BLINK = 30;
constexpr float BLINK_WINDOW = 2.0f;   // a blinking record blinks in its last 2 seconds
constexpr float SPARKLE_RATE = 30.0f;  // sparkles per second
constexpr float KIND_SPARKLE_RATE = 25.0f;
constexpr float COLLECT_FLIGHT = 1.0f;  // seconds of a collected pickup's flight
constexpr float COLLECT_ARC = 3.0f;
constexpr float IMPACT_COOLDOWN = 0.1f;
constexpr float SPECIAL_RUMBLE = 0.2f;
// These numbers repeat object types of the PickupKinds table. KindOfType maps a flying part back
// to its row through them, so table and constants have to change together.
constexpr int TYPE_PIECE = 232;
constexpr int TYPE_COIN_GOLD = 220;
constexpr int TYPE_COIN_BLUE = 224;
constexpr int HEART_LEVEL_DOUBLE = 73;
constexpr int HEART_AREA_TRIPLE = 10;
constexpr float SNIPER_DELAY = 2.0f;

// The sound of a coin collected where it lay.
constexpr const char* COIN_COLLECT_SOUND = "TamoSingle";

// The impact sounds' cooldowns in LevelCountdowns.
enum { COOLDOWN_IMPACT, COOLDOWN_COIN };

float s_bobPhase = 0.0f;  // advanced by the list update, one phase for the level
// One remainder shared by the parts that go through PickupSparkles; placed and dropped records
// each keep their own in sparkleCarry.
float s_partSparkleCarry = 0.0f;

// The common gate for the world's lists. InitPickups sets noPickups when its allocation fails, so
// such a world then behaves as one without pickups.
PickupLists* Lists(const struct WorldInfo* world) { return world && !world->noPickups ? world->pickups : nullptr; }

bool GroupShown(const Pickup& record) {
    // A group outside the range counts as no group and is shown; the range tests also keep the
    // array index valid.
    return record.group < 0 || record.group >= PICKUP_GROUPS || PickupGroupReleased[record.group];
}

// The pickup group written right behind a placement prefix: "_g" and 0-127; -1 otherwise.
int PlacementGroup(const char* rest) {
    // The tests run left to right, so a name that ends right after the prefix fails on its
    // terminator and nothing beyond it is read.
    if (rest[0] != '_' || (rest[1] != 'g' && rest[1] != 'G')) return -1;
    const char* digits = rest + 2;
    if (*digits < '0' || *digits > '9') return -1;
    int group = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits) {
        group = group * 10 + (*digits - '0');
        // Tested inside the loop so that a long run of digits cannot overflow the number. "_g12"
        // goes through 1 to 12, while "_g128" gives -1 and leaves the record ungrouped.
        if (group > 127) return -1;
    }
    return group;
}

const char* SpecialName(const ZeSpecial& special) {
    if (special.obj) return special.obj->name ? special.obj->name.get() : nullptr;
    if (special.objNew) return special.objNew->name ? special.objNew->name.get() : nullptr;
    return nullptr;
}

// The record's place at rest: height from its rest position, the bob about it.
void PlaceRecord(Pickup& record) {
    const PickupKind& kind = PickupKinds[record.kind];
    record.position = record.restPosition;
    record.baseHeight = record.restPosition.y - kind.heightOffset;
    // The bob is computed from this fixed centre while position.y is rewritten each frame; bobbing
    // about position.y itself would let the height drift.
    record.bobCentre = record.restPosition.y;
}

// A record of an unreleased group is held back by GroupShown wherever it counts, so it is visible here.
void ResetRecord(Pickup& record) {
    // Touches run-time state alone: kind, group, room, value and rest position survive, which lets
    // PickupsReset reuse a placed record without reading the scene again.
    record.active = 1;
    record.visible = 1;
    record.countdown = 0.0f;
    record.timer = 0.0f;
    record.spinAngle = 0;
    record.claimFlags = 0;
    record.routeStep = 0;
    record.flags &= ~PICKUPF_HIDDEN;
}

// Scans the scene's specials once per kind. That costs six passes, but it yields the contiguous
// runs which PickupListsBuild turns into a head and a count. Returns the number of records filled,
// from index 0 without gaps.
int Placement(struct WorldInfo* world, PickupLists* lists) {
    int total = 0;
    ZeSpecial special;
    const int specials = ZeSpecialCount(world->scene);
    for (int kind = 0; kind < PICKUP_KINDS; ++kind) {
        const int prefixLength = ZeStrLen(PickupPlacementPrefixes[kind]);
        if (!ZeSpecialGetFirst(world->scene, &special, 0)) break;
        for (int i = 0; i < specials; ++i, ZeSpecialNext(&special)) {
            const char* name = SpecialName(special);
            // Names shorter than the prefix are dropped first, so the copy and the later name +
            // prefixLength stay inside the string.
            if (!name || ZeStrLen(name) < prefixLength) continue;
            char prefix[16];
            ZeStrNCpy(prefix, name, prefixLength);
            prefix[prefixLength] = 0;
            if (ZeStrICmp(prefix, PickupPlacementPrefixes[kind]) != 0) continue;
            // Once the records are full, each further match is reported by name and skipped, so
            // nothing is written past the array.
            if (total >= PICKUP_LEVEL_RECORDS) {
                ZE_ERROR("InitPickups - the level has more than %d pickups; \"%s\" is left out", PICKUP_LEVEL_RECORDS,
                         name);
                continue;
            }
            Pickup& record = lists->records[total++];
            // Must come before the assignments: fields not set below, such as value, bobPhase and
            // sparkleCarry, start at zero through it.
            memset(&record, 0, sizeof record);
            record.kind = static_cast<int8_t>(kind);
            ZeSpecialGetPosition(&special, &record.restPosition);
            record.group = static_cast<int16_t>(PlacementGroup(name + prefixLength));
            record.flags = PICKUPF_SPINNING | PICKUPF_BOBBING;
            if (PickupKinds[kind].flags & PICKUP_KIND_SPARKLES) record.flags |= PICKUPF_SPARKLING;
            // The room look-up and PlaceRecord both work from restPosition, so they follow the
            // position read.
            record.room = ScenePortalRoom(world->scene, record.restPosition);
            PlaceRecord(record);
            ResetRecord(record);
            ZeSpecialSetVisible(&special, 0);
        }
    }
    return total;
}

// The nearest collectable record of the list within reach of the position, null none.
Pickup* Nearest(Pickup* head, int count, const ZeVec3& position, float reach) {
    Pickup* best = nullptr;
    // Distances are compared squared, which saves the root: a reach of 2 gives a bound of 4, and a
    // record 1 away on each axis has 3 and becomes the new bound. A record exactly at the reach
    // counts, and on a tie the later one wins.
    float bestDistance = reach * reach;
    for (int i = 0; head && i < count; ++i) {
        Pickup& record = head[i];
        // The empty test matters for the drop ring, which is passed whole, unused slots included.
        // Records of unreleased groups can't be collected.
        if (!record.active || record.kind == PICKUP_EMPTY || !GroupShown(record)) continue;
        // Inline rather than the engine's call: this runs for every record each frame.
        const float dx = record.position.x - position.x, dy = record.position.y - position.y,
                    dz = record.position.z - position.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 <= bestDistance) {
            bestDistance = d2;
            best = &record;
        }
    }
    return best;
}

// The HUD's flights of collected things: a coin taken by a player's character flies from where it lay to
// that player's counter, which counts it on arrival; a piece flies to the piece panel.
constexpr float COIN_FLIGHT = 0.6f, PIECE_FLIGHT = 0.8f;
constexpr float FLIGHT_DEPTH = 1.0f;
constexpr float FLIGHT_START_SCALE = 0.004f, FLIGHT_END_SCALE = 0.002f;

// Builds the slot by value and queues nothing; the caller hands it to HudPanelSlotAdd. The start
// is the world position projected to the screen once, so later camera movement does not shift it.
// The player stays -1 unless the caller sets it, as Credit does.
HudPanelSlot Flight(const ZeVec3& from, float endX, float endY, float duration, int kind) {
    HudPanelSlot slot{};
    float x = 0.0f, y = 0.0f;
    HudWorldToScreen(from, &x, &y);
    slot.start = slot.drawStart = slot.current = {x, y, FLIGHT_DEPTH};
    slot.end = {endX, endY, FLIGHT_DEPTH};
    slot.startScale = slot.currentScale = FLIGHT_START_SCALE;
    slot.endScale = FLIGHT_END_SCALE;
    slot.duration = duration;
    slot.flags = HUDSLOT_EASE_IN | HUDSLOT_MOVE | HUDSLOT_DRAW_MOVE | HUDSLOT_DRAW_SCALE;
    slot.kind = static_cast<int16_t>(kind);
    slot.red = slot.green = slot.blue = 255;
    slot.action = -1;
    slot.player = -1;
    return slot;
}

// Credits a collected value: a player's character through the flight to its counter, anyone else at once.
void Credit(GameObject* character, int value, int objectType, const ZeVec3& from) {
    const int player = character == PlayerSlots[0] ? 0 : character == PlayerSlots[1] ? 1 : -1;
    // A value beyond what a flight carries is counted at once.
    if (player < 0 || value <= 0 || value > UINT16_MAX) {
        character->control.collected += static_cast<uint32_t>(value);
        return;
    }
    HudPanelSlot slot = Flight(from, HudCounterX(player), HUD_COUNTER_Y, COIN_FLIGHT, objectType);
    slot.count = static_cast<uint16_t>(value);
    slot.player = static_cast<int8_t>(player);
    slot.source = HUDSLOT_SOURCE_COUNTER;
    HudPanelSlotAdd(slot);
}

// A piece found: the area's best count rises by one (up to its pieces), and the piece flies to its panel.
void PieceCollect(const ZeVec3& from) {
    // The world's tally rises for each piece. The stored area count rises only for an area with a
    // row, other than the bonus area, and stops at the row's piece count.
    ++WorldInfo->pieceCount;
    const AreaInfo* area = AreaInfoGet(CurrentArea);
    if (area && CurrentArea != AREA_BONUS && GameState.areas[CurrentArea].piecesCollected < area->pieceCount)
        ++GameState.areas[CurrentArea].piecesCollected;
    HudPanelSlotAdd(Flight(from, HUD_PIECES_X, HUD_PIECES_Y, PIECE_FLIGHT, HUD_KIND_PIECE));
}

// The value a flying coin carries (its user value; 0: its kind's).
int PartValue(const Part* flying) { return static_cast<int>(flying->userValue); }

// Each type other than the gold and blue coins ends up as the big coin, so callers should pass
// coin types.
int KindOfType(int objectType) {
    return objectType == TYPE_COIN_GOLD   ? PICKUP_COIN_GOLD
           : objectType == TYPE_COIN_BLUE ? PICKUP_COIN_BLUE
                                          : PICKUP_COIN_BIG;
}

// A drop-ring record of the kind at the position, worth value when collected (0: its kind's value); null
// without pickups.
Pickup* DropRecord(int kind, const ZeVec3& position, int value = 0) {
    PickupLists* lists = Lists(WorldInfo);
    if (!lists) return nullptr;
    // The ring index picks the slot whatever it holds, so when the ring is full the oldest drop
    // gives way to the new one, collected or not.
    Pickup& record = lists->drops[lists->ringIndex];
    lists->ringIndex = (lists->ringIndex + 1) % PICKUP_DROP_RING;
    memset(&record, 0, sizeof record);
    record.kind = static_cast<int8_t>(kind);
    record.value = value;
    record.active = 1;
    record.position = record.restPosition = position;
    record.baseHeight = position.y - PickupKinds[kind].heightOffset;
    record.bobCentre = position.y;
    // The memset left 0 here, which is a real group; without -1 the drop would stay hidden until
    // group 0 is released.
    record.group = -1;
    record.visible = 1;
    record.room = ScenePortalRoom(WorldInfo->scene, position);
    record.bobAmplitude = DROP_BOB_AMPLITUDE;
    record.blink = DROP_BLINK;
    record.flags = PICKUPF_SPINNING;
    return &record;
}

// Sparkles due this frame at the rate, carried from frame to frame in the record.
int SparklesDue(float* carry, float rate) {
    *carry += FrameTime * rate;
    // The cast cuts off the fraction and the remainder stays in the carry, so the average rate
    // holds at any frame time. At 30 a second and 1/60 second frames each frame adds 0.5, which
    // emits 0, 1, 0, 1.
    const int count = static_cast<int>(*carry);
    *carry -= static_cast<float>(count);
    return count;
}

// The pickup's matrix: turned by its spin angle, at its bobbed position.
void RecordMatrix(const Pickup& record, ZeMtx* matrix) {
    // The turn goes in while the matrix is still at the origin, so the pickup spins about its own
    // axis; the position is added last.
    ZeMtxIdentity(matrix);
    ZeMtxRotateB(matrix, record.spinAngle);
    ZeMtxTranslate(matrix, &record.position);
}

// A pickup is drawn only when the portal walk saw its room this frame (room -1: always).
void DrawRecords(const struct WorldInfo* world, const Pickup* head, int count) {
    const ZePortalScene* portals = world ? world->portals : nullptr;
    for (int i = 0; head && i < count; ++i) {
        const Pickup& record = head[i];
        if (!record.active || !record.visible || record.kind == PICKUP_EMPTY || (record.flags & PICKUPF_HIDDEN) ||
            !GroupShown(record) || !WorldPortalRoomSeen(portals, record.room))
            continue;
        const int slot = PickupKinds[record.kind].objectType;
        // A kind without a model, such as "Health" with -1, is skipped here although its records
        // can be collected.
        if (slot < 0) continue;
        ZeMtx matrix;
        RecordMatrix(record, &matrix);
        GameSpecialSlotDraw(slot, &matrix);
    }
}

float CollectScale() {
    if (CurrentArea == 3) return 4.0f;
    if (CurrentArea == 10) return 7.5f;
    return 5.0f;
}

float PartSpeed(const Part* part) {
    const ZeVec3& v = part->velocity;
    return ZeFSqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The player a coin is credited to: the one player-controlled player, or one of the two by GameRand.
GameObject* CollectingPlayer() {
    GameObject* one = PlayerSlots[0];
    GameObject* two = PlayerSlots[1];
    // The first slot is also the fallback when neither player is controlled, and it may be null,
    // so callers test the result. A random number is drawn only when both are controlled.
    const bool oneControlled = one && (one->stateFlags & GOS_PLAYER);
    const bool twoControlled = two && (two->stateFlags & GOS_PLAYER);
    if (oneControlled && twoControlled) return (GameRand() & 1) ? two : one;
    if (twoControlled) return two;
    return one;
}

}  // namespace

// --- The world's pickups ---

int PickupBufferBytes(const struct WorldInfo* world) {
    if (!world || world->noPickups) return 0;
    // The extra alignment minus one covers the worst padding the carve in InitPickups can need:
    // with an alignment of 8, up to 7 bytes. Size and alignment must match that call.
    return static_cast<int>(sizeof(PickupLists) + alignof(PickupLists) - 1);
}

void InitPickups(struct WorldInfo* world) {
    if (!world || world->noPickups) return;
    auto* lists =
        static_cast<PickupLists*>(ZeCarve(&world->memCursor, world->memEnd, sizeof(PickupLists), alignof(PickupLists)));
    if (!lists) {
        world->noPickups = 1;
        world->pickups = nullptr;
        return;
    }
    memset(lists, 0, sizeof *lists);
    // Zeroed memory reads as kind 0, a real coin kind, so unused records have to be marked empty
    // or the list build would count them.
    for (Pickup& record : lists->records) record.kind = PICKUP_EMPTY;
    for (Pickup& record : lists->drops) record.kind = PICKUP_EMPTY;
    world->pickups = lists;
    Placement(world, lists);
    PickupListsBuild(world);
}

// Keeps just a pointer to the first record and a count per kind, which works because a kind's
// records are contiguous. For records of kinds 0, 0, 0, 2, 2 the head of kind 0 is record 0 with
// count 3, and that of kind 2 is record 3 with count 2. Kinds without records get a null head.
void PickupListsBuild(struct WorldInfo* world) {
    PickupLists* lists = Lists(world);
    if (!lists) return;
    lists->total = 0;
    for (int kind = 0; kind < PICKUP_KINDS; ++kind) {
        lists->heads[kind] = nullptr;
        lists->counts[kind] = 0;
    }
    for (Pickup& record : lists->records) {
        if (record.kind < 0 || record.kind >= PICKUP_KINDS) continue;
        if (!lists->heads[record.kind]) lists->heads[record.kind] = &record;
        ++lists->counts[record.kind];
        ++lists->total;
    }
}

void PickupsReset(struct WorldInfo* world) {
    // The level's bob phase, sparkle carry and sound cooldowns start with it: a coin's height, and so the
    // frame it is collected in, depends on no level played before.
    s_bobPhase = 0.0f;
    s_partSparkleCarry = 0.0f;
    for (float& countdown : LevelCountdowns) countdown = 0.0f;
    PickupLists* lists = Lists(world);
    if (!lists) return;
    for (Pickup& record : lists->records) {
        // Empty records must stay out of this: PlaceRecord indexes the kind table with the kind.
        if (record.kind == PICKUP_EMPTY) continue;
        ResetRecord(record);
        PlaceRecord(record);
    }
    for (Pickup& record : lists->drops) {
        memset(&record, 0, sizeof record);
        record.kind = PICKUP_EMPTY;
    }
    lists->ringIndex = 0;
    for (GameObject* member : PlayerSlots)
        if (member) member->control.pickupScale = 1.0f;
    // The counts and the total have to be current before the save is applied, since the code below
    // finds records through them.
    PickupListsBuild(world);
    const LevelSaveRecord* save = world->saveRecord;
    if (!save) return;
    // The kind-5 bits are merged into a local copy, so the save record itself is left unchanged.
    uint32_t collected[LEVEL_SAVE_PICKUP_BITS / 32];
    memcpy(collected, save->pickupCollected, sizeof collected);
    // The kind-5 records follow kinds 0 to 4: their mask goes in at that place (the 16 it holds, within
    // the 256 bits).
    int kind5 = 0;
    // Adds up the records before the special kind. With counts 40, 10, 2, 1 and 3 the sum is 56,
    // so bit 0 of the kind-5 mask becomes bit 56 of the whole mask.
    for (int kind = 0; kind < PICKUP_SPECIAL; ++kind) kind5 += lists->counts[kind];
    for (int j = 0; j < PICKUP_KIND5_RECORDS && kind5 + j < LEVEL_SAVE_PICKUP_BITS; ++j)
        if (save->pickupKind5 & (1u << j)) LevelSaveBitSet(collected, kind5 + j);
    // Bit i stands for record i, so a save fits only while the scene yields its pickups in the
    // same order. Records were made active above; this switches the collected ones off again.
    for (int i = 0; i < lists->total && i < PICKUP_LEVEL_RECORDS; ++i)
        if (LevelSaveBit(collected, i)) lists->records[i].active = 0;
}

// An inactive record is saved as collected. Special records go into both masks, by overall index
// and by their place within the kind, and PickupsReset joins the two again. Both masks are cleared
// first so that old bits don't linger.
void SavePickupStates(struct WorldInfo* world) {
    PickupLists* lists = Lists(world);
    if (!lists || !world->saveRecord) return;
    LevelSaveRecord* save = world->saveRecord;
    memset(save->pickupCollected, 0, sizeof save->pickupCollected);
    save->pickupKind5 = 0;
    for (int i = 0; i < lists->total && i < PICKUP_LEVEL_RECORDS; ++i)
        if (!lists->records[i].active) LevelSaveBitSet(save->pickupCollected, i);
    const Pickup* specials = lists->heads[PICKUP_SPECIAL];
    for (int j = 0; specials && j < lists->counts[PICKUP_SPECIAL] && j < PICKUP_KIND5_RECORDS; ++j)
        if (!specials[j].active) save->pickupKind5 |= static_cast<uint16_t>(1u << j);
}

// --- Collection ---

int PickupCollectNear(GameObject* character) {
    // Takes at most one pickup per call. Kinds are tried in table order and placed records before
    // drops, so the result is the nearest of the first kind in reach, not the nearest overall.
    // Returns 1 when something was taken.
    PickupLists* lists = Lists(WorldInfo);
    if (!lists || !character) return 0;
    // A scale of zero or below counts as 1, so a character whose scale was not set still collects
    // at the normal reach.
    const float scale = character->control.pickupScale > 0.0f ? character->control.pickupScale : 1.0f;
    for (int kind = 0; kind < PICKUP_KINDS; ++kind) {
        const PickupKind& row = PickupKinds[kind];
        if (!(row.flags & PICKUP_KIND_PROXIMITY)) continue;
        Pickup* record = Nearest(lists->heads[kind], lists->counts[kind], character->pos, row.reach * scale);
        if (!record) continue;
        // The record keeps its place in the array because the save identifies it by index. Its
        // countdown is left alone, and at zero the update does not bring it back.
        record->active = 0;
        if (kind <= PICKUP_COIN_BIG) {
            Credit(character, row.value, row.objectType, record->position);
            ObjectSounds.playByName(COIN_COLLECT_SOUND, &record->position.x);
        } else if (kind == PICKUP_PIECE) {
            PieceCollect(record->position);
        } else if (kind == PICKUP_SPECIAL) {
            ++WorldInfo->specialCount;
            if (character->control.pad) PadRumble(character->control.pad->device, SPECIAL_RUMBLE);
        }
        ZeFlowNote("PickupCollected", kind);
        return 1;
    }
    // The ring mixes kinds, so it is searched as one list with the reach of row 0; the rows share
    // the same reach.
    Pickup* drop = Nearest(lists->drops, PICKUP_DROP_RING, character->pos, PickupKinds[0].reach * scale);
    if (!drop) return 0;
    drop->active = 0;
    // A drop's own value wins, and 0 falls back to its kind's.
    Credit(character, drop->value ? drop->value : PickupKinds[drop->kind].value, PickupKinds[drop->kind].objectType,
           drop->position);
    ObjectSounds.playByName(COIN_COLLECT_SOUND, &drop->position.x);
    ZeFlowNote("PickupCollected", drop->kind);
    return 1;
}

void PickupStep(GameObject* character) { PickupCollectNear(character); }

// --- Per frame ---

void PickupListUpdate(struct WorldInfo* world, Pickup* head, int count) {
    if (!Lists(world) || !head) return;
    const float dt = FrameTime;
    for (int i = 0; i < count; ++i) {
        Pickup& record = head[i];
        if (record.kind == PICKUP_EMPTY) continue;
        // An inactive record returns only when a running countdown reaches zero. A collected one
        // whose countdown is already zero stays gone.
        if (!record.active) {
            if (record.countdown > 0.0f) {
                record.countdown -= dt;
                if (record.countdown <= 0.0f) {
                    record.active = 1;
                    record.visible = 1;
                }
            }
            continue;
        }
        // Stands before the group test, so a marked record of an unreleased group still reaches
        // the marker call.
        if (record.marker) HudMarkerText(&record.position.x);
        if (!GroupShown(record)) continue;
        float rate = 0.0f;
        if (record.kind == PICKUP_COIN_BIG) rate = SPARKLE_RATE * 0.5f;
        // Cleared every frame and set again by the blink below, so a record can't stay hidden once
        // it stops blinking.
        record.flags &= ~PICKUPF_HIDDEN;
        if ((record.flags & PICKUPF_BLINKING) && record.timer <= BLINK_WINDOW) {
            // The timer is tested before this frame's time is taken off, so a record that runs out
            // now is switched off in the next update.
            if (record.timer <= 0.0f) {
                record.active = 0;
                continue;
            }
            // Alternates three frames shown and three hidden: counts 0 to 2 show the record, 3 to
            // 5 hide it.
            if ((ModeFrameCount / 3) & 1) record.flags |= PICKUPF_HIDDEN;
            rate *= 0.5f;
        }
        if (record.flags & PICKUPF_BLINKING) record.timer -= dt;
        if (record.flags & PICKUPF_BOBBING) {
            record.position.y =
                record.bobCentre + BOB_HEIGHT * ZeSin(static_cast<ZeAngle>(s_bobPhase + record.bobPhase));
        }
        // The 16-bit cast wraps the angle after a full turn. A 1/60 second frame adds 273 units,
        // the fraction being dropped.
        if (record.flags & PICKUPF_SPINNING)
            record.spinAngle = static_cast<uint16_t>(record.spinAngle + static_cast<int>(dt * SPIN_RATE));
        // Added after the blink's halving, so this part of the rate stays whole: a big coin falls
        // from 15 to 7.5 a second while blinking, but a sparkling kind keeps its 25.
        if (PickupKinds[record.kind].flags & PICKUP_KIND_SPARKLES) rate += KIND_SPARKLE_RATE;
        if (rate > 0.0f)
            if (const int due = SparklesDue(&record.sparkleCarry, rate)) PickupSparkleEmit(&record.position, due);
    }
}

void PickupListsUpdate(struct WorldInfo* world) {
    PickupLists* lists = Lists(world);
    if (!lists) return;
    s_bobPhase += FrameTime * BOB_RATE;
    // One subtraction is enough as long as a frame lasts less than two seconds, since 32768 units
    // are added per second.
    if (s_bobPhase >= 65536.0f) s_bobPhase -= 65536.0f;
    for (int kind : {PICKUP_COIN_GOLD, PICKUP_COIN_BLUE, PICKUP_COIN_BIG, PICKUP_PIECE, PICKUP_SPECIAL})
        PickupListUpdate(world, lists->heads[kind], lists->counts[kind]);
    // Drops fill only the ring's records; the rest of the drop area stays empty.
    PickupListUpdate(world, lists->drops, PICKUP_DROP_RING);
    // The loop sound of special collectibles plays at the one nearest the lead character.
    const Pickup* specials = lists->heads[PICKUP_SPECIAL];
    if (!specials || !LeadCharacter) return;
    const Pickup* nearest =
        Nearest(const_cast<Pickup*>(specials), lists->counts[PICKUP_SPECIAL], LeadCharacter->pos, 1.0e9f);
    if (nearest) ObjectSounds.playLoop("ZD-Loop", &nearest->position.x, 1.0f);
}

void PickupListDraw(struct WorldInfo* world, int kind) {
    PickupLists* lists = Lists(world);
    if (!lists || kind < 0 || kind >= PICKUP_KINDS) return;
    DrawRecords(world, lists->heads[kind], lists->counts[kind]);
}

void PickupDropRingDraw(struct WorldInfo* world) {
    if (PickupLists* lists = Lists(world)) DrawRecords(world, lists->drops, PICKUP_DROP_RING);
}

// --- Groups ---

void PickupGroupRelease(int group) {
    if (group < 0 || group >= PICKUP_GROUPS) return;
    // Set before the lists are looked up, so the release is recorded even in a world without
    // pickups. GroupShown reads this flag for drawing, collection and updates.
    PickupGroupReleased[group] = 1;
    PickupLists* lists = Lists(WorldInfo);
    if (!lists) return;
    for (Pickup& record : lists->records)
        if (record.group == group && record.kind != PICKUP_EMPTY) record.visible = 1;
}

// --- Flying pickups and drops ---

void AddPickup(Part* flying) {
    if (!flying) return;
    // The part dies only once a ring record has taken over its place and value; without pickups in
    // the world it stays as it is.
    if (DropRecord(KindOfType(flying->objectType), PartPosition(flying), PartValue(flying)))
        flying->state &= ~PARTS_ALIVE;
}

void PickupSpawnCollected(int kind, const ZeVec3* position, int value) {
    // The range test guards DropRecord, which uses the kind as a table index unchecked. A value of
    // 0 means the kind's own.
    if (position && kind >= PICKUP_COIN_GOLD && kind <= PICKUP_COIN_BIG) DropRecord(kind, *position, value);
}

Part* PickupSpawnValue(int value, const ZeVec3* position, const ZeVec3* velocity) {
    if (!position || !WorldInfo) return nullptr;
    const ZeSpecial* model = GameSpecialSlot(TYPE_COIN_BLUE);
    PartSpawnDesc desc = PartSpawnTemplate;
    desc.positionSource = position;
    desc.velocity = velocity;
    // The value travels with the part and, through AddPickup, into the ring record. Negative input
    // becomes 0, which is read as the kind's value on collection.
    desc.userValue = static_cast<uintptr_t>(value > 0 ? value : 0);
    desc.object = model ? PartModelOfSpecial(model) : nullptr;
    desc.flags = PARTF_COLLECTIBLE | PARTF_COLLIDE_CHARACTERS | PARTF_KEEP_OFF_SCREEN;
    desc.callbacks.perFrame = PickupSpin;
    desc.callbacks.charCollision = ThrownPieceHitTest;
    desc.callbacks.impact = CoinImpactSound;
    // When the coin stops, this turns it into a drop-ring record, which PickupCollectNear can then
    // collect.
    desc.callbacks.stop = AddPickup;
    Part* coin = PartSpawn(&desc);
    // PartSpawn can return null, so the type is set afterwards. AddPickup picks the record's kind
    // by it, and CoinImpactSound its sound.
    if (coin) coin->objectType = TYPE_COIN_BLUE;
    return coin;
}

void PickupAutoCollect(Part* flying) {
    // A part without the drawn flag is left alive and uncredited, so a later call can still
    // collect it.
    if (!flying || !(flying->state & PARTS_DRAWN)) return;
    GameObject* player = CollectingPlayer();
    if (!player) return;
    const PickupKind& kind = PickupKinds[KindOfType(flying->objectType)];
    const int value = PartValue(flying);
    Credit(player, value ? value : kind.value, kind.objectType, PartPosition(flying));
    flying->state &= ~PARTS_ALIVE;
}

void PickupHeartCollect(Part* flying) {
    if (!flying) return;
    // The part's own target goes first, else a player is picked. The part ends even when health is
    // full or there is nobody to heal.
    GameObject* player = flying->target ? flying->target : CollectingPlayer();
    if (player && player->health < player->maxHealth) ++player->health;
    flying->state &= ~PARTS_ALIVE;
}

int HeartDropDecide() {
    int missing = 0, total = 0;
    for (int slot = 0; slot < 2; ++slot) {
        const GameObject* player = PlayerSlots[slot];
        // Absent and disabled players, and those without a maximum, count neither as missing
        // health nor towards the total. Negative health is taken as 0.
        if (!player || player->maxHealth == 0 || player->disabled) continue;
        const int health = player->health > 0 ? player->health : 0;
        missing += player->maxHealth > health ? player->maxHealth - health : 0;
        total += player->maxHealth;
    }
    // Each flying part of this type cancels one missing point, so the chance falls while some are
    // still about. With nothing missing the parts are not counted.
    if (missing > 0) missing -= PartCountOfType(TYPE_PIECE);
    const int option = OptionsSaved.heartDrop;
    // The option shifts the need: 0 adds 8, while 5 and 6 both add 3 because the formula steps
    // there. An option of 9 adds nothing.
    missing += option <= 5 ? 8 - option : 9 - option;
    if (missing < 0) missing = 0;
    if (missing > total) missing = total;
    // These multipliers come after the clamp, so the need may exceed the total and push the
    // threshold past the bound.
    if (CurrentLevel == HEART_LEVEL_DOUBLE) missing *= 2;
    if (CurrentArea == HEART_AREA_TRIPLE) missing *= 3;
    if (total <= 0) return 0;
    const int bound = FreePlay ? 16384 : 65536;
    // With one player at 3 of 4 health, option 8, no such parts flying and neither multiplier, the
    // need is 1 + 1 = 2, so the draw must be below 65536 * 2 / 4 = 32768, or 8192 in free play.
    // The total was tested above, so there is no division by zero.
    return GameRand() < bound * missing / total ? 1 : 0;
}

// --- Sniper paths of the race levels ---

SniperPath SniperPaths[SNIPER_PATHS];
int32_t SniperPathCount;

void SniperPathsLoad(struct WorldInfo* world, int stage) {
    // Cleared before the tests, so a failed look-up leaves no paths from an earlier level in use.
    SniperPathCount = 0;
    if (!world || !world->scene || stage <= 0) return;
    char name[32];
    snprintf(name, sizeof name, "Sniper%d", stage);
    const ZeSpline* spline = ZeSplineFind(world->scene, name);
    // Each point must hold at least the 12 bytes of three floats that are copied below; any
    // further bytes of the stride are skipped.
    if (!spline || !spline->points || spline->stride < 12) return;
    const uint8_t* points = spline->points.get();
    // Points are taken in pairs, start then end, and a last point without a partner is ignored:
    // five points give two paths.
    for (int i = 0; i + 1 < spline->count && SniperPathCount < SNIPER_PATHS; i += 2) {
        SniperPath& path = SniperPaths[SniperPathCount++];
        memcpy(&path.start, points + i * spline->stride, sizeof path.start);
        memcpy(&path.end, points + (i + 1) * spline->stride, sizeof path.end);
        // Works out as 1 plus twice the random number, so the paths don't all share one delay.
        path.delay = ZeRandFloat() * SNIPER_DELAY + SNIPER_DELAY * 0.5f;
        path.word = 0;
    }
}

// --- Part callbacks ---

void PickupSpin(Part* flying) {
    if (!flying) return;
    flying->yaw = static_cast<int16_t>(flying->yaw + static_cast<int>(FrameTime * SPIN_RATE));
    // Read before the matrix is reset to identity, which wipes the position; it is put back after
    // the turn.
    const ZeVec3 position = PartPosition(flying);
    ZeMtxIdentity(&flying->matrix);
    ZeMtxRotateB(&flying->matrix, static_cast<uint16_t>(flying->yaw));
    PartSetPosition(flying, position);
}

void PickupCollectFlight(Part* flying) {
    if (!flying || !flying->target) return;
    // Progress comes from the remaining life, 1 second left being the start and 0 the end. The
    // clamp holds the part at its start while more than that is left.
    float t = 1.0f - flying->lifeLeft / COLLECT_FLIGHT;
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    const ZeVec3& from = flying->startPosition;
    const ZeVec3& to = flying->target->pos;
    ZeVec3 position = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
    // Half a sine wave lifts the path, zero at both ends. With 0.25 seconds left t is 0.75 and the
    // lift is 3 * 0.707, about 2.1. The target's position is read anew each frame, so the flight
    // ends on a moving character.
    position.y += COLLECT_ARC * ZeSin(static_cast<ZeAngle>(t * 32768.0f));
    PartSetPosition(flying, position);
}

int PickupCollectDraw(Part* flying) {
    if (!flying) return 0;
    // Grows from nothing to the area's full scale over the flight: with 0.5 seconds left and a
    // scale of 5 it is 2.5. At the start it is zero or below and nothing is drawn.
    const float scale = (1.0f - flying->lifeLeft / COLLECT_FLIGHT) * CollectScale();
    if (scale <= 0.0f) return 0;
    // Scaling a copy keeps the factor from building up in the part's own matrix.
    ZeMtx matrix = flying->matrix;
    const ZeVec3 factors = {scale, scale, scale};
    ZeMtxPreScale(&matrix, &factors);
    // Marked as drawn only when the model was drawn; PickupAutoCollect and PickupSparkles depend
    // on that flag.
    if (GameSpecialSlotDraw(flying->objectType, &matrix)) flying->state |= PARTS_DRAWN | PARTS_DRAWN_ALSO;
    return 0;
}

void PickupSetLifeTime(Part* flying) {
    if (flying) flying->lifeLeft = flying->objectType == TYPE_PIECE ? 5.0f : 2.5f;
}

int PickupBlinkVisible(Part* flying) {
    if (!flying) return 1;
    const float window = flying->objectType == TYPE_PIECE ? 2.0f : 1.0f;
    const int phase = ModeFrameCount % 6;
    // In the last seconds, 2 for a piece and 1 for others, the part is hidden for three frames out
    // of six. Outside that window it is visible.
    return flying->lifeLeft > 0.0f && flying->lifeLeft < window && phase >= 3 ? 0 : 1;
}

void PickupImpactSound(Part* flying) {
    if (!flying || CurrentArea == 10 || LevelCountdowns[COOLDOWN_IMPACT] > 0.0f) return;
    float speed = PartSpeed(flying);
    if (speed <= 0.0f) return;
    if (speed > 1.0f) speed = 1.0f;
    // Maps speed to a quarter sine: 1 or more gives full volume, 0.5 gives about 0.71, and near 0
    // it fades to silence.
    const float volume = ZeSin(static_cast<ZeAngle>((1.0f - speed) * 16384.0f + 16384.0f));
    const ZeVec3 position = PartPosition(flying);
    ObjectSounds.playNamedVolume("TamoSingle", &position.x, volume);
    LevelCountdowns[COOLDOWN_IMPACT] = IMPACT_COOLDOWN;
}

void CoinImpactSound(Part* flying) {
    // Has its own cooldown, so a coin's sound is not held back by PickupImpactSound, nor the other
    // way round. Vehicle levels play none.
    if (!flying || VehicleLevel || LevelCountdowns[COOLDOWN_COIN] > 0.0f) return;
    float speed = PartSpeed(flying);
    if (speed <= 0.0f) return;
    if (speed > 1.5f) speed = 1.5f;
    // The same quarter sine, stretched to a top speed of 1.5: a speed of 0.75 gives about 0.71.
    const float volume = ZeSin(static_cast<ZeAngle>((1.5f - speed) / 1.5f * 16384.0f + 16384.0f));
    const ZeVec3 position = PartPosition(flying);
    ObjectSounds.playNamedVolume(flying->objectType == TYPE_COIN_GOLD ? "CoinDropS" : "CoinDropG", &position.x, volume);
    LevelCountdowns[COOLDOWN_COIN] = IMPACT_COOLDOWN;
}

void PickupSparkles(Part* flying) {
    // Undrawn parts return before the shared carry is touched, so they add nothing to the sparkles
    // due.
    if (!flying || !(flying->state & PARTS_DRAWN)) return;
    const ZeVec3 position = PartPosition(flying);
    if (const int due = SparklesDue(&s_partSparkleCarry, SPARKLE_RATE)) PickupSparkleEmit(&position, due);
}
