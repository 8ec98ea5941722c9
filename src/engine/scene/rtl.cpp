// Light sets: loading and upgrading ".rtl" files, the dynamic-light pool, the per-frame animation of the
// flicker, blend and ramp kinds, gathering lights for a character and building its light state, and
// light groups.
#include "engine/scene/rtl.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "engine/render/zecamera.h"

namespace {

// Offsets of the older layouts: version 2 and 3 sets keep 64 lights, the 76-byte records behind them.
constexpr int kOldFogOffset = 4 + 64 * int(sizeof(RtlLight));
// In those layouts the fog volumes begin where light 64 begins in the current one, at 4 + 64 * 140
// = 8964, so bytes from there on must not be read as lights before the upgrade.
constexpr int kOldLights = 64;

// The pool lies in the buffer handed to RtlInitDynamicLights and is not owned here. It is null
// when no pool was carved.
RtlLight* s_pool;
// Holds the requested count even when the carving failed, so it is only meaningful while s_pool is
// set; code that walks the pool tests s_pool first.
int s_poolCount;
float s_frameTime;
uint16_t s_nextNumber = 1;

uint16_t NextLightNumber() {
    const uint16_t number = s_nextNumber;
    // Wraps from 65,535 to 1, skipping 0. After a full round numbers repeat, so they are not
    // unique for ever.
    s_nextNumber = s_nextNumber == 0xFFFF ? 1 : uint16_t(s_nextNumber + 1);
    return number;
}

bool InUse(const RtlLight& light) { return light.kind != RTL_NONE; }

ZeVec3 Blend(const ZeVec3& a, const ZeVec3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

float Clamp01(float t) { return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t; }

// Advances one light by dt and writes its current colour. Kinds without an animation fall through
// untouched; RtlBuildLights fills in their colour instead.
void AnimateOne(RtlLight& light, float dt) {
    switch (light.kind) {
        case RTL_POINT_FLICKER:
            // The sign of the timer is the phase: from 0 up it counts down through the high
            // colour, below 0 it counts up through the low one. A timer that crosses 0 is replaced
            // by the next phase's length, so the overshoot is dropped: 0.1 left and a step of 0.25
            // still starts a full low phase.
            if (light.timer >= 0.0f) {
                light.colour = light.colourA;
                light.timer -= dt;
                if (light.timer <= 0.0f) light.timer = -(light.lowTime + ZeRandFloat() * light.randomLowTime);
            } else {
                light.colour = light.colourB;
                light.timer += dt;
                if (light.timer >= 0.0f) light.timer = light.randomHighTime * ZeRandFloat() + light.highTime;
            }
            break;
        case RTL_POINT_BLEND: {
            // Here the sign of the duration is the phase, and the timer runs from 0 towards it. A
            // positive duration blends from the low colour to the high one, a negative one back
            // again.
            const float d = light.blendDuration;
            // A duration of 0 has no blend to make: the phase ends at once at its far colour.
            if (d >= 0.0f) {
                light.timer += dt;
                const float t = d == 0.0f ? 1.0f : Clamp01(light.timer / d);
                light.colour = Blend(light.colourB, light.colourA, t);
                if (light.timer >= d) {
                    light.timer = 0.0f;
                    light.blendDuration = -(light.lowTime + ZeRandFloat() * light.randomLowTime);
                }
            } else {
                light.timer -= dt;
                // Timer and duration are both negative here, so the quotient is positive: a timer
                // of -0.5 against a duration of -2 gives 0.25, a quarter of the way from the high
                // colour to the low one. The duration cannot be 0 in this branch.
                const float t = Clamp01(light.timer / d);
                light.colour = Blend(light.colourA, light.colourB, t);
                if (light.timer <= d) {
                    light.timer = 0.0f;
                    light.blendDuration = ZeRandFloat() * light.randomHighTime + light.highTime;
                }
            }
            break;
        }
        case RTL_RAMP_FLICKER: {
            // The position runs from 0 at the high colour to 1 at the low one. The colour uses the
            // position from before this step's move.
            const float g = light.rampPosition;
            light.colour = Blend(light.colourA, light.colourB, g);
            // The clamp makes the ramp rest at an end when it arrives before the timer turns it
            // round.
            light.rampPosition = Clamp01(g + dt * light.rampSpeed);
            light.timer -= dt;
            if (light.timer <= 0.0f) {
                // For this kind the low time is the fixed interval between turns, while the high
                // times give the size of the new speed. Each turn reverses the sign, so the light
                // alternately brightens and dims at varying rates.
                light.timer = light.lowTime;
                const float speed = ZeRandFloat() * light.randomHighTime + light.highTime;
                light.rampSpeed = light.rampSpeed >= 0.0f ? -speed : speed;
            }
            break;
        }
        default: break;
    }
}

// The file sizes a version's layout gives: 128 lights and the fog volumes (version 4); 64 lights and the fog
// volumes behind them (version 3); version 2 files may end after their 64 lights (the upgrade sets up the fog
// volumes).
constexpr int kOldSetSize = kOldFogOffset + RTL_FOG_VOLUMES * int(sizeof(RtlFogVolume));

// Every float of a light in use is a number: a damaged word (a huge count written over one) reads as no number,
// which would light every character with it.
bool LightNumbersFinite(const RtlLight& light) {
    // Walks the floats from the position up to the timer as one array. The kind sits at byte 88,
    // so that is 88 / 4 = 22 floats; this depends on the field order that the header's assertions
    // pin down.
    const float* words = &light.position.x;
    for (int i = 0; i < int(offsetof(RtlLight, kind) / sizeof(float)); ++i)
        if (!std::isfinite(words[i])) return false;
    // These four lie behind the kind among integer fields, so the walk above does not reach them.
    return std::isfinite(light.blendDuration) && std::isfinite(light.multiplier) && std::isfinite(light.rampSpeed) &&
           std::isfinite(light.rampPosition);
}

// Whether the loaded bytes (size of them) make a light set of their version; reason says why not. A version 1
// set is taken as it is (its layout is not known here; the upgrade reports it).
bool SetWhole(const RtlLightSet* set, int size, char* reason, int reasonSize) {
    const int version = set->version;
    if (version < 1 || version > RTL_VERSION) {
        snprintf(reason, size_t(reasonSize), "its version %d is none of 1 to %d", version, int(RTL_VERSION));
        return false;
    }
    // Versions 3 and 4 have one exact size, 8964 + 32 * 76 = 11,396 and 20,356 bytes. Version 2
    // may be anything from 8964 to 11,396 bytes, with or without its fog volumes.
    const int least = version == 4 ? int(sizeof(RtlLightSet)) : version == 3 ? kOldSetSize : kOldFogOffset;
    const int most = version == 4 ? int(sizeof(RtlLightSet)) : kOldSetSize;
    if (version > 1 && (size < least || size > most)) {
        if (least == most)
            snprintf(reason, size_t(reasonSize), "it holds %d bytes where a version %d set holds %d", size, version,
                     least);
        else
            snprintf(reason, size_t(reasonSize), "it holds %d bytes where a version %d set holds %d to %d", size,
                     version, least, most);
        return false;
    }
    // An old set is checked over its 64 lights only, since fog data follows them. The check ends
    // at the first light of kind 0, as the animation and the gathering do.
    const int lights = version == 4 ? RTL_LIGHTS : kOldLights;
    for (int i = 0; version > 1 && i < lights && InUse(set->lights[i]); ++i)
        if (!LightNumbersFinite(set->lights[i])) {
            snprintf(reason, size_t(reasonSize), "light %d holds a value that is not a number", i);
            return false;
        }
    return true;
}

// Upgrades a loaded set to the current version.
void Upgrade(RtlLightSet* set, const char* name) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(set);
    const int version = set->version;
    if (version == 1) {
        ZE_ERROR("Out of date light set V1 - %s - Please delete", name);
        set->version = RTL_VERSION;
        return;
    }
    if (version == 2) {
        // The defaults are written at the old place, so that a version 2 set then goes through the
        // same move as a version 3 set.
        RtlFogVolume* old = reinterpret_cast<RtlFogVolume*>(bytes + kOldFogOffset);
        old[0].kind = 1;
        old[0].radius = 10.0f;
        old[0].position = ZeVec3{0.0f, 0.0f, 0.0f};
        for (int i = 1; i < RTL_FOG_VOLUMES; ++i) old[i].kind = 0;
    }
    if (version == 2 || version == 3) {
        // The fog must move before the loop below: its old bytes lie over lights 64 to 81, and
        // clearing their kinds first would damage it.
        memmove(set->fog, bytes + kOldFogOffset, sizeof set->fog);
        // Without this, leftover fog bytes could pass for lights. Only the kind is cleared; the
        // other bytes of these lights keep their old content.
        for (int i = kOldLights; i < RTL_LIGHTS; ++i) set->lights[i].kind = RTL_NONE;
    }
    for (RtlLight& light : set->lights) {
        // Free lights get a number too, so loading a set uses up 128 numbers.
        light.number = NextLightNumber();
        // The negated test also catches a value that is not a number, which the leftover bytes of
        // unused lights may hold. A multiplier of 0, as in a zeroed field, becomes 1.
        if (!(light.multiplier >= 1.0f)) light.multiplier = 1.0f;
    }
    set->version = RTL_VERSION;
}

// Offers a light of the strength to the three strongest, which stay in strength order.
void Offer(RtlCharacterLights* record, RtlLight* light, float strength) {
    // Looks for the place from the weakest end. The strict comparison leaves an equal light that
    // came earlier in front.
    int at = record->count;
    while (at > 0 && strength > record->strengths[at - 1]) --at;
    if (at >= RTL_CHOSEN) return;
    // With a full record the weakest drops out: offering 0.6 to 0.9, 0.5 and 0.2 gives place 1,
    // moves 0.5 to the last slot and overwrites 0.2.
    const int last = record->count < RTL_CHOSEN ? record->count : RTL_CHOSEN - 1;
    for (int i = last; i > at; --i) {
        record->lights[i] = record->lights[i - 1];
        record->strengths[i] = record->strengths[i - 1];
    }
    record->lights[at] = light;
    record->strengths[at] = strength;
    if (record->count < RTL_CHOSEN) ++record->count;
}

// 1 at or inside the inner radius, falling to 0 at the outer one.
float Falloff(const RtlLight& light, float distance) {
    // Avoids a division by 0 when the radii are equal or reversed; such a light has full strength
    // wherever the caller finds it in reach. Otherwise, with inner 2 and outer 6, a distance of 3
    // gives 1 - 1/4 = 0.75.
    if (!(light.outer > light.inner)) return 1.0f;
    return 1.0f - Clamp01((distance - light.inner) / (light.outer - light.inner));
}

// True when the light must not reach this user. Antilights pass here, because their associate mask
// is compared with the mask of each light in RtlAntilightFactor.
bool Filtered(const RtlLight& light, int userId) {
    if (userId < 0 || light.kind == RTL_ANTILIGHT) return false;
    // User id 18 is 16 + 2, so its bit is 1 << 2 = 4. A light that excludes bit 4 is dropped even
    // if it also associates it, and the 16 drops lights with no associate mask.
    const uint16_t bit = uint16_t(1u << (userId & 15));
    if (light.exclude & bit) return true;
    if (light.associate && !(light.associate & bit)) return true;
    return (userId & 16) && !light.associate;
}

// Offers one light to the record according to its kind. The distance must be strictly less than
// the outer radius, so a light whose outer radius is 0 reaches nothing.
void GatherOne(RtlCharacterLights* record, const ZeVec3* position, RtlLight& light, int userId) {
    if ((light.flags & RTL_FLAG_IGNORED) || Filtered(light, userId)) return;
    const float distance = ZeVec3Dist(position, &light.position, nullptr);
    const bool reaches = distance < light.outer;
    switch (light.kind) {
        case RTL_AMBIENT:
            // An ambient light does not fall off: it competes at full strength anywhere within its
            // outer radius.
            if (reaches && 1.0f >= record->threshold) Offer(record, &light, 1.0f);
            break;
        case RTL_POINT:
        case RTL_POINT_FLICKER:
        case RTL_DIRECTIONAL:
        case RTL_POINT_BLEND:
        case RTL_RAMP_FLICKER: {
            if (!reaches) break;
            const float strength = Falloff(light, distance);
            if (strength >= record->threshold) Offer(record, &light, strength);
            // The shadow light is picked apart from the three chosen ones, so a light below the
            // threshold or crowded out can still cast the shadow. Meeting the current shadow light
            // again refreshes its strength and direction even if it is now weaker.
            if ((light.flags & RTL_FLAG_SHADOW) && strength != 0.0f &&
                (record->shadowLight == &light || strength > record->shadowStrength)) {
                record->shadowLight = &light;
                record->shadowStrength = strength;
                record->shadowNumber = light.number;
                // The shadow direction is opposite to the one RtlBuildLights lights from: a
                // directional light's vector is negated, and for the others the operands of the
                // subtraction are swapped. It is not normalised here.
                if (light.kind == RTL_DIRECTIONAL)
                    ZeVec3Scale(&record->shadowDirection, &light.direction, -1.0f);
                else
                    ZeVec3Sub(&record->shadowDirection, position, &light.position);
            }
            break;
        }
        // A strength of 2 is above any falloff or ambient strength, so this kind ranks first.
        // Neither distance nor threshold is tested, and the building puts the weight back to 1.
        case RTL_CAMERA_DIRECTIONAL: Offer(record, &light, 2.0f); break;
        case RTL_ANTILIGHT:
            // The first three antilights in reach are kept, in gathering order and not by
            // strength. One with strength 0 takes no slot.
            if (reaches && record->antilightCount < RTL_ANTILIGHTS) {
                const float strength = Falloff(light, distance);
                if (strength != 0.0f) {
                    record->antilights[record->antilightCount] = &light;
                    record->antilightStrengths[record->antilightCount++] = strength;
                }
            }
            break;
        default: break;
    }
}

// Checks the id's range only, so the id of a freed light still gives its record. The caller's name
// goes into the error.
RtlLight* PoolLight(int id, const char* caller) {
    if (!s_pool || id < 0 || id >= s_poolCount) {
        ZE_ERROR("%s - no dynamic light %d", caller, id);
        return nullptr;
    }
    return &s_pool[id];
}

// Frees the one-frame lights, as the next animation step would.
void FreeFrameLights() {
    for (int i = 0; s_pool && i < s_poolCount; ++i)
        if (s_pool[i].poolFlags & RTL_POOL_ONE_FRAME) {
            s_pool[i].kind = RTL_NONE;
            s_pool[i].poolFlags = 0;
        }
}

}  // namespace

