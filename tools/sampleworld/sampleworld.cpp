#include "sampleworld/sampleworld.h"

#include <cstdio>

#include "sampleworld/content.h"
#include "support/level_folder.h"

std::vector<SampleWorldFile> SampleWorldFiles() {
    std::vector<SampleWorldFile> files;
    SampleTitles(&files);
    SampleStoryLevel(&files);
    SampleCharacters(&files);
    SampleAudio(&files);
    SampleStuff(&files);
    return files;
}

bool SampleWorldWrite(const std::string& root, const std::vector<SampleWorldFile>& files) {
    for (const SampleWorldFile& file : files) {
        if (!LevelFolderWriteFile(root, file.path, file.bytes)) {
            std::fprintf(stderr, "sampleworld: cannot write %s under %s\n", file.path.c_str(), root.c_str());
            return false;
        }
    }
    return true;
}
