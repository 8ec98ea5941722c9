// The game's condition table: its 91 script conditions in their fixed order, ended by an all-zero row.
// Row 0 has no functions: its IF line compares the result of the line before it. Each row measures one
// thing about the script's character, the players, the level's objects or the game's progress; a row
// that needs a character gives its own default in a level script.
#include <cfloat>
#include <cstring>

#include "actors/ai/aiconditions.h"
#include "actors/ai/aigroup.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptvars.h"
#include "actors/ai/aisys.h"
#include "actors/chartypes.h"
#include "actors/control.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameai/gameaiargs.h"
#include "actors/gameai/gameaiscript.h"
#include "actors/gameai/gameaiwords.h"
#include "actors/gameobject.h"
#include "actors/hits.h"
#include "engine/core/zemath.h"
#include "engine/core/zestring.h"
#include "engine/render/zecamera.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zespecial.h"
#include "frontend/hud/hud.h"
#include "game/camera/gamecamera.h"
#include "game/camera/socksys.h"
#include "game/config/chartype.h"
#include "game/cutscene/cut.h"
#include "game/cutscene/gcutscn.h"
#include "game/levels/race.h"
#include "game/objects/force.h"
#include "game/objects/levelextras.h"
#include "game/objects/levelsave.h"
#include "game/objects/obstacle.h"
#include "game/objects/turret.h"
#include "game/terrain/terrain.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levelinfo.h"
#include "game/world/worldinfo.h"

namespace {

// A full turn is 65536 angle units, so 16384 units give 90 degrees.
constexpr float DEGREES_PER_ANGLE = 360.0f / 65536.0f;
constexpr uint32_t TYPE_FLAG_BLASTER = 0x80;
constexpr uint32_t ANIM_LOOPING = 1u << 3;  // the instance animation's looping bit
// The circular arena of the one boss that runs away: its centre, radius and the half-angle of the
// sector that sends it off.
constexpr float ARENA_X = 5.5f, ARENA_Z = 3.65f;
// The squared radius, for a radius of 5, so that distances can be compared without a square root.
constexpr float ARENA_RADIUS_SQ = 25.0f;
// In angle units: 3640 * 360 / 65536 is just under 20 degrees.
constexpr int ARENA_SECTOR = 3640;

float Truth(bool value) { return value ? 1.0f : 0.0f; }

// The character the rows read (the owner of the linked object), and the linked object itself.
GameObject* Owner(AICharacter* character) { return GameAIScriptCharacter(character); }
// For an object with an owner this differs from Owner: the rows that use Linked read the object
// itself, the others the one that owns it. Swapping the two changes which object's flags, type or
// position a row reports.
GameObject* Linked(AICharacter* character) { return character ? character->gameObject : nullptr; }

bool OnGround(const GameObject* o) { return o->groundContact || o->onObject; }
// A character without control data reads as ACTION_NONE, so the callers need to check only the
// object itself.
int8_t ActionOf(const GameObject* o) { return o->controlPtr ? o->controlPtr->action : static_cast<int8_t>(ACTION_NONE); }

// Parsers that read the world answer only for the current world's level.
bool IsCurrentLevel(const AISysLevel* level) { return level && WorldInfo && WorldInfo->ai == level; }
// Null and empty text are both no name, so the parsers that use this look nothing up for either.
bool HasText(const char* text) { return text && text[0]; }

template <typename T>
T* As(intptr_t param) {
    // The parameter is the number or pointer that the row's own parser returned, so T must be the
    // type that parser looked up. A failed lookup gives 0, which becomes a null pointer here, and
    // the rows test for that.
    return reinterpret_cast<T*>(param);
}

// The terrain instance of the platform with that number (what platformId holds), or null.
const TerrainInstance* PlatformByNumber(int number) {
    const TerrainData* terrain = WorldInfo ? WorldInfo->terrain : nullptr;
    if (!terrain || number < 0 || !terrain->instances) return nullptr;
    for (int i = 0; i < terrain->pieceCount; ++i) {
        const TerrainInstance& instance = terrain->instances[i];
        // The number is compared with the instance's code, not with its place in the array, and
        // instances that are not platforms are passed over.
        if (instance.type == TERRAIN_PLATFORM && instance.code == number) return &instance;
    }
    return nullptr;
}

// On the ground, on the platform of that number and at or above its box's top.
bool StandsOnPlatform(const GameObject* o, intptr_t number) {
    // The parser gives -1 for a name it can't resolve. Turning negative numbers away here keeps
    // that from matching a character whose platformId is -1, that is, on no platform.
    if (!o || number < 0 || !OnGround(o) || o->platformId != number) return false;
    const TerrainInstance* platform = PlatformByNumber(static_cast<int>(number));
    // The height test leaves out a character that touches the platform from the side or below.
    // With the platform at height 2 and its box top at 0.5, the character's position must be at
    // 2.5 or higher.
    return platform && o->pos.y >= platform->position.y + platform->boxMax.y;
}

bool GroupHasLiveMember(const AIGroup* group) {
    for (int slot = 0; slot < AI_GROUP_MEMBERS; ++slot) {
        const GameObject* m = group->members[slot];
        // A member counts only when its slot is in use, it is active and it is alive; empty slots
        // are passed over.
        if (m && (m->stateFlags & (GOS_USED | GOS_ACTIVE)) == (GOS_USED | GOS_ACTIVE) && m->lifeState == LIFE_ALIVE)
            return true;
    }
    return false;
}

bool PlayerOnTrigger(DoorTrigger* trigger, const GameObject* player) {
    if (!trigger || !player) return false;
    LevelObject** objects = DoorTriggerObjects(trigger);
    // A player is on the trigger when one of its parts records that player as its opener; no
    // positions are compared here.
    for (int i = 0; i < trigger->triggerCount; ++i)
        if (objects[i] && objects[i]->opener == player) return true;
    return false;
}

float BearingDegrees(const GameObject* from, const GameObject* to) {
    // The direction runs from the first object to the second in the ground plane, and height plays
    // no part. Both pointers must be non-null, which the two rows that call this check first.
    return static_cast<float>(ZeAtan2Angle(to->pos.x - from->pos.x, to->pos.z - from->pos.z)) * DEGREES_PER_ANGLE;
}

bool OnSameSock(const GameObject* a, const GameObject* b) {
    // A negative sock number means on no sock. Testing one object is enough, because the equality
    // carries it over to the other; without it two characters off the socks would count as
    // together.
    return a && b && a->railPos.sock >= 0 && a->railPos.sock == b->railPos.sock;
}

float SockDistance(const GameObject* o) {
    const SockSys* rails = WorldInfo ? WorldInfo->rails : nullptr;
    // Off the socks the distance is 0, which a caller can't tell from the very start of one. The
    // rows that subtract two distances therefore ask OnSameSock first.
    return rails && o->railPos.sock >= 0 ? SockDistanceAlong(rails, &o->railPos) : 0.0f;
}

// The sideways offset of o from its point on the sock: turned back about the vertical axis by the sock's
// yaw there.
float SockSideways(const GameObject* o) {
    // The caller must know that the object is on a sock, since its rail point and yaw are used
    // without a test.
    const ZeVec3 offset = {o->pos.x - o->railPos.rail[0], o->pos.y - o->railPos.rail[1], o->pos.z - o->railPos.rail[2]};
    ZeVec3 turned;
    // Turning by the negative yaw lines the sock's own direction up with a fixed axis, so x is
    // then the offset across the sock whichever way it bends.
    ZeVec3RotateY(&turned, &offset, -GameAISockYaw(&o->railPos));
    return turned.x;
}

const AIPathNode* ConnectionEnd(const AICharacter* character, bool start) {
    const AIPathPos& position = character->pathRecord;
    if (!position.path || !position.cnx || !position.path->nodes) return nullptr;
    const bool forward = position.direction == 0;
    // Direction 0 runs from a to b. Asking for the start gives a when moving forward and b when
    // moving back; asking for the end gives the opposite. For direction 1 and start true, the two
    // differ and b is chosen.
    const int node = (start == forward) ? position.cnx->a : position.cnx->b;
    // A node number past the path's count gives null instead of a pointer outside the array.
    return node < position.path->nodeCount ? &position.path->nodes[node] : nullptr;
}

}  // namespace