void RtlCharacterLightsClear(RtlCharacterLights* record) {
    // The threshold belongs to the caller's set-up, so it is carried over the reset of all other
    // fields.
    const float threshold = record->threshold;
    *record = RtlCharacterLights{};
    record->threshold = threshold;
}

// ---------------------------------------------------------------------------------------------------
// The module.

int RtlInitDynamicLights(uint8_t** cursor, uint8_t* end, int count) {
    s_pool = nullptr;
    s_poolCount = count;
    if (count == 0) return 0;
    // Rounds up to the next multiple of 16: an address ending in 0x05 becomes one ending in 0x10.
    // The rounding can pass the end of the buffer, hence the test of at against end before the
    // space is measured.
    uint8_t* at = cursor && *cursor ? reinterpret_cast<uint8_t*>((uintptr_t(*cursor) + 15) & ~uintptr_t(15)) : nullptr;
    // Computed in 64 bits so that a large count cannot overflow and appear to fit.
    const int64_t bytes = int64_t(count) * int64_t(sizeof(RtlLight));
    if (count < 0 || !at || !end || at > end || bytes > end - at) {
        ZE_ERROR("Buffer not big enough for %d dynamic lights", count);
        return count;
    }
    // Zero bytes mean kind 0, so the whole pool starts out free.
    memset(at, 0, size_t(bytes));
    s_pool = reinterpret_cast<RtlLight*>(at);
    *cursor = at + bytes;
    return count;
}

