// Editable animated objects: set-up from waypoints, the per-frame update, resets and the slots' life.
#include "editors/objects/objectedit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "actors/debris/debris.h"
#include "actors/gameobject_record.h"
#include "editors/toolkit/edmode.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/zerndrrec.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "game/terrain/terrain.h"
#include "game/world/gameflow.h"

// Moves level scene instances along curves built from waypoints and lets their terrain, particles
// and sounds follow. ObjectEditSetup turns a slot's settings into curves and points the scene and
// terrain instances at the slot's matrices; it has to run again after an edit, since the frame
// step plays the curves and takes only waypoint 0 from the settings. ObjectEditorObjectsUpdate
// then takes each slot in use through its switch, its time, its pose and its attachments. Freeing
// a slot gives the scene instance its former matrix back before the records are wiped.
int32_t ObjectEditHeldSlot = -1;
float ObjectEditFrameCounter;

namespace {

struct Tables {
    ObjectEditSettings* settings = nullptr;
    ObjectEditRuntime* runtime = nullptr;
    ObjectEditAnim* anims = nullptr;
    // Owned by the slot, but not touched by SlotReset: SlotFree frees the set first, and a set
    // still present is reused by CurveSetEnsure.
    ZeAnim* curveSets[OBJECT_EDIT_SLOTS] = {};
    const TerrainData* terrain = nullptr;  // the block the objects' terrain instances were made in
    // One 64-bit word, so there can be no more than 64 slots. It mirrors the runtime's inUse, and
    // ObjectEditSlotTake and SlotReset change the two together.
    uint64_t taken = 0;                    // bit n: slot n in use (the frame step walks only these)
};
Tables s_tables;

// Wipes the slot's records without releasing anything they refer to, so whatever the slot holds
// must be let go first, as SlotFree does. Ids for which 0 is a real value get -1 after the
// clearing.
void SlotReset(int slot) {
    ObjectEditSettings& s = s_tables.settings[slot];
    memset(&s, 0, sizeof s);
    s.terrainInstance = -1;
    s.switchId = -1;
    for (int i = 0; i < SCENERY_ATTACHMENTS; ++i) s.attachments.particleTypes[i] = s.attachments.soundTypes[i] = -1;
    ObjectEditRuntime& r = s_tables.runtime[slot];
    memset(&r, 0, sizeof r);
    ZeMtxIdentity(&r.matrix);
    r.inUse = -1;
    r.instance = -1;
    s_tables.taken &= ~(uint64_t(1) << slot);
    memset(&s_tables.anims[slot], 0, sizeof(ObjectEditAnim));
}

// The tables come from the engine heap so that the scene's instances and the terrain can refer to the
// matrices inside them.
bool TablesReady() {
    if (s_tables.settings) return true;
    s_tables.settings = static_cast<ObjectEditSettings*>(ZE_ALLOC(int(sizeof(ObjectEditSettings)) * OBJECT_EDIT_SLOTS));
    s_tables.runtime = static_cast<ObjectEditRuntime*>(ZE_ALLOC(int(sizeof(ObjectEditRuntime)) * OBJECT_EDIT_SLOTS));
    s_tables.anims = static_cast<ObjectEditAnim*>(ZE_ALLOC(int(sizeof(ObjectEditAnim)) * OBJECT_EDIT_SLOTS));
    // A non-null settings pointer alone means that the tables exist, so a partial failure has to
    // clear all three; the next call then tries again.
    if (!s_tables.settings || !s_tables.runtime || !s_tables.anims) {
        ZE_ERROR("ObjectEdit - no memory for the object tables");
        ZE_FREE(s_tables.settings);
        ZE_FREE(s_tables.runtime);
        ZE_FREE(s_tables.anims);
        s_tables.settings = nullptr;
        s_tables.runtime = nullptr;
        s_tables.anims = nullptr;
        return false;
    }
    for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot) SlotReset(slot);
    return true;
}

// Also makes the tables on first use, so the public functions that go through it work without a
// separate start-up call.
bool SlotValid(int slot) { return slot >= 0 && slot < OBJECT_EDIT_SLOTS && TablesReady(); }

