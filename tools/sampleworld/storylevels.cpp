// One level of each story-level family beyond chapter one and the boulder section, each over the sample
// scene and built by the same code as the story-level runs: chapter five's exit door (c05_f), chapter six's
// thrown objects' landing models (c06_e) and chapter seven's water with its ripples (c07_e).
#include <utility>

#include "game/world/levelinfo.h"
#include "sampleworld/content.h"
#include "support/level_folder.h"
#include "support/story_fixture_level.h"

void SampleStoryLevels(std::vector<SampleWorldFile>* files) {
    using Builder = LevelFolder (*)(const std::string&, const std::string&);
    const std::pair<int, Builder> levels[] = {{41, ExitDoorLevel}, {49, ThrowObjectsLevel}, {58, RippleWaterLevel}};
    for (const auto& [row, build] : levels)
        for (auto& [path, bytes] : LevelFolderFiles(build(LevelTable[row].folder, LevelTable[row].file)))
            SampleAdd(files, path, std::move(bytes));
}
