// The game-object table and its passes: the used count, removal from every mask, the respawn pass,
// killing, the slot allocator and the release. Main thread only: the table a world carves may be made on
// the background worker (GameObjectTableCreate touches only that world's memory), but it becomes current
// at the level start.
#include "actors/gameobject.h"

#include <cfloat>
#include <cstring>

#include "actors/ai/aigroup.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/chartypes.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/hits.h"
#include "actors/pairs.h"
#include "actors/parts/parts.h"
#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zestring.h"
#include "frontend/audio/gamesounds.h"
#include "game/camera/gamecamera.h"
#include "game/config/chartype.h"
#include "game/objects/force.h"
#include "game/objects/pickups.h"
#include "game/world/flowservices.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

// Holds the current world's table of game objects and moves them through waiting, play, dying and
// return. GameObjectAlloc hands out a slot whose index is also the object's bit in the 64-bit
// masks that others keep. CreatureActivate brings an object into play and GameObjectKill takes it
// down. GameObjectsRespawnUpdate then steps the objects not in play: waiting ones through their
// trigger or delay, fallen ones through DownStep to a return or to Finished. A table must be made
// current before slots are handed out, and GameObjectsUsed has to be recounted whenever a slot is
// taken or freed, because most loops stop there.
GameObject* GameObjectTable = nullptr;
// One past the highest used slot, not the number of used ones: with slots 0 and 5 in use it is 6.
// Loops up to it must therefore still test each slot with Used.
int32_t GameObjectsUsed = 0;
// The raw setting. DifficultyLevel brings it into 1 to 10, and the delay and respawn formulas rely
// on that range.
uint8_t Difficulty = 5;
GameObject* RunEndCharacter = nullptr;
// Chooses between the two end scenes of level kind 3: non-zero gives scene 31, zero gives 30.
int32_t RunRouteFlag = 0;
int32_t LevelKillFails = 0;

namespace {

constexpr float DYING_DURATION = 0.5f;
// The wait of a respawnable object that is no creature. It runs in respawnTimer, so the object
// stays active until ComeBack.
constexpr float PARTY_RESPAWN_TIME = 2.0f;
constexpr float SCRIPT_RESPAWN_TIME = 1.0f;
constexpr float RESPAWN_GLOW_TIME = 2.5f;
constexpr float CRATE_DROP_TIME = 3.0f;
constexpr int CRATE_TYPE = 43;
constexpr int SHATTER_LEVEL = 90;
constexpr int SHATTER_BOSS_TYPE = 14;
constexpr int FAILURE_LEVEL = 91;
constexpr int FAILURE_LEVEL_KIND = 18;
constexpr uint8_t DEFERRED_RUN_END = 0x67;
constexpr uint8_t DEFERRED_RUN_FAILED = 0x77;
// Cleared together in GameObjectKill, so that neither half of the counter survives a death.
constexpr uint32_t FLAGS_A_MARK_COUNTER = GOA_MARK_COUNTER_LOW | GOA_MARK_COUNTER_HIGH;
constexpr uint32_t AI_TARGET_FLAGS = AIF_TARGET_MARK | AIF_SEPARATION_A | AIF_SEPARATION_B;

// The death effects: an explosion of the level's explosion list and, for one type, an effect of its
// second effect list (-1 none).
struct DeathEffect {
    int16_t type;
    int8_t explosion;
    // 0 is a valid effect, as in the row for type 94, which is why none is written as -1.
    int8_t effect;
};
constexpr DeathEffect DEATH_EFFECTS[] = {
    {31, 15, -1}, {34, 32, -1}, {120, 32, -1}, {38, 27, -1}, {89, 27, -1}, {119, 27, -1},
    {54, 26, -1}, {79, 34, -1}, {80, 33, -1},  {82, 31, -1}, {93, 45, -1}, {94, 36, 0},
};

// The end-of-run cut scenes of vehicle levels, by level kind.
constexpr int RUN_END_KIND_ROUTE = 3;
constexpr int RUN_END_SCENE_ROUTE = 31;
constexpr int RUN_END_SCENE_PLAIN = 30;
// Level kinds with one fixed end scene. A kind that is neither here nor the route kind has no
// scene, and EndOfPlay restarts the mode then.
struct RunEndScene {
    int kind;
    int scene;
};
constexpr RunEndScene RUN_END_SCENES[] = {{10, 58}, {13, 67}};

// The 1 is widened before the shift, since slots go past what an int can hold. The index must stay
// below 64, which limits GAME_OBJECT_COUNT to 64.
uint64_t Bit(const GameObject* object) { return uint64_t(1) << object->index; }
bool Used(const GameObject* o) { return (o->stateFlags & GOS_USED) != 0; }
bool Active(const GameObject* o) { return (o->stateFlags & GOS_ACTIVE) != 0; }
bool PlayerControlled(const GameObject* o) { return (o->stateFlags & GOS_PLAYER) != 0; }
bool InParty(const GameObject* o) { return o->partySlot != 0xff; }

AISysLevel* CurrentAI() { return WorldInfo ? WorldInfo->ai : nullptr; }

// The level character a level creature was made from, or null.
AILevelCharacter* LevelCharacterOf(const GameObject* object, AISysLevel* level) {
    const int index = object->ai.levelCharacterIndex;
    // 0xff marks an object made from no level character. The count is checked too, so an index
    // that does not fit this level gives null and not a foreign record.
    if (!level || index == 0xff || index >= level->levelCharacterCount) return nullptr;
    return &level->levelCharacters[index];
}

bool LeadInArea(const AITriggerArea* area) {
    return area && LeadCharacter && (area->occupancy & Bit(LeadCharacter)) != 0;
}

// Clears the object's bit from the others' contact sets, awareness masks and seen masks.
void ClearFromOthers(const GameObject* object) {
    // Needed when the object goes down or leaves, because the bit belongs to the slot: the next
    // object in the slot would otherwise count as already touched, noticed or seen.
    const uint64_t keep = ~Bit(object);
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject& other = GameObjectTable[i];
        // Contact sets are cleared with contactBits and not with keep; GameObjectAlloc starts that
        // field as the slot's bit.
        other.contactSet &= ~object->contactBits;
        other.ai.awarenessMask &= keep;
        other.seenMask &= keep;
    }
}

