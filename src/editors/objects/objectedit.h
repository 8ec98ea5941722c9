// Editable animated objects: up to 64 pieces of scenery that move along a path of waypoints, turn, carry
// particle emitters and sounds, stand in the terrain as moving platforms (with a bounce) and start on a
// switch, when a player comes near or when a player stands on them. An object's type is an instance of the
// level scene, drawn at the object's matrix while the object lives.
//
// ObjectEditSetup turns an object's waypoints into a curve set (position relative to waypoint 0 and
// rotation, one key a waypoint); ObjectEditorObjectsUpdate moves every object once a frame. Objects live
// for the level: the level start clears them (before the terrain lets go of its dynamic instances), reads
// the level's ".obj" file and places them. In memory only; main thread.
#pragma once

#include <cstdint>

#include "editors/objects/attachments.h"
#include "editors/objects/sceneryswitch.h"
#include "editors/toolkit/editors.h"
#include "engine/core/VuMath.h"
#include "engine/core/zeptr32.h"

struct ZeAnim;
struct ZeGScn;

enum {
    OBJECT_EDIT_SLOTS = 64,
    OBJECT_EDIT_WAYPOINTS = 8,
    OBJECT_EDIT_TOTAL_TIME = 31,  // a path's time units in all: its keys stay within the curve's 32-frame mask
    OBJECT_EDIT_CHANNELS = 6,     // position x, y, z (from waypoint 0) and rotation x, y, z of the set's nine
    OBJECT_EDIT_SET_CHANNELS = 9,
};

// The edited settings of one object.
struct ObjectEditSettings {
    int32_t type;               // the level scene's instance that the object moves
    float animSpeed;            // time units a frame
    int32_t oscillate;          // 0 or 1: at a cycle's end the object runs back
    int32_t continuousAtStart;  // bit 0: the animation's continuous flag
    float animPause;            // time units resting at a cycle's end
    int32_t waypointCount;      // 0 to 8
    int32_t totalTime;          // the waypoints' times to the next, summed
    int32_t startOffset;        // the animation time after a reset
    int32_t terrainInstance;    // -1 none
    ZeVec3 waypointPositions[OBJECT_EDIT_WAYPOINTS];  // waypoint 0 is the object's position
    float waypointSpeeds[OBJECT_EDIT_WAYPOINTS];      // the tangent's scale
    ZeVec3 waypointRotations[OBJECT_EDIT_WAYPOINTS];  // radians
    int32_t waypointTimes[OBJECT_EDIT_WAYPOINTS];     // time units to the next waypoint
    int32_t switchType;         // 0 to 9 (ScenerySwitchType)
    int32_t switchId;           // -1 none, else a global switch
    float switchVar;            // the proximity radius; the terrain switch's countdown
    float switchDelay;          // the rest before a terrain one-cycle run
    float previousSampleTime;   // the last frame's animation time, negated while oscillating
    SceneryAttachments attachments;
    float playerGravity, tension, damping;  // the terrain instance's bounce
};

// An object's animation state, its fields named as the scene's animation states are.
struct ObjectEditAnim {
    ZeMtx matrix;      // where the object is while it moves; its terrain instance follows it
    float speed;
    float delayTimer;
    float pause;
    float time;        // a cycle starts at 1.0
    uint32_t flags;    // SCENERY_RUNNING ...
    uint8_t slot;
};

struct ObjectEditRuntime {
    ZeMtx matrix;             // identity turned, translated to waypoint 0
    int16_t inUse;            // -1 a free slot
    ObjectEditAnim* anim;     // null until the object has two waypoints
    ZeGScn* scene;            // the scene whose instance it draws, null none
    int32_t instance;         // that instance, -1 none
    ZePtr32<ZeMtx> formerOverride;  // the instance's override before the object took it
    int32_t typeReported;     // a type outside the scene has been reported
};

// The three tables of 64 (engine memory, made on first use).
ObjectEditSettings* ObjectEditSettingsAt(int slot);
ObjectEditRuntime* ObjectEditRuntimeAt(int slot);
ObjectEditAnim* ObjectEditAnimAt(int slot);
// Marks a slot in use; the frame step walks only the slots so marked.
void ObjectEditSlotTake(int slot);
// The slot's curve set (null until it has had two waypoints).
const ZeAnim* ObjectEditCurveSet(int slot);
// The cycle's length of the slot's curve set (0 without one).
float ObjectEditDuration(int slot);
bool ObjectEditInUse(int slot);

// Rebuilds the object's terrain instance, matrix and animation from its settings.
void ObjectEditSetup(int slot);
// Every object back to its start offset, not running; the first particle attachment's type looked up again.
void ObjectEditResetAnims();
// Lets every object go: terrain instances released, curve sets freed, scene instances given their former
// override, every slot free.
void ObjectEditClear();
// Clears the objects when they draw instances of this scene (its world is going).
void ObjectEditSceneRelease(const ZeGScn* scene);
// A new object of the type at the position in the lowest free slot: one waypoint, the given speed,
// continuous, no switch. -> the slot, or -1 when all 64 are in use (reported).
int ObjectEditNew(int type, const ZeVec3* position, float speed);
// Frees the slot (its instance, curve set and override as ObjectEditClear does).
void ObjectEditRemove(int slot);
int ObjectEditRemoveParticle(int slot, int i);
int ObjectEditRemoveSound(int slot, int i);

// The terrain collision model of an object type: the ".ter" extra block's model numbered by the type's
// scene object; -1 no collision model; -2 a type outside the level scene.
int ObjectEditTypeModel(int type);
// The distance from the nearer of player slots 0 and 1 to where the object is; the largest float when
// there is no player.
float ObjectEditPlayerDistance(int slot);
// Where the object is: its animated matrix's translation while it moves, else waypoint 0.
ZeVec3 ObjectEditPosition(int slot);

// The object whose attachments the editor is placing (-1 none): its attachments are placed by its
// waypoint-0 matrix.
extern int32_t ObjectEditHeldSlot;
// Frames the update has stepped (the repeating sounds' and the particle rates' clock).
extern float ObjectEditFrameCounter;
