// The force objects' frame: decals and vanished partners, worked objects, clusters, returns to rest,
// movers sliding onto and off their group's stack, sounds, and the boxes and centres the characters
// read; and the hits of weapons (see force.h).
#include <cstring>

#include "actors/control.h"
#include "actors/gameobject_record.h"
#include "engine/render/zegeom.h"
#include "frontend/audio/audio.h"
#include "game/camera/gamecamera.h"
#include "game/objects/forcesteps.h"
#include "game/world/gameflow.h"

// Content: the sound the character of id 113 plays when a strike lands on a force object.
const char* const ForceGuardImpactSound = "GuardImpact";

namespace {

constexpr int kGuardImpactCharacter = 113;

ForceGroup* GroupOf(ForceArena* arena, const ForceObject* object) {
    return arena && object->group >= 0 ? &arena->groups[object->group] : nullptr;
}

// The group rests once every mover of its order table is still.
void GroupIdleTest(ForceArena* arena, int g) {
    int still = 0;
    for (int i = 0; i < arena->groupOrderCount[g]; ++i) {
        const int16_t index = arena->groupOrder[g][i];
        if (index >= 0 && index < arena->count && !arena->objects[index].active) ++still;
    }
    if (still == arena->groups[g].limit) arena->groups[g].state = FORCE_GROUP_IDLE;
}

float Eased(float scale, float target) { return ForceEase(scale, target, FrameTime * FORCE_EASE_RATE); }

// The shadow plays as the object does; it is placed with the object (ForcePlace).
void ShadowFollows(ForceObject* object) {
    if (object->shadowAnim)
        ForceAnimPlay(object->shadowAnim,
                      object->anim->speed * ((object->anim->flags & FORCE_ANIM_BACKWARD) ? -1.0f : 1.0f));
}

void SpeedFromScale(ForceObject* object) {
    ForceAnimSetSpeed(object->anim, object->anim->baseSpeed * object->speedScale);
    ShadowFollows(object);
}

// An idle object's movement while its animation plays: toward the target scale, a mover at k x L.
void Movement(ForceArena* arena, ForceObject* object, float stack, float target) {
    if (ForceIsMover(object->type)) {
        object->active = 1;
        if (ForceGroup* group = GroupOf(arena, object)) group->state = FORCE_GROUP_MOVING;
        ForceAxis(object->offset, object->axis) = ForceAnimProgress(object->anim) * stack;
    } else {
        object->offset = {0.0f, 0.0f, 0.0f};
    }
    object->speedScale = Eased(object->speedScale, target);
    SpeedFromScale(object);
    ForcePlace(object);
}

// The work step of an animated object: forward, the scale easing to +1.0; at the last frame it
// completes (and may return again after its return time).
void WorkStep(ForceObject* object) {
    ZeGScnInstAnim* anim = object->anim;
    if (object->flags & FOF_COMPLETED) return;
    if (anim->time >= ForceAnimFrames(anim)) {
        ForceAnimStop(anim);
        object->flags = static_cast<uint16_t>((object->flags | FOF_COMPLETED) & ~(FOF_HELD | FOF_WORK));
        object->returnCountdown = ForceReturnTime(object);
        ForcePlaySound(object, FORCE_SFX_COMPLETE);
        if (!(ForceFlagsB(object) & FORCE_B_NO_EFFECTS)) {
            ForceEffectStep(ForceWorldOf(object), object);
            ForceCompletionStep(object, -1);
        }
        return;
    }
    object->speedScale = Eased(object->speedScale, 1.0f);
    anim->flags |= FORCE_ANIM_RUNNING;
    SpeedFromScale(object);
    object->flags &= ~FOF_RETURN_SOUND_PLAYED;
}

// A cluster's work step, once a frame: every animated member works.
void ClusterWorkStep(ForceObject* object) {
    struct WorldInfo* world = ForceWorldOf(object);
    ForceArena* arena = world ? world->forceArena : nullptr;
    ForceCluster* cluster = object->cluster;
    if (!arena || !cluster) return;
    const int index = static_cast<int>(cluster - arena->clusters);
    if (arena->clusterWorked[index]) return;
    arena->clusterWorked[index] = 1;
    for (int m = 0; m < cluster->count; ++m)
        if (cluster->members[m]->anim) WorkStep(cluster->members[m]);
}

// The mover step run backward, for objects that rest at the end of their animation: toward the first
// frame at the scale -1.0, L its own stack offset.
void BackwardMoverStep(ForceObject* object, float* axisOffset) {
    ForceArena* arena = ForceWorldOf(object) ? ForceWorldOf(object)->forceArena : nullptr;
    ForceGroup* group = GroupOf(arena, object);
    ZeGScnInstAnim* anim = object->anim;
    if (!ForceAnimPlaying(anim) && anim->time <= 1.0f) {
        if (!(object->flags & FOF_COMPLETED)) {
            // Back at its first frame: the work is done (as the work steps, the work bits go).
            object->flags = static_cast<uint16_t>((object->flags | FOF_COMPLETED) & ~FOF_WORK);
            object->active = 0;
            if (group) group->state = FORCE_GROUP_IDLE;
        }
        object->flags &= ~FOF_HELD;
        return;
    }
    if (object->flags & FOF_COMPLETED) return;
    anim->flags |= FORCE_ANIM_RUNNING;
    object->active = 1;
    object->speedScale = Eased(object->speedScale, -1.0f);
    *axisOffset = ForceAnimProgress(anim) * object->stackOffset;
    SpeedFromScale(object);
    ForcePlace(object);
    object->flags &= ~FOF_RETURN_SOUND_PLAYED;
    if (group) group->state = FORCE_GROUP_MOVING;
}

void BreakableHeldStep(ForceObject* object) {
    GameObject* holder = object->holder;
    if (!holder || !holder->controlPtr) return;
    float& timer = holder->controlPtr->objectHoldTimer;
    timer -= FrameTime;
    if (timer <= 0.0f) ForceObjectFinish(object, 1, ForcePlayerOf(holder));
}

// The steps the frame runs that no level gives work.
void PerObjectStep(ForceObject*) {}

// The offset keeps only its axis component.
void KeepAxisOnly(ForceObject* object) {
    const float axisOffset = ForceAxis(object->offset, object->axis);
    object->offset = {0.0f, 0.0f, 0.0f};
    ForceAxis(object->offset, object->axis) = axisOffset;
}

// A hit's delay runs out: the object is placed and let go. True when no delay was running.
bool DelayStep(ForceObject* object) {
    if (object->delay <= 0.0f) {
        object->delay = 0.0f;
        return true;
    }
    object->delay -= FrameTime;
    if (object->delay <= 0.0f) {
        ForcePlace(object);
        object->flags &= ~FOF_HELD;
    }
    return false;
}
void TailStep(int, ForceObject*, uint8_t*) {}
void TerrainLinkStep(const ZeSpecial*, int) {}

// The update's idle step: an object that is neither held nor completed returns to rest, or, resting at
// the end of its animation (0x80), goes there.
void IdleStep(ForceArena* arena, ForceObject* object) {
    ZeGScnInstAnim* anim = object->anim;
    const bool playing = ForceAnimPlaying(anim);
    ForceGroup* group = GroupOf(arena, object);
    const bool mover = ForceIsMover(object->type);
    if (object->flags & FOF_RESTS_AT_END) {
        if (!playing && anim->time <= 1.0f) {
            ForceAnimPlay(anim, anim->baseSpeed);
            object->flags &= ~FOF_COMPLETED;
            if (mover) object->speedScale = 1.0f;
        } else if (playing) {
            Movement(arena, object, object->stackOffset, 1.0f);
            ForcePlaySound(object, FORCE_SFX_PROCESS);
        } else {
            object->flags |= FOF_COMPLETED;
            ForceAnimStop(anim);
            if (mover) {
                if (group) group->state = FORCE_GROUP_IDLE;
                object->active = 0;
            }
            if (!(object->flags & FOF_REST_SOUND_PLAYED)) {
                object->flags |= FOF_REST_SOUND_PLAYED;
                if (object->sounds[FORCE_SFX_RETURN] != -1) ForcePlaySound(object, FORCE_SFX_COMPLETE);
            }
        }
        return;
    }
    if (!playing && anim->time > 1.0f) {
        ForceAnimPlay(anim, -anim->baseSpeed);
        object->flags &= ~FOF_COMPLETED;
        object->speedScale = -1.0f;  // the scale of the speed just set, for every force object, not movers only
    } else if (playing) {
        // A member of the stack slides back from the height it landed at (the group's height counts the
        // member itself); one that never landed from the group's height, as it went.
        const float stack = object->stackPosition >= 0 ? object->stackOffset : group ? group->stackHeight : 0.0f;
        Movement(arena, object, stack, -1.0f);
    } else {
        if (!(object->flags & FOF_RETURN_SOUND_PLAYED)) {
            object->flags |= FOF_RETURN_SOUND_PLAYED;
            ForcePlaySound(object, FORCE_SFX_RETURN);
        }
        if (mover) {
            ForceAxis(object->offset, object->axis) = 0.0f;  // at rest at its start (k = 0)
            ForcePlace(object);
            if (group && object->stackPosition == group->memberCount - 1)
                ForceGroupRemove(object, arena->groups, object->group, object->type);
            object->flags &= ~FOF_COMPLETED;
            object->stackOffset = 0.0f;
            object->active = 0;
            object->stackPosition = -1;
            if (group) GroupIdleTest(arena, object->group);
        }
    }
}

void BoxRefresh(ForceArena* arena, ForceObject* object) {
    const ZeVec3 at = ForceAnimatedPosition(object);
    const ZeGobj* shape = object->sceneObject;
    const ZeVec3 centreOffset = shape ? shape->centre : ZeVec3{0.0f, 0.0f, 0.0f};
    const float radius = shape ? (shape->centreRadius > 0.0f ? shape->centreRadius : shape->radius) : 0.0f;
    object->boxPoint = {at.x + centreOffset.x, at.y + centreOffset.y, at.z + centreOffset.z};
    object->boxMin = {object->boxPoint.x - radius, object->boxPoint.y - radius, object->boxPoint.z - radius};
    object->boxMax = {object->boxPoint.x + radius, object->boxPoint.y + radius, object->boxPoint.z + radius};
    if (shape)
        object->centre = {(shape->boxMin.x + shape->boxMax.x) * 0.5f + at.x,
                          (shape->boxMin.y + shape->boxMax.y) * 0.5f + at.y,
                          (shape->boxMin.z + shape->boxMax.z) * 0.5f + at.z};
    else
        object->centre = at;
    if (ForceCluster* cluster = object->cluster) {
        const int c = static_cast<int>(cluster - arena->clusters);
        arena->clusterSum[c].x += object->centre.x;
        arena->clusterSum[c].y += object->centre.y;
        arena->clusterSum[c].z += object->centre.z;
        if (++arena->clusterTally[c] == cluster->count) {
            const float n = static_cast<float>(cluster->count);
            cluster->centre = {arena->clusterSum[c].x / n, arena->clusterSum[c].y / n, arena->clusterSum[c].z / n};
        }
    }
}

// A cluster member returns: its effects, flags 0x101 lost, playing backward from the scale 0.
void MemberReturns(struct WorldInfo* world, ForceObject* member) {
    ForceEffectStep(world, member);
    member->flags &= ~FOF_DONE;
    member->returnCountdown = ForceReturnTime(member);
    if (member->anim) ForceAnimPlay(member->anim, -member->anim->baseSpeed);
    member->speedScale = 0.0f;
}

int CharacterIdOf(const GameObject* character) {
    const int player = ForcePlayerOf(character);
    if (player >= 0 && CharacterIdWords[player] != -1) return CharacterIdWords[player];
    return character ? character->typeNumber : -1;
}

void Rumble(const GameObject* character, float strength) {
    if (character && character->controlPtr && character->controlPtr->pad)
        PadRumble(character->controlPtr->pad->device, strength);
}

// A hit that works the object: a type-0 object is used up; one that finishes when struck finishes.
void HitWorks(ForceObject* object, uint16_t bit) {
    if (object->type == FORCE_PLAIN) object->flags |= FOF_USED_UP;
    object->flags |= bit;
    if (ForceFlagsB(object) & FORCE_B_FINISH_ON_STRIKE) {
        object->flags |= FOF_IN_USE | FOF_FINISH_ON_STRIKE | FOF_HELD;
        ForceObjectStep(object);
    }
}

}  // namespace