// --- Parsers ---

intptr_t GameAIParseCharacter(AISysLevel* level, const char* text) {
    // A name that finds nothing and a line without a name both come out as 0. What 0 then means is
    // up to the row: some take the script's own character instead, others answer 0.
    if (!HasText(text) || !IsCurrentLevel(level)) return 0;
    return reinterpret_cast<intptr_t>(GameCharacterFind(level, text, 0));
}

intptr_t GameAIParseLevelObject(AISysLevel* level, const char* text) {
    if (!HasText(text) || !IsCurrentLevel(level)) return 0;
    return reinterpret_cast<intptr_t>(FindLevelObject(WorldInfo, text));
}

intptr_t GameAIParseTube(AISysLevel* level, const char* text) {
    if (!HasText(text) || !IsCurrentLevel(level)) return 0;
    return reinterpret_cast<intptr_t>(FindTube(WorldInfo, text));
}

intptr_t GameAIParseForceObject(AISysLevel* level, const char* text) {
    if (!HasText(text) || !IsCurrentLevel(level)) return 0;
    return reinterpret_cast<intptr_t>(ForceObjectFind(WorldInfo, text, nullptr));
}

intptr_t GameAIParseTurret(AISysLevel* level, const char* text) {
    // The order matters: IsCurrentLevel has shown that WorldInfo is set before its turrets are
    // read.
    if (!HasText(text) || !IsCurrentLevel(level) || !WorldInfo->turrets) return 0;
    return reinterpret_cast<intptr_t>(TurretFind(WorldInfo->turrets, text));
}

// The category number, or -1 for an unknown word, which the category rows refuse.
intptr_t GameAIParseCategory(AISysLevel*, const char* text) { return GameAICategoryFromWord(text); }

intptr_t GameAIParseTypeName(AISysLevel*, const char* text) {
    if (!HasText(text)) return -1;
    // The result is the type number of the first name that matches. Failure has to be -1, since 0
    // is itself a type number.
    for (int type = 0; type < CHARACTER_TYPE_COUNT; ++type) {
        const char* name = CharacterNameFromId(type);
        if (name && ZeStrICmp(name, text) == 0) return type;
    }
    return -1;
}

// The sign carries the side: -1 for a baddy, 1 for a goody. Any other word, or none, gives 0,
// which GameAICondSide takes as the question whether the character is neutral.
intptr_t GameAIParseSide(AISysLevel*, const char* text) {
    if (!text) return 0;
    if (ZeStrICmp(text, "baddy") == 0 || ZeStrICmp(text, "baddie") == 0) return -1;
    if (ZeStrICmp(text, "goody") == 0 || ZeStrICmp(text, "goodie") == 0) return 1;
    return 0;
}

intptr_t GameAIParseFlag(AISysLevel*, const char* text) {
    const int bit = text ? ZeStrNumber(text) : -1;
    // "5" becomes the mask 32. Numbers outside 0 to 31 give an empty mask, which matches no flag;
    // the shift is unsigned so that bit 31 can be formed.
    return bit >= 0 && bit <= 31 ? static_cast<intptr_t>(1u << bit) : 0;
}

intptr_t GameAIParseSet(AISysLevel*, const char* text) {
    const int bit = text ? ZeStrNumber(text) : -1;
    // A set number from 0 to 7 becomes its bit, so "3" gives 8. Any other number gives 0 and the
    // row then answers 0.
    return bit >= 0 && bit <= 7 ? intptr_t(1) << bit : 0;
}

