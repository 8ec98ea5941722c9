// The movie display on the null Direct3D device: tile textures, the copy of a frame into them, the
// draw states and the draws of one frame.
#include <gtest/gtest.h>

#include <vector>

#include "support/d3d_fixture.h"
#include "engine/core/zeconsole.h"
#include "engine/pc/dsplay_bink.h"
#include "engine/pc/videotiles.h"
#include "engine/pc/zefmv.h"
#include "platform/backend.h"
#include "platform/dsound.h"
#include "platform/paths.h"
#include "platform/sound/sound_null.h"
#include "platform/video.h"
#include "platform/video/video_null.h"

namespace {

// Runs the movie display on the null device with the null video back end, so a synthetic movie
// supplies the pictures and the device records the calls. Each test can compare the device's live
// objects with baseObjects to see that closing the display left nothing behind.
class VideoOnNullDevice : public D3DCoreTest {
protected:
    void SetUp() override {
        D3DCoreTest::SetUp();
        ZeConsoleInstallPlatformHook();
        ASSERT_EQ(ZeD3DCoreInit(), 1);
        device = ZeD3DDevice;
        // Counted after the core has started, so that the core's own objects are not taken for
        // leaks.
        baseObjects = NullD3DLiveObjects(device);
        ASSERT_TRUE(PlatBackEndSelect(PLAT_VIDEO, "null"));
        // Drops the calls made during the start, so a test counts only its own.
        NullD3DClearLog();
    }
    void TearDown() override {
        // The synthetic movie and the null back end are taken away before the base class shuts the
        // device down.
        PlatVideoNullSetMovie(nullptr);
        PlatBackEndSelect(PLAT_VIDEO, nullptr);
        D3DCoreTest::TearDown();
    }
    // A display on the device and a synthetic movie of the size opened on it.
    VideoDisplay* OpenDisplay(uint32_t width, uint32_t height, uint32_t frames = 2) {
        // The movie runs at 1000 pictures per second and has no sound, so the picture rate alone
        // paces it. The caller closes the display.
        PlatVideoSyntheticMovie movie = {width, height, frames, 0, 1000, 1, 0, 0};
        PlatVideoNullSetMovie(&movie);
        VideoDisplay* display = VideoDisplayOpen(device, nullptr, 1, 0);
        EXPECT_NE(display, nullptr);
        EXPECT_TRUE(VideoDisplayOpenMovie(display, "movie.bik"));
        return display;
    }
    DWORD RenderState(D3DRENDERSTATETYPE state) {
        // A start value that no check expects: if the device left it unset, the check would fail
        // instead of passing on a stray 0.
        DWORD value = 0xDEADBEEF;
        device->GetRenderState(state, &value);
        return value;
    }
    DWORD StageState(D3DTEXTURESTAGESTATETYPE state) {
        DWORD value = 0xDEADBEEF;
        device->GetTextureStageState(0, state, &value);
        return value;
    }

