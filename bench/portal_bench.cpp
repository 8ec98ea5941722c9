// The portal walk of a frame: 64 rooms in an 8 x 8 grid joined by doorways, 4,000 instances spread over
// them, the camera in a corner room looking down its row. The walk stays within the frame's 15 frusta, so
// it measures culling rather than the full-list report. Goal: a walk under 0.5 ms. And the room of a point.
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

// The room of a point (a creature's room refresh, a pickup's placement): a level of 8 rooms in a row,
// points spread over them; the test walks the rooms in order to the first that holds the point. Goal 300
// instructions a room tested.
void BM_ZePortalFindRoom(benchmark::State& state) {
    constexpr int kRow = 8;
    std::vector<PortalBlockRoom> rooms(kRow);
    std::vector<PortalBlockPortal> portals;
    for (int r = 0; r < kRow; ++r) {
        rooms[r].planes = PortalBoxPlanes({0, 0, r * kRoom}, {kRoom, 5, (r + 1) * kRoom});
        if (r + 1 < kRow) {
            rooms[r].portals.push_back(int16_t(portals.size()));
            rooms[r + 1].portals.push_back(int16_t(portals.size()));
            portals.push_back(PortalSquareZ((r + 1) * kRoom, 2, 0, 8, 4, int16_t(r + 1), int16_t(r)));
        }
    }
    std::vector<uint8_t> bytes = PortalBlockWrite(rooms, portals);
    uint8_t* block = static_cast<uint8_t*>(ZE_ALLOC(int(bytes.size())));
    memcpy(block, bytes.data(), bytes.size());
    ZePortalSet set;
    ZePortalSetFromBlock(&set, block, uint32_t(bytes.size()));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(0.5f, kRoom - 0.5f), along(0.5f, kRow * kRoom - 0.5f);
    std::vector<ZeVec3> points(256);
    // Each test walks the rooms up to the point's: the mean count of rooms tested is the item.
    float roomsTested = 0.0f;
    for (ZeVec3& p : points) {
        p = {across(random), 2.0f, along(random)};
        roomsTested += float(ZePortalFindRoom(&set, &p) + 1);
    }
    size_t next = 0;
    int found = 0;
    for (auto _ : state) {
        found += ZePortalFindRoom(&set, &points[next]);
        next = (next + 1) & 255;
    }
    benchmark::DoNotOptimize(found);
    state.counters["rooms_tested"] = roomsTested / float(points.size());
    ZE_FREE(block);
}
BENCHMARK(BM_ZePortalFindRoom);

}  // namespace

BENCHMARK_MAIN();