void RtlModuleReset() { FreeFrameLights(); }

RtlLightSet* RtlLoadLightSet(const char* name, uint8_t** cursor, uint8_t* end) {
    uint8_t* at = cursor && *cursor ? reinterpret_cast<uint8_t*>((uintptr_t(*cursor) + 15) & ~uintptr_t(15)) : nullptr;
    if (!at || !end || at > end || end - at < int64_t(sizeof(RtlLightSet))) {
        ZE_ERROR("RtlLoadLightSet - no room for the light set %s", name ? name : "");
        return nullptr;
    }
    memset(at, 0, sizeof(RtlLightSet));
    // The limit is the set's size: a longer file is refused. A shorter one is an older version's (the rest
    // stays zero) or a damaged one, refused whole with the other faults its version tells.
    const int size = name ? ZeFileLoadBuffer(name, at, int(sizeof(RtlLightSet))) : 0;
    if (size <= 0) {
        ZE_ERROR("RtlLoadLightSet - %s is missing, empty or longer than a light set", name ? name : "");
        return nullptr;
    }
    auto* set = reinterpret_cast<RtlLightSet*>(at);
    char reason[96] = "";
    // A file too short for the version word is turned away before SetWhole reads the version.
    if (size < int(sizeof set->version) || !SetWhole(set, size, reason, int(sizeof reason))) {
        ZE_ERROR("RtlLoadLightSet - %s is not a light set: %s", name, reason[0] ? reason : "it has no version");
        // Clears what was read, because the cursor stays put and the same memory may serve the
        // next caller.
        memset(at, 0, sizeof(RtlLightSet));
        return nullptr;
    }
    Upgrade(set, name);
    *cursor = at + sizeof(RtlLightSet);
    return set;
}

