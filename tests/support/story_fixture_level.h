// Story levels over the sample scene, as the story-level runs and the sample world build them: the typical
// level files with extra instances, specials and clips, a floor terrain, and (for the boulder section) the
// AI data and scripts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/level_folder.h"
#include "support/scene_files.h"

// A level over the sample scene with its extra instances (on the sample's objects) and specials, a floor of
// the surface kind from -50 to 50, and head (the start, level blocks) before its settings. Animated
// instances play the scene's one clip, whose pose starts at clipOrigin.
LevelFolder StoryFixtureLevel(const std::string& folder, const std::string& file, const std::string& head,
                              const std::vector<FixtureInstance>& instances,
                              const std::vector<FixtureSpecial>& specials,
                              const std::vector<FixtureInstanceAnim>& anims = {}, uint8_t surface = 0,
                              const std::array<float, 3>& clipOrigin = {0.0f, 0.0f, 0.0f});

// How far the boulder section's hunter reaches for a rolling boulder.
constexpr float kBoulderSectionRange = 5.0f;

// A boulder section: three balls ("ball1" to "ball3") side by side along z, 2 apart, each rolling by the
// clip for about twenty seconds (its ten frames at 0.008), so that two or three roll at once; the start
// 20 units off along -x; and the script character "hunter" (type000) beside the third ball running
// `BoulderSection` with a range of kBoulderSectionRange, the default script idling.
LevelFolder BoulderSectionLevel(const std::string& folder, const std::string& file);
