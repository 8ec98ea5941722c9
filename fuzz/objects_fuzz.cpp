// The editable objects' file (".obj") from the fuzzer's bytes, decoded from memory: what loaded is walked
// (counts, times, names, type ids), encoded again and decoded again, and must come back the same. The
// input is copied into a block of exactly its size, so a read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editors/objects/objectedit.h"
#include "editors/objects/objectfile.h"
#include "engine/core/zeconsole.h"

namespace {

uint8_t s_first[OBJECT_FILE_MAX];
uint8_t s_second[OBJECT_FILE_MAX];

void Walk() {
    for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot) {
        if (!ObjectEditInUse(slot)) continue;
        const ObjectEditSettings& s = *ObjectEditSettingsAt(slot);
        if (s.waypointCount < 0 || s.waypointCount > OBJECT_EDIT_WAYPOINTS) abort();
        if (s.totalTime > OBJECT_EDIT_TOTAL_TIME) abort();
        for (int k = 0; k + 1 < s.waypointCount; ++k)
            if (s.waypointTimes[k] < 1) abort();
        const SceneryAttachments& a = s.attachments;
        if (a.particleCount < 0 || a.particleCount > SCENERY_ATTACHMENTS) abort();
        if (a.soundCount < 0 || a.soundCount > SCENERY_ATTACHMENTS) abort();
        for (int i = 0; i < a.particleCount; ++i)
            if (a.particleTypes[i] != -1 || strnlen(a.particleNames[i], SCENERY_NAME) > SCENERY_NAME) abort();
        for (int i = 0; i < a.soundCount; ++i)
            if (a.soundTypes[i] != -1) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > OBJECT_FILE_MAX + 64) return 0;
    std::vector<uint8_t> exact(data, data + size);
    const int read = ObjectEditDecode(exact.data(), int(exact.size()), "fuzz.obj");
    if (read < 0) return 0;
    Walk();
    const int first = ObjectEditEncode(s_first, int(sizeof s_first));
    if (first != int(size) || memcmp(s_first, data, size) != 0) {
        // Fields the game works out are not stored: the file must come back byte for byte.
        abort();
    }
    if (ObjectEditDecode(s_first, first, "again.obj") != read) abort();
    const int second = ObjectEditEncode(s_second, int(sizeof s_second));
    if (second != first || memcmp(s_first, s_second, size_t(first)) != 0) abort();
    ObjectEditClear();
    return 0;
}
