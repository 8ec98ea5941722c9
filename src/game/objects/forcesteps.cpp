// The force module's steps that the restore and the update share (used, member, finish, blow-up and
// completion steps), the effects burst, and what the characters code uses: the force test, count and
// pick, the action cancel and the release (see force.h).
#include <cstring>

#include "actors/combat/forcefx.h"
#include "actors/control.h"
#include "actors/gameobject_record.h"
#include "actors/parts/parts.h"
#include "engine/core/zeflow.h"
#include "engine/core/zemath.h"
#include "frontend/audio/audio.h"
#include "game/camera/gamecamera.h"
#include "game/objects/forcesteps.h"
#include "game/objects/levelextras.h"
#include "game/objects/obstacle.h"
#include "game/world/gameservices.h"

namespace {

// Held is cleared for the whole cluster, not just the object given, so no member stays held after
// the others are let go. An object without a cluster is treated alone.
void GroupClearHeld(ForceObject* object) {
    if (!object->cluster) {
        object->flags &= ~FOF_HELD;
        return;
    }
    for (int m = 0; m < object->cluster->count; ++m) object->cluster->members[m]->flags &= ~FOF_HELD;
}

// The decal drawn at its own matrix scaled about its position.
void DecalScale(ForceObject* object, float scale) {
    // The scale is applied to the matrix of the decal's source object, not to the instance's
    // current one, so calling this every frame does not compound the scaling.
    ZeGScnInst* instance = ZeSpecialGetInstance(&object->decal);
    if (!instance || !object->decal.obj) return;
    const ZeMtx& full = object->decal.obj->matrix;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) instance->matrix.m[row][column] = full.m[row][column] * scale;
    // The translation row is copied unscaled; scaling it would slide the decal toward the world
    // origin as it grows.
    for (int column = 0; column < 4; ++column) instance->matrix.m[3][column] = full.m[3][column];
}

// Each kind of target has its own way of being shown or hidden. A missing level or force object is
// passed over, and an unknown kind does nothing.
void SwitchTarget(BlowUpTarget& target, bool shown) {
    switch (target.kind) {
        case BLOWUP_TARGET_SPECIAL: ZeSpecialSetVisible(&target.special, shown ? 1 : 0); break;
        case BLOWUP_TARGET_LEVEL_OBJECT:
            if (!target.levelObject) break;
            if (shown)
                LevelObjectShow(target.levelObject);
            else
                LevelObjectHide(target.levelObject);
            break;
        case BLOWUP_TARGET_FORCE_OBJECT:
            if (target.forceObject) ForceInstanceShow(target.forceObject->instance, shown);
            break;
    }
}

}  // namespace

void ForceGrowDecal(ForceObject* object, float remaining) {
    // The frame update can pass a time slightly below zero, and the clamp stops the decal from
    // overshooting full size. A remaining time of 0.1 gives scale 0, 0.05 gives 0.5 and 0 gives 1.
    const float left = remaining > 0.0f ? remaining : 0.0f;
    DecalScale(object, 1.0f - 10.0f * left);
}

BlowUp* ForceBlowUpOf(struct WorldInfo* world, const ForceObject* object) {
    if (!world || !object) return nullptr;
    BlowUp* blowUp = world->blowUps;
    // The first blow-up that names the object wins. The record size is tested before the record's
    // object is read or the next record is sought.
    for (int i = 0; blowUp && i < world->blowUpCount; ++i, blowUp = BlowUpNext(blowUp)) {
        if (blowUp->recordSize < sizeof(BlowUp)) return nullptr;  // a malformed list ends the walk
        if (blowUp->forceObject == object) return blowUp;
    }
    return nullptr;
}

int ForcePlayerOf(const GameObject* character) {
    // Only party slots 0 and 1 are players; other slots give -1, the same as no character.
    return character && (character->partySlot == 0 || character->partySlot == 1) ? character->partySlot : -1;
}

void ForcePlaySound(const ForceObject* object, int slot) {
    if (object->sounds[slot] != -1) PlaySfxAt(object->sounds[slot], &object->centre.x);
}

