// The Particle Positioner's pad while no window is open: the cursor, picking, placing, moving, copying,
// deleting and turning placements, and the two windows.
#include <cmath>

#include "actors/debris/debris.h"
#include "actors/debris/particlelist.h"
#include "editors/particles/particlepositioner.h"
#include "engine/pc/zepad.h"
#include "engine/render/zecamera.h"

namespace {

constexpr int DEAD_ZONE = 32;
constexpr float STICK_RANGE = 128.0f;
constexpr float SPEED = 3.0f, FAST_SPEED = 12.0f, CLIMB_SPEED = 2.0f;
constexpr float REPEAT_DELAY = 1.0f / 3.0f, REPEAT_EVERY = 1.0f / 6.0f;
constexpr int DPAD = ZE_PAD_LEFT | ZE_PAD_RIGHT | ZE_PAD_UP | ZE_PAD_DOWN;

float Deflection(int value) {
    if (value > -DEAD_ZONE && value < DEAD_ZONE) return 0.0f;
    const float d = float(value) / STICK_RANGE;
    return d < -1.0f ? -1.0f : d > 1.0f ? 1.0f : d;
}

// A camera axis laid flat and made unit length, or none when it points straight up or down.
ZeVec3 Flat(const float* axis) {
    const float length = sqrtf(axis[0] * axis[0] + axis[2] * axis[2]);
    if (length < 1e-6f) return ZeVec3{0, 0, 0};
    return ZeVec3{axis[0] / length, 0.0f, axis[2] / length};
}

void CursorMove(const ZePad* pad, float frameTime) {
    ZeMtx camera;
    ZeCameraGetMtx(&camera);
    const ZeVec3 right = Flat(camera.m[0]), forward = Flat(camera.m[2]);
    const float speed = ((pad->buttons & ZE_PAD_R2) ? FAST_SPEED : SPEED) * frameTime;
    const float across = Deflection(pad->stick[ZE_PAD_STICK1_X]) * speed;
    const float ahead = -Deflection(pad->stick[ZE_PAD_STICK1_Y]) * speed;  // stick up reads negative
    ZeVec3& c = ParticlePositioner.cursor;
    c.x += right.x * across + forward.x * ahead;
    c.z += right.z * across + forward.z * ahead;
    if (pad->buttons & ZE_PAD_L1) c.y -= CLIMB_SPEED * frameTime;
    if (pad->buttons & ZE_PAD_R1) c.y += CLIMB_SPEED * frameTime;
}

// The d-pad's steps: the first press, then after a third of a second one every sixth while held.
void Dpad(const ZePad* pad, float frameTime) {
    ParticlePositionerState& s = ParticlePositioner;
    const int held = pad->buttons & DPAD;
    int step = pad->pressed & DPAD;
    if (!held) {
        s.dpadTimer = 0.0f;
        return;
    }
    if (step) {
        s.dpadTimer = REPEAT_DELAY;
    } else {
        s.dpadTimer -= frameTime;
        if (s.dpadTimer <= 0.0f) {
            s.dpadTimer += REPEAT_EVERY;
            if (s.dpadTimer <= 0.0f) s.dpadTimer = REPEAT_EVERY;
            step = held;
        }
    }
    if (s.selected < 0) return;
    for (int direction : {ZE_PAD_LEFT, ZE_PAD_RIGHT, ZE_PAD_UP, ZE_PAD_DOWN})
        if (step & direction) ParticlePlacementNudge(s.selected, direction);
}

}  // namespace

void ParticlePositionerInput(const ZePad* pad, float frameTime) {
    if (!pad) return;
    ParticlePositionerState& s = ParticlePositioner;
    CursorMove(pad, frameTime);
    const int pressed = pad->pressed;
    const bool select = (pad->buttons & ZE_PAD_SELECT) != 0;
    if (select) {
        if (pressed & ZE_PAD_CROSS) {
            const int copy = ParticlePlacementCopy(s.selected, &s.cursor);
            // With L2 held (multiple copies) the original stays selected.
            if (copy >= 0 && !(pad->buttons & ZE_PAD_L2)) s.selected = copy;
        }
        if (pressed & ZE_PAD_SQUARE) {
            ParticlePlacementDelete(s.selected);
            s.selected = -1;
        }
        if ((pressed & ZE_PAD_TRIANGLE) && s.genCode) s.current = s.genCode;
    } else {
        if (pressed & ZE_PAD_CROSS) s.selected = ParticlePlacementNearest(&s.cursor);
        if (pressed & ZE_PAD_SQUARE) ParticlePlacementAdd(&s.cursor);
        if (pressed & ZE_PAD_CIRCLE) ParticlePlacementMove(s.selected, &s.cursor);
        if ((pressed & ZE_PAD_TRIANGLE) && s.options) s.current = s.options;
    }
    Dpad(pad, frameTime);
    if (s.selected >= DEBRIS_PLACEMENTS || (s.selected >= 0 && ParticleListState.placements[s.selected].emitter ==
                                                                     DEBRIS_NO_EMITTER))
        s.selected = -1;
}