// The image is written as it stands in memory, with the current colours, timers and light numbers.
// A later load numbers the lights afresh.
int RtlSaveLightSet(const RtlLightSet* set, const char* name) {
    if (!set || !name || !name[0]) {
        ZE_ERROR("RtlSaveLightSet - no light set or no file name");
        return 0;
    }
    const ZeFileHandle file = ZeFileOpen(name, ZE_FILE_WRITE);
    if (!file) {
        ZE_ERROR("RtlSaveLightSet - cannot open %s to write", name);
        return 0;
    }
    if (ZeFileWrite(file, set, int(sizeof *set)) != int(sizeof *set)) {
        ZeFileCloseDiscard(file);
        ZE_ERROR("RtlSaveLightSet - %s: the write failed; the old file is kept", name);
        return 0;
    }
    if (!ZeFileClose(file)) {
        ZE_ERROR("RtlSaveLightSet - %s: the close failed; the old file is kept", name);
        return 0;
    }
    return 1;
}

uint16_t RtlLightNumberNext() { return NextLightNumber(); }

void RtlAnimateLights(RtlLightSet* set, float frameTime) {
    s_frameTime = frameTime;
    // One walk of the pool: last frame's one-frame lights are freed, the rest in use animate.
    for (int i = 0; s_pool && i < s_poolCount; ++i) {
        RtlLight& light = s_pool[i];
        // A one-frame light lives from its creation to the next call of this function, so it must
        // be added after this step and before the gathering that is to see it.
        if (light.poolFlags & RTL_POOL_ONE_FRAME) {
            light.kind = RTL_NONE;
            light.poolFlags = 0;
        } else if (InUse(light)) {
            AnimateOne(light, frameTime);
        }
    }
    if (!set) return;
    for (RtlLight& light : set->lights) {
        // The first light of kind 0 ends the set, so any light placed behind a gap is not
        // animated.
        if (!InUse(light)) break;
        AnimateOne(light, frameTime);
    }
}

