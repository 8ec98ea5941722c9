// What the fuzz targets share: a temporary folder for the file roots, removed when the run ends, and
// inputs served from memory through the file layer. A served input is the one member of a data archive
// read over a memory file, so a loader that opens its file by name reads the fuzzer's bytes with no file
// written per input. Reports cost nothing here: the fuzz build drops them before they are formatted.
#pragma once

#include <ftw.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/datsys.h"
#include "engine/core/zefile.h"
#include "platform/paths.h"

namespace fuzzsupport {

inline int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// Makes /tmp/<stem>_XXXXXX once, points the data and user folders at it and removes it with everything in
// it when the run ends.
inline const std::string& TempFolder(const char* stem) {
    static std::string folder;
    if (folder.empty()) {
        std::string pattern = std::string("/tmp/") + stem + "_XXXXXX";
        if (!mkdtemp(pattern.data())) abort();
        folder = pattern;
        PlatDataRootSet(folder.c_str());
        PlatUserRootSet(folder.c_str());
        atexit([] { nftw(folder.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS); });
    }
    return folder;
}

// The archive of the input being served and the memory it is read from.
struct ServedArchive {
    std::vector<uint8_t> bytes;
    ZeDatArchive archive{};
    bool open = false;
};

inline ServedArchive& Served() {
    static ServedArchive served;
    return served;
}

// Serves size bytes at data as the file name (read opens and whole-file loads find it in the data archive)
// until the next call. The archive: its directory's offset and size, the member's bytes, then the
// directory (one entry, the placeholder name reference and the member's, and the name).
inline void Serve(const char* name, const uint8_t* data, size_t size) {
    ServedArchive& served = Served();
    if (served.open) {
        ZeFileSetDataArchive(nullptr);
        ZeDatArchiveClose(&served.archive);
        served.open = false;
    }
    std::vector<uint8_t>& b = served.bytes;
    b.clear();
    auto word = [&b](uint32_t value) {
        uint8_t bytes[4];
        memcpy(bytes, &value, 4);
        b.insert(b.end(), bytes, bytes + 4);
    };
    word(0);
    word(0);
    if (size) b.insert(b.end(), data, data + size);
    const uint32_t directory = uint32_t(b.size());
    word(0);                                                       // leading word
    word(1);                                                       // one member
    word(8), word(uint32_t(size)), word(uint32_t(size)), word(0);  // at 8, stored plain
    word(2);                                                       // two name references
    word(0), word(0), word(0), word(0);                            // the placeholder and the member's, both at name 0
    word(0);                                                       // the further word
    b.insert(b.end(), name, name + strlen(name) + 1);
    const uint32_t directorySize = uint32_t(b.size()) - directory;
    memcpy(&b[0], &directory, 4);
    memcpy(&b[4], &directorySize, 4);
    const ZeFileHandle file = ZeMemFileOpen(b.data(), int(b.size()));
    if (!file) abort();
    if (!ZeDatArchiveOpen(&served.archive, file)) abort();
    ZeFileSetDataArchive(&served.archive);
    served.open = true;
}

}  // namespace fuzzsupport
