// A ".ghg" model file from the fuzzer's bytes, served from memory and loaded through ZeGHGLoad into a 4 MiB
// buffer; a model that loads is walked and drawn, duplicated (the copy walked too) and released.
#include "engine/scene/zeghg.h"
#include "scene_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scenefuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Serve("f.ghg", data, size);
    uint8_t* cursor = scenefuzz::s_buffer;
    if (ZeHGobj* model = ZeGHGLoad("f.ghg", &cursor, scenefuzz::s_buffer + scenefuzz::BUFFER_BYTES)) {
        scenefuzz::WalkModel(model);
        if (ZeHGobj* copy = ZeHGobjDuplicate(model)) {
            scenefuzz::WalkModel(copy);
            ZeHGobjFreeDuplicate(copy);
        }
        ZeHGobjRelease(model);
    }
    scenefuzz::CheckReleased();
    return 0;
}
