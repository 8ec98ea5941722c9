// The game's AI hooks, their registration and the game's per-frame AI step (see gameai.h).
#include "actors/gameai/gameai.h"
#include "actors/gameai/gameaispecial.h"

#include <cstring>

#include "actors/ai/aiconditions.h"
#include "actors/ai/aigroup.h"
#include "actors/ai/aipath.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisteer.h"
#include "actors/ai/aisys.h"
#include "actors/chartypes.h"
#include "actors/creature.h"
#include "actors/gameai/gameaiscript.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/core/zestring.h"
#include "engine/scene/apiobject.h"
#include "game/config/chartype.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/movies.h"
#include "game/world/worldinfo.h"

namespace {

// The game's content: the cast-slot word for every character, the level whose previews are suppressed.
constexpr const char* kEveryone = "Everyone";
constexpr int kEveryoneSlot = 64;
// Doubles as the end mark of a world's cast list and as the "no slot" and "no type" answer.
constexpr int kNone = 255;
constexpr int kNoPreviewLevel = 76;
constexpr float kStuckLimit = 2.0f;         // seconds stuck before the recovery
constexpr float kRecoveryGlow = 0.5f;       // the glow of a character handed back
constexpr float kSpecialTolerance = 0.05f;  // a special node's replacement: the distance in x, y and z
constexpr float kFloatSlack = 1e-5f;        // positions a float step apart from the tolerance still count
constexpr int kHalfTurn = 0x8000;           // a preview faces the viewer

// Held per thread, so a load that sets it on one thread leaves the lookups of other threads on the
// current world. Null means no load world is set.
thread_local struct WorldInfo* t_loadingWorld;
bool s_registered;

struct WorldInfo* CastWorld() {
    return t_loadingWorld ? t_loadingWorld : WorldInfo;
}

// The type number of cast slot, 255 for none or a slot past the list's end.
int CastType(const struct WorldInfo* world, int slot) {
    // The range test comes before the walk, which would otherwise read past the cast list.
    if (!world || slot < 0 || slot >= WORLD_CAST_PAIRS) return kNone;
    // The list ends at its first 255, so each entry up to the slot is tested, not just the slot's
    // own. With types 12, 30, 255, 7 in slots 0 to 3, slot 1 gives 30 and slot 3 gives 255.
    // Entries are pairs with the type first, hence the even indices.
    for (int i = 0; i <= slot; ++i)
        if (world->castList[2 * i] == kNone) return kNone;
    return world->castList[2 * slot];
}

// The recovery of a stuck character: back at its last safe position, stopped.
void PutBack(GameObject* object) {
    // The position and the last position get the same point, so the jump back leaves no difference
    // between them that reads as movement. Clearing the stuck time makes the wait start again from
    // zero.
    object->pos = object->lastSafePos;
    object->lastPos = object->lastSafePos;
    object->vel = ZeVec3{};
    GameObjectPlace(object);
    object->stuckTime = 0.0f;
}

// The box holds its lowest corner, then its highest. Points on a face count as inside.
bool Box(const float box[6], const ZeVec3& p) {
    return p.x >= box[0] && p.y >= box[1] && p.z >= box[2] && p.x <= box[3] && p.y <= box[4] && p.z <= box[5];
}

}  // namespace

bool GameAISameSpecial(const ZeSpecial& a, const ZeSpecial& b) {
    return a.scene == b.scene && a.obj == b.obj && a.objNew == b.objNew;
}

