// Creatures and character models: model loading, making characters, their type flags and idle timing,
// the party of each level start, and the status, light and unlock services of the front end.
#include "actors/creature.h"
#include "actors/partyswap.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "actors/ai/aigroup.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisteer.h"
#include "actors/ai/aisys.h"
#include "actors/animslot.h"
#include "actors/blobshadow.h"
#include "actors/chartypes.h"
#include "actors/combat/forcefx.h"
#include "actors/control.h"
#include "actors/craft.h"
#include "actors/creaturedraw.h"
#include "actors/creatureupdate.h"
#include "actors/gameobject.h"
#include "engine/core/zeerror.h"
#include "engine/core/zeflow.h"
#include "engine/core/zemath.h"
#include "engine/render/zeportalroom.h"
#include "engine/scene/apiobject.h"
#include "engine/scene/rtl.h"
#include "frontend/hud/hud.h"
#include "game/camera/socksys.h"
#include "game/config/configchar.h"
#include "game/terrain/terraincollide.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/rtlif.h"
#include "game/world/worldinfo.h"

// Characters are built in two steps: AddCreature turns a type number into a settled object with a
// pad, and its callers then give it a party slot, a side, activity or a script. The start position
// travels through one shared request, so it is set before each AddCreature. At a level start the
// needed types are gathered, configured and loaded before the party and then the waiting creatures
// are made, since a type without a loaded model is refused. PlayerStatusArrays carries the party
// from one level to the next: the collect packs it, and the level start reads it back when no
// carried bytes name a party.
uint8_t CharacterSingleModelType;
int32_t CharacterSingleModelLoaded;
void* CharacterSingleModel[2];
int32_t GameObjectDirectionCount;
namespace {
// No character in any party slot until the first collect.
constexpr PlayerStatus NoPlayerStatus() {
    PlayerStatus s{};
    for (int i = 0; i < PLAYER_STATUS_SLOTS; ++i) {
        // The value 0xff marks an empty entry; as a type it fails PartyTypes' range test, so an
        // untouched slot adds nobody.
        s.type[i] = s.playerControlled[i] = s.weaponOut[i] = s.phase[i] = s.health[i] = 0xff;
        s.collected[i] = 0xffffffffu;
    }
    return s;
}
}  // namespace
// Zeros here would read as eight characters of type 0, so the arrays start out marked empty and
// the first party can come from the area's list.
PlayerStatus PlayerStatusArrays = NoPlayerStatus();
// Indexed by party slot. While StatusOverrideFlag is set, PlayerStatusCollect stores these types
// instead of the characters' own, then clears the flag, so an override serves one collect.
uint8_t StatusOverrideTypes[PLAYER_STATUS_SLOTS];
uint8_t StatusOverrideFlag;
// One bit a type, 32 types to a word: type 40 is bit 8 of word 1.
uint32_t UnlockedCharacterSet[5];
// Holds one entry more than the maximum so that the closing 0xff fits even when the list is full.
uint8_t UnlockedCharacters[UNLOCKED_CHARACTERS_MAX + 1] = {0xff};
int32_t UnlockedCharacterCount;
// The x and y of each cell as CharacterGridLayout last placed it, including cells it did not draw.
float CharacterGridPositions[CHARACTER_GRID_CELLS_MAX][2];
int32_t CharacterGridColumns = 14;
// Copied into a character's AI by CreatureTypeFlagsApply, so a change reaches a character when its
// flags are next applied; zero or less means no override.
float CreatureAISpeed;

