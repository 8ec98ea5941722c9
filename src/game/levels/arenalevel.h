// The arena level (row 73): the players fight through phases of enemy waves while three party members
// are held at three pillars. The level keeps a crowd of creatures about a ring of placement points,
// making them where the players do not see them, and a phase machine that the level's script follows
// through script variables. Main thread; the state is the module's (Arena), cleared at each level start.
#pragma once

#include <cstdint>

#include "actors/ai/aicharacter.h"
#include "actors/ai/aisys.h"
#include "engine/core/VuMath.h"
#include "engine/scene/zespecial.h"

struct GameObject;
struct ScriptMessage;

enum {
    ARENA_LEVEL = 73,
    ARENA_POINTS = 256,
    ARENA_PHASE_ENTRIES = 8,
    ARENA_PILLARS = 3,
    ARENA_PILLAR_SPECIALS = 4,
    ARENA_OBJECTIVES = 6,
    ARENA_SEED = 17,
    ARENA_BOSS_TYPE = 7,
    ARENA_ICONS_MAX = 8,
};

// Placement point flags.
enum : uint32_t {
    ARENA_POINT_REMOVED = 1u << 0,    // its creature has been removed at least once
    ARENA_POINT_SATELLITE = 1u << 1,  // clear for a group leader
    ARENA_POINT_ARMED = 1u << 2,      // kind 117's kept weapon flag
    ARENA_POINT_CHOSEN = 1u << 3,     // chosen as an objective
    ARENA_POINT_HIGHLIGHTED = 1u << 4,
};

// A place where the crowd keeps a creature.
struct ArenaPoint {
    ZeVec3 position;
    int32_t kind;  // character type, -1 none yet
    int32_t yaw;
    GameObject* creature;
    AILocator goal;   // handed to the creature as its goal
    AIPathPos data;   // where the point lies on the level path
    ArenaPoint* leader;
    ArenaPoint* lastSatellite;
    uint32_t flags;  // ARENA_POINT_*
    int32_t keptValue;  // kind 117's character value across re-creations
    int32_t kept;       // keptValue and ARENA_POINT_ARMED hold a creature's values
};

// A creature of a phase's wave.
struct ArenaPhaseEntry {
    int32_t kind;
    GameObject* creature;
    AILocator locator;
};

struct ArenaPillar {
    ZeSpecial specials[ARENA_PILLAR_SPECIALS];
    GameObject* held;
    ScriptMessage* hold;  // the pillar's hold variable, cached
};

// The phase sub-states.
enum : int16_t { ARENA_PHASE_START = 0, ARENA_PHASE_RUN = 1, ARENA_PHASE_END = 2 };

// What a capacity report names, once per level each.
enum : uint32_t {
    ARENA_FULL_POINTS = 1u << 0,
    ARENA_FULL_ENTRIES = 1u << 1,
    ARENA_FULL_OBJECTS = 1u << 2,  // the game-object table had no free record for the crowd
};

struct ArenaState {
    ArenaPoint points[ARENA_POINTS];
    int32_t pointCount;
    ArenaPhaseEntry entries[ARENA_PHASE_ENTRIES];
    int32_t spawned;  // the entries of the wave
    int16_t phase;    // 0 before the first phase
    int16_t subState;
    float phaseTimer;
    float objectiveTimer;
    int16_t objectiveKinds[ARENA_OBJECTIVES];  // -1: no point could be chosen (counts as done, no icon)
    uint8_t objectiveDone[ARENA_OBJECTIVES];
    ArenaPoint* lastChosen;
    GameObject* boss;
    uint64_t targetMask;
    int32_t creatureCount;
    ArenaPillar pillars[ARENA_PILLARS];
    uint32_t seed;
    uint32_t fullReported;
};
extern ArenaState Arena;

// The content the arena looks up or makes.
struct ArenaContent {
    const char* phaseLocator;  // "<name><phase>_<n>"
    const char* crowdScript;
    const char* waveScript;
    const char* rescueeScript;
    const char* pillarSpecials[ARENA_PILLAR_SPECIALS];  // formats with the pillar number
    const char* holdVariables[ARENA_PILLARS];
    const char* columns[4];
    int32_t crowdKinds[3];
};
extern const ArenaContent ArenaContentNames;

// The level's callbacks.
void ArenaLevelInit();
void ArenaLevelModeStart();
void ArenaLevelUpdate();
void ArenaLevelLateUpdate();
void ArenaLevelDraw2D();
// Each creature the level makes has it as its removal hook.
void ArenaCreatureRemoved(GameObject* creature);

// The placement step: a point within radius of the arena's centre that the level path holds; the point's
// data and goal are filled. -> 1 when accepted.
int ArenaPlacementStep(const ZeVec3* position, int angle, float radius, ArenaPoint* point);
// The icons of the HUD's row this frame: their ids and states (ARENA_ICONS_MAX each). -> the count.
int ArenaIconRow(int* ids, int* states);
// 1 when the creature may not take the character as its opponent.
int ArenaNotTargetable(const GameObject* character, const GameObject* creature);