ZeVec3 Translation(const ZeMtx& m) { return ZeVec3{m.m[3][0], m.m[3][1], m.m[3][2]}; }

ZeGScnInst* SceneInstance(ZeGScn* scene, int index) {
    if (!scene || !scene->instances || index < 0 || index >= scene->instanceCount) return nullptr;
    return &scene->instances.get()[index];
}

// The channel value of waypoint k: position x, y, z, then rotation x, y, z.
float Channel(const ObjectEditSettings& s, int channel, int k) {
    const ZeVec3& v = channel < 3 ? s.waypointPositions[k] : s.waypointRotations[k];
    // Channel 4, for example, reads the rotations and gives axis 1, so rotation y.
    const int axis = channel % 3;
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The stored count indexes fixed arrays, so it is clamped here; a negative one becomes 0, which
// ObjectEditSetup treats as an object that stands still.
int WaypointCount(const ObjectEditSettings& s) { return std::clamp(s.waypointCount, 0, int(OBJECT_EDIT_WAYPOINTS)); }

// Accepts null and returns null, so ObjectEditSetup can pass on a failed CurveSetEnsure and test
// only once.
ZeAnimChannelSet* Channels(ZeAnim* set) {
    if (!set || set->nodeCount < 1) return nullptr;
    ZeAnimNode* node = set->nodes.get()[0].get();
    return node && node->setCount >= 1 ? node->sets.get()[0].get() : nullptr;
}

// The slot's curve set: one node of one set of nine channels (word 1), made on first use.
ZeAnim* CurveSetEnsure(int slot) {
    if (ZeAnim* existing = s_tables.curveSets[slot]) return existing;
    ZeAnim* set = ZeAnimSetCreate(1);
    ZeAnimNode* node = ZeAnimNodeCreate(1);
    ZeAnimChannelSet* channels = ZeAnimChannelsCreate(OBJECT_EDIT_SET_CHANNELS);
    // The three parts are linked only when all of them exist, so on failure each one is still
    // separate and is freed by itself.
    if (!set || !node || !channels) {
        ZE_ERROR("ObjectEditSetup - no memory for the curve set of object %d", slot);
        ZE_FREE(channels);
        if (node) ZeAnimNodeDestroy(node);
        if (set) ZeAnimFree(set);
        return nullptr;
    }
    channels->word = 1;
    node->sets.get()[0] = channels;
    set->nodes.get()[0] = node;
    s_tables.curveSets[slot] = set;
    return set;
}

// The scene instance the object draws: taken from the level scene (one object an instance), its former
// override kept, pointed at the object's matrix.
void InstanceRelease(ObjectEditRuntime& r) {
    // Writes into the scene, so the scene must still be in memory: this is why
    // ObjectEditSceneRelease has to be called before a scene goes away.
    if (ZeGScnInst* instance = SceneInstance(r.scene, r.instance)) instance->overrideMatrix = r.formerOverride;
    r.scene = nullptr;
    r.instance = -1;
    r.formerOverride = nullptr;
}

// Two objects on one instance would save each other's matrix as the former override, and releasing
// them in the wrong order would leave the instance pointing into a freed slot.
bool InstanceTaken(const ZeGScn* scene, int index, int except) {
    for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot)
        if (slot != except && s_tables.runtime[slot].scene == scene && s_tables.runtime[slot].instance == index)
            return true;
    return false;
}

