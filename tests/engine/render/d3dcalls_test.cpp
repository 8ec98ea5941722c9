// Checked calls and their warning line, screenshots, and the support routines: locks, primitive map,
// render-target switch, viewport, vertex declarations, water table and the ".raw" guard.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/zeerror.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/glutils.h"
#include "engine/render/zeapi.h"
#include "engine/render/zegeom.h"
#include "engine/render/zescreenshot.h"
#include "engine/render/zeviewport.h"
#include "platform/paths.h"
#include "support/d3d_fixture.h"

namespace {

// Exercises the checked device calls against a null device that records and can fail them. Cases
// build on a fixture that captures report lines; most start the core, act through the wrappers,
// then compare what the device was asked to do, what it now holds and what was reported. Call
// counts accumulate in one log, so a case clears it just before the step it measures. Screenshot
// cases add a temporary user folder and read the written bitmap back byte by byte. Device settings
// such as window size must be scripted before the core starts.
uint32_t U32(const std::string& s, size_t at) {
    uint32_t v;
    // Header fields such as the one at byte 2 are not 4-byte aligned, so the value is copied out
    // rather than read through a cast pointer. The result takes the host's byte order, which
    // matches the bitmap's on a little-endian machine.
    memcpy(&v, &s[at], 4);
    return v;
}

uint16_t U16(const std::string& s, size_t at) {
    uint16_t v;
    memcpy(&v, &s[at], 2);
    return v;
}

// Follows one log from the first bad call to the end, so the later counts are running totals and
// depend on the order of the calls.
TEST_F(D3DCoreTest, AFailedCallWritesOneWarningWithTheCallAndTheResult) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    reports.Clear();
    // Calls made while the core started are dropped here, so the total checked at the end covers
    // this case alone.
    NullD3DClearLog();
    // The cast lets a number that is no render state through the compiler, so the refusal has to
    // come at run time.
    EXPECT_EQ(d3dSetRenderState((D3DRENDERSTATETYPE)300, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZeD3DLastResult(), D3DERR_INVALIDCALL);
    ASSERT_EQ(reports.Count("ZED3DWARNING"), 1);
    EXPECT_EQ(reports.Lines()[0],
              "ZED3DWARNING: d3dSetRenderState, DirectDescription: D3DERR_INVALIDCALL, The call is not valid: an "
              "argument may be wrong or the object is in the wrong state for it.\r\n");
    // A success replaces the last result but writes nothing, so the warning count below stays at
    // 1.
    EXPECT_EQ(d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    EXPECT_EQ(ZeD3DLastResult(), D3D_OK);
    EXPECT_EQ(reports.Count("ZED3DWARNING"), 1);

    // The final 1 limits the scripted failure to a single call; later calls of that kind succeed
    // again.
    NullD3DFailCall(NULLD3D_BEGINSCENE, D3DERR_DEVICELOST, 1);
    // The failure is raised in d3dBeginScene beneath this call: the warning names the inner call,
    // and the result is passed up unchanged.
    EXPECT_EQ(ZedxFw_BeginScene(1), D3DERR_DEVICELOST);
    EXPECT_EQ(reports.Count("ZED3DWARNING: d3dBeginScene, DirectDescription: D3DERR_DEVICELOST"), 1);

    EXPECT_EQ(d3dSetFVF(0x144), D3DERR_INVALIDCALL);
    EXPECT_EQ(reports.Count("u are not allowed to use SetFVF anymore, use ZeWin32SetVertexDeclaration instead"), 1);
    // The two are the refused state 300 and the cull mode; a refused set still counts as a call.
    EXPECT_EQ(NullD3DCallCount(NULLD3D_SETRENDERSTATE), 2);
}

// A set of the value the device holds is answered from the device's own tables, without a call; a set of
// another value, or of one the device changed meanwhile, reaches it. Without a device every set fails.
TEST_F(D3DCoreTest, AStateSetOfTheHeldValueIsAnsweredWithoutCallingTheDevice) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    // The setters capture nothing, so they convert to plain function pointers and one loop can run
    // the same steps for each kind of state.
    struct Case {
        const char* name;
        HRESULT (*set)(DWORD value);
        NullD3DCall call;
    };
    const Case cases[] = {
        {"render state", [](DWORD v) { return d3dSetRenderState(D3DRS_ALPHAREF, v); }, NULLD3D_SETRENDERSTATE},
        {"sampler state", [](DWORD v) { return d3dSetSamplerState(3, D3DSAMP_MAXANISOTROPY, v); },
         NULLD3D_SETSAMPLERSTATE},
        {"stage state", [](DWORD v) { return d3dSetTextureStageState(2, D3DTSS_TEXCOORDINDEX, v); },
         NULLD3D_SETTEXTURESTAGESTATE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whether this first set reaches the device depends on the value held before, so it is not
        // counted; it only makes 5 the held value.
        EXPECT_EQ(c.set(5), D3D_OK);
        NullD3DClearLog();
        EXPECT_EQ(c.set(5), D3D_OK);
        EXPECT_EQ(NullD3DCallCount(c.call), 0);
        EXPECT_EQ(c.set(6), D3D_OK);
        EXPECT_EQ(NullD3DCallCount(c.call), 1);
    }
    // Goes round the wrapper, whose last value was 6. A copy kept by the wrapper would still say 6
    // and skip the next set; the device holds 9, so the set must go through.
    ZeD3DDevice->SetRenderState(D3DRS_ALPHAREF, 9);
    NullD3DClearLog();
    EXPECT_EQ(d3dSetRenderState(D3DRS_ALPHAREF, 6), D3D_OK);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_SETRENDERSTATE), 1) << "the device's own change is seen";
    DWORD held = 0;
    ZeD3DDevice->GetRenderState(D3DRS_ALPHAREF, &held);
    EXPECT_EQ(held, 6u);

