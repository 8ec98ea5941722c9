// Story levels over a stage, as the story-level runs and the sample world build them: the stage's files
// with the level's extra instances, specials and clips, its floor of the level's surface kind, and (for
// the boulder section) the AI data and scripts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/level_folder.h"
#include "support/scene_files.h"
#include "support/terrain_file.h"

// The kinds of thing a story level places: the level gives each instance's kind in its object field, and the
// stage shows each kind as a scene object of its own.
enum StoryThing { STORY_PROP, STORY_DOOR, STORY_BALL, STORY_THING_KINDS };

// The ground a story level's things stand on: its scene (its own objects, instances and splines; its clip
// channel and travel are how a door opens), the scene object each kind of thing the level places shows as,
// the collision faces of its floor and any walls (the level gives them its surface kind), the light set, the
// settings text that follows the level's start keys, and the special-object list.
struct StoryStage {
    FixtureScene scene;
    int thingObjects[STORY_THING_KINDS] = {0, 0, 0};
    std::vector<TerFace> floor;
    std::string lights, settings, specialList;
};
// The story-level runs' stage: the sample scene (without its texture animation, which the game loads no
// script for), its first object for every thing, a floor from -50 to 50, and the typical level's light,
// background and special-object list.
StoryStage StoryFixtureStage();

// A clip of a level's animated instances: an animated instance is drawn at its clip's pose, which starts at
// origin and moves as shape says (its length, travel and channel); without a shape, as the stage's doors open.
struct StoryClip {
    std::array<float, 3> origin = {0.0f, 0.0f, 0.0f};
    std::optional<FixtureScene::ClipShape> shape;
};

// A level over the stage with its extra instances (each shown as the stage's object for the StoryThing kind
// in its object field) and specials, its floor of the surface kind, head (the start, level blocks) before the
// stage's settings, and an AI level file with nobody placed. Animated instances play the level's clips (one
// at the origin when it gives none).
LevelFolder StoryFixtureLevel(const std::string& folder, const std::string& file, const std::string& head,
                              const std::vector<FixtureInstance>& instances,
                              const std::vector<FixtureSpecial>& specials,
                              const std::vector<FixtureInstanceAnim>& anims = {}, uint8_t surface = 0,
                              const std::vector<StoryClip>& clips = {}, const StoryStage& stage = StoryFixtureStage());

// A boulder section, laid out along the walk: the start on the line x = 0, where the stick's up walks the
// leader along +z (away from a camera behind it, on a rail along +z or at the origin without one); the door
// "ball_stop", whose opening stops new boulders, on that line ahead; to the right (+x) of the walk three
// lanes, where the balls ("ball1" to "ball3") wait beyond the door and roll back along -z towards the
// start, each by its clip for about twenty seconds (ten frames at 0.008), so that two or three roll at once;
// the script character "hunter" (type000) beside the third lane halfway, running `BoulderSection` with a
// range of kBoulderSectionRange (the default script idling); and the goal, the force object "pod_a1" (used
// up when held), level with the start on the far side from the balls. The door and the goal are out of the
// reach of a player who stands at the start.
struct BoulderSectionPlan {
    float startZ = 2.0f;
    float stopZ = 14.0f;
    float goalX = -12.0f;
    float laneX = 4.0f, laneStep = 1.5f;        // the first lane, and the next ones further right
    float ballFromZ = 18.0f, ballRoll = 12.0f;  // where the balls wait, and how far back they roll
    float ballRadius = 0.6f;                    // their centres this high: balls of this radius touch the floor
    float hunterX = 8.5f, hunterZ = 12.0f;
};
inline constexpr BoulderSectionPlan BOULDER_SECTION{};
LevelFolder BoulderSectionLevel(const std::string& folder, const std::string& file,
                                const StoryStage& stage = StoryFixtureStage());
// How far the boulder section's hunter reaches for a rolling boulder.
constexpr float kBoulderSectionRange = 5.0f;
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
