// Writes PART files (".par") from a plain description: a version word, the type records and the emitter
// records, with the byte offset of every field it writes, so that a test can change or cut exactly one
// field. The reader tests, the fuzz seeds, the benchmarks and the sample world use it. Offsets are named
// by where the field is:
//   "version", "type count", "t0.name", "t0.instances", "t0.scenes", "t0.instance count",
//   "t0.distribution", "t0.life", "t0.emitter velocity", "t0.gravity", "t0.emits per second", "t0.bounce",
//   "t0.random start", "t0.random emit", "t0.on time", "t0.random on time", "t0.off time",
//   "t0.random off time", "t0.base rotation", "t0.rotation variation", "t0.flags", "t0.trail debris",
//   "t0.trail rates", "t0.emitter debris", "t0.impact debris", "t0.die debris", "t0.sounds",
//   "t0.sound controls", "t0.cut-off radius", "t0.end", "emitter count", "e0.position", "e0.type name",
//   "e0.rotation", "e0.end", "end".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/field_file.h"

// The type record's bytes and the emitter record's.
enum { PAR_TYPE_BYTES = 170, PAR_EMITTER_BYTES = 34 };

struct ParType {
    std::string name = "type";       // 16 characters at most
    std::vector<int16_t> instances;  // up to 8 written; the rest are -1
    std::vector<uint8_t> scenes;     // the kind of each instance (0 when not given); the rest 255
    int instanceCount = -1;          // -1: the number of instances given
    uint8_t distribution = 0;
    float life = 3.0f;
    float emitterVelocity = 2.0f;
    float gravity = -10.0f;
    float emitsPerSecond = 2.0f;
    float bounce = 0.75f;
    float randomStart[3] = {0, 0, 0};
    float randomEmit[3] = {0, 0, 0};
    float onTime = 1.0f, randomOnTime = 0, offTime = 1.0f, randomOffTime = 0;
    int16_t baseRotation[3] = {0, 0, 0};
    int16_t rotationVariation[3] = {0, 0, 0};
    uint32_t flags = 0;
    int32_t trailDebris[2] = {-1, -1};
    float trailRates[2] = {60.0f, 60.0f};
    int32_t emitterDebris = -1, impactDebris = -1, dieDebris = -1;
    int32_t sounds[4] = {-1, -1, -1, -1};
    uint8_t soundControls[4] = {0, 0, 0, 0};
    float cutOffRadius = 0;
};

struct ParEmitter {
    float position[3] = {0, 0, 0};
    std::string type = "type";
    int16_t rotation[3] = {0, 0, 0};  // X, Y, Z
};

struct ParDescription {
    int version = 10;
    std::vector<ParType> types;
    std::vector<ParEmitter> emitters;
};

struct ParFile : FieldFile {};

ParFile ParWrite(const ParDescription& description);

// A small type: one instance of scene kind 0, 2 a second, on 1 s and off 1 s, life 3 s.
ParType ParBoxType(const std::string& name, int16_t instance);
