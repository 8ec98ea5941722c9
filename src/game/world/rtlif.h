// The game side of lighting: the level's light set loaded into the world, the lighting callback the
// character model interface calls for every character drawn (the character's three lights and ambient,
// tinted for hit flashes, blinking and protection pulses), and the timed fade nodes.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct WorldInfo;

// --- Lights ---

// Loads "<level path>.rtl" into the world's memory as its light set. A missing file is reported once per
// run; no room after the load is "Ran out of buffer space in LoadLights.". Never writes past the
// world's end.
void LoadLights(struct WorldInfo* world);
// While set, every character is drawn with the default directions, zero colours and a 0.5 grey ambient.
extern int32_t LightsOff;
// The hit flash's target multipliers for green and blue (red is 2.0).
extern float HitFlashGreen;
extern float HitFlashBlue;
// Sets up an object's light record (GameObject::lightRec) for where it stands: the three strongest
// lights of the world's light set that reach its position, their colours and directions, and the
// ambient they make. Without a world or a light set the record is cleared (no light).
void LightRecordSetUp(struct GameObject* object);
// Once a frame, after the objects are placed: every drawn object's light record is built again from its
// chosen lights (their current, animated colours, from where it stands); an object 0.25 or more from where
// it last gathered gathers its lights again, at most 8 a frame, those that have waited longest first. A
// disabled character keeps its lights.
void CharacterLightsUpdate();
// The callback of the character model interface: context's first word is the character (GameObject).
void CharacterLightingCallback(void* context);
// The lighting step of the frame's passes: the renderer takes the default lights.
void LightingStep();

// --- Fade nodes ---

// A node's first 48 bytes belong to its owner; the owner header's first word may be a draw routine.
typedef void (*FadeNodeDraw)(struct FadeNode* node);
enum {
    FADE_NODE_HEADER_SIZE = 48,
    FADE_NODE_COUNT = 128,
};
enum : uint16_t {
    FADE_VALUE = 0x1,
    FADE_ALPHA = 0x2,
    FADE_COLOUR = 0x4,
    FADE_MOVE = 0x8,
};
struct FadeNode {
    union {
        FadeNodeDraw draw;  // null: the node draws nothing
        uint8_t header[FADE_NODE_HEADER_SIZE];
    } owner;
    ZeVec3 position;
    ZeVec3 velocity;  // added once per frame while moving
    float value, startValue, endValue;
    uint8_t colour[3], alpha;
    uint8_t startColour[3], startAlpha;
    uint8_t endColour[3], endAlpha;
    float time, duration, delay;
    uint16_t flags;  // FADE_*
    uint8_t inUse;
    FadeNode* next;
    FadeNode* previous;
};
struct FadeNodePool {
    FadeNode* nodes;  // count nodes
    int32_t count;
    int32_t activeCount;
    FadeNode* firstActive;  // circular list of active nodes
    FadeNode* cursor;       // the iteration cursor of the update
    FadeNode* firstFree;    // circular list of free nodes
    FadeNode* finished[FADE_NODE_COUNT];
    int32_t finishedCount;
};
// The game's pool: 128 nodes carved from the SuperBuffer at start-up.
extern FadeNodePool* GameFadeNodePool;
// Carves a pool of count nodes (at most FADE_NODE_COUNT) from the buffer, all free. Null (reported) when
// they do not fit.
FadeNodePool* FadeNodePoolCreate(uint8_t** cursor, uint8_t* end, int count);
// Links count nodes into one circular doubly linked list.
void FadeNodePoolInit(FadeNodePool* pool, int count);
// Takes a free node (cleared) into the active list; null when none is free.
FadeNode* FadeNodeNew(FadeNodePool* pool);
// Gives a node back to the free list.
void FadeNodeRelease(FadeNodePool* pool, FadeNode* node);
// Interpolates every active node; finished ones (time past duration) are not updated and are released
// after the pass. A node of duration 0 takes its end values at once.
void UpdateFadeNodes(FadeNodePool* pool);
// Calls the draw routine of each active node's owner header.
void FadeNodesDraw(FadeNodePool* pool);
