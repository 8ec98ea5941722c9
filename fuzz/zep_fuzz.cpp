// A ".zep" scene image from the fuzzer's bytes, served from memory and read through ZeGScnRead; a scene that
// reads is walked, animated and drawn, then freed.
#include "engine/scene/zegscn.h"
#include "scene_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scenefuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Serve("f.zep", data, size);
    if (ZeGScn* scene = ZeGScnRead("f.zes")) {
        scenefuzz::WalkScene(scene);
        ZeGScnFree(scene);
    }
    scenefuzz::CheckReleased();
    return 0;
}