void InstanceBind(int slot) {
    ObjectEditRuntime& r = s_tables.runtime[slot];
    const int type = s_tables.settings[slot].type;
    ZeGScn* scene = EditorLevelScene;
    // An unchanged binding is kept as it is. Binding again would save the object's own matrix as
    // the former override, and the original one would be lost.
    if (r.instance != -1 && (r.scene != scene || r.instance != type)) InstanceRelease(r);
    if (r.instance == -1) {
        ZeGScnInst* instance = SceneInstance(scene, type);
        if (!instance) {
            if (!r.typeReported)
                ZE_ERROR("ObjectEditSetup - object %d: type %d is not an instance of the level scene", slot, type);
            // Setup runs again and again while editing; the flag keeps the same error from
            // repeating until SlotReset clears it.
            r.typeReported = 1;
            return;
        }
        if (InstanceTaken(scene, type, slot)) {
            if (!r.typeReported)
                ZE_ERROR("ObjectEditSetup - object %d: instance %d already moves with another object", slot, type);
            r.typeReported = 1;
            return;
        }
        r.scene = scene;
        r.instance = type;
        r.formerOverride = instance->overrideMatrix;
    }
    // The choice depends on r.anim, so ObjectEditSetup calls this only after it has settled
    // whether the object is animated.
    SceneInstance(r.scene, r.instance)->overrideMatrix = r.anim ? &r.anim->matrix : &r.matrix;
}

// The id means something only in the block it was made in. When another block is current, or none,
// the id is just forgotten.
void TerrainInstanceLetGo(ObjectEditSettings& s) {
    if (s.terrainInstance != -1 && TerrainCurrent() && TerrainCurrent() == s_tables.terrain)
        TerrainInstanceRelease(s.terrainInstance);
    s.terrainInstance = -1;
}

// The terrain instance made from the object's type, pointed at the runtime matrix, turning off.
void TerrainInstanceFollow(int slot) {
    ObjectEditSettings& s = s_tables.settings[slot];
    ObjectEditRuntime& r = s_tables.runtime[slot];
    if (s.terrainInstance != -1 && TerrainCurrent() != s_tables.terrain) s.terrainInstance = -1;  // stale
    if (s.terrainInstance == -1) {
        const int model = TerrainCurrent() ? ObjectEditTypeModel(s.type) : -1;
        if (model < 0) return;
        s.terrainInstance = TerrainInstanceCreate(&r.matrix, model);
        if (s.terrainInstance == -1) return;
        s_tables.terrain = TerrainCurrent();
        TerrainInstanceEnable(s.terrainInstance);
    }
    // Done on each setup, because an earlier one with two or more waypoints left the instance on
    // the animated matrix.
    TerrainInstanceSetMatrix(s.terrainInstance, &r.matrix);
    TerrainInstanceSetMoving(s.terrainInstance, 0);
    TerrainInstanceSetBounce(s.terrainInstance, s.playerGravity, s.tension, s.damping);
}

float Duration(int slot) {
    // Animation time starts at 1, not 0, so two waypoints 60 frames apart give a length of 61.
    const ZeAnim* set = s_tables.curveSets[slot];
    return set ? set->length : 0.0f;
}

// The animation time shown this frame: resting at the start while delaying, the end once past it, mirrored
// while running back.
float SampleTime(const ObjectEditAnim& a, float duration) {
    float sample = a.time;
    if (a.flags & SCENERY_RUNNING) sample = (a.flags & SCENERY_DELAYING) ? 1.0f : std::min(a.time, duration);
    // With a duration of 61, time 1 shows 61 and time 61 shows 1. A running time of 70, inside the
    // pause, was first held at 61 and so also shows 1.
    if (a.flags & SCENERY_BACKWARDS) sample = duration + 1.0f - sample;
    return sample;
}

// The animated matrix at the sample time: the six channels turned into a matrix, translated to waypoint 0
// plus the evaluated position.
void Pose(int slot, float sample) {
    // The caller makes sure that the slot has a curve set. Position channels hold offsets from
    // waypoint 0, which is why the origin is added back here, after the rotation has filled the
    // matrix.
    const ObjectEditSettings& s = s_tables.settings[slot];
    ObjectEditAnim& a = s_tables.anims[slot];
    float values[OBJECT_EDIT_SET_CHANNELS] = {};
    ZeAnimNodeEvaluate(s_tables.curveSets[slot], sample, values);
    ZeAnimChannelsToMatrix(values, &a.matrix);
    const ZeVec3& origin = s.waypointPositions[0];
    a.matrix.m[3][0] = origin.x + values[0];
    a.matrix.m[3][1] = origin.y + values[1];
    a.matrix.m[3][2] = origin.z + values[2];
}

