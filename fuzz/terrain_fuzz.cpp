// A ".ter" terrain file from the fuzzer's bytes, set up in a bounded level buffer with a small scene
// (platforms bind to its instances), then used: ground probes, a sweep with its contact and response,
// a collide-and-slide of an ellipsoid, a dynamic instance of the first model and the tick. After set-up
// the buffer past the block is off limits to the address sanitizer, so the queries may read only what
// set-up kept.
#include <cstdint>

#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/core/zesanitize.h"
#include "fuzz_support.h"
#include "game/terrain/terrain.h"
#include "game/terrain/terraincollide.h"

namespace {

constexpr int BUFFER_BYTES = 1 << 20;
constexpr int SCENE_INSTANCES = 4;

uint8_t* s_buffer;
ZeMtx* s_matrices;
uint32_t* s_flags;

int SceneCount(const ZeGScn*) { return SCENE_INSTANCES; }
ZeMtx* SceneMatrix(ZeGScn*, int index) { return &s_matrices[index]; }
uint32_t* SceneFlags(ZeGScn*, int index) { return &s_flags[index]; }
int Camera(ZeMtx* out) {
    ZeMtxIdentity(out);
    return 1;
}
constexpr TerrainEngineReads READS = {SceneCount, SceneMatrix, SceneFlags, Camera};
// Any non-null pointer stands for the scene: the reads above ignore it.
ZeGScn* const SCENE = reinterpret_cast<ZeGScn*>(&s_buffer);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::TempFolder("terrain_fuzz");
    s_buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
    s_matrices = static_cast<ZeMtx*>(ZE_ALLOC(SCENE_INSTANCES * int(sizeof(ZeMtx))));
    s_flags = static_cast<uint32_t*>(ZE_ALLOC(SCENE_INSTANCES * 4));
    TerrainEngineReadsInstall(&READS);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(BUFFER_BYTES)) return 0;
    fuzzsupport::Serve("f.ter", data, size);
    for (int i = 0; i < SCENE_INSTANCES; ++i) {
        ZeMtxIdentity(&s_matrices[i]);
        ZeMtxRotateB(&s_matrices[i], i * 0x1000);
        s_matrices[i].m[3][1] = float(i);
        s_flags[i] = 1;
    }
    uint8_t* fill = s_buffer;
    TerrainData* block = TerrainSetup(0, &fill, s_buffer + BUFFER_BYTES, 0, "f", SCENE, 0, 64, 64, 4);
    if (!block) return 0;
    ZeAsanPoison(fill, size_t(s_buffer + BUFFER_BYTES - fill));

    TerrainSetCurrent(block);
    TerrainLevelReset();
    TerrainReset();
    TerrainUpdate();
    const ZeVec3 probes[] = {{0, 5, 0}, {1, 100, -2}, {-3, 0, 4}};
    for (const ZeVec3& point : probes) GroundProbe(&point, nullptr, 200.0f, -1);
    TerrainMover mover;
    const ZeVec3 centre{0, 2, 0};
    TerrainMoverInit(&mover, &centre, 0.5f, 1.0f);
    mover.step = ZeVec3{1, -3, 0.5f};
    TerrainMoverSetCurrent(&mover);
    TerrainSweep(1, 0xFF, 0);
    TerrainContactTest();
    TerrainHitNormalToWorld();
    TerrainRecordPlatformHit();
    uint8_t ground[2];
    ZeVec3 foot, velocity{0, 0, 0};
    TerrainRespond(&foot, &velocity, ground);
    TerrainCarry carry{};
    TerrainPlatformCarry(&carry, &velocity);
    TerrainMoverSetCurrent(nullptr);
    uint8_t record[2] = {0, 0};
    ZeVec3 slide{0, 1, 0};
    const ZeVec3 step{2, -4, -1};
    TerrainSlideResult result;
    TerrainCollideAndSlide(&slide, &step, record, 0, 0.0f, 0.4f, 2.0f, 0.01f, 0xFF, -1, &result);
    ZeMtx placed;
    ZeMtxIdentity(&placed);
    const int dynamic = TerrainInstanceCreate(&placed, 0);
    if (dynamic >= 0) {
        TerrainInstanceEnable(dynamic);
        GroundProbe(&probes[0], nullptr, 200.0f, -1);
    }
    s_matrices[0].m[3][0] += 0.5f;
    TerrainUpdate();
    TerrainLevelReset();
    TerrainSetCurrent(nullptr);
    while (TerrainWallRecord* held = TerrainWallRecordTake()) TerrainWallRecordRelease(held);
    ZeAsanUnpoison(fill, size_t(s_buffer + BUFFER_BYTES - fill));
    return 0;
}
