// The cut-scene sub-systems a playing instance drives: the camera system (the live camera, its matrix
// and the blends between cameras), the rigid system (scene specials shown, hidden, moved or drawn), the
// characters (through the game's hooks), the locators (debris emission and the game's hooks) and the
// triggers, and the linking of a streamed part's animations.
#include <cmath>
#include <cstring>

#include "actors/debris/debris.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zespecial.h"
#include "game/cutscene/gcutscn.h"

namespace {

// 65536 units make a full turn, so this is 65536 / (2 pi); a quarter turn of pi / 2 comes out as
// about 16384.
constexpr float kRadiansToAngle = 10430.378f;
constexpr int kMaxEmitPerFrame = 4096;  // a damaged rate curve cannot flood the debris system

// A channel without keys holds one constant in its slot, while the others hold a curve that is
// evaluated at the context's time. The channel is not range-checked here, so the caller must keep
// it below the record's channelCount.
float PackedChannel(const ZeAnimPacked* anim, const ZeAnimTimeContext* context, int channel) {
    const int keyType = anim->keyTypes.get()[channel];
    if (keyType == ZEANIMKEYTYPE_NONE) return ZeAnimPackedSlotValue(anim, channel);
    return ZeAnimCurve2CalcVal(ZeAnimPackedSlotCurve(anim, channel), context, keyType);
}

// Null tells ZeGCutEntryMatrix to use the camera's stored matrix. That covers a clear animated
// flag, index -1, a missing animation set and an index at or past the set's record count.
const ZeAnimPacked* CameraAnim(const ZeGCutCamSys* sys, const ZeGCutCamera& camera) {
    if (!(camera.flags & ZE_GCUTCAM_ANIMATED) || camera.anim < 0 || !sys->anims) return nullptr;
    const ZeAnimDataRoot* root = sys->anims->root.get();
    if (!root || uint32_t(camera.anim) >= root->count) return nullptr;
    return ZeAnimDataRecord(root, camera.anim);
}

// The handle is built afresh for each use from the pointers in the state, so it owns nothing and
// needs no release.
ZeSpecial Handle(const ZeGCutRigidState& state) {
    ZeSpecial handle{};
    handle.scene = state.scene;
    handle.obj = reinterpret_cast<ZeSpecialObj*>(state.special);
    handle.objNew = reinterpret_cast<ZeSpecialObjNew*>(state.specialNew);
    return handle;
}

// --- Rotations as quaternions {x, y, z, w} for the camera blends.

void QuatFromMatrix(const ZeMtx& m, float q[4]) {
    // Each branch divides by four times one quaternion component, and the tests pick a component
    // that is not near zero. Identity has trace 3, so s = 4 and w = 1. A half turn about y has
    // diagonal -1, 1, -1 and trace -1; it reaches the third branch, where s = 4 and y = 1. The
    // formulas expect unscaled rotation rows.
    const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q[3] = 0.25f * s;
        q[0] = (m.m[1][2] - m.m[2][1]) / s;
        q[1] = (m.m[2][0] - m.m[0][2]) / s;
        q[2] = (m.m[0][1] - m.m[1][0]) / s;
    } else if (m.m[0][0] > m.m[1][1] && m.m[0][0] > m.m[2][2]) {
        const float s = std::sqrt(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2.0f;
        q[3] = (m.m[1][2] - m.m[2][1]) / s;
        q[0] = 0.25f * s;
        q[1] = (m.m[1][0] + m.m[0][1]) / s;
        q[2] = (m.m[2][0] + m.m[0][2]) / s;
    } else if (m.m[1][1] > m.m[2][2]) {
        const float s = std::sqrt(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2.0f;
        q[3] = (m.m[2][0] - m.m[0][2]) / s;
        q[0] = (m.m[1][0] + m.m[0][1]) / s;
        q[1] = 0.25f * s;
        q[2] = (m.m[2][1] + m.m[1][2]) / s;
    } else {
        const float s = std::sqrt(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2.0f;
        q[3] = (m.m[0][1] - m.m[1][0]) / s;
        q[0] = (m.m[2][0] + m.m[0][2]) / s;
        q[1] = (m.m[2][1] + m.m[1][2]) / s;
        q[2] = 0.25f * s;
    }
}

// The rotation rows of q into m (the translation row is left alone).
void QuatToMatrix(const float q[4], ZeMtx* m) {
    // Expects a unit quaternion. The signs of the w terms must stay matched to the differences in
    // QuatFromMatrix, for instance m[1][2] - m[2][1] = 4xw, or a round trip would invert the
    // rotation.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    m->m[0][0] = 1 - 2 * (y * y + z * z);
    m->m[0][1] = 2 * (x * y + z * w);
    m->m[0][2] = 2 * (x * z - y * w);
    m->m[1][0] = 2 * (x * y - z * w);
    m->m[1][1] = 1 - 2 * (x * x + z * z);
    m->m[1][2] = 2 * (y * z + x * w);
    m->m[2][0] = 2 * (x * z + y * w);
    m->m[2][1] = 2 * (y * z - x * w);
    m->m[2][2] = 1 - 2 * (x * x + y * y);
}

// The spherical blend of a towards b by f on the shorter arc, normalised.
void QuatSlerp(const float a[4], const float b[4], float f, float out[4]) {
    float bb[4] = {b[0], b[1], b[2], b[3]};
    float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // q and -q are the same rotation, so a negative dot means the long way round; flipping the
    // copy of b takes the shorter arc and leaves the caller's array alone.
    if (dot < 0.0f) {
        dot = -dot;
        for (float& c : bb) c = -c;
    }
    float wa = 1.0f - f, wb = f;
    // Above 0.9995 the angle is under about 0.032 radians and its sine is too close to zero to
    // divide by, so the plain linear weights are kept. Otherwise, at 60 degrees and f = 0.5, both
    // weights are sin 30 / sin 60, about 0.577.
    if (dot < 0.9995f) {
        const float angle = std::acos(dot < 1.0f ? dot : 1.0f);
        const float s = std::sin(angle);
        wa = std::sin((1.0f - f) * angle) / s;
        wb = std::sin(f * angle) / s;
    }
    float length = 0.0f;
    for (int i = 0; i < 4; ++i) {
        out[i] = wa * a[i] + wb * bb[i];
        length += out[i] * out[i];
    }
    // The linear weights give a result slightly shorter than one, which would scale the matrix. A
    // zero length is left undivided.
    length = std::sqrt(length);
    if (length > 0.0f)
        for (int i = 0; i < 4; ++i) out[i] /= length;
}

// Keeps m's position and turns its rotation from the source's towards its own by f.
void BlendCamera(ZeMtx* m, const ZeMtx& source, float f) {
    float from[4], to[4], q[4];
    QuatFromMatrix(source, from);
    QuatFromMatrix(*m, to);
    QuatSlerp(from, to, f, q);
    QuatToMatrix(q, m);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------

void ZeGCutEntryMatrix(const ZeGCutInstance* instance, const ZeAnimPacked* anim, const ZeMtx* stored, float time,
                       ZeMtx* out, float* values, int channels) {
    // The record is evaluated into a zeroed local array first, so channels the record does not
    // have read as 0. The caller's channels must not exceed the 13 that array holds, because the
    // copy into values is bounded by channels alone.
    if (anim) {
        ZeAnimTimeContext context;
        ZeAnimTimeContextSet(&context, time);
        float v[ZE_GCUT_CHANNELS_CHARACTER] = {};
        // At least nine channels are evaluated even when the caller asks for none, because the
        // matrix is built from them.
        const int count = channels > ZE_GCUT_CHANNELS_MATRIX ? channels : ZE_GCUT_CHANNELS_MATRIX;
        for (int c = 0; c < count && c < anim->channelCount && c < ZE_GCUT_CHANNELS_CHARACTER; ++c)
            v[c] = PackedChannel(anim, &context, c);
        ZeAnimChannelsToMatrix(v, out);
        if (values)
            for (int c = 0; c < channels; ++c) values[c] = v[c];
    } else {
        *out = *stored;
        // A still entry has no curves, so the caller gets zeros instead of uninitialised values.
        if (values)
            for (int c = 0; c < channels; ++c) values[c] = 0.0f;
    }
    // The placement comes last, taking the finished matrix from cut-scene space into the level. A
    // null instance leaves it out, for callers that multiply by a matrix already containing it.
    if (instance && (instance->flagsA & ZE_GCUTA_PLACED)) ZeMtxMul(out, out, &instance->placement);
}

// Tolerates a missing definition or camera system, so ZeGCutSystemsReset can call it for any
// instance.
void ZeGCutCamStateReset(ZeGCutInstance* instance) {
    ZeGCutCamState* state = instance->camera;
    ZeGCutCamSys* sys = instance->def ? instance->def->cameras.get() : nullptr;
    if (!state || !sys) return;
    state->keyIndex = 0;
    // A start camera that is negative or not below the count becomes -1, and the camera update
    // then publishes nothing until a cut selects a camera.
    state->current = sys->start >= 0 && uint32_t(sys->start) < sys->count ? static_cast<int8_t>(sys->start) : -1;
    state->eventIndex = 0;
    // Clears the blending bit and the event index byte of each camera and keeps its other bits. It
    // goes with eventIndex = 0: events passed before the reset are marked again as time reaches
    // them.
    for (uint32_t i = 0; i < sys->count; ++i) state->cameras[i] &= ~(ZE_GCUTCAMSTATE_BLENDING | 0xFF00u);
}

// The order matters: cuts choose the live camera, the look-ahead may replace previousTime, the
// events mark cameras as blending, and only then is the live camera's matrix built and blended.
// Cuts and events are compared with t, but the camera's animation is sampled at previousTime.
void instZeGCutCamSysUpdate(ZeGCutInstance* instance, float t) {
    ZeGCutCamState* state = instance->camera;
    ZeGCutCamSys* sys = instance->def->cameras.get();
    if (!state || !sys) return;
    const float L = instance->def->length;
    const bool mirrored = (instance->flagsA & ZE_GCUTA_MIRRORED) != 0;
    const ZeGCutKeyedByte* cuts = sys->cuts.get();
    // Cuts.
    uint8_t value = static_cast<uint8_t>(state->current);
    // No camera is -1 in the state and 255 in the keys; the cast to a byte makes the two equal, so
    // staying without a camera does not count as a cut.
    if (StateAnimEvaluate(&value, &state->keyIndex, cuts, t)) {
        state->current = value == ZE_GCUT_NONE ? -1 : static_cast<int8_t>(value);
        instance->flagsB |= ZE_GCUTB_CAMERA_CUT;
        ZeGCutFrame.cameraCut = 1;
    }
    // A cut less than a frame ahead: the frame before it is evaluated before the cut, unblended.
    if (cuts && state->keyIndex < cuts->count) {
        const float key = cuts->times.get()[state->keyIndex];
        const uint8_t next = cuts->values.get()[state->keyIndex];
        // With a cut at key 50 and t = 49.4, previousTime becomes 49, so the outgoing camera is
        // not sampled between the two shots. previousTime is kept in unmirrored time: with L = 100
        // a mirrored instance stores 100 - 49 = 51, which cameraTime below turns back into 49.
        // Nothing is stored below frame 1.
        if (key - t < 1.0f && next != static_cast<uint8_t>(state->current)) {
            float previous = mirrored ? L - (key - 1.0f) : key - 1.0f;
            instance->previousTime = previous < 1.0f ? 1.0f : previous;
        }
    }
    // Blend events passed or not yet reached.
    while (state->eventIndex < state->eventCount && t >= state->events[state->eventIndex].start) {
        const uint8_t camera = state->events[state->eventIndex].camera;
        // The event index goes into byte 1 beside the blending bit, so event 3 adds 0x302. Only
        // one event fits per camera, and a later one into the same camera replaces the earlier.
        // The index must fit in eight bits.
        state->cameras[camera] =
            (state->cameras[camera] & ~0xFF00u) | ZE_GCUTCAMSTATE_BLENDING | (uint32_t(state->eventIndex) << 8);
        ++state->eventIndex;
    }
    // When time has moved backwards, events that now lie ahead are undone, latest first, so they
    // can fire again. Like the loop above, this relies on the events being sorted by ascending
    // start.
    while (state->eventIndex > 0 && t < state->events[state->eventIndex - 1].start) {
        --state->eventIndex;
        const uint8_t camera = state->events[state->eventIndex].camera;
        // The camera is cleared only while its byte still names this event; a camera marked by
        // another event keeps its blend.
        if (((state->cameras[camera] >> 8) & 0xFF) == uint32_t(state->eventIndex))
            state->cameras[camera] &= ~(ZE_GCUTCAMSTATE_BLENDING | 0xFF00u);
    }
    // The live camera.
    if (state->current < 0) return;
    if (uint32_t(state->current) >= sys->count) {
        ZE_ERROR("instZeGCutCamSysUpdate: internal error");
        return;
    }
    // Its matrix.
    const ZeGCutCamera& camera = sys->cameras.get()[state->current];
    // previousTime is in the instance's own direction, so a mirrored instance converts it to the
    // time of the curves, as was already done for t.
    const float cameraTime = mirrored ? L - instance->previousTime : instance->previousTime;
    ZeMtx m;
    ZeGCutEntryMatrix(instance, CameraAnim(sys, camera), &camera.matrix, cameraTime, &m, nullptr, 0);
    // A blend into it.
    uint32_t& cameraState = state->cameras[state->current];
    // cameraState is a reference, so clearing the bit below ends the blend for later frames too.
    // The same event can then blend again only after time has gone back before its start and
    // passed it once more.
    if (cameraState & ZE_GCUTCAMSTATE_BLENDING) {
        const ZeGCutBlendState& event = state->events[(cameraState >> 8) & 0xFF];
        const bool reversed = event.duration < 0.0f;
        const float d = std::fabs(event.duration);
        // A reversed blend moves from the camera's own rotation towards the source's, then stops,
        // and the camera is used unblended. With start 100 and duration -20 it ends at t = 120.
        if (reversed && t >= event.start + d) {
            cameraState &= ~ZE_GCUTCAMSTATE_BLENDING;
        } else {
            // With start 100 and duration 20, t = 105 gives f = 0.25, a quarter of the way from
            // the source to the live camera; a reversed blend turns that into 0.75. Durations up
            // to 0.01 count as already complete, which avoids dividing by zero.
            float f = d > 0.01f ? (t - event.start) / d : 1.0f;
            if (f >= 1.0f) {
                // A blend that has run its course rests on the camera (never back past it).
                f = 1.0f;
                if (!reversed) cameraState &= ~ZE_GCUTCAMSTATE_BLENDING;
            }
            if (f < 0.0f) f = 0.0f;
            if (reversed) f = 1.0f - f;
            // Copied because the placement must not be multiplied into the stored matrix. The live
            // camera's matrix already contains the placement, so the source needs it as well for
            // the two rotations to be comparable.
            ZeMtx source = *event.source;
            if (instance->flagsA & ZE_GCUTA_PLACED) ZeMtxMul(&source, &source, &instance->placement);
            BlendCamera(&m, source, f);
        }
    }
    ZeGCutCameraMatrix = m;
    ZeGCutCameraValid = 1;
}

// Handles bound entries that the scene draws, and instZeGCutRigidDrawPass takes those with the
// drawn flag. The two filters exclude each other, so an entry's key index is advanced by only one
// of them.
void instZeGCutRigidUpdate(ZeGCutInstance* instance, float t) {
    ZeGCutRigidSys* sys = instance->def->rigid.get();
    if (!sys || !instance->rigid) return;
    for (int i = 0; i < sys->count; ++i) {
        ZeGCutRigidEntry& entry = sys->entries.get()[i];
        ZeGCutRigidState& state = instance->rigid[i];
        if (!(entry.flags & ZE_GCUTRIGID_BOUND) || (entry.flags & ZE_GCUTRIGID_DRAWN) || !state.scene) continue;
        const ZeSpecial handle = Handle(state);
        if (entry.visibility) {
            uint8_t visible = state.visible;
            // The scene is told about visibility only when the value changes, not once per frame.
            if (StateAnimEvaluate(&visible, &state.keyIndex, entry.visibility.get(), t)) {
                state.visible = visible;
                ZeSpecialSetVisible(&handle, visible);
            }
            // A hidden special is not moved. In the update where it becomes visible it passes this
            // test and receives its matrix at once. Entries without visibility keys skip the test
            // and are always moved.
            if (!state.visible) continue;
        }
        ZeMtx m;
        ZeGCutEntryMatrix(instance, entry.anim.get(), &entry.matrix, t, &m, nullptr, 0);
        ZeSpecialSetMatrix(&handle, &m);
    }
}

void instZeGCutRigidDrawPass(ZeGCutInstance* instance, float t, int draw) {
    ZeGCutRigidSys* sys = instance->def->rigid.get();
    if (!sys || !instance->rigid) return;
    for (int i = 0; i < sys->count; ++i) {
        ZeGCutRigidEntry& entry = sys->entries.get()[i];
        ZeGCutRigidState& state = instance->rigid[i];
        // Both bits must be set: flags 0x6 pass, 0x2 alone is an entry that found no special and
        // is skipped.
        if ((entry.flags & (ZE_GCUTRIGID_BOUND | ZE_GCUTRIGID_DRAWN)) != (ZE_GCUTRIGID_BOUND | ZE_GCUTRIGID_DRAWN) ||
            !state.scene)
            continue;
        if (entry.visibility) {
            uint8_t visible = state.visible;
            // Visibility is evaluated even when draw is 0, so the key index and the visible state,
            // which instZeGCutLocatorsPass reads, keep up with time.
            if (StateAnimEvaluate(&visible, &state.keyIndex, entry.visibility.get(), t)) state.visible = visible;
        }
        if (!state.visible || !draw) continue;
        ZeMtx m;
        ZeGCutEntryMatrix(instance, entry.anim.get(), &entry.matrix, t, &m, nullptr, 0);
        const ZeSpecial handle = Handle(state);
        ZeSpecialDraw(&handle, &m);
        // Either bit of the 0x18 mask is enough to call the rigid hook. The draw hook after it has
        // no flag and runs for each entry drawn here.
        if ((entry.flags & ZE_GCUTRIGID_HOOK) && ZeGCutGameHooks.rigidHook)
            ZeGCutGameHooks.rigidHook(&entry, &state, &m);
        if (ZeGCutGameHooks.rigidDraw) ZeGCutGameHooks.rigidDraw(instance, &entry, &m);
    }
}

void instZeGCutCharPose(ZeGCutInstance* instance, float t) {
    ZeGCutCharSys* sys = instance->def->characters.get();
    if (!sys || !instance->characters || !ZeGCutGameHooks.characterPose) return;
    for (int i = 0; i < sys->count; ++i) {
        ZeGCutCharEntry& entry = sys->entries.get()[i];
        ZeGCutCharState& state = instance->characters[i];
        // Characters bound by the game's hook are not posed from here, though
        // instZeGCutCharDrawOnly still draws them when they have an object.
        if (state.object && !(entry.flags & ZE_GCUTCHAR_GAME_BOUND))
            ZeGCutGameHooks.characterPose(instance, instance->def, &state, &entry, t);
    }
}

void instZeGCutCharDrawOnly(ZeGCutInstance* instance, float t) {
    ZeGCutCharSys* sys = instance->def->characters.get();
    if (!sys || !instance->characters || !ZeGCutGameHooks.characterDraw) return;
    for (int i = 0; i < sys->count; ++i)
        if (instance->characters[i].object)
            ZeGCutGameHooks.characterDraw(instance, &instance->characters[i], &sys->entries.get()[i], t);
}

// Only characters the game's hook bound are handed back. The object is not tested, so the release
// hook may receive a state whose object is null.
void instZeGCutCharRelease(ZeGCutInstance* instance) {
    ZeGCutCharSys* sys = instance->def->characters.get();
    if (!sys || !instance->characters || !ZeGCutGameHooks.characterRelease) return;
    for (int i = 0; i < sys->count; ++i)
        if (sys->entries.get()[i].flags & ZE_GCUTCHAR_GAME_BOUND)
            ZeGCutGameHooks.characterRelease(instance, &instance->characters[i], &sys->entries.get()[i]);
}

int instZeGCutCharQuery(ZeGCutDef* def) {
    if (!def || !def->characters || !ZeGCutGameHooks.characterQuery) return 0;
    return ZeGCutGameHooks.characterQuery(def);
}

// ---------------------------------------------------------------------------------------------------
// Locators.

int ZeGCutDebrisFind(const char* name) {
    // Type 0 is the debris system's "null" template: no effect.
    const int type = DebrisTypeFind(name);
    // Folding 0 and negative answers into -1 lets instZeGCutLocatorUpdate recognise an unbound
    // type by the sign alone.
    return type > 0 ? type : -1;
}

int ZeGCutEmitCount(float* accumulator, float rate) {
    *accumulator += rate;
    // Rounding up emits the first particle at once and leaves the accumulator at zero or below as
    // a debt. At rate 0.25 the first frame gives 1 and leaves -0.75, the next three give 0, and
    // the fifth gives 1 again.
    int n = *accumulator > 0.0f ? static_cast<int>(std::ceil(*accumulator)) : 0;
    if (n > kMaxEmitPerFrame) {
        n = kMaxEmitPerFrame;
        *accumulator = 0.0f;  // the backlog of a damaged rate is dropped, not carried into later frames
    } else {
        *accumulator -= n;
    }
    return n;
}

void ZeGCutDebrisDirection(int code, const ZeMtx* matrix, ZeVec3* out) {
    static const ZeVec3 kAxes[9] = {{0, 1, 0},  {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0},
                                    {0, -1, 0}, {0, 1, 0}, {0, 0, 1},  {0, 0, -1}};
    // A code outside 0 to 8 falls back to entry 0, straight up, so the table is never read out of
    // range.
    const ZeVec3 axis = kAxes[code >= 0 && code <= 8 ? code : 0];
    // Codes 0 to 2 stay fixed whatever the matrix, while 3 to 8 turn with it: code 2 is always
    // down, but code 5 is down as the locator sees it. Normalising removes any scale the matrix
    // carries.
    if (code >= 3 && code <= 8 && matrix) {
        ZeVec3MtxRotate(out, &axis, matrix);
        ZeVec3Normalise(out, out);
    } else {
        *out = axis;
    }
}

void instZeGCutDebrisLocatorUpdate(ZeGCutInstance* instance, float t, ZeGCutLocEntry* locator, ZeGCutLocState* state,
                                   const ZeMtx* matrix) {
    ZeGCutLocSys* sys = instance->def->locators.get();
    const ZeGCutLocType& type = sys->types.get()[locator->type];
    const int effect = type.bound;
    // The effect was bound at fix-up and may have gone since, so it is checked on each call before
    // its number is used.
    if (!DebrisTypeExists(effect)) {
        ZE_ERROR("instZeGCutDebrisLocatorUpdate: Can no longer see debris effect %s", type.name ? type.name.get() : "");
        return;
    }
    float values[ZE_GCUT_CHANNELS_LOCATOR];
    ZeMtx m;
    // The null instance keeps the placement out: the matrix parameter is either the carrier's,
    // which already contains it, or the placement itself, and using both would apply it twice.
    ZeGCutEntryMatrix(nullptr, locator->anim.get(), &locator->matrix, t, &m, values, ZE_GCUT_CHANNELS_LOCATOR);
    float rate = locator->anim ? values[ZE_GCUT_CHANNEL_RATE] : 0.0f;
    if (!std::isfinite(rate)) rate = 0.0f;
    // A rate below -0.5 selects the effect's own rate, converted from per second to per frame at
    // 60 frames a second: 90 per second becomes 1.5. Values from -0.5 to 0 mean off.
    if (rate < -0.5f) rate = DebrisTypeParticlesPerSecond(effect) / 60.0f;
    // A rate of zero drops the carried fraction and also re-arms a one-shot, which can fire again
    // when the curve next rises above zero.
    if (rate <= 0.0f) {
        state->accumulator = 0.0f;
        state->fired = 0;
        return;
    }
    const bool oneShot = (locator->flags & ZE_GCUTLOC_ONE_SHOT) != 0;
    if (oneShot && state->fired) return;
    // A one-shot uses the rate only as an on switch; its size does not change the burst.
    int n = 1;
    if (!oneShot) {
        n = ZeGCutEmitCount(&state->accumulator, rate);
        if (n <= 0) return;
    }
    // The locator's matrix: its offset first, then the carrier's.
    if ((locator->flags & ZE_GCUTLOC_OFFSET) && locator->offset) ZeMtxMul(&m, locator->offset.get(), &m);
    // A null matrix means an unattached locator in an instance without placement, whose own matrix
    // is already final.
    if (matrix) ZeMtxMul(&m, &m, matrix);
    ZeVec3 direction;
    ZeGCutDebrisDirection(locator->direction, &m, &direction);
    const float horizontal = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    const int yaw = static_cast<int>(std::atan2(direction.x, direction.z) * kRadiansToAngle);
    // For a direction straight up the horizontal part is 0, so pitch is about 16384, a quarter
    // turn, and yaw is 0 because atan2(0, 0) is 0.
    const int pitch = static_cast<int>(std::atan2(direction.y, horizontal) * kRadiansToAngle);
    const ZeVec3 position = {m.m[3][0], m.m[3][1], m.m[3][2]};
    // The emission matrix turns +z onto the direction: pitch about x, then yaw about y.
    ZeMtx emission, identity;
    ZeMtxIdentity(&emission);
    ZeMtxIdentity(&identity);
    ZeMtxRotateA(&emission, -pitch);
    ZeMtxRotateB(&emission, yaw);
    if (oneShot) {
        // Set to -1 first so that, if no emitter is handed back, the test below skips the
        // orientation instead of using an old index.
        state->emitter = -1;
        DebrisEmitOnce(&state->emitter, effect, &position, 1);
        // The burst's particles are written at once: the emitter's orientation turns their flight.
        if (state->emitter >= 0) DebrisEmitterSetOrientation(state->emitter, &emission);
        // Marked as fired even when no emitter came back, so the burst is not retried every frame
        // while the rate stays above zero.
        state->fired = 1;
        return;
    }
    DebrisEmitCount(effect, &position, n, &emission, &identity);
}

void instZeGCutLocatorUpdate(ZeGCutInstance* instance, ZeGCutLocState* state, ZeGCutLocEntry* locator, float t,
                             const ZeMtx* matrix, int drawOnly) {
    ZeGCutLocSys* sys = instance->def->locators.get();
    const ZeGCutLocType& type = sys->types.get()[locator->type];
    // What bound means depends on the type's flags: an effect number for debris, a row of the hook
    // table for a game type. Negative means the name was not found, and such a locator does
    // nothing.
    if (type.bound < 0) return;
    if ((type.flags & ZE_GCUTLOCTYPE_DEBRIS) && !drawOnly)
        instZeGCutDebrisLocatorUpdate(instance, t, locator, state, matrix);
    // Debris is emitted only in the update pass and the game's hooks run only in the draw-only
    // pass, so running both passes in a frame does neither twice.
    if (!drawOnly) return;
    if ((type.flags & ZE_GCUTLOCTYPE_GAME) && ZeGCutGameHooks.locatorTypes &&
        ZeGCutGameHooks.locatorTypes[type.bound].callback)
        ZeGCutGameHooks.locatorTypes[type.bound].callback(instance, sys, state, locator, t, matrix);
    // The generic hook is skipped while the instance's rate is 0, whereas the type row above is
    // still called.
    if ((type.flags & ZE_GCUTLOCTYPE_LOOKUP) && ZeGCutGameHooks.locatorGeneric && instance->rate != 0.0f)
        ZeGCutGameHooks.locatorGeneric(instance, sys, state, locator, t, matrix);
}

void instZeGCutLocatorsPass(ZeGCutInstance* instance, float t, int drawOnly) {
    ZeGCutDef* def = instance->def;
    ZeGCutLocSys* sys = def->locators.get();
    if (!sys || !instance->locators) return;
    auto run = [&](uint8_t first, uint8_t count, const ZeMtx* matrix) {
        if (first == ZE_GCUT_NONE) return;
        // A first locator with a count of 0 still means one: first 4 and count 0 runs locator 4,
        // first 4 and count 3 runs 4, 5 and 6. The range is not checked here, so the entries must
        // stay within the locator count.
        for (int k = 0; k < (count > 0 ? count : 1); ++k)
            instZeGCutLocatorUpdate(instance, instance->locators + first + k, sys->entries.get() + first + k, t, matrix,
                                    drawOnly);
    };
    if (ZeGCutRigidSys* rigid = def->rigid.get()) {
        for (int i = 0; i < rigid->count; ++i) {
            ZeGCutRigidEntry& entry = rigid->entries.get()[i];
            const ZeGCutRigidState& state = instance->rigid[i];
            if (entry.firstLocator == ZE_GCUT_NONE || !(entry.flags & ZE_GCUTRIGID_BOUND)) continue;
            // Only entries the cut scene draws silence their locators when hidden; a hidden
            // special of the scene keeps its locators running.
            if ((entry.flags & ZE_GCUTRIGID_DRAWN) && !state.visible) continue;
            ZeMtx m;
            ZeGCutEntryMatrix(instance, entry.anim.get(), &entry.matrix, t, &m, nullptr, 0);
            run(entry.firstLocator, entry.locatorCount, &m);
        }
    }
    if (ZeGCutCharSys* characters = def->characters.get()) {
        for (int i = 0; i < characters->count; ++i) {
            ZeGCutCharEntry& entry = characters->entries.get()[i];
            if (entry.firstLocator == ZE_GCUT_NONE || !instance->characters[i].object) continue;
            ZeMtx m;
            // This matrix already includes the placement, so an attached locator gets it exactly
            // once, through its carrier.
            ZeGCutEntryMatrix(instance, entry.anim.get(), &entry.matrix, t, &m, nullptr, 0);
            run(entry.firstLocator, entry.locatorCount, &m);
        }
    }
    const ZeMtx* placement = (instance->flagsA & ZE_GCUTA_PLACED) ? &instance->placement : nullptr;
    // Attached locators are left out because their carrier runs them above; including them would
    // emit twice. If the carrier was skipped, its locators do not run at all this pass.
    for (int i = 0; i < sys->count; ++i)
        if (!instance->locators[i].attached)
            instZeGCutLocatorUpdate(instance, instance->locators + i, sys->entries.get() + i, t, placement, drawOnly);
}

// ---------------------------------------------------------------------------------------------------

void ZeGCutSystemsReset(ZeGCutInstance* instance) {
    ZeGCutDef* def = instance->def;
    if (!def) return;
    ZeGCutCamStateReset(instance);
    if (ZeGCutRigidSys* rigid = def->rigid.get(); rigid && instance->rigid) {
        for (int i = 0; i < rigid->count; ++i) {
            ZeGCutRigidEntry& entry = rigid->entries.get()[i];
            ZeGCutRigidState& state = instance->rigid[i];
            state.keyIndex = 0;
            state.visible = entry.flags & ZE_GCUTRIGID_VISIBLE;
            // Only specials with visibility keys are pushed back to their starting state. One
            // without keys keeps whatever visibility the scene gave it, and drawn entries read
            // state.visible directly.
            if (state.scene && entry.visibility && !(entry.flags & ZE_GCUTRIGID_DRAWN)) {
                const ZeSpecial handle = Handle(state);
                ZeSpecialSetVisible(&handle, state.visible);
            }
        }
    }
    if (ZeGCutCharSys* characters = def->characters.get(); characters && instance->characters) {
        // When the game supplies a reset hook it replaces the default below completely, so the
        // hook must reset blend, flags and clip itself.
        if (ZeGCutGameHooks.characterReset) {
            ZeGCutGameHooks.characterReset(instance);
        } else {
            for (int i = 0; i < characters->count; ++i) {
                ZeGCutCharState& state = instance->characters[i];
                state.blend = 0.0f;
                state.flags = 0;
                state.clip = ZE_GCUT_NONE;
            }
        }
    }
    if (ZeGCutLocSys* locators = def->locators.get(); locators && instance->locators)
        for (int i = 0; i < locators->count; ++i) {
            // The emitter index and the attached mark are kept; instZeGCutLocatorsPass depends on
            // attached to avoid running a carried locator twice.
            instance->locators[i].accumulator = 0.0f;
            instance->locators[i].fired = 0;
        }
    if (ZeGCutTrigSys* triggers = def->triggers.get(); triggers && instance->triggers)
        for (int i = 0; i < triggers->count; ++i) instance->triggers[i] = {};
}

int ZeGCutPartShapeMatches(const ZeGCutDef* def, const ZeGCutDef* part) {
    // Both references must be null or both present with equal counts. The test of a comes before
    // the counts are read, so two null references match without being followed.
    auto same = [](auto a, auto b) { return bool(a) == bool(b) && (!a || a->count == b->count); };
    if (!same(def->cameras, part->cameras) || !same(def->rigid, part->rigid) ||
        !same(def->characters, part->characters) || !same(def->locators, part->locators))
        return 0;
    if (def->locators && def->locators->typeCount != part->locators->typeCount) return 0;
    // The lengths must be exactly equal, because the playing definition's length goes on being
    // used for mirrored times after the link. Triggers are not compared, since ZeGCutPartLink
    // takes nothing from them.
    if (def->length != part->length) return 0;
    return 1;
}

int ZeGCutPartLink(ZeGCutDef* def, ZeGCutDef* part) {
    // The shape is checked before anything is written, so a refused part leaves the definition
    // unchanged. Equal counts are also what lets the loops below use one index for both sides.
    if (!def || !part || !ZeGCutPartShapeMatches(def, part)) return 0;
    if (ZeGCutCamSys* to = def->cameras.get()) {
        const ZeGCutCamSys* from = part->cameras.get();
        // The definition now refers to data of the part, so the part's buffer must not be
        // overwritten while it plays. Stored matrices, the start camera and the blend table remain
        // the definition's own.
        to->anims = from->anims;
        to->cuts = from->cuts;
        for (uint32_t i = 0; i < to->count; ++i) {
            // The flag and index must move together with the animation set, since the index names
            // a record within that set.
            to->cameras.get()[i].flags = from->cameras.get()[i].flags;
            to->cameras.get()[i].anim = from->cameras.get()[i].anim;
        }
    }
    for (int i = 0; def->rigid && i < def->rigid->count; ++i) {
        // Only the animation and visibility references change; names, bound scenes and specials
        // stay, so no new fix-up is needed. The key indices in the instance's states are not
        // touched here.
        def->rigid->entries.get()[i].anim = part->rigid->entries.get()[i].anim;
        def->rigid->entries.get()[i].visibility = part->rigid->entries.get()[i].visibility;
    }
    for (int i = 0; def->characters && i < def->characters->count; ++i)
        def->characters->entries.get()[i].anim = part->characters->entries.get()[i].anim;
    for (int i = 0; def->locators && i < def->locators->count; ++i)
        def->locators->entries.get()[i].anim = part->locators->entries.get()[i].anim;
    return 1;
}