// A continuous object starts over at time 1, turning round if it oscillates. A single cycle that
// oscillates gets one more pass backwards; after that, or at once when it does not oscillate, the
// object stops and its global switch is cleared.
void CycleEnd(ObjectEditAnim& a, const ObjectEditSettings& s) {
    if (a.flags & SCENERY_CONTINUOUS) {
        if (a.flags & SCENERY_OSCILLATE) a.flags ^= SCENERY_BACKWARDS;
        a.time = 1.0f;
    } else if ((a.flags & SCENERY_OSCILLATE) && !(a.flags & SCENERY_BACKWARDS)) {
        a.flags |= SCENERY_BACKWARDS;
        a.time = 1.0f;
    } else {
        a.flags &= ~SCENERY_RUNNING;
        if (ScenerySwitchValid(s.switchId)) DebrisGlobalSwitches[s.switchId] = 0;
    }
}

void SwitchStep(int slot, float step, const int stood[2]) {
    ObjectEditSettings& s = s_tables.settings[slot];
    ObjectEditAnim& a = s_tables.anims[slot];
    const int type = s.switchType;
    // The entries of stood start at -1, so without the first test an object with no terrain
    // instance would match them and count as stood on.
    const bool standing = s.terrainInstance != -1 && (stood[0] == s.terrainInstance || stood[1] == s.terrainInstance);
    const bool on = ScenerySwitchOn(s.switchId);
    // The distance is worked out only for the proximity types, and from the pose of the previous
    // step, since Pose runs later. For these types switchVar is a radius; for SCENERY_TERRAIN it
    // is a countdown.
    const bool near = type >= SCENERY_PROXIMITY && type <= SCENERY_PROXIMITY_CONTINUOUS &&
                      ObjectEditPlayerDistance(slot) < s.switchVar;
    if (ScenerySwitchStep(a, type, on, near)) return;
    switch (type) {
        case SCENERY_SWITCH_NONE:
            a.flags |= SCENERY_RUNNING;
            break;
        case SCENERY_TERRAIN:
            // Refilled while someone stands there. With a step of 1 the object runs in the last
            // frame stood on and in nine more, then halts where it is and later goes on from that
            // time.
            if (standing) s.switchVar = 10.0f;
            if (s.switchVar > 0.0f) {
                s.switchVar -= step;
                a.flags |= SCENERY_RUNNING;
            } else {
                a.flags &= ~SCENERY_RUNNING;
            }
            break;
        case SCENERY_TERRAIN_ONE_CYCLE:
            a.flags &= ~SCENERY_CONTINUOUS;
            // Standing there during a cycle does not restart it, but still standing there once it
            // has ended starts the next.
            if (standing && !(a.flags & SCENERY_RUNNING)) {
                SceneryCycleStart(a);
                if (s.switchDelay > 0.0f) {
                    a.flags |= SCENERY_DELAYING;
                    a.delayTimer = s.switchDelay + 1.0f;
                }
            }
            break;
        case SCENERY_TERRAIN_CONTINUOUS:
            // Nothing here clears SCENERY_RUNNING, so one touch keeps the object cycling after the
            // player has left.
            a.flags |= SCENERY_CONTINUOUS;
            if (standing) a.flags |= SCENERY_RUNNING;
            break;
        default:
            break;  // a type the file checks keep out
    }
}

void TimeStep(int slot, float step) {
    const ObjectEditSettings& s = s_tables.settings[slot];
    ObjectEditAnim& a = s_tables.anims[slot];
    if (!(a.flags & SCENERY_RUNNING)) return;
    // Speed scales the delay and the pause too: from time 1, a delay of 30 at speed 2 is over
    // after 15 steps of 1.
    a.time += step * a.speed;
    if (a.flags & SCENERY_DELAYING) {
        if (a.time >= a.delayTimer) {
            a.flags &= ~SCENERY_DELAYING;
            // Takes off the delay but keeps the overshoot: with a timer of 31, a time of 31.5
            // becomes 1.5. The pause needs no state of its own, as time simply runs past the
            // duration while SampleTime holds the end.
            a.time -= a.delayTimer - 1.0f;
        }
    } else if (a.time >= Duration(slot) + a.pause) {
        CycleEnd(a, s);
    }
}

