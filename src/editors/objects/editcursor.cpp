// The Object and Anim Editors' cursor and marker materials.
#include "editors/objects/editcursor.h"

#include <cmath>

#include "editors/particles/particlepositioner.h"
#include "engine/core/zemath.h"
#include "engine/pc/zepad.h"
#include "engine/render/zecamera.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndritem.h"
#include "game/camera/gamecamera.h"

namespace {

// Moves one shared point around the world with the pad, relative to the way the camera faces.
// EditorCursorStart or EditorCursorSet gives it a place, EditorCursorInput then adds one frame's
// displacement at a time, and the get and draw functions read the result. Until something sets it,
// the point is the world origin.
ZeVec3 s_cursor;

constexpr float STICK_RANGE = 128.0f;
constexpr float SPEED = 3.0f, FAST_SPEED = 12.0f, CLIMB_SPEED = 2.0f;

// A stick's deflection from -1 to 1.
float Deflection(int value) {
    const float d = float(value) / STICK_RANGE;
    return d < -1.0f ? -1.0f : d > 1.0f ? 1.0f : d;
}

// A camera axis laid flat and made unit length (x and z), or none when it points straight up or down.
ZeVec3 Flat(const float* axis) {
    ZeVec3 flat{axis[0], 0.0f, axis[2]};
    const float length = sqrtf(flat.x * flat.x + flat.z * flat.z);
    // A vertical axis has no direction on the ground; the zero vector avoids a division by zero
    // and makes the stick do nothing along that axis.
    if (length < 1e-6f) return ZeVec3{0, 0, 0};
    return ZeVec3{flat.x / length, 0.0f, flat.z / length};
}

}  // namespace

void EditorCursorSet(const ZeVec3* point) {
    if (point) s_cursor = *point;
}

void EditorCursorGet(ZeVec3* out) {
    if (out) *out = s_cursor;
}

void EditorCursorStart() {
    if (const ZeVec3* focus = EditorFocusPosition()) {
        s_cursor = *focus;
        return;
    }
    ZeMtx camera;
    ZeCameraGetMtx(&camera);
    s_cursor = ZeVec3{camera.m[3][0], camera.m[3][1], camera.m[3][2]};
}

void EditorCursorInput(const ZePad* pad, float frameTime) {
    if (!pad) return;
    ZeMtx camera;
    ZeCameraGetMtx(&camera);
    const ZeVec3 right = Flat(camera.m[0]);
    const ZeVec3 forward = Flat(camera.m[2]);
    const float speed = ((pad->buttons & ZE_PAD_R2) ? FAST_SPEED : SPEED) * frameTime;
    const float across = Deflection(pad->stick[ZE_PAD_STICK1_X]) * speed;
    // With the stick at -128 and a frame of 0.5 seconds, speed is 1.5 and so is ahead: 1.5 units
    // along the camera's forward axis.
    const float ahead = -Deflection(pad->stick[ZE_PAD_STICK1_Y]) * speed;  // stick up reads negative
    s_cursor.x += right.x * across + forward.x * ahead;
    s_cursor.z += right.z * across + forward.z * ahead;
    // Climbing ignores R2, and holding both buttons cancels out.
    if (pad->buttons & ZE_PAD_L1) s_cursor.y -= CLIMB_SPEED * frameTime;
    if (pad->buttons & ZE_PAD_R1) s_cursor.y += CLIMB_SPEED * frameTime;
}

void EditorCursorDraw(const ZeMtl* material, uint32_t colour) {
    // Half-lengths: a line runs from 0.25 before the cursor to 0.25 after it.
    const ZeVec3 axes[3] = {{0.25f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.25f}};
    for (const ZeVec3& a : axes) {
        ZeVtxTC1 line[2] = {};
        ZeVec3Sub(&line[0].position, &s_cursor, &a);
        ZeVec3Add(&line[1].position, &s_cursor, &a);
        line[0].colour = line[1].colour = colour;
        ZeRndrLine3d(line, material, nullptr);
    }
}

ZeMtl* EditorMarkerMaterial(int which) { return ParticleMarkerMaterial(which); }