void ForceUsedStep(ForceObject* object, int effects) {
    ForceAnimToEnd(object->anim);
    if (ForceIsMover(object->type)) {
        const ForceArena* arena = ForceWorldOf(object) ? ForceWorldOf(object)->forceArena : nullptr;
        // A mover's full offset is its group's stack height; without a group it is 0, which leaves
        // the mover at its start. The offset must be set before ForcePlace, which reads it: a
        // start of 2 and a stack of 3 along the axis put the object at 5.
        const float full = arena && object->group >= 0 ? arena->groups[object->group].stackHeight : 0.0f;
        ForceAxis(object->offset, object->axis) = full;
        ForcePlace(object);
    }
    object->flags = static_cast<uint16_t>((object->flags | FOF_DONE) & ~FOF_IN_USE);
    if (effects) ForceEffectStep(ForceWorldOf(object), object);
}

// The flags are left alone. Clearing active matters to the group, since GroupIdleTest counts only
// inactive movers as still.
void ForceMemberStep(ForceObject* object) {
    ForceAnimToEnd(object->anim);
    object->active = 0;
}

// The object's instance is hidden and its decal, when it has one, takes its place. Zero effects
// gives the finished state at once, with no effect or completion step.
void ForceObjectFinish(ForceObject* object, int effects, int player) {
    if (!object) return;
    ForceInstanceShow(object->instance, false);
    if (object->decal.scene) {
        ForceInstanceShow(ZeSpecialGetInstance(&object->decal), true);
        // With effects the decal starts at scale 0 and ForceObjectsUpdate grows breakables' decals
        // over the next 0.1 seconds, which needs the grown bit clear. Without effects it is full
        // size immediately and the bit keeps the update from touching it.
        if (effects) {
            object->decalFade = 0.1f;
            object->flags &= ~FOF_DECAL_GROWN;
        } else {
            object->decalFade = 0.0f;
            object->flags |= FOF_DECAL_GROWN;
        }
        ForceGrowDecal(object, object->decalFade);
    }
    // The flags change before the steps below, so the level's completion callback sees an object
    // that is already done.
    object->flags = static_cast<uint16_t>((object->flags | FOF_DONE) & ~FOF_IN_USE);
    if (effects) {
        ForceEffectStep(ForceWorldOf(object), object);
        ForceCompletionStep(object, player);
    }
}

void ForceEffectStep(struct WorldInfo* world, ForceObject* object) {
    BlowUp* blowUp = ForceBlowUpOf(world, object);
    if (!blowUp) return;
    BlowUpTarget* targets = BlowUpTargets(blowUp);
    for (int t = 0; t < blowUp->targetCount; ++t) {
        // Off is handled before on, so a target carrying both flags ends up shown.
        if (targets[t].flags & BLOWUP_TARGET_OFF) SwitchTarget(targets[t], false);
        if (targets[t].flags & BLOWUP_TARGET_ON) SwitchTarget(targets[t], true);
    }
    if (blowUp->sound != -1) PlaySfxAt(blowUp->sound, &object->centre.x);
    if (blowUp->debrisType != -1) PartDebrisSpawn(blowUp->debrisType, &object->centre, 1);
    // The part effect is a PART type of the level's file: one part of it at the centre.
    if (blowUp->partEffect != -1) PartTypeSpawnAt(blowUp->partEffect, &object->centre);
}

// The targets that ForceEffectStep switches also serve as the conditions here. ForceObjectHit asks
// this first and ignores the hit entirely while the answer is false. Special targets set no
// condition.
bool ForceBlowUpReady(struct WorldInfo* world, const ForceObject* object) {
    const BlowUp* blowUp = ForceBlowUpOf(world, object);
    if (!blowUp) return true;
    const BlowUpTarget* targets = BlowUpTargets(blowUp);
    for (int t = 0; t < blowUp->targetCount; ++t) {
        const BlowUpTarget& target = targets[t];
        if (target.kind == BLOWUP_TARGET_LEVEL_OBJECT) {
            const LevelObject* prerequisite = target.levelObject;
            // A door must be finished and a gadget must have a nonzero state. A null level object,
            // or one of another kind, counts as not open and holds the blow-up back.
            const bool open =
                prerequisite && ((prerequisite->kind == LEVEL_OBJECT_DOOR && (prerequisite->flags & LOF_FINISHED)) ||
                                 (prerequisite->kind == LEVEL_OBJECT_GADGET && prerequisite->state));
            if (!open) return false;
        } else if (target.kind == BLOWUP_TARGET_FORCE_OBJECT) {
            if (!target.forceObject || !(target.forceObject->flags & FOF_DONE)) return false;
        }
    }
    return true;
}

