// The dogfight level (level 86): the players fly through a space scene while computer fighters fly along
// the level's flight splines, shoot and are shot down, and the level's doors open as the players get
// further. Its state is one block carved from the world's level memory at load (WorldInfo::dogfight).
// Main thread, except the carve, which runs inside the level load.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/scene/zespecial.h"
#include "game/terrain/flightspline.h"

struct WorldInfo;
struct LevelObject;

enum {
    DOGFIGHT_LEVEL = 86,
    DOGFIGHT_SPLINES = 256,
    DOGFIGHT_FIGHTERS = 96,
    DOGFIGHT_LAUNCHERS = 8,
    DOGFIGHT_SHOTS = 32,
    DOGFIGHT_HINT = 618,
    DOGFIGHT_AREA_SHAKE = 13,  // the area whose level shakes the camera near level geometry
};

// Fighter types: the four fighters and the wingman.
enum : int16_t {
    DOGFIGHT_TYPE_FIRST = -279,
    DOGFIGHT_TYPE_LAST = -276,
    DOGFIGHT_TYPE_WINGMAN = -286,
};

// One computer fighter. A record is copied whole when a fighter spawns a wingman. A fighter may follow
// another record: it flies in that record's frame (the followed record's matrix and velocity lead it).
struct DogfightFighter {
    ZeMtx matrix;  // the translation row is the position (its fourth value 1.0); row 1 the up direction
    ZeVec4 velocity;
    ZeVec4 formationOffset;  // the position in the followed record's frame
    ZeVec4 target;           // the current point on the spline
    ZeVec4 attitude;         // the forward direction from the attitude step
    float aimValue;
    const DogfightFighter* followed;
    FlightSpline* spline;
    float t;  // the spline parameter, 0 to 1
    float holdTimer;
    float fireTimer;
    float fallTime;
    float spin[2];  // about x and about z
    float speed;
    int16_t type;  // DOGFIGHT_TYPE_*
    int16_t lock;  // 1 + the player slot aimed at; 0 none
    int32_t hitCounter;
    int32_t active;
    int32_t damageTimer;
    int32_t fired;
    int32_t stop;
    int32_t wingmenLeft;
};

// A launcher: puts the fighters of one spline into the air, one every DOGFIGHT_LAUNCH_INTERVAL seconds.
struct DogfightLauncher {
    FlightSpline* spline;  // null: free
    int32_t left;          // fighters still to launch
    float timer;           // until the next launch
};

// A shot of a fighter's gun.
struct DogfightShot {
    ZeMtx matrix;     // the translation row is the position
    ZeVec4 motion;    // units per second
    float life;       // seconds left
    int32_t heavy;    // the heavy look
    int16_t type;     // the shooter's type
    int16_t active;
};

// The quad strip a dogfight level may adjust: four corner streams (one per quad corner) of quadCount
// quads each. No content supplies one today.
struct DogfightStripSource {
    ZeVec3* corners[4];
    int32_t quadCount;
};
// The strip record of the world: the quad the adjusted window centres on and the scale.
struct DogfightStripRecord {
    int32_t firstQuad;
    float scale;
};

// The specials the level draws its fighters and shots with, looked up by the reset's scene set-up.
enum {
    DOGFIGHT_SPECIAL_FIGHTER0 = 0,  // to FIGHTER0 + 3
    DOGFIGHT_SPECIAL_WINGMAN = 4,
    DOGFIGHT_SPECIAL_SHOT = 5,
    DOGFIGHT_SPECIAL_SHOT_HEAVY = 6,
    DOGFIGHT_SPECIALS = 7,
};

// What a capacity report names, once per level each.
enum : uint32_t {
    DOGFIGHT_FULL_FIGHTERS = 1u << 0,
    DOGFIGHT_FULL_LAUNCHERS = 1u << 1,
    DOGFIGHT_FULL_SHOTS = 1u << 2,
};

