// The device core: creation with its 640 x 480 retry and fatal path, the scene texture, refresh choice,
// resolution changes and the lost-device state machine with the release and restore steps.
#include <vector>

#include "engine/render/d3dapicalls.h"
#include "engine/render/zeapieffects.h"
#include "support/d3d_fixture.h"

namespace {

// Checks that the scene texture has the given size and render-target usage, and that the surface
// bound as target 0 is the one ZeD3DFrameSurface returns. A failed ASSERT here leaves only this
// helper, so the calling test still runs on.
void ExpectSceneTextureIsTarget0(IDirect3DDevice9* device, UINT width, UINT height) {
    ASSERT_NE(ZeD3DSceneTexture(), nullptr);
    D3DSURFACE_DESC desc;
    ZeD3DSceneTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, width);
    EXPECT_EQ(desc.Height, height);
    EXPECT_EQ(desc.Usage, (DWORD)D3DUSAGE_RENDERTARGET);
    IDirect3DSurface9* target = nullptr;
    device->GetRenderTarget(0, &target);
    EXPECT_EQ(target, ZeD3DFrameSurface());
    // GetRenderTarget added a reference. If it were kept, the default-pool surface would stay
    // alive and a later Reset in the same test would fail.
    if (target) target->Release();
}

TEST_F(D3DCoreTest, InitCreatesTheDeviceAndMakesTheSceneTextureRenderTarget0) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    ASSERT_NE(ZeD3DDevice, nullptr);
    EXPECT_EQ(ZeScreenWidth, 1024);
    EXPECT_EQ(ZeScreenHeight, 768);
    EXPECT_EQ(ZeScreenHalfWidth, 512);
    EXPECT_EQ(ZeScreenHalfHeight, 384);
    ExpectSceneTextureIsTarget0(ZeD3DDevice, 1024, 768);
    const ZeD3DCore* core = ZeD3DCoreGet();
    EXPECT_EQ(core->presentation.AutoDepthStencilFormat, (D3DFORMAT)D3DFMT_D24S8);
    EXPECT_EQ(core->presentation.PresentationInterval, (UINT)D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(core->modeCount32, 18);
    EXPECT_NE(core->debugFont, nullptr);
    EXPECT_NE(core->backBuffer, nullptr);
    EXPECT_NE(core->depthStencil, nullptr);
    DWORD value = 0;
    ZeD3DDevice->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, 1u);
    ZeD3DDevice->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, 0u);
    ZeD3DDevice->GetSamplerState(7, D3DSAMP_MIPFILTER, &value);
    EXPECT_EQ(value, (DWORD)D3DTEXF_LINEAR);
    EXPECT_EQ(reports.Count("ZED3DWARNING"), 0) << reports.All();
}

TEST_F(D3DCoreTest, AFailedCreationRetriesAt640x480AndASecondFailureIsFatal) {
    // One failure is queued, so the first creation fails and the 640 x 480 retry succeeds: two
    // calls, one warning and a return value of 1.
    NullD3DFailCall(NULLD3D_CREATEDEVICE, D3DERR_NOTAVAILABLE, 1);
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_CREATEDEVICE), 2);
    EXPECT_EQ(ZeScreenWidth, 640);
    EXPECT_EQ(ZeScreenHeight, 480);
    ExpectSceneTextureIsTarget0(ZeD3DDevice, 640, 480);
    EXPECT_EQ(reports.Count("ZED3DWARNING: d3dCreateDevice, DirectDescription: D3DERR_NOTAVAILABLE"), 1);
    // The first device has to go before the second half, which starts creation anew and expects
    // ZeD3DDevice to be null at its end.
    ZeD3DCoreRelease();

    // Close requests are compared as a difference, so requests counted earlier don't matter.
    int closes = ZeD3DCloseRequests();
    // Two queued failures use up both the first attempt and the retry. The fatal path then returns
    // 0 and adds one close request; it does not end the process, which lets the test check the
    // result.
    NullD3DFailCall(NULLD3D_CREATEDEVICE, D3DERR_NOTAVAILABLE, 2);
    EXPECT_EQ(ZeD3DCoreInit(), 0);
    EXPECT_EQ(ZeD3DDevice, nullptr);
    EXPECT_EQ(reports.Count("Failed to create d3d device. Application will now exit"), 1);
    EXPECT_EQ(ZeD3DCloseRequests(), closes + 1);
}