void ParticlesStep(int slot, float step, const ZeMtx& object) {
    ObjectEditSettings& s = s_tables.settings[slot];
    const ObjectEditAnim& a = s_tables.anims[slot];
    SceneryAttachments& set = s.attachments;
    // Only whole frames emit: a step of 2.7 counts as 2, and one below 1 emits nothing.
    const int frames = step >= 1.0f ? int(step) : 0;
    // The pause at the end of a cycle counts as standing still.
    const bool moving = s_tables.runtime[slot].anim && (a.flags & SCENERY_RUNNING) && a.time < Duration(slot);
    static const ZeMtx identity = [] {
        ZeMtx m;
        ZeMtxIdentity(&m);
        return m;
    }();
    for (int i = 0; i < set.particleCount; ++i) {
        const int type = SceneryParticleResolve(&set, i);
        if (type == -2) {
            --i;  // the next attachment moved into this index
            continue;
        }
        if (type < 0 || frames == 0 || (set.particleOnlyOnMoving[i] && !moving)) continue;
        ZeVec3 point;
        ZeVec3MtxTransform(&point, &set.particleOffsets[i], &object);
        ZeMtx emission;
        SceneryEmissionMatrix(&set, i, &object, &emission);
        const int rate = set.particleRates[i];
        for (int f = 0; f < frames; ++f) {
            // A negative rate tests every frame the step covers: at -5, with the counter at 8 and
            // 3 frames, only the last one (10) emits. A rate of 0 emits nothing.
            if (rate > 0) {
                SceneryEmit.count(type, &point, rate, &emission, &identity);
            } else if (rate < 0 && (int(ObjectEditFrameCounter) + f) % -rate == 0) {
                SceneryEmit.count(type, &point, 1, &emission, &identity);
            }
        }
    }
}

void ObjectStep(int slot, float step, const int stood[2]) {
    ObjectEditSettings& s = s_tables.settings[slot];
    ObjectEditRuntime& r = s_tables.runtime[slot];
    ObjectEditAnim& a = s_tables.anims[slot];
    // Rebuilt every frame, so a still object follows edits to waypoint 0 without another setup.
    ZeMtxIdentity(&r.matrix);
    ZeMtxTranslate(&r.matrix, &s.waypointPositions[0]);
    const bool animated = r.anim && s_tables.curveSets[slot];
    float sample = 0.0f;
    if (animated) {
        // The switch decides whether time runs, and the pose needs the new time, so this order
        // matters.
        SwitchStep(slot, step, stood);
        TimeStep(slot, step);
        sample = SampleTime(a, Duration(slot));
        Pose(slot, sample);
    }
    const bool held = ObjectEditHeldSlot == slot;
    // While the object is held, its attachments stay at waypoint 0 although the animation goes on.
    const ZeMtx& object = animated && !held ? a.matrix : r.matrix;
    ParticlesStep(slot, step, object);
    const ScenerySoundClock clock = {ObjectEditFrameCounter, step, animated, s.oscillate != 0, sample,
                                     s.previousSampleTime};
    ScenerySoundsStep(&s.attachments, &object, clock);
    // Stored after the sounds have run, because they compare this frame's time with the previous
    // one to find the triggers passed in between.
    if (animated) s.previousSampleTime = s.oscillate ? -sample : sample;
}

void SlotFree(int slot) {
    ObjectEditSettings& s = s_tables.settings[slot];
    ObjectEditRuntime& r = s_tables.runtime[slot];
    // The instances are let go while the slot still has their ids and the former override;
    // SlotReset wipes those, so it comes last.
    TerrainInstanceLetGo(s);
    InstanceRelease(r);
    if (s_tables.curveSets[slot]) ZeAnimFree(s_tables.curveSets[slot]);
    s_tables.curveSets[slot] = nullptr;
    if (ObjectEditHeldSlot == slot) ObjectEditHeldSlot = -1;
    SlotReset(slot);
}

}  // namespace