const char* ForceHitSound(const GameObject* character) {
    return character && CharacterIdOf(character) == kGuardImpactCharacter ? ForceGuardImpactSound : "SaberSmack01";
}

// --- The frame ---

void ForceObjectsUpdate(struct WorldInfo* world) {
    ForceArena* arena = ForceArenaOf(world);
    // Marks are set only through objects, and the build clears them when it empties the list, so a level
    // without force objects has nothing to clear or step.
    if (!arena || arena->count <= 0) return;
    ForceFrameMarksClear(arena);
    for (int i = 0; i < arena->count; ++i) {
        ForceObject* object = &arena->objects[i];
        if (object->flags & FOF_DISABLED) continue;
        const bool breakable = object->type == FORCE_BREAKABLE || object->type == FORCE_BREAKABLE_HELD;
        // A breakable's decal grows; a vanished partnered object comes back.
        if (breakable && object->decal.scene && !(object->flags & FOF_DECAL_GROWN) && !ForceVisible(object)) {
            if (object->decalFade > 0.0f) object->decalFade -= FrameTime;
            ForceGrowDecal(object, object->decalFade);
            if (object->decalFade <= 0.0f) object->flags |= FOF_DECAL_GROWN;
        }
        if (object->type == FORCE_PARTNERED && !ForceVisible(object) && ForceReturnTime(object) > 0.0f) {
            object->returnCountdown -= FrameTime;
            if (object->returnCountdown <= 0.0f) {
                ForceInstanceShow(object->instance, true);
                ForceInstanceShow(ZeSpecialGetInstance(&object->partner), false);
                object->flags &= ~(FOF_USED_UP | FOF_WORKED_LIGHT | FOF_WORKED);
            }
        }
        // Used up, nothing more; the terrain link and the players' force times.
        if (object->flags & FOF_USED_UP) continue;
        if (object->terrainLink != -1 && ForceVisible(object) && ForceAnimPlaying(object->anim) &&
            !(ForceFlagsB(object) & FORCE_B_NO_TERRAIN_LINK))
            TerrainLinkStep(&object->special, object->terrainLink);
        for (int player = 0; player < 2; ++player) {
            const GameObject* character = PlayerSlots[player];
            if (character && character->controlPtr && character->controlPtr->attention && object->listIndex >= 0)
                character->controlPtr->attention[object->listIndex] += FrameTime;
        }
        // Worked objects step; a hit's delay runs out.
        KeepAxisOnly(object);
        if (object->flags & (FOF_WORKED | FOF_WORKED_LIGHT)) ForceObjectStep(object);
        DelayStep(object);
        // Clusters, held breakables, and the rest by their state.
        if (object->type == FORCE_CLUSTER_MEMBER) {
            const int c = object->cluster ? static_cast<int>(object->cluster - arena->clusters) : -1;
            if (c < 0 || !arena->clusterHandled[c]) ForceClusterStep(world, object);
        } else if (object->type == FORCE_BREAKABLE_HELD) {
            if (object->flags & FOF_HELD) BreakableHeldStep(object);
        } else {
            ZeGScnInstAnim* anim = object->anim;
            if (anim && object->instance)
                object->instance->flags = ForceAnimPlaying(anim) ? object->instance->flags | ZE_GSCN_INST_ENABLE_B
                                                                 : object->instance->flags & ~ZE_GSCN_INST_ENABLE_B;
            if ((object->flags & FOF_COMPLETED) && (object->flags & FOF_HELD))
                object->flags &= ~(FOF_COMPLETED | FOF_HELD);
            if (object->type == FORCE_RETURNING && (object->flags & FOF_COMPLETED) && object->returnCountdown >= 0.0f) {
                object->returnCountdown -= FrameTime;
                if (object->returnCountdown <= 0.0f && anim) {
                    object->flags &= ~FOF_COMPLETED;
                    ForceAnimPlay(anim, -anim->baseSpeed);
                    object->speedScale = -1.0f;  // the scale of the speed just set
                }
            }
            if (!(object->flags & (FOF_COMPLETED | FOF_HELD)) && anim) IdleStep(arena, object);
            if (object->type != FORCE_PLAIN && object->type != FORCE_NO_STEP && !ForceIsMover(object->type))
                PerObjectStep(object);
        }
        // The box, the centre and the cluster's centre; the tail step.
        BoxRefresh(arena, object);
        TailStep(i, object, arena->marks);
    }
}

