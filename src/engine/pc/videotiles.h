// The tiled texture image a full-screen movie is drawn from: the video's picture cut into a grid of
// power-of-two textures (full tiles of T x T, a right edge column and a bottom row whose sizes are the
// remainders rounded up to powers of two), each locked in turn to take its rectangle of the decoded
// frame, and drawn as screen quads. Also the frame begin and end of the movie's own drawing.
//
// Every device call goes through the checked calls of the device layer, so the device these routines
// take is the device layer's one (ZeD3DDevice).
#pragma once

#include <cstdint>

class IDirect3DDevice9;
class IDirect3DTexture9;
class IDirect3DVertexDeclaration9;
struct VideoDisplay;

// A row of the format table: a texture format, the video library's surface type for copies into it,
// its bytes per pixel and whether it has alpha.
struct VideoTileFormat {
    uint32_t format;  // D3DFORMAT
    uint32_t surfaceType;
    int32_t bytesPerPixel;
    int32_t alpha;
};
static_assert(sizeof(VideoTileFormat) == 16, "a format row is four words");

enum { VIDEO_TILE_FORMAT_COUNT = 7 };
// The formats in the order they are tried: the opaque ones, then the ones with alpha.
extern const VideoTileFormat VideoTileFormats[VIDEO_TILE_FORMAT_COUNT];

// The formats chosen for a device: the first opaque one it supports, and the first with alpha (null
// when it supports none).
struct VideoTileFormatChoice {
    const VideoTileFormat* opaque;
    const VideoTileFormat* alpha;
};

// One tile: its texture and the rectangle of the video it holds (textures may be larger than the
// rectangle at the right and bottom edges).
struct VideoTile {
    IDirect3DTexture9* texture;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t textureWidth;
    int32_t textureHeight;
};

struct VideoTileImage {
    IDirect3DDevice9* device;
    uint32_t format;       // D3DFORMAT of every tile
    uint32_t surfaceType;  // for the copies into them
    int32_t alpha;
    int32_t bytesPerPixel;
    int32_t videoWidth;
    int32_t videoHeight;
    int32_t pitch;         // videoWidth x bytesPerPixel rounded up to a multiple of 16
    int32_t tileSize;      // T
    int32_t fullAcross;    // videoWidth / T
    int32_t fullDown;      // videoHeight / T
    int32_t remainderX;    // videoWidth % T: the width of the right edge column's rectangles
    int32_t remainderY;
    int32_t edgeWidth;     // remainderX rounded up to a power of two (0 without an edge column)
    int32_t edgeHeight;
    int32_t tilesAcross;   // ceil(videoWidth / T)
    int32_t tilesDown;
    int32_t tileCount;     // tilesAcross x tilesDown
    int32_t iterator;      // the next tile to lock; the locked tile is iterator - 1
    VideoTile* tiles;      // row by row, left to right
    IDirect3DVertexDeclaration9* declaration;  // of the tile quads' vertices
};

// Bounds of a tile image: the tile size is a power of two in this range; the video at most this big.
enum { VIDEO_TILE_SIZE_MIN = 16, VIDEO_TILE_SIZE_MAX = 2048, VIDEO_TILE_VIDEO_MAX = 4096 };

// The smallest power of two at least n (n >= 1); 0 for n <= 0.
int32_t VideoTilePow2(int32_t n);

// Chooses the tile formats the device supports as textures on the adapter format. Returns 0 when no
// opaque format is supported (out's rows null), else 1 (out->alpha null when no alpha format is).
int VideoTilesChooseFormats(IDirect3DDevice9* device, uint32_t adapterFormat, VideoTileFormatChoice* out);

// Fills the sizes of an image for a video and tile size (bytesPerPixel must be set for the pitch).
// Returns 0, reported, when the sizes are out of bounds.
int VideoTilesLayout(VideoTileImage* image, int32_t width, int32_t height, int32_t tileSize);
// Fills the rectangles and texture sizes of the image's tiles (tileCount of them), no textures yet.
void VideoTilesPlace(VideoTileImage* image);

// Opens the image for the display's device in its alpha or opaque format and creates every tile's
// texture; when any texture cannot be created, releases all and returns null.
VideoTileImage* VideoTilesOpen(VideoDisplay* display, int32_t width, int32_t height, int32_t tileSize, int alpha);
void VideoTilesClose(VideoTileImage* image);

// Locks the next tile and gives its pixels, pitch, surface type and video rectangle. Returns 1, or 0
// after the last tile (the iterator then starts again). A tile whose lock fails is skipped.
int VideoTilesLockNext(VideoTileImage* image, void** pixels, int32_t* pitch, uint32_t* surfaceType, int32_t* x,
                       int32_t* y, int32_t* width, int32_t* height);
// Unlocks the tile locked last.
void VideoTilesUnlock(VideoTileImage* image);
// Draws every tile as a quad from (x, y), its texture's size times the scales, at the alpha (0 to 1).
void VideoTilesBlit(VideoTileImage* image, float x, float y, float scaleX, float scaleY, float alpha);

// A texture for a tile: dynamic in the default pool when the device can, else managed; every row
// cleared to 0. Null when neither can be made.
IDirect3DTexture9* VideoTileTextureCreate(IDirect3DDevice9* device, uint32_t format, int32_t width, int32_t height,
                                          int32_t bytesPerPixel);
// One screen quad with the texture of stage 0, in pixels, diffuse colour ARGB.
void VideoTileQuadDraw(IDirect3DDevice9* device, float x, float y, float width, float height, uint32_t colour);
// Blending and the texture stage's operations for drawing the image at an alpha.
void VideoTileBlendStates(VideoTileImage* image, float alpha);

// Clears the render target to opaque black and begins the scene; ends the scene and presents.
void VideoFrameBegin(IDirect3DDevice9* device);
void VideoFrameEnd(IDirect3DDevice9* device);