TEST_F(D3DCoreTest, RefreshChoiceTakesTheHighestRateBelow95) {
    const D3DDISPLAYMODE modes[] = {
        {1024, 768, 60, 0}, {1024, 768, 75, 0}, {1024, 768, 85, 0}, {1024, 768, 100, 0}, {800, 600, 90, 0}};
    NullD3DSetModes(D3DFMT_X8R8G8B8, modes, 5);
    const D3DDISPLAYMODE sixteen[] = {{1152, 864, 70, 0}};
    NullD3DSetModes(D3DFMT_R5G6B5, sixteen, 1);
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    ZeD3DCore* core = ZeD3DCoreGet();
    // 1024 x 768 is offered at 60, 75, 85 and 100 Hz. The limit rules out 100, which leaves 85 as
    // the highest; the 90 Hz mode belongs to 800 x 600 and does not count.
    const D3DDISPLAYMODE* mode = ZeD3DCoreChooseRefresh(core, 1024, 768);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->RefreshRate, 85u);
    EXPECT_EQ(mode->Format, (D3DFORMAT)D3DFMT_X8R8G8B8);
    // Only the 16-bit list holds 1152 x 864, so the mode found carries that list's format.
    mode = ZeD3DCoreChooseRefresh(core, 1152, 864);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->Format, (D3DFORMAT)D3DFMT_R5G6B5);
    // A size in neither list gives null and one report, so a caller has to test the pointer before
    // reading the mode.
    EXPECT_EQ(ZeD3DCoreChooseRefresh(core, 1280, 1024), nullptr);
    EXPECT_EQ(reports.Count("failed to find suitable refresh rate for current resolution"), 1);
}

TEST_F(D3DCoreTest, FullScreenResolutionsAreTheSixSizesAndEveryChangeResets) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    // The third argument is a refresh rate, where 0 leaves the choice to the core (85 Hz here),
    // and the fourth selects windowed mode.
    ZeD3DSetResolution(800, 600, 0, 0);
    EXPECT_EQ(ZeScreenWidth, 800);
    EXPECT_EQ(ZeScreenHeight, 600);
    EXPECT_EQ(ZeD3DCoreGet()->presentation.FullScreen_RefreshRateInHz, 85u);
    // The call log is not cleared in this test, so reset counts add up: 1 after this change, 2
    // after the refused one.
    EXPECT_EQ(NullD3DCallCount(NULLD3D_RESET), 1);
    ExpectSceneTextureIsTarget0(ZeD3DDevice, 800, 600);

    ZeD3DSetResolution(1366, 768, 0, 0);
    EXPECT_EQ(reports.Count("failed to adjust resolution"), 1);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_RESET), 2);  // the reset still runs, with the old settings
    EXPECT_EQ(ZeScreenWidth, 800);
    EXPECT_EQ(ZeD3DCoreGet()->windowed, 0);

    ZeD3DSetResolution(1000, 700, 0, 1);  // windowed: any size; the window gives the back buffer its size
    EXPECT_EQ(ZeD3DCoreGet()->clientWidth, 1000);
    EXPECT_EQ(ZeD3DCoreGet()->windowed, 1);
    EXPECT_EQ(reports.Count("ZED3DWARNING"), 0) << reports.All();
}

// The platform set-up puts the device settings to their start values and keeps the entry point's window.
TEST_F(D3DCoreTest, ThePlatformSetUpStartsTheSettingsAndKeepsTheWindow) {
    ZeD3DCore* core = ZeD3DCoreGet();
    core->forceSoftwareVertexProcessing = 1;
    core->useReferenceRasteriser = 1;
    core->fillMode = D3DFILL_WIREFRAME;
    // The size and the windowed flag set here must survive ZePlatformSetup, while forcedRefresh
    // must read 0 afterwards although 75 is passed.
    ZeD3DCoreSetClientSize(800, 600, 75);
    ZeD3DCoreSetWindowed(0);
    ZePlatformSetup();
    EXPECT_EQ(core->forceSoftwareVertexProcessing, 0);
    EXPECT_EQ(core->useReferenceRasteriser, 0);
    EXPECT_EQ(core->forcedRefresh, 0);
    EXPECT_EQ(core->fillMode, (DWORD)D3DFILL_SOLID);
    EXPECT_EQ(core->clientWidth, 800);
    EXPECT_EQ(core->clientHeight, 600);
    EXPECT_EQ(core->windowed, 0);
}