    IDirect3DDevice9* device = nullptr;
    int baseObjects = 0;
};

TEST_F(VideoOnNullDevice, TilesOf640By480AreTexturesOfPowerOfTwoSizesClearedToZero) {
    VideoDisplay* display = OpenDisplay(640, 480);
    VideoTileImage* image = display->tiles;
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->tileCount, 6);
    // 640 is cut into 256 + 256 + 128 and 480 into 256 + 224. The 224 is rounded up to 256, the
    // next power of two. This makes three columns by two rows, listed row by row, so tile 3 starts
    // the second row.
    const UINT sizes[6][2] = {{256, 256}, {256, 256}, {128, 256}, {256, 256}, {256, 256}, {128, 256}};
    for (int i = 0; i < 6; ++i) {
        D3DSURFACE_DESC desc;
        ASSERT_EQ(image->tiles[i].texture->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, sizes[i][0]) << "tile " << i;
        EXPECT_EQ(desc.Height, sizes[i][1]) << "tile " << i;
        EXPECT_EQ(desc.Format, (D3DFORMAT)D3DFMT_X8R8G8B8);
        EXPECT_EQ(desc.Pool, (D3DPOOL)D3DPOOL_DEFAULT);
        EXPECT_EQ(desc.Usage, (DWORD)D3DUSAGE_DYNAMIC);
    }
    // The bottom rows below the video's 224 stay cleared.
    D3DLOCKED_RECT locked;
    ASSERT_EQ(image->tiles[3].texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch is the length of a row in bytes and may be more than the width needs, so the row is
    // found with a byte pointer and only then read as 32-bit pixels. Row 255 lies past the last of
    // the 224 video rows.
    EXPECT_EQ(((uint32_t*)((uint8_t*)locked.pBits + 255 * locked.Pitch))[7], 0u);
    image->tiles[3].texture->UnlockRect(0);
    VideoDisplayClose(display);
    // Back at the count from SetUp: the close released the six textures and whatever else the
    // display made.
    EXPECT_EQ(NullD3DLiveObjects(device), baseObjects);
}

TEST_F(VideoOnNullDevice, TileTextureFallsBackToManagedAndAFailedTileReleasesAll) {
    NullD3DFailCall(NULLD3D_CREATETEXTURE, D3DERR_OUTOFVIDEOMEMORY, 1);
    // Only one creation is set to fail. The first try, in the default pool, uses it up, and the
    // second try succeeds in the managed pool.
    IDirect3DTexture9* texture = VideoTileTextureCreate(device, D3DFMT_R5G6B5, 64, 32, 2);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Pool, (D3DPOOL)D3DPOOL_MANAGED);
    texture->Release();

    // Tiles that cannot be made: no tile image, nothing left behind, and the movie plays without a picture.
    NullD3DFailCall(NULLD3D_CREATETEXTURE, D3DERR_OUTOFVIDEOMEMORY, 1000);
    PlatVideoSyntheticMovie movie = {640, 480, 1, 0, 1000, 1, 0, 0};
    PlatVideoNullSetMovie(&movie);
    VideoDisplay* display = VideoDisplayOpen(device, nullptr, 1, 0);
    EXPECT_TRUE(VideoDisplayOpenMovie(display, "movie.bik"));
    // The failure now lasts for 1000 creations, so the second try in the managed pool fails as
    // well and no tile can be made. The movie still opens; code that uses display->tiles must
    // allow for null.
    EXPECT_EQ(display->tiles, nullptr);
    EXPECT_TRUE(reports.Has("VideoTilesOpen - cannot create a 256 x 256 tile texture"));
    EXPECT_EQ(VideoDisplayFrameStep(display), 0);  // its one frame shown (black): the movie ends
    VideoDisplayClose(display);
    // A count of 0 switches the failure off, so that it does not reach later creations.
    NullD3DFailCall(NULLD3D_CREATETEXTURE, D3D_OK, 0);
    EXPECT_EQ(NullD3DLiveObjects(device), baseObjects);
}