// The object's bit in its sub-group's member mask: its slot less the rows before its sub-group.
uint8_t SubGroupBit(const AIGroup* group, const AICharacter* ai) {
    // With groupSlot 7, subGroupSize 3 and subGroup 2 the bit number is 7 - 6 = 1, so the mask is
    // 2. A result outside 0 to 7 gives 0, and clearing with that changes nothing.
    const int bit = int(ai->groupSlot) - int(group->subGroupSize) * int(ai->subGroup);
    return bit >= 0 && bit < 8 ? uint8_t(1u << bit) : 0;
}

// Takes the object out of the group's masks but leaves its entry in members, so that GroupArrives
// can still bring it back. GroupLeave removes the entry.
void GroupLeaveMasks(GameObject* object) {
    AIGroup* group = object->ai.group;
    if (object->ai.groupSlot < 32) group->memberMask &= ~(1u << object->ai.groupSlot);
    if (object->ai.subGroup < AI_GROUP_POINTS)
        group->points[object->ai.subGroup].memberMask &= uint8_t(~SubGroupBit(group, &object->ai));
}

bool Eligible(const GameObject* o) { return Used(o) && Active(o) && o->lifeState == LIFE_ALIVE; }

// Hands the leadership to the first other member that is used, active and alive.
void GroupLeaderHandOver(AIGroup* group, const GameObject* leaving) {
    GameObject* next = nullptr;
    // A reversed group is searched from its last slot to its first.
    const bool reverse = (group->flags & AIGROUP_REVERSE) != 0;
    for (int k = 0; k < AI_GROUP_MEMBERS && !next; ++k) {
        GameObject* member = group->members[reverse ? AI_GROUP_MEMBERS - 1 - k : k];
        if (member && member != leaving && Eligible(member)) next = member;
    }
    // Null when no member qualifies; GroupArrives then chooses a leader when the group comes back.
    group->leader = next;
}

// A finished object leaves its group for good: the group is freed once none of its sub-groups is in use.
void GroupLeave(GameObject* object) {
    AIGroup* group = object->ai.group;
    if (!group) return;
    bool inUse = false;
    // The kill has already removed a fallen member's bit through GroupLeaveMasks, so the last one
    // to finish finds the masks empty and frees the group.
    for (const AIGroupPoint& point : group->points) inUse = inUse || point.memberMask != 0;
    if (!inUse) {
        AIGroupRelease(CurrentAI(), group);
    } else {
        // The slot has to hold this very object, so that the entry of another member is not wiped
        // and memberCount is lowered once.
        if (object->ai.groupSlot < AI_GROUP_MEMBERS && group->members[object->ai.groupSlot] == object) {
            group->members[object->ai.groupSlot] = nullptr;
            if (group->memberCount) --group->memberCount;
        }
        if (group->leader == object) group->leader = nullptr;
    }
    object->ai.group = nullptr;
}

// The wait before a level creature comes back: the record's second delay at Difficulty 1, its first at 10.
float RespawnWait(const AILevelCharacter* record) {
    // w falls from 1 at difficulty 1 to 0 at 10. With a first delay of 3 and a second of 9,
    // difficulty 4 gives w = 0.667 and a wait of 1 + 6 = 7.
    const float w = 1.0f - float(DifficultyLevel() - 1) / 9.0f;
    return (1.0f - w) * record->firstDelay + w * record->secondDelay;
}