    ZeD3DCoreRelease();
    reports.Clear();
    // 6 is the value last held, yet without a device the set may not be answered as already done:
    // it fails and warns.
    EXPECT_EQ(d3dSetRenderState(D3DRS_ALPHAREF, 6), D3DERR_INVALIDDEVICE);
    EXPECT_EQ(reports.Count("ZED3DWARNING: d3dSetRenderState"), 1);
}

// A render-state set that changes the value reaches the device's table without its call, yet counts as
// the call and fails as scripted: the scripted result returned, reported and kept as the last result, the
// value left as it was.
TEST_F(D3DCoreTest, ARenderStateSetThatChangesTheValueFailsAsScripted) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    ASSERT_EQ(d3dSetRenderState(D3DRS_ALPHAREF, 5), D3D_OK);
    // Asks the device itself, so the check does not rest on what the wrapper believes it set.
    auto held = [] {
        DWORD value = 0;
        ZeD3DDevice->GetRenderState(D3DRS_ALPHAREF, &value);
        return value;
    };
    reports.Clear();
    NullD3DClearLog();
    NullD3DFailCall(NULLD3D_SETRENDERSTATE, D3DERR_DEVICELOST, 1);
    EXPECT_EQ(d3dSetRenderState(D3DRS_ALPHAREF, 6), D3DERR_DEVICELOST);
    EXPECT_EQ(ZeD3DLastResult(), D3DERR_DEVICELOST);
    EXPECT_EQ(reports.Count("ZED3DWARNING: d3dSetRenderState, DirectDescription: D3DERR_DEVICELOST"), 1);
    EXPECT_EQ(held(), 5u);
    // The failed set left 5 in place, so the same 6 still differs and is tried again. Had the
    // failure been recorded as held, this retry would be skipped and the count below would be 1.
    EXPECT_EQ(d3dSetRenderState(D3DRS_ALPHAREF, 6), D3D_OK);
    EXPECT_EQ(ZeD3DLastResult(), D3D_OK);
    EXPECT_EQ(held(), 6u);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_SETRENDERSTATE), 2);
}

// The device follows its reset back to its default states: a set of the value held before the reset
// reaches the device again.
TEST_F(D3DCoreTest, AfterAResetTheHeldStatesAreTheDefaults) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    // 7 and 4 differ from the Direct3D defaults (0 and 1), so after the reset both sets are real
    // changes.
    ASSERT_EQ(d3dSetRenderState(D3DRS_ALPHAREF, 7), D3D_OK);
    ASSERT_EQ(d3dSetSamplerState(1, D3DSAMP_MAXANISOTROPY, 4), D3D_OK);
    ASSERT_EQ(ZeD3DCoreReset(ZeD3DCoreGet()), 1);
    NullD3DClearLog();
    EXPECT_EQ(d3dSetRenderState(D3DRS_ALPHAREF, 7), D3D_OK);
    EXPECT_EQ(d3dSetSamplerState(1, D3DSAMP_MAXANISOTROPY, 4), D3D_OK);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_SETRENDERSTATE), 1);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_SETSAMPLERSTATE), 1);
}