TEST_F(VideoOnNullDevice, FrameIsCopiedIntoEveryTileAtItsRectangle) {
    VideoDisplay* display = OpenDisplay(640, 480);
    VideoDisplayDecodeAndCopy(display);
    // The points lie at tile corners and edges, where a wrong offset would show first. Tile 5
    // starts at 512, 256, so its pixel 127, 223 is 639, 479, the last pixel of the picture. Row
    // 223 is the last video row of the lower tiles.
    const struct {
        int tile, x, y;  // a pixel of the tile
    } probes[] = {{0, 0, 0}, {1, 255, 255}, {2, 127, 0}, {3, 3, 223}, {5, 127, 223}};
    for (const auto& p : probes) {
        const VideoTile& tile = display->tiles->tiles[p.tile];
        D3DLOCKED_RECT locked;
        ASSERT_EQ(tile.texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const uint32_t got = ((uint32_t*)((uint8_t*)locked.pBits + p.y * locked.Pitch))[p.x];
        tile.texture->UnlockRect(0);
        // The expected colour is computed from the place in the whole picture, the tile's origin
        // plus the offset in it, for picture 1, the first one decoded.
        EXPECT_EQ(got, PlatVideoSyntheticPixel(1, tile.x + p.x, tile.y + p.y)) << "tile " << p.tile;
    }
    // The copy must stay inside the locked memory of each tile, also where the picture fills only
    // part of the texture.
    EXPECT_EQ(PlatD3DLockOverruns(), 0);
    VideoDisplayClose(display);
}

TEST_F(VideoOnNullDevice, DrawSetsTheMovieStatesAndDrawsEveryTileIntoTheBackBuffer) {
    VideoDisplay* display = OpenDisplay(640, 480);
    IDirect3DSurface9* backBuffer = nullptr;
    // GetBackBuffer adds a reference, which is released before the display closes. The pointer is
    // needed to tell that the draws went to the back buffer and not to the scene texture.
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    NullD3DClearLog();
    // The count covers the device's whole life, so only the difference is compared.
    const int presents = NullD3DPresentCount(device);
    VideoDisplayDecodeAndCopy(display);
    VideoDisplayDraw(display);

    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } states[] = {{D3DRS_CULLMODE, D3DCULL_NONE},      {D3DRS_ZWRITEENABLE, 0},       {D3DRS_ZENABLE, 0},
                  {D3DRS_LIGHTING, 0},                 {D3DRS_ALPHABLENDENABLE, 0},   {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                  {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}, {D3DRS_ALPHATESTENABLE, 0}, {D3DRS_ALPHAREF, 16},
                  {D3DRS_ALPHAFUNC, D3DCMP_GREATER}};
    // The states are read back from the device after the draw, so they show what the tiles were
    // drawn with and that the draw leaves them set.
    for (const auto& s : states) EXPECT_EQ(RenderState(s.state), s.value) << "render state " << s.state;
    const struct {
        D3DSAMPLERSTATETYPE state;
        DWORD value;
    } samplers[] = {{D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP}, {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
                    {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},   {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
                    {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR}};
    for (const auto& s : samplers) {
        DWORD value = 0;
        device->GetSamplerState(0, s.state, &value);
        EXPECT_EQ(value, s.value) << "sampler state " << s.state;
    }
    // The opaque tiles at alpha 1.0 draw without blending, the texture's alpha selected.
    EXPECT_EQ(StageState(D3DTSS_ALPHAOP), (DWORD)D3DTOP_SELECTARG1);
    EXPECT_EQ(StageState(D3DTSS_ALPHAARG1), (DWORD)D3DTA_TEXTURE);
    EXPECT_EQ(StageState(D3DTSS_COLOROP), (DWORD)D3DTOP_MODULATE);
    EXPECT_EQ(StageState(D3DTSS_COLORARG1), (DWORD)D3DTA_TEXTURE);

    D3DMATRIX projection;
    device->GetTransform(D3DTS_PROJECTION, &projection);
    // These are the entries of an orthographic projection with depth from 1 to 10: the scale is 1
    // / (10 - 1) and the offset -1 / 9, so z = 1 gives 0 and z = 10 gives 1. An x scale of 1 makes
    // the view 2 units wide.
    EXPECT_FLOAT_EQ(projection.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(projection.m[2][2], 1.0f / 9.0f);
    EXPECT_FLOAT_EQ(projection.m[3][2], -1.0f / 9.0f);

    // One draw for each tile, each a strip of two triangles that makes up a rectangle.
    ASSERT_EQ(NullD3DDrawCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const NullD3DDraw* draw = NullD3DDrawAt(i);
        EXPECT_EQ(draw->call, NULLD3D_DRAWPRIMITIVEUP);
        EXPECT_EQ(draw->type, (D3DPRIMITIVETYPE)D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(draw->primitiveCount, 2u);
        EXPECT_EQ(draw->texture0, display->tiles->tiles[i].texture) << "tiles drawn in order";
        EXPECT_EQ(draw->renderTarget0, backBuffer);
    }
    // All six tiles go into one scene with one clear before the one present. A clear for each tile
    // would wipe out the tiles drawn earlier.
    EXPECT_EQ(NullD3DCallCount(NULLD3D_CLEAR), 1);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_BEGINSCENE), 1);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_ENDSCENE), 1);
    EXPECT_EQ(NullD3DPresentCount(device), presents + 1);
    backBuffer->Release();
    VideoDisplayClose(display);
}

TEST_F(VideoOnNullDevice, BlendingIsOnlyEnabledBelowFullAlphaOrForAlphaTiles) {
    // The blend states depend only on the device, the image's alpha flag and the alpha value
    // passed in, so an image without tiles will do.
    VideoTileImage image = {};
    image.device = device;
    VideoTileBlendStates(&image, 1.0f);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    // Below full alpha the texture's alpha is multiplied with the diffuse alpha, which is how the
    // fade value gets into the blend.
    VideoTileBlendStates(&image, 0.5f);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), (DWORD)D3DBLEND_SRCALPHA);
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), (DWORD)D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(StageState(D3DTSS_ALPHAOP), (DWORD)D3DTOP_MODULATE);
    EXPECT_EQ(StageState(D3DTSS_ALPHAARG2), (DWORD)D3DTA_DIFFUSE);
    EXPECT_EQ(StageState(D3DTSS_COLOROP), (DWORD)D3DTOP_MODULATE);
    // Tiles with an alpha channel have to blend even at 1.0, since their own pixels may be
    // transparent.
    image.alpha = 1;
    VideoTileBlendStates(&image, 1.0f);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 1u);
}

