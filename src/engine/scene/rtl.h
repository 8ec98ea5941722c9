// Light sets. A level's lights are a light set (RtlLightSet) read from its ".rtl" file and used in place:
// up to 128 placed lights of nine kinds, animated each frame and gathered for each character drawn into
// three directional lights and an ambient colour. Dynamic lights, placed by game code, live in a pool
// carved at start-up and are gathered like the set's; one-frame lights are dynamic lights that the next
// animation step frees. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"

enum {
    RTL_LIGHTS = 128,
    RTL_FOG_VOLUMES = 32,
    RTL_VERSION = 4,
    RTL_CHOSEN = 3,      // lights a character is lit by
    RTL_ANTILIGHTS = 3,  // antilights a character gathers
};

// Light kinds (0 ends a set).
enum RtlLightKind {
    RTL_NONE = 0,
    RTL_AMBIENT = 1,
    RTL_POINT = 2,
    RTL_POINT_FLICKER = 3,
    RTL_DIRECTIONAL = 4,
    RTL_CAMERA_DIRECTIONAL = 5,
    RTL_POINT_BLEND = 6,
    RTL_ANTILIGHT = 7,
    RTL_RAMP_FLICKER = 8,
};

enum {
    RTL_FLAG_IGNORED = 1,  // the gathering passes the light over
    RTL_FLAG_SHADOW = 2,   // casts the character's shadow
};

enum {
    RTL_POOL_ONE_FRAME = 1,  // poolFlags: freed by the next animation step or the module reset
};

// A light (140 bytes), in sets and in the dynamic pool.
struct RtlLight {
    ZeVec3 position;
    ZeVec3 direction;  // directional lights
    ZeVec3 colour;     // the current colour, written by the animation
    ZeVec3 colourA;    // high colour
    ZeVec3 colourB;    // low colour
    float inner;       // radius of full strength
    float outer;       // radius beyond which the light does not reach
    float highTime;    // ramp flicker: its step
    float randomHighTime;
    float lowTime;
    float randomLowTime;
    float timer;  // the animation's phase timer
    uint8_t kind;
    uint8_t flags;
    int16_t angleX;  // binary angles of the ambient, camera-directional and antilight kinds
    int16_t angleY;
    uint16_t associate;  // user ids it lights (bit per id 0 to 15); 0 all
    uint16_t exclude;    // user ids it never lights
    uint8_t unused98[2];
    float blendDuration;  // point blend: its sign is the phase
    uint16_t userId;
    uint16_t number;  // given at load, never 0
    float multiplier;
    float rampSpeed;
    float rampPosition;  // 0 to 1
    uint8_t group;       // the light group, 0 none
    uint8_t poolFlags;   // dynamic pool only: bit 0 freed by the next animation step
    uint8_t unused122[18];
};
static_assert(sizeof(RtlLight) == 140, "a light is 140 bytes");
static_assert(offsetof(RtlLight, colour) == 24 && offsetof(RtlLight, colourA) == 36 &&
                  offsetof(RtlLight, colourB) == 48 && offsetof(RtlLight, inner) == 60 &&
                  offsetof(RtlLight, timer) == 84 && offsetof(RtlLight, kind) == 88 &&
                  offsetof(RtlLight, flags) == 89 && offsetof(RtlLight, angleX) == 90 &&
                  offsetof(RtlLight, associate) == 94 && offsetof(RtlLight, exclude) == 96 &&
                  offsetof(RtlLight, blendDuration) == 100 && offsetof(RtlLight, userId) == 104 &&
                  offsetof(RtlLight, number) == 106 && offsetof(RtlLight, multiplier) == 108 &&
                  offsetof(RtlLight, rampSpeed) == 112 && offsetof(RtlLight, rampPosition) == 116 &&
                  offsetof(RtlLight, group) == 120,
              "light fields");

// A fog volume (76 bytes): the level's lighting interface and the light editor read it.
struct RtlFogVolume {
    float fogStart;
    float fogEnd;
    uint32_t fogColour;  // red, green, blue and the density in the top byte
    int32_t blur;
    uint32_t hazeColour;
    int32_t kind;  // 0 free, 1 spherical; the first record's enable word
    uint32_t unused24;
    float radius;
    ZeVec3 position;
    uint8_t unused44[32];
};
static_assert(sizeof(RtlFogVolume) == 76, "a fog volume is 76 bytes");
static_assert(offsetof(RtlFogVolume, kind) == 20 && offsetof(RtlFogVolume, radius) == 28 &&
                  offsetof(RtlFogVolume, position) == 32,
              "fog volume fields");

// The set (20,356 bytes): the ".rtl" file's image.
struct RtlLightSet {
    int32_t version;
    RtlLight lights[RTL_LIGHTS];
    RtlFogVolume fog[RTL_FOG_VOLUMES];
};
static_assert(sizeof(RtlLightSet) == 20356, "a light set is 20,356 bytes");
static_assert(offsetof(RtlLightSet, lights) == 4 && offsetof(RtlLightSet, fog) == 17924, "light set parts");