// A stream-0 or index-buffer set of the binding the device holds makes no device call; a user-pointer draw
// (which unbinds stream 0), a failed set and a reset each leave the next set to reach the device.
TEST_F(D3DCoreTest, ASetOfTheBufferBindingHeldSkipsTheDevice) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    // Room for three vertices of 36 bytes, just enough for the one triangle drawn from it further
    // down.
    ASSERT_EQ(d3dCreateVertexBuffer(36 * 3, 0, 0, D3DPOOL_MANAGED, &vertices, nullptr), D3D_OK);
    ASSERT_EQ(d3dCreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    // Clears the log itself and returns how many of the two sets reached the device: 2 when
    // neither binding was held, 0 when both were.
    auto bind = [&] {
        NullD3DClearLog();
        EXPECT_EQ(d3dSetStreamSource(0, vertices, 0, 36), D3D_OK);
        EXPECT_EQ(d3dSetIndices(indices), D3D_OK);
        return NullD3DCallCount(NULLD3D_SETSTREAMSOURCE) + NullD3DCallCount(NULLD3D_SETINDICES);
    };
    EXPECT_EQ(bind(), 2);
    EXPECT_EQ(bind(), 0);
    NullD3DClearLog();
    EXPECT_EQ(d3dSetStreamSource(0, vertices, 36, 36), D3D_OK);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_SETSTREAMSOURCE), 1) << "another offset is another binding";
    // Only the stream goes back, from offset 36 to 0; the index buffer never changed, so one call
    // is made, not two.
    EXPECT_EQ(bind(), 1);

    const ZeVtxTC1 triangle[3] = {};
    ZeWin32SetVertexDeclaration(VTXDCL_TC1);
    d3dBeginScene();
    // Direct3D 9 leaves stream 0 unset after a draw from user memory, so a remembered binding
    // would be stale from here on.
    EXPECT_EQ(d3dDrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ZeVtxTC1)), D3D_OK);
    NullD3DClearLog();
    EXPECT_EQ(d3dSetStreamSource(0, vertices, 0, 36), D3D_OK);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_SETSTREAMSOURCE), 1) << "the user-pointer draw unbound stream 0";
    // Draws from the buffer just bound again; had that set been skipped, stream 0 would have
    // nothing to draw from.
    EXPECT_EQ(d3dDrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    d3dEndScene();

    NullD3DFailCall(NULLD3D_SETINDICES, D3DERR_INVALIDCALL, 1);
    reports.Clear();
    // Null differs from the index buffer held, so the set reaches the device and uses up the
    // scripted failure.
    d3dSetIndices(nullptr);
    EXPECT_EQ(reports.Count("ZED3DWARNING: d3dSetIndices"), 1);
    // The one call is the index set. The stream binding made after the user-pointer draw is still
    // held and is skipped.
    EXPECT_EQ(bind(), 1) << "the failed set left the device's binding unknown";

    ASSERT_EQ(ZeD3DCoreReset(ZeD3DCoreGet()), 1);
    EXPECT_EQ(bind(), 2) << "a reset unbinds both";
    // Both bindings are dropped before the buffers are released, so the device is not left bound
    // to them.
    d3dSetStreamSource(0, nullptr, 0, 0);
    d3dSetIndices(nullptr);
    ZeD3DRelease(&vertices);
    ZeD3DRelease(&indices);
}