TEST_F(VideoOnNullDevice, FormatsAreTriedInTheirOrder) {
    struct Case {
        std::vector<D3DFORMAT> refused;
        int result;
        D3DFORMAT opaque;  // 0: none
        D3DFORMAT alpha;
    };
    // Each row refuses some formats and names the pair that must be chosen. A missing alpha format
    // is no failure: the result is still 1 and alpha is null. Without an opaque format the result
    // is 0, and no alpha format is given either, though in the last row none was refused.
    const Case cases[] = {
        {{}, 1, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
        {{D3DFMT_X8R8G8B8}, 1, D3DFMT_R8G8B8, D3DFMT_A8R8G8B8},
        {{D3DFMT_X8R8G8B8, D3DFMT_R8G8B8}, 1, D3DFMT_R5G6B5, D3DFMT_A8R8G8B8},
        {{D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_A8R8G8B8}, 1, D3DFMT_X1R5G5B5, D3DFMT_A4R4G4B4},
        {{D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4}, 1, D3DFMT_X8R8G8B8, D3DFMT_A1R5G5B5},
        {{D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5}, 1, D3DFMT_X8R8G8B8, 0},
        {{D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Clears the refusals of the row before, which would otherwise add up.
        NullD3DResetScript();
        for (D3DFORMAT format : c.refused) NullD3DRefuseFormat(format, 0);
        VideoTileFormatChoice choice;
        EXPECT_EQ(VideoTilesChooseFormats(device, D3DFMT_X8R8G8B8, &choice), c.result);
        EXPECT_EQ(choice.opaque ? choice.opaque->format : 0u, c.opaque) << "refused " << c.refused.size();
        EXPECT_EQ(choice.alpha ? choice.alpha->format : 0u, c.alpha) << "refused " << c.refused.size();
    }
    // The surface types and sizes that go with them.
    const uint32_t types[VIDEO_TILE_FORMAT_COUNT][3] = {{22, 3, 4}, {20, 1, 3}, {23, 10, 2}, {24, 9, 2},
                                                        {21, 5, 4}, {26, 7, 2}, {25, 8, 2}};
    // The order of the table is the order of the tries: four opaque formats, then three with
    // alpha. The bytes per pixel must agree with what BinkSurfaceBytes gives for the surface type,
    // or the copy would step through the tile at the wrong width.
    for (int i = 0; i < VIDEO_TILE_FORMAT_COUNT; ++i) {
        EXPECT_EQ(VideoTileFormats[i].format, types[i][0]);
        EXPECT_EQ(VideoTileFormats[i].surfaceType, types[i][1]);
        EXPECT_EQ(VideoTileFormats[i].bytesPerPixel, (int)types[i][2]);
        EXPECT_EQ(BinkSurfaceBytes(VideoTileFormats[i].surfaceType), (int)types[i][2]);
        EXPECT_EQ(VideoTileFormats[i].alpha, i >= 4 ? 1 : 0);
    }
}

TEST_F(VideoOnNullDevice, SixteenBitTilesTakeTheCopyInTheirSurfaceType) {
    // With the 32-bit and 24-bit opaque formats refused, the next in order is R5G6B5.
    NullD3DRefuseFormat(D3DFMT_X8R8G8B8, 0);
    NullD3DRefuseFormat(D3DFMT_R8G8B8, 0);
    VideoDisplay* display = OpenDisplay(64, 32);
    ASSERT_NE(display->tiles, nullptr);
    EXPECT_EQ(display->tiles->format, (uint32_t)D3DFMT_R5G6B5);
    VideoDisplayDecodeAndCopy(display);
    // A picture of 64 x 32 starts in tile 0 at 0, 0, so pixel 40, 20 of the tile is also pixel 40,
    // 20 of the picture.
    const VideoTile& tile = display->tiles->tiles[0];
    D3DLOCKED_RECT locked;
    ASSERT_EQ(tile.texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint16_t got = ((uint16_t*)((uint8_t*)locked.pBits + 20 * locked.Pitch))[40];
    tile.texture->UnlockRect(0);
    const uint32_t p = PlatVideoSyntheticPixel(1, 40, 20);
    // Packs the 8-bit channels into 5, 6 and 5 bits by dropping their low bits: 0xFF8040 becomes
    // 31 << 11 | 32 << 5 | 8, which is 0xFC08.
    EXPECT_EQ(got, (uint16_t)((((p >> 16) & 0xFF) >> 3) << 11 | (((p >> 8) & 0xFF) >> 2) << 5 | ((p & 0xFF) >> 3)));
    VideoDisplayClose(display);
}

TEST_F(VideoOnNullDevice, DisplayCloseUnbindsTheTileAndMakesTheSceneTextureTarget0Again) {
    VideoDisplay* display = OpenDisplay(640, 480);
    VideoDisplayDecodeAndCopy(display);
    VideoDisplayDraw(display);
    VideoDisplayClose(display);
    // The draw had made the back buffer target 0, so the close has to put the scene surface back.
    // Target0 returns a reference, which is released here.
    IDirect3DSurface9* target = Target0();
    EXPECT_EQ(target, ZeD3DSceneSurface());
    if (target) target->Release();
    IDirect3DBaseTexture9* bound = nullptr;
    // A tile still bound to stage 0 would be kept alive by the device after the display let go of
    // it.
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    if (bound) bound->Release();
    EXPECT_EQ(NullD3DLiveObjects(device), baseObjects);
}

// The movie goes on after its last picture until the sound device has played the end of its sound.
TEST_F(VideoOnNullDevice, MovieEndsWhenItsSoundHasPlayedToo) {
    ASSERT_TRUE(PlatBackEndSelect(PLAT_SOUND, "null"));
    IDirectSound8* sound = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DS_OK);
    // At 100 pictures and 8000 sound frames per second, each picture has 80 sound frames, and the
    // two pictures together have 160.
    PlatVideoSyntheticMovie movie = {64, 32, 2, 0, 100, 1, 8000, 1};  // 80 sound frames per picture
    PlatVideoNullSetMovie(&movie);
    VideoDisplay* display = VideoDisplayOpen(device, sound, 1, 0);
    ASSERT_TRUE(VideoDisplayOpenMovie(display, "movie.bik"));
    int passes = 0;
    // Steps until the last picture is up. The limit on the passes keeps a movie that never gets
    // there from hanging the test.
    while (!display->lastPictureShown && passes < 100000) {
        EXPECT_EQ(VideoDisplayFrameStep(display), 1);
        ++passes;
    }
    ASSERT_EQ(display->bink->frameNum, 2u);
    const int presents = NullD3DPresentCount(device);
    EXPECT_EQ(VideoDisplayFrameStep(display), 1);  // the sound device has played none of the 160 frames
    // The sound clock moves only when told to: 10 ms at 8000 frames per second are 80 frames, half
    // of the sound.
    PlatSoundClockAdvance(sound, 10);
    EXPECT_EQ(VideoDisplayFrameStep(display), 1);  // 80 played, 80 to go
    PlatSoundClockAdvance(sound, 10);
    EXPECT_EQ(VideoDisplayFrameStep(display), 0);
    EXPECT_EQ(NullD3DPresentCount(device), presents);  // the last picture is not drawn again
    VideoDisplayClose(display);
    // A count of 0 shows that the closed display kept no reference to the sound device. That is
    // why the display is closed first.
    EXPECT_EQ(sound->Release(), 0u);
    PlatBackEndSelect(PLAT_SOUND, nullptr);
}

// ZeFmvPlayV on the device layer: the playback close sets back what was render target 0 and the
// depth-stencil surface when it started, releases the references it kept, clears and presents.
TEST_F(VideoOnNullDevice, PlaybackCloseRestoresRenderTargetAndDepthSurface) {
    TempDir dir;
    PlatDataRootSet(dir.Path().c_str());
    PlatUserRootSet(dir.File("user").c_str());
    // The file has to be there to be found, but the pictures come from the synthetic movie. The
    // player is asked for a .pss with a backslash in its path and must find this .bik.
    dir.Write("movies/intro.bik", "x");
    PlatVideoSyntheticMovie movie = {640, 480, 3, 0, 1000, 1, 0, 0};
    PlatVideoNullSetMovie(&movie);

    // A render target and depth surface of the game's own, in place when the movie starts.
    IDirect3DTexture9* targetTexture = nullptr;
    ASSERT_EQ(device->CreateTexture(512, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                    &targetTexture, nullptr),
              D3D_OK);
    IDirect3DSurface9* target = nullptr;
    targetTexture->GetSurfaceLevel(0, &target);
    IDirect3DTexture9* depthTexture = nullptr;
    ASSERT_EQ(device->CreateTexture(512, 256, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT, &depthTexture,
                                    nullptr),
              D3D_OK);
    IDirect3DSurface9* depth = nullptr;
    depthTexture->GetSurfaceLevel(0, &depth);
    // Both surfaces are bound before playback starts, because what is in place at that moment is
    // what the close must put back.
    device->SetRenderTarget(0, target);
    device->SetDepthStencilSurface(depth);
    // Counted with the game's own target and depth textures already made, so any difference
    // afterwards comes from the playback.
    const int objects = NullD3DLiveObjects(device);
    NullD3DClearLog();
    const int presents = NullD3DPresentCount(device);

    // Opens the movie, plays its three pictures and closes it again within this one call.
    EXPECT_EQ(ZeFmvPlayV(2, "movies\\intro.pss", 1), 1) << reports.All();

    IDirect3DSurface9* after = Target0();
    // The same pointers must come back, not merely surfaces of the same kind. Each getter adds a
    // reference, so each result is released after its check.
    EXPECT_EQ(after, target);
    if (after) after->Release();
    IDirect3DSurface9* afterDepth = nullptr;
    device->GetDepthStencilSurface(&afterDepth);
    EXPECT_EQ(afterDepth, depth);
    if (afterDepth) afterDepth->Release();
    EXPECT_EQ(NullD3DLiveObjects(device), objects);  // tiles, declaration and kept references all gone
    EXPECT_EQ(NullD3DDrawCount(), 3 * 6);            // three frames of six tiles
    // One present for each of the three pictures, and one more after the clear at the close.
    EXPECT_EQ(NullD3DPresentCount(device), presents + 3 + 1);
    EXPECT_EQ(reports.Count("ZED3DWARNING"), 0) << reports.All();

    // The core's own surfaces are bound again before the test's are released, so the device does
    // not hold on to the test's surfaces when the fixture shuts it down.
    device->SetRenderTarget(0, ZeD3DSceneSurface());
    device->SetDepthStencilSurface(ZeD3DCoreGet()->depthStencil);
    target->Release();
    targetTexture->Release();
    depth->Release();
    depthTexture->Release();
    PlatDataRootSet(nullptr);
    PlatUserRootSet(nullptr);
}

}  // namespace