intptr_t GameAIParseDoorTrigger(AISysLevel* level, const char* text) {
    if (!HasText(text) || !IsCurrentLevel(level)) return 0;
    return reinterpret_cast<intptr_t>(FindDoorTrigger(WorldInfo, text));
}

intptr_t GameAIParseForceCount(AISysLevel*, const char* text) {
    if (!text) return 0;
    // The two words are searched for inside the text, so they may come in either order or
    // together: "throwable" gives 1, "inrange" 2 and both give 3. GameAICondNumForceObjects takes
    // the bits apart again.
    return (ZeStrIStr(text, "throwable") ? 1 : 0) | (ZeStrIStr(text, "inrange") ? 2 : 0);
}

intptr_t GameAIParseLevel(AISysLevel*, const char* text) {
    if (!HasText(text) || !CurrentAreaInfo || !CurrentAreaInfo->levels) return -1;
    // The result is a position in the current area's level list, which ends at -1, and not a level
    // number. It has meaning only together with that list, so GameAICondBeenToLevel checks it
    // again.
    for (int i = 0; CurrentAreaInfo->levels[i] != -1; ++i) {
        const LevelInfo* info = LevelInfoGet(CurrentAreaInfo->levels[i]);
        if (info && info->file && ZeStrICmp(info->file, text) == 0) return i;
    }
    return -1;
}

intptr_t GameAIParseMessage(AISysLevel*, const char* text) {
    if (!HasText(text)) return 0;
    return reinterpret_cast<intptr_t>(MessageFind(AIBuffer, text, 0));
}

// Gives the id, where GameAIParseCutScene gives the instance; the rows for started and playing
// need the id. No name gives -1, which GameAICondCutScenePlaying takes as any cut scene.
intptr_t GameAIParseCutSceneId(AISysLevel*, const char* text) { return HasText(text) ? CutSceneIdFromName(text) : -1; }

intptr_t GameAIParseCutScene(AISysLevel* level, const char* text) {
    if (!HasText(text) || !IsCurrentLevel(level)) return 0;
    const int id = CutSceneIdFromName(text);
    // The instance lookup is skipped for a negative id, and the row then gets null.
    return id < 0 ? 0 : reinterpret_cast<intptr_t>(CutSceneFindById(WorldInfo, id));
}

intptr_t GameAIParseAnimation(AISysLevel* level, const char* text) {
    if (!HasText(text) || !IsCurrentLevel(level) || !WorldInfo->scene) return 0;
    ZeSpecial handle{};
    // The handle is needed only for this lookup; the row keeps the animation pointer itself and
    // reads its time on each call.
    if (!ZeSpecialFind(WorldInfo->scene, &handle, text, 0)) return 0;
    return reinterpret_cast<intptr_t>(ZeSpecialAnimation(&handle));
}

// No text gives 0, which the hint rows treat as no hint.
intptr_t GameAIParseNumber(AISysLevel*, const char* text) { return text ? ZeStrNumber(text) : 0; }

intptr_t GameAIParseLocator(AISysLevel* level, const char* text) {
    if (!IsCurrentLevel(level)) return 0;
    return reinterpret_cast<intptr_t>(AILocatorFind(level, text));
}

intptr_t GameAIParseLocatorNamed(AISysLevel* level, const char* text) {
    // Empty text is turned away before the lookup here, while GameAIParseLocator passes its text
    // on.
    return HasText(text) ? GameAIParseLocator(level, text) : 0;
}

// The platform number (a terrain instance's code) of the platform the named scene special moves.
intptr_t GameAIParseSurface(AISysLevel* level, const char* text) {
    if (!HasText(text) || !IsCurrentLevel(level) || !WorldInfo->scene || !WorldInfo->terrain) return -1;
    ZeSpecial handle{};
    if (!ZeSpecialFind(WorldInfo->scene, &handle, text, 0)) return -1;
    const ZeGScnInst* instance = ZeSpecialGetInstance(&handle);
    const ZeGScn* scene = handle.scene.get();
    if (!instance || !scene || !scene->instances) return -1;
    const TerrainData* terrain = WorldInfo->terrain;
    // The special leads to its scene instance, and subtracting the start of the scene's array
    // gives that instance's index. The terrain is searched by this index for the platform that
    // belongs to it.
    const int index = TerrainPlatformFind(terrain, static_cast<int>(instance - scene->instances.get()));
    if (index < 0 || !terrain->instances) return -1;
    // The code is returned, not the terrain index, because StandsOnPlatform compares it with
    // platformId. Failures give -1, since 0 is accepted there as a platform number.
    return terrain->instances[index].code;
}

// --- Conditions, in the table's order ---

float GameAICondActive(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    return Truth(character && character->spawnState == AISPAWN_IN_PLAY);
}

float GameAICondGotBlaster(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Linked(character);
    // The answer comes from a flag of the character's type, so it is the same for all characters
    // of one type.
    return Truth(o && o->type && (o->type->flags & TYPE_FLAG_BLASTER));
}

float GameAICondToskTest(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }

float GameAICondIsAlive(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const GameObject* o = As<GameObject>(param);
    if (!o) return 0.0f;
    // Naming a group's leader asks about the whole group: the answer stays 1 while some member
    // slot holds a live character, even when the leader itself is down. Any other character
    // answers for itself.
    if (o->ai.group && o->ai.group->leader == o) return Truth(GroupHasLiveMember(o->ai.group));
    return Truth((o->stateFlags & GOS_ACTIVE) && o->lifeState == LIFE_ALIVE);
}

float GameAICondIsOnScreen(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t param) {
    // With no name, or one that found nobody, the row reads the script's own character.
    const GameObject* o = param ? As<GameObject>(param) : Owner(character);
    return Truth(o && o->onScreen);
}

float GameAICondOnObject(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t param) {
    return Truth(StandsOnPlatform(Owner(character), param));
}