float RtlFrameTime() { return s_frameTime; }

void RtlGatherLights(RtlCharacterLights* record, const ZeVec3* position, RtlLightSet* set, int userId) {
    // One call takes either the set or the pool. For both, gather twice into the same record
    // without clearing it between; the offers merge by strength.
    if (set) {
        for (RtlLight& light : set->lights) {
            if (!InUse(light)) break;
            GatherOne(record, position, light, userId);
        }
        return;
    }
    // The pool may have gaps where lights were freed, so free records are skipped here and do not
    // end the walk.
    for (int i = 0; s_pool && i < s_poolCount; ++i)
        if (InUse(s_pool[i])) GatherOne(record, position, s_pool[i], userId);
}

float RtlAntilightFactor(const RtlCharacterLights* record, const RtlLight* light, float weight) {
    float strongest = 0.0f;
    for (int i = 0; i < record->antilightCount; ++i) {
        const RtlLight* anti = record->antilights[i];
        // An antilight with no associate mask dims every light; one with a mask dims only lights
        // that share a bit with it, so a light with an empty mask escapes it.
        if ((!anti->associate || (anti->associate & light->associate)) && record->antilightStrengths[i] > strongest)
            strongest = record->antilightStrengths[i];
    }
    // Antilights do not add up. With strengths 0.5 and 0.3, a weight of 0.8 and a multiplier of 2
    // give 0.5 * 1.6 = 0.8.
    return (1.0f - strongest) * (weight * light->multiplier);
}

