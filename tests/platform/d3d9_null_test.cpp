// The null Direct3D back end: real memory behind resources, checked locks, the leak rule of Reset,
// scripted failures and the draw recorder.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3d9_null.h"

namespace {

class NullDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlatD3DSelectBackend("null"));
        NullD3DResetScript();
        NullD3DClearLog();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        ASSERT_EQ(Create(&device), D3D_OK);
    }
    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) d3d->Release();
        NullD3DResetScript();
    }
    HRESULT Create(IDirect3DDevice9** out) {
        params = D3DPRESENT_PARAMETERS{};
        params.Windowed = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.EnableAutoDepthStencil = 1;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        return d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, out);
    }
    IDirect3DVertexDeclaration9* PositionDeclaration() {
        static const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        EXPECT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        return declaration;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params{};
};

TEST_F(NullDevice, CreationFillsTheBackBufferFromTheWindowAndDesktop) {
    EXPECT_EQ(params.BackBufferWidth, 1024u);
    EXPECT_EQ(params.BackBufferHeight, 768u);
    EXPECT_EQ(params.BackBufferFormat, (D3DFORMAT)D3DFMT_X8R8G8B8);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 1024u);
    EXPECT_EQ(desc.Height, 768u);
    back->Release();
}

TEST_F(NullDevice, TextureLocksKeepWhatWasWrittenAndStepRowsByAPitchWiderThanTheRow) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(5, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_GT(locked.Pitch, 5 * 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) ((uint32_t*)((uint8_t*)locked.pBits + y * locked.Pitch))[x] = y * 16 + x;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    RECT rect = {2, 1, 4, 3};
    ASSERT_EQ(texture->LockRect(0, &locked, &rect, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(((uint32_t*)locked.pBits)[0], 16u + 2);
    EXPECT_EQ(((uint32_t*)((uint8_t*)locked.pBits + locked.Pitch))[1], 32u + 3);
    texture->UnlockRect(0);

    RECT outside = {4, 0, 6, 1};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    texture->Release();
}

TEST_F(NullDevice, WritingPastALockedRangeIsReportedAtUnlockAndRangesOutsideTheBufferFail) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(48, 32, &data, 0), D3DERR_INVALIDCALL);

    int before = PlatD3DLockOverruns();
    ASSERT_EQ(buffer->Lock(16, 16, &data, 0), D3D_OK);
    memset(data, 0xAB, 16);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(PlatD3DLockOverruns(), before);

    ASSERT_EQ(buffer->Lock(16, 16, &data, 0), D3D_OK);
    memset(data, 0xCD, 17);  // one byte too many
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(PlatD3DLockOverruns(), before + 1);

    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(((uint8_t*)data)[15], 0);
    EXPECT_EQ(((uint8_t*)data)[16], 0xCD);
    EXPECT_EQ(((uint8_t*)data)[32], 0);  // the overrun never reaches the buffer
    buffer->Unlock();
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
    buffer->Release();
}

TEST_F(NullDevice, ClearedTargetReadsBackThroughSystemMemoryAndStretchRectCopies) {
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
    D3DRECT corner = {0, 0, 2, 1};
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF000001, 1.0f, 0), D3D_OK);

    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    RECT whole = {0, 0, 8, 4}, destination = {100, 50, 108, 54};
    ASSERT_EQ(device->StretchRect(surface, &whole, back, &destination, D3DTEXF_LINEAR), D3D_OK);

    IDirect3DTexture9* copy = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    IDirect3DSurface9* copySurface = nullptr;
    copy->GetSurfaceLevel(0, &copySurface);
    ASSERT_EQ(device->GetRenderTargetData(surface, copySurface), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(copySurface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(((uint32_t*)locked.pBits)[1], 0xFF000001u);
    EXPECT_EQ(((uint32_t*)locked.pBits)[2], 0xFF336699u);
    EXPECT_EQ(((uint32_t*)((uint8_t*)locked.pBits + 3 * locked.Pitch))[7], 0xFF336699u);
    copySurface->UnlockRect();

    // A render target cannot be locked; the back buffer read-back needs its own size.
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderTargetData(back, copySurface), D3DERR_INVALIDCALL);

    device->SetRenderTarget(0, back);
    copySurface->Release();
    copy->Release();
    back->Release();
    surface->Release();
    target->Release();
}