// How many returns a level creature is allowed; the span is signed, so a maximum below the minimum
// gives minimum + 1 (never unlimited).
int64_t AllowedReturns(const GameObject* object, const AILevelCharacter* record) {
    // One more than the returns already made always passes the caller's test, which is how
    // unlimited is expressed. The 64-bit type keeps the addition from overflowing.
    if (record->maxRespawns == -1 || object->ai.unlimitedRespawn) return int64_t(object->respawnCount) + 1;
    int span = int(record->maxRespawns) - int(record->minRespawns);
    if (span < 0) span = 0;
    // With a minimum of 1 and a maximum of 10 this gives 2 at difficulty 1, 6 at 5 and 11 at 10.
    // The multiplication comes before the division, since (level - 1) / 9 alone would be 0 below
    // level 10.
    return int64_t(record->minRespawns) + 1 + span * (DifficultyLevel() - 1) / 9;
}

void StartWaiting(GameObject* object, const AILevelCharacter* record) {
    object->stateFlags &= ~GOS_ACTIVE;
    object->ai.spawnState = AISPAWN_WAITING;
    // Without a record there is no delay to work out, and the wait is zero.
    object->respawnDelay = record ? RespawnWait(record) : 0.0f;
}

void SpawnOrNever(GameObject* object, const AILevelCharacter* record, AISysLevel* level) {
    // AISPAWN_NEVER is final for the respawn pass: WaitingObjectStep does nothing in that state.
    if (DifficultyLevel() < record->minDifficulty)
        object->ai.spawnState = AISPAWN_NEVER;
    else
        CreatureActivate(object, level);
}

bool Staggered(const GameObject* object, const AILevelCharacter* record) {
    return record->groupSize > 1 && record->staggerDelay > 0.0f && object->ai.groupSlot != 0;
}

// A level creature that has not come into play yet.
void SpawnStep(GameObject* object, AILevelCharacter* record, AISysLevel* level) {
    // This changes the record and not the object, so other creatures made from the same record
    // lose the area trigger as well.
    if (record->triggerKind == AITRIGGER_AREA && !record->area)
        record->triggerKind = AITRIGGER_NOW;  // next frame
    else if (record->triggerKind == AITRIGGER_NOW)
        SpawnOrNever(object, record, level);
    else if (record->triggerKind == AITRIGGER_AREA) {
        if (!LeadInArea(record->area)) return;
        if (DifficultyLevel() < record->minDifficulty) {
            object->ai.spawnState = AISPAWN_NEVER;
        } else if (Staggered(object, record)) {
            object->ai.spawnState = AISPAWN_WAITING;
            // The first slot comes at once and the others one after another: with a delay of 0.5,
            // slot 3 waits 1.5. WaitStep counts the delay down.
            object->respawnDelay = record->staggerDelay * float(object->ai.groupSlot);
        } else {
            CreatureActivate(object, level);
        }
    } else if (record->triggerKind == AITRIGGER_SCRIPT) {
        // The creature's own script runs while it is still out of play, and nothing here activates
        // it. Below the minimum difficulty the script is not stepped.
        if (DifficultyLevel() >= record->minDifficulty)
            AIScriptStep(level, object, &object->ai, &object->ai.instance, FrameTime);
    }
}

// Every waiting member of the group comes with this one, with its locator and respawn word.
void GroupArrives(GameObject* object, AISysLevel* level) {
    AIGroup* group = object->ai.group;
    for (GameObject* member : group->members) {
        if (!member) continue;
        // The delays are zeroed so that the other members do not run out their own waits after
        // arriving with this one.
        member->respawnDelay = 0.0f;
        member->ai.currentLocator = object->ai.currentLocator;
        member->ai.unlimitedRespawn = object->ai.unlimitedRespawn;
        // Members already in play are not placed again, though they too have taken over the
        // locator and the respawn word above.
        if (Used(member) && !Active(member)) CreatureActivate(member, level);
    }
    // The first member in slot order leads, whichever one's wait ended. A leader that is still set
    // is kept.
    if (!group->leader)
        for (GameObject* member : group->members)
            if (member) {
                group->leader = member;
                break;
            }
    group->flags &= ~(AIGROUP_MOVING | AIGROUP_REVERSE);
}

// A level creature waiting to come (back) into play.
void WaitStep(GameObject* object, AILevelCharacter* record, AISysLevel* level) {
    AIGroup* group = object->ai.group;
    // A grouped creature waits without counting down until AIGROUP_SPAWNING is set on its group.
    if (group && !(group->flags & AIGROUP_SPAWNING)) return;
    // A record whose trigger area is missing waits as one without a trigger area.
    const bool gated = record->triggerKind == AITRIGGER_AREA && record->area;
    if (gated && !(LeadInArea(record->area) && DifficultyLevel() >= record->minDifficulty)) {
        // The delay is set afresh while the lead is outside the area, so the stagger starts from
        // the moment of entry and not from an earlier visit.
        if (Staggered(object, record)) object->respawnDelay = record->staggerDelay * float(object->ai.groupSlot);
        return;
    }
    object->respawnDelay -= FrameTime;
    if (object->respawnDelay > 0.0f) return;
    // The member whose wait ends first brings the whole group; a lone creature comes by itself.
    if (group) {
        GroupArrives(object, level);
    } else {
        object->respawnDelay = 0.0f;
        CreatureActivate(object, level);
        if (object->typeNumber == CRATE_TYPE) CrateDrop(object, CRATE_DROP_TIME, 0);
    }
}

