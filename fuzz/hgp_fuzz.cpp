// A ".hgp" model image from the fuzzer's bytes, read through ZeHGobjReadPc and released.
#include "engine/scene/zeghg.h"
#include "engine/scene/zexscn.h"
#include "scene_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scenefuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scenefuzz::Write("f.hgp", data, size);
    if (ZeHGobj* model = ZeHGobjReadPc("f.ghg")) ZeHGobjRelease(model);
    scenefuzz::CheckReleased();
    return 0;
}