// What the gathering and building give one character. The caller keeps one per character, sets its
// threshold once and clears it (RtlCharacterLightsClear) before each gathering.
struct RtlCharacterLights {
    float threshold;               // lights weaker than this are not offered (0 by default)
    int count;                     // chosen lights, strongest first (ties: the earlier gathered first)
    RtlLight* lights[RTL_CHOSEN];  // the build writes their current colour
    float strengths[RTL_CHOSEN];
    int antilightCount;
    const RtlLight* antilights[RTL_ANTILIGHTS];
    float antilightStrengths[RTL_ANTILIGHTS];
    const RtlLight* shadowLight;  // the strongest shadow-casting light, or null
    float shadowStrength;
    ZeVec3 shadowDirection;
    int shadowNumber;
    // Written by the building.
    ZeVec3 colours[RTL_CHOSEN];
    ZeVec3 directions[RTL_CHOSEN];
    ZeVec3 ambient;
};

// Clears the chosen lights, the antilights and the shadow light; the threshold is kept.
void RtlCharacterLightsClear(RtlCharacterLights* record);

// ---------------------------------------------------------------------------------------------------
// The module.

// Carves count zeroed lights (16-byte aligned) from the buffer as the dynamic pool. No room: the error
// "Buffer not big enough for %d dynamic lights", no pool and the cursor unchanged. -> count.
int RtlInitDynamicLights(uint8_t** cursor, uint8_t* end, int count);
// The module reset (at a mode's end): frees the one-frame lights; the other dynamic lights stay with
// the game code that took them.
void RtlModuleReset();
// Loads the ".rtl" file at the 16-aligned cursor into a zero-filled set and upgrades it to version 4,
// numbering its lights; advances the cursor by the set's size. A missing file, one longer than a set
// or no room is reported and gives null with the cursor unchanged.
RtlLightSet* RtlLoadLightSet(const char* name, uint8_t** cursor, uint8_t* end);
// Writes the set (20,356 bytes) to the file in one write, replacing it only when the write and the close
// succeeded (an old file stays whole otherwise). -> 1 saved, 0 not (reported).
int RtlSaveLightSet(const RtlLightSet* set, const char* name);
// The next light number of the loader's counter (1 to 65,535, then round again).
uint16_t RtlLightNumberNext();
// Frees the last frame's one-frame lights, remembers the frame time and animates the dynamic lights in
// use, then the set's lights up to the first of kind 0.
void RtlAnimateLights(RtlLightSet* set, float frameTime);
// Offers the lights that reach the position to the record: the set's (up to the first of kind 0), or
// with a null set the dynamic lights in use. A user id u at 0 or more filters them (bits 0 to 3 the
// id, bit 4 only lights with an associate mask); -1 takes all.
void RtlGatherLights(RtlCharacterLights* record, const ZeVec3* position, RtlLightSet* set, int userId);
// Turns the record's chosen lights into colours and directions (transformed by the matrix when given)
// and the ambient colour; a scale other than 1 scales them.
void RtlBuildLights(RtlCharacterLights* record, const ZeVec3* position, float scale, const ZeMtx* matrix);
// 1 - the strongest of the record's antilights that reach the light, times its weight x multiplier.
float RtlAntilightFactor(const RtlCharacterLights* record, const RtlLight* light, float weight);
// The frame time of the last animation step.
float RtlFrameTime();

// ---------------------------------------------------------------------------------------------------
// Dynamic lights. Ids are pool indices; a record of kind 0 is free.

// Takes a free light: zeroed, a point light with multiplier 1 and the next light number. -> its id, or
// -1 when none is left.
int RtlDynamicLightNew();
// The light of an id (for its position and the rest), null for a bad id.
RtlLight* RtlDynamicLight(int id);
// The light's kind; 0 frees it.
void RtlDynamicLightSetType(int id, int kind);
// Colour A and the current colour; the third argument is not read.
void RtlDynamicLightSetColour(int id, const ZeVec3* colour, int unused);
// The inner and the outer radius.
void RtlDynamicLightSetStrength(int id, float inner, float outer);
// A point light for this frame only, freed by the next animation step. -> its id, or -1 (reported)
// when the pool is full.
int RtlFrameLightAdd(const ZeVec3* position, const ZeVec3* colour, float inner, float outer);
// Lights of the pool in use.
int RtlDynamicLightsInUse();

// ---------------------------------------------------------------------------------------------------
// Light groups: byte 120 of a light is its group id (0 none). The level loader selects a group by the
// name of its setting, which is the id in decimal.

struct RtlLightGroup {
    int count;
    uint8_t lights[RTL_LIGHTS];  // indices into the set, in set order
};

// The group whose id the name spells, when a light of the set carries it; -1 otherwise.
int RtlLightGroupFind(const RtlLightSet* set, const char* name);
// Fills out with the indices of the group's lights. -> their count.
int RtlLightGroupGet(const RtlLightSet* set, int group, RtlLightGroup* out);
