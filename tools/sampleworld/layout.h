// Where things stand in the sample world's story level: the one place its geometry, placements and the
// tests that look at them take their numbers from.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct Story {
    float floorHalf = 20.0f;  // the floor spans -20..20 in x and z, at height 0
    // The floor mirrors what stands on it: its ground kind is a reflective one and its material's effect
    // kind the floor effect, which mixes in the reflections (the level's render row has its floor copy on).
    int floorKind = 22;
    uint8_t floorFx = 147;
    float rampHalfWidth = 3.0f;
    float rampStartZ = 6.0f;  // the ramp rises along +z from the floor...
    float rampEndZ = 14.0f;
    float platformHeight = 2.5f;  // ...to a platform at this height
    float platformEndZ = 18.0f;   // up to the wall: nothing to fall into
    float wallZ = 18.0f;          // a wall across the level behind the platform
    float wallHeight = 4.0f;
    uint32_t checkerLight = 0xFFC8C8C8, checkerDark = 0xFF505050;  // the floor's squares
    float checkerRepeat = 4.0f;  // the checker image (2 x 2 squares) repeats every 4 units from the floor's corner
    uint32_t wallColour = 0xFF1C3070;  // a dark blue: the HUD's white counters print over it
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
    ZeVec3 piece = {0.0f, 0.5f, -6.5f};        // the chapter's piece, on the way back to the exit
    ZeVec3 pieceModel = {0.0f, -55.0f, 0.0f};
    ZeVec3 turret01 = {12.0f, 0.0f, 12.0f};
    ZeVec3 crates[3] = {{6.0f, 0.0f, -6.0f}, {7.5f, 0.0f, -6.0f}, {9.0f, 0.0f, -6.0f}};
    ZeVec3 lever01 = {-4.0f, 0.0f, -7.0f};
    float padRange = 1.5f;
    // The level's goal: six breakable handles in a row right of the start and behind it, off every walk. The
    // party's bladed character (swapped to, it stands beside the start) turned to the right has them all in
    // front within reach of its special power, which breaks each it takes after its hold; once all six are
    // broken the level releases pickup group 0, the two coins behind them. Further back, the coin door: the
    // special power lifts it by its clip of coinDoorFrames frames (the level plays the door's sound as the
    // clip passes frame 35).
    ZeVec3 handles[6] = {{3.2f, 0.0f, -2.6f}, {3.2f, 0.0f, -3.16f}, {3.2f, 0.0f, -3.72f},
                         {3.2f, 0.0f, -4.28f}, {3.2f, 0.0f, -4.84f}, {3.2f, 0.0f, -5.4f}};
    ZeVec3 goalCoins[2] = {{2.4f, 0.5f, -6.4f}, {3.6f, 0.5f, -6.4f}};
    ZeVec3 coinDoor = {3.2f, 0.0f, -7.6f};
    float coinDoorRise = 1.5f, coinDoorFrames = 40.0f;
    // The level's particle placements: a spark fountain here and bouncing sparks mirrored across x; the
    // PART emitter throwing boxes.
    ZeVec3 effects = {3.0f, 0.1f, -1.0f};
    ZeVec3 partThrower = {4.5f, 0.5f, -2.0f};
    // The exit: an upright rectangle behind the start (exitHalfWidth to each side, exitHeight high) at exitZ,
    // facing back, leading to the chapter's status screen "c01_status": a player walks back (S) into it; the
    // level's walks forward never come near it.
    float exitZ = -9.0f, exitHalfWidth = 1.5f, exitHeight = 3.0f;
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
// "struct": the game's arena state is a global named Arena, which hides this type where both are seen.
inline constexpr struct Arena ARENA{};