// A full-screen presentation sets the display's mode; a mode the display lacks (a forced refresh of 61 Hz)
// changes nothing and the previous windowed mode is kept; windowed gives the desktop mode back.
TEST_F(D3DCoreTest, FullScreenSetsTheDisplaysModeAndAModeItLacksKeepsThePreviousOne) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    EXPECT_EQ(NullD3DDisplayMode().Width, 1024u);
    ZeD3DSetResolution(800, 600, 61, 0);
    EXPECT_EQ(reports.Count("the display has no 800 x 600 mode at 61 Hz; the previous mode is kept"), 1)
        << reports.All();
    EXPECT_EQ(ZeD3DCoreGet()->windowed, 1);
    EXPECT_EQ(ZeD3DCoreGet()->presentation.Windowed, 1);
    EXPECT_EQ(ZeScreenWidth, 1024);
    EXPECT_EQ(NullD3DDisplayMode().Width, 1024u);
    ExpectSceneTextureIsTarget0(ZeD3DDevice, 1024, 768);

    ZeD3DSetResolution(800, 600, 0, 0);
    EXPECT_EQ(NullD3DDisplayMode().Width, 800u);
    EXPECT_EQ(NullD3DDisplayMode().RefreshRate, 85u);
    // Leaving full screen brings back the 1024 x 768 desktop mode, not a 640 x 480 one: a window's
    // size does not set the display's mode.
    ZeD3DSetResolution(640, 480, 0, 1);
    EXPECT_EQ(NullD3DDisplayMode().Width, 1024u) << "the desktop mode again";
    EXPECT_EQ(NullD3DDisplayMode().Height, 768u);
}

// A window larger than the display (the null adapter's desktop is 1024 x 768) is clamped to it.
TEST_F(D3DCoreTest, AWindowLargerThanTheDisplayIsClamped) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    // Each side is clamped by itself: 1600 comes down to 1024, while 700 fits within 768 and
    // stays.
    ZeD3DSetResolution(1600, 700, 0, 1);
    EXPECT_EQ(ZeD3DCoreGet()->clientWidth, 1024);
    EXPECT_EQ(ZeD3DCoreGet()->clientHeight, 700);
    EXPECT_EQ(reports.Count("is larger than the 1024 x 768 display; it is clamped"), 1) << reports.All();
}

// Holds one default-pool texture the way a later module would, with release and restore steps.
IDirect3DTexture9* s_moduleTexture;
// The device steps are plain functions without arguments, so they reach the running test's log
// through this pointer. It points into the fixture object, so the steps must not stay registered
// after the test.
std::vector<std::string>* s_steps;
void ModuleRelease() {
    s_steps->push_back("release");
    ZeD3DRelease(&s_moduleTexture);
}
// Leaves the default-pool texture alive on purpose, which is what makes a Reset fail.
void ModuleForgetsToRelease() { s_steps->push_back("release (forgetting)"); }
void ModuleRestore() {
    s_steps->push_back("restore");
    // A restore may run while the texture is still held. Without this check it would overwrite the
    // pointer and lose the reference to the first texture.
    if (!s_moduleTexture)
        d3dCreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &s_moduleTexture, nullptr);
}
// The effect layer's own steps, wrapped to record their place in the order.
ZeD3DDeviceStep s_effectsRelease, s_effectsRestore;
// Notes its place, then runs the saved step, so the effect layer still really lets go of its
// objects before the reset.
void EffectsRelease() {
    s_steps->push_back("effects release");
    s_effectsRelease();
}
void EffectsRestore() {
    s_steps->push_back("effects restore");
    s_effectsRestore();
}

