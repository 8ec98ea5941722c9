// The creature update: one frame of a living character's movement, surfaces, control, animation choice
// and animation, and the ground step it shares with the placement.
#include "actors/creatureupdate.h"

#include <cfloat>

#include "actors/animselect.h"
#include "actors/charcontent.h"
#include "actors/chartypes.h"
#include "actors/contacts.h"
#include "actors/control.h"
#include "actors/craft.h"
#include "actors/creature.h"
#include "actors/debris/debris.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "engine/scene/apiobject.h"
#include "frontend/audio/gamesounds.h"
#include "frontend/menus/menu.h"
#include "game/terrain/terraincollide.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

// The ground kinds 0 to 29, then the special surface kinds 0 to 6.
const SurfaceType SurfaceTypeTable[SURFACE_TYPE_ROWS] = {
    {1.0f, -1, 0x0},  {1.0f, -1, 0x1},  {1.0f, -1, 0x2}, {1.0f, -1, 0x8},  {1.0f, -1, 0x0},   {1.0f, -1, 0x0},
    {1.0f, -1, 0x10}, {1.0f, -1, 0x0},  {1.0f, -1, 0x0}, {1.0f, -1, 0x12}, {1.0f, -1, 0xA},   {1.0f, -1, 0x3},
    {1.0f, 19, 0x20}, {1.0f, 20, 0x20}, {1.0f, -1, 0x0}, {1.0f, -1, 0x8},  {0.2f, -1, 0x0},   {0.0f, -1, 0x0},
    {1.0f, -1, 0x21}, {1.0f, -1, 0x0},  {1.0f, -1, 0x0}, {1.0f, -1, 0x0},  {1.0f, -1, 0x80},  {1.0f, -1, 0x100},
    {1.0f, -1, 0x20}, {1.0f, -1, 0x22}, {1.0f, -1, 0x0}, {1.0f, -1, 0x2},  {1.0f, -1, 0x200}, {1.0f, -1, 0x280},
    {1.0f, -1, 0x0},  {2.0f, -1, 0x0},  {2.0f, -1, 0x0}, {1.0f, -1, 0x1},  {1.0f, -1, 0x0},   {1.0f, -1, 0x40},
    {1.0f, -1, 0x1},
};

CreatureLevelValues CreatureLevel;

void CreatureLevelReset() {
    CreatureLevel = CreatureLevelValues{};
    CreatureLevel.reflectionHeight = FLT_MAX;
    CreatureLevel.thrustRate = 30.0f;
    CreatureLevel.splashType = DebrisTypeFind(CharacterContentNames.splash);
}

const SurfaceType& SurfaceGroundKind(int kind) {
    return SurfaceTypeTable[kind >= 0 && kind < SURFACE_GROUND_KINDS ? kind : 0];
}

const SurfaceType* SurfaceSpecialKind(int kind) {
    return kind >= 0 && kind < SURFACE_SPECIAL_KINDS ? &SurfaceTypeTable[SURFACE_GROUND_KINDS + kind] : nullptr;
}