// The stage of the other story families' levels (c05_f's exit door, c06_e's thrown objects' landing models,
// c07_e's water, c15_d's boulder section): a lit walled floor round the start under a camera rail along +z, the
// way the stick's up walks the leader toward the things each level places ahead of the start. Doors are
// green slabs that sink into the floor as they open; the landing models and c15_d's goal are brown crates;
// the boulders sandstone balls; c07_e's floor is water blue.
struct StoryStageLayout {
    float floorHalf = 20.0f;
    // The walls round the floor's edge keep the players on it, low enough that the camera sees over them.
    float wallHeight = 1.2f, wallThickness = 0.5f;
    uint32_t wallColour = 0xFF7088A0;
    uint32_t checkerLight = 0xFFC8C8C8, checkerDark = 0xFF505050;
    float checkerRepeat = 4.0f;
    uint32_t waterLight = 0xFF3070B0, waterDark = 0xFF205890;
    float doorHalfWidth = 1.5f, doorHeight = 3.0f, doorHalfDepth = 0.25f;
    uint32_t doorColour = 0xFF20C020;
    float crateHalf = 0.5f;  // the crates stand on the floor about their middle, half a unit up
    uint32_t crateColour = 0xFF906030;
    uint32_t ballColour = 0xFFE8B070;
    int ballRings = 8, ballSegments = 12;
    ZeVec3 ballTowardSun = {-0.3f, 1.0f, -0.5f};  // against the daylight's sun
    float ballShadeAmbient = 0.55f;
    float railStartZ = -16.0f, railStep = 4.0f;
    int railPoints = 10;  // to z = 20
    float railHalfWidth = 12.0f, railBottom = -1.0f, railTop = 7.0f;
    float cameraHeight = 6.0f, cameraBack = 9.0f;
};
inline constexpr StoryStageLayout STORY_STAGE{};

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

// The titles level: the camera spline's eye and look-at, and the logo (the special "title") between them,
// a gold slab facing the eye above the stage.
struct Titles {
    ZeVec3 eye = {0.0f, 4.0f, -12.0f}, lookAt = {0.0f, 1.0f, 0.0f};
    ZeVec3 logo = {0.0f, 3.0f, -4.0f};
    float logoHalfWidth = 2.5f, logoHalfHeight = 0.6f;
    uint32_t logoColour = 0xFFF0B020;
    float logoBrightness = 1.3f;  // its material's colour: the lit gold's red above 1
    // The stage: a dark blue floor with two gold blocks on it, under the menu's bright blue items.
    uint32_t floorColour = 0xFF203050, blockColour = 0xFFE0C040;
    // The backdrop: a wall across the stage's far edge, wide and high enough to fill the view above the
    // floor, where the titles' black background would otherwise show; a grey darker than the menu's items.
    float backdropZ = 10.0f, backdropHalfWidth = 30.0f, backdropHeight = 20.0f;
    uint32_t backdropColour = 0xFF606060;
};
inline constexpr Titles TITLES{};

// A sample model's two boxes, each by its lowest and highest corner: the lower one on the root joint
// (rigid), the upper one skinned.
struct SampleModelShape {
    ZeVec3 lower[2], upper[2];
};
// The characters' body: a body 1.3 high and a head on it.
inline constexpr SampleModelShape SAMPLE_BODY = {{{-0.4f, 0.0f, -0.25f}, {0.4f, 1.3f, 0.25f}},
                                                 {{-0.25f, 1.3f, -0.25f}, {0.25f, 1.8f, 0.25f}}};