float GameAICondOnSameObjectAsPlayer(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    const GameObject* p = LeadCharacter;
    // The -1 test is needed because two characters on plain ground both have platformId -1 and
    // would otherwise count as sharing a platform.
    return Truth(o && p && OnGround(o) && OnGround(p) && o->platformId != -1 && o->platformId == p->platformId);
}

float GameAICondPlayerOnObject(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    return Truth(StandsOnPlatform(LeadCharacter, param));
}

float GameAICondEitherPlayerOnObject(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    // StandsOnPlatform answers false for a null character, so a missing second player needs no
    // test here.
    return Truth(StandsOnPlatform(LeadCharacter, param) || StandsOnPlatform(LeadCharacter2, param));
}

float GameAICondOnGround(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    return Truth(o && OnGround(o));
}

float GameAICondBeenAlerted(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    return Truth(o && o->alerted);
}

float GameAICondPlayerOnGround(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return Truth(LeadCharacter && OnGround(LeadCharacter));
}

float GameAICondCollectedCount(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    // The count lives in the control data; a character without it reads as 0.
    return o && o->controlPtr ? static_cast<float>(o->controlPtr->collected) : 0.0f;
}

float GameAICondSpawnCount(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    return o ? static_cast<float>(o->respawnCount) : 0.0f;
}

float GameAICondBehindCamera(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    const struct GameCamera* camera = GameCameraGet();
    if (!o || !camera) return 0.0f;
    const ZeVec3 toward = {o->at.x - camera->position.x, o->at.y - camera->position.y, o->at.z - camera->position.z};
    const ZeVec3& forward = camera->axes[2];
    // The sign of the dot product tells front from back. With the camera at the origin looking
    // along (0, 0, 1), a character at z -3 gives -3 and so counts as behind. One exactly beside
    // the camera gives 0 and does not.
    return Truth(toward.x * forward.x + toward.y * forward.y + toward.z * forward.z < 0.0f);
}

float GameAICondLocatorOnScreen(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const AILocator* locator = As<AILocator>(param);
    const struct GameCamera* camera = GameCameraGet();
    // The locator is tested as a sphere of radius 1 around its position, not as a bare point.
    return Truth(locator && camera && ZeCameraSphereVisible(&locator->pos, 1.0f, &camera->engine));
}

float GameAICondBlocking(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    // The recovery action counts as blocking as well as the deflection itself.
    return Truth(o && (ActionOf(o) == ACTION_DEFLECT || ActionOf(o) == ACTION_RECOVERY));
}

float GameAICondBeenHit(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    // Either sign of a hit is enough: the running timer or the just-hit flag.
    return Truth(o && (o->hitTimer > 0.0f || (o->flagsA & GOA_JUST_HIT)));
}

float GameAICondHoverPhase(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    // The phase goes through an unsigned byte, so a stored -1 reads as 255 and the row gives no
    // negative number.
    return o && o->controlPtr ? static_cast<float>(static_cast<uint8_t>(o->controlPtr->actionPhase)) : 0.0f;
}

float GameAICondHitPoints(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t param) {
    const GameObject* o = param ? As<GameObject>(param) : Owner(character);
    return o ? static_cast<float>(o->health) : 0.0f;
}

float GameAICondStuckTime(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    return o ? o->stuckTime : 0.0f;
}

float GameAICondDoorLocked(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const LevelObject* door = As<LevelObject>(param);
    return Truth(door && (door->flags & LOF_LOCKED));
}

float GameAICondDoorOpened(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const LevelObject* door = As<LevelObject>(param);
    // This is a different bit from the one GameAICondDoorOpen tests: LOF_FULLY_OPENED here,
    // LOF_TRIGGERED there. A script that must wait until the door is fully open needs this row.
    return Truth(door && (door->flags & LOF_FULLY_OPENED));
}

float GameAICondDoorOpenedByPlayer(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const LevelObject* door = As<LevelObject>(param);
    // The test of LeadCharacter keeps a door with no opener from matching a missing player, as
    // both would be null.
    return Truth(door && (door->flags & LOF_FULLY_OPENED) && LeadCharacter && door->opener == LeadCharacter);
}

float GameAICondDoorOpen(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const LevelObject* door = As<LevelObject>(param);
    return Truth(door && (door->flags & LOF_TRIGGERED));
}

float GameAICondObstacleFinished(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const LevelObject* object = As<LevelObject>(param);
    if (!object) return 0.0f;
    // Gadgets answer by their state alone. Other level objects count as finished when they are
    // active or fully opened.
    if (object->kind == LEVEL_OBJECT_GADGET) return Truth(object->state != 0);
    return Truth(object->active || (object->flags & LOF_FULLY_OPENED));
}

float GameAICondObstacleChainPhase(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const LevelObject* object = As<LevelObject>(param);
    if (!object || object->chainGroup < 0 || object->chainGroup >= WORLD_CHAIN_GROUPS || !WorldInfo) return -1.0f;
    // The stored phase is shifted up by one, so phase 0 reads as 1 and phase 2 as 3. An object
    // without a valid chain group gives -1, as does a name that finds nothing.
    return static_cast<float>(WorldInfo->chainPhases[object->chainGroup]) + 1.0f;
}

float GameAICondAnimationFinished(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const ZeGScnInstAnim* anim = As<ZeGScnInstAnim>(param);
    // A looping animation never counts as finished, and neither does one without a clip. Otherwise
    // it is finished once its time has reached the clip's length.
    return Truth(anim && !(anim->flags & ANIM_LOOPING) && anim->clip && anim->time >= anim->clip->length);
}

float GameAICondGadgetActive(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const LevelObject* object = As<LevelObject>(param);
    return Truth(object && object->kind == LEVEL_OBJECT_GADGET && object->state != 0);
}

float GameAICondTubeActive(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const Tube* tube = As<Tube>(param);
    return Truth(tube && tube->open);
}

float GameAICondPlayerUsingForce(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    return Truth(CharacterUsingForceOn(LeadCharacter, As<ForceObject>(param)));
}

