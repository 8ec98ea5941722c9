// The portal walk of a frame: 64 rooms in an 8 x 8 grid joined by doorways, 4,000 instances spread over
// them, the camera in a corner room looking down its row. The walk stays within the frame's 15 frusta, so
// it measures culling rather than the full-list report. Goal: a walk under 0.5 ms.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zecamera.h"
#include "engine/render/zeportal.h"
#include "engine/render/zeviewport.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"
#include "support/portal_block.h"

namespace {

constexpr int kGrid = 8;
constexpr float kRoom = 10.0f;
constexpr int kInstances = 4000;

int RoomAt(int x, int z) { return z * kGrid + x; }

void BM_ZePortalUpdateVisibility(benchmark::State& state) {
    PlatBackEndSelect(PLAT_D3D, "null");
    NullD3DResetScript();
    ZeD3DCoreInit();
    ZeViewportInit();

    std::vector<PortalBlockRoom> rooms(kGrid * kGrid);
    std::vector<PortalBlockPortal> portals;
    for (int z = 0; z < kGrid; ++z)
        for (int x = 0; x < kGrid; ++x) {
            PortalBlockRoom& room = rooms[RoomAt(x, z)];
            room.planes = PortalBoxPlanes({x * kRoom, 0, z * kRoom}, {(x + 1) * kRoom, 5, (z + 1) * kRoom});
            if (x + 1 < kGrid) {  // a doorway in the wall x = (x + 1) * kRoom
                float wx = (x + 1) * kRoom, cz = (z + 0.5f) * kRoom;
                PortalBlockPortal door;
                door.normal = {1, 0, 0};
                door.distance = -wx;
                door.vertices = {{wx, 0, cz - 3}, {wx, 0, cz + 3}, {wx, 4, cz + 3}, {wx, 4, cz - 3}};
                door.rooms[0] = int16_t(RoomAt(x + 1, z));
                door.rooms[1] = int16_t(RoomAt(x, z));
                room.portals.push_back(int16_t(portals.size()));
                rooms[RoomAt(x + 1, z)].portals.push_back(int16_t(portals.size()));
                portals.push_back(door);
            }
            if (z + 1 < kGrid) {  // a doorway in the wall z = (z + 1) * kRoom
                float wz = (z + 1) * kRoom, cx = (x + 0.5f) * kRoom;
                PortalBlockPortal door =
                    PortalSquareZ(wz, cx - 3, 0, cx + 3, 4, int16_t(RoomAt(x, z + 1)), int16_t(RoomAt(x, z)));
                room.portals.push_back(int16_t(portals.size()));
                rooms[RoomAt(x, z + 1)].portals.push_back(int16_t(portals.size()));
                portals.push_back(door);
            }
        }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> within(0.5f, kRoom - 0.5f);
    std::vector<ZePortalSphere> spheres(kInstances);
    std::vector<ZePortalBox> boxes(kInstances);
    for (int i = 0; i < kInstances; ++i) {
        int room = i % (kGrid * kGrid);
        ZeVec3 c = {(room % kGrid) * kRoom + within(random), 2.0f, (room / kGrid) * kRoom + within(random)};
        spheres[i] = {c, 0.5f};
        boxes[i] = {{c.x - 0.4f, c.y - 0.4f, c.z - 0.4f, 0}, {c.x + 0.4f, c.y + 0.4f, c.z + 0.4f, 0}};
        rooms[room].instances.push_back(int16_t(i));
    }
    std::vector<uint8_t> bytes = PortalBlockWrite(rooms, portals);
    uint8_t* block = static_cast<uint8_t*>(ZE_ALLOC(int(bytes.size())));
    memcpy(block, bytes.data(), bytes.size());
    ZePortalSet set;
    ZePortalSetFromBlock(&set, block, uint32_t(bytes.size()));
    std::vector<uint8_t> instances(size_t(kInstances) * ZE_PORTAL_INSTANCE_SIZE, 0);
    ZePortalScene scene{};
    scene.set = &set;
    scene.instances = instances.data();
    scene.instanceCount = kInstances;
    scene.spheres = spheres.data();
    scene.boxes = boxes.data();
    scene.boundsCount = kInstances;
    scene.maxDepth = 16;

    ZeCamera camera{};
    const ZeVec3 eye = {2, 2, 5}, target = {80, 2, 5};
    ZeCameraLookAt(&camera.matrix, &eye, &target);
    camera.fov = 1.0f;
    camera.aspect = 0.75f;
    camera.nearPlane = 0.1f;
    camera.farPlane = 500.0f;
    camera.viewScale = {1, 1, 1};
    ZeCameraSet(&camera);
    int marked = 0;
    for (auto _ : state) {
        ZePortalFrustumsReset();
        ZePortalUpdateVisibility(&scene);
        benchmark::ClobberMemory();
    }
    if (scene.reportedFull) state.SkipWithError("the walk ran out of frusta: the fixture measures the report path");
    for (int i = 0; i < kInstances; ++i) marked += (instances[size_t(i) * ZE_PORTAL_INSTANCE_SIZE + 68] & 4) != 0;
    state.counters["instances marked"] = marked;
    state.counters["frusta"] = scene.frustumCount;
    ZE_FREE(block);
    ZeD3DCoreRelease();
}
BENCHMARK(BM_ZePortalUpdateVisibility)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