// An object that is not active: a level creature waiting to be spawned or to come back.
void WaitingObjectStep(GameObject* object, AISysLevel* level) {
    // An object with no level character has no trigger or delay to follow, so its script is
    // stepped while it is inactive.
    if (object->ai.levelCharacterIndex == 0xff) {
        AIScriptStep(level, object, &object->ai, &object->ai.instance, FrameTime);
        return;
    }
    AILevelCharacter* record = LevelCharacterOf(object, level);
    if (!record) return;
    switch (object->ai.spawnState) {
        case AISPAWN_NOT_YET: SpawnStep(object, record, level); break;
        case AISPAWN_WAITING: WaitStep(object, record, level); break;
        // An inactive object must not be marked as in play; CreatureActivate sets both together,
        // and StartWaiting undoes both.
        case AISPAWN_IN_PLAY: ZE_ERROR("assert"); break;
        default: break;  // never spawned: finished
    }
}

// The object comes back at its spawn point, alive.
void ComeBack(GameObject* object, AISysLevel* level) {
    // The position is set before GameObjectPlace, and lastPos with it, so that the jump to the
    // spawn point does not look like movement.
    object->lastPos = object->pos = object->spawnPos;
    GameObjectPlace(object);
    // Saved across CreatureRevive and put back afterwards, so these bits come out as they went in
    // while the others take what the revive left.
    const uint32_t kept = object->stateFlags & GOS_KEPT_OVER_RESPAWN;
    CreatureRevive(object);
    object->stateFlags = (object->stateFlags & ~GOS_KEPT_OVER_RESPAWN) | kept;
    object->vel = ZeVec3{0.0f, -0.1f, 0.0f};  // after the revive, which stops the object
    object->health = int8_t(object->maxHealth);
    object->lifeState = LIFE_ALIVE;
    object->control.weaponByte = uint8_t(CharacterTypeWeaponByte(object->typeNumber));
    object->control.stanceByte = 4;
    object->control.fallState = 0;
    object->flagsB &= ~GOB_CLEARED_ON_RETURN;
    if (InParty(object)) object->respawnGlow = RESPAWN_GLOW_TIME;
    AICharacterRestart(level, object, &object->ai, 0xff, 1);
}

// A respawnable creature that has finished dying: it waits to come back, comes back by script, or is
// finished.
void RespawnableCreatureDown(GameObject* object, AISysLevel* level) {
    const AILevelCharacter* record = LevelCharacterOf(object, level);
    // Without the script flag the record is sure to exist, because DownStep lets such an object in
    // only when LevelCharacterOf finds one. In the script branches it can be null, which
    // StartWaiting allows for.
    if (!(object->flagsA & GOA_SCRIPT_RESPAWN)) {
        if (int64_t(object->respawnCount) < AllowedReturns(object, record)) {
            StartWaiting(object, record);
        } else {
            object->stateFlags &= ~GOS_ACTIVE;
            object->ai.spawnState = AISPAWN_NEVER;
        }
    } else if (object->flagsA & GOA_RESPAWN_AT_ORIGIN) {
        // The object becomes inactive and goes through the waiting states again; the allowed
        // number of returns is not looked at.
        StartWaiting(object, record);
    } else {
        // The object stays active. DownStep runs this timer down and calls ComeBack, which does
        // not raise respawnCount.
        object->respawnTimer = SCRIPT_RESPAWN_TIME;
    }
}

// The removal hook runs once: it is cleared before it is called.
void RunRemovalHook(GameObject* object) {
    if (void (*hook)(GameObject*) = object->removalHook) {
        object->removalHook = nullptr;
        hook(object);
    }
}

// The end of a non-respawnable object: out of its group and every mask, its removal hook run once. The
// record keeps its slot.
void Finished(GameObject* object) {
    // A finished object stays active and not alive, so DownStep comes here again each frame; the
    // mark makes the rest run once. CreatureActivate and CreatureRevive clear it.
    if (object->releasedFromMasks) return;
    object->releasedFromMasks = 1;
    GroupLeave(object);
    GameObjectUngroup(object);
    RunRemovalHook(object);
}

