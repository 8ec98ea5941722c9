/*
 * Builds the whole sample world in memory as a list of paths and bytes, and writes it to disk as a
 * separate step. Each writer appends to the one list, so the call order is the order of the files
 * in it and the order they are written. The key scripts stay out of that list.
 */
#include "sampleworld/sampleworld.h"

#include <cstdio>

#include "sampleworld/content.h"
#include "support/level_folder.h"

// The key is down for 270 - 30 = 240 frames, which is four seconds at 60 frames a second.
const char* const SampleWorldWalkPads =
    "# Player 1 walks forward (W) for four seconds, then stands.\n"
    "30 key 0x11 down\n"
    "270 key 0x11 up\n";

const char* const SampleWorldEditorPads =
    "# F9 opens the editors, D is held while they are open, F9 closes them, D is held again.\n"
    "10 key 0x43 down\n"
    "11 key 0x43 up\n"
    "20 key 0x20 down\n"
    "80 key 0x20 up\n"
    "90 key 0x43 down\n"
    "91 key 0x43 up\n"
    "100 key 0x20 down\n"
    "160 key 0x20 up\n";

std::vector<SampleWorldFile> SampleWorldFiles() {
    std::vector<SampleWorldFile> files;
    SampleTitles(&files);
    SampleCutScenes(&files);
    SampleStoryLevel(&files);
    SampleStoryLevels(&files);
    SampleArena(&files);
    SampleRaces(&files);
    SampleHub(&files);
    SampleStatusLevel(&files);
    SampleCharacters(&files);
    SampleAudio(&files);
    SampleStuff(&files);
    SampleFrontEnd(&files);
    SampleEffects(&files);
    return files;
}

// Stops at the first file that fails and leaves those before it on disk. An empty list succeeds.
bool SampleWorldWrite(const std::string& root, const std::vector<SampleWorldFile>& files) {
    for (const SampleWorldFile& file : files) {
        if (!LevelFolderWriteFile(root, file.path, file.bytes)) {
            std::fprintf(stderr, "sampleworld: cannot write %s under %s\n", file.path.c_str(), root.c_str());
            return false;
        }
    }
    return true;
}
