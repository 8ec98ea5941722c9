// A ".gsc" scene file from the fuzzer's bytes, served from memory and loaded through ZeGScnLoad into a
// 4 MiB buffer; a scene that loads is walked, animated and drawn, its collision surfaces are made as a
// level start makes them, then it is freed.
#include "engine/scene/zegscn.h"
#include "game/world/surfaces.h"
#include "scene_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scenefuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Serve("f.gsc", data, size);
    uint8_t* top = scenefuzz::s_buffer;
    if (ZeGScn* scene = ZeGScnLoad(&top, scenefuzz::s_buffer + scenefuzz::BUFFER_BYTES, "f.gsc")) {
        scenefuzz::WalkScene(scene);
        CollisionSurfaceSet surfaces;
        CollisionSurfacesBuild(scene, &surfaces);
        ZeGScnFree(scene);
    }
    scenefuzz::CheckReleased();
    return 0;
}