// An active object that is dying or dead.
void DownStep(GameObject* object, AISysLevel* level) {
    // Called on each pass while the object is down, including the ones spent on the respawn timer.
    if (object->deadCallback) object->deadCallback(object);
    // A running timer goes ahead of the end-of-dying code, which would otherwise start it afresh
    // on each pass, since downTime stays at its limit.
    if (object->respawnTimer > 0.0f) {
        object->respawnTimer -= FrameTime;
        if (object->respawnTimer <= 0.0f) ComeBack(object, level);
        return;
    }
    object->downTime += FrameTime;
    if (object->downTime < object->downDuration) return;
    // Held at the duration so that it does not keep growing while the object stays down.
    object->downTime = object->downDuration;
    const bool respawnable = (object->kindFlags & GOK_RESPAWNABLE) != 0;
    const bool creature = (object->kindFlags & GOK_CREATURE) != 0;
    // A respawnable creature that is no level creature and has no script respawn cannot count its
    // returns: it ends as an object that does not come back.
    const bool countable = (object->flagsA & GOA_SCRIPT_RESPAWN) || LevelCharacterOf(object, level);
    // The party's way back: a timer and no limit on returns. The others' masks are cleared now, so
    // nobody goes on reacting to the fallen object during the wait.
    if (respawnable && !creature) {
        object->respawnTimer = PARTY_RESPAWN_TIME;
        ClearFromOthers(object);
    } else if (respawnable && countable) {
        RespawnableCreatureDown(object, level);
        ClearFromOthers(object);
    } else {
        Finished(object);
    }
}

void DeathEffects(GameObject* object) {
    // The first row of the type is used and ends the search; a type without a row has no effects.
    // Each effect is left out when the world lacks its list.
    for (const DeathEffect& effect : DEATH_EFFECTS) {
        if (effect.type != object->typeNumber) continue;
        if (WorldInfo->explosions) EffectSpawn(WorldInfo->explosions, effect.explosion, &object->at);
        if (effect.effect >= 0 && WorldInfo->effects2) EffectSpawn(WorldInfo->effects2, effect.effect, &object->at);
        return;
    }
}

// A player's end of play: the vehicle levels' end-of-run cut scene, or the failure of level kind 18 and
// of level 91 while its flag is set.
void EndOfPlay(GameObject* object) {
    const int kind = WorldLevelKind(WorldInfo);
    // A player in a vehicle level is dealt with here entirely; the failure test further down is
    // not reached.
    if (PlayerControlled(object) && VehicleLevel) {
        RunEndCharacter = object;
        int scene = -1;
        // Kind 3 takes scene 31 or 30 by RunRouteFlag, kind 10 scene 58 and kind 13 scene 67.
        // Other kinds keep -1.
        if (kind == RUN_END_KIND_ROUTE) scene = RunRouteFlag ? RUN_END_SCENE_ROUTE : RUN_END_SCENE_PLAIN;
        for (const RunEndScene& row : RUN_END_SCENES)
            if (row.kind == kind) scene = row.scene;
        // With no scene, or one that does not start, the mode is restarted and a failure marked.
        // The deferred flags are set either way.
        if (scene < 0 || !CutScenePlay(scene)) {
            GameModeRestart(CurrentMode);
            GameFailureFlags[0] = 1;
        }
        GameDeferredFlags |= DEFERRED_RUN_END;
        return;
    }
    // Level 91 fails on a party death only while LevelKillFails is set; kind 18 does so without a
    // flag.
    const bool failureLevel = WorldInfo->levelNumber == FAILURE_LEVEL && LevelKillFails;
    if (InParty(object) && (kind == FAILURE_LEVEL_KIND || failureLevel)) {
        GameModeRestart(CurrentMode);
        GameDeferredFlags |= DEFERRED_RUN_FAILED;
        GameFailureFlags[0] = GameFailureFlags[1] = 1;
        SavePickupStates(WorldInfo);
    }
}

}  // namespace

// The callers that scale by (level - 1) / 9 need 1 to 10, which gives them a fraction from 0 to 1.
int DifficultyLevel() { return Difficulty < 1 ? 1 : (Difficulty > 10 ? 10 : Difficulty); }

GameObjectTableRecord* GameObjectTableCreate(int recordSize, uint8_t** cursor, uint8_t* end) {
    // The slots are indexed as GameObject, so a size the caller worked out differently would carve
    // too little or too much room.
    if (recordSize != int(sizeof(GameObject))) {
        ZE_ERROR("GameObjectTableCreate: record size %d is not %d", recordSize, int(sizeof(GameObject)));
        return nullptr;
    }
    uint8_t* const start = cursor ? *cursor : nullptr;
    auto* table = static_cast<GameObjectTableRecord*>(ZeCarve(cursor, end, int(sizeof(GameObjectTableRecord)), 16));
    void* records = table ? ZeCarve(cursor, end, GAME_OBJECT_COUNT * recordSize, 16) : nullptr;
    if (!records) {
        // If the header fitted but the records did not, the cursor goes back so that the space is
        // free for the next carve.
        if (table) *cursor = start;  // nothing is handed out
        return nullptr;
    }
    // Zeroed slots count as unused, since GOS_USED is a bit of stateFlags.
    memset(records, 0, size_t(GAME_OBJECT_COUNT) * sizeof(GameObject));
    table->count = GAME_OBJECT_COUNT;
    table->records = static_cast<GameObject*>(records);
    return table;
}