namespace {

constexpr uint8_t LIST_END = 0xff;
// The least distance between the centres of neighbours, used when their bodies are small enough to
// fit within it.
constexpr float PARTY_SPACING = 1.0f;
// The clear space left between the bodies of two party members made or put side by side: bodies placed
// exactly touching count as in contact at the first rounding, and the contact's push then sends the one
// standing still sliding away when the other walks off.
constexpr float PARTY_BODY_GAP = 0.25f;

// The address of the owner's cursor, not a copy of it: it has to stay valid for as long as
// permanent models are loaded.
uint8_t** s_permanentCursor;
uint8_t* s_permanentEnd;

// The creation request: the start position of the character being made.
struct CreationRequest {
    int32_t word;
    ZeVec3 start;
};
// Shared by all makers and kept until it is set again, so an AddCreature without a fresh position
// puts its character where the last one was asked for.
CreationRequest s_request;
const ZeVec3 s_pushStart = {0.0f, 0.0f, 0.0f};

int LoadInto(const uint8_t* list, int permanent, uint8_t** cursor, uint8_t* end) {
    ZE_TRACE("GameLoadCharacterModels(%s)", permanent ? "PERMANENT" : "TEMPORARY");
    return APICharacterLoadModels(list, permanent, cursor, end, 1);
}

// The animation player started on a slot: played, wanted and blended from nothing.
void AnimStart(CharacterAnimState* anim, int slot) {
    // The wanted slot (reqSlot) and the idle times are not touched here; the callers set those
    // themselves right after.
    anim->fallbackTime = anim->previousTime = anim->time1 = anim->time2 = 1.0f;
    anim->blendFlag = 0;
    anim->slot1 = -1;
    anim->slot2 = anim->fallbackSlot = static_cast<int16_t>(slot);
    anim->pairB = -1;
    anim->playSlot = anim->prevSlot = anim->curSlot = static_cast<int16_t>(slot);
}

// GameRand's 0 to 65535 gives a limit from 8 up to just under 15: a draw of 32768 gives 8 + 3.5 =
// 11.5.
float IdleLimit() { return 8.0f + 7.0f * (static_cast<float>(GameRand()) / 65536.0f); }

// A list of {type, flag} pairs that takes each type once.
struct TypeList {
    // Room for the whole cast, eight party members and 64 level characters at two bytes each, plus
    // the end mark.
    uint8_t bytes[2 * (WORLD_CAST_PAIRS + 8 + 64) + 1];
    int count = 0;
    TypeList() { bytes[0] = LIST_END; }
    // The first flag given for a type stays, as a later pair of the same type is dropped. The
    // level start adds the cast first, so the cast's own flag wins over the 1 that the party and
    // the level characters pass.
    void Add(int type, int flag) {
        if (type < 0 || type >= CHARACTER_TYPE_COUNT) return;
        for (int i = 0; i < count; ++i)
            if (bytes[2 * i] == type) return;
        // Keeps a byte free for the end mark; a type that no longer fits is left out without a
        // report.
        if (2 * count + 2 >= static_cast<int>(sizeof bytes)) return;
        bytes[2 * count] = static_cast<uint8_t>(type);
        bytes[2 * count + 1] = static_cast<uint8_t>(flag);
        // The end mark moves on with each pair, so the list can be handed to a loader at any
        // moment.
        bytes[2 * ++count] = LIST_END;
    }
};

// The levels that have a party: not the titles, credits, status and cut-scene levels.
bool LevelHasParty(const struct WorldInfo* world) {
    const int level = world->levelNumber;
    if (level == LEVEL_TITLES || level == LEVEL_CREDITS || LevelIsStatus(level)) return false;
    // A world without level information counts as having a party.
    return !(world->levelInfo && (world->levelInfo->flags & LEVELF_CUT_SCENE));
}

// The party's types: the carried player bytes, else the types of the last level end's status, else the
// area's character list, else type 0.
int PartyTypes(const struct WorldInfo* world, int types[8]) {
    // Empty entries close up: carried bytes of 5, -1 and 7 give types 5 and 7 in party slots 0 and
    // 1. The sources are not mixed; the first one that yields any type supplies the whole party.
    int count = 0;
    for (int i = 0; i < 8; ++i)
        if (CarriedPlayerBytes[i] >= 0 && CarriedPlayerBytes[i] < CHARACTER_TYPE_COUNT)
            types[count++] = CarriedPlayerBytes[i];
    if (count) return count;
    for (int i = 0; i < 8; ++i)
        if (PlayerStatusArrays.type[i] < CHARACTER_TYPE_COUNT) types[count++] = PlayerStatusArrays.type[i];
    if (count) return count;
    const AreaInfo* area = world->areaInfo;
    for (const uint8_t* t = area ? area->characters : nullptr; t && *t != LIST_END && count < 8; ++t)
        types[count++] = *t;
    if (count) return count;
    types[0] = 0;
    return 1;
}

// Gives back the party a kept world still holds.
void PartyRelease() {
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        // A party slot of 0xff marks a character outside the party, so level creatures in a kept
        // world stay as they are.
        if (!(object->stateFlags & GOS_USED) || object->partySlot == 0xff) continue;
        GameObjectUngroup(object);
        // The used bit lives in these flags, so zeroing them gives the record back. The character
        // leaves its group first, while it still counts as used.
        object->stateFlags = 0;
    }
    for (GameObject*& slot : PlayerSlots) slot = nullptr;
    LeadCharacter = LeadCharacter2 = nullptr;
    // The recount waits until the loop is done, because GameObjectsUsed is the loop's own bound.
    GameObjectsCountUsed();
}

// The contact radius a character of the type has when made.
float TypeContactRadius(int type) {
    // Read from the type table because the spacing is worked out before the next member exists.
    if (type < 0 || type >= CHARACTER_TYPE_COUNT) return 0.0f;
    const CharacterType& record = CharacterTypeTable[type];
    return record.radius * record.scale;
}

// Expects the old party released and the models loaded. A member that cannot be made leaves its
// player slot as it was, but its place in the row still counts, so the others stand where they
// would have stood anyway.
void PartyMake(struct WorldInfo* world, const int types[8], int count) {
    const float* start = world->levelInfo ? world->levelInfo->settings.start : nullptr;
    const bool twoPlayers = TwoPlayerPlay();
    ZeVec3 at = start ? ZeVec3{start[0], start[1], start[2]} : ZeVec3{0.0f, 0.0f, 0.0f};
    for (int slot = 0; slot < count && slot < 8; ++slot) {
        // In a row along x, each member clear of the one before it.
        if (slot > 0) at.x += PartyBesideDistance(TypeContactRadius(types[slot - 1]), TypeContactRadius(types[slot]));
        PartyMemberMake(world, types[slot], slot, at, slot == 0 || (slot == 1 && twoPlayers));
    }
    LeadCharacter = PlayerSlots[0];
    // Null in one-player play, even when a second party member follows the first.
    LeadCharacter2 = twoPlayers ? PlayerSlots[1] : nullptr;
}

}  // namespace

// The test is for exactly 1 because an empty status entry holds 0xff, which a plain non-zero test
// would take for a second player.
bool TwoPlayerPlay() { return PlayerStatusArrays.playerControlled[1] == 1 || (CarriedPlayerFlags[1] & 1); }

// The larger of the clear distance and the spacing: radii of 0.3 and 0.3 give 0.85, raised to 1.0,
// while 0.5 and 0.5 give 1.25.
float PartyBesideDistance(float radius, float otherRadius) {
    const float clear = radius + otherRadius + PARTY_BODY_GAP;
    return clear > PARTY_SPACING ? clear : PARTY_SPACING;
}

// On any failure it returns null before PlayerSlots is written, so the slot keeps what it held.
GameObject* PartyMemberMake(struct WorldInfo* world, int type, int slot, const ZeVec3& at, bool player) {
    if (!world || slot < 0 || slot >= 8) return nullptr;
    CreatureStartPositionSet(&at);
    GameObject* object = AddCreature(type, 1);
    if (!object) return nullptr;
    // Set before the type flags are applied: they give GOS_DONT_PUSH to a type that asks for it
    // only outside the party, and a slot still at 0xff would count as outside.
    object->partySlot = static_cast<uint8_t>(slot);
    object->stateFlags |= GOS_ACTIVE;
    if (player) object->stateFlags |= GOS_PLAYER;
    // A player in slot 0 reads device 1 and one in slot 1 device 2; device 0 goes to members no
    // player controls.
    if (CharacterPad* pad = object->controlPtr->pad) pad->device = player ? slot + 1 : 0;
    CreatureTypeFlagsApply(object);
    // On the level path from the start: the per-frame update then keeps its place on the network, and
    // characters that follow it route over the network.
    AICharacterPathStart(world->ai, object, &object->ai);
    PlayerSlots[slot] = object;
    return object;
}

