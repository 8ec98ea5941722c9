// The sample world: the smallest data set that shows each part of the game working, written by the
// project's own fixture writers (one writer per file format; this module only composes them). The same
// program version writes the same bytes: no clock, and no random seed but a fixed one.
#pragma once

#include <string>
#include <vector>

struct SampleWorldFile {
    std::string path;  // relative to the data root, "/" separated ("levels/chapter01/c01_a.gsc")
    std::string bytes;
};

// Every file of the sample world.
std::vector<SampleWorldFile> SampleWorldFiles();

// The pads script (-pads) of a short walk: player 1 holds W (forward) from frame 30 to frame 270. The
// program writes it beside the world as "walk.pads"; it is no file of the game's.
extern const char* const SampleWorldWalkPads;

// Writes the files under root, making folders. False, with a message on standard error, when a file
// cannot be written.
bool SampleWorldWrite(const std::string& root, const std::vector<SampleWorldFile>& files);
