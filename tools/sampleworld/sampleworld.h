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
// The pads script of a look at the editors on the story level: F9 opens them at frame 10, D is held from
// frame 20 to 80 (player 1 stands: the editors hold its pad), F9 closes them at 90 and D is held again from
// 100 to 160 (player 1 walks). Written as "editors.pads".
extern const char* const SampleWorldEditorPads;

// Writes the files under root, making folders. False, with a message on standard error, when a file
// cannot be written.
bool SampleWorldWrite(const std::string& root, const std::vector<SampleWorldFile>& files);
