// The tiled texture image of a movie and the draws of the movie's frames.
#include "engine/pc/videotiles.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/pc/dsplay_bink.h"
#include "platform/d3d9.h"
#include "platform/video.h"

// Order is preference: VideoTilesChooseFormats takes the first supported row of each kind from the
// top, so among the opaque rows 32 bits per pixel is tried before 24 and 16. The last column
// decides which of the two choices a row can fill.
const VideoTileFormat VideoTileFormats[VIDEO_TILE_FORMAT_COUNT] = {
    {D3DFMT_X8R8G8B8, BINK_SURFACE_32, 4, 0},
    {D3DFMT_R8G8B8, BINK_SURFACE_24, 3, 0},
    {D3DFMT_R5G6B5, BINK_SURFACE_565, 2, 0},
    {D3DFMT_X1R5G5B5, BINK_SURFACE_555, 2, 0},
    {D3DFMT_A8R8G8B8, BINK_SURFACE_32A, 4, 1},
    {D3DFMT_A4R4G4B4, BINK_SURFACE_4444, 2, 1},
    {D3DFMT_A1R5G5B5, BINK_SURFACE_5551, 2, 1},
};

// Doubles p from 1 until it reaches n, so 100 gives 128 and 64 stays 64. The 0 for n <= 0 lets
// VideoTilesLayout record a missing edge column or row as size 0. An n above 2^30 would overflow
// the shift; VideoTilesLayout passes at most 2048.
int32_t VideoTilePow2(int32_t n) {
    if (n <= 0) return 0;
    int32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Walks the format table once and asks Direct3D about each row whose kind is still open, so later
// rows cannot replace an earlier match. Both results are nulled first, which makes them valid on
// the early return too.
int VideoTilesChooseFormats(IDirect3DDevice9* device, uint32_t adapterFormat, VideoTileFormatChoice* out) {
    out->opaque = nullptr;
    out->alpha = nullptr;
    const ZeD3DCore* core = ZeD3DCoreGet();
    if (!device || !core->d3d) return 0;
    for (const VideoTileFormat& row : VideoTileFormats) {
        const VideoTileFormat** slot = row.alpha ? &out->alpha : &out->opaque;
        if (*slot) continue;
        if (SUCCEEDED(core->d3d->CheckDeviceFormat(core->caps.AdapterOrdinal, core->caps.DeviceType, adapterFormat, 0,
                                                   D3DRTYPE_TEXTURE, row.format)))
            *slot = &row;
    }
    // An opaque format is required because VideoTilesOpen falls back to it when no alpha one
    // exists. A lone alpha match is dropped, so failure leaves both pointers null.
    if (!out->opaque) {
        out->alpha = nullptr;
        return 0;
    }
    return 1;
}

// Example: 640 x 480 at 4 bytes per pixel with tiles of 256 gives pitch 2560, 2 full columns and a
// remainder of 128 (edge width 128), 1 full row and a remainder of 224 (edge height 256), so 3 x 2
// = 6 tiles.
int VideoTilesLayout(VideoTileImage* image, int32_t width, int32_t height, int32_t tileSize) {
    // The range is tested first, so the power-of-two test sees only 16 to 2048. A size that
    // rounding up changes is refused: 48 becomes 64.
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
    // Adding 15 and masking the low four bits rounds up to 16 bytes: 101 pixels of 3 bytes are
    // 303, stored as 304.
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

// Needs the counts and edge sizes from VideoTilesLayout and room for tileCount tiles. The
// row-by-row order is relied on by VideoTilesBlit, which walks the array the same way.
void VideoTilesPlace(VideoTileImage* image) {
    const int32_t tileSize = image->tileSize;
    VideoTile* tile = image->tiles;
    for (int32_t row = 0; row < image->tilesDown; ++row) {
        const int32_t fullRow = row < image->fullDown;
        for (int32_t column = 0; column < image->tilesAcross; ++column, ++tile) {
            const int32_t fullColumn = column < image->fullAcross;
            // Null marks a tile without a texture, so ReleaseTextures can run on an image whose
            // textures are only partly created.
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

namespace {

// The vertex of a tile quad: a pre-transformed position in pixels, the diffuse colour, the texture
// coordinates.
struct VideoQuadVertex {
    // The member order must match the offsets in kQuadElements: position at 0, colour at 16,
    // texture coordinates at 20, 28 bytes in all.
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(VideoQuadVertex) == 28, "a quad vertex is 28 bytes");

// POSITIONT tells Direct3D the positions are already transformed, so x and y are taken as screen
// pixels and no matrices apply.
const D3DVERTEXELEMENT9 kQuadElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

void ReleaseTextures(VideoTileImage* image) {
    for (int32_t i = 0; i < image->tileCount; ++i) {
        if (image->tiles[i].texture) image->tiles[i].texture->Release();
        image->tiles[i].texture = nullptr;
    }
}

}  // namespace

IDirect3DTexture9* VideoTileTextureCreate(IDirect3DDevice9* device, uint32_t format, int32_t width, int32_t height,
                                          int32_t bytesPerPixel) {
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(d3dCreateTexture(width, height, 1, D3DUSAGE_DYNAMIC, format, D3DPOOL_DEFAULT, &texture, nullptr)))
        texture = nullptr;
    if (!texture &&
        FAILED(d3dCreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr)))
        texture = nullptr;
    if (!texture) return nullptr;
    // The clearing matters at the edges: VideoTilesBlit draws whole textures, so the part beyond
    // the video's rectangle is seen and must not hold stray memory. Rows are cleared one by one
    // because the locked pitch may be wider than the row's pixels.
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(ZedxFw_LockTexture(texture, 0, &locked, nullptr, 0))) {
        for (int32_t row = 0; row < height; ++row)
            memset((uint8_t*)locked.pBits + (size_t)row * locked.Pitch, 0, (size_t)width * bytesPerPixel);
        ZedxFw_UnlockTexture(texture, 0);
    }
    return texture;
}

VideoTileImage* VideoTilesOpen(VideoDisplay* display, int32_t width, int32_t height, int32_t tileSize, int alpha) {
    const VideoTileFormat* format = alpha && display->alphaFormat ? display->alphaFormat : display->opaqueFormat;
    if (!display->device || !format) {
        ZE_ERROR("VideoTilesOpen - no texture format for the movie's tiles");
        return nullptr;
    }
    // The layout is worked out on the stack first, since the tile count decides how much memory to
    // allocate.
    VideoTileImage layout = {};
    layout.device = display->device;
    layout.format = format->format;
    layout.surfaceType = format->surfaceType;
    layout.alpha = format->alpha;
    layout.bytesPerPixel = format->bytesPerPixel;
    if (!VideoTilesLayout(&layout, width, height, tileSize)) return nullptr;

    const int bytes = (int)(sizeof(VideoTileImage) + (size_t)layout.tileCount * sizeof(VideoTile));
    VideoTileImage* image = (VideoTileImage*)ZE_ALLOC(bytes);
    if (!image) {
        ZE_ERROR("VideoTilesOpen - no memory for %d tiles", layout.tileCount);
        return nullptr;
    }
    *image = layout;
    // The tiles follow the header in the same block, so one ZE_FREE releases both. This must come
    // after the copy of layout, whose tiles pointer is null.
    image->tiles = (VideoTile*)(image + 1);
    VideoTilesPlace(image);
    for (int32_t i = 0; i < image->tileCount; ++i) {
        VideoTile& tile = image->tiles[i];
        tile.texture = VideoTileTextureCreate(image->device, image->format, tile.textureWidth, tile.textureHeight,
                                              image->bytesPerPixel);
        if (!tile.texture) {
            ZE_ERROR("VideoTilesOpen - cannot create a %d x %d tile texture", tile.textureWidth, tile.textureHeight);
            ReleaseTextures(image);
            ZE_FREE(image);
            return nullptr;
        }
    }
    if (FAILED(d3dCreateVertexDeclaration(kQuadElements, &image->declaration))) {
        image->declaration = nullptr;
        ReleaseTextures(image);
        ZE_FREE(image);
        return nullptr;
    }
    return image;
}

void VideoTilesClose(VideoTileImage* image) {
    if (!image) return;
    ReleaseTextures(image);
    if (image->declaration) {
        d3dSetVertexDeclaration(nullptr);  // the device would keep it alive while bound
        image->declaration->Release();
    }
    ZE_FREE(image);
}

// Meant for a loop of lock, copy, VideoTilesUnlock until it returns 0. Only the iterator remembers
// which tile is locked, so each tile must be unlocked before the next call.
int VideoTilesLockNext(VideoTileImage* image, void** pixels, int32_t* pitch, uint32_t* surfaceType, int32_t* x,
                       int32_t* y, int32_t* width, int32_t* height) {
    while (image->iterator < image->tileCount) {
        // The iterator moves on before the lock is tried, so a failed tile is not retried, and
        // after a success the locked tile is iterator - 1.
        const VideoTile& tile = image->tiles[image->iterator++];
        D3DLOCKED_RECT locked;
        if (FAILED(ZedxFw_LockTexture(tile.texture, 0, &locked, nullptr, 0))) continue;
        *pixels = locked.pBits;
        *pitch = locked.Pitch;
        *surfaceType = image->surfaceType;
        *x = tile.x;
        *y = tile.y;
        *width = tile.width;
        *height = tile.height;
        return 1;
    }
    image->iterator = 0;
    return 0;
}

void VideoTilesUnlock(VideoTileImage* image) {
    // An iterator of 0 means nothing has been locked since the start or since the last pass ended,
    // so there is no tile to unlock.
    if (image->iterator > 0) ZedxFw_UnlockTexture(image->tiles[image->iterator - 1].texture, 0);
}

void VideoTileQuadDraw(IDirect3DDevice9* device, float x, float y, float width, float height, uint32_t colour) {
    // The corners run top left, top right, bottom left, bottom right, the order in which a strip
    // of two triangles covers the rectangle.
    const VideoQuadVertex quad[4] = {
        {x, y, 0.0f, 1.0f, colour, 0.0f, 0.0f},
        {x + width, y, 0.0f, 1.0f, colour, 1.0f, 0.0f},
        {x, y + height, 0.0f, 1.0f, colour, 0.0f, 1.0f},
        {x + width, y + height, 0.0f, 1.0f, colour, 1.0f, 1.0f},
    };
    d3dDrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);
}

void VideoTileBlendStates(VideoTileImage* image, float alpha) {
    // Blending is turned off only when neither the fade nor the tile format needs it; a tile with
    // its own alpha is blended even at full strength.
    if (alpha >= 0.9999f && !image->alpha) {
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        d3dSetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d3dSetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    } else {
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        d3dSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d3dSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // Texture alpha times diffuse alpha lets the picture's own transparency and the fade act
        // together.
        d3dSetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d3dSetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d3dSetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    d3dSetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d3dSetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d3dSetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
}

void VideoTilesBlit(VideoTileImage* image, float x, float y, float scaleX, float scaleY, float alpha) {
    if (!image) return;
    IDirect3DDevice9* device = image->device;
    VideoTileBlendStates(image, alpha);
    d3dSetVertexDeclaration(image->declaration);
    // The fade travels in the vertex colour's alpha: 0.5 becomes 127, and values outside 0 to 1
    // are clamped. The colour part is white, so the modulate leaves the picture's colours
    // unchanged.
    int alphaByte = (int)(alpha * 255.0f);
    alphaByte = alphaByte < 0 ? 0 : alphaByte > 255 ? 255 : alphaByte;
    const D3DCOLOR colour = D3DCOLOR_ARGB((DWORD)alphaByte, 255, 255, 255);
    const VideoTile* tile = image->tiles;
    float top = y;
    for (int32_t row = 0; row < image->tilesDown; ++row) {
        float left = x;
        for (int32_t column = 0; column < image->tilesAcross; ++column, ++tile) {
            d3dSetTexture(0, tile->texture);
            // The quad has the texture's size but the step has the rectangle's. An edge tile
            // holding 100 pixels in a 128 texture is drawn 128 wide at scale 1, and its extra 28
            // pixels fall outside the picture, not over a neighbour.
            VideoTileQuadDraw(device, left, top, tile->textureWidth * scaleX, tile->textureHeight * scaleY, colour);
            left += tile->width * scaleX;
        }
        // Tiles in a row share one height, so the row's first tile gives the step down.
        top += image->tiles[row * image->tilesAcross].height * scaleY;
    }
}

void VideoFrameBegin(IDirect3DDevice9* device) {
    d3dClear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    d3dBeginScene();
}

// The scene has to be ended before presenting, so this pairs with each VideoFrameBegin.
void VideoFrameEnd(IDirect3DDevice9* device) {
    d3dEndScene();
    d3dPresent(nullptr, nullptr, nullptr, nullptr);
}
