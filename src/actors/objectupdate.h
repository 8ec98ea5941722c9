// The per-frame update of every object, in its fixed order: the AI pass, the creatures' and the party's
// timers and movement steps, the creature update of creatures then party, the camera-rail tracking, the
// contact pass, the two-player leash and the character swap.
#pragma once

#include <cstdint>

struct GameObject;

// The rail override value's "none".
constexpr float RAIL_OVERRIDE_NONE = -1000.0f;

// The frame's rail byte and rail value, from the rail of the character in party slot 0 (or the level's
// play type and -1 when it stands on none); the characters take them every frame.
extern uint8_t GameObjectsRailByte;
extern int32_t GameObjectsRailValue;
// Set to none before the creatures' updates; when a later step sets it, it replaces the frame's rail value.
extern float GameObjectsRailOverride;
