// Per-call cost of the device layer on the null Direct3D back end, so the renderer can budget a frame:
// a checked render-state set, a checked and validated draw (and one recorded for a test), the device
// work of an empty frame (its clears and the present copy), and what reading a presented frame back
// costs, and a new glyph's upload into the text font's atlas.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeapi.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"

namespace {

// A null device made by the device core, with a 36-byte vertex buffer and declaration bound.
struct NullFrame {
    IDirect3DVertexBuffer9* buffer = nullptr;
    NullFrame() {
        PlatBackEndSelect(PLAT_D3D, "null");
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

// A set of the value the device already holds: answered from the device's state table.
void BM_RepeatedRenderStateSet(benchmark::State& state) {
    NullFrame frame;
    d3dSetRenderState(D3DRS_ALPHAREF, 0x80);
    for (auto _ : state) {
        d3dSetRenderState(D3DRS_ALPHAREF, 0x80);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RepeatedRenderStateSet);

// A draw as the renderer pays for it: checked against the bindings and counted, not recorded.
void BM_CheckedDraw(benchmark::State& state) {
    NullFrame frame;
    int n = 0;
    for (auto _ : state) {
        if ((++n & 4095) == 0) NullD3DClearLog();
        d3dDrawPrimitive(D3DPT_TRIANGLELIST, 0, 100);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CheckedDraw);

// The same with the record a test asks for written.
void BM_CheckedRecordedDraw(benchmark::State& state) {
    NullFrame frame;
    NullD3DRecordDraws(1);
    int n = 0;
    for (auto _ : state) {
        // The recorder keeps 4,096 draws; it is emptied as often so every draw is recorded.
        if ((++n & 4095) == 0) NullD3DClearLog();
        d3dDrawPrimitive(D3DPT_TRIANGLELIST, 0, 100);
        benchmark::ClobberMemory();
    }
    NullD3DRecordDraws(0);
}
BENCHMARK(BM_CheckedRecordedDraw);

// The device calls of an empty level's frame: the world pass clears colour, depth and stencil, the
// second pass depth, the 2D pass depth and stencil, and the present copies the scene texture into the
// back buffer. Nothing reads the result, so no bytes need writing.
void BM_EmptyFrameClearsAndPresent(benchmark::State& state) {
    NullFrame frame;
    d3dEndScene();
    for (auto _ : state) {
        d3dBeginScene();
        d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
        d3dClear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        d3dClear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
        d3dEndScene();
        ZedxFw_Present(1, 1);
        benchmark::ClobberMemory();
    }
    d3dBeginScene();
}
BENCHMARK(BM_EmptyFrameClearsAndPresent);

// The same frame read back afterwards (a screenshot's copy of the 1024 x 768 back buffer): the clear is
// written when the read-back needs it.
void BM_EmptyFramePresentAndReadBack(benchmark::State& state) {
    NullFrame frame;
    d3dEndScene();
    IDirect3DTexture9* copy = nullptr;
    IDirect3DSurface9* copySurface = nullptr;
    d3dCreateTexture(1024, 768, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    copy->GetSurfaceLevel(0, &copySurface);
    DWORD colour = 0;
    for (auto _ : state) {
        d3dBeginScene();
        d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000 | colour++, 1.0f, 0);
        d3dEndScene();
        ZedxFw_Present(1, 1);
        d3dGetRenderTargetData(ZeD3DCoreGet()->backBuffer, copySurface);
        benchmark::ClobberMemory();
    }
    ZeD3DRelease(&copySurface);
    ZeD3DRelease(&copy);
    d3dBeginScene();
}
BENCHMARK(BM_EmptyFramePresentAndReadBack);

// A new glyph's upload the way the text font writes it: a lock of the glyph's 12 x 16 rectangle of the
// 512 x 512 A8R8G8B8 atlas, its coverage written, the unlock. The rectangle moves along the atlas's
// shelves as glyphs do.
void BM_AtlasGlyphUpload(benchmark::State& state) {
    NullFrame frame;
    IDirect3DTexture9* atlas = nullptr;
    if (FAILED(d3dCreateTexture(512, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &atlas, nullptr)) || !atlas) {
        state.SkipWithError("no atlas texture");
        return;
    }
    constexpr int kWidth = 12, kHeight = 16;
    int x = 0, y = 0;
    for (auto _ : state) {
        RECT rect = {x, y, x + kWidth, y + kHeight};
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(ZedxFw_LockTexture(atlas, 0, &locked, &rect, 0))) {
            for (int row = 0; row < kHeight; ++row) {
                uint32_t* pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch);
                for (int column = 0; column < kWidth; ++column) pixels[column] = uint32_t(row * 16 + column) << 24 | 0xFFFFFFu;
            }
            ZedxFw_UnlockTexture(atlas, 0);
        }
        if ((x += kWidth + 1) + kWidth > 512) {
            x = 0;
            if ((y += kHeight + 1) + kHeight > 512) y = 0;
        }
        benchmark::ClobberMemory();
    }
    ZeD3DRelease(&atlas);
}
BENCHMARK(BM_AtlasGlyphUpload);

}  // namespace

BENCHMARK_MAIN();