struct DogfightBlock {
    FlightSpline splines[DOGFIGHT_SPLINES];
    DogfightFighter fighters[DOGFIGHT_FIGHTERS];
    DogfightLauncher launchers[DOGFIGHT_LAUNCHERS];  // the eight records reset together
    DogfightShot shots[DOGFIGHT_SHOTS];
    // The level's fixed points: A moved beyond B, the length of their offset and its inverse.
    ZeVec4 pointA, pointB;
    float length, inverseLength;
    int32_t counter;
    // The progress markers of the reset and the value derived from them.
    float marker1, marker2, marker3;
    float progress[2];  // the players' progress along the rails, each frame
    float shakeCountdown;
    float shakeOffset;
    float clock;  // the time accumulator
    float ramp, rampRate;
    float wingmanOffset;
    LevelObject* doorB;  // the doors the progress opens, found by the reset
    LevelObject* doorC;
    uint32_t fullReported;  // DOGFIGHT_FULL_*
    int32_t hintShown;
    int32_t musicFlagSet;
    ZeSpecial specials[DOGFIGHT_SPECIALS];
    int32_t blastType;  // the hit fighters' blast, -1 none
    int32_t trailType;  // the falling fighters' trail, -1 none
    // The quad strip: a world's strip record, and its source with its switch (none today).
    DogfightStripRecord strip;
    DogfightStripSource* stripSource;
    int32_t stripSwitch;
};

// The content names the level looks up.
struct DogfightContent {
    const char* specials[DOGFIGHT_SPECIALS];
    const char* doorB;
    const char* doorC;
    const char* blast;  // the debris types of the level's particle list: a hit fighter's blast
    const char* trail;  // and the trail of a falling one
    const char* gunSounds[3];   // type -279, -278, and -277 with -276
    const char* loopSounds[3];  // the same types
    const char* wingmanSound;
};
extern const DogfightContent DogfightContentNames;

// Tuning values the level and its tests share.
constexpr float DOGFIGHT_PROGRESS_B = 196.0f;  // "door_to_b" opens past it
constexpr float DOGFIGHT_PROGRESS_C = 435.0f;  // "door_to_c" opens, wingmen move above, the music turns
constexpr float DOGFIGHT_LAUNCH_INTERVAL = 0.5f;
constexpr float DOGFIGHT_SHOT_SPEED = 60.0f;
constexpr float DOGFIGHT_SHOT_LIFE = 2.5f;
constexpr float DOGFIGHT_LOCK_RANGE = 75.0f;
constexpr float DOGFIGHT_BOLT_HIT_RANGE = 1.5f;
constexpr float DOGFIGHT_SHAKE_RANGE = 35.0f;

// --- The level's memory ---

// 16-byte aligned bump allocation from the world's level memory. When the block would pass the end:
// "Out of mem for Dalv S Level", null, and the cursor stays.
void* DogfightArenaAlloc(int size, struct WorldInfo* world);
// The level load's step: carves the dogfight block for level 86 (else the world has none). A failed
// carve marks LOADSTEP_LEVEL_BLOCK. Touches only the world and its memory.
void DogfightLevelLoad(struct WorldInfo* world);

// --- The level's callbacks (row 86) ---

void DogfightLevelInit();
void DogfightLevelReset();
void DogfightLevelUpdate();
void DogfightLevelDraw();

// --- Its steps ---

// Resets the fighters, the fixed points, the progress markers and the timers.
void DogfightReset(DogfightBlock* block);
// The fighters, the launchers, the shots, the doors and (in area 13) the shake, one frame.
void DogfightFightersUpdate(DogfightBlock* block);
// One fighter, one frame, firing into the shot table.
void DogfightFighterUpdate(DogfightBlock* block, DogfightFighter* fighter, DogfightShot* shots);
// A shot from the matrix's position along motion: 1, or 0 when the table is full. The gun sound of the
// shooter's type plays when the camera is within 200 units.
int DogfightShotSpawn(const ZeMtx* matrix, int unused, DogfightShot* shots, const ZeVec4* motion, float life,
                      int heavy, int type);
// The camera shake and pad rumble near level geometry, and the random shake.
void DogfightProximityShake();
// The shake for the nearest hit distance: 1 with the camera shake's values (multiplier, time, speed) and
// the pads' rumble when the distance is below 35, else 0.
int DogfightShakeValues(float distance, float offset, float shake[3], float* rumble);
// Adjusts a window of rows x columns quads of the strip about the record's quad (kind 5 only).
void DogfightQuadStripAdjust(int rows, int columns, int kind, const DogfightStripRecord* record,
                             DogfightStripSource* source);

// A bolt's three points in a fighter level: a fighter within 1.5 (plus radius) of any of them is hit
// (its damage timer 1). -> 1 when one was, and the bolt ends.
int DogfightBoltHit(const ZeVec3* points, float radius);

// The level's music words: 1 once the first player's progress has passed 435 (it sets the level's music
// flag once); the hook that runs as the music turns clears the flag.
void DogfightMusicHook();
