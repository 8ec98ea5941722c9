// The tiled texture image of a movie and the draws of the movie's frames.
#include "engine/pc/videotiles.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/pc/dsplay_bink.h"
#include "platform/video.h"

const VideoTileFormat VideoTileFormats[VIDEO_TILE_FORMAT_COUNT] = {
    {22, BINK_SURFACE_32, 4, 0},    // X8R8G8B8
    {20, BINK_SURFACE_24, 3, 0},    // R8G8B8
    {23, BINK_SURFACE_565, 2, 0},   // R5G6B5
    {24, BINK_SURFACE_555, 2, 0},   // X1R5G5B5
    {21, BINK_SURFACE_32A, 4, 1},   // A8R8G8B8
    {26, BINK_SURFACE_4444, 2, 1},  // A4R4G4B4
    {25, BINK_SURFACE_5551, 2, 1},  // A1R5G5B5
};

int32_t VideoTilePow2(int32_t n) {
    if (n <= 0) return 0;
    int32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

int VideoTilesChooseFormats(IDirect3DDevice9* device, uint32_t adapterFormat, VideoTileFormatChoice* out) {
    out->opaque = nullptr;
    out->alpha = nullptr;
    // pending: the format test of the Direct3D device core.
    return 0;
}

int VideoTilesLayout(VideoTileImage* image, int32_t width, int32_t height, int32_t tileSize) {
    if (tileSize < VIDEO_TILE_SIZE_MIN || tileSize > VIDEO_TILE_SIZE_MAX || VideoTilePow2(tileSize) != tileSize) {
        ZE_ERROR("VideoTilesOpen - tile size %d is not a power of two from %d to %d", tileSize, VIDEO_TILE_SIZE_MIN,
                 VIDEO_TILE_SIZE_MAX);
        return 0;
    }
    if (width < 1 || width > VIDEO_TILE_VIDEO_MAX || height < 1 || height > VIDEO_TILE_VIDEO_MAX) {
        ZE_ERROR("VideoTilesOpen - video of %d x %d pixels (1 to %d each way)", width, height, VIDEO_TILE_VIDEO_MAX);
        return 0;
    }
    image->videoWidth = width;
    image->videoHeight = height;
    image->pitch = (width * image->bytesPerPixel + 15) & ~15;
    image->tileSize = tileSize;
    image->fullAcross = width / tileSize;
    image->fullDown = height / tileSize;
    image->remainderX = width % tileSize;
    image->remainderY = height % tileSize;
    image->edgeWidth = VideoTilePow2(image->remainderX);
    image->edgeHeight = VideoTilePow2(image->remainderY);
    image->tilesAcross = image->fullAcross + (image->remainderX ? 1 : 0);
    image->tilesDown = image->fullDown + (image->remainderY ? 1 : 0);
    image->tileCount = image->tilesAcross * image->tilesDown;
    image->iterator = 0;
    return 1;
}

void VideoTilesPlace(VideoTileImage* image) {
    const int32_t tileSize = image->tileSize;
    VideoTile* tile = image->tiles;
    for (int32_t row = 0; row < image->tilesDown; ++row) {
        const int32_t fullRow = row < image->fullDown;
        for (int32_t column = 0; column < image->tilesAcross; ++column, ++tile) {
            const int32_t fullColumn = column < image->fullAcross;
            tile->texture = nullptr;
            tile->x = column * tileSize;
            tile->y = row * tileSize;
            tile->width = fullColumn ? tileSize : image->remainderX;
            tile->height = fullRow ? tileSize : image->remainderY;
            tile->textureWidth = fullColumn ? tileSize : image->edgeWidth;
            tile->textureHeight = fullRow ? tileSize : image->edgeHeight;
        }
    }
}

// pending: the tile textures and draws through the Direct3D device core; until it exists there is no
// device to make them on, so no tile image opens and movies play without a picture.
VideoTileImage* VideoTilesOpen(VideoDisplay* display, int32_t width, int32_t height, int32_t tileSize, int alpha) {
    return nullptr;
}

void VideoTilesClose(VideoTileImage* image) {}

int VideoTilesLockNext(VideoTileImage* image, void** pixels, int32_t* pitch, uint32_t* surfaceType, int32_t* x,
                       int32_t* y, int32_t* width, int32_t* height) {
    return 0;
}

void VideoTilesUnlock(VideoTileImage* image) {}