// The race and the dogfight: a straight course along +z under a camera rail, a checker floor closed all
// round by low kerbs with posts along its sides. The races' players drive hovering craft (the chapter's party); the finish
// gate stands a run of some seconds ahead of the start line.
struct RaceCourse {
    float startZ = -20.0f, endZ = 460.0f, halfWidth = 12.0f;
    float railStep = 10.0f, railTop = 8.0f;
    int railPoints = 49;  // to z = 460
    // The chase camera's rail: this high over the floor and this far behind the craft, looking down at it.
    float cameraHeight = 6.0f, cameraBack = 9.0f;
    // The floor's squares (square units a side) in two shades, so that its speed shows as it passes.
    uint32_t colour = 0xFF8088A0, darkColour = 0xFF505870;
    float square = 4.0f;
    // The kerbs along both sides and across both ends, too high to drive over, and on the side ones posts
    // every postStep, red and white in turn.
    float kerbWidth = 0.6f, kerbHeight = 1.2f;
    uint32_t kerbColour = 0xFF404048;
    float postStep = 10.0f, postHeight = 2.0f;
    uint32_t postColours[2] = {0xFFE03030, 0xFFF0F0F0};
    // The start line, and the gate over the finish line (its crossbar gateHeight up).
    uint32_t lineColour = 0xFFF0F0F0, gateColour = 0xFFF0C020;
    float gateHeight = 5.0f;
    ZeVec3 start = {0.0f, 0.5f, 0.0f};
    // The start line lies across the course just ahead of the craft's nose, this deep: the chase camera
    // rides close behind the craft and low, so a line under the craft or behind it would lie between the
    // camera and the craft as a broad band across the lower picture.
    float startLineZ = 1.2f, startLineDepth = 0.4f;
    // The rival starts this far ahead and keeps about as far (its pace wants 25 units): its mines, thrown
    // at 20 units a second, land on the player within a second or two.
    ZeVec3 rival = {0.0f, 0.5f, 25.0f};
    int rivalType = 34;  // a computer racer's craft
    uint32_t rivalColour = 0xFFB040D0;
    float finishZ = 100.0f;  // the finish area's middle (10 deep, the course's width)
    float lapTime = 20.0f;   // seconds, set by the race's level script
    // The players' craft: a low hull and a cockpit, hovering; the chase camera looks over it. Full stick
    // drives it at three times its run speed.
    int craftType = 120;
    uint32_t craftColour = 0xFF30C0E0;
    // Player 2's craft, the party's second: the same craft in orange, which the course's light (twice the
    // colour) leaves orange and nothing else on the course is.
    int secondCraftType = 118;
    uint32_t secondCraftColour = 0xFF904010;
    float craftRadius = 0.5f, craftRunSpeed = 5.0f;
    SampleModelShape craftShape = {{{-0.45f, 0.0f, -0.7f}, {0.45f, 0.25f, 0.7f}},
                                   {{-0.2f, 0.25f, -0.3f}, {0.2f, 0.5f, 0.2f}}};
};
inline constexpr RaceCourse COURSE{};