TEST_F(NullDevice, ResetFailsWhileADefaultPoolObjectIsStillReferenced) {
    IDirect3DTexture9* managed = nullptr;
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);

    char held[512];
    EXPECT_EQ(NullD3DDefaultPoolHeld(device, held, sizeof held), 2);
    EXPECT_NE(strstr(held, "texture 4x4"), nullptr);
    EXPECT_NE(strstr(held, "back buffer"), nullptr);
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    back->Release();
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);

    // A binding alone does not hold the object for Reset; the reset unbinds it.
    device->SetTexture(0, target);
    target->Release();
    EXPECT_EQ(NullD3DDefaultPoolHeld(device, nullptr, 0), 0);
    params.BackBufferWidth = 640;
    params.BackBufferHeight = 480;
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    D3DVIEWPORT9 viewport;
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 640u);
    managed->Release();
}

TEST_F(NullDevice, ScriptedFailuresAndTheCooperativeLevel) {
    NullD3DFailCall(NULLD3D_BEGINSCENE, D3DERR_INVALIDCALL, 1);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);

    NullD3DSetCooperativeLevel(D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
    NullD3DSetCooperativeLevel(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(NullD3DPresentCount(device), 1);

    NullD3DFailCall(NULLD3D_CREATEDEVICE, D3DERR_NOTAVAILABLE, 1);
    IDirect3DDevice9* second = nullptr;
    EXPECT_EQ(Create(&second), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_CREATEDEVICE), 2);  // the fixture's and this one
}

TEST_F(NullDevice, DrawsAreValidatedAgainstTheBuffersAndRecorded) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(12 * 6, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    IDirect3DVertexDeclaration9* declaration = PositionDeclaration();
    device->SetVertexDeclaration(declaration);
    device->SetStreamSource(0, buffer, 0, 12);

    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL);  // outside a scene
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2), D3DERR_INVALIDCALL);  // reads vertex 6
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 2), D3D_OK);
    float up[3][7] = {};
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, up, 28), D3D_OK);
    device->EndScene();

    ASSERT_EQ(NullD3DDrawCount(), 3);
    const NullD3DDraw* strip = NullD3DDrawAt(1);
    EXPECT_EQ(strip->type, (D3DPRIMITIVETYPE)D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(strip->start, 2u);
    EXPECT_EQ(strip->stride, 12u);
    EXPECT_EQ(strip->stream0, buffer);
    EXPECT_EQ(strip->declaration, declaration);
    EXPECT_EQ(NullD3DDrawAt(2)->stride, 28u);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_DRAWPRIMITIVE), 4);  // refused calls are counted too

    // DrawPrimitiveUP leaves stream 0 unbound, so the buffer goes with its last reference.
    EXPECT_EQ(buffer->Release(), 0u);
    device->SetVertexDeclaration(nullptr);
    declaration->Release();
    EXPECT_EQ(NullD3DLiveObjects(device), 3);  // back buffer, depth-stencil, swap chain
}

TEST_F(NullDevice, BoundObjectsOutliveTheCallersReferencesAndSurfacesShareTheTextureCount) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 5u);
    IDirect3DSurface9* level = nullptr;
    texture->GetSurfaceLevel(2, &level);
    EXPECT_EQ(texture->AddRef(), 3u);
    texture->Release();
    D3DSURFACE_DESC desc;
    level->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(level->Release(), 1u);

    device->SetTexture(3, texture);
    EXPECT_EQ(texture->Release(), 0u);
    int live = NullD3DLiveObjects(device);
    device->SetTexture(3, nullptr);
    EXPECT_EQ(NullD3DLiveObjects(device), live - 1);
}

TEST_F(NullDevice, FullScreenNeedsAModeTheAdapterOffers) {
    D3DPRESENT_PARAMETERS fullScreen{};
    fullScreen.BackBufferWidth = 1366;
    fullScreen.BackBufferHeight = 768;
    fullScreen.BackBufferFormat = D3DFMT_X8R8G8B8;
    fullScreen.SwapEffect = D3DSWAPEFFECT_DISCARD;
    IDirect3DDevice9* second = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &fullScreen, &second),
              D3DERR_INVALIDCALL);
    fullScreen.BackBufferWidth = 1280;
    fullScreen.BackBufferHeight = 1024;
    fullScreen.FullScreen_RefreshRateInHz = 75;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &fullScreen, &second),
              D3D_OK);
    EXPECT_EQ(second->Release(), 0u);
}

}  // namespace
