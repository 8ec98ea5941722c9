// The cursor of the Object and Anim Editors: a point in the world that the pad moves and that new
// waypoints and attachments are placed at. (The Particle Positioner keeps a cursor of its own.)
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct ZePad;
struct ZeMtl;

void EditorCursorSet(const ZeVec3* point);
void EditorCursorGet(ZeVec3* out);
// Puts the cursor at the editors' focus position when there is one, else at the camera.
void EditorCursorStart();
// One frame of the pad: the left stick moves the cursor along the camera's flat right and forward axes at
// 3 units a second (12 while R2 is held); L1 lowers it and R1 raises it at 2 a second.
void EditorCursorInput(const ZePad* pad, float frameTime);
// Three lines of 0.5 through the cursor, along the axes.
void EditorCursorDraw(const ZeMtl* material, uint32_t colour);

// The marker materials both modes draw with: the particle editors' two (ParticleMarkerMaterial), [0]
// depth-tested, [1] drawn through walls.
ZeMtl* EditorMarkerMaterial(int which);