namespace {

constexpr float GROUND_PROBE_RANGE = 5.0f;
constexpr float KILL_FLOOR_DEPTH = 5.0f;
constexpr float STEEP_NORMAL_Y = 0.707f;
constexpr float FEET_ON_GROUND = 0.02f;  // the feet this close above the ground stand on it

const APICharacterModel* ModelOf(const GameObject* object) {
    return static_cast<const APICharacterModel*>(object->model);
}

float HorizontalSpeed(const ZeVec3& v) { return ZeFSqrt(v.x * v.x + v.z * v.z); }

uint32_t LevelFlags() {
    const struct WorldInfo* world = WorldInfo;
    return world && world->levelInfo ? world->levelInfo->flags : 0u;
}

// The step less its component along the ground normal, used when that raises it.
void SlideAlongGround(const GameObject* object, ZeVec3* step) {
    const ZeVec3& n = object->groundNormal;
    const float along = ZeVec3Dot(step, &n);
    ZeVec3 slid = {step->x - along * n.x, step->y - along * n.y, step->z - along * n.z};
    if (slid.y > step->y) *step = slid;
}

// The full move: collide-and-slide of the foot point, then the ground under the object.
void FullMove(GameObject* object, CharacterControl* control, float restSpeed, float stick, bool atRest) {
    const uint32_t typeFlags = object->type->flags;
    if (atRest) {
        object->vel = {0.0f, 0.0f, 0.0f};
    } else {
        const float footOffset = object->scale * object->bottomNow;
        ZeVec3 foot = {object->pos.x, object->pos.y + footOffset, object->pos.z};
        ZeVec3 start = foot;
        // A living object standing on a platform is carried by it: the platform's motion this frame moves
        // the foot point first (not counted in the object's own velocity).
        ZeVec3 carried = {0.0f, 0.0f, 0.0f};
        if (object->lifeState == 0 && (object->groundContact & 1) && object->platformId != -1 &&
            TerrainPlatformMotion(object->platformId, &foot, &carried)) {
            ZeVec3Add(&foot, &foot, &carried);
            start = foot;
        }
        ZeVec3 step;
        ZeVec3Scale(&step, &object->vel, FrameTime);
        const bool sideways = step.x != 0.0f || step.z != 0.0f;
        if (object->frameCounter > 0 && object->groundContact && sideways) {
            if (VehicleLevel) {
                SlideAlongGround(object, &step);
            } else if (control && control->action <= 0 && stick > 0.0f) {
                SlideAlongGround(object, &step);
                control->frameFlags |= CTLF_SLID;
            }
        }
        TerrainSlideResult result{};
        TerrainCollideAndSlide(&foot, &step, object->collisionRec, object->index,
                               stick > 0.0f ? 0.0f : FrameTime * restSpeed, object->radius, object->radiusFactor,
                               (typeFlags & CHARF_NON_STICK) ? 0.0f : 0.01f, CreatureTerrainMask(object),
                               object->ownPlatform, &result);
        object->platformId = static_cast<int16_t>(result.platform);
        object->contactFlag = result.contactCount > 0;
        if (result.contactCount > 0) {
            object->groundRec.position = result.contacts[0].position;
            object->groundRec.normal = result.contacts[0].normal;
            object->groundRec.kind = result.contacts[0].kind;
            object->groundKind = static_cast<uint8_t>(result.contacts[0].kind);
        }
        if (FrameTime > 0.0f) {
            ZeVec3 moved;
            ZeVec3Sub(&moved, &foot, &start);
            ZeVec3Scale(&object->vel, &moved, 1.0f / FrameTime);
        }
        object->pos = {foot.x, foot.y - footOffset, foot.z};
        const bool steep = object->contactFlag && result.contacts[0].normal.y < STEEP_NORMAL_Y;
        if (object->lifeState == 0 && !atRest && !(object->stateFlags & GOS_PLAYER) && control &&
            control->action != 0 && steep) {
            object->stuckTime += FrameTime;
        } else {
            object->stuckTime -= FrameTime;
            if (object->stuckTime < 0.0f) object->stuckTime = 0.0f;
        }
    }

    const float ground = atRest ? object->groundY : GroundProbe(&object->pos, nullptr, GROUND_PROBE_RANGE, -1);
    if (ground == TERRAIN_NO_GROUND) {
        if (control) control->frameFlags &= static_cast<uint8_t>(~CTLF_GROUND_FOUND);
        object->groundY = TERRAIN_NO_GROUND;
        if (CreatureLevel.stayOnGround) {
            object->pos.x = object->lastPos.x;
            object->pos.z = object->lastPos.z;
            object->vel.x = object->vel.z = 0.0f;
        }
    } else {
        if (control) control->frameFlags |= CTLF_GROUND_FOUND;
        if (!atRest) GameObjectGroundSet(object, 1, ground);
        if (object->platformId == -1 && object->groundContact && object->groundPlatform != -1)
            object->platformId = object->groundPlatform;
    }
    // Standing: the collision says so, or the feet rest on the ground found (a step that a wall takes
    // whole can leave the collision no pass to meet the floor with).
    const float feet = object->pos.y + object->scale * object->bottomNow;
    const bool resting = ground != TERRAIN_NO_GROUND && feet - ground <= FEET_ON_GROUND && object->vel.y <= 0.0f;
    object->groundContact =
        static_cast<uint8_t>((object->collisionRec[1] || resting ? 1 : 0) | (object->onObject ? 2 : 0));
    // Feet resting on the ground the collision did not report touch it all the same: it is the frame's
    // contact, so that its kind acts (deadly and hurting ground under a walking character).
    if (resting && !atRest && !object->contactFlag) {
        object->contactFlag = 1;
        object->groundRec.position = {object->pos.x, ground, object->pos.z};
        object->groundRec.normal = object->groundNormal;
        object->groundRec.kind = object->groundKind;
    }
}

// The move of the flying and probe-only modes: no collision.
void FreeMove(GameObject* object, bool probeOnly) {
    object->stuckTime = 0.0f;
    ZeVec3 step;
    ZeVec3Scale(&step, &object->vel, FrameTime);
    ZeVec3Add(&object->pos, &object->pos, &step);
    if (probeOnly) {
        const float ground = GroundProbe(&object->at, nullptr, GROUND_PROBE_RANGE, -1);
        GameObjectGroundSet(object, ground != TERRAIN_NO_GROUND, ground);
    }
    const float feet = object->pos.y + object->scale * object->bottomNow;
    if (object->groundY != TERRAIN_NO_GROUND && feet < object->groundY) {
        object->vel.y = 0.0f;
        object->pos.y += object->groundY - feet;
    }
    const bool standing = object->groundY != TERRAIN_NO_GROUND && object->lowPoint <= object->groundY;
    object->groundContact = static_cast<uint8_t>((object->onObject ? 2 : 0) | (standing ? 1 : 0));
    if (standing) {
        object->groundRec.position = {object->pos.x, object->groundY, object->pos.z};
        object->groundRec.normal = probeOnly ? object->groundNormal : ZeVec3{0.0f, 1.0f, 0.0f};
        object->contactFlag = 1;
    }
}

// The deadly and hurting ground and the special surfaces; the landing.
void Surfaces(GameObject* object, CharacterControl* control, const uint8_t lastSurface[2], bool atRest) {
    if (object->lifeState != 0 || !control) return;
    CharacterPad* pad = control->pad;
    const int device = pad ? pad->device : 0;
    if (control->fallState == 0 && !atRest && object->contactFlag && (object->flagsB & GOB_DRAWN_LAST_FRAME)) {
        const SurfaceType& kind = SurfaceGroundKind(object->groundRec.kind);
        if (kind.flags & SURFACEF_DEADLY) {
            if (!object->onScreen && control->action != 41) GameObjectFallKill(object, 3, 1, 0);
        } else if ((kind.flags & SURFACEF_HURTING) && (WorldInfo ? WorldInfo->areaNumber : -1) != 10) {
            PadRumble(device, 0.6f);
            PadShake(device, 0.1f);
            // Knocked back from the contact point and, outside a vehicle level, bounced.
            if (CharacterKnockBack(object, &object->groundRec.position, 0) && !VehicleLevel)
                object->vel.y = object->type->params->jumpSpeed;
        }
    }
    const SurfaceType* special = SurfaceSpecialKind(object->surfaceKind);
    if (special && object->surfaceY != TERRAIN_NO_GROUND && !(object->flagsA & GOA_IMMUNE_KILL_TERRAIN)) {
        const bool caught = ((special->flags & SURFACEF_DEADLY) && object->surfaceY > object->pos.y) ||
                            ((special->flags & SURFACEF_DEADLY_BELOW) && object->surfaceY < object->lowPoint);
        if (caught && ((object->stateFlags & GOS_PLAYER) || !object->groundObject)) {
            control->fallState = (special->flags & SURFACEF_DEADLY_BELOW) ? 3 : object->surfaceKind == 6 ? 2 : 1;
            if (control->fallState == 2) {
                object->vel.y = -0.5f;
                PadShake(device, 0.1f);
            }
            control->fallTime = 0.0f;
            object->health = 0;
        }
    }
    object->surfaceBytes[0] = object->groundContact & 1;
    object->surfaceBytes[1] = object->groundContact ? 1 : 0;
    if (control->fallState) {
        control->fallTime += FrameTime;
        if (object->groundContact || control->fallTime >= 5.0f || (control->fallState == 3 && object->contactFlag))
            GameObjectFallKill(object, 4, 1, 0);
    }
    // The landing: the second surface byte came on this frame.
    const int slot = object->anim.playSlot;
    const bool landingAnim = slot == ANIMSLOT_FALL || slot == ANIMSLOT_FALL_NRA || slot == ANIMSLOT_FALL_NRA_NLL ||
                             slot == ANIMSLOT_FALL_NRA_NLL_NLA || slot == ANIMSLOT_FALL_TWOARMS;
    if (object->surfaceBytes[1] && !lastSurface[0] && !lastSurface[1] &&
        (control->action <= 0 || control->action == 36 || control->action == 15 || control->action == 14 ||
         landingAnim || JumpAnimActive(object)))
        CharacterLand(object, &object->at.x);
}

// Runs a routine with the pad's words cleared while a menu or the input lock keeps the players' pads
// from acting.
void RunWithPadLock(GameObject* object, CharacterRoutine routine) {
    CharacterPad* pad = object->controlPtr ? object->controlPtr->pad : nullptr;
    const bool locked = pad && (object->stateFlags & GOS_PLAYER) && !(object->stateFlags & GOS_SCRIPT_OVERRIDE) &&
                        (GameMenuOpenId() != -1 || CutSceneInputLock == 2 || MenuInputLock == 2);
    if (!locked) {
        routine(object);
        return;
    }
    const uint32_t held = pad->held, pressed = pad->pressed;
    pad->held = pad->pressed = 0;
    routine(object);
    pad->held = held;
    pad->pressed = pressed;
}

void AdvanceAnimation(GameObject* object, const CharacterPad* pad) {
    const APICharacterModel* model = ModelOf(object);
    if (!model) return;
    const bool animates = object->lifeState == 0 || (object->downDuration != 0.0f && object->lifeState != 1);
    if (!animates) return;
    const CharacterTypeExtra* extra = CharacterTypeExtraOf(object->typeNumber);
    const float stick = pad ? pad->stick : 0.0f;
    float speed = stick == 0.0f && CreatureLevel.animSwitch ? extra->animSpeed : (pad ? pad->animSpeed : 1.0f);
    if (object->flagsB & GOB_FLYING_TEST) speed = -speed;
    // The player takes its request from the record's request slot, which the character code keeps as the
    // idle request: hand it the wanted slot for the advance and put the idle request back.
    const int16_t idleRequest = object->anim.reqSlot;
    CharacterAnimPlay(&object->anim, object->anim.curSlot);
    CharacterAnimAdvance(model, &object->anim, FrameTime * 30.0f, speed, FrameTime, extra->blendValue);
    object->anim.reqSlot = idleRequest;
}

}  // namespace