// The block of samplers 0-7 (clamped, linear, no mip filter) reaches the device only where it holds
// something else, and leaves the samplers' other states alone.
TEST_F(D3DCoreTest, TheClampedLinearSamplerBlockSetsOnlyWhatDiffers) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    const struct {
        D3DSAMPLERSTATETYPE type;
        DWORD value;
    } block[] = {{D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
                 {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
                 {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                 {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
                 {D3DSAMP_MIPFILTER, D3DTEXF_NONE}};
    // Reads all 40 values, eight samplers by five states, from the device and names the sampler
    // and state that differ.
    auto expectBlock = [&] {
        for (DWORD sampler = 0; sampler < 8; ++sampler)
            for (const auto& setting : block) {
                // Starts from a value no setting uses. D3DTEXF_NONE is 0, so a zero start would
                // let a failed read pass as the right mip filter.
                DWORD value = ~0u;
                ZeD3DDevice->GetSamplerState(sampler, setting.type, &value);
                EXPECT_EQ(value, setting.value) << "sampler " << sampler << " state " << setting.type;
            }
    };
    // How many calls this first one makes depends on the states at start, so only its outcome is
    // checked.
    ZeD3DSetClampedLinearSamplers();
    expectBlock();
    NullD3DClearLog();
    ZeD3DSetClampedLinearSamplers();
    EXPECT_EQ(NullD3DCallCount(NULLD3D_SETSAMPLERSTATE), 0);

    // The device's own changes: two of the block's values and one state outside it.
    ZeD3DDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    ZeD3DDevice->SetSamplerState(7, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    ZeD3DDevice->SetSamplerState(2, D3DSAMP_MAXANISOTROPY, 4);
    NullD3DClearLog();
    ZeD3DSetClampedLinearSamplers();
    // Two calls, for sampler 0's address mode and sampler 7's mip filter. The direct sets above
    // came before the log was cleared, and the anisotropy is not part of the block.
    EXPECT_EQ(NullD3DCallCount(NULLD3D_SETSAMPLERSTATE), 2);
    expectBlock();
    DWORD anisotropy = 0;
    ZeD3DDevice->GetSamplerState(2, D3DSAMP_MAXANISOTROPY, &anisotropy);
    EXPECT_EQ(anisotropy, 4u);
}

// Points the user root at a temporary folder so that shots land there. The root is put back in
// TearDown, while the folder still exists, since the member is destroyed only after that.
class ScreenShot : public D3DCoreTest {
protected:
    void SetUp() override {
        D3DCoreTest::SetUp();
        PlatUserRootSet(user.Path().c_str());
    }
    void TearDown() override {
        PlatUserRootSet(nullptr);
        D3DCoreTest::TearDown();
    }
    // Returns the bytes of shot n, or an empty string when there is no such file, which the
    // refusal case relies on. The number is padded to three digits: 2 gives dump_pc002.bmp.
    std::string Shot(int n) {
        char name[64];
        snprintf(name, sizeof name, "dump/dump_pc%03d.bmp", n);
        return TempDir::Read(user.File(name));
    }
    TempDir user;
};

// The top row gets its own colour, so the stored row order can be told from the pixel values.
TEST_F(ScreenShot, WritesA32BitBottomUpBitmapOfRenderTarget0) {
    // Must come before the core starts, which sizes its surfaces from the window.
    NullD3DSetWindowSize(5, 3);
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    d3dClear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
    D3DRECT top = {0, 0, 5, 1};
    d3dClear(1, &top, D3DCLEAR_TARGET, 0xFFAABBCC, 1.0f, 0);
    int sizes[2] = {0, 0};
    // The hook is a plain function pointer and its lambda can capture nothing, so it reaches the
    // local array through a static pointer.
    static int* s_sizes;
    s_sizes = sizes;
    ZeScreenShotSetSizeHook([](int w, int h) { s_sizes[0] = w, s_sizes[1] = h; });
    ASSERT_EQ(ZeScreenShot("dump\\dump"), 0);
    // The hook writes into this case's local array, so it is removed before the array goes out of
    // scope.
    ZeScreenShotSetSizeHook(nullptr);
    EXPECT_EQ(sizes[0], 5);
    EXPECT_EQ(sizes[1], 3);

    std::string bmp = Shot(0);
    // 60 bytes of pixels after a 14-byte file header and a 40-byte info header, 114 in all. A row
    // is 5 * 4 = 20 bytes, already a multiple of 4, so there is no padding.
    ASSERT_EQ(bmp.size(), 5u * 3 * 4 + 54);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(U32(bmp, 2), 5u * 3 * 4 + 54);
    EXPECT_EQ(U32(bmp, 10), 54u);
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(U32(bmp, 18), 5u);
    // A positive height marks the rows as stored bottom-up, in line with the pixel checks below.
    EXPECT_EQ(U32(bmp, 22), 3u);
    EXPECT_EQ(U16(bmp, 26), 1);
    EXPECT_EQ(U16(bmp, 28), 32);
    EXPECT_EQ(U32(bmp, 30), 0u);
    EXPECT_EQ(U32(bmp, 34), 5u * 3 * 4);
    EXPECT_EQ(U32(bmp, 38), 1u);
    EXPECT_EQ(U32(bmp, 42), 1u);
    EXPECT_EQ(U32(bmp, 54), 0xFF112233u);                // the first row stored is the bottom one
    // 54 + 40 + 16 = 110: past two rows of 20 bytes and four pixels, so this is the last pixel of
    // the file, the right end of the top row.
    EXPECT_EQ(U32(bmp, 54 + 2 * 20 + 16), 0xFFAABBCCu);  // the last row stored is the top one
    EXPECT_EQ(reports.Count("ZED3DWARNING"), 0) << reports.All();
}

TEST_F(ScreenShot, TakesTheFirstFreeNumberAndWidens16BitTargets) {
    user.Write("dump/dump_pc000.bmp", "x");
    user.Write("dump/dump_pc001.bmp", "y");
    user.Write("dump/dump_pc002.bmp", "");  // empty: counts as free
    // The back buffer takes its format from the desktop mode, so the 16-bit mode is set before the
    // core starts.
    NullD3DSetDesktopMode(D3DDISPLAYMODE{1024, 768, 60, D3DFMT_R5G6B5});
    NullD3DSetWindowSize(2, 2);
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    EXPECT_EQ(ZeD3DCoreGet()->presentation.BackBufferFormat, (D3DFORMAT)D3DFMT_R5G6B5);
    d3dClear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    // The return value is the number taken, here 2, the empty file's place.
    ASSERT_EQ(ZeScreenShot("dump\\dump"), 2);
    std::string bmp = Shot(2);
    ASSERT_EQ(bmp.size(), 2u * 2 * 4 + 54);
    // A full 5-bit red widens to 0xFF, not 0xF8, and the alpha that R5G6B5 lacks is written as
    // opaque.
    EXPECT_EQ(U32(bmp, 54), 0xFFFF0000u);
    EXPECT_EQ(U32(bmp, 54 + 12), 0xFFFF0000u);
    // An earlier shot with content is left as it was.
    EXPECT_EQ(Shot(1), "y");
}

TEST_F(ScreenShot, FormatsThatAreNot32Or16BitAreRefused) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    IDirect3DTexture9* target = nullptr;
    // R32F also takes four bytes a pixel, so the refusal goes by the format and not by pixel size
    // alone; 114 in the message is the format's number.
    ASSERT_EQ(d3dCreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT, &target, nullptr), D3D_OK);
    ASSERT_EQ(ZedxFw_SetRenderTargetTexture(2, target), 1);
    EXPECT_EQ(ZeScreenShot("dump\\dump"), -1);
    EXPECT_EQ(reports.Count("ZeScreenShot - render target format 114 cannot be written as a 32-bit bitmap"), 1);
    EXPECT_EQ(Shot(0), "");
    // The screen becomes the target again before the texture that was being drawn into is
    // released.
    ZedxFw_SetRenderTarget(ZE_TID_SCREEN);
    target->Release();
}

// Between presents the frame is drawn into the floating-point frame image, render target 0: the shot is
// the scene surface, the tone-mapped picture the last present showed.
TEST_F(ScreenShot, WhileTheFrameImageIsDrawnIntoTheShownPictureIsWritten) {
    NullD3DSetWindowSize(4, 2);
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    // Target 0 is still the scene surface here, so the colour goes there. The float image made
    // next is never given it, so a shot taken from the image would not show it.
    d3dClear(0, nullptr, D3DCLEAR_TARGET, 0xFF405060, 1.0f, 0);
    IDirect3DTexture9* image = nullptr;
    ASSERT_EQ(d3dCreateTexture(4, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A16B16G16R16F, D3DPOOL_DEFAULT, &image, nullptr),
              D3D_OK);
    IDirect3DSurface9* imageSurface = nullptr;
    ASSERT_EQ(image->GetSurfaceLevel(0, &imageSurface), D3D_OK);
    ZeD3DSetFrameTarget(imageSurface, nullptr);
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(d3dGetRenderTarget(0, &target), D3D_OK);
    EXPECT_EQ(target, imageSurface);
    // d3dGetRenderTarget hands out a reference of its own, to be released apart from the one
    // imageSurface holds.
    target->Release();

    ASSERT_EQ(ZeScreenShot("dump\\dump"), 0) << reports.All();
    const std::string bmp = Shot(0);
    ASSERT_EQ(bmp.size(), 4u * 2 * 4 + 54);
    EXPECT_EQ(U32(bmp, 54), 0xFF405060u);
    // 54 + 32 - 4 = 82, the last of the eight pixels.
    EXPECT_EQ(U32(bmp, 54 + 4 * 2 * 4 - 4), 0xFF405060u);
    EXPECT_EQ(reports.Count("ZeScreenShot"), 0) << reports.All();

    // The frame target is put back before its surface and texture are released.
    ZeD3DSetFrameTarget(nullptr, nullptr);
    imageSurface->Release();
    image->Release();
}

// Goes to a 256 by 128 texture and back to the 1024 by 768 screen, checking that sizes, viewport,
// matrix and depth surface change together.
TEST_F(D3DCoreTest, RenderTargetSwitchMovesTheScreenSizeAndViewport) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    ZeViewportInit();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(d3dCreateTexture(256, 128, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
              D3D_OK);
    // Stores the texture under id 7 and makes it the target in one step; a later switch by id
    // alone needs a texture already stored there.
    ASSERT_EQ(ZedxFw_SetRenderTargetTexture(7, texture), 1);
    EXPECT_EQ(ZedxFw_GetRenderTarget(), 7);
    EXPECT_TRUE(ZedxFw_DrawingOffScreen());
    EXPECT_EQ(ZeScreenWidth, 256);
    EXPECT_EQ(ZeScreenHeight, 128);
    EXPECT_EQ(ZeScreenHalfWidth, 128);
    EXPECT_EQ(ZeScreenHalfHeight, 64);
    D3DVIEWPORT9 viewport;
    ZeD3DDevice->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 256u);
    EXPECT_EQ(viewport.Height, 128u);
    EXPECT_FLOAT_EQ(ZeViewportMatrix()->m[0][0], 128.0f);
    IDirect3DSurface9* depth = nullptr;
    // The screen's depth surface is unbound while drawing off screen, and the switch back binds it
    // again.
    EXPECT_EQ(ZeD3DDevice->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);

    ASSERT_EQ(ZedxFw_SetRenderTarget(ZE_TID_SCREEN), 1);
    EXPECT_FALSE(ZedxFw_DrawingOffScreen());
    EXPECT_EQ(ZeScreenWidth, 1024);
    EXPECT_EQ(ZeScreenHeight, 768);
    ZeD3DDevice->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 1024u);
    ASSERT_EQ(ZeD3DDevice->GetDepthStencilSurface(&depth), D3D_OK);
    EXPECT_EQ(depth, ZeD3DCoreGet()->depthStencil);
    depth->Release();
    IDirect3DSurface9* target = Target0();
    EXPECT_EQ(target, ZeD3DFrameSurface());
    target->Release();
    texture->Release();

    // A texture id without a texture changes nothing.
    EXPECT_EQ(ZedxFw_SetRenderTarget(9), 0);
    // Id 9 has no texture, so the call returns 0 and the screen stays the target.
    EXPECT_EQ(ZedxFw_GetRenderTarget(), ZE_TID_SCREEN);
}

