// sampleworld OUTDIR: writes the sample world into OUTDIR, and beside it the pads scripts of a short walk and
// of a look at the editors.
#include <cstdio>

#include "sampleworld/sampleworld.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: sampleworld OUTDIR\n");
        return 2;
    }
    const std::vector<SampleWorldFile> files = SampleWorldFiles();
    if (!SampleWorldWrite(argv[1], files)) return 1;
    if (!SampleWorldWrite(argv[1], {{"walk.pads", SampleWorldWalkPads}, {"editors.pads", SampleWorldEditorPads}}))
        return 1;
    std::printf("sampleworld: %zu files written into %s\n", files.size(), argv[1]);
    return 0;
}