void GameObjectGroundSet(GameObject* object, int found, float height) {
    if (!object) return;
    if (!found) {
        object->groundY = TERRAIN_NO_GROUND;
        return;
    }
    object->groundY = height;
    object->groundKind = static_cast<uint8_t>(TerrainLastSurfaceKind() >= 0 ? TerrainLastSurfaceKind() : 0);
    object->groundNormal = TerrainLastGroundNormal();
    if (object->groundNormal.y < 0.0f) ZeVec3Scale(&object->groundNormal, &object->groundNormal, -1.0f);
    object->groundPlatform = static_cast<int16_t>(TerrainLastPlatform());
    // The level's collision surface that holds the object: its kind and height.
    const CollisionSurface* surface =
        WorldInfo ? CollisionSurfaceAt(&WorldInfo->surfaces, object->pos.x, object->pos.z) : nullptr;
    object->surfaceKind = static_cast<int8_t>(surface ? surface->kind : 0);
    object->surfaceY = surface ? surface->top : TERRAIN_NO_GROUND;
    // Reflective ground mirrors the object about the ground's height.
    const bool reflective = SurfaceGroundKind(object->groundKind).flags & SURFACEF_REFLECTIVE;
    object->reflectKind = reflective ? 1 : 0;
    object->reflectY = reflective ? height : TERRAIN_NO_GROUND;
}