// 4, 5 and 6 repeat the mappings of 1, 2 and 3. Types outside 0 to 6 fall back to a point list
// with a report, so 7 and -1 give the two counted below, while 0 is a point list without one.
TEST(D3DSupport, PrimitiveTypesMapFromEngineToDevice) {
    ReportCapture reports;
    const struct {
        int engine;
        D3DPRIMITIVETYPE device;
    } table[] = {{0, D3DPT_POINTLIST},     {1, D3DPT_LINELIST},  {2, D3DPT_TRIANGLELIST},
                 {3, D3DPT_TRIANGLESTRIP}, {4, D3DPT_LINELIST},  {5, D3DPT_TRIANGLELIST},
                 {6, D3DPT_TRIANGLESTRIP}, {7, D3DPT_POINTLIST}, {-1, D3DPT_POINTLIST}};
    for (const auto& row : table) EXPECT_EQ(ZedxFw_GetD3DPrimType(row.engine), row.device) << row.engine;
    EXPECT_EQ(reports.Count("ZedxFw_GetD3DPrimType : Unknown primitive type!"), 2);
}

// Each case runs one action and asks whether the target is still known to be opaque black. The
// mark has to err towards 0: a wrong 1 would vouch for pixels that something else had written.
TEST_F(D3DCoreTest, ATargetIsKnownBlackFromAWholeOpaqueBlackClearUntilSomethingWritesIt) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    IDirect3DSurface9* target = Target0();
    ASSERT_NE(target, nullptr);
    const D3DPRESENT_PARAMETERS& presentation = ZeD3DCoreGet()->presentation;
    const float width = static_cast<float>(presentation.BackBufferWidth);
    const float height = static_cast<float>(presentation.BackBufferHeight);
    struct Case {
        const char* what;
        int fromBlack;  // the case starts after a whole opaque black clear
        std::function<void()> then;
        int black;
    };
    const Case cases[] = {
        {"a whole opaque black clear", 1, [] {}, 1},
        {"a clear of one corner", 1,
         [] {
             const D3DRECT corner = {0, 0, 8, 8};
             d3dClear(1, &corner, D3DCLEAR_TARGET, kZeOpaqueBlack, 1.0f, 0);
         },
         0},
        {"a clear to transparent black", 1, [] { d3dClear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0); }, 0},
        {"a clear of depth alone", 1, [] { d3dClear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0); }, 1},
        {"a black clear inside a smaller viewport", 1,
         [] {
             // Half the 1024-pixel width. A clear reaches only inside the viewport, so even with
             // no rectangles given this one does not cover the target.
             const D3DVIEWPORT9 part = {0, 0, 512, 768, 0.0f, 1.0f};
             d3dSetViewport(&part);
             d3dClear(0, nullptr, D3DCLEAR_TARGET, kZeOpaqueBlack, 1.0f, 0);
         },
         0},
        {"a draw", 1,
         [] {
             // All corners are zero, so the quad has no area; a draw ends the mark whatever it
             // covers.
             const float quad[4][7] = {};
             d3dDrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof quad[0]);
         },
         0},
        {"a copy into it", 1,
         [target] { d3dStretchRect(ZeD3DCoreGet()->backBuffer, nullptr, target, nullptr, D3DTEXF_NONE); }, 0},
        {"the present", 1, [] { ZedxFw_Present(1, 0); }, 0},
        {"a render target made (it may take a released one's address)", 1,
         [] {
             IDirect3DTexture9* texture = nullptr;
             d3dCreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr);
             ZeD3DRelease(&texture);
         },
         0},
        {"an opaque black cover short of the far corner", 0, [&] { ZeD3DNoteTargetCoveredBlack(width - 1.0f, height); },
         0},
        {"an opaque black cover of it all", 0, [&] { ZeD3DNoteTargetCoveredBlack(width, height); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting target 0 also returns the viewport to the full surface. Without that, the case
        // after the narrowed viewport would start with a clear of half the target and fail its
        // check.
        d3dSetRenderTarget(0, target);
        if (c.fromBlack) {
            ASSERT_EQ(d3dClear(0, nullptr, D3DCLEAR_TARGET, kZeOpaqueBlack, 1.0f, 0), D3D_OK);
            ASSERT_TRUE(ZeD3DKnownBlack(target));
        }
        c.then();
        EXPECT_EQ(ZeD3DKnownBlack(target), c.black);
        // Stops a mark left by one case from reaching the next, so the last two, which start
        // without a black clear, show what the cover note does alone.
        ZeD3DForgetKnownBlack();
    }
    target->Release();
}