// Once made, the tables are neither moved nor freed, so the pointers handed out here stay valid,
// though a slot's contents may be reset.
ObjectEditSettings* ObjectEditSettingsAt(int slot) { return SlotValid(slot) ? &s_tables.settings[slot] : nullptr; }
ObjectEditRuntime* ObjectEditRuntimeAt(int slot) { return SlotValid(slot) ? &s_tables.runtime[slot] : nullptr; }
void ObjectEditSlotTake(int slot) {
    if (!SlotValid(slot)) return;
    s_tables.runtime[slot].inUse = 1;
    s_tables.taken |= uint64_t(1) << slot;
}
ObjectEditAnim* ObjectEditAnimAt(int slot) { return SlotValid(slot) ? &s_tables.anims[slot] : nullptr; }
const ZeAnim* ObjectEditCurveSet(int slot) { return SlotValid(slot) ? s_tables.curveSets[slot] : nullptr; }
float ObjectEditDuration(int slot) { return SlotValid(slot) ? Duration(slot) : 0.0f; }
bool ObjectEditInUse(int slot) { return SlotValid(slot) && s_tables.runtime[slot].inUse != -1; }

// Can be called repeatedly. The anim pointer is cleared first, so an early exit, with fewer than
// two waypoints or no memory, leaves a still object at waypoint 0. All these paths end in
// InstanceBind, which picks the matrix to draw from.
void ObjectEditSetup(int slot) {
    if (!SlotValid(slot)) return;
    ObjectEditSettings& s = s_tables.settings[slot];
    ObjectEditRuntime& r = s_tables.runtime[slot];
    ObjectEditAnim& a = s_tables.anims[slot];
    // The runtime matrix, the terrain instance following it, the scene instance drawn at it.
    r.anim = nullptr;
    ZeMtxIdentity(&r.matrix);
    ZeMtxTranslate(&r.matrix, &s.waypointPositions[0]);
    TerrainInstanceFollow(slot);
    const int count = WaypointCount(s);
    if (count < 2) {
        InstanceBind(slot);
        return;
    }
    // The curve set: its duration and the key times' mask.
    ZeAnim* set = CurveSetEnsure(slot);
    ZeAnimChannelSet* channels = Channels(set);
    if (!channels) {
        InstanceBind(slot);
        return;
    }
    float keyTimes[OBJECT_EDIT_WAYPOINTS];
    uint32_t mask = 1;
    keyTimes[0] = 1.0f;
    for (int j = 1; j < count; ++j) {
        keyTimes[j] = keyTimes[j - 1] + float(s.waypointTimes[j - 1]);
        // Waypoint times 30 and 60 give keys at 1, 31 and 91 and set bits 0, 30 and 26: the last
        // is 90 wrapped to 32 bits.
        mask |= 1u << (int(keyTimes[j] - 1.0f) & 31);
    }
    set->length = keyTimes[count - 1];
    // Each channel constant (no curve) or animated (a key a waypoint).
    bool turns = false;
    for (int c = 0; c < OBJECT_EDIT_CHANNELS; ++c) {
        ZePtr32<ZeAnimCurve>& slotCurve = channels->curves.get()[c];
        ZeAnimCurve* curve = slotCurve.get();
        const float first = Channel(s, c, 0);
        bool constant = true;
        for (int k = 1; k < count; ++k) constant &= Channel(s, c, k) == first;
        if (constant) {
            // Positions are relative to waypoint 0, so a constant one is 0; a rotation keeps its
            // absolute value.
            channels->values.get()[c] = c < 3 ? 0.0f : first;
            if (curve) ZeAnimCurveFree(curve);
            slotCurve = nullptr;
            // A fixed rotation other than zero counts as turning too, so the terrain instance is
            // set moving for it.
            if (c >= 3 && first != 0.0f) turns = true;
            continue;
        }
        if (c >= 3) turns = true;
        if (curve && curve->count != count) {
            ZeAnimCurveFree(curve);
            curve = nullptr;
        }
        if (!curve) curve = ZeAnimCurveCreate(count);
        // Stored before the null check, so that a failed allocation does not leave the freed
        // curve's pointer in the channel.
        slotCurve = curve;
        if (!curve) {
            ZE_ERROR("ObjectEditSetup - no memory for a curve of object %d", slot);
            channels->values.get()[c] = c < 3 ? 0.0f : first;
            continue;
        }
        channels->values.get()[c] = ZE_ANIM_ANIMATED;
        // Lowest byte first: bit 30 ends up as bit 6 of byte 3.
        for (int b = 0; b < 4; ++b) curve->mask[b] = uint8_t(mask >> (8 * b));
        ZeAnimKey* keys = curve->keys.get();
        for (int j = 0; j < count; ++j) {
            const float p = Channel(s, c, j);
            // End keys take half the difference to their neighbour, inner keys the whole
            // difference between both neighbours. Values 0, 10 and 40 give 5, 40 and 15, which the
            // waypoint's speed then scales.
            float tangent;
            if (j == 0)
                tangent = (Channel(s, c, 1) - p) * 0.5f;
            else if (j == count - 1)
                tangent = (p - Channel(s, c, j - 1)) * 0.5f;
            else
                tangent = Channel(s, c, j + 1) - Channel(s, c, j - 1);
            keys[j].time = keyTimes[j];
            // The last key has no segment after it, and a segment of zero length must not be
            // divided by; both get 0.
            keys[j].invDuration = j < count - 1 && s.waypointTimes[j] != 0 ? 1.0f / float(s.waypointTimes[j]) : 0.0f;
            keys[j].slope = s.waypointSpeeds[j] * tangent;
            keys[j].value = c < 3 ? p - first : p;
        }
    }
    // The animation: the terrain instance follows its matrix, turning when the object turns.
    r.anim = &a;
    a.speed = s.animSpeed;
    a.pause = s.animPause;
    // The flags are rebuilt from the settings, while time and the delay are kept. An oscillating
    // object also keeps its direction, so an edit does not throw it back to the start.
    a.flags &= ~(SCENERY_RUNNING | SCENERY_CONTINUOUS | SCENERY_OSCILLATE);
    if (s.continuousAtStart & 1) a.flags |= SCENERY_CONTINUOUS;
    if (s.oscillate) a.flags |= SCENERY_OSCILLATE;
    if (!s.oscillate) a.flags &= ~SCENERY_BACKWARDS;
    a.slot = uint8_t(slot);
    Pose(slot, SampleTime(a, set->length));
    if (s.terrainInstance != -1) {
        TerrainInstanceSetMatrix(s.terrainInstance, &a.matrix);
        TerrainInstanceSetMoving(s.terrainInstance, turns ? 1 : 0);
    }
    InstanceBind(slot);
}