class LostDevice : public D3DCoreTest {
protected:
    // The order matters. The log pointer is set before any step can write to it, and ZeD3DCoreInit
    // comes before the effect steps are read from the hook table.
    void SetUp() override {
        D3DCoreTest::SetUp();
        s_steps = &steps;
        ASSERT_EQ(ZeD3DCoreInit(), 1);
        ZeD3DRegisterDeviceHooks(ZED3D_HOOK_TEXTURES, ModuleRelease, ModuleRestore);
        // The effect layer's steps are saved before the wrappers take their slot. Saved
        // afterwards, the pointers would name the wrappers themselves, which would then call
        // themselves without end.
        s_effectsRelease = ZeHooks.deviceObjects.release[ZED3D_HOOK_EFFECTS];
        s_effectsRestore = ZeHooks.deviceObjects.restore[ZED3D_HOOK_EFFECTS];
        ASSERT_NE(s_effectsRelease, nullptr);
        ZeD3DRegisterDeviceHooks(ZED3D_HOOK_EFFECTS, EffectsRelease, EffectsRestore);
        // Creates the module's texture through its own restore step. The step and the calls logged
        // so far are then cleared, so a test sees only what it causes itself.
        ModuleRestore();
        steps.clear();
        NullD3DClearLog();
    }
    void TearDown() override {
        ZeD3DRelease(&s_moduleTexture);
        // The hooks are cleared before the base class tears down, so nothing it does can call
        // steps that write into this fixture's log.
        ZeD3DRegisterDeviceHooks(ZED3D_HOOK_TEXTURES, nullptr, nullptr);
        ZeD3DRegisterDeviceHooks(ZED3D_HOOK_EFFECTS, nullptr, nullptr);
        D3DCoreTest::TearDown();
    }
    std::vector<std::string> steps;
};

TEST_F(LostDevice, EachCooperativeLevelHasItsOwnAnswer) {
    struct Case {
        HRESULT level;
        // Only D3DERR_DEVICENOTRESET reaches 2: ZeWin32CheckDevice tests once, then the reset it
        // starts tests again. A lost device is tested once and left alone, since Direct3D refuses
        // a reset until the level changes.
        int tests;  // the reset tests the level again
        int resets;
        const char* error;
        int closes;
    } cases[] = {
        {D3D_OK, 1, 0, nullptr, 0},
        {D3DERR_DEVICELOST, 1, 0, nullptr, 0},
        {D3DERR_DRIVERINTERNALERROR, 1, 0, "Internal driver error. Aplication will now shut down. Please restart", 1},
        {E_FAIL, 1, 0, "Unknown Error. Aplication will now shut down. Please restart", 1},
        {D3DERR_DEVICENOTRESET, 2, 1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cooperative level 0x" << std::hex << (unsigned)c.level);
        // Calls and reports are cleared for each case, but steps is not. The comparison after the
        // loop therefore also shows that the four levels without a reset ran no release or restore
        // step.
        NullD3DClearLog();
        reports.Clear();
        int closes = ZeD3DCloseRequests();
        NullD3DSetCooperativeLevel(c.level);
        ZeWin32CheckDevice();
        EXPECT_EQ(NullD3DCallCount(NULLD3D_TESTCOOPERATIVELEVEL), c.tests);
        EXPECT_EQ(NullD3DCallCount(NULLD3D_RESET), c.resets);
        EXPECT_EQ(ZeD3DCloseRequests(), closes + c.closes);
        if (c.error) {
            EXPECT_EQ(reports.Count(c.error), 1) << reports.All();
        }
        NullD3DSetCooperativeLevel(D3D_OK);
    }
    // The reset released, reset and restored, and the scene texture is render target 0 again.
    EXPECT_EQ(steps, (std::vector<std::string>{"release", "effects release", "restore", "effects restore"}));
    ExpectSceneTextureIsTarget0(ZeD3DDevice, 1024, 768);
    EXPECT_NE(s_moduleTexture, nullptr);
    EXPECT_NE(ZeD3DCoreGet()->debugFont, nullptr);
    EXPECT_EQ(ZeD3DDevice->TestCooperativeLevel(), D3D_OK);
}

TEST_F(LostDevice, NothingIsTestedWhileTheApplicationIsInactive) {
    ZeD3DCoreSetWindowActive(0);
    NullD3DSetCooperativeLevel(D3DERR_DEVICENOTRESET);
    ZeWin32CheckDevice();
    // The reset is also called directly, because it has to check for an inactive application
    // itself and not rely on ZeWin32CheckDevice. With the application active, this level would
    // give two tests and one reset.
    ZeD3DCoreReset(ZeD3DCoreGet());
    EXPECT_EQ(NullD3DCallCount(NULLD3D_TESTCOOPERATIVELEVEL), 0);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_RESET), 0);
    ZeD3DCoreSetWindowActive(1);
}