// For 1024 by 768, clip x -1 goes to -512 + 512 = 0 and x 1 to 1024. The y scale is negative
// because clip y points up and pixel rows count down: y 1 goes to -384 + 384 = 0, the top.
TEST_F(D3DCoreTest, ViewportMatrixMapsClipSpaceToPixels) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    ZeViewportInit();
    const ZeMtx& m = *ZeViewportMatrix();
    EXPECT_FLOAT_EQ(m.m[0][0], 512.0f);
    EXPECT_FLOAT_EQ(m.m[1][1], -384.0f);
    EXPECT_FLOAT_EQ(m.m[2][2], 1.0f);
    EXPECT_FLOAT_EQ(m.m[3][0], 512.0f);
    EXPECT_FLOAT_EQ(m.m[3][1], 384.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], 0.0f);
    EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);
    EXPECT_FLOAT_EQ(ZeViewportStartup()->centreX, 512.0f);
    EXPECT_EQ(ZeViewportStartup()->bottom, 768);

    ZeViewportSetOrigin(10.7f, 20.2f);
    ZeViewportSetSize(100, 50);
    // Origin and size are only sure to have reached the device after the flush, so the viewport is
    // read back after it.
    ZeViewportFlush();
    D3DVIEWPORT9 viewport;
    ZeD3DDevice->GetViewport(&viewport);
    EXPECT_EQ(viewport.X, 10u);
    EXPECT_EQ(viewport.Y, 20u);
    // The centre is 10 + 100 / 2 = 60: the origin's fraction is dropped in the matrix too,
    // otherwise this would be 60.7.
    EXPECT_FLOAT_EQ(ZeViewportMatrix()->m[3][0], 60.0f);
    ZeViewportReset();
    ZeD3DDevice->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 1024u);
}

