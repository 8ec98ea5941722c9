// The PART emitters over time: each enabled emitter opens and closes its emitting periods on the parts
// clock, throws one part of its type per tick while the camera is within its cut-off radius, and plays
// its type's sounds at its edges, per part or continuously.
#pragma once

#include "engine/core/VuMath.h"

struct Part;
struct ZeGScn;

// Called first by PartUpdate, after the clock step.
void PartEmittersUpdate(float frameTime);
// The scene whose instances a slot's types of scene kind 0 name (slot 0: the current world's), and the
// scene of kind 1 (the current world's things scene); null when none is loaded.
ZeGScn* PartFileSlotScene(int slot);
ZeGScn* PartThingsScene();
// The model of a scene instance: the instance's object index into the scene's model table; null when
// either index lies outside its table.
struct ZeGobj* PartSceneModel(ZeGScn* scene, int instance);
