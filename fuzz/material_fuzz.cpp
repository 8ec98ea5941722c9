// Material records from the fuzzer's bytes: the first byte chooses the older 84-byte records or the
// 180-byte ones; the rest is read record by record through a memory file into the pool, each 180-byte
// record relinked into the plane its flags name. Then a UV animation step, every material queued and the
// frame drawn (item drawing left out), and every material deleted. The plane lists must stay whole
// (no loop, every link answered from the other side) and the pool's counts come back to the built-ins.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"

namespace {

int DrawNothing(ZeRndrGeomItem*) { return 0; }
float NoDepth(const ZeRndrGeomItem*) { return 0.0f; }

void CheckPlanes() {
    int total = 0;
    for (int plane = 0; plane < ZE_MTL_PLANES; ++plane) {
        const ZeMtl* prev = nullptr;
        for (const ZeMtl* m = ZeMtlGetPlaneHeads()[plane]; m; m = m->next.get()) {
            if (m->prev.get() != prev || ZeMtlGetPlane(m) != plane || ++total > ZE_MTL_POOL_SIZE) __builtin_trap();
            prev = m;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    static const ZeMtlItemCalls calls = {DrawNothing, NoDepth};
    ZeMtlSetItemCalls(&calls);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ZeMtlInit();
    const bool older = data[0] & 1;
    std::vector<uint8_t> bytes(data + 1, data + size);
    bytes.reserve(1);
    ZeFileHandle file = ZeMemFileOpen(bytes.data(), static_cast<int>(bytes.size()));
    if (!file) return 0;
    std::vector<ZeMtl*> materials;
    for (int i = 0; i < 64; ++i) {
        ZeMtl* material = older ? ZeMtlReadV1(file) : ZeMtlRead(file);
        if (!material) break;
        if (!older) ZeMtlRelink(material, ZeMtlGetPlane(material));
        materials.push_back(material);
    }
    ZeFileClose(file);
    CheckPlanes();
    ZeMtlAnimateUV(1.0f / 60, 0xFFFF);
    std::vector<ZeRndrGeomItem> items(2 * materials.size());
    for (size_t i = 0; i < materials.size(); ++i) {
        ZeMtlAddItem(materials[i], &items[2 * i]);
        ZeMtlAddFaceOn(materials[i], &items[2 * i + 1]);
    }
    ZeMtlFlushPlanes();
    for (ZeMtl* material : materials) ZeMtlDelete(material);
    CheckPlanes();
    if (ZeMtlGetLiveCount() != 2 || ZeMtlGetTakenCount() != 2) __builtin_trap();
    return 0;
}
