// The race levels (rows 27, 28 and 29): the players' vehicles and the computer racers follow flight
// splines; a race has a start countdown, a lap time that runs down and is shown in its last ten seconds,
// and one feature per level: a collapsing structure (27), boost pads (28) and the rival's mines (29).
// Each level is raced in up to three stages. The race block is carved from the world's level memory at
// load (WorldInfo::race); the race globals are one module record (Race). Main thread, except the carve.
// race.h is the part the game flow reads.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/scene/zespecial.h"
#include "game/levels/race.h"
#include "game/terrain/flightspline.h"

struct WorldInfo;
struct GameObject;
struct AITriggerArea;
struct AISysLevel;
struct AIScriptInstance;
struct AICharacter;
struct Part;

enum {
    RACE_LEVEL_COLLAPSE = 27,
    RACE_LEVEL_BOOST = 28,
    RACE_LEVEL_MINES = 29,
    RACE_LEVEL_AFTER = 30,  // the chapter's outro, after the third stage of row 29
    RACE_STAGES = 3,
    RACE_SPLINES = 32,
    RACE_RACERS = 16,
    RACE_MINES = 64,
    RACE_MINE_QUEUE = 8,  // mine parts that may end in one frame
    RACE_SPECIALS = 17,
    RACE_BOOSTS = 10,
    RACE_HINT = 638,
};

// A computer racer: a character carried along a flight spline from start to end.
struct RaceRacer {
    int32_t active;
    FlightSpline* spline;
    float start, end;  // fractions of the spline's length
    int32_t type;
    float speed;     // units per second along the spline
    ZeVec4 position;
    ZeVec4 cleared;  // the value after the position, cleared at the start
    ZeVec4 heading;  // the unit direction, w the yaw
    float startAgain;
    GameObject* character;
    float distance;  // how far along the spline it is
};

// The race's state for one mode (one attempt): cleared at each mode start.
struct RaceModeState {
    float timer;     // the race timer: grows once the start countdown is over
    float progress;  // the lead's progress along the rails
    RaceRacer racers[RACE_RACERS];
    AITriggerArea* finish;  // "race_finish", null none
    int32_t finished;       // the lead reached the finish in time
    int32_t timedOut;       // the time ran out
    float boostTime;        // seconds of boost left
    uint32_t boostTouching;  // bit 10 x slot + pad: that player touches that pad
};

struct RaceBlock {
    FlightSpline splines[RACE_SPLINES];
    RaceModeState mode;
    float startCountdown;  // seconds; shown while above 0
    float clearedValue;    // cleared at each mode start
    float timeRemaining;   // shown while below 10
    float lapTime;         // 0: no limit
    float maxLapTime;
    float lapIncrement;
    int32_t attemptsPerIncrement;
    int32_t lapAttempts;  // the attempts timed out, kept across mode starts
};

// A mine dropped by the rival: grows to its full size over a second and knocks out what it touches.
struct RaceMine {
    int32_t active;
    float x, y, z;
    float age;   // seconds
    float size;  // 0 to 1
    int16_t angles[2];
};

// The collapse of row 27: its state machine and the parameters its script gives.
struct RaceCollapse {
    int32_t state;  // 0 to 4
    int32_t paramsRead;
    int32_t attempts;
    float triggerCrash, triggerCollapse;
    float timeAvailable, maxTimeAvailable, timeIncrement;
    int32_t attemptsPerIncrement;
    float countdown;
};

// What a capacity report names, once per level each.
enum : uint32_t {
    RACE_FULL_RACERS = 1u << 0,
    RACE_FULL_MINES = 1u << 1,
    RACE_FULL_QUEUE = 1u << 2,
};

// The race globals.
// Where the level start put a player's craft: the start line, facing down the course. Every mode start
// of the race (the first, a time-out's, a knock-out's) puts the craft back there.
struct RaceStartPlace {
    int32_t valid;
    ZeVec3 position;
    int16_t yaw;
};

struct RaceGlobals {
    int32_t stage = 1;  // 1 to 3
    int32_t raceNumber = 0;
    int32_t shownNumber = -1;  // the time number last shown, -1 none
    float panelFade = 0.0f, timeFade = 0.0f, startFade = 0.0f;
    GameObject* excluded = nullptr;  // the racer that mines and the collapse leave alone
    uint8_t hintShown = 0;
    ZeSpecial specials[RACE_SPECIALS] = {};  // the boost pads of row 28, the collapsing structure of row 27
    RaceCollapse collapse = {};
    RaceMine mines[RACE_MINES] = {};
    int32_t liveMines = 0;
    float mineBaseRadius = 1.0f;
    int32_t mineEffect = -1;  // in the world's effect list
    int32_t mineDebris = -1;  // a part-debris type
    ZeSpecial mineSpecial = {};
    ZeVec3 mineQueue[RACE_MINE_QUEUE] = {};
    int32_t mineQueueCount = 0;
    int32_t boostState = 0;  // 0 locked, 1 released, 2 shown
    float speedScale = 1.0f;  // the rival's wanted speed factor is scaled by it
    int32_t altSwitch = 0;    // the rival's alternative mine rule (never set)
    uint32_t fullReported = 0;
    int32_t missingReported = 0;  // "Skimdash not working." said this level
    int32_t won = 0;              // the race was won this mode (the music's third event)
    RaceStartPlace startPlaces[2] = {};  // players 1 and 2, taken at the level start
};
extern RaceGlobals Race;