// The dogfight over the same course: the craft starts near the course's near end, flying at the height it
// keeps (its guns level with the fighters as they come at it), beside the renderer's shadow light (fixed over
// the floor at about (-7.21, -0.05), 2.1 high, looking straight down; it reaches about 1.6 units round at the
// floor). A pale pad lies on the floor under that light with a mast standing on it, ahead of the start on the
// left: from the chase camera the mast's shadow shows on the pad while the level's shadow map is drawn.
struct DogfightLayout {
    ZeVec3 start = {0.0f, 1.5f, -6.0f};
    // The doors stand beside the course by their marks: the first opens as the craft passes 196 along the
    // rail (which starts at the course's near end, 20 units behind z = 0), the second as it passes 435.
    float doorZ = 180.0f, secondDoorZ = 415.0f;
    // The end: a white gate across the course a little beyond the second door, and under it the exit to the
    // chapter's status screen (an upright rectangle across the course, crossed flying on along +z).
    float exitZ = 440.0f, exitHeight = 6.0f;
    // The chase camera rides lower than the races' (as far behind), so that its view reaches over the
    // course far ahead, where the fighters come from.
    float cameraHeight = 3.5f;
    // The fighters' flight spline: low over the far course (the chase camera looks down at the craft, so
    // its view ends a little above the floor far ahead) they come at the craft, level with its guns
    // within a bolt's reach ahead of it (its bolts start 2 units ahead of its guns and fly 40 units a
    // second for a second), then break away to the right past the camera. At their speed each is in view
    // for some seconds.
    ZeVec3 fighterPath[7] = {{0.0f, 3.5f, 134.0f}, {0.0f, 3.0f, 84.0f},  {0.0f, 2.2f, 34.0f},
                             {0.0f, 1.7f, 10.0f},  {5.0f, 3.0f, 0.0f},   {18.0f, 6.0f, -12.0f},
                             {40.0f, 10.0f, -26.0f}};
    float fighterSpeed = 30.0f;  // units a second
    // The waves along the course, each of its number of fighters launched from its own flight spline one
    // every half second: the first at once, each other as the craft passes its mark along the rail, on the
    // path above moved on by as far as the craft has then flown from its start, so that each comes at the
    // craft from far ahead as the first does. A wave's kind picks its fighters' type (kind 0 the one whose
    // shots are heavy).
    struct Wave {
        float progress;
        int kind, fighters;
    };
    Wave waves[3] = {{0.0f, 1, 4}, {150.0f, 2, 3}, {300.0f, 0, 3}};
    // A fighter: a green hull along its flight (+z of its model), wings across it and a fin on top, a few
    // units across so that it shows far down the course; the wingmen a paler green. Nothing else on the
    // course is green.
    uint32_t fighterColour = 0xFF30C040, wingmanColour = 0xFF80E090;
    ZeVec3 hull[2] = {{-0.4f, -0.3f, -1.5f}, {0.4f, 0.3f, 1.5f}};
    ZeVec3 wings[2] = {{-2.4f, -0.08f, -0.6f}, {2.4f, 0.08f, 0.5f}};
    ZeVec3 fin[2] = {{-0.06f, 0.3f, -1.5f}, {0.06f, 1.1f, -0.7f}};
    // The fighters' shots: unlit cyan rods along their flight (the model's y, as the shot's matrix turns
    // it), the heavy ones thicker.
    uint32_t shotColour = 0xFF60FFFF;
    float shotLength = 1.2f, shotHalfWidth = 0.08f, heavyShotHalfWidth = 0.14f;
    // A fighter hit: its blast, a burst of large orange particles (nothing else on the course is orange),
    // large enough to show from a bolt's reach ahead of the craft, and the grey trail it leaves as it falls.
    uint8_t blastColour[3] = {255, 140, 32}, trailColour[3] = {150, 150, 150};
    // The player's fighter craft (the chapter's party): a yellow hull along its flight with wings across
    // it, wider than high as the chase camera sees it from behind (nothing else on the course is yellow).
    // Its model's nose points along -z (a character's model is turned half a turn before its yaw). Full
    // stick flies it at twice its run speed; its two guns at the wing tips fire in turn.
    int craftType = 84;
    uint32_t craftColour = 0xFFC0C040;
    // Player 2's fighter, the party's second: the same craft in magenta (nothing else on the course is).
    int secondCraftType = 85;
    uint32_t secondCraftColour = 0xFF803070;
    SampleModelShape craftShape = {{{-1.6f, 0.1f, -0.3f}, {1.6f, 0.25f, 0.6f}},
                                   {{-0.3f, 0.0f, -1.4f}, {0.3f, 0.5f, 1.2f}}};
    float craftRadius = 0.5f, craftRunSpeed = 5.0f;
    ZeVec3 guns[2] = {{-1.4f, 0.2f, -0.4f}, {1.4f, 0.2f, -0.4f}};
    // The pad under the shadow light (prelit, so the shadow map darkens it) and the mast on it (lit, so it
    // casts), just off the light's foot toward the camera and the course: its shadow spreads over that
    // quarter of the pad, in front of it as the camera sees it.
    ZeVec3 padCentre = {-7.21f, 0.01f, -0.054f};
    float padHalf = 1.55f;
    uint32_t padColour = 0xFFD8D0C0;
    ZeVec3 mast[2] = {{-7.16f, 0.0f, -0.504f}, {-6.76f, 1.6f, -0.104f}};
    uint32_t mastColour = 0xFF806850;
};
inline constexpr DogfightLayout DOGFIGHT{};

