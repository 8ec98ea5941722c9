// The movie display: the video library's movie, its tile image and the frame clock of the player.
#include "engine/pc/dsplay_bink.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/pc/videotiles.h"
#include "platform/threads.h"
#include "platform/video.h"

namespace {

// The format of the adapter's display mode, which the tile formats must be usable with.
// pending: the Direct3D device core's desktop display mode; X8R8G8B8 until it exists.
uint32_t DisplayAdapterFormat() { return 22; }

// Unbinds texture stage 0 and makes the scene texture's surface render target 0 again.
// pending: the Direct3D device core's scene texture; until it exists there is no device to restore.
void DisplayRestoreSceneTarget(VideoDisplay* display) {}

}  // namespace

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

int VideoDisplayFrameStep(VideoDisplay* display) {
    BinkMovie* bink = display->bink;
    if (BinkWait(bink)) {
        VideoDisplayWait(display, 500);
        return 1;
    }
    VideoDisplayDecodeAndCopy(display);
    VideoDisplayDraw(display);
    if (bink->frameNum == bink->frames) return 0;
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
        const VideoTile& tile = image->tiles[image->iterator - 1];
        BinkCopyToBufferRect(display->bink, pixels, pitch, (uint32_t)tile.textureHeight, 0, 0, (uint32_t)x,
                             (uint32_t)y, (uint32_t)width, (uint32_t)height, surfaceType | copyAll);
        VideoTilesUnlock(image);
    }
}

void VideoDisplayDraw(VideoDisplay* display) {
    // pending: the draw through the Direct3D device core; until it exists there is no device.
}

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
    display->waitedMicroseconds = due % 1000;
}

void VideoDisplayClose(VideoDisplay* display) {
    if (!display) return;
    if (display->device) DisplayRestoreSceneTarget(display);
    VideoTilesClose(display->tiles);
    BinkClose(display->bink);
    BinkSetSoundSystem(nullptr, nullptr);
    ZE_FREE(display);
}
