// The movie display: the video library's movie, its tile image and the frame clock of the player.
#include "engine/pc/dsplay_bink.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/pc/videotiles.h"
#include "platform/d3d9.h"
#include "platform/threads.h"
#include "platform/video.h"

namespace {

// The orthographic projection of a 2 by 2 view from depth 1 to 10 (left-handed).
const D3DMATRIX kOrthographic2By2 = {{
    {1.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 1.0f / 9.0f, 0.0f},
    {0.0f, 0.0f, -1.0f / 9.0f, 1.0f},
}};

// The format of the adapter's display mode, which the tile formats must be usable with.
uint32_t DisplayAdapterFormat() { return ZeD3DCoreGet()->desktop.Format; }

// Unbinds texture stage 0 and makes the scene texture's surface render target 0 again.
void DisplayRestoreSceneTarget(VideoDisplay* display) {
    d3dSetTexture(0, nullptr);
    if (IDirect3DSurface9* scene = ZeD3DSceneSurface()) d3dSetRenderTarget(0, scene);
}

}  // namespace

// Prepares the record only. VideoDisplayOpenMovie must succeed before the first frame step, which
// reads display->bink at once. With a null device no tile format is chosen and no tiles are opened
// later.
VideoDisplay* VideoDisplayOpen(IDirect3DDevice9* device, void* directSound, int copyAll, int alphaTiles) {
    VideoDisplay* display = (VideoDisplay*)ZE_ALLOC(sizeof(VideoDisplay));
    if (!display) {
        ZE_ERROR("VideoDisplayOpen - no memory for the display");
        return nullptr;
    }
    memset(display, 0, sizeof *display);
    display->device = device;
    if (copyAll) display->flags |= VIDEO_DISPLAY_COPY_ALL;
    if (alphaTiles) display->flags |= VIDEO_DISPLAY_ALPHA_TILES;
    if (device) {
        VideoTileFormatChoice choice;
        VideoTilesChooseFormats(device, DisplayAdapterFormat(), &choice);
        display->opaqueFormat = choice.opaque;
        display->alphaFormat = choice.alpha;
    }
    // The sound system must be set before the movie opens: the open makes the movie's sound output.
    BinkSetSoundSystem(directSound ? BinkOpenDirectSound : nullptr, directSound);
    return display;
}

int VideoDisplayOpenMovie(VideoDisplay* display, const char* path) {
    display->bink = BinkOpen(path, 0);
    if (!display->bink) return 0;
    if (display->device) {
        const int alpha = (display->flags & VIDEO_DISPLAY_ALPHA_TILES) ? 1 : 0;
        display->tiles = VideoTilesOpen(display, (int32_t)display->bink->width, (int32_t)display->bink->height,
                                        VIDEO_DISPLAY_TILE_SIZE, alpha);
    }
    return 1;
}

// Once the last picture is shown, a pass only waits for the sound. Before that, it either waits
// 500 microseconds because the next frame is not due yet, or decodes, draws and moves on by one
// frame.
int VideoDisplayFrameStep(VideoDisplay* display) {
    BinkMovie* bink = display->bink;
    if (display->lastPictureShown) {
        if (!BinkSoundPlaying(bink)) return 0;
        VideoDisplayWait(display, 500);
        return 1;
    }
    if (BinkWait(bink)) {
        VideoDisplayWait(display, 500);
        return 1;
    }
    VideoDisplayDecodeAndCopy(display);
    VideoDisplayDraw(display);
    // Frames count from 1, so the last of 300 has frameNum 300. BinkNextFrame is skipped there,
    // which keeps the movie on its last picture. If the sound has already stopped, this same pass
    // returns 0.
    if (bink->frameNum == bink->frames) {
        display->lastPictureShown = 1;
        return BinkSoundPlaying(bink);
    }
    BinkNextFrame(bink);
    return 1;
}

void VideoDisplayDecodeAndCopy(VideoDisplay* display) {
    BinkDoFrame(display->bink);
    VideoTileImage* image = display->tiles;
    if (!image) return;
    const uint32_t copyAll = (display->flags & VIDEO_DISPLAY_COPY_ALL) ? (uint32_t)BINK_COPY_ALL : 0u;
    void* pixels;
    int32_t pitch, x, y, width, height;
    uint32_t surfaceType;
    while (VideoTilesLockNext(image, &pixels, &pitch, &surfaceType, &x, &y, &width, &height)) {
        // The lock has already moved the iterator on, so the tile just locked is the one before
        // it: iterator 1 means tiles[0].
        const VideoTile& tile = image->tiles[image->iterator - 1];
        BinkCopyToBufferRect(display->bink, pixels, pitch, (uint32_t)tile.textureHeight, 0, 0, (uint32_t)x,
                             (uint32_t)y, (uint32_t)width, (uint32_t)height, surfaceType | copyAll);
        VideoTilesUnlock(image);
    }
}

