// Writers of the moving-scenery files, from a description, with each field's offset named: the editable
// objects' ".obj" ("TQOB") and the animated scenery's ".anm" ("TQAN"). Field names: "tag", "version",
// "mask" (".obj") or "count" (".anm"), then per object "o<slot>." or per record "r<index>." followed by
// "type" / "object", "anim speed", "oscillate", "continuous", "anim pause", "waypoint count",
// "particle count", "sound count", "start offset", "positions", "speeds", "rotations", "times",
// "switch type", "switch id", "switch var", "switch delay", "particle names", "rates", "only on moving",
// "particle offsets", "angles a", "angles b", "sound names", "modes", "values", "sound offsets", "gravity",
// "tension", "damping" (each where its file has it); and "end".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/field_file.h"

struct SceneryParticleDesc {
    std::string name;
    int32_t rate = 0;
    int32_t onlyOnMoving = 0;
    float offset[3] = {0, 0, 0};
    int16_t angleA = 0, angleB = 0;
};
struct ScenerySoundDesc {
    std::string name;
    int32_t mode = 0;
    float value = 0;
    float offset[3] = {0, 0, 0};
};
struct WaypointDesc {
    float position[3] = {0, 0, 0};
    float speed = 0.5f;
    float rotation[3] = {0, 0, 0};
    int32_t time = 1;  // to the next waypoint
};

struct ObjectDesc {
    int slot = 0;
    int32_t type = 0;
    float animSpeed = 0.05f;
    int32_t oscillate = 0;
    int32_t continuousAtStart = 1;
    float animPause = 0;
    std::vector<WaypointDesc> waypoints;  // up to 8 written; the count is written as given unless overridden
    int32_t startOffset = 0;
    int32_t switchType = 0, switchId = -1;
    float switchVar = 0, switchDelay = 0;
    std::vector<SceneryParticleDesc> particles;
    std::vector<ScenerySoundDesc> sounds;
    float gravity = 0, tension = 0, damping = 0;
    int32_t waypointCount = -1, particleCount = -1, soundCount = -1;  // -1: the lists' sizes
};
struct ObjectsFileDesc {
    std::string tag = "TQOB";
    uint32_t version = 1;
    std::vector<ObjectDesc> objects;  // in slot order
};
FieldFile ObjectsFile(const ObjectsFileDesc& description);

struct AnmRecordDesc {
    int32_t object = 0;  // the index in the scene's list of animated objects
    int32_t switchType = 0, switchId = -1;
    float switchVar = 0, switchDelay = 0;
    std::vector<SceneryParticleDesc> particles;
    std::vector<ScenerySoundDesc> sounds;
    float gravity = 0, tension = 0, damping = 0;
    int32_t particleCount = -1, soundCount = -1;
};
struct AnmFileDesc {
    std::string tag = "TQAN";
    uint32_t version = 1;
    std::vector<AnmRecordDesc> records;
    int32_t count = -1;  // -1: the records' number
};
FieldFile AnmFile(const AnmFileDesc& description);
