// Per-call cost of the device layer on the null Direct3D back end, so the renderer can budget a frame:
// a checked render-state set and a checked, validated and recorded draw.
#include <benchmark/benchmark.h>

#include "engine/pc/d3dcalls.h"
#include "engine/pc/d3dcore.h"
#include "engine/pc/zeapi.h"
#include "platform/d3d9_null.h"

namespace {

// A null device made by the device core, with a 36-byte vertex buffer and declaration bound.
struct NullFrame {
    IDirect3DVertexBuffer9* buffer = nullptr;
    NullFrame() {
        PlatD3DSelectBackend("null");
        NullD3DResetScript();
        ZeD3DCoreInit();
        d3dCreateVertexBuffer(36 * 300, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr);
        ZeWin32SetVertexDeclaration(VTXDCL_TC1);
        d3dSetStreamSource(0, buffer, 0, 36);
        d3dBeginScene();
    }
    ~NullFrame() {
        d3dEndScene();
        d3dSetStreamSource(0, nullptr, 0, 0);
        ZeD3DRelease(&buffer);
        ZeD3DCoreRelease();
    }
};

void BM_CheckedRenderStateSet(benchmark::State& state) {
    NullFrame frame;
    DWORD value = 0;
    for (auto _ : state) {
        d3dSetRenderState(D3DRS_ALPHAREF, value++ & 0xFF);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CheckedRenderStateSet);

void BM_CheckedRecordedDraw(benchmark::State& state) {
    NullFrame frame;
    int n = 0;
    for (auto _ : state) {
        // The recorder keeps 4,096 draws; it is emptied as often so every draw is recorded.
        if ((++n & 4095) == 0) NullD3DClearLog();
        d3dDrawPrimitive(D3DPT_TRIANGLELIST, 0, 100);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CheckedRecordedDraw);

}  // namespace

BENCHMARK_MAIN();