// The content the race levels look up.
struct RaceContent {
    const char* finishArea;   // the AI trigger area of the finish line
    const char* collapsing;   // row 27's structure
    const char* boostFormat;  // row 28's pads, numbered 1 to 10
    const char* mineSpecial;
    const char* mineEffect;
    const char* mineDebris;
    const char* boostSound;
    int boostCutScene;      // row 28's cut scene that releases the boosts
    float numberX, numberY;  // where the numbers are printed
    float numberScale;
};
extern const RaceContent RaceContentNames;

// --- The level's memory ---

// The level load's step: carves the race block for rows 27 to 29 (else the world has none). A failed
// carve marks LOADSTEP_LEVEL_BLOCK. Touches only the world and its memory.
void RaceLevelLoad(struct WorldInfo* world);

// --- The level callbacks ---

void RaceInit();
void RaceInitCollapse();
void RaceInitBoost();
void RaceModeStartCollapse();
void RaceModeStartBoost();
void RaceModeStartMines();
void RaceUpdateCollapse();
void RaceUpdateBoost();
void RaceUpdateMines();
void RaceLateUpdateMines();
void RaceMinesDraw();
void RaceDraw2D();

// --- The steps ---

// The race number of a row at a stage: (stage - 1) x 3 + 1, 2 or 3 for rows 27, 28, 29.
int RaceNumberOf(int level, int stage);
// The two shared per-frame steps: the clock, the finish and the time-out; the racers whose characters are
// gone are freed.
void RaceClockStep();
void RaceRacersStep();
// 1 while the race clock runs (the start countdown is over and the race is neither won nor lost).
int RaceClockRunning();
// The collapse machine of row 27, one frame.
void RaceCollapseStep();
// The boost step of row 28: the release once unlocked, the pads' touches and the boost's time.
void RaceBoostStep();
// The mine-dropping step: the queued ends of mine parts become mines.
void RaceMinesDrop();
void RaceMinesUpdate();
// The effect and debris of a mine going off at the position.
void RaceMineEffects(const ZeVec3* position);
// The kill callback of a thrown mine part: its position is queued for the mine-dropping step.
void RaceMinePartEnded(Part* part, int how);

// The point at a distance along a spline (the cumulative lengths, linear within an entry, then the
// curve) and the heading of a direction (unit direction, w the yaw as a binary angle).
void RacePointAtDistance(const FlightSpline* spline, ZeVec4* out, float distance);
void RaceHeading(const ZeVec3* direction, ZeVec4* heading);
// The launch velocity of a piece thrown at speed from start under gravity (negative: down) to land on the
// target, led by its relative velocity over the flight: the lower of the two arcs where the target is in
// reach, the throw that goes farthest toward it where it is not. No throw (zero) without speed or a
// downward gravity.
void RaceAimVelocity(const ZeVec3* start, const ZeVec3* target, const ZeVec3* relative, float speed, float gravity,
                     ZeVec3* out);
// The text and size factor of a number shown for a time: the whole seconds + 1, the size pulsing up to
// 2 in each second's last 0.3.
float RaceNumberLook(float seconds, char* text, int size);

// The answers of the level's music words for the races: 1 during the countdown, 2 in the last ten
// seconds, 3 once won, else 0.
int RaceMusicEvent();

// The four script rows (SetLapTime, CreatePod, MushroomCollapse, Zorvak) are declared in
// gameaiactions.h.

// The words of the set-up rows: each keyword of the list (ended by null) that starts a word (case
// ignored, the longest wins) gives its value; flag words are whole words. Numbers are read by the script
// system's value reader; a value that is not finite is not taken.
enum { RACE_ARG_KEYS = 8 };
struct RaceArgs {
    float values[RACE_ARG_KEYS];
    const char* texts[RACE_ARG_KEYS];  // the value's text, null when not given
    uint32_t given;                    // bit i: key i was given with a finite value
    uint32_t flags;                    // bit j: flag word j was present
};
void RaceArgsRead(AIScriptInstance* instance, char* const* args, int count, const char* const* keys,
                  const char* const* flagWords, RaceArgs* out);