// The hub: a bar floor with the shop's counter ahead of the start (the floor in front of it of the counter
// kind), chapter one's door behind the start and its control door on the right, the episodes' doors on the
// left.
struct Hub {
    float floorHalf = 20.0f;
    // The walls round the floor's edge keep the players on it: higher than a jump, low enough that the camera
    // behind a player at the back wall sees the player over it.
    float wallHeight = 1.2f, wallThickness = 0.5f;
    ZeVec3 start = {0.0f, 0.5f, -8.0f};
    float counterZ = 4.0f, counterHalf = 3.0f;  // the counter's front face and half width
    int counterKind = 27;                       // the floor kind in front of the counter (the shop opens there)
    // Chapter one's door: behind the start, walked through going back (S). Its control door (open once the
    // chapter has pieces, for the chapter's pages) right of the start.
    float chapterDoorZ = -13.0f, chapterDoorHalfWidth = 1.5f, chapterDoorHeight = 3.0f;
    // The door's object, just past its plane (it opens while the chapter is unlocked), and the chapter's
    // model: the hub draws each collected piece at its special's place measured from the door object's
    // middle, so the specials stand at the pieces' offsets from there (and the model turns about that middle);
    // their instances stand far below. The camera behind the player stands over the door while the player is
    // at the start, so the model floats beside the door, up and to the right of the way through it: the
    // camera shows it right of a player walking back to the door and never between itself and the player.
    ZeVec3 chapterDoorObject = {0.0f, 0.0f, -14.5f};
    ZeVec3 chapterModel = {3.5f, 3.5f, -12.5f};
    ZeVec3 pieceModels = {0.0f, -40.0f, 0.0f};
    ZeVec3 controlDoor = {8.0f, 0.0f, -8.0f};
    // The episodes' doors along the left wall, 6 apart.
    ZeVec3 episodeDoors[3] = {{-18.0f, 0.0f, 0.0f}, {-18.0f, 0.0f, 6.0f}, {-18.0f, 0.0f, 12.0f}};
    // The doors open for a player this near (nine tenths of it, from the door's middle), and the hub prints
    // what an open door leads to: an episode's door only for a player before it, chapter one's a few steps
    // before the player reaches its plane, so that its name shows on the way through. A locked door (an
    // episode not reached, a control door without pieces) shows the closed word to a player within
    // shutWordReach of it (in x and z).
    float episodeDoorRange = 3.5f, chapterDoorRange = 5.0f;
    float shutWordReach = 2.5f;
    int shutWordText = 682;  // the closed word: the HUD message that stays until hidden
    ZeVec3 shopCamera = {0.0f, 2.5f, 1.0f};
    int shopLetters = 36;
    ZeVec3 mainRoom = {6.0f, 0.0f, 0.0f}, outside = {16.0f, 0.0f, 16.0f};
    // The camera rail along +z over the whole floor, the camera above and behind the player: it follows a
    // player walking back to chapter one's door as well as one walking on to the counter (a camera without
    // a rail stays where it started and a player walking toward it circles under it), and across the floor
    // it keeps level with the player (the rail's eye takes the player's x).
    float railStartZ = -20.0f, railStep = 5.0f;
    int railPoints = 9;  // to z = 20
    float railBottom = -1.0f, railTop = 7.0f;
    float cameraHeight = 5.0f, cameraBack = 8.0f;
    // The bar's characters: the customers' types (a new game's first characters), the shopkeeper's and the
    // waitress's.
    int customerTypes[4] = {2, 4, 5, 6};
    int shopkeeperType = 106, waitressType = 127;
};
inline constexpr Hub HUB{};