void ForceCompletionStep(ForceObject* object, int player) {
    // The note is made even when the level has set no callback.
    ZeFlowNote("ForceObjectCompleted", player);
    if (ForceLevel.completion) ForceLevel.completion(object, player);
}

// --- The effects burst ---

void ForceObjectEffects(const ForceEffect* effect, const ZeVec3* position, const GameObject* character) {
    if (!effect || !position) return;
    for (int32_t sound : effect->sounds)
        if (sound != -1) PlaySfxAt(sound, &position->x);
    // The parts spread over the character's bounds, else at the position.
    ZeVec3 corner = *position, size{0.0f, 0.0f, 0.0f};
    // Spreading needs a character to supply the bounds; without one, every part spawns exactly at
    // the position.
    const float spread = effect->spread > 0.0f && character ? effect->spread : 0.0f;
    if (spread > 0.0f) {
        size = {2.0f * character->radius, character->height, 2.0f * character->radius};
        // The box is centred on the character's position on all three axes, so the corner lies
        // half the height below it.
        corner = {character->pos.x - character->radius, character->pos.y - 0.5f * character->height,
                  character->pos.z - character->radius};
    }
    // Spread sets how much of the extent is used, centred in the box. With extent 2 and spread
    // 0.5, a draw of 0 gives 0.5 and a draw of 65535 gives 1.5; with spread 1 the range is the
    // full 0 to 2.
    auto offset = [&](float extent) {
        return static_cast<float>(GameRand()) / 65535.0f * extent * spread + extent * (1.0f - spread) * 0.5f;
    };
    // The count is capped at the size of the parts array, and a negative count spawns nothing.
    const int parts = effect->partCount < FORCE_EFFECT_PARTS ? effect->partCount : int(FORCE_EFFECT_PARTS);
    for (int p = 0; p < parts; ++p) {
        ZeMtx rotation;
        ZeMtxIdentity(&rotation);
        MatrixRotateOrdered(&rotation, 0, GameRand(), GameRand(), GameRand());
        const ZeVec3 at = spread > 0.0f
                              ? ZeVec3{corner.x + offset(size.x), corner.y + offset(size.y), corner.z + offset(size.z)}
                              : *position;
        EffectParticleSpawn(effect->parts[p].flag ? 1169 : 144, &at, &rotation, 0.075f, effect->lifetime);
    }
}

// --- The characters' use ---

int ForceObjectTest(const GameObject* character, const ForceObject* object) {
    if (!object || !ForceVisible(object) || (object->flags & (FOF_DISABLED | FOF_USED_UP))) return 0;
    // The current holder still passes, so an object in use stays valid for the character using it.
    if (object->holder && object->holder != character) return 0;
    if (object->group >= 0) {
        const struct WorldInfo* world = ForceWorldOf(object);
        const ForceGroup& group = world->forceArena->groups[object->group];
        const CharacterControl* control = character ? character->controlPtr : nullptr;
        // While a group moves for one character, all its objects are refused to others. A moving
        // group with no holder, such as one sliding back by itself, blocks nobody.
        if (group.state == FORCE_GROUP_MOVING && group.holder && group.holder != control) return 0;
    }
    return 1;
}

