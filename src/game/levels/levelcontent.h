// The names the story levels look up that their data chooses: specials, level objects and force objects
// the level rows leave unnamed, the laser tables of levels 76 and 77, level 66's conveyor, level 112's
// bonus objects and stage-1 time. A data set renames them here in one place; the sample world uses
// them. The sounds the levels play are named by role in the game's sound-name table (gamesounds.h).
#pragma once

#include <cstdint>

// One laser of levels 76 and 77: its special, the seconds it is shown and hidden in turn, and the state
// the laser update keeps (the delay, the words).
struct LaserEntry {
    const char* special;
    float shown, hidden;
};
enum { LEVEL76_LASERS = 14, LEVEL77_LASERS = 8 };
extern const LaserEntry Level76Lasers[LEVEL76_LASERS];
extern const LaserEntry Level77Lasers[LEVEL77_LASERS];

struct StoryLevelContent {
    // Row 38: the lift; row 39: its two lifts.
    const char* level38Lift;
    const char* level39Lifts[2];
    // Row 41: the exit door.
    const char* level41ExitDoor;
    // Row 45: the two racks, the two starfighters and the two halves of the double door.
    const char* level45Racks[2];
    const char* level45Fighters[2];
    const char* level45DoorHalves[2];
    // Row 55: the force field special and the level object the puzzle's completion switches.
    const char* level55ForceField;
    const char* level55Completion;
    // Row 57: the four doors' common prefix (numbers 20 to 23 follow), the ship special, the level object
    // of the ship's debris, the script's fight and may-fire variables, and where the ship fights: its
    // point (x, height, z) and yaw (a binary angle).
    const char* level57DoorPrefix;
    const char* level57Ship;
    const char* level57ShipDebris;
    const char* level57FightVar;
    const char* level57FireVar;
    float level57CombatPoint[3];
    int32_t level57CombatYaw;
    // Row 66: the conveyor's spline and item special, the seconds between items and their speed (units a
    // second along the spline).
    const char* level66Spline;
    const char* level66Item;
    float level66Interval;
    float level66Speed;
    // Row 70: the captive's script name.
    const char* level70Captive;
    // Row 76: the level switch the mid-section sets.
    const char* level76Switch;
    // Row 77: the two globe specials.
    const char* level77Globes[2];
    // Row 81: the fight variable and the special handed to the level-object special step.
    const char* level81FightVar;
    const char* level81Special;
    // Row 90: the script's variables of the captive's release and of the fight.
    const char* level90ReleaseVar;
    const char* level90FightVar;
    // Row 91: the lift level object a character rides.
    const char* level91Lift;
    // Row 100: the rescue counters' variables (total, still to rescue).
    const char* level100Counters[2];
    // Row 112: the four bonus force objects and the stage-1 time (seconds).
    const char* level112Bonus[4];
    float level112StageOneTime;
    // Row 113: the variable the script sets to 1.0 to end the level.
    const char* level113EndVar;
    // Row 121: the letters of the four stacks (the blocks are "<letter><1..5>") and the reward special.
    char level121Letters[4];
    const char* level121Reward;
};
extern const StoryLevelContent StoryContent;