// The chapters' status levels ("levels\chapter01\c01_status" and the others, alike): the status screen's
// camera stands at the origin looking along +z; the award for the chapter's coin target ("award_01", a gold
// block) and the chapter's model pieces (a red, a green and a blue block) stand before it, below the
// screen's panels.
struct StatusLevel {
    ZeVec3 award = {0.0f, -1.2f, 6.0f};
    float awardHalf = 0.4f;
    uint32_t awardColour = 0xFFF0C020;
    ZeVec3 pieces[3] = {{-2.0f, -1.2f, 6.0f}, {2.0f, -1.2f, 6.0f}, {3.0f, -1.2f, 6.0f}};
    uint32_t pieceColours[3] = {0xFFE02020, 0xFF20E020, 0xFF2020E0};
    float pieceHalf = 0.3f;
};
inline constexpr StatusLevel STATUS_LEVEL{};

// The red bolts as the shared vehicle scene draws them, each a special pair (the bolt and its glow): a
// bright unlit core along the bolt's length and an additive glow round it, pure reds so that a picture
// tells a bolt from the characters' colours.
struct BoltLook {
    float length = 1.0f;  // the bolt type's length, along the model's y (the bolt's axis once drawn)
    float coreHalfWidth = 0.06f, glowHalfWidth = 0.14f;
    uint32_t coreColour = 0xFFFF2020, glowColour = 0xFF700000;
    // The turret's bolts, and the fighter craft's in the dogfight's chapter.
    const char* turretPair[2] = {"fighter_bolt", "fighter_boltglow"};
    const char* fighterLevelPair[2] = {"blasterbolt", "blasterglow"};
};
inline constexpr BoltLook BOLT_LOOK{};

// The HUD's numbered specials in the shared vehicle scene, each a square 100 units across: the characters'
// icons, the hub's coin icons, the icon frames behind them and the health heart. The frames: the neutral
// one (202) and each player's (201 player 1, 200 player 2), which also frames that player's cursor on the
// character grid.
struct HudLook {
    uint32_t iconColour = 0xFFC0C0C0, frameColour = 0xFF404040, heartColour = 0xFFE02020;
    uint32_t coinColour = 0xFFE8B830;  // the hub's coin icons: a coin's gold
    uint32_t playerFrameColours[2] = {0xFF3070FF, 0xFF30C030};
};
inline constexpr HudLook HUD_LOOK{};

// The characters' icons (the HUD's specials 140 to 199, types 0 to 59): a square of each type's own colour
// (as the screen shows it; the players' frames too),
// so that a player tells the characters apart on the grid. The party's types show their models' colours;
// the grid's other types colours far apart from each other and from those; the types beyond the table hues
// a golden angle apart.
inline constexpr int SAMPLE_ICON_TYPES = 60;
inline constexpr uint32_t SAMPLE_ICON_COLOURS[20] = {
    STORY.characterColour, 0xFFE0E0E0, 0xFFF3C300, STORY.bladedColour, 0xFF875692, 0xFF008856, 0xFFF99379,
    0xFF0030A0,            0xFFC2B280, 0xFF848482, 0xFF8DB600, 0xFFB3446C, 0xFFF6F6F6, 0xFF654522,
    0xFFA1CAF1,            0xFFE040E0, 0xFFF38400, 0xFF00C0A0, 0xFFFFFF80, 0xFF8060FF,
};
constexpr uint32_t CharacterIconColour(int type) {
    if (type >= 0 && type < 20) return SAMPLE_ICON_COLOURS[type];
    // Hue h (0 to 359) at full saturation, between 64 and 224 in each channel.
    const int h = (type * 137) % 360, x = (h % 60) * 160 / 60;
    const int lo = 64, hi = 224;
    int r = lo, g = lo, b = lo;
    switch (h / 60) {
        case 0: r = hi, g = lo + x; break;
        case 1: r = hi - x, g = hi; break;
        case 2: g = hi, b = lo + x; break;
        case 3: g = hi - x, b = hi; break;
        case 4: b = hi, r = lo + x; break;
        default: b = hi - x, r = hi; break;
    }
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
