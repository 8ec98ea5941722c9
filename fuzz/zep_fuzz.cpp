// A ".zep" scene image from the fuzzer's bytes, read through ZeGScnRead and freed.
#include "engine/scene/zegscn.h"
#include "scene_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scenefuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scenefuzz::Write("f.zep", data, size);
    if (ZeGScn* scene = ZeGScnRead("f.zes")) ZeGScnFree(scene);
    scenefuzz::CheckReleased();
    return 0;
}
