// Writes particle list files (".ptl") from a plain description: effect types in the newest record layout
// and placements in the layout of any version 5 to 34, with the byte offset of every field it writes, so
// that a test can change or cut exactly one field. The reader tests, the fuzz seeds, the benchmarks and the
// sample world use it. Offsets are named by where the field is:
//   "version", "type count", "t0.name", "t0.rate", "t0.budget", "t0.on time", "t0.random on time",
//   "t0.off time", "t0.random off time", "t0.emit shape", "t0.motion", "t0.render kind", "t0.cut on",
//   "t0.cut off", "t0.emitter velocity", "t0.emit variation", "t0.start vector", "t0.gravity", "t0.life",
//   "t0.colour", "t0.alpha", "t0.width", "t0.height", "t0.rotation", "t0.texture", "t0.collision",
//   "t0.spheres", "t0.draw flag", "t0.damage flags", "t0.repeat", "t0.sound count", "t0.s1.name",
//   "t0.s1.control", "t0.ghosts", "t0.ghost separation", "t0.star points", "t0.radius ratio",
//   "t0.ramp time", "t0.end", "placement count", "p3.position", "p3.emit rotation", "p3.rotation",
//   "p3.rotation extra", "p3.phase", "p3.type", "p3.switch type", "p3.switch id", "p3.switch var",
//   "p3.bounce words", "p3.plane offset", "p3.bounce factor", "p3.group", "p3.priority",
//   "p3.dynamic priority", "p3.end", "end" (every field of the record has a name; see ptl_file.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/field_file.h"

// An envelope key {t, value}; a list of 8 ends at the key whose t is 1.0.
struct PtlKey {
    float t = 0, value = 0;
};
struct PtlColourKey {
    float t = 0;
    uint8_t red = 0, green = 0, blue = 0, spare = 0;
};
struct PtlSound {
    std::string name;  // the sound's name, 16 characters at most
    int32_t control = 4;  // 1 on edge, 2 off edge, 3 per particle, 4 continuous
    int32_t spare = 0;
};

// One effect type with the defaults of the system's "null" template, field for field as the type holds
// it in memory: the texture rectangle carries the in-memory offset of 524288.0 on each value.
struct PtlType {
    std::string name = "null";
    uint16_t rate = 60;  // particles per second
    uint16_t budget = 100;
    int32_t reservedWord = 0;
    float onTime = 1.0f, randomOnTime = 0, offTime = 0, randomOffTime = 0;
    uint8_t emitShape = 0, motion = 0, renderKind = 0, reservedByte = 0;
    float reservedFloat = 40000.0f;
    float cutOn = 0, cutOff = 25.0f, drawCutOff = 0, soundCutOff = 0, cameraCutOff = 0.5f;
    float emitterVelocity = 1.0f;
    float emitVariation[3] = {0, 0, 0};
    float startVector[3] = {0, 0, 0};
    float emitPointVelocity[3] = {0, 0, 0};
    int32_t reservedWords[12] = {};
    float gravity = 0, life = 1.0f;
    int16_t animFrames = 0;
    int8_t animStart = 0, animDivisor = 0;
    float animRate = 0;
    float jitter[4] = {0, 0, 0, 0};  // X frequency, X amplitude, Y frequency, Y amplitude
    PtlColourKey colour[8] = {{0.0f, 64, 64, 64, 0}, {1.0f, 0, 0, 0, 0}};
    PtlKey alpha[8] = {{0.0f, 64.0f}, {1.0f, 0.0f}};
    float distortion[2] = {0.125f, 0.125f};
    float minSize = 0, maxSize = 500.0f;
    PtlKey width[8] = {{0.0f, 500.0f}, {1.0f, 500.0f}};
    PtlKey height[8] = {{0.0f, 500.0f}, {1.0f, 500.0f}};
    float minRotation = -360.0f, maxRotation = 360.0f;
    PtlKey rotation[8] = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    PtlKey spareEnvelope[8] = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    PtlKey spareBlock[8] = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    float textureRect[4] = {524288.0f, 524288.0f, 524544.0f, 524544.0f};
    PtlKey collision[8] = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    uint8_t spheres = 0, drawFlag = 0, damageFlags = 3, repeat = 0;
    float repeatBox[3] = {1.0f, 1.0f, 1.0f};
    float torusMajor = 1.0f, torusMinor = 0.1f, torusLife = 0;
    PtlKey majorRadius[8] = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    PtlKey minorRadius1[8] = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    PtlKey minorRadius2[8] = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    std::vector<PtlSound> sounds;  // the used sound slots in order; their count is written
    int32_t ghosts = 0;
    float ghostSeparation = 0;
    int32_t starPoints = 0;
    float radiusRatio = 0, rampTime = 0;
};

struct PtlPlacement {
    float position[3] = {0, 0, 0};
    uint16_t emitRotation[2] = {0, 0};  // Y, Z (version 7 on)
    uint16_t rotation[2] = {0, 0};      // Y, Z (versions 5 and 6: two 32-bit words)
    uint16_t rotationExtra = 0;         // version 22 on
    float phase = 0;                    // seconds (versions 8 to 33: whole frames, phase x 60 rounded)
    std::string type;
    int32_t switchType = 0, switchId = -1;  // version 9 on
    float switchVar = 0;
    uint16_t bounce[2] = {0, 0};  // version 12 on, with the plane offset
    float planeOffset = 0;
    float bounceFactor = 0.9f;  // version 13 on
    uint16_t group = 0;         // version 15 on
    uint16_t priority = 30000;  // version 27 on, with the dynamic priority
    uint8_t dynamicPriority = 0;
};

struct PtlDescription {
    int version = 34;
    std::vector<PtlType> types;
    // A level list: the placement count and records follow the types.
    bool withPlacements = false;
    std::vector<PtlPlacement> placements;
};

struct PtlFile : FieldFile {};

PtlFile PtlWrite(const PtlDescription& description);

// The bytes of one placement record at a version (5 to 34).
size_t PtlPlacementSize(int version);
// The bytes of one type record with that many sounds.
inline size_t PtlTypeSize(int sounds) { return 984 + 24 * static_cast<size_t>(sounds); }

// A small visible effect: additive, 30 a second for half a second on and off, rising at 2 units a
// second with a spread of 0.5, life 1 s, gravity -1, 0.2 units wide.
PtlType PtlSparkType(const std::string& name = "spark");