// Run this after the gathering and before the next animation step: the record holds pointers into
// the set or the pool, and that step may free a light they point to.
void RtlBuildLights(RtlCharacterLights* record, const ZeVec3* position, float scale, const ZeMtx* matrix) {
    ZeVec3 ambient{0.0f, 0.0f, 0.0f};
    bool haveCamera = false;
    ZeMtx camera;
    // Visits all three slots, so that unused ones end up black with an upward direction and keep
    // nothing from an earlier build.
    for (int i = 0; i < RTL_CHOSEN; ++i) {
        ZeVec3& colour = record->colours[i];
        ZeVec3& direction = record->directions[i];
        colour = ZeVec3{0.0f, 0.0f, 0.0f};
        direction = ZeVec3{0.0f, 1.0f, 0.0f};
        if (i >= record->count || !record->lights[i]) continue;
        RtlLight* light = record->lights[i];
        float weight = record->strengths[i];
        switch (light->kind) {
            case RTL_POINT:
            case RTL_POINT_FLICKER:
            case RTL_POINT_BLEND:
            case RTL_RAMP_FLICKER:
                // Without a position a point light has no direction; its slot stays black and it
                // adds nothing to the ambient colour.
                if (!position) continue;
                ZeVec3Sub(&direction, &light->position, position);
                // A light exactly at the position lights from above.
                if (ZeVec3Normalise(&direction, &direction) == 0.0f) direction = ZeVec3{0.0f, 1.0f, 0.0f};
                break;
            case RTL_DIRECTIONAL: direction = light->direction; break;
            default: {
                // Ambient and camera-directional lights land here. Their angles turn the forward
                // axis, then the camera matrix turns the result, so they keep their direction
                // relative to the view. The camera is fetched at most once per call.
                if (!haveCamera) {
                    ZeCameraGetMtx(&camera);
                    haveCamera = true;
                }
                const int angles[3] = {light->angleX, light->angleY, 0};
                ZeMtx turn;
                ZeMtxFromAngles(&turn, angles);
                const ZeVec3 forward{0.0f, 0.0f, 1.0f};
                ZeVec3MtxRotate(&direction, &forward, &turn);
                ZeVec3MtxRotate(&direction, &direction, &camera);
                // Replaces the gathering strength, which for a camera light is the ranking value 2
                // and would double its brightness.
                weight = 1.0f;
                break;
            }
        }
        switch (light->kind) {
            case RTL_POINT_FLICKER:
            case RTL_POINT_BLEND:
            case RTL_RAMP_FLICKER: break;
            // AnimateOne does not write the colour of these kinds, so it is taken from the high
            // colour at each build; a changed high colour shows at once.
            default: light->colour = light->colourA; break;
        }
        const float f = RtlAntilightFactor(record, light, weight);
        ZeVec3Scale(&colour, &light->colour, f);
        if (matrix) ZeVec3MtxRotate(&direction, &direction, matrix);
        ZeVec3 lit;
        // The ambient share comes from the high colour, not the current one, so it does not
        // flicker with the light.
        ZeVec3Scale(&lit, &light->colourA, f);
        ZeVec3Add(&ambient, &ambient, &lit);
    }
    // Each channel is limited to 1 before the scale is applied, so a scale of 2 can still give an
    // ambient of 2. The three light colours are not limited.
    ambient.x = ambient.x > 1.0f ? 1.0f : ambient.x;
    ambient.y = ambient.y > 1.0f ? 1.0f : ambient.y;
    ambient.z = ambient.z > 1.0f ? 1.0f : ambient.z;
    if (scale != 1.0f) {
        for (ZeVec3& colour : record->colours) ZeVec3Scale(&colour, &colour, scale);
        ZeVec3Scale(&ambient, &ambient, scale);
    }
    record->ambient = ambient;
}