void GameObjectTableSetCurrent(GameObjectTableRecord* table) {
    GameObjectTable = table ? table->records : nullptr;
    // Tells pointers into the new table from ones left over from the table before. The latter are
    // set to null below, since their objects are no longer the current ones; with a null table
    // this drops them all.
    const auto inTable = [](const GameObject* o) {
        return GameObjectTable && o >= GameObjectTable && o < GameObjectTable + GAME_OBJECT_COUNT;
    };
    for (GameObject*& slot : PlayerSlots)
        if (!inTable(slot)) slot = nullptr;
    if (!inTable(LeadCharacter)) LeadCharacter = nullptr;
    if (!inTable(LeadCharacter2)) LeadCharacter2 = nullptr;
    GameObjectsCountUsed();
}

void GameObjectTablePadsRelease(GameObjectTableRecord* table) {
    if (!table || !table->records) return;
    // Goes by the given table and not the current one, and looks at unused slots too, so a pad is
    // given back even when its object was already released.
    for (int i = 0; i < table->count; ++i) {
        CharacterControl* control = table->records[i].controlPtr;
        if (!control || !control->pad) continue;
        control->pad->padFlags &= uint8_t(~PADF_TAKEN);
        control->pad = nullptr;
    }
}

void GameObjectsCountUsed() {
    GameObjectsUsed = 0;
    if (!GameObjectTable) return;
    // Searched from the top, so the first used slot met is the highest. An empty table leaves the
    // count at 0.
    for (int i = GAME_OBJECT_COUNT - 1; i >= 0; --i)
        if (Used(&GameObjectTable[i])) {
            GameObjectsUsed = i + 1;
            return;
        }
}

GameObject* GameObjectAlloc() {
    if (!GameObjectTable) return nullptr;
    for (int i = 0; i < GAME_OBJECT_COUNT; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (Used(object)) continue;
        // Wipes what the slot's last object left behind. Fields whose neutral value is not zero,
        // such as the 0xff and -1 below, must be set after this.
        memset(object, 0, sizeof *object);
        object->stateFlags = GOS_USED;
        object->index = uint8_t(i);
        object->owner = object;
        // Depends on the index set above; before that the bit would be that of slot 0.
        object->contactBits = Bit(object);
        // These pointers lead back into the same record, so copying a record to another slot would
        // leave them pointing at the old one.
        object->aiPtr = &object->ai;
        object->controlPtr = &object->control;
        object->ai.gameObject = object;
        object->ai.levelCharacterIndex = 0xff;
        object->ai.handle = -1;
        object->partySlot = 0xff;
        CharPairsObjectAdd(WorldInfo ? WorldInfo->charPairs : nullptr, object);
        GameObjectsCountUsed();
        return object;
    }
    // A full table is reported and gives null, so callers have to be ready for that.
    ZE_ERROR("GameObjectAlloc: all %d game objects are in use", GAME_OBJECT_COUNT);
    return nullptr;
}

void GameObjectsRelease(int all) {
    if (!GameObjectTable) return;
    // Runs over the whole table, because GameObjectUngroup recounts GameObjectsUsed during the
    // loop.
    for (int i = 0; i < GAME_OBJECT_COUNT; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (!Used(object) || (!all && InParty(object))) continue;
        GroupLeave(object);
        GameObjectUngroup(object);
        // Cleared before the hook is called, so the hook finds the slot already free. The party is
        // kept unless all is set.
        object->stateFlags &= ~GOS_USED;
        RunRemovalHook(object);
    }
    GameObjectsCountUsed();
}

// Takes the object out of its path connection, the others' masks, the trigger areas and the
// character pairs, and frees its pad. AI group membership is not touched here; GroupLeave does
// that, and callers run it first. The slot stays in use.
void GameObjectUngroup(GameObject* object) {
    if (!object || !GameObjectTable) return;
    const uint64_t bit = Bit(object);
    if (object->ai.pathRecord.cnx) object->ai.pathRecord.cnx->occupancy &= ~bit;
    ClearFromOthers(object);
    CharacterControl* control = object->controlPtr;
    if (control && control->pad) {
        control->pad->padFlags &= uint8_t(~PADF_TAKEN);
        control->pad = nullptr;  // the pad may go to another object
    }
    if (AISysLevel* level = CurrentAI())
        for (int a = 0; a < level->areaCount; ++a)
            if (level->areas[a].occupancy & bit) AITriggerAreaLeave(&level->areas[a], object);
    CharPairsObjectRemove(WorldInfo ? WorldInfo->charPairs : nullptr, object);
    GameObjectsCountUsed();
}

void GameObjectsRespawnUpdate() {
    if (!GameObjectTable) return;
    AISysLevel* level = CurrentAI();
    // The limit is read again on each turn, since callbacks and removal hooks run inside the loop
    // and the count may change.
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (!Used(object)) continue;
        // An object that is active and alive needs nothing from this pass.
        if (!Active(object))
            WaitingObjectStep(object, level);
        else if (object->lifeState != LIFE_ALIVE)
            DownStep(object, level);
    }
}