// --- Model stores ---

void CreatureStoresSet(uint8_t** permanentCursor, uint8_t* permanentEnd) {
    s_permanentCursor = permanentCursor;
    s_permanentEnd = permanentEnd;
}

int GameLoadCharacterModels(const uint8_t* list, int permanent) {
    // Permanent models go into the store given to CreatureStoresSet, which must have been called
    // by then; the others take the current world's memory.
    if (permanent) return LoadInto(list, 1, s_permanentCursor, s_permanentEnd);
    struct WorldInfo* world = WorldInfo;
    return LoadInto(list, 0, world ? &world->memCursor : nullptr, world ? world->memEnd : nullptr);
}

void CharacterSingleModelLoad(int) {
    // A list of a single pair with its end mark, in the same form as the level's list.
    const uint8_t list[4] = {CharacterSingleModelType, 1, LIST_END, 0};
    struct WorldInfo* world = WorldInfo;
    APICharacterLoadModels(list, 0, world ? &world->memCursor : nullptr, world ? world->memEnd : nullptr, 1);
    CharacterSingleModelLoaded = 1;
    // Looked up after the load, since the slot has the model only then.
    CharacterSingleModel[0] = APICharacterSlotOf(CharacterSingleModelType);
    // All bits set, which a null test does not catch: the second entry has to be compared with -1
    // before it is used as a pointer.
    CharacterSingleModel[1] = reinterpret_cast<void*>(intptr_t(-1));
}

// --- Making characters ---

void CreatureStartPositionSet(const ZeVec3* position) {
    // Null stands for the world's origin.
    s_request.start = position ? *position : ZeVec3{0.0f, 0.0f, 0.0f};
}

ZeVec3 CreatureStartPosition(GameObject*) { return s_request.start; }

// Returns null for a bad type, a type without a model, or when no record or pad is free. The
// object it returns has no party slot and no side, and CreatureTypeFlagsApply has not run on it;
// the caller does these, in that order.
GameObject* AddCreature(int typeNumber, int respawnable) {
    // The request's word; the type and its model.
    s_request.word = 0;
    // Checked first because the number indexes the type table below.
    if (typeNumber < 0 || typeNumber >= CHARACTER_TYPE_COUNT) return nullptr;
    APICharacterModel* model = APICharacterSlotOf(typeNumber);
    // Tested before a record is taken, so this failure leaves nothing to give back.
    if (!model) return nullptr;
    // A free record.
    GameObject* object = GameObjectAlloc();
    if (!object) return nullptr;
    // The type, the control record.
    const CharacterType* type = &CharacterTypeTable[typeNumber];
    const CharacterParams& params = *type->params;
    const CharacterTypeExtra* extra = CharacterTypeExtraOf(typeNumber);
    // The record is shared by every character of the type: a write through this pointer would
    // change them all.
    object->type = const_cast<CharacterType*>(type);
    // The control record lies inside the object itself, so a plain copy of the object would still
    // point at the first one's record.
    object->controlPtr = &object->control;
    object->perTypeWord = static_cast<int32_t>(type->typeWord);
    object->kindFlags = 0;
    // Clears whatever the record's last user left, so the values that are not zero have to follow
    // it.
    object->control = CharacterControl{};
    object->control.counterIcon = -1;
    object->control.counterBump = 1.0f;
    object->partySlot = 0xff;
    object->control.indexByte = object->index;
    // The start position.
    const ZeVec3 start = CreatureStartPosition(object);
    // The kind.
    object->kindFlags = GOK_CREATED | (respawnable ? GOK_RESPAWNABLE : 0u);
    const struct WorldInfo* world = WorldInfo;
    // Without a world or its level information the level counts as not flat, and the flag is set.
    if (!(world && world->levelInfo && (world->levelInfo->flags & LEVELF_FLAT))) object->kindFlags |= GOK_GROUND_MATRIX;
    // A pad of the pool; without one the character is not made.
    object->control.pad = CharacterPadTake();
    if (!object->control.pad) {
        ZeErrorAt("creature", __LINE__)("AddCreature: unable to allocator gamepad");
        // The record was already taken, so it is handed back by clearing its used bit and counting
        // again; otherwise each failed try would use up a record.
        object->stateFlags = 0;
        GameObjectsCountUsed();
        return nullptr;
    }
    // Health, the control record's set-up and the per-type bytes.
    object->maxHealth = params.hitPoints;
    object->reach = params.viewRange;
    object->alertRadius = params.hearingDistance;
    object->heightTop = params.maxViewHeight;
    object->heightBottom = params.minViewHeight;
    object->health = static_cast<int8_t>(params.hitPoints);
    CharacterControlInit(object);
    object->push = s_pushStart;
    object->control.weaponByte = extra->weaponByte;
    object->control.stanceByte = 4;
    object->control.animRequest = -1;
    object->typeNumber = static_cast<int16_t>(typeNumber);
    object->model = model;
    // Marks a character without a placement in the level; CreaturesLevelStart overwrites it with
    // the placement's index.
    object->ai.levelCharacterIndex = 0xff;
    object->cycleStartType = -1;  // no free-play cycle
    // Sizes from the type, alive and at full size.
    object->lifeScale = 1.0f;
    object->radiusFactor = 1.0f;
    GameObjectTypeSizesApply(object);
    // Positions.
    object->lastPos = object->pos = object->viewPos = object->at = start;
    object->downDuration = 0.5f;
    // No ground is known until GameObjectPlace probes for it further down.
    object->groundY = object->surfaceY = object->reflectY = TERRAIN_NO_GROUND;
    object->platformId = object->groundPlatform = object->ownPlatform = -1;
    object->roomId = -1;
    object->rotationOrder = 2;
    APICharacterDrawStateInit(&object->draw, &object->pos, &object->lastPos, &object->matrix);
    // The attachments: none yet.
    // The first animation and the idle timing.
    int first = ANIMSLOT_IDLE;
    // A model without an idle animation starts on the first slot that has any length; if none has,
    // it stays on idle.
    if (APICharacterSlotLength(model, ANIMSLOT_IDLE) <= 0.0f) {
        for (int slot = 0; slot < ANIMSLOT_COUNT; ++slot)
            if (APICharacterSlotLength(model, slot) > 0.0f) {
                first = slot;
                break;
            }
    }
    AnimStart(&object->anim, first);
    // The request is idle even when another slot was started for want of an idle animation.
    object->anim.reqSlot = ANIMSLOT_IDLE;
    object->anim.idleTime = object->anim.animTime = 0.0f;
    object->anim.reqSlot2 = -1;
    object->anim.idleLimit = IdleLimit();
    // The light record, for where it stands.
    LightRecordSetUp(object);
    // The AI's height value.
    object->ai.height = 0.05f + (typeNumber == 1 ? extra->heightValue : object->height);
    // Settled where it stands.
    GameObjectPlace(object);
    // Per-type extras.
    if (typeNumber == 67) {
        // An even chance. Both branches write the bit, so the choice does not depend on what the
        // record held before.
        if (GameRand() < 0x8000)
            object->flagsB |= GOB_OBJECT_CHOICE;
        else
            object->flagsB &= ~GOB_OBJECT_CHOICE;
    }
    // Taken after the placing, so that the character comes back to the spot where it settled.
    object->spawnPos = object->pos;
    return object;
}

