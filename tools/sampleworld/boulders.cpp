// Chapter fifteen's boulder section ("levels\chapter15\c15_d"): balls rolling in turn over the sample
// scene, and a script character attacking the nearest one in its range.
#include <utility>

#include "sampleworld/content.h"
#include "support/level_folder.h"
#include "support/story_fixture_level.h"

void SampleBoulderSection(std::vector<SampleWorldFile>* files) {
    for (auto& [path, bytes] : LevelFolderFiles(BoulderSectionLevel("chapter15", "c15_d")))
        SampleAdd(files, path, std::move(bytes));
}