float GameAICondPlayerDeflectingPart(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return Truth(LeadCharacter && LeadCharacter->controlPtr && LeadCharacter->controlPtr->thirdTarget);
}

float GameAICondEitherPlayerUsingForce(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const ForceObject* object = As<ForceObject>(param);
    // The lead character is asked first and the second only when that fails; one of them using the
    // object is enough.
    return Truth(CharacterUsingForceOn(LeadCharacter, object) || CharacterUsingForceOn(LeadCharacter2, object));
}

float GameAICondForceBeingUsed(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const ForceObject* object = As<ForceObject>(param);
    return Truth(object && (object->flags & FOF_IN_USE));
}

float GameAICondUsingForce(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t param) {
    return Truth(CharacterUsingForceOn(Owner(character), As<ForceObject>(param)));
}

float GameAICondUsingForceLightning(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    return Truth(o && ActionOf(o) == ACTION_LIGHTNING);
}

float GameAICondTurretAlive(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const Turret* turret = As<Turret>(param);
    // A negative state means that the turret is no longer alive. A turret that was not found also
    // answers 0.
    return Truth(turret && turret->state >= 0);
}

float GameAICondForceComplete(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const ForceObject* object = As<ForceObject>(param);
    return Truth(object && (object->flags & FOF_COMPLETED));
}

// The text is read in two ways: first as the name of one particular character, resolved by the
// parser, then as a type name. With a type name, each character of that type answers 1; the raw
// text is needed for this second reading.
float GameAICondIAm(AISysLevel*, AIScriptInstance*, AICharacter* character, const char* text, intptr_t param) {
    const GameObject* o = Owner(character);
    if (!o) return 0.0f;
    if (param && As<GameObject>(param) == o) return 1.0f;
    const char* name = CharacterNameFromId(o->typeNumber);
    return Truth(text && name && ZeStrICmp(name, text) == 0);
}

float GameAICondIAmA(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t param) {
    const GameObject* o = Owner(character);
    // The parser's -1 for an unknown type is refused before the comparison, so it can't match a
    // type number.
    return Truth(o && param >= 0 && o->typeNumber == param);
}

float GameAICondCanFightLikeAVantor(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    return Truth(CharacterCanSwordFight(Linked(character)));
}

float GameAICondSide(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t param) {
    const GameObject* o = Linked(character);
    if (!o) return 0.0f;
    if (param < 0) return Truth(o->kindFlags & GOK_BADDIE);
    // The good side is the absence of both other bits. An object with the baddie and the neutral
    // bit together answers 1 to both of those questions and 0 to this one.
    if (param > 0) return Truth(!(o->kindFlags & (GOK_BADDIE | GOK_NEUTRAL)));
    return Truth(o->kindFlags & GOK_NEUTRAL);
}

float GameAICondIAmAPartyCharacter(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Linked(character);
    // 0xff marks a character without a party slot.
    return Truth(o && o->partySlot != 0xff);
}

float GameAICondCategoryIs(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t param) {
    const GameObject* o = Linked(character);
    // -1 is the parser's answer for an unknown category word, so it never reaches the category
    // lookup.
    return Truth(o && param != -1 && CharacterInCategory(o, static_cast<int>(param)));
}

float GameAICondPlayerCategoryIs(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    return Truth(LeadCharacter && param != -1 && CharacterInCategory(LeadCharacter, static_cast<int>(param)));
}

float GameAICondEitherPlayerIs(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const GameObject* o = As<GameObject>(param);
    // A name that found nobody is null, and so is a missing second player. The first test keeps
    // the two from being taken as equal.
    return Truth(o && (o == LeadCharacter || o == LeadCharacter2));
}

float GameAICondCheckFlag(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t param) {
    const GameObject* o = Linked(character);
    const LevelSaveRecord* record = WorldInfo ? WorldInfo->saveRecord : nullptr;
    // The save record has flags for a limited number of characters, so an object with a higher
    // index answers 0 and the array is not read past its end.
    if (!o || !record || o->index >= LEVEL_SAVE_CHARACTER_FLAGS) return 0.0f;
    // Only the low eight bits of the mask count. Flag 3 gives mask 8 and is tested; flag 9 gives
    // 512, which is cut to 0 and always answers 0.
    return Truth(record->characterFlags[o->index] & (param & 0xff));
}

float GameAICondCheckLevelFlag(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const LevelSaveRecord* record = WorldInfo ? WorldInfo->saveRecord : nullptr;
    // Here the whole 32-bit mask is used, so flags 0 to 31 can all be asked for, unlike a
    // character's own flags.
    return Truth(record && (record->levelFlags & static_cast<uint32_t>(param)));
}

float GameAICondCheckAreaFlag(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    return Truth(AreaFlagWord & static_cast<uint32_t>(param));
}

float GameAICondPlayerOnDoorTrigger(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    return Truth(PlayerOnTrigger(As<DoorTrigger>(param), LeadCharacter));
}

float GameAICondEitherPlayerOnDoorTrigger(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    DoorTrigger* trigger = As<DoorTrigger>(param);
    return Truth(PlayerOnTrigger(trigger, LeadCharacter) || PlayerOnTrigger(trigger, LeadCharacter2));
}

float GameAICondIsSetAlive(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t param) {
    // The mask is shared by all objects. The character decides only whether the row may answer, so
    // a level script gets 0 even when the set is alive.
    return Truth(Linked(character) && (GameObjectsLiveSetMask & param));
}

float GameAICondContext(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    // The number of the current action, to be compared by the line. A character without control
    // data gives ACTION_NONE, while no character at all gives -1.
    return o ? static_cast<float>(ActionOf(o)) : -1.0f;
}

float GameAICondPlayer2Active(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return Truth(LeadCharacter2 != nullptr);
}

float GameAICondAngleFromPlayerToMe(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Linked(character);
    // The bearing runs from the player to this character; the other way round it would point in
    // the opposite direction.
    return o && LeadCharacter ? BearingDegrees(LeadCharacter, o) : 0.0f;
}