// Puts a character into the state in which a life begins, so it also forgets opponents, timers and
// speed overrides. The side in kindFlags and the party slot must already be right, because the
// capabilities, the script respawn and the push rule are chosen from them.
void CreatureTypeFlagsApply(GameObject* character) {
    if (!character || !character->type) return;
    GameObject& object = *character;
    const CharacterType& type = *object.type;
    AICharacter& ai = object.ai;
    // The AI capability flags: which flagged connections the character may use.
    uint32_t capabilities = CharacterTypeExtraOf(object.typeNumber)->aiCapabilities | 0x20000040u |
                            ((object.kindFlags & GOK_BADDIE) ? 0x100u : 0x80u);
    // Both conditions are needed: the type has to have the first flag and lack the one that
    // forbids big jumps.
    if ((type.flags & CHARF_VANTOR) && !(type.flags & CHARF_CANNOTBIGJUMP)) capabilities |= 0x1000;
    if (type.flags & CHARF_HIGH_JUMP) capabilities |= 0x20;
    if (type.flags & CHARF_TELEPORT) capabilities |= 0x10;
    if (type.flags & 0x40u) capabilities |= 4;
    if (type.flags & CHARF_ZIPUP) capabilities |= 8;
    // Replaces the whole set, so a capability granted during the last life does not carry over.
    ai.allowedCnxFlags = capabilities;
    // The category mask: everyone in free play for the party, else the game's category of the type's
    // name (255 unknown: none; 64 and above: every category).
    ai.categoryMask = 0;
    ai.flags &= ~(1u << 16);
    if (FreePlay && !(object.kindFlags & GOK_CREATURE)) {
        ai.categoryMask = ~uint64_t(0);
    } else if (const AISysGameHooks* hooks = AISysGameHooksGet(); hooks && hooks->category) {
        const int category = hooks->category(type.name.get());
        // Category 3 gives the mask 8. The range is tested before the shift because shifting a
        // 64-bit value by a negative count or by 64 or more is undefined; a negative category or
        // 255 leaves the mask at zero.
        if (category >= 0 && category < 64)
            ai.categoryMask = uint64_t(1) << category;
        else if (category >= 64 && category != 0xff)
            ai.categoryMask = ~uint64_t(0);
    }
    // The behaviour flags kept over a life.
    object.flagsB &= 0xFFCE6C00u;
    // The mask drops bits 1 to 3, 5 to 8, 30 and 31, and the 6 then sets bits 1 and 2; the other
    // bits pass through to the steps below.
    object.flagsA = (object.flagsA & 0x3FFFFE11u) | 6u;
    object.runSpeedOverride = object.walkSpeedOverride = 0.0f;
    object.setMask = 0;
    object.groundObject = nullptr;
    // Gravity height and the AI's speed.
    object.gravityHeight = FLT_MAX;
    ai.speedOverride = CreatureAISpeed;
    ai.flags &= ~(1u << 28);
    // A positive speed sets bit 26 and clears bit 27; otherwise both are cleared, so that no
    // override outlasts the life it was given for.
    if (ai.speedOverride > 0.0f)
        ai.flags = (ai.flags | (1u << 26)) & ~(1u << 27);
    else
        ai.flags &= ~((1u << 26) | (1u << 27));
    // Per-life words.
    object.pushFactor = 1.0f;
    object.flagsA &= ~(GOA_CURRENT_SPEED | GOA_IMMUNE_KILL_TERRAIN);
    // Type 43 is left out although it may be neutral.
    if ((object.kindFlags & GOK_NEUTRAL) && object.typeNumber != 43)
        object.flagsA |= GOA_SCRIPT_RESPAWN;
    else
        object.flagsA &= ~GOA_SCRIPT_RESPAWN;
    // With no target yet the distances are the largest float, so any real distance compares as
    // nearer.
    ai.targetDist = ai.chosenTargetDist = FLT_MAX;
    ai.flags &= ~((1u << 11) | (1u << 13) | (1u << 14));
    object.alerted = nullptr;
    object.alertTime = 0.0f;
    ai.nearestOpponent = ai.opponent = ai.opponent3 = ai.previousNearest = ai.target = ai.chosenTarget = nullptr;
    ai.avoidTimer = 0.0f;
    object.seenMask = 0;
    object.thirdTimer = 0.0f;
    object.markByte = 0xff;
    // Clears bits 0, 10 to 12, 24 and 27 to 29. Bits 1 and 2, set earlier in this routine, are
    // outside the mask and stay.
    object.flagsA &= 0xC6FFE3FEu;
    // The life block and its neighbours.
    std::memset(object.lifeBlock, 0, sizeof object.lifeBlock);
    object.attackCounter = 0;
    ai.actionWords[0] = ai.actionWords[1] = 0;
    object.linkedTo = nullptr;
    // Pushing.
    if ((type.flags & CHARF_DONTPUSH) && object.partySlot == 0xff)
        object.stateFlags |= GOS_DONT_PUSH;
    else
        object.stateFlags &= ~GOS_DONT_PUSH;
    object.stateFlags &= ~GOS_SEES_BEHIND;
    // The per-type set-up: nothing yet.
}