void ObjectEditorObjectsUpdate(float step) {
    if (!TablesReady()) return;
    if (s_tables.taken) {
        int stood[2] = {-1, -1};
        TerrainStoodOn(&stood[0], &stood[1], nullptr);
        // The mask is read again after each step: a step may free or take a slot further on.
        for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot) {
            const uint64_t ahead = s_tables.taken >> slot;
            if (!ahead) break;
            // With slots 2 and 5 taken, the first pass jumps from 0 to 2 and the next from 3 to 5.
            // The break above is needed because counting the trailing zeros of 0 is undefined.
            slot += __builtin_ctzll(ahead);
            if (s_tables.runtime[slot].inUse != -1) ObjectStep(slot, step, stood);
        }
    }
    // Advances after all objects have run, so they all see the counter as it was before the step;
    // it advances even when no slot is in use.
    ObjectEditFrameCounter += step;
}

void ObjectEditResetAnims() {
    if (!TablesReady()) return;
    for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot) {
        s_tables.settings[slot].attachments.particleTypes[0] = -1;
        const ObjectEditRuntime& r = s_tables.runtime[slot];
        if (r.inUse == -1 || !r.anim) continue;
        ObjectEditAnim& a = *r.anim;
        a.flags = (a.flags | SCENERY_DELAYING) & ~(SCENERY_RUNNING | SCENERY_BACKWARDS);
        // A timer of 0 ends the delay in the first running step, where taking off the timer less 1
        // adds 1. With step and speed 1, an offset of 20 becomes 21 and then 22.
        a.delayTimer = 0.0f;
        a.time = float(s_tables.settings[slot].startOffset);
    }
}