namespace {

// The world whose scene holds the special (the current world when none does).
struct WorldInfo* WorldOfScene(const ZeGScn* scene) {
    // The scene is tested for null because a null scene would otherwise match a world that has no
    // scene.
    for (struct WorldInfo* world : {&WorldA, &WorldB})
        if (scene && world->scene == scene) return world;
    return WorldInfo;
}

// A visible twin of the special in the world's equivalent sets.
bool TwinFind(struct WorldInfo* world, const ZeSpecial& hidden, ZeSpecial* out) {
    // Membership is settled over the whole set before a twin is chosen, since the twin may stand
    // ahead of the hidden special. With handles A, B, C, where B is the hidden one and A is not
    // visible, C is taken. A set without a visible twin does not end the search; later sets are
    // still tried.
    EquivalentObjectSet* set = world->equivalentSets;
    for (int s = 0; set && s < world->equivalentSetCount; ++s, set = EquivalentObjectNext(set)) {
        const ZeSpecial* handles = EquivalentObjectHandles(set);
        bool member = false;
        for (int i = 0; i < set->count; ++i) member = member || GameAISameSpecial(handles[i], hidden);
        if (!member) continue;
        for (int i = 0; i < set->count; ++i)
            if (!GameAISameSpecial(handles[i], hidden) && ZeSpecialVisible(&handles[i])) {
                *out = handles[i];
                return true;
            }
    }
    return false;
}

// A visible special of the world's special-object list at the hidden one's place.
bool NeighbourFind(struct WorldInfo* world, const ZeSpecial& hidden, ZeSpecial* out) {
    ZeGScn* scene = world->scene;
    if (!scene || !world->specialObjects || !scene->specials) return false;
    ZeVec3 at{};
    ZeSpecialGetPosition(&hidden, &at);
    for (int i = 0; i < WORLD_SPECIAL_OBJECTS; ++i) {
        const int index = world->specialObjects[i].specialIndex;
        // List entries whose index lies outside the scene's specials are passed over, so the array
        // below is never read out of range.
        if (index < 0 || index >= scene->specialCount) continue;
        ZeSpecial candidate{};
        candidate.scene = scene;
        candidate.obj = &scene->specials.get()[index];
        // The special to be replaced lies at distance zero from itself, so it has to be ruled out
        // before the distance test.
        if (GameAISameSpecial(candidate, hidden) || !ZeSpecialVisible(&candidate)) continue;
        ZeVec3 p{};
        ZeSpecialGetPosition(&candidate, &p);
        // The limit holds for each axis separately, which makes a cube and not a sphere: offsets
        // of 0.04 on all three axes pass, although the straight distance is about 0.069. An offset
        // of 0.06 on one axis fails.
        const float within = kSpecialTolerance + kFloatSlack;
        if (ZeFAbs(p.x - at.x) <= within && ZeFAbs(p.y - at.y) <= within && ZeFAbs(p.z - at.z) <= within) {
            *out = candidate;
            return true;
        }
    }
    return false;
}

// Accepts null and answers false, so callers may pass a pointer that was never set.
bool Alive(const GameObject* object) {
    return object && (object->stateFlags & GOS_USED) && (object->stateFlags & GOS_ACTIVE) &&
           object->lifeState == LIFE_ALIVE;
}

// The trigger areas' occupancy and goody and baddy flags from the objects in play.
void AreasUpdate(AISysLevel* level) {
    // The object loop below only sets bits, so the last frame's occupancy and side flags must go
    // first, or an object that left would still count. Other area flags are kept.
    for (int a = 0; a < level->areaCount; ++a) {
        level->areas[a].occupancy = 0;
        level->areas[a].flags &= uint8_t(~(AIAREA_GOODY_INSIDE | AIAREA_BADDY_INSIDE));
    }
    if (!level->areaCount) return;
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        const GameObject* object = &GameObjectTable[i];
        if (!Alive(object)) continue;
        // The mask has 64 bits, so the index is taken modulo 64, which also keeps the shift in
        // range: index 3 and index 67 both set 0x8.
        const uint64_t bit = uint64_t(1) << (object->index & 63);
        // The baddie flag is tested first and wins over the neutral one. A neutral object shows in
        // the occupancy but raises neither side flag; an object with neither flag counts as a
        // goody.
        const uint8_t side = (object->kindFlags & GOK_BADDIE)    ? AIAREA_BADDY_INSIDE
                             : (object->kindFlags & GOK_NEUTRAL) ? 0
                                                                 : AIAREA_GOODY_INSIDE;
        // Areas may overlap, so the loop goes on after a hit and one object can mark several.
        for (int a = 0; a < level->areaCount; ++a) {
            AITriggerArea& area = level->areas[a];
            if (!Box(area.box, object->pos)) continue;
            area.occupancy |= bit;
            area.flags |= side;
        }
    }
}