int GameObjectKill(GameObject* object, int how) {
    if (!object) return 1;
    const bool player = PlayerControlled(object);
    if (WorldInfo->levelNumber == SHATTER_LEVEL && FreePlay && (object->flagsA & GOA_BOSS) &&
        object->typeNumber == SHATTER_BOSS_TYPE && !InParty(object))
        GameObjectShatter(object, -1, -1, 1);
    CharacterControl& control = object->control;
    // 5 is the quiet death, without sound, player step or effects. Further down 4 and 5 both
    // become LIFE_DEAD, so this has to be tested first.
    if (how != 5) {
        // No sound when a fall was already under way. The state is cleared just below, so it must
        // be read here.
        if (control.fallState == 0) CharacterDeathSound(object);
        if (player) {
            PlayerCharacterDown(object);
            if (WorldLevelKind(WorldInfo) == RUN_END_KIND_ROUTE) control.levelWord = 0;
        }
        DeathEffects(object);
    }
    control.fallState = 0;
    if (how == 5 || how == 4) how = LIFE_DEAD;
    // Only the horizontal movement stops; the vertical speed is kept.
    object->vel.x = object->vel.z = 0.0f;
    object->lifeState = uint8_t(how);
    object->health = 0;
    // A draw or a put-away cut short by the death is taken as completed. This must come before
    // CharacterActionReset, since it reads the current action.
    if (control.action == ACTION_WEAPON_OUT || control.drawState == 1)
        control.weaponOut = 1;
    else if (control.action == ACTION_WEAPON_AWAY || control.drawState == 2)
        control.weaponOut = 0;
    CharacterActionReset(object);
    CreatureControlReset(&control);
    AISysLevel* level = CurrentAI();
    // A player goes back to the spawn point at once, before the down time has passed; other
    // objects stay where they fell.
    if (player) {
        GameCameraBlend(GameCamera, 1.0f, 0.0f);
        object->lastPos = object->pos = object->spawnPos;
        GameObjectPlace(object);
        AICharacterRestart(level, object, &object->ai, 0xff, 1);
    }
    object->downTime = 0.0f;
    // Whatever other value how had becomes LIFE_DYING here, so an object is either dead or dying
    // from now on.
    if (object->lifeState != LIFE_DEAD) {
        object->lifeState = LIFE_DYING;
        object->lastPos = object->pos;
    }
    // A dying object stays down for 0.5. A dead one has no duration, so the next DownStep goes
    // straight on to its return or end.
    object->downDuration = object->lifeState == LIFE_DYING ? DYING_DURATION : 0.0f;
    if (AIGroup* group = object->ai.group) {
        GroupLeaveMasks(object);
        // lifeState is already changed, so the object would not qualify as its own successor.
        if (group->leader == object) GroupLeaderHandOver(group, object);
    }
    AICharacter& ai = object->ai;
    // Pointers and distances are reset together: FLT_MAX is the distance that goes with no target,
    // so a real one will compare as nearer.
    ai.nearestOpponent = ai.opponent = ai.previousNearest = ai.target = ai.chosenTarget = nullptr;
    ai.nearestOpponentDist = ai.opponentDist = ai.previousNearestDist = ai.targetDist = ai.chosenTargetDist = FLT_MAX;
    ai.flags &= ~AI_TARGET_FLAGS;
    if (ai.pathRecord.cnx) ai.pathRecord.cnx->occupancy &= ~Bit(object);
    object->alerted = nullptr;
    object->alertTime = 0.0f;
    object->flagsA &= ~FLAGS_A_MARK_COUNTER;
    object->markByte = 0xff;
    EndOfPlay(object);
    if (GameObjectTable)
        for (int i = 0; i < GameObjectsUsed; ++i) {
            GameObject* holder = &GameObjectTable[i];
            // Characters still holding this object let go. The holding action is cancelled while
            // heldObject is still set, and the pointer is cleared after it.
            if (holder == object || !Used(holder) || !Active(holder) || holder->control.heldObject != object) continue;
            if (holder->control.action == ACTION_HOLDING) CharacterActionCancel(holder, 0);
            holder->control.heldObject = nullptr;
        }
    return 1;
}

void GameObjectSizesRecompute(GameObject* object) {
    // The order matters, as later sizes use earlier ones. With scale 1.5, typeRadius 0.4 and
    // radiusFactor 2 the radius is 0.6 and the outer one 1.2. The height follows lifeScale and not
    // scale: from bottom 0 to top 2 at lifeScale 1 it is 2, and contactHeight 1.
    object->size = object->scale * CharacterTypeSizeFactor(object->typeNumber);
    object->radius = object->typeRadius * object->scale;
    object->radiusOuter = object->radius * object->radiusFactor;
    object->height = (object->top - object->bottom) * object->lifeScale;
    // The body the contacts test: as wide as the object, half its height above and below its centre.
    object->contactRadius = object->radius;
    object->contactHeight = object->height * 0.5f;
}