float GameAICondAngleFromPlayer2ToMe(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Linked(character);
    return o && LeadCharacter2 ? BearingDegrees(LeadCharacter2, o) : 0.0f;
}

float GameAICondNumBaddies(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    constexpr uint32_t live = GOS_USED | GOS_ACTIVE;
    int count = 0;
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        const GameObject& o = GameObjectTable[i];
        // Both state bits are needed, so unused and inactive entries that still carry the baddie
        // bit are not counted.
        if ((o.stateFlags & live) == live && (o.kindFlags & GOK_BADDIE)) ++count;
    }
    // The table alone does not give the whole number, so the result of CratesFallingWithBaddies is
    // added to it.
    return static_cast<float>(count + CratesFallingWithBaddies());
}

float GameAICondNumForceObjects(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t param) {
    if (!WorldInfo) return 0.0f;
    // The two bits set by the parser go in as separate switches: 3 turns both on and 0 neither.
    return static_cast<float>(ForceObjectCount(WorldInfo, Owner(character), (param & 1) != 0, (param & 2) != 0));
}

float GameAICondBeenToLevel(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    if (param < 0 || !CurrentAreaInfo || !CurrentAreaInfo->levels) return 0.0f;
    // Each entry up to the wanted one is checked for the end marker before levels[param] is read.
    // With param 2 and a list of two levels, the third entry is -1 and the answer is 0.
    for (int i = 0; i <= param; ++i)
        if (CurrentAreaInfo->levels[i] == -1) return 0.0f;  // the area changed since the line was parsed
    return Truth(LevelSaveVisited(LevelSaveRecordOf(CurrentAreaInfo->levels[param])));
}

float GameAICondMessage(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const ScriptMessage* message = As<ScriptMessage>(param);
    // The parameter is the message record itself, so the value is read afresh each time the line
    // runs.
    return message ? message->value : 0.0f;
}

float GameAICondCutSceneStarted(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    // The parser's -1 for a missing name falls outside the range, so the flags are read only for
    // an id they have an entry for.
    return Truth(param >= 0 && param < CUT_SCENE_COUNT && CutSceneStartedFlags[param]);
}

float GameAICondCutSceneFinished(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const ZeGCutInstance* cut = As<ZeGCutInstance>(param);
    return Truth(cut && (cut->flagsA & ZE_GCUTA_FINISHED));
}

float GameAICondCutScenePlaying(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    // This has to come first: when nothing plays both slots hold -1, and a line without a name,
    // whose parameter is also -1, would match them.
    if (CutScenePlayingIds[0] == -1 && CutScenePlayingIds[1] == -1) return 0.0f;
    return Truth(param == -1 || param == CutScenePlayingIds[0] || param == CutScenePlayingIds[1]);
}

float GameAICondRigidAnimFrame(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    const ZeGScnInstAnim* anim = As<ZeGScnInstAnim>(param);
    // The result is the animation's time, not a yes or no. With no animation it is 1, not 0.
    return anim ? anim->time : 1.0f;
}

float GameAICondRaceLap(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return static_cast<float>(RaceStage());
}

float GameAICondSockDistanceToPlayer(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    // Positive when the player is further along: a player at 30 and a character at 22 give 8.
    // Being on different socks gives 0, the same as being level, so a script can't tell the two
    // apart.
    return OnSameSock(o, LeadCharacter) ? SockDistance(LeadCharacter) - SockDistance(o) : 0.0f;
}

float GameAICondSockDistanceToOpponent(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    const GameObject* opponent = character ? character->opponent : nullptr;
    // OnSameSock also covers a missing opponent, so the distances are taken only once both
    // characters are known to be there.
    return OnSameSock(o, opponent) ? SockDistance(opponent) - SockDistance(o) : 0.0f;
}

float GameAICondSockXDistanceToPlayer(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    // Both offsets are taken across the sock, each at that character's own rail point, so the
    // difference holds round a bend even when the two are far apart along it.
    return OnSameSock(o, LeadCharacter) ? SockSideways(LeadCharacter) - SockSideways(o) : 0.0f;
}

float GameAICondPlayerDistanceAlongSock(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return LeadCharacter ? SockDistance(LeadCharacter) : 0.0f;
}

float GameAICondFurthestPlayerDistanceAlongSock(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    if (!LeadCharacter) return 0.0f;
    const float first = SockDistance(LeadCharacter);
    // With one player the second value repeats the first, so that the larger of the two is that
    // player's distance.
    const float second = LeadCharacter2 ? SockDistance(LeadCharacter2) : first;
    return first > second ? first : second;
}

float GameAICondFinishedSpline(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    if (!o) return -1.0f;
    // Having no spline counts as finished, so a line that waits for the end goes on when none was
    // set. GameAICondIsSplineSet tells the two cases apart.
    return Truth(!o->splineFollower.spline || o->splineFollower.finished);
}

float GameAICondIsSplineSet(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    return o ? Truth(o->splineFollower.spline != nullptr) : -1.0f;
}

float GameAICondCurrentHintId(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return static_cast<float>(HintCurrentId());
}

float GameAICondHintAvailable(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    // 0 is what the parser gives for a line without a hint number, so it answers 0 without asking
    // the hint system.
    return Truth(param != 0 && HintIsAvailable(static_cast<int>(param)));
}

float GameAICondHintComplete(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t param) {
    return Truth(param != 0 && HintIsComplete(static_cast<int>(param)));
}

float GameAICondFreeplay(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return Truth(FreePlayFlag != 0);
}

float GameAICondCameraYRot(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    const struct GameCamera* camera = GameCameraGet();
    // The mask brings the yaw into 0 to 65535 before it is scaled, so the result lies from 0 up to
    // but not including 360. A yaw of -16384 becomes 49152 and reads as 270 degrees.
    return camera ? static_cast<float>(camera->yaw & 0xFFFF) * DEGREES_PER_ANGLE : 0.0f;
}