void ForceClusterStep(struct WorldInfo* world, ForceObject* object) {
    ForceArena* arena = ForceArenaOf(world);
    if (!arena || !object || !ForceVisible(object)) return;
    ForceCluster* cluster = object->cluster;
    const uint8_t flagsC = ForceFlagsC(object);
    const bool idleRule = flagsC & (FORCE_C_CLUSTER_IDLE | FORCE_C_CLUSTER_ONCE);
    if (cluster && idleRule) arena->clusterHandled[cluster - arena->clusters] = 1;
    if (!object->anim || !cluster || cluster->count == 0) return;
    ForceObject** members = cluster->members;
    const int count = cluster->count;
    if (object->flags & FOF_COMPLETED) {
        if (GameObject* holder = object->holder) {
            const CharacterControl* control = holder->controlPtr;
            if (control && ((control->pad && (control->pad->held & PAD_SPECIAL)) || control->action == ACTION_FORCE))
                return;
        } else if (object->flags & FOF_HELD) {
            object->flags &= ~(FOF_COMPLETED | FOF_HELD);
        }
        if (!(object->flags & FOF_HELD)) PerObjectStep(object);
        bool allDue = true;
        if (ForceReturnTime(object) > 0.0f) {
            for (int m = 0; m < count; ++m) {
                members[m]->returnCountdown -= FrameTime;
                if (members[m]->returnCountdown > 0.0f) allDue = false;
            }
        }
        if (allDue)
            for (int m = 0; m < count; ++m) MemberReturns(world, members[m]);
        return;
    }
    if (!idleRule || (object->flags & (FOF_COMPLETED | FOF_HELD))) return;
    ZeGScnInstAnim* anim = object->anim;
    if (!ForceAnimPlaying(anim) && anim->time > 1.0f && !object->holder) {
        for (int m = 0; m < count; ++m) {
            ForceObject* member = members[m];
            if (!member->anim) continue;
            member->flags &= ~FOF_COMPLETED;
            ForceAnimPlay(member->anim, -member->anim->baseSpeed);
            member->speedScale = -1.0f;
        }
    } else if (!ForceAnimPlaying(anim)) {
        if (!(object->flags & FOF_RETURN_SOUND_PLAYED) && anim->time <= 1.0f) {
            object->flags |= FOF_RETURN_SOUND_PLAYED;
            ForcePlaySound(object, FORCE_SFX_RETURN);
            const int index = static_cast<int>(object - arena->objects);
            arena->moduleWords[0][index] = arena->moduleWords[1][index] = 0;
        }
        int shown = 0, pastStart = 0;
        for (int m = 0; m < count; ++m) {
            if (ForceVisible(members[m])) ++shown;
            if (members[m]->anim && members[m]->anim->time > 1.0f) ++pastStart;
        }
        if (shown == pastStart && shown != 0) {
            const bool firstHeld = members[0]->flags & FOF_HELD;
            for (int m = 0; m < count; ++m) {
                ForceObject* member = members[m];
                if (firstHeld) member->flags &= ~(FOF_COMPLETED | FOF_HELD);
                if (!member->anim) continue;
                if (!firstHeld) {
                    ForceAnimPlay(member->anim, -member->anim->baseSpeed);
                } else if (member->anim->time >= ForceAnimFrames(member->anim)) {
                    ForceEffectStep(world, member);
                    ForceAnimSetSpeed(member->anim, -member->anim->baseSpeed);
                } else {
                    continue;
                }
                member->speedScale = 0.0f;
            }
        }
    } else {
        // Playing: each member eases back toward its start once per call.
        const bool marked = ForceLevel.markedObject == object && world->levelNumber == 57;
        for (int m = 0; m < count; ++m) {
            ForceObject* member = members[m];
            const int index = static_cast<int>(member - arena->objects);
            if (!member->anim || (arena->marks[index] & 0x2)) continue;
            ZeGScnInst* instance = member->instance;
            const bool memberPlaying = ForceAnimPlaying(member->anim);
            if (instance)
                instance->flags =
                    memberPlaying ? instance->flags | ZE_GSCN_INST_ENABLE_B : instance->flags & ~ZE_GSCN_INST_ENABLE_B;
            if (!(member->flags & (FOF_COMPLETED | FOF_HELD)) && memberPlaying) {
                member->speedScale = marked ? -1.0f : Eased(member->speedScale, -1.0f);
                ForceAnimSetSpeed(member->anim, member->anim->baseSpeed * member->speedScale);
                arena->marks[index] |= 0x2;
            }
        }
    }
}