void CreatureHealthSet(GameObject* object, int value) {
    if (!object) return;
    const int8_t wanted = static_cast<int8_t>(value);
    // Only a positive value is capped. Without that test a negative one, turned unsigned, would
    // look larger than the maximum and become full health; as it is, zero and negative values are
    // stored unchanged.
    object->health = wanted > 0 && static_cast<unsigned>(wanted) > object->maxHealth
                         ? static_cast<int8_t>(object->maxHealth)
                         : wanted;
}

// Counts how long the character has idled without a break. With a limit of 11.5, idling that long
// requests the second idle animation, which becomes current in the same call; the next call finds
// another slot playing, asks for plain idle again and draws a new limit.
void IdleTimerUpdate(GameObject* object) {
    if (!object || !object->model) return;
    CharacterAnimState& anim = object->anim;
    if (anim.curSlot == ANIMSLOT_IDLE) {
        anim.animTime += FrameTime;
        anim.idleTime += FrameTime;
        if (anim.idleTime >= anim.idleLimit) {
            // A model without the second idle keeps its idle request, and since the time is not
            // reset, this test simply repeats on later frames.
            if (anim.reqSlot == ANIMSLOT_IDLE) {
                // The idle variation: slot 17 when the model has it.
                if (APICharacterSlotLength(static_cast<const APICharacterModel*>(object->model), ANIMSLOT_IDLE2) > 0.0f)
                    anim.reqSlot = ANIMSLOT_IDLE2;
            } else {
                anim.reqSlot = ANIMSLOT_IDLE;
                anim.idleTime = anim.animTime = 0.0f;
                anim.idleLimit = IdleLimit();
            }
        }
        // The request becomes the current slot at once, so another slot requested during idle ends
        // the count on the next call.
        anim.curSlot = anim.reqSlot;
        return;
    }
    // Any other animation restarts the wait from zero, so short pauses between moves do not add up
    // to a variation.
    anim.reqSlot = ANIMSLOT_IDLE;
    anim.idleTime = anim.animTime = 0.0f;
    anim.idleLimit = IdleLimit();
}

void GameObjectDirectionSet(int, GameObject* object, const ZeVec3* direction) {
    if (!object || !direction) return;
    // Counts directions with a clear sideways part; smaller ones are still stored but not counted.
    if (ZeFAbs(direction->x) > 0.1f || ZeFAbs(direction->z) > 0.1f) ++GameObjectDirectionCount;
    object->dir = {direction->x, 0.0f, direction->z};
    // A tiny x keeps the stored direction from being a zero vector, which has no length to divide
    // by.
    if (direction->x == 0.0f && direction->z == 0.0f) object->dir.x = 1e-11f;
}

// Types not listed give -1 for both values, and either output may be null. Each class goes with
// one effect: 0 with 238, 1 with 236, 2 with 240 and 3 with 242; type 117 takes class 1 or 2 by
// the last argument.
void CharacterColourClass(int typeNumber, int* colourClass, int* effect, int alternative) {
    int c = -1, e = -1;
    switch (typeNumber) {
        case 3:
        case 15:
        case 109:
        case 112: c = 1, e = 236; break;
        case 4:
        case 5:
        case 13:
        case 91:
        case 92:
        case 97:
        case 110:
        case 111: c = 2, e = 240; break;
        case 6:
        case 8:
        case 14:
        case 74:
        case 78: c = 0, e = 238; break;
        case 35:
        case 83:
        case 113: c = 3, e = 242; break;
        case 117:
            c = alternative ? 1 : 2;
            e = alternative ? 236 : 240;
            break;
        default: break;
    }
    if (colourClass) *colourClass = c;
    if (effect) *effect = e;
}

float CharacterTypeSizeFactor(int typeNumber) { return CharacterTypeExtraOf(typeNumber)->sizeFactor; }
int CharacterTypeWeaponByte(int typeNumber) { return CharacterTypeExtraOf(typeNumber)->weaponByte; }
int CharacterTypeWeaponSet(int typeNumber) { return CharacterTypeExtraOf(typeNumber)->weaponSet; }

// Hands on the ground found within 5.0 of the position and refreshes what depends on it, but does
// not itself move the character onto that ground; CreatureGroundProbe does.
void GameObjectPlace(GameObject* object) {
    if (!object) return;
    const float ground = GroundProbe(&object->pos, nullptr, 5.0f, -1);
    GameObjectGroundSet(object, ground != TERRAIN_NO_GROUND, ground);
    CreatureSnapRefresh(object);
}

void CreatureGroundProbe(GameObject* object) {
    if (!object) return;
    // The offset from the position to the feet. With a scale of 1, a bottom of -0.5 and ground at
    // 2.0, the position ends at 2.5 and the feet at 2.0.
    const float feet = object->scale * object->bottomNow;
    ZeVec3 from = object->pos;
    // The probe starts above the feet, so that ground the feet have sunk a little into is still
    // found.
    from.y += feet + GROUND_PROBE_ABOVE;
    const float ground = GroundProbe(&from, nullptr, GROUND_PROBE_ABOVE + GROUND_PROBE_BELOW, -1);
    // With no ground in reach the character stays as it was, its safe and spawn positions
    // included.
    if (ground == TERRAIN_NO_GROUND) return;
    object->pos.y = ground - feet;
    GameObjectGroundSet(object, 1, ground);
    object->groundContact |= 1;
    // This spot also becomes the safe and the spawn position, so a later return brings the
    // character here.
    object->viewPos = object->lastSafePos = object->spawnPos = object->pos;
    CreatureSnapRefresh(object);
}

