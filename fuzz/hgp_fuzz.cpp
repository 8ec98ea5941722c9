// A ".hgp" model image from the fuzzer's bytes, served from memory and read through ZeHGobjReadPc; a model
// that reads is walked and drawn, then released.
#include "engine/scene/zeghg.h"
#include "engine/scene/zexscn.h"
#include "scene_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scenefuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Serve("f.hgp", data, size);
    if (ZeHGobj* model = ZeHGobjReadPc("f.ghg")) {
        scenefuzz::WalkModel(model);
        ZeHGobjRelease(model);
    }
    scenefuzz::CheckReleased();
    return 0;
}