void ObjectEditClear() {
    if (!TablesReady()) return;
    for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot) SlotFree(slot);
    // Cleared only after the loop, as freeing a slot compares this block with the current one
    // before it releases a terrain instance.
    s_tables.terrain = nullptr;
    ObjectEditHeldSlot = -1;
}

void ObjectEditSceneRelease(const ZeGScn* scene) {
    // Tests the table pointer instead of calling TablesReady, so releasing a scene never allocates
    // the tables. One object bound to the scene is enough to clear every slot.
    if (!scene || !s_tables.settings) return;
    for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot) {
        if (s_tables.runtime[slot].scene == scene) {
            ObjectEditClear();
            return;
        }
    }
}

int ObjectEditNew(int type, const ZeVec3* position, float speed) {
    if (!TablesReady() || !position) return -1;
    int slot = 0;
    while (slot < OBJECT_EDIT_SLOTS && s_tables.runtime[slot].inUse != -1) ++slot;
    if (slot == OBJECT_EDIT_SLOTS) {
        ZE_ERROR("ObjectEditNew - all %d objects are in use", OBJECT_EDIT_SLOTS);
        return -1;
    }
    SlotReset(slot);
    ObjectEditSettings& s = s_tables.settings[slot];
    s.type = type;
    s.animSpeed = speed;
    s.continuousAtStart = 1;
    s.waypointCount = 1;
    s.waypointPositions[0] = *position;
    s.waypointSpeeds[0] = 0.5f;
    // Has to follow SlotReset, which marks the slot as free again. With its single waypoint, the
    // new object stands still until more are added and setup runs again.
    ObjectEditSlotTake(slot);
    ObjectEditSetup(slot);
    return slot;
}

void ObjectEditRemove(int slot) {
    if (SlotValid(slot)) SlotFree(slot);
}

int ObjectEditRemoveParticle(int slot, int i) {
    return SlotValid(slot) ? SceneryRemoveParticle(&s_tables.settings[slot].attachments, i) : 0;
}
int ObjectEditRemoveSound(int slot, int i) {
    return SlotValid(slot) ? SceneryRemoveSound(&s_tables.settings[slot].attachments, i) : 0;
}

// A type is an index into the level scene's instances. The result is -2 when there is no such
// instance, and -1 when no terrain block is current or the block has too few models.
int ObjectEditTypeModel(int type) {
    const ZeGScnInst* instance = SceneInstance(EditorLevelScene, type);
    if (!instance) return -2;
    const TerrainData* block = TerrainCurrent();
    const int model = instance->object;
    return block && model < block->modelCount ? model : -1;
}

ZeVec3 ObjectEditPosition(int slot) {
    if (!SlotValid(slot)) return ZeVec3{0, 0, 0};
    const ObjectEditRuntime& r = s_tables.runtime[slot];
    // For an animated object this is the last pose worked out, not the waypoint.
    return r.anim ? Translation(r.anim->matrix) : s_tables.settings[slot].waypointPositions[0];
}

float ObjectEditPlayerDistance(int slot) {
    const ZeVec3 at = ObjectEditPosition(slot);
    // With no player present the result stays at FLT_MAX, so a proximity switch does not see
    // anyone as near.
    float nearest = FLT_MAX;
    for (int p = 0; p < 2; ++p) {
        const GameObject* player = PlayerSlots[p];
        if (player) nearest = std::min(nearest, ZeVec3Dist(&player->pos, &at, nullptr));
    }
    return nearest;
}