void GameObjectTypeSizesApply(GameObject* object) {
    const CharacterType* type = object->type;
    object->weaponSet = uint8_t(CharacterTypeWeaponSet(object->typeNumber));
    // Without a type record the object keeps its scale and bounds, but the derived sizes are still
    // worked out from them.
    if (type) {
        object->scale = type->scale;
        object->typeRadius = type->radius;
        object->bottom = type->minY;
        object->top = type->maxY;
    }
    object->bottomNow = object->bottom;
    object->topNow = object->top;
    GameObjectSizesRecompute(object);
}

void CreatureActivate(GameObject* object, AISysLevel* level) {
    if (!object) return;
    // A level creature takes its place, facing and senses from the record on each activation, so
    // changes made to them in play do not last. Other objects return to their own spawnPos.
    if (const AILevelCharacter* record = LevelCharacterOf(object, level)) {
        object->pos = object->lastPos = object->spawnPos = record->pos;
        object->yaw = int16_t(record->yaw);
        object->facingNow = object->facingWanted = uint16_t(record->yaw);
        object->reach = record->viewDistance;
        object->alertRadius = record->hearingDistance;
        object->heightTop = record->maxViewHeight;
        object->heightBottom = record->minViewHeight;
    } else {
        object->lastPos = object->pos = object->spawnPos;
    }
    object->stateFlags |= GOS_ACTIVE;
    object->releasedFromMasks = 0;
    object->lifeState = LIFE_ALIVE;
    object->downTime = 0.0f;
    object->respawnTimer = 0.0f;
    object->health = int8_t(object->maxHealth);
    object->ai.spawnState = AISPAWN_IN_PLAY;
    // The first arrival is not a return: respawnCount stays 0 then and becomes 1 on the second.
    // RespawnableCreatureDown compares this count with AllowedReturns.
    if (object->ai.spawnedOnce) ++object->respawnCount;
    object->ai.spawnedOnce = 1;
    GameObjectPlace(object);
    // Comes last, when position, life and spawn state are already those of the new life.
    AICharacterRestart(level, object, &object->ai, 0xff, 1);
}

// Resets life, movement, type flags and controls, but not position, health or GOS_ACTIVE; ComeBack
// sees to the first two itself.
void CreatureRevive(GameObject* object) {
    object->releasedFromMasks = 0;
    object->lifeState = LIFE_ALIVE;
    object->downTime = 0.0f;
    object->lifeScale = 1.0f;
    object->vel = ZeVec3{0.0f, 0.0f, 0.0f};
    CreatureTypeFlagsApply(object);
    CreatureControlReset(&object->control);
}

// Nothing of the player's down step is used: the kill already re-placed the player.
void PlayerCharacterDown(GameObject*) {}

GameObject* GameObjectFindByType(int type, int mustBeAlive, int outsideParty) {
    // The lowest slot that passes the tests wins. A null table ends the loop at once and gives
    // null.
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (!Used(object) || object->typeNumber != type) continue;
        if (mustBeAlive && (!Active(object) || object->lifeState != LIFE_ALIVE)) continue;
        if (outsideParty && InParty(object)) continue;
        return object;
    }
    return nullptr;
}

// The scripts' look-up: the AI-placed creature whose placement has the name, else one whose own script
// has it, else one of the type of that name. Each pass is a scan of the used table (level start).
GameObject* GameCharacterFind(AISysLevel* level, const char* name, int outsideParty) {
    if (!name || !name[0] || !GameObjectTable) return nullptr;
    // Shared by the three passes, so that unused slots, and party members when they are unwanted,
    // are left out of each in the same way.
    const auto skip = [&](const GameObject* o) { return !Used(o) || (outsideParty && InParty(o)); };
    if (level && level->levelCharacters)
        for (int i = 0; i < GameObjectsUsed; ++i) {
            GameObject* object = &GameObjectTable[i];
            const int placement = object->ai.levelCharacterIndex;
            // The placement is checked before it indexes the level's characters; 0xff means the
            // object has none.
            if (skip(object) || placement == 0xff || placement >= level->levelCharacterCount) continue;
            if (ZeStrICmp(level->levelCharacters[placement].name, name) == 0) return object;
        }
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        const AIScript* script = object->ai.instance.ownScript;
        if (!skip(object) && script && script->name && ZeStrICmp(script->name, name) == 0) return object;
    }
    const int type = CharacterIdFromName(name);
    // 255 is the answer for a name that is no character type, so there is nothing to search for.
    if (type == 255) return nullptr;
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (!skip(object) && object->typeNumber == type) return object;
    }
    return nullptr;
}

int GameObjectFallKill(GameObject* object, int how, int, int) { return GameObjectKill(object, how); }

// Kill mode 4 ends as LIFE_DEAD with no down time, but unlike 5 it still plays the sound and the
// death effects.
void CharacterKill(int, GameObject* character, int) { GameObjectFallKill(character, 4, 1, 0); }