// Opponents that left play are dropped; the opponent's distance is measured again.
void OpponentsUpdate() {
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        // Used is enough here: objects that are dead or inactive also have their stale opponents
        // dropped.
        if (!(object->stateFlags & GOS_USED)) continue;
        AICharacter& ai = object->ai;
        if (ai.nearestOpponent && !Alive(ai.nearestOpponent)) {
            ai.nearestOpponent = nullptr;
            ai.nearestOpponentDist = AI_MAXF;
        }
        if (ai.opponent && !Alive(ai.opponent)) {
            ai.opponent = nullptr;
            ai.opponentDist = AI_MAXF;
        }
        // Runs after the drop above, so the distance is only measured to an opponent still in
        // play. The nearest opponent's distance is not measured again here.
        if (ai.opponent) ai.opponentDist = ZeVec3Dist(&object->pos, &ai.opponent->pos, nullptr);
    }
}

}  // namespace

// --- Registration ---

void GameAIScriptRegister(AISysLevel*) {
    if (s_registered) return;
    s_registered = true;
    AIScriptRegisterConditions(GameAIConditionTable);
    AIScriptRegisterActions(GameAIActionTable);
    // Starts zeroed, so a hook that is not assigned below stays empty.
    AISysGameHooks hooks{};
    hooks.category = CharacterSlotFromName;
    hooks.castSlotName = CharacterNameFromSlot;
    hooks.characterType = CharacterIdFromName;
    hooks.movementMode = MoveModeParse;
    hooks.updateOverride = GameAIStuckRecover;
    hooks.extraData = AIPathFileGameHook;
    hooks.steering = GameAIJumpSteer;
    hooks.cnxTraversal = GameAIConnectionTraverse;
    hooks.movementSpeed = MoveModeSpeed;
    hooks.viewDistance = CharacterViewDistance;
    hooks.hearingDistance = CharacterHearingDistance;
    hooks.maxViewHeight = CharacterMaxViewHeight;
    hooks.minViewHeight = CharacterMinViewHeight;
    hooks.specialNode = GameAISpecialNode;
    AISysGameHooksSet(&hooks);
}

void GameAIScriptRegisterReset() { s_registered = false; }

// Must be called on the thread that does the loading, and again with null when the load ends;
// until then this thread's cast lookups keep using that world.
void GameAILoadingWorldSet(struct WorldInfo* world) { t_loadingWorld = world; }

// --- Answers ---

int CharacterSlotFromName(const char* name) {
    if (!name) return kNone;
    // Tested before the cast list, so the word works without a world and no type of that name can
    // take its place.
    if (ZeStrICmp(name, kEveryone) == 0) return kEveryoneSlot;
    const struct WorldInfo* world = CastWorld();
    // If a type stands in the cast list twice, the lowest slot is returned.
    for (int slot = 0; world && slot < WORLD_CAST_PAIRS && world->castList[2 * slot] != kNone; ++slot) {
        const char* typeName = CharacterNameFromId(world->castList[2 * slot]);
        if (typeName && ZeStrICmp(typeName, name) == 0) return slot;
    }
    return kNone;
}

const char* CharacterNameFromSlot(int slot) {
    const int type = CastType(CastWorld(), slot);
    return type == kNone ? nullptr : CharacterNameFromId(type);
}

int CharacterTypeFromSlot(int slot) { return CastType(CastWorld(), slot); }

void* CharacterModelFromId(int type) {
    // The result is the type's slot in the model interface, not the model itself; the model only
    // decides whether the slot is handed out.
    APICharacterModel* slot = APICharacterSlotOf(type);
    return slot && slot->model ? slot : nullptr;
}

int MoveModeParse(const char* word, uint8_t* mode) {
    // The position in this array is the mode number written out, so the order must stay. A null
    // word gives 0, and mode may be null when only the test is wanted.
    static const char* const kWords[] = {"RUN", "WALK", "TIPTOE"};
    for (int i = 0; word && i < 3; ++i)
        if (ZeStrICmp(word, kWords[i]) == 0) {
            if (mode) *mode = uint8_t(i);
            return 1;
        }
    return 0;
}

