// A level's special-object list image from the fuzzer's bytes, read into a world whose memory share is
// just large enough for the 384 records: everything past the share is off limits to the address
// sanitizer. The same image is read twice, so the second read fills only the records the first left free.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/core/zesanitize.h"
#include "game/world/movies.h"
#include "game/world/worldinfo.h"

namespace {

constexpr int SHARE_BYTES = static_cast<int>(sizeof(SpecialObjectRecord)) * SPECIAL_LIST_RECORDS + 64;
constexpr int SLACK = 4096;
uint8_t* s_share;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    s_share = static_cast<uint8_t*>(ZE_ALLOC(SHARE_BYTES + SLACK));
    if (!s_share) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static struct WorldInfo world;
    memset(static_cast<void*>(&world), 0, sizeof world);
    world.memCursor = s_share;
    world.memEnd = s_share + SHARE_BYTES;
    ZeAsanPoison(world.memEnd, SLACK);
    // The image in a block of its own size, so a read past its end is caught.
    uint8_t* image = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (!image) abort();
    memcpy(image, data, size);
    const int read = SpecialObjectsReadImage(&world, image, static_cast<int>(size), "fuzz.bin");
    if (read > 0) SpecialObjectsReadImage(&world, image, static_cast<int>(size), "fuzz.bin");
    if (world.specialObjectCount > SPECIAL_LIST_RECORDS) abort();
    free(image);
    ZeAsanUnpoison(world.memEnd, SLACK);
    return 0;
}