void ForceObjectStep(ForceObject* object) {
    if (!object || (object->flags & FOF_USED_UP)) return;
    KeepAxisOnly(object);
    GameObject* holder = object->holder;
    const bool mover = ForceIsMover(object->type);
    if (object->flags & FOF_PARTNER) {
        if (ForceVisible(object)) {
            ForceInstanceShow(object->instance, false);
            ForceInstanceShow(ZeSpecialGetInstance(&object->partner), true);
            object->returnCountdown = ForceReturnTime(object);
            ForceCompletionStep(object, -1);
            if (holder) Rumble(holder, 0.1f);
            object->flags = static_cast<uint16_t>((object->flags & ~FOF_IN_USE) | FOF_USED_UP);
            ForcePlaySound(object, FORCE_SFX_COMPLETE);
        }
    } else if (object->type == FORCE_BREAKABLE || (object->flags & FOF_FINISH_ON_STRIKE)) {
        ForceObjectFinish(object, 1, ForcePlayerOf(holder));
    } else if (object->anim) {
        if (object->type == FORCE_ANIMATED || object->type == FORCE_RETURNING) {
            WorkStep(object);
        } else if (object->type == FORCE_CLUSTER_MEMBER) {
            ClusterWorkStep(object);
        } else if (mover) {
            ForceArena* arena = ForceWorldOf(object) ? ForceWorldOf(object)->forceArena : nullptr;
            ForceGroup* group = GroupOf(arena, object);
            CharacterControl* control = holder ? holder->controlPtr : nullptr;
            bool steps = true;
            if (group) {
                if (group->state != FORCE_GROUP_MOVING) {
                    group->state = FORCE_GROUP_MOVING;
                    group->holder = control;
                } else if (group->holder != control) {
                    steps = false;  // the group moves for another character
                }
            }
            float& offset = ForceAxis(object->offset, object->axis);
            if (steps && (object->flags & FOF_RESTS_AT_END))
                BackwardMoverStep(object, &offset);
            else if (steps)
                ForceObjectMoverStep(object, &offset);
        }
    }
    if (object->flags & FOF_USED_UP) return;
    if (holder && holder->controlPtr && holder->controlPtr->objectHoldTimer <= 0.0f)
        holder->controlPtr->objectHoldTimer = ForceHoldTime(object);
    if (mover && (ForceAnimPlaying(object->anim) || (object->flags & FOF_COMPLETED))) {
        ForcePlace(object);
        return;
    }
    if (!(object->flags & FOF_HELD)) return;
    if (object->flags & FOF_WORK) {
        if (DelayStep(object)) PerObjectStep(object);
    } else if (object->type == FORCE_PLAIN && holder && holder->controlPtr) {
        float& timer = holder->controlPtr->objectHoldTimer;  // the plain hold step: the holder's timer alone
        timer -= FrameTime;
        if (timer <= 0.0f) {
            ForceCompletionStep(object, -1);
            ForceEffectStep(ForceWorldOf(object), object);
            ForcePlaySound(object, FORCE_SFX_COMPLETE);
            object->flags |= FOF_USED_UP;
        }
    }
}