float MoveModeSpeed(GameObject* object) { return object ? AICharacterModeSpeed(object) * FrameTime : 0.0f; }

namespace {
// A perception value of the type's parameters; 1.0 for a type without them.
float ParamOf(int type, float CharacterParams::*field) {
    // The four perception answers share this check through a member pointer, so a type number out
    // of range or a type without parameters never reaches the table's data.
    if (type < 0 || type >= CHARACTER_TYPE_COUNT || !CharacterTypeTable[type].params) return 1.0f;
    return CharacterTypeTable[type].params.get()->*field;
}
}  // namespace

float CharacterViewDistance(int type) { return ParamOf(type, &CharacterParams::viewRange); }
float CharacterHearingDistance(int type) { return ParamOf(type, &CharacterParams::hearingDistance); }
float CharacterMaxViewHeight(int type) { return ParamOf(type, &CharacterParams::maxViewHeight); }
float CharacterMinViewHeight(int type) { return ParamOf(type, &CharacterParams::minViewHeight); }

void CharacterPreviewDraw(int type, int yaw, const float* position, int flag) {
    // The flag lifts only the level's suppression; a null position always draws nothing.
    if (!position || (CurrentLevel == kNoPreviewLevel && !flag)) return;
    ZeMtx matrix;
    ZeMtxIdentity(&matrix);
    // Angles count 0x10000 to a full turn, so a yaw of 0x4000 becomes 0xC000.
    ZeMtxRotateB(&matrix, yaw + kHalfTurn);
    const ZeVec3 at = {position[0], position[1], position[2]};
    ZeMtxTranslate(&matrix, &at);
    CharacterAnimState anim{};
    APICharacterDrawState draw{};
    APICharacterDrawStateInit(&draw, &at, &at, &matrix);
    APICharacterDrawObject(type, &anim, &draw, &matrix, nullptr, nullptr, nullptr, nullptr, 0, 1);
}

int GameAIStuckRecover(GameObject* object) {
    // The recovery needs all of these together: no hold word, no route progress and the jump-held
    // flag set.
    if (!object || object->ai.holdWord != 0 || object->ai.routeProgress != 0 || !(object->flagsA & GOA_JUMP_HELD))
        return 0;
    const uint32_t typeFlags = object->type ? object->type->flags : 0;
    // The limit itself does not trigger: 2.0 seconds stuck still waits, anything above goes on. An
    // object without a type has no type flags and is treated like any other type.
    if ((typeFlags & CHARF_NO_OFFPATH_RESPAWN) || object->stuckTime <= kStuckLimit) return 0;
    if (typeFlags & CHARF_CANNOTBIGJUMP) {
        PutBack(object);
        return 0;
    }
    // Any other type hands over its owner, which goes back the same way and glows.
    GameObject* owner = object->owner ? object->owner : object;
    PutBack(owner);
    owner->respawnGlow = kRecoveryGlow;
    // Putting the owner back cleared only the owner's stuck time. When the owner is another
    // object, this one's must be cleared too, or the recovery would run again on the next call.
    object->stuckTime = 0.0f;
    return 0;
}

int GameAISpecialNode(ZeSpecial* handle) {
    if (!handle || !handle->scene) return 0;
    struct WorldInfo* world = WorldOfScene(handle->scene.get());
    if (!world) return 0;
    // The search writes to a local, so the caller's handle keeps its value when nothing is found.
    // An equivalent-set twin is preferred; the search by place runs only without one.
    ZeSpecial replacement{};
    if (!TwinFind(world, *handle, &replacement) && !NeighbourFind(world, *handle, &replacement)) return 0;
    *handle = replacement;
    return 1;
}

// --- The frame step ---

void GameAIFrameUpdate(AISysLevel* level) {
    if (!level) return;
    AIPathsFrameStart(level);
    AIGroupsUpdate(level);
    level->player1 = LeadCharacter;
    level->player2 = LeadCharacter2;
    // Areas and opponents are brought up to date before the script step, so the script starts from
    // this frame's occupancy and holds no opponent that has left play.
    AreasUpdate(level);
    OpponentsUpdate();
    AIScriptStep(level, nullptr, nullptr, AISysLevelInstance(level), FrameTime);
}