// For use after the position was set directly. It brings the values derived from the position into
// line, and equal last and current positions keep the jump from looking like one frame's movement.
void CreatureSnapRefresh(GameObject* object) {
    if (!object) return;
    object->lastPos = object->pos;
    object->at = object->pos;
    object->lowPoint = object->pos.y + object->scale * object->bottomNow;
    // The room is looked up from the point set just above, so that assignment has to come first.
    object->roomId = ScenePortalRoom(WorldInfo ? WorldInfo->scene : nullptr, object->at);
    ZeVec3 point = object->pos;
    // Some characters have their matrix built at the feet; the offset goes into a copy, so the
    // position itself stays.
    if (object->kindFlags & GOK_AT_FEET) point.y += object->bottomNow * object->scale;
    CreatureMatrixBuild(object, &point, &object->matrix);
}

// --- Level start ---

namespace {

// The side a creature starts on is its type's (a script may change it).
void TypeSideApply(GameObject* object) {
    // Only adds a side: a type with neither flag leaves the bits alone, and one with both counts
    // as a baddie. It has to run before CreatureTypeFlagsApply, which reads these bits.
    const uint32_t typeFlags = CharacterTypeTable[object->typeNumber].flags;
    if (typeFlags & CHARF_BADDIE)
        object->kindFlags |= GOK_BADDIE;
    else if (typeFlags & CHARF_NEUTRAL)
        object->kindFlags |= GOK_NEUTRAL;
}

}  // namespace

// Also runs for a world that was kept: the party is then released and made anew, while the level's
// creatures stay.
void CreaturesLevelStart(struct WorldInfo* world) {
    if (!world) return;
    CreatureLevelReset();
    CraftEnginePitchesReset();
    // A swap asked for in the last level names that level's objects: it ends with the level.
    CharacterSwap = CharacterSwapRecord{};
    const bool party = LevelHasParty(world);
    int types[8] = {};
    const int partyCount = party ? PartyTypes(world, types) : 0;

    // Configure and load the cast's, the party's and the level characters' types.
    TypeList list;
    for (const uint8_t* pair = world->castList; pair[0] != LIST_END && pair < world->castList + 2 * WORLD_CAST_PAIRS;
         pair += 2)
        list.Add(pair[0], pair[1]);
    for (int i = 0; i < partyCount; ++i) list.Add(types[i], 1);
    const AISysLevel* ai = world->ai;
    // Creatures are made only in a level with a party, with AI data, and where they were not made
    // before.
    const bool creatures = party && ai && !world->creaturesMade;
    if (creatures)
        for (int k = 0; k < ai->levelCharacterCount; ++k) list.Add(ai->levelCharacters[k].type, 1);
    // Each type is configured before the models load, and both steps are given the same world's
    // memory.
    for (int i = 0; i < list.count; ++i) ConfigureCharacterType(list.bytes[2 * i], &world->memCursor, world->memEnd, 1);
    if (list.count) LoadInto(list.bytes, 0, &world->memCursor, world->memEnd);

    // The party.
    PartyRelease();
    // Comes after the load, since AddCreature refuses a type without a model, and after the
    // release, which frees the old party's records and slots.
    if (party) PartyMake(world, types, partyCount);
    CharacterForceAttentionReset();

    // The waiting level creatures, once per loaded world.
    if (creatures) {
        // Stops short of 0xff, because the index goes into a byte where that value means no
        // placement.
        for (int k = 0; k < ai->levelCharacterCount && k < 0xff; ++k) {
            const int type = ai->levelCharacters[k].type;
            // A placement whose model did not load is skipped, and the ones after it are still
            // tried.
            if (!APICharacterSlotOf(type)) continue;
            GameObject* object = AddCreature(type, 1);
            // The model is known to be there, so a failure here means that records or pads have
            // run out and further tries would fail too.
            if (!object) break;
            object->kindFlags |= GOK_CREATURE | GOK_RESPAWNABLE;
            TypeSideApply(object);
            // Its first life takes the type's AI flags as every later one does (the revive applies them).
            CreatureTypeFlagsApply(object);
            // The creature is made ahead of time but waits inactive, unlike one from
            // GameCreatureCreate, which is active at once.
            object->stateFlags &= ~GOS_ACTIVE;
            object->ai.levelCharacterIndex = static_cast<uint8_t>(k);
        }
        // Remembered in the world, so that a restart in a kept world does not make a second set.
        world->creaturesMade = 1;
    }

    // The players' combat factors.
    PlayerCombatFactorsReset();
}

// --- The front end's services ---

void PlayerStatusClearFrom(int first) {
    PlayerStatus& s = PlayerStatusArrays;
    // A negative start clears every slot; one at or past the end clears none.
    for (int i = first < 0 ? 0 : first; i < PLAYER_STATUS_SLOTS; ++i) {
        s.type[i] = s.playerControlled[i] = s.weaponOut[i] = s.phase[i] = s.health[i] = 0xff;
        s.collected[i] = 0xffffffffu;
    }
}

// Packs the characters that are present to the front and returns how many there are: with party
// slots 0 and 2 filled, entries 0 and 1 are written and the rest cleared.
int PlayerStatusCollect(int count) {
    ZeFlowNote("PlayerStatusCollect", count);
    if (count > PLAYER_STATUS_SLOTS) count = PLAYER_STATUS_SLOTS;
    int filled = 0;
    for (int j = 0; j < count; ++j) {
        const GameObject* character = PlayerSlots[j];
        if (!character || !character->controlPtr) continue;
        const CharacterControl& control = *character->controlPtr;
        PlayerStatus& s = PlayerStatusArrays;
        // The override is read by party slot, while the entry written is the next free one; the
        // two differ once a slot was empty.
        s.type[filled] = StatusOverrideFlag ? StatusOverrideTypes[j] : static_cast<uint8_t>(character->typeNumber);
        s.playerControlled[filled] = (character->stateFlags & GOS_PLAYER) ? 1 : 0;
        // A weapon flag of zero is not enough to count as away: with a drawState of 1 the weapon
        // is still stored as out.
        const bool away =
            control.action == 7 || control.drawState == 2 || (!control.weaponOut && control.drawState == 0);
        s.weaponOut[filled] = away ? 0 : 1;
        s.collected[filled] = control.collected;
        // Type 15 with its weapon out is stored as 0 even in phase 1, so the weapon entry above
        // has to be worked out first.
        s.phase[filled] =
            control.actionPhase == 1 && !(character->typeNumber == 15 && s.weaponOut[filled] == 1) ? 1 : 0;
        // A character whose lifeState is not 0 is stored with its maximum health instead of what
        // it has at that moment.
        s.health[filled] = character->lifeState != 0 ? character->maxHealth : static_cast<uint8_t>(character->health);
        ++filled;
    }
    StatusOverrideFlag = 0;
    // Removes entries left by an earlier, larger party, which would otherwise join the next one.
    PlayerStatusClearFrom(filled);
    return filled;
}