float GameAICondUsingForceFreeze(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    return static_cast<float>(ForceFreezeState(Owner(character)));
}

float GameAICondFromNode(AISysLevel* level, AIScriptInstance*, AICharacter* character, const char*, intptr_t param) {
    // The parameter is tested first because ConnectionEnd gives null off a connection, and a node
    // name that found nothing would be equal to that.
    return Truth(param && level && character && ConnectionEnd(character, true) == As<AIPathNode>(param));
}

float GameAICondToNode(AISysLevel* level, AIScriptInstance*, AICharacter* character, const char*, intptr_t param) {
    // The same connection is read as in GameAICondFromNode, but from its far end, so turning round
    // on it swaps the two answers.
    return Truth(param && level && character && ConnectionEnd(character, false) == As<AIPathNode>(param));
}

float GameAICondAIOverrideControl(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t param) {
    const GameObject* o = param ? As<GameObject>(param) : Owner(character);
    return Truth(o && (o->stateFlags & GOS_SCRIPT_OVERRIDE));
}

float GameAICondStuckDontJumpNow(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    return Truth(character && (character->flags & AIF_NO_STUCK_JUMP));
}

float GameAICondBoltsDontGetDeflectedBack(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*,
                                          intptr_t) {
    const GameObject* o = Owner(character);
    return Truth(o && (o->flagsB & GOB_BOLTS_NOT_DEFLECTED));
}

float GameAICondCheatProgress(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }

float GameAICondBigJumpComplete(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Owner(character);
    // Without a character the jump counts as complete, so a level script gets 1 here. This does
    // not look at how the jump ended, only that the action is no longer ACTION_BIG_JUMP.
    return Truth(!o || ActionOf(o) != ACTION_BIG_JUMP);
}

float GameAICondRespawnLocatorIs(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t param) {
    // An unresolved name is 0 and would otherwise equal the null pointer of a character that has
    // no respawn locator.
    return Truth(param && character && As<AILocator>(param) == character->respawnLocator);
}

float GameAICondInMiniCut(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    const struct GameCamera* camera = GameCameraGet();
    return camera ? static_cast<float>(camera->miniCut) : 0.0f;
}

// Negative angle differences pass the sector test too (the test is one-sided, as the fight was tuned):
// a player anywhere behind the boss's bearing within the radius sends it off.
float GameAICondDruzzShouldRunAway(AISysLevel*, AIScriptInstance*, AICharacter* character, const char*, intptr_t) {
    const GameObject* o = Linked(character);
    if (!o) return 0.0f;
    // Bearings are measured from the arena's centre, not from the boss, so boss and players are
    // compared by where they stand around the ring.
    const ZeAngle bearing = ZeAtan2Angle(o->at.x - ARENA_X, o->at.z - ARENA_Z);
    for (int slot = 0; slot < 2; ++slot) {
        const GameObject* player = PlayerSlots[slot];
        if (!player || !(player->stateFlags & GOS_USED)) continue;
        const float dx = player->at.x - ARENA_X, dz = player->at.z - ARENA_Z;
        // The edge itself is outside: a player 3 and 4 units from the centre along the axes gives
        // 9 + 16 = 25 and is passed over.
        if (dx * dx + dz * dz >= ARENA_RADIUS_SQ) continue;
        // A difference of 3000 is below 3640 and sends the boss off, 5000 does not, and -9000
        // does. The first player who qualifies settles the answer.
        if (ZeAngleDiff(ZeAtan2Angle(dx, dz), bearing) < ARENA_SECTOR) return 1.0f;
    }
    return 0.0f;
}

float GameAICondDropBackInTimer(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return GameObjectsLeashStrength;
}