void ForceObjectMoverStep(ForceObject* object, float* axisOffset) {
    if (!object || !object->anim || !axisOffset) return;
    ForceArena* arena = ForceWorldOf(object) ? ForceWorldOf(object)->forceArena : nullptr;
    ForceGroup* group = GroupOf(arena, object);
    ZeGScnInstAnim* anim = object->anim;
    const float stack = (object->flags & FOF_RESTS_AT_END) ? object->stackOffset : group ? group->stackHeight : 0.0f;
    if (!ForceAnimPlaying(anim) && anim->time > 1.0f) {
        if (!(object->flags & FOF_COMPLETED)) {
            // Landed: at the top of the stack (k = 1), it joins it and completes.
            if (ForceIsMover(object->type)) *axisOffset = stack;
            if (group) ForceGroupAdd(object, arena->groups, object->group, object->type);
            // As the work steps, the work bits go: a mover left worked would take its group every frame.
            object->flags = static_cast<uint16_t>((object->flags | FOF_COMPLETED) & ~FOF_WORK);
            if (!(ForceFlagsB(object) & FORCE_B_NO_EFFECTS)) {
                ForceEffectStep(ForceWorldOf(object), object);
                ForceCompletionStep(object, -1);
                ForcePlaySound(object, FORCE_SFX_COMPLETE);
            }
            object->active = 0;
            if (group) {
                GroupIdleTest(arena, object->group);
                group->holder = nullptr;
            }
        }
        object->flags &= ~FOF_HELD;
        return;
    }
    if (object->flags & FOF_COMPLETED) return;
    anim->flags |= FORCE_ANIM_RUNNING;
    object->active = 1;  // the group rests only once every mover is still
    object->speedScale = Eased(object->speedScale, 1.0f);
    *axisOffset = ForceIsMover(object->type) ? ForceAnimProgress(anim) * stack : 0.0f;
    SpeedFromScale(object);
    if (object->shadow.scene && object->type != FORCE_MOVER_UP && object->type != FORCE_MOVER_DOWN)
        ForceObjectOffsetPosition(object->shadowInstance, object->shadowAnim, &object->shadowStart, *axisOffset,
                                  object->type);
    object->flags &= ~FOF_RETURN_SOUND_PLAYED;
    if (group) group->state = FORCE_GROUP_MOVING;
}

