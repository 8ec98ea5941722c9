// Blob shadows: a dark flat octagon on the ground under a character (at its shadow locators, or at the
// model), faded out with the camera's distance. The characters' draw step draws those of every drawn
// character from its shadow records; the cut scenes draw their characters' own.
#pragma once

#include "engine/core/VuMath.h"

struct GameObject;

// Adds one shadow: an octagon of the radius, 0.005 above the ground point, black at the alpha (0 to 255
// in the renderer's vertex alpha, where 128 is opaque, as the joint-locator pass's shadows; 0 or less
// draws nothing), in the joint-locator pass's material. The shadows gather in one strip that
// BlobShadowsFlush queues (and a full store queues on its own).
void BlobShadowDraw(const ZeVec3* ground, float size, int alpha);
void BlobShadowsFlush();
// The share (0 to 1) of a shadow's alpha at the point for the camera: whole up to the near distance,
// none from the far distance on, straight between (a far not above the near: whole before it).
float BlobShadowFade(const ZeVec3* point, float fadeNear, float fadeFar);
// A character's shadow radius: the parameter block's size, or its radius when that is 99 or more (type 1
// running or falling: its radius; type 15 hovering: 1.5 times it).
float CharacterShadowSize(const GameObject* object);
// The shadows of every used, active, living character drawn last frame: one at each of its shadow records
// that holds a ground height, at the type's alpha (255: the level's) faded by the level's distances.
void CharacterShadowsDraw();
