// Fixture writers for force-object levels: a scene of named pieces (each an instance with a special of
// its name, standing on boxes of heights 1, 2 and 0.5; animated ones playing the scene writer's ten-frame
// clip) and the special-object list records that make them force objects. For the force tests, the
// force fuzz target's seeds and the benchmarks. Test code only: no test-framework calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/scene_files.h"
#include "support/special_list.h"

// The boxes the pieces stand on: their heights (their extents along y) are 1, 2 and 0.5.
enum { BOX_ONE, BOX_TWO, BOX_HALF };
constexpr float kForceBoxHeights[] = {1.0f, 2.0f, 0.5f};
constexpr float kForceClipFrames = 10.0f;  // the scene writer's clip

struct ForcePiece {
    std::string name;
    int box = BOX_ONE;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool animated = false;
    bool shown = true;
};

// The scene of the pieces, in order: piece i is instance i and special i.
FixtureScene ForceScene(const std::vector<ForcePiece>& pieces);

// A list record (version 18) for a piece: its type, value, return time (the hold time is 0.5 s), and the
// bits of flag bytes B (3, 5 and 7) and C (0 to 3) the force objects read.
SpecialListEntry ForceEntry(const std::string& name, int type, int value = 0, float returnTime = 0.0f,
                            uint8_t flagsB = 0, uint8_t flagsC = 0);
