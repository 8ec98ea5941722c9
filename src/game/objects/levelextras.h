// The level text's extra lists that the cut-scene configuration reads after the level's force objects
// exist: tubes and door triggers (their readers are ConfigureTubes and ConfigureDoorTriggers; their
// per-frame use is the level-object module's, obstacle.h).
#pragma once

#include <cstdint>

struct ForceObject;
struct LevelObject;

enum {
    TUBE_NAME_SIZE = 16,
    DOOR_TRIGGER_FORCE_OBJECTS = 2,
};

struct Tube {
    char name[TUBE_NAME_SIZE];
    float point2X, point2Z, point2Y;  // the spline's second point
    float point3Y;                    // the height of its third point
    float length;                     // from the first point to the second
    float speed;                      // 1.0 by default
    ForceObject* trigger;             // the switch force object, null none
    uint8_t open;                     // output of TubesUpdate
    int8_t chainGroup;                // -1 none
    int8_t chainPhase;
};

// Door-trigger flags.
enum : uint8_t {
    DOOR_TRIGGER_NO_FINISH = 0x1,  // the door alone opens; the trigger objects stay as they are
};

// A door trigger: the door opens once all its trigger objects (in free play, freePlayCount of them) are
// triggered and each set switch force object is completed. The trigger objects follow the record.
struct DoorTrigger {
    LevelObject* door;
    uint16_t recordSize;  // sizeof(DoorTrigger) + sizeof(LevelObject*) x triggerCount
    uint8_t triggerCount;
    uint8_t flags;  // DOOR_TRIGGER_*
    uint8_t freePlayCount;
    ForceObject* forceObjects[DOOR_TRIGGER_FORCE_OBJECTS];
};
inline LevelObject** DoorTriggerObjects(DoorTrigger* trigger) { return reinterpret_cast<LevelObject**>(trigger + 1); }
inline DoorTrigger* DoorTriggerNext(DoorTrigger* trigger) {
    return reinterpret_cast<DoorTrigger*>(reinterpret_cast<uint8_t*>(trigger) + trigger->recordSize);
}