void PlayerLightAttach(GameObject* character) {
    if (!character || !character->controlPtr) return;
    const int id = RtlDynamicLightNew();
    // Stored before the test, so that -1 in the control record tells that the character got no
    // light.
    character->controlPtr->lightId = id;
    if (id == -1) return;
    const CharacterTypeExtra* extra = CharacterTypeExtraOf(character->typeNumber);
    // The type's colour bytes become fractions from 0 to 1; a byte of 51 gives 0.2.
    const ZeVec3 colour = {extra->lightColour[0] / 255.0f, extra->lightColour[1] / 255.0f,
                           extra->lightColour[2] / 255.0f};
    RtlDynamicLightSetType(id, 2);
    RtlDynamicLightSetColour(id, &colour, 0);
    RtlDynamicLightSetStrength(id, 0.0f, 1.25f);
}

void PlayerLightsAttach() {
    // Empty party slots are passed on too; PlayerLightAttach returns at once for a null character.
    for (GameObject* character : PlayerSlots) PlayerLightAttach(character);
}

// A full list ignores the addition, and a type already listed is added again, as duplicates are
// not looked for.
void UnlockedCharacterAdd(int typeNumber) {
    if (UnlockedCharacterCount >= UNLOCKED_CHARACTERS_MAX) return;
    UnlockedCharacters[UnlockedCharacterCount++] = static_cast<uint8_t>(typeNumber);
    UnlockedCharacters[UnlockedCharacterCount] = 0xff;
}

// Rebuilt from the bit set in rising type order. A change to the set shows in the list, and so in
// the grid, only after this has run.
void UnlockedCharacterList() {
    UnlockedCharacterCount = 0;
    UnlockedCharacters[0] = 0xff;
    for (int t = 0; t < CHARACTER_TYPE_COUNT; ++t)
        if (UnlockedCharacterSet[t / 32] & (1u << (t % 32))) UnlockedCharacterAdd(t);
}

int UnlockedCharacterHas(int typeNumber) {
    if (typeNumber < 0 || typeNumber >= CHARACTER_TYPE_COUNT) return 0;
    return static_cast<int>((UnlockedCharacterSet[typeNumber / 32] >> (typeNumber % 32)) & 1);
}

// Returns the number of cells and fills in their positions even when alpha is zero or less, so a
// caller can lay the grid out without drawing it. While the screen fade is above -0.1 it returns 0
// and leaves the old positions.
int CharacterGridLayout(float y, float scale, const uint8_t* set, float alpha, int hideListed) {
    if (ScreenFade > -0.1f) return 0;
    const float columnSpacing = 0.15f * scale, rowSpacing = -0.2f * scale, depth = 0.16f * scale;
    if (alpha > 1.0f) alpha = 1.0f;
    int count = 0;
    // The table ends at type 0xff; a missing table gives no cells.
    while (CharacterUnlockTable && count < CHARACTER_GRID_CELLS_MAX && CharacterUnlockTable[count].type != 0xff)
        ++count;
    // Kept at 1 or more because it divides below.
    const int columns = CharacterGridColumns < 1 ? 1 : CharacterGridColumns;
    // The row spacing is negative, so rows run downward from a top above y: 20 cells in 14 columns
    // at scale 1 give y + 0.1 for the first row and y - 0.1 for the second.
    const float top = y - static_cast<float>(count / columns) * rowSpacing * 0.5f;
    // The columns are centred on zero: 14 of them at scale 1 run from -0.975 to 0.975.
    const float left = -static_cast<float>(columns - 1) * columnSpacing * 0.5f;
    for (int cell = 0; cell < count; ++cell) {
        const float cx = left + static_cast<float>(cell % columns) * columnSpacing;
        const float cy = top + static_cast<float>(cell / columns) * rowSpacing;
        CharacterGridPositions[cell][0] = cx;
        CharacterGridPositions[cell][1] = cy;
        if (alpha <= 0.0f) continue;
        const int type = CharacterUnlockTable[cell].type;
        int colour = 202;
        float brightness = 1.0f;
        int index = -1;
        if (set && APICharacterListFind(set, type, &index)) {
            // A hidden cell keeps its place in the grid; the others do not close up.
            if (hideListed) continue;
            // The first two entries of the set get colours of their own and a brightness swinging
            // between 0.25 and 0.5; later entries are only dimmed.
            if (index == 0 || index == 1) {
                colour = index == 0 ? 201 : 200;
                // The pulse: one cycle a second of the game clock.
                brightness = 0.375f + 0.125f * std::sin(6.2831855f * GameClock.fraction);
            } else {
                brightness = 0.25f;
            }
        }
        bool unlocked = false;
        for (int i = 0; i < UnlockedCharacterCount; ++i) unlocked |= UnlockedCharacters[i] == type;
        const int icon = unlocked ? type : -1;
        // Comes last, so that a locked character is dim even where the set gave it a pulse.
        if (!unlocked) brightness = 0.25f;
        IconDraw(icon, cx, cy, depth, 0.002f, colour, alpha * brightness, alpha * brightness, 1);
    }
    return count;
}

// --- The steps the party leaves empty (the party is made at each level start) and the draw step
// (GameObjectsDraw draws every object with its weapons; this step their blob shadows). ---

void PartyStartup() {}

