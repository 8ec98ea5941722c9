// A whole data archive from the fuzzer's bytes, read through a memory file: directory, name lookup,
// member reads and seeks, and whole-member loads (packed members unpacked in place).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/datsys.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"

// Reports are formatted but not shown; traces are filtered out.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes as a bare directory, in a buffer of their exact size so that any overread shows.
    {
        uint8_t* directory = static_cast<uint8_t*>(malloc(size ? size : 1));
        if (size) memcpy(directory, data, size);
        ZeDatDirectory parsed;
        if (ZeDatDirectoryParse(&parsed, directory, int(size))) {
            for (int i = 1; i < parsed.nameCount && i < 64; ++i) ZeDatFindName(&parsed, ZeDatRefName(&parsed, i));
            ZeDatDirectoryFree(&parsed);
        }
        free(directory);
    }
    std::vector<uint8_t> file(data, data + size);
    file.reserve(1);  // a memory file over no bytes still gets a real address
    ZeFileHandle handle = ZeMemFileOpen(file.data(), int(file.size()));
    if (!handle) return 0;
    ZeDatArchive archive;
    if (!ZeDatArchiveOpen(&archive, handle)) {
        ZeFileClose(handle);
        return 0;
    }
    const ZeDatDirectory& directory = archive.directory;
    ZeDatFindName(&directory, "levels/hub/hub.gsc");
    for (int i = 1; i < directory.nameCount && i < 64; ++i) {
        const char* name = ZeDatRefName(&directory, i);
        const ZeDatDirEntry& entry = directory.entries[directory.nameRefs[i].member];
        // A buffer of the size the member asks for (bounded), so that overruns hit its end.
        int64_t want = (entry.flags & ZE_DAT_FLAG_PACKED) ? int64_t(entry.unpackedSize) + ZE_DAT_UNPACK_MARGIN
                                                         : int64_t(entry.storedSize);
        int bufferSize = want < 0 ? 0 : want > (1 << 20) ? (1 << 20) : int(want);
        std::vector<uint8_t> buffer(size_t(bufferSize) + 1);
        ZeDatFileLoadBuffer(&archive, name, buffer.data(), bufferSize);

        ZeFileHandle member = ZeDatFileOpen(&archive, name, 0);
        if (member) {
            uint8_t chunk[64];
            ZeDatFileRead(member, chunk, sizeof(chunk));
            ZeDatFileSeek(member, int(chunk[0]) - 128, chunk[1] % 3);
            ZeDatFileRead(member, chunk, sizeof(chunk));
            ZeDatFileClose(member);
        }
    }
    ZeDatArchiveClose(&archive);
    return 0;
}