TEST_F(LostDevice, AReleaseStepThatForgetsADefaultPoolObjectMakesTheResetFail) {
    // Registering again replaces the pair in the textures slot; the effect wrappers stay as they
    // were.
    ZeD3DRegisterDeviceHooks(ZED3D_HOOK_TEXTURES, ModuleForgetsToRelease, ModuleRestore);
    NullD3DSetCooperativeLevel(D3DERR_DEVICENOTRESET);
    ZeWin32CheckDevice();
    EXPECT_EQ(reports.Count("ZED3DWARNING: d3dReset, DirectDescription: D3DERR_INVALIDCALL"), 1) << reports.All();
    // A failed Reset leaves the device in the not-reset state, so a later check can try again once
    // the object is released.
    EXPECT_EQ(ZeD3DDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    // With a release step that lets go of it, the next frame's check resets the device.
    ZeD3DRegisterDeviceHooks(ZED3D_HOOK_TEXTURES, ModuleRelease, ModuleRestore);
    ZeWin32CheckDevice();
    EXPECT_EQ(ZeD3DDevice->TestCooperativeLevel(), D3D_OK);
    // Counts the failed reset and the successful one.
    EXPECT_EQ(NullD3DCallCount(NULLD3D_RESET), 2);
}

TEST_F(D3DCoreTest, FormatChecksSwitchOffTheRenderPathsTheDeviceCannotCarry) {
    // The options are switched on before creation, so a 0 read afterwards is the work of the
    // format checks. Refusing filtering of the 16-bit float format turns off 17 and 18 and leaves
    // 5 and 7 on.
    for (int option : {5, 7, 17, 18}) ZeWin32SetRenderOption(option, 1);
    NullD3DRefuseFormat(D3DFMT_A16B16G16R16F, D3DUSAGE_QUERY_FILTER);
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    EXPECT_EQ(ZeWin32GetRenderOption(17), 0);
    EXPECT_EQ(ZeWin32GetRenderOption(18), 0);
    EXPECT_EQ(ZeWin32GetRenderOption(7), 1);
    EXPECT_EQ(ZeWin32GetRenderOption(5), 1);
    // The refusal covers one format with one usage: the same format still passes as a render
    // target.
    EXPECT_EQ(ZeD3DCoreCheckFormat(D3DFMT_A16B16G16R16F, D3DRTYPE_TEXTURE, D3DUSAGE_RENDERTARGET), D3D_OK);
    EXPECT_EQ(ZeD3DCoreCheckFormat(D3DFMT_A16B16G16R16F, D3DRTYPE_TEXTURE, D3DUSAGE_QUERY_FILTER), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(ZeD3DCoreCheckFormat(D3DFMT_D24S8, D3DRTYPE_TEXTURE, D3DUSAGE_DEPTHSTENCIL), D3D_OK);
}

TEST_F(D3DCoreTest, PresentCopiesTheSceneTextureToTheBackBuffer) {
    // Frames drawn straight into the scene texture: without the float frame image (whose copy-out is a
    // shader pass, HdrTest's) the clear lands where the present copies from.
    ZeWin32SetRenderOption(17, 0);
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    ASSERT_FALSE(ZeD3DFrameImageInUse());
    ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
    d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
    d3dEndScene();
    // Clears the log so that the StretchRect count below belongs to the present alone.
    NullD3DClearLog();
    EXPECT_EQ(ZedxFw_Present(1, 1), D3D_OK);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_STRETCHRECT), 1);
    EXPECT_EQ(NullD3DPresentCount(ZeD3DDevice), 1);

    // The back buffer now holds the cleared colour: read it back through a copy of its size.
    IDirect3DTexture9* copy = nullptr;
    // GetRenderTargetData needs a system-memory surface of the same size and format as its source,
    // so these values must match the back buffer.
    ASSERT_EQ(d3dCreateTexture(1024, 768, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    IDirect3DSurface9* copySurface = nullptr;
    copy->GetSurfaceLevel(0, &copySurface);
    ASSERT_EQ(d3dGetRenderTargetData(ZeD3DCoreGet()->backBuffer, copySurface), D3D_OK);
    D3DLOCKED_RECT locked;
    copySurface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    // Reads the last pixel, x 1023 of row 767, which a copy covering only part of the picture
    // would miss. Rows are stepped by Pitch in bytes, as a locked row may be longer than 1024 x 4.
    EXPECT_EQ(((uint32_t*)((uint8_t*)locked.pBits + 767 * locked.Pitch))[1023], 0xFF102030u);
    copySurface->UnlockRect();
    copySurface->Release();
    copy->Release();

    EXPECT_EQ(ZedxFw_Present(1, 0), D3D_OK);  // video presents its own back buffer
    // The count is still 1, so the second present made no copy.
    EXPECT_EQ(NullD3DCallCount(NULLD3D_STRETCHRECT), 1);
}

}  // namespace