// Each row pairs a condition with the parser that makes its parameter, and the two must agree on
// what that value is, since As casts it without a check. Giving a pointer row a parser that
// returns -1 for failure would get past its null test. A null parser goes with a function that
// ignores the parameter. Rows keep their positions, and the null name at the end marks the end of
// the table.
const AIConditionDef GameAIConditionTable[] = {
    {"PreviousResult", nullptr, nullptr},
    {"Active", GameAICondActive, nullptr},
    {"GotBlaster", GameAICondGotBlaster, nullptr},
    {"ToskTest", GameAICondToskTest, nullptr},
    {"IsAlive", GameAICondIsAlive, GameAIParseCharacter},
    {"IsOnScreen", GameAICondIsOnScreen, GameAIParseCharacter},
    {"OnObject", GameAICondOnObject, GameAIParseSurface},
    {"OnSameObjectAsPlayer", GameAICondOnSameObjectAsPlayer, nullptr},
    {"PlayerOnObject", GameAICondPlayerOnObject, GameAIParseSurface},
    {"EitherPlayerOnObject", GameAICondEitherPlayerOnObject, GameAIParseSurface},
    {"OnGround", GameAICondOnGround, nullptr},
    {"BeenAlerted", GameAICondBeenAlerted, nullptr},
    {"PlayerOnGround", GameAICondPlayerOnGround, nullptr},
    {"LocatedCollectable", GameAICondLocatedCollectable, nullptr},
    {"CollectedCount", GameAICondCollectedCount, nullptr},
    {"SpawnCount", GameAICondSpawnCount, nullptr},
    {"BehindCamera", GameAICondBehindCamera, nullptr},
    {"LocatorOnScreen", GameAICondLocatorOnScreen, GameAIParseLocator},
    {"Blocking", GameAICondBlocking, nullptr},
    {"BeenHit", GameAICondBeenHit, nullptr},
    {"HoverPhase", GameAICondHoverPhase, nullptr},
    {"HitPoints", GameAICondHitPoints, GameAIParseCharacter},
    {"StuckTime", GameAICondStuckTime, nullptr},
    {"DoorLocked", GameAICondDoorLocked, GameAIParseLevelObject},
    {"DoorOpened", GameAICondDoorOpened, GameAIParseLevelObject},
    {"DoorOpenedByPlayer", GameAICondDoorOpenedByPlayer, GameAIParseLevelObject},
    {"DoorOpen", GameAICondDoorOpen, GameAIParseLevelObject},
    {"ObstacleFinished", GameAICondObstacleFinished, GameAIParseLevelObject},
    {"ObstacleChainPhase", GameAICondObstacleChainPhase, GameAIParseLevelObject},
    {"AnimationFinished", GameAICondAnimationFinished, GameAIParseAnimation},
    {"GadgetActive", GameAICondGadgetActive, GameAIParseLevelObject},
    {"TubeActive", GameAICondTubeActive, GameAIParseTube},
    {"PlayerUsingForce", GameAICondPlayerUsingForce, GameAIParseForceObject},
    {"PlayerDeflectingPart", GameAICondPlayerDeflectingPart, nullptr},
    {"EitherPlayerUsingForce", GameAICondEitherPlayerUsingForce, GameAIParseForceObject},
    {"ForceBeingUsed", GameAICondForceBeingUsed, GameAIParseForceObject},
    {"UsingForce", GameAICondUsingForce, GameAIParseForceObject},
    {"UsingForceLightning", GameAICondUsingForceLightning, nullptr},
    {"TurretAlive", GameAICondTurretAlive, GameAIParseTurret},
    {"ForceComplete", GameAICondForceComplete, GameAIParseForceObject},
    {"IAm", GameAICondIAm, GameAIParseCharacter},
    {"IAmA", GameAICondIAmA, GameAIParseTypeName},
    {"CanFightLikeAVantor", GameAICondCanFightLikeAVantor, nullptr},
    {"Side", GameAICondSide, GameAIParseSide},
    {"IAmAPartyCharacter", GameAICondIAmAPartyCharacter, nullptr},
    {"CategoryIs", GameAICondCategoryIs, GameAIParseCategory},
    {"PlayerCategoryIs", GameAICondPlayerCategoryIs, GameAIParseCategory},
    {"EitherPlayerIs", GameAICondEitherPlayerIs, GameAIParseCharacter},
    {"CheckFlag", GameAICondCheckFlag, GameAIParseFlag},
    {"CheckLevelFlag", GameAICondCheckLevelFlag, GameAIParseFlag},
    {"CheckAreaFlag", GameAICondCheckAreaFlag, GameAIParseFlag},
    {"PlayerOnDoorTrigger", GameAICondPlayerOnDoorTrigger, GameAIParseDoorTrigger},
    {"EitherPlayerOnDoorTrigger", GameAICondEitherPlayerOnDoorTrigger, GameAIParseDoorTrigger},
    {"IsSetAlive", GameAICondIsSetAlive, GameAIParseSet},
    {"Context", GameAICondContext, nullptr},
    {"Player2Active", GameAICondPlayer2Active, nullptr},
    {"AngleFromPlayerToMe", GameAICondAngleFromPlayerToMe, nullptr},
    {"AngleFromPlayer2ToMe", GameAICondAngleFromPlayer2ToMe, nullptr},
    {"NumBaddies", GameAICondNumBaddies, nullptr},
    {"NumForceObjects", GameAICondNumForceObjects, GameAIParseForceCount},
    {"BeenToLevel", GameAICondBeenToLevel, GameAIParseLevel},
    {"Message", GameAICondMessage, GameAIParseMessage},
    {"CutSceneStarted", GameAICondCutSceneStarted, GameAIParseCutSceneId},
    {"CutSceneFinished", GameAICondCutSceneFinished, GameAIParseCutScene},
    {"CutScenePlaying", GameAICondCutScenePlaying, GameAIParseCutSceneId},
    {"RigidAnimFrame", GameAICondRigidAnimFrame, GameAIParseAnimation},
    {"RaceLap", GameAICondRaceLap, nullptr},
    {"SockDistanceToPlayer", GameAICondSockDistanceToPlayer, nullptr},
    {"SockDistanceToOpponent", GameAICondSockDistanceToOpponent, nullptr},
    {"SockXDistanceToPlayer", GameAICondSockXDistanceToPlayer, nullptr},
    {"PlayerDistanceAlongSock", GameAICondPlayerDistanceAlongSock, nullptr},
    {"FurthestPlayerDistanceAlongSock", GameAICondFurthestPlayerDistanceAlongSock, nullptr},
    {"FinishedSpline", GameAICondFinishedSpline, nullptr},
    {"IsSplineSet", GameAICondIsSplineSet, nullptr},
    {"CurrentHintId", GameAICondCurrentHintId, nullptr},
    {"HintAvailable", GameAICondHintAvailable, GameAIParseNumber},
    {"HintComplete", GameAICondHintComplete, GameAIParseNumber},
    {"Freeplay", GameAICondFreeplay, nullptr},
    {"CameraYRot", GameAICondCameraYRot, nullptr},
    {"UsingForceFreeze", GameAICondUsingForceFreeze, nullptr},
    {"FromNode", GameAICondFromNode, AIConditionNodeParse},
    {"ToNode", GameAICondToNode, AIConditionNodeParse},
    {"AIOverrideControl", GameAICondAIOverrideControl, GameAIParseCharacter},
    {"StuckDontJumpNow", GameAICondStuckDontJumpNow, nullptr},
    {"BoltsDontGetDeflectedBack", GameAICondBoltsDontGetDeflectedBack, nullptr},
    {"CheatProgress", GameAICondCheatProgress, nullptr},
    {"BigJumpComplete", GameAICondBigJumpComplete, nullptr},
    {"RespawnLocatorIs", GameAICondRespawnLocatorIs, GameAIParseLocatorNamed},
    {"InMiniCut", GameAICondInMiniCut, nullptr},
    {"DruzzShouldRunAway", GameAICondDruzzShouldRunAway, nullptr},
    {"DropBackInTimer", GameAICondDropBackInTimer, nullptr},
    {nullptr, nullptr, nullptr},
};
