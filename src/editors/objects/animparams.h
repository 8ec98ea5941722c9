// Animated scenery: the scenes' animated objects (the entries of a scene's list of instance animations)
// given a switch that decides when they play, particle emitters and sounds attached to them, and a bounce
// for their collision shape. Up to 64 parameter records, each naming an object of one of 8 scene slots;
// AnimObjectsAttachmentsUpdate drives the objects' own animation states and runs their attachments every
// unpaused frame. The level start clears the table, puts the played world's scene in slot 0, reads the
// level's ".anm" file and applies it. In memory only; main thread.
#pragma once

#include <cstdint>

#include "editors/objects/attachments.h"
#include "editors/objects/sceneryswitch.h"
#include "editors/toolkit/editors.h"

struct ZeGScn;
struct ZeGScnInstAnim;

enum {
    ANIM_PARAMS_RECORDS = 64,
    ANIM_SCENE_SLOTS = 8,
};

struct AnimObjectParams {
    int32_t object;           // the index in the scene's list of animated objects; -1 a free record
    int32_t switchType;       // 0 to 12 (ScenerySwitchType)
    int32_t switchId;         // -1 none, else a global switch
    float switchVar;          // the proximity radius
    float switchDelay;        // kept for the editor; the update does not use it
    SceneryAttachments attachments;
    float previousSampleTime;  // the object's last time, negated while it oscillates
    int32_t terrainInstance;   // the terrain platform moved by the object's instance, -1 none
    float playerGravity, tension, damping;
    int8_t sceneSlot;
};

struct AnimSceneSlot {
    ZeGScn* scene;      // set by the level code
    int32_t hasParams;  // a parameter file gave records for the scene
    int32_t applied;    // its records are processed
};

extern AnimObjectParams AnimParamsTable[ANIM_PARAMS_RECORDS];
extern AnimSceneSlot AnimSceneSlots[ANIM_SCENE_SLOTS];
extern int32_t AnimParamsCount;
// The repeating sounds' clock.
extern float AnimParamsFrameCounter;
// The record whose attachments the Anim Editor is placing (-1 none): its object is held at time 1.0.
extern int32_t AnimParamsHeldRecord;

// Frees every record; no slot has parameters or is applied (the scenes stay).
void AnimParamsClear();
// Applies every slot that has parameters and a scene.
void AnimParamsApply();
// The slot's records freed, its flags cleared.
void AnimParamsDropScene(int slot);
// Puts a scene in a slot (null empties it, dropping its records).
void AnimParamsSceneSet(int slot, ZeGScn* scene);
// The slot of a scene, -1 when it is in none.
int AnimParamsSceneSlot(const ZeGScn* scene);
// The scene whose records the editor and the writer work on: slot 0's.
ZeGScn* AnimParamsCurrentScene();

// The record of the current scene naming the object, -1 none.
int AnimParamsFind(int object);
// A new record of the current scene for the object: the lowest free record, no switch (0, -1, 0, 0), its
// terrain platform found. -> the record, or -1 when all 64 are in use (logged) or there is no such object.
int AnimParamsNew(int object);
void AnimParamsDelete(int record);
int AnimParamsRemoveParticle(int record, int i);
int AnimParamsRemoveSound(int record, int i);

// The animation state of the record's object, null when its scene or object is gone.
ZeGScnInstAnim* AnimParamsObject(int record);
// The length of the record's object's clip (0 without one).
float AnimParamsDuration(int record);
// The distance from the nearer of player slots 0 and 1 to the record's object; the largest float when
// there is none.
float AnimObjectPlayerDistance(int record);
// The terrain platform that a scene's animated object moves (its instance's), -1 none.
int AnimParamsTerrainFind(const ZeGScn* scene, int object);