namespace {

// Whether the object counts for the character: it passes the test, is throwable when that is asked, and
// lies within its reach of the character when that is asked (distanceSquared out).
bool Offered(const GameObject* character, const ForceObject& object, int throwable, int inRange,
             float* distanceSquared) {
    if (!ForceObjectTest(character, &object)) return false;
    if (throwable && object.type != FORCE_PLAIN && object.type != FORCE_BREAKABLE_HELD) return false;
    // Without a character there is nothing to measure from, so range is ignored and the distance
    // keeps the caller's value.
    if (!character) return true;
    const float dx = object.centre.x - character->pos.x, dy = object.centre.y - character->pos.y,
                dz = object.centre.z - character->pos.z;
    *distanceSquared = dx * dx + dy * dy + dz * dz;
    // Both sides are squared, which spares a square root; an object exactly at its reach still
    // counts.
    return !inRange || *distanceSquared <= object.reachSquared;
}

}  // namespace

// With no character, held objects are left out and the range request has no effect. A world
// without force gives 0.
int ForceObjectCount(struct WorldInfo* world, const GameObject* character, int throwable, int inRange) {
    const ForceArena* arena = ForceArenaOf(world);
    int count = 0;
    for (int i = 0; arena && i < arena->count; ++i) {
        float distance = 0.0f;
        if (Offered(character, arena->objects[i], throwable, inRange, &distance)) ++count;
    }
    return count;
}

// Picking only chooses: it sets no holder or flag. Throwable is not asked for, but the object must
// be in reach.
ForceObject* ForceObjectPick(GameObject* character) {
    ForceArena* arena = character ? ForceArenaOf(WorldInfo) : nullptr;
    ForceObject* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (int i = 0; arena && i < arena->count; ++i) {
        float distance = 0.0f;
        if (!Offered(character, arena->objects[i], 0, 1, &distance)) continue;
        // The strict comparison keeps the earlier object in the arena when two are equally near.
        if (!nearest || distance < nearestDistance) {
            nearest = &arena->objects[i];
            nearestDistance = distance;
        }
    }
    return nearest;
}

// Unlike ForceObjectRelease, this lets go of the object without using it up, so it can be worked
// again.
void CharacterActionCancel(GameObject* character, int) {
    if (!character || !character->controlPtr) return;
    CharacterControl& control = *character->controlPtr;
    // Actions outside this range are left running, and nothing at all is released for them.
    if (control.action < ACTION_FIRST_SPECIAL || control.action > 40) return;
    if (control.action == ACTION_FORCE && control.forceObject) {
        if (character->stateFlags & GOS_PLAYER) CameraBlendStart(GameCamera, 1.0f, 0.0f);
        ForceObject* held = control.forceObject;
        GroupClearHeld(held);
        // Only links to this character are cut; a cluster member held by someone else keeps its
        // holder.
        if (held->cluster) {
            for (int m = 0; m < held->cluster->count; ++m)
                if (held->cluster->members[m]->holder == character) held->cluster->members[m]->holder = nullptr;
        } else if (held->holder == character) {
            held->holder = nullptr;
        }
    }
    // The held character's action is ended too, so it does not stay in its half of the hold once
    // this one is reset.
    if (control.action == ACTION_HOLD_END && control.heldObject && control.heldObject->controlPtr)
        control.heldObject->controlPtr->action = ACTION_NONE;
    CharacterActionReset(character);
    ForceFreezeRelease(character);
    control.forceLock = 0;
}

void ForceObjectRelease(ForceObject* object) {
    if (!object) return;
    // A one-entry array lets a lone object go through the same loop as a cluster.
    ForceObject* single[1] = {object};
    ForceObject** members = object->cluster ? object->cluster->members : single;
    const int count = object->cluster ? object->cluster->count : 1;
    for (int m = 0; m < count; ++m) {
        ForceObject* member = members[m];
        // Used up makes ForceObjectTest refuse the member from now on and ForceObjectStep return
        // at once.
        member->flags = static_cast<uint16_t>((member->flags & ~FOF_IN_USE) | FOF_USED_UP);
        // The link runs both ways, so the character's pointer to the object and the member's
        // pointer to its holder are both cleared; leaving either would keep one side tied to a
        // finished use.
        if (GameObject* holder = member->holder) {
            if (holder->controlPtr) holder->controlPtr->forceObject = nullptr;
            CharacterActionReset(holder);
            member->holder = nullptr;
        }
    }
}