// ---------------------------------------------------------------------------------------------------
// Dynamic lights.

int RtlDynamicLightNew() {
    for (int i = 0; s_pool && i < s_poolCount; ++i) {
        RtlLight& light = s_pool[i];
        if (InUse(light)) continue;
        // Wipes everything from the previous use, including the one-frame flag. The radii are 0
        // afterwards, so the light reaches nothing until its strength is set.
        light = RtlLight{};
        light.kind = RTL_POINT;
        light.multiplier = 1.0f;
        light.number = NextLightNumber();
        return i;
    }
    return -1;
}

RtlLight* RtlDynamicLight(int id) { return PoolLight(id, "RtlDynamicLight"); }

void RtlDynamicLightSetType(int id, int kind) {
    if (RtlLight* light = PoolLight(id, "RtlDynamicLightSetType")) {
        light->kind = uint8_t(kind);
        if (kind == RTL_NONE) light->poolFlags = 0;
    }
}

void RtlDynamicLightSetColour(int id, const ZeVec3* colour, int) {
    // Both colours are set so that the current one is right before any animation or build. The low
    // colour is left alone.
    if (RtlLight* light = PoolLight(id, "RtlDynamicLightSetColour")) light->colourA = light->colour = *colour;
}

void RtlDynamicLightSetStrength(int id, float inner, float outer) {
    if (RtlLight* light = PoolLight(id, "RtlDynamicLightSetStrength")) {
        light->inner = inner;
        light->outer = outer;
    }
}

int RtlFrameLightAdd(const ZeVec3* position, const ZeVec3* colour, float inner, float outer) {
    const int id = RtlDynamicLightNew();
    if (id < 0) {
        ZE_ERROR("RtlFrameLightAdd - all %d dynamic lights are in use", s_poolCount);
        return -1;
    }
    RtlLight& light = s_pool[id];
    light.position = *position;
    light.colourA = light.colour = *colour;
    light.inner = inner;
    light.outer = outer;
    // Set after RtlDynamicLightNew, which clears the flags.
    light.poolFlags = RTL_POOL_ONE_FRAME;
    return id;
}

int RtlDynamicLightsInUse() {
    int used = 0;
    for (int i = 0; s_pool && i < s_poolCount; ++i) used += InUse(s_pool[i]) ? 1 : 0;
    return used;
}

// ---------------------------------------------------------------------------------------------------
// Light groups.

int RtlLightGroupFind(const RtlLightSet* set, const char* name) {
    if (!set || !name || !*name) return -1;
    int group = 0;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9') return -1;
        group = group * 10 + (*c - '0');
        // Tested at each digit, so a long string of digits cannot overflow the sum. "12" gives 1 *
        // 10 + 2 = 12, "007" gives 7 and "256" is refused, as the id is one byte.
        if (group > 255) return -1;
    }
    if (group == 0) return -1;
    for (const RtlLight& light : set->lights) {
        if (!InUse(light)) break;
        if (light.group == group) return group;
    }
    return -1;
}

int RtlLightGroupGet(const RtlLightSet* set, int group, RtlLightGroup* out) {
    // Set before the checks, so the caller can loop over the result even when there is no set or
    // no valid group.
    out->count = 0;
    if (!set || group <= 0) return 0;
    for (int i = 0; i < RTL_LIGHTS; ++i) {
        if (!InUse(set->lights[i])) break;
        // An index is at most 127 and the list has room for all 128 lights, so neither the byte
        // nor the array can overflow.
        if (set->lights[i].group == group) out->lights[out->count++] = uint8_t(i);
    }
    return out->count;
}