void CharacterLand(GameObject* object, const float*) {
    PlayLandSound(object, 0);
    CharacterBigJumpLand(object);
}

uint8_t CreatureTerrainMask(const GameObject* object) {
    constexpr uint8_t MOVER_MASK = 0x20;
    return object->type && (object->type->flags & CHARF_COGWEN) ? 0 : MOVER_MASK;
}

void CreatureUpdate(GameObject* object) {
    if (!object || !object->type) return;
    CharacterControl* control = object->controlPtr;
    CharacterPad* pad = control ? control->pad : nullptr;
    const CharacterType* type = object->type;
    const CharacterParams& params = *type->params;
    const uint8_t lastSurface[2] = {object->surfaceBytes[0], object->surfaceBytes[1]};
    const float stick = pad ? pad->stick : 0.0f;

    if (object->lifeState != 0) {
        // Down: only the ground under it, when asked for.
        if (object->flagsB & GOB_PROBE_WHILE_DOWN) {
            const float ground = GroundProbe(&object->at, nullptr, GROUND_PROBE_RANGE, -1);
            object->groundY = ground;
            GameObjectGroundSet(object, ground != TERRAIN_NO_GROUND, ground);
        }
    } else {
        // The move mode.
        if (control) control->frameFlags &= static_cast<uint8_t>(~CTLF_SLID);
        const bool modesOn = !(object->stateFlags & GOS_MOVE_MODES_OFF) && CurrentArea != 3 &&
                             !(object->kindFlags & GOK_CREATURE);  // creatures take them on AI connections
        const bool flying = modesOn && (object->stateFlags & GOS_FLYING_MOVE);
        const bool probeOnly = modesOn && !flying && (object->stateFlags & GOS_PROBE_MOVE);

        // The rest speed.
        const bool ownSpeed = object->model && APICharacterSlotSpeed(ModelOf(object), object->anim.playSlot) > 0.0f;
        const float restSpeed =
            stick > 0.0f || ownSpeed || (type->flags & CHARF_NON_STICK) ? 0.0f : params.stopSpeed * object->scale;

        // At rest unless something keeps it moving.
        const bool moving = (object->flagsB & GOB_NEVER_AT_REST) || (object->stateFlags & GOS_PLAYER) || !control ||
                            control->actionPhase != 0 || control->action == 0 || object->surfaceKind == 8 ||
                            !(object->groundContact & 3) || object->platformId != -1 ||
                            HorizontalSpeed(object->vel) > restSpeed || control->action == 18 ||
                            control->action == 12 || control->action == 35;
        if (moving)
            object->stateFlags &= ~GOS_AT_REST;
        else
            object->stateFlags |= GOS_AT_REST;
        const bool atRest = !moving;

        // Movement.
        const bool blocked = (object->stateFlags & GOS_BLOCKED) ||
                             (control && (control->frameFlags & CTLF_NOT_CONTROLLED)) ||
                             (control && control->action == 18 && control->drawState == 2);
        if (!blocked) {
            if (!flying && !probeOnly && !(LevelFlags() & LEVELF_NO_COLLISION_MOVE)) {
                FullMove(object, control, restSpeed, stick, atRest);
            } else {
                FreeMove(object, probeOnly);
            }
        } else {
            object->stuckTime = 0.0f;
            if (control) control->frameFlags |= CTLF_GROUND_FOUND;
            ZeVec3 step;
            ZeVec3Scale(&step, &object->vel, FrameTime);
            ZeVec3Add(&object->pos, &object->pos, &step);
            object->groundContact = 0;
            object->platformId = -1;
        }
        object->lowPoint = object->pos.y + object->scale * object->bottomNow;
        object->at = object->pos;

        // Surfaces, then the type's control routine.
        Surfaces(object, control, lastSurface, atRest);
        if (CraftParked(object)) {
            // A craft parked for its player runs none: the party's AI would fly it and fire its guns.
        } else if (CharacterRoutine routine = CharacterControlRoutineOf(type)) {
            RunWithPadLock(object, routine);
        } else if (!(object->flagsB & GOB_NO_GRAVITY)) {
            // A type without a control routine still falls: the air gravity its jump step would give.
            object->vel.y += params.airGravity * FrameTime;
        }
    }

    // The kill floor.
    const TerrainData* terrain = TerrainCurrent();
    if (object->lifeState == 0 && !(object->flagsA & GOA_IMMUNE_KILL_TERRAIN) && terrain &&
        !(LevelFlags() & LEVELF_CUT_SCENE) &&
        object->pos.y < static_cast<float>(terrain->lowestFloor) - KILL_FLOOR_DEPTH)
        GameObjectFallKill(object, 4, 1, 0);

    // The animation: the type's choice, the AI's override, the advance.
    object->anim.prevSlot = object->anim.playSlot;
    if (CharacterRoutine routine = CharacterAnimRoutineOf(type)) routine(object);
    AdvanceAnimation(object, pad);

    // End of the frame.
    object->moveLock = nullptr;
    if (pad) {
        pad->padFlags &= static_cast<uint8_t>(~(PADF_FRAME | PADF_SPECIAL_HELD));
        pad->frameWord = 0;
    }
    object->facing = {ZeSin(object->yaw), 0.0f, ZeCos(object->yaw)};
}
