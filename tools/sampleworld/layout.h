// Where things stand in the sample world's story level: the one place its geometry, placements and the
// tests that look at them take their numbers from.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct Story {
    float floorHalf = 20.0f;  // the floor spans -20..20 in x and z, at height 0
    float rampHalfWidth = 3.0f;
    float rampStartZ = 6.0f;  // the ramp rises along +z from the floor...
    float rampEndZ = 14.0f;
    float platformHeight = 2.5f;  // ...to a platform at this height
    float platformEndZ = 18.0f;   // up to the wall: nothing to fall into
    float wallZ = 18.0f;          // a wall across the level behind the platform
    float wallHeight = 4.0f;
    uint32_t checkerLight = 0xFFC8C8C8, checkerDark = 0xFF505050;  // the floor's squares
    float checkerRepeat = 4.0f;  // the checker image (2 x 2 squares) repeats every 4 units from the floor's corner
    uint32_t wallColour = 0xFF3050C0;
    uint32_t characterColour = 0xFFD04020;  // the party's character type
    float doorHalfWidth = 2.0f;
    float doorHeight = 3.0f;
    ZeVec3 start = {0.0f, 1.0f, -4.0f};  // the party's start, above the floor
    ZeVec3 door01 = {0.0f, 0.0f, 2.0f};  // across the walk, near enough the start to open at once
    float door01Range = 7.0f;
    ZeVec3 door02 = {-10.0f, 0.0f, 4.0f};
    ZeVec3 pad01 = {-6.0f, 0.0f, 0.0f};
    ZeVec3 coinA = {0.0f, 0.5f, 1.0f};
    ZeVec3 coinB = {1.5f, 0.5f, 1.0f};
    ZeVec3 coinModel = {0.0f, -50.0f, 0.0f};  // the coins' model, drawn at the coins' places
    ZeVec3 turret01 = {12.0f, 0.0f, 12.0f};
    ZeVec3 crates[3] = {{6.0f, 0.0f, -6.0f}, {7.5f, 0.0f, -6.0f}, {9.0f, 0.0f, -6.0f}};
    ZeVec3 lever01 = {-4.0f, 0.0f, -7.0f};
    float padRange = 1.5f;
    // The level's particle placements: a spark fountain here and bouncing sparks mirrored across x; the
    // PART emitter throwing boxes.
    ZeVec3 effects = {3.0f, 0.1f, -1.0f};
    ZeVec3 partThrower = {4.5f, 0.5f, -2.0f};
    // The exit: a spline of four points through the wall's far left end, leading to "c01_b".
    ZeVec3 exitAt = {-16.0f, 0.0f, 16.0f};
    ZeVec3 tubeAt = {14.0f, 0.0f, -12.0f};  // a tube's three points rising from here
    ZeVec3 zipAt = {-14.0f, 0.0f, -12.0f};  // and a zip-up's
    // The guards' path "walk": a ring of six nodes about ringCentre (node i at angle 60 i degrees from +z,
    // towards +x), with a step of stepHeight round its node 1, which the ring's first connection (nodes 0
    // to 1) jumps up; a level node on its fourth connection (nodes 3 to 4).
    ZeVec3 ringCentre = {-11.0f, 0.0f, -6.0f};
    float ringRadius = 4.0f;
    int ringNodes = 6;
    float stepHeight = 0.4f, stepHalfWidth = 1.0f;
    float levelNodeRadius = 0.5f;  // small enough that the guards walk round it and on
    // The locators: the start, three posts round the hall, where the level script makes creatures, and
    // where its camera cut looks from.
    ZeVec3 posts[3] = {{7.0f, 0.0f, -2.0f}, {12.0f, 0.0f, 0.0f}, {7.0f, 0.0f, 3.0f}};
    ZeVec3 spawn01 = {10.0f, 0.0f, 4.0f};
    ZeVec3 camspot = {4.0f, 4.0f, -6.0f};
    // The hall: the open floor right of the walk, where the chasing guard waits (a trigger area from
    // hallArea's min x, y, z to max x, y, z); the start's trigger area round the start point.
    ZeVec3 chaser01 = {11.0f, 0.0f, 1.0f};
    float hallArea[6] = {5.0f, -1.0f, -9.0f, 15.0f, 4.0f, 6.0f};
    float startArea[6] = {-2.0f, -1.0f, -6.0f, 2.0f, 4.0f, -2.0f};
    float chaseRange = 2.0f;  // the chaser stops this far from the player and attacks within attackRange
    float attackRange = 2.5f;
    // The weak baddie, beside the walk past the first door, and its hit points.
    ZeVec3 weak01 = {1.6f, 0.0f, 4.5f};
    int weakHitPoints = 4;  // the blade's three-hit combo takes 1, 2 and 1
    // The guard's script turns to face player 1 while the player is inside this box on the walk (min x, y,
    // z, max x, y, z); the level's own script switches between two states every levelScriptTime seconds.
    float walkArea[6] = {-2.0f, -1.0f, -2.0f, 2.0f, 3.0f, 2.0f};
    float levelScriptTime = 2.0f;
    // The level's creatures are of one baddie type that comes back in a crate when it dies: one 4.0 from
    // the start, off the walk's line (the walk passes it 2.4 away, within its hearing), with its view
    // range, hearing distance and view heights; one away from the walk that comes back without end.
    int creatureType = 43;
    float creatureAcceleration = 8.0f, creatureJumpSpeed = 3.2f;  // a jump up well over the step
    const char* creatureDieSound = "CreatureDie";
    uint32_t creatureColour = 0xFF9030B0;
    ZeVec3 baddie01 = {-2.4f, 0.0f, -0.8f};
    float baddieView[4] = {6.0f, 3.0f, 0.5f, -0.5f};
    ZeVec3 crated01 = {10.0f, 0.0f, -10.0f};
    // A type of the bladed family, with its combo's clips: a party of it fights with the blade.
    int bladedType = 3;
    uint32_t bladedColour = 0xFF20A0D0;
    // The crate's model (the scene's "crate" special), far below the floor.
    ZeVec3 crateModel = {0.0f, -60.0f, 0.0f};
    // The camera rail: a straight tube along +z over the whole walk, the camera spline above and behind
    // it, so the camera looks along +z and the stick's "up" walks toward the ramp.
    float railStartZ = -16.0f;
    float railStep = 4.0f;
    int railPoints = 10;  // to z = 20
    float railHalfWidth = 12.0f;
    float railBottom = -1.0f, railTop = 7.0f;
    float cameraHeight = 6.0f, cameraBack = 9.0f;
};
inline constexpr Story STORY{};

