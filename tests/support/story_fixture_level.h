// Story levels over a stage, as the story-level runs and the sample world build them: the stage's files
// with the level's extra instances, specials and clips, its floor of the level's surface kind, and (for
// the boulder section) the AI data and scripts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/level_folder.h"
#include "support/scene_files.h"
#include "support/terrain_file.h"

// The ground a story level's things stand on: its scene (its own objects, instances and splines), the
// scene object each thing the level places shows as, the floor's collision faces (the level
// gives them its surface kind), the light set, the settings text that follows the level's start keys,
// and the special-object list.
struct StoryStage {
    FixtureScene scene;
    int thingObject = 0;
    std::vector<TerFace> floor;
    std::string lights, settings, specialList;
};
// The story-level runs' stage: the sample scene (without its texture animation, which the game loads no
// script for), its first object for the things, a floor from -50 to 50, and the typical level's light,
// background and special-object list.
StoryStage StoryFixtureStage();

// A level over the stage with its extra instances (their object is the stage's thing object) and specials,
// its floor of the surface kind, head (the start, level blocks) before the stage's settings, and an AI level
// file with nobody placed. Animated instances play the level's one clip, whose pose starts at clipOrigin.
LevelFolder StoryFixtureLevel(const std::string& folder, const std::string& file, const std::string& head,
                              const std::vector<FixtureInstance>& instances,
                              const std::vector<FixtureSpecial>& specials,
                              const std::vector<FixtureInstanceAnim>& anims = {}, uint8_t surface = 0,
                              const std::array<float, 3>& clipOrigin = {0.0f, 0.0f, 0.0f},
                              const StoryStage& stage = StoryFixtureStage());

// How far the boulder section's hunter reaches for a rolling boulder.
constexpr float kBoulderSectionRange = 5.0f;

// A boulder section: three balls ("ball1" to "ball3") side by side along z, 2 apart, each rolling by the
// clip for about twenty seconds (its ten frames at 0.008), so that two or three roll at once; the start
// 20 units off along -x; the script character "hunter" (type000) beside the third ball running
// `BoulderSection` with a range of kBoulderSectionRange, the default script idling; the goal, the force
// object "pod_a1" (used up when held), kBoulderSectionAside units to the start's side (+z), and the door
// "ball_stop", whose opening stops new boulders, as far from the start away from the balls (-x, the way
// the stick's up walks the leader): both out of the reach of a player who stands at the start.
LevelFolder BoulderSectionLevel(const std::string& folder, const std::string& file,
                                const StoryStage& stage = StoryFixtureStage());
constexpr float kBoulderSectionAside = 12.0f;
// The door "ball_stop" opens for a character within this range of it.
constexpr float kBallStopRange = 3.0f;

// The exit door "exit_door" 8 units ahead (+z) of the start at the origin, opening for good by its clip (the
// stage scene's clip channel and travel) when a character comes within kExitDoorRange of it.
LevelFolder ExitDoorLevel(const std::string& folder, const std::string& file,
                          const StoryStage& stage = StoryFixtureStage());
constexpr float kExitDoorRange = 3.0f;

// Water under the start: the floor's surface kind 24 (water) and a ripple block ("ripple.dds", white, a
// ripple growing to a radius of 2 over 0.1 s). The level splashes a ripple each frame into a pool of 16:
// a ripple that lived longer than 16 frames would fill it (at 160 frames a second for 0.1 s).
LevelFolder RippleWaterLevel(const std::string& folder, const std::string& file,
                             const StoryStage& stage = StoryFixtureStage());

// The three specials "throw_object1" to "throw_object3", 4 units apart ahead of the start at the origin, on
// the sample's first object: the models a thrown force object lands as.
LevelFolder ThrowObjectsLevel(const std::string& folder, const std::string& file,
                              const StoryStage& stage = StoryFixtureStage());