// The chapter that continues the last: the players keep their characters and counts (status slots 0 and
// 1, collected at the level end); party slots 2 to 7 take the new area's character list, slot for slot.
void ChapterContinuation(int level) {
    ZeFlowNote("ChapterContinuation", level);
    const AreaInfo* area = AreaInfoGet(LevelArea(level));
    const uint8_t* list = area ? area->characters : nullptr;
    int listed = 0;
    while (list && listed < PLAYER_STATUS_SLOTS && list[listed] != LIST_END) ++listed;
    PlayerStatus& s = PlayerStatusArrays;
    // The list's first two entries are passed over because the players hold those slots. A list of
    // five fills slots 2 to 4 and marks 5 to 7 empty.
    for (int slot = 2; slot < PLAYER_STATUS_SLOTS; ++slot) {
        s.type[slot] = slot < listed ? list[slot] : 0xff;
        s.playerControlled[slot] = slot < listed ? 0 : 0xff;
        s.weaponOut[slot] = s.phase[slot] = s.health[slot] = 0xff;
        s.collected[slot] = 0xffffffffu;
    }
}
void CharacterLevelPassStep() {}
void CharacterModeStartStep() {}
void CharacterDrawStep() { CharacterShadowsDraw(); }
void CharactersDraw() { ForceMarkersDraw(); }

// Makes no checks: the caller has to pass a type in range whose model is loaded. The type and its
// number are set before the sizes and flags are applied, as the flags are worked out from them.
void CreatureTypeAdopt(GameObject* character, int typeNumber) {
    character->type = &CharacterTypeTable[typeNumber];
    character->typeNumber = static_cast<int16_t>(typeNumber);
    character->model = APICharacterSlotOf(typeNumber);
    character->perTypeWord = static_cast<int32_t>(character->type->typeWord);
    GameObjectTypeSizesApply(character);
    CreatureTypeFlagsApply(character);
}

// The old type serves as a check that the caller means this character; on a mismatch nothing
// changes and 0 is returned.
int CreatureChangeType(GameObject* character, int newType, int oldType) {
    if (!character || character->typeNumber != oldType) {
        ZeErrorAt("creature", __LINE__)("CreatureChangeType: the character is not of type %d", oldType);
        return 0;
    }
    // A type without a loaded model would leave an invisible character with no sizes.
    if (newType < 0 || newType >= CHARACTER_TYPE_COUNT || !APICharacterSlotOf(newType)) {
        ZeErrorAt("creature", __LINE__)("CreatureChangeType: type %d has no model loaded", newType);
        return 0;
    }
    CreatureTypeAdopt(character, newType);
    // The slot that was playing belonged to the old model, so the new one starts afresh on idle;
    // the idle limit drawn earlier stays.
    AnimStart(&character->anim, ANIMSLOT_IDLE);
    character->anim.reqSlot = ANIMSLOT_IDLE;
    character->anim.idleTime = character->anim.animTime = 0.0f;
    return 1;
}

// Makes a creature during play that is active at once and not marked respawnable. Position, script
// name, path and group may each be null, and null comes back only when the character itself could
// not be made.
GameObject* GameCreatureCreate(int type, const float* position, int yaw, const char* scriptName, void* startPath,
                               void* group, int) {
    const ZeVec3 at = position ? ZeVec3{position[0], position[1], position[2]} : ZeVec3{0.0f, 0.0f, 0.0f};
    CreatureStartPositionSet(&at);
    GameObject* object = AddCreature(type, 0);
    if (!object) return nullptr;
    object->yaw = static_cast<int16_t>(yaw);
    // Facing and wanted facing agree with the yaw, so the creature does not start by turning. They
    // hold the same 16 bits, signed in one and unsigned in the others: 49152 is stored as -16384
    // in the yaw.
    object->facingNow = object->facingWanted = static_cast<uint16_t>(yaw);
    object->kindFlags |= GOK_CREATURE | GOK_CREATED;
    TypeSideApply(object);
    CreatureTypeFlagsApply(object);
    object->ai.levelCharacterIndex = 0xff;  // no placement: the level-creature rules leave it alone
    object->stateFlags |= GOS_ACTIVE;
    object->lifeState = LIFE_ALIVE;
    object->ai.spawnState = AISPAWN_IN_PLAY;
    AISysLevel* level = WorldInfo ? WorldInfo->ai : nullptr;
    AICharacterRestart(level, object, &object->ai, 0xff, 0);
    // Copied in after the restart, so that the given place on the path is the one that stands; the
    // caller keeps its own record.
    if (startPath) object->ai.pathRecord = *static_cast<const AIPathPos*>(startPath);
    if (group) AIGroupJoin(static_cast<AIGroup*>(group), object);  // a full group reports the refusal
    AIScript* script = scriptName ? AIScriptFind(level, scriptName) : nullptr;
    // An unknown name is reported and the creature is still made, with no script assigned.
    if (scriptName && !script) ZeErrorAt("creature", __LINE__)("GameCreatureCreate: no script \"%s\"", scriptName);
    AIScriptAssign(level, &object->ai, &object->ai.instance, nullptr, script, nullptr);
    return object;
}

// A rail with a positive speed replaces the walking speed, and the push factor scales either: a
// rail speed of 3 with a factor of 0.5 gives 1.5. The character must not be null.
float CreatureCurrentSpeed(const GameObject* character) {
    const float walk = character->type && character->type->params ? character->type->params->walkSpeed : 0.0f;
    const SockSys* rails = WorldInfo ? WorldInfo->rails : nullptr;
    const float rail = character->railPos.sock >= 0 ? SockRailSpeed(rails, character->railPos.sock) : 0.0f;
    return (rail > 0.0f ? rail : walk) * character->pushFactor;
}

// Sets the full speed along the facing at once, with no acceleration; the vertical velocity is
// kept, so a fall or a jump goes on.
void CreatureSnapToSpeed(GameObject* character, int, int) {
    if (!character) return;
    const float speed =
        (character->flagsA & GOA_CURRENT_SPEED) ? CreatureCurrentSpeed(character) : AICharacterModeSpeed(character);
    character->vel.x = character->facing.x * speed;
    character->vel.z = character->facing.z * speed;
}