TEST_F(D3DCoreTest, LocksReportTheirFailuresAndANullTextureIsNotLockable) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    // Cleared first, so the null check after the failed lock does not read an unset pointer.
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(ZedxFw_LockTexture(nullptr, 0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(locked.pBits, nullptr);
    EXPECT_EQ(reports.Count("Failed to  pTexture->LockRect"), 1);
    // Unlocking null succeeds quietly, while locking it fails and reports. The unlock count of 1
    // further down belongs to the second unlock of a real texture.
    EXPECT_EQ(ZedxFw_UnlockTexture(nullptr, 0), D3D_OK);

    IDirect3DTexture9* texture = nullptr;
    d3dCreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    // The texture has a single level, so level 3 does not exist.
    EXPECT_EQ(ZedxFw_LockTexture(texture, 3, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(reports.Count("Failed to  pTexture->LockRect"), 2);
    EXPECT_EQ(ZedxFw_LockTexture(texture, 0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(ZedxFw_UnlockTexture(texture, 0), D3D_OK);
    EXPECT_EQ(ZedxFw_UnlockTexture(texture, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(reports.Count("Failed to  pTexture->UnlockRect"), 1);

    ASSERT_NE(d3dGetLevelDesc(texture, 0), nullptr);
    EXPECT_EQ(d3dGetLevelDesc(texture, 0)->Width, 8u);
    EXPECT_EQ(d3dGetLevelDesc(nullptr, 0), nullptr);
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(d3dGetSurfaceLevel(texture, 1, &surface), D3DERR_INVALIDCALL);
    EXPECT_EQ(reports.Count("Failed to d3dGetSurfaceLevel"), 1);
    EXPECT_EQ(ZedxFw_SafeRelease(texture), 0);
    EXPECT_EQ(ZedxFw_SafeRelease(nullptr), 0);

    IDirect3DVertexBuffer9* buffer = nullptr;
    d3dCreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr);
    // 60 + 8 = 68 passes the 64-byte buffer, so no pointer is returned and the buffer stays
    // unlocked for the whole lock that follows.
    EXPECT_EQ(ZedxFw_LockVBRange(buffer, 60, 8), nullptr);
    EXPECT_NE(ZedxFw_LockVB(buffer), nullptr);
    EXPECT_EQ(ZedxFw_UnlockVB(buffer), 0);
    buffer->Release();
}

TEST_F(D3DCoreTest, VertexDeclarationsAreSetByTypeAndAnEmptyTypeWarns) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    ZeWin32SetVertexDeclaration(VTXDCL_LC1);
    UINT count = 0;
    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH];
    ZeWin32GetVertexDeclaration(VTXDCL_LC1)->GetDeclaration(elements, &count);
    // Three elements and the end marker, which GetDeclaration counts as well.
    EXPECT_EQ(count, 4u);
    // 12 bytes of position and 4 of colour put the uv at byte 16.
    EXPECT_EQ(elements[2].Offset, 16);  // 24-byte vertices: position, colour, uv
    ZeWin32GetVertexDeclaration(VTXDCL_TC1)->GetDeclaration(elements, &count);
    EXPECT_EQ(elements[3].Offset, 28);  // 36-byte vertices
    ZeWin32SetVertexDeclaration(4);
    ZeWin32SetVertexDeclaration(40);
    EXPECT_EQ(reports.Count("Attempted to set NULL vertex declaration VTXDCLTYPE<4>"), 1);
    EXPECT_EQ(reports.Count("Attempted to set NULL vertex declaration VTXDCLTYPE<40>"), 1);
    // The one call is the VTXDCL_LC1 set; the two empty types stop at the warning, so the device
    // keeps the declaration it had.
    EXPECT_EQ(NullD3DCallCount(NULLD3D_SETVERTEXDECLARATION), 1);
}

TEST_F(D3DCoreTest, WaterTableTakesTheLowFiveBitsOfByte16AndStopsAtItsCapacity) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    // Two more than the table's 2048, so the last call on the whole buffer must be cut short.
    const int vertices = 2050;
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(d3dCreateVertexBuffer(36 * vertices, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    uint8_t* data = (uint8_t*)ZedxFw_LockVB(buffer);
    // 0x25 is 0010 0101 in binary; its low five bits give 5, and those of 0xFF give 31. Vertex 0
    // is left unwritten and is expected to read as 0.
    data[36 * 1 + 16] = 0x25;
    data[36 * 2 + 16] = 0xFF;
    ZedxFw_UnlockVB(buffer);

    ASSERT_EQ(ZedxFw_WaterTableStream(buffer, 0, 3), 1);
    IDirect3DVertexBuffer9* stream = nullptr;
    // The offset starts at 1, so reading 0 below shows that the device really filled it in.
    UINT offset = 1, stride = 0;
    ASSERT_EQ(ZeD3DDevice->GetStreamSource(1, &stream, &offset, &stride), D3D_OK);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(offset, 0u);
    // One float a vertex, on stream 1 beside the vertices themselves.
    EXPECT_EQ(stride, 4u);
    const float* table = (const float*)ZedxFw_LockVBRange(stream, 0, 12);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[1], 5.0f);
    EXPECT_EQ(table[2], 31.0f);
    ZedxFw_UnlockVB(stream);
    // GetStreamSource added a reference, which is given back here.
    stream->Release();

    int overruns = PlatD3DLockOverruns();
    EXPECT_EQ(ZedxFw_WaterTableStream(buffer, 0, vertices), 1);
    EXPECT_EQ(reports.Count("ZedxFw_WaterTableStream - 2050 vertices, the water table holds 2048"), 1);
    // The call still returns 1 with the table full; the unchanged overrun count shows that nothing
    // was written past the lock.
    EXPECT_EQ(PlatD3DLockOverruns(), overruns);
    // A first vertex whose byte offset passes the 32-bit range is refused, not wrapped.
    EXPECT_EQ(ZedxFw_WaterTableStream(buffer, 200000000, 3), 0);
    // 200000000 * 36 is 7200000000, above the 32-bit limit of 4294967295; wrapped, it would be
    // 2905032704 and name the wrong bytes.
    EXPECT_EQ(reports.Count("ZedxFw_WaterTableStream - vertices from 200000000 pass any vertex buffer"), 1);
    buffer->Release();
}

// The work buffer is taken once a process: its first use is looked at in a fresh run of the program (the
// death-test child re-runs it), whatever this process's earlier cases took.
TEST(RawImages, FirstUseTakesTheWorkBufferWithANoticeAndDisabledIsAnError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failed expectations in the child would not reach this process, so its checks are folded into
    // the exit code: 0 only if the second call returns the same buffer and the notice and its five
    // rule lines were written once.
    EXPECT_EXIT(
        {
            ReportCapture reports;
            ZeTraceFilterSet(nullptr);
            void* first = ZeRawImageGuard();
            const bool taken = first && ZeRawImageGuard() == first;
            const bool noticed = reports.Count("+ I've just nicked 256K off you 'cos you're using .raw files") == 1 &&
                                 reports.Count("+-+-+-+-") == 5;
            std::_Exit(taken && noticed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ReportCapture reports;
    ZeRawImagesDisable(1);
    EXPECT_EQ(ZeRawImageGuard(), nullptr);
    EXPECT_EQ(reports.Count("You have attempted to load a .raw file - this feature has been disabled"), 1);
    // The switch holds for the whole process, so it is put back for the cases that run after this
    // one.
    ZeRawImagesDisable(0);
}

}  // namespace
