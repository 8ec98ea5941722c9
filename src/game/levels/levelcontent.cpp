// The story levels' content names (see levelcontent.h): placeholders a data set renames here.
#include "game/levels/levelcontent.h"

// Fills the constant tables that the story levels read for their lasers and other named content.
// Each laser here is shown for 1.0 second and then hidden for 1.0, a two-second cycle. The entries
// are matched to fields and array sizes by position alone.
const LaserEntry Level76Lasers[LEVEL76_LASERS] = {
    {"laser_a1", 1.0f, 1.0f}, {"laser_a2", 1.0f, 1.0f}, {"laser_a3", 1.0f, 1.0f}, {"laser_a4", 1.0f, 1.0f},
    {"laser_b1", 1.0f, 1.0f}, {"laser_b2", 1.0f, 1.0f}, {"laser_b3", 1.0f, 1.0f}, {"laser_b4", 1.0f, 1.0f},
    {"laser_c1", 1.0f, 1.0f}, {"laser_c2", 1.0f, 1.0f}, {"laser_c3", 1.0f, 1.0f}, {"laser_c4", 1.0f, 1.0f},
    {"laser_d1", 1.0f, 1.0f}, {"laser_d2", 1.0f, 1.0f},
};

const LaserEntry Level77Lasers[LEVEL77_LASERS] = {
    {"laser_a1", 1.0f, 1.0f}, {"laser_a2", 1.0f, 1.0f}, {"laser_b1", 1.0f, 1.0f}, {"laser_b2", 1.0f, 1.0f},
    {"laser_c1", 1.0f, 1.0f}, {"laser_c2", 1.0f, 1.0f}, {"laser_d1", 1.0f, 1.0f}, {"laser_d2", 1.0f, 1.0f},
};

// The values must keep the field order of StoryLevelContent: two neighbouring strings that change
// places still compile, and the levels then look up the wrong names.
const StoryLevelContent StoryContent = {
    "lift",
    {"lift1", "lift2"},
    "exit_door",
    {"rack1", "rack2"},
    {"fighter1", "fighter2"},
    {"hangar_door_l", "hangar_door_r"},
    "force_field",
    "disco_done",
    "ship_door",
    "attack_ship",
    "ship_debris",
    "ShipFight",
    "ShipMayFire",
    {40.0f, 2.0f, 8.0f},
    16384,
    "belt",
    "belt_item",
    2.0f,
    1.0f,
    "captive",
    "mid_switch",
    {"globe1", "globe2"},
    "BossFight",
    "boss_special",
    "CaptiveReleased",
    "BossFight",
    "wall_lift",
    {"TotalToRescue", "StillToRescue"},
    {"bonus_1", "bonus_2", "bonus_3", "bonus_4"},
    60.0f,
    "LevelComplete",
    {'a', 'b', 'c', 'd'},
    "reward",
};