void VideoDisplayDraw(VideoDisplay* display) {
    IDirect3DDevice9* device = display->device;
    if (!device) return;
    VideoFrameBegin(device);
    // Clearing both shaders selects the fixed pipeline, which the transforms and texture stage
    // states below depend on.
    d3dSetVertexShader(nullptr);
    d3dSetPixelShader(nullptr);
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, 0);
    d3dSetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d3dSetRenderState(D3DRS_LIGHTING, 0);
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3dSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d3dSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d3dSetRenderState(D3DRS_ALPHAREF, 16);
    d3dSetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    d3dSetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d3dSetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    d3dSetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d3dSetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d3dSetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    d3dSetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d3dSetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d3dSetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // Doubles the product of texture and vertex colour, so a vertex colour of one half leaves the
    // brightness unchanged: 0.8 * 0.5 * 2 = 0.8.
    d3dSetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    d3dSetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d3dSetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    D3DMATRIX identity = {};
    identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = identity.m[3][3] = 1.0f;
    d3dSetTransform(D3DTS_WORLD, &identity);
    d3dSetTransform(D3DTS_VIEW, &identity);
    // With identity world and view, this matrix alone places the tiles: x and y pass through,
    // depth 1 maps to 1/9 - 1/9 = 0 and depth 10 to 10/9 - 1/9 = 1.
    d3dSetTransform(D3DTS_PROJECTION, &kOrthographic2By2);

    // The back buffer becomes render target 0, and the movie is scaled to cover it.
    float scaleX = 1.0f, scaleY = 1.0f;
    IDirect3DSurface9* backBuffer = nullptr;
    if (SUCCEEDED(d3dGetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer) {
        D3DSURFACE_DESC desc;
        if (SUCCEEDED(backBuffer->GetDesc(&desc))) {
            // A 640 by 360 movie on a 1280 by 720 back buffer gets 2.0 on both axes. Each axis has
            // its own scale, so a movie of another shape is stretched.
            scaleX = (float)desc.Width / (float)display->bink->width;
            scaleY = (float)desc.Height / (float)display->bink->height;
        }
        d3dSetRenderTarget(0, backBuffer);
        backBuffer->Release();  // the device holds it while it is bound
    }
    VideoTilesBlit(display->tiles, 0.5f, 0.5f, scaleX, scaleY, 1.0f);
    VideoFrameEnd(device);
}

// Three waits of 500 show the path: 500 and 1000 return at once, 1500 sleeps 1 ms and keeps 500.
// If that sleep took 1200 microseconds, waitCorrection is 200, so the next call has 1000 - 200 =
// 800 due and returns, and the one after has 1300 and sleeps.
void VideoDisplayWait(VideoDisplay* display, int32_t microseconds) {
    if (!display->counterFrequency) QueryPerformanceFrequency(&display->counterFrequency);
    display->waitedMicroseconds += microseconds;
    const int32_t due = display->waitedMicroseconds - display->waitCorrection;
    if (due < 1001) return;
    const int32_t milliseconds = due / 1000;
    int64_t before = 0, after = 0;
    QueryPerformanceCounter(&before);
    Sleep((DWORD)milliseconds);
    QueryPerformanceCounter(&after);
    const int64_t slept = (after - before) * 1000000 / display->counterFrequency;
    display->waitCorrection = (int32_t)(slept - (int64_t)milliseconds * 1000);
    // due already has the old correction taken off, so keeping its remainder settles that debt,
    // and the new correction counts towards the next sleep alone.
    display->waitedMicroseconds = due % 1000;
}

void VideoDisplayClose(VideoDisplay* display) {
    if (!display) return;
    if (display->device) DisplayRestoreSceneTarget(display);
    VideoTilesClose(display->tiles);
    BinkClose(display->bink);
    // Cleared only after the movie is closed, since the movie's sound output was made through this
    // setting.
    BinkSetSoundSystem(nullptr, nullptr);
    ZE_FREE(display);
}