// --- Hits ---

void ForceObjectHit(GameObject* character, ForceObject* object, int heavy, const ForceAttack* attack, int mode) {
    if (!object) return;
    const uint8_t flagsB = ForceFlagsB(object), flagsC = ForceFlagsC(object);
    if (object->type != FORCE_BREAKABLE && !(flagsB & FORCE_B_FINISH_ON_STRIKE) &&
        !(flagsC & (FORCE_C_LIGHT_HIT | FORCE_C_HEAVY_HIT)))
        return;
    if (!ForceBlowUpReady(ForceWorldOf(object), object)) return;  // nothing at all until it may go off
    object->flags |= FOF_HELD;
    object->delay = ForceHoldTime(object);
    PlaySfxByName(ForceHitSound(character), &object->boxPoint.x);
    bool worked = true;
    if (mode == 2) {
        HitWorks(object, FOF_WORKED);
        Rumble(character, 0.7f);
        ForceCompletionStep(object, -1);
    } else if (heavy && (flagsC & FORCE_C_HEAVY_HIT)) {
        HitWorks(object, FOF_WORKED);
        const GameObject* attacker = attack ? attack->attacker : nullptr;
        const bool player = attacker && (attacker->stateFlags & GOS_PLAYER);
        if (player) Rumble(attacker, attack->soft == 1 ? 0.4f : 0.7f);
        ForceCompletionStep(object, player ? ForcePlayerOf(attacker) : -1);
    } else if (!heavy && (flagsC & FORCE_C_LIGHT_HIT)) {
        HitWorks(object, FOF_WORKED_LIGHT);
        Rumble(character, 0.7f);
        ForceCompletionStep(object, -1);
    } else {
        worked = false;
    }
    if (worked) GameCameraShake(GameCamera, ForceLevel.strongShake ? -0.4f : -0.2f, 2.0f, 0.0f);
}

// --- The steps of the frame that no level gives work ---

void ForceObjectsLateStep(struct WorldInfo*) {}
void ForceObjectsDrawPass(struct WorldInfo*) {}
void ForceObjectsDraw() {}
void ForceEffectsDraw() {}
void ForceObjectsLateDraw() {}
