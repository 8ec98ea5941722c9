// A ".rtl" light set from the fuzzer's bytes, served from memory and loaded, then used: a few animation
// steps (with a dynamic light and a one-frame light in the pool), gathering and building for a few
// positions and user ids, and the light groups. Behind the loaded set the room is off limits to the
// address sanitizer. Then the light editor's reload of the same file over a set in use: a refused input
// leaves that set as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/core/zerand.h"
#include "engine/core/zesanitize.h"
#include "editors/lights/rtledit.h"
#include "engine/scene/rtl.h"
#include "game/world/worldinfo.h"
#include "fuzz_support.h"

namespace {

constexpr int BUFFER_BYTES = 1 << 16;
constexpr int POOL_BYTES = 4096;

uint8_t* s_buffer;
RtlLightSet s_edited;
RtlLightSet s_before;

// The editor's reload of "f.rtl" over a set of two lights.
void EditorReload(size_t size) {
    memset(&s_edited, 0, sizeof s_edited);
    s_edited.version = RTL_VERSION;
    s_edited.lights[0].kind = RTL_POINT;
    s_edited.lights[1].kind = RTL_AMBIENT;
    s_before = s_edited;
    RtlEdit.set = &s_edited;
    WorldInfo = &WorldA;
    snprintf(WorldA.levelPath, sizeof WorldA.levelPath, "f");
    RtlEditLoad();
    if (size == 0 || size > sizeof(RtlLightSet)) {
        if (memcmp(&s_edited, &s_before, sizeof s_edited) != 0) abort();
    }
    RtlEdit.set = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::TempFolder("rtl_fuzz");
    s_buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES + POOL_BYTES));
    uint8_t* pool = s_buffer + BUFFER_BYTES;
    RtlInitDynamicLights(&pool, s_buffer + BUFFER_BYTES + POOL_BYTES, 4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(BUFFER_BYTES)) return 0;
    fuzzsupport::Serve("f.rtl", data, size);
    uint8_t* cursor = s_buffer;
    uint8_t* const end = s_buffer + BUFFER_BYTES;
    EditorReload(size);
    RtlLightSet* set = RtlLoadLightSet("f.rtl", &cursor, end);
    if (!set) return 0;
    ZeAsanPoison(cursor, size_t(end - cursor));

    ZeRandStateSet(1);
    const int dynamic = RtlDynamicLightNew();
    const ZeVec3 white{1, 1, 1};
    if (dynamic >= 0) {
        RtlDynamicLightSetColour(dynamic, &white, 0);
        RtlDynamicLightSetStrength(dynamic, 0, 1.25f);
    }
    const ZeVec3 positions[] = {{0, 0, 0}, {3, 1, -2}, {-40, 5, 100}};
    for (int frame = 0; frame < 3; ++frame) {
        RtlAnimateLights(set, 1.0f / 60.0f + float(frame));
        RtlFrameLightAdd(&positions[1], &white, 1.0f, 4.0f);
        for (const ZeVec3& position : positions)
            for (int userId : {-1, 2, 16 | 3}) {
                RtlCharacterLights record{};
                RtlGatherLights(&record, &position, set, userId);
                RtlGatherLights(&record, &position, nullptr, userId);
                RtlBuildLights(&record, &position, frame ? 0.5f : 1.0f, nullptr);
            }
    }
    if (dynamic >= 0) RtlDynamicLightSetType(dynamic, RTL_NONE);
    RtlModuleReset();
    RtlLightGroup group;
    for (const char* name : {"1", "7", "255"}) RtlLightGroupGet(set, RtlLightGroupFind(set, name), &group);
    ZeAsanUnpoison(cursor, size_t(end - cursor));
    return 0;
}
