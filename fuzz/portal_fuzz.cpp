// A portal set from the fuzzer's bytes: the first 13 bytes are a view point (three floats) and an
// instance count; the rest is a PORT block payload, read in place in arena memory. A set that loads is
// asked for the room of the view point and walked from it (every instance given a unit sphere at the
// origin), twice: once from the default camera, once with the walk switched off.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/render/zecamera.h"
#include "engine/render/zeportal.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    ZeCameraSetCurrent(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 13 || size > (1u << 20)) return 0;
    ZeVec3 viewPoint;
    memcpy(&viewPoint, data, sizeof viewPoint);
    const int instanceCount = data[12];
    const size_t blockSize = size - 13;
    uint8_t* block = static_cast<uint8_t*>(ZE_ALLOC(int(blockSize) + 1));
    memcpy(block, data + 13, blockSize);
    ZePortalSet set;
    if (ZePortalSetFromBlock(&set, block, uint32_t(blockSize))) {
        std::vector<uint8_t> instances(size_t(instanceCount) * ZE_PORTAL_INSTANCE_SIZE + 1, 0);
        std::vector<ZePortalSphere> spheres(size_t(instanceCount) + 1, ZePortalSphere{{0, 0, 0}, 1.0f});
        std::vector<ZePortalBox> boxes(size_t(instanceCount) + 1, ZePortalBox{{-1, -1, -1, 0}, {1, 1, 1, 0}});
        ZePortalScene scene{};
        scene.set = &set;
        scene.instances = instances.data();
        scene.instanceCount = instanceCount;
        scene.spheres = spheres.data();
        scene.boxes = boxes.data();
        scene.boundsCount = instanceCount;
        scene.maxDepth = 255;
        ZePortalFindRoom(&set, &viewPoint);
        ZePortalSetViewPoint(&viewPoint);
        for (int on = 1; on >= 0; --on) {
            ZePortalSetEnable(on);
            ZePortalFrustumsReset();
            ZePortalUpdateVisibility(&scene);
            if (scene.frustumCount > ZE_PORTAL_MAX_FRUSTA) __builtin_trap();
        }
        ZePortalSetViewPoint(nullptr);
    }
    ZE_FREE(block);
    return 0;
}