// Where things stand in the arena ("levels\chapter09\c09_arena"): the busiest frame of the game. A walled
// floor with four quarters, each a ring path walked by six AI characters (three baddies, three of the
// party's type) that fight whoever of the other side they meet; a turret in the middle; in each quarter a
// spark fountain, bouncing sparks and a PART thrower.
struct Arena {
    float floorHalf = 24.0f;
    float wallHeight = 3.0f;
    ZeVec3 start = {0.0f, 1.0f, -6.0f};
    ZeVec3 turret01 = {0.0f, 0.0f, -14.0f};  // facing +z, the start before it
    ZeVec3 quarters[4] = {{-12.0f, 0.0f, -12.0f}, {12.0f, 0.0f, -12.0f}, {-12.0f, 0.0f, 12.0f}, {12.0f, 0.0f, 12.0f}};
    float ringRadius = 5.0f;
    int ringNodes = 6;
    int perQuarter = 6;  // characters on each ring: even placements baddies, odd the party's type
    ZeVec3 fountain = {2.0f, 0.1f, 0.0f};  // from each quarter's centre
    ZeVec3 thrower = {-2.0f, 0.5f, 0.0f};
    ZeVec3 crateModel = {0.0f, -60.0f, 0.0f};
    float burstTime = 1.5f;  // the level script's explosions, one a quarter in turn
    // The camera rail over the whole floor.
    float railStartZ = -28.0f;
    float railStep = 8.0f;
    int railPoints = 8;
};
inline constexpr Arena ARENA{};

// The opening cut scenes' levels ("c01_intro", "c01_intro2"): a statue on a floor, and a camera 4 up and 10
// back sliding 12 along x past it in two seconds, looking along +z.
struct Intro {
    float floorHalf = 10.0f;
    ZeVec3 statueMin = {-0.5f, 0.0f, -0.5f}, statueMax = {0.5f, 2.5f, 0.5f};
    float cameraHeight = 4.0f, cameraBack = 10.0f;
    float slideFrom = -6.0f, slide = 12.0f;
    float frames = 60.0f;  // two seconds at the texts' 30 frames a second
};
inline constexpr Intro INTRO{};

// The turret's bolt as the shared vehicle scene draws it (its special pair "fighter_bolt" and
// "fighter_boltglow"): a bright unlit core along the bolt's length and an additive glow round it, pure
// reds so that a picture tells a bolt from the characters' colours.
struct BoltLook {
    float length = 1.0f;  // the bolt type's length, along the model's y (the bolt's axis once drawn)
    float coreHalfWidth = 0.06f, glowHalfWidth = 0.14f;
    uint32_t coreColour = 0xFFFF2020, glowColour = 0xFF700000;
};
inline constexpr BoltLook BOLT_LOOK{};
