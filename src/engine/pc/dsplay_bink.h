// The movie display: opens a movie in the video library with its sound on the program's sound device,
// and per frame decodes it into the tiled texture image and draws that straight into the back buffer.
#pragma once

#include <cstdint>

class IDirect3DDevice9;
struct BinkMovie;
struct VideoTileFormat;
struct VideoTileImage;

enum : uint32_t {
    VIDEO_DISPLAY_COPY_ALL = 1,     // copies ask the library for every pixel of the frame
    VIDEO_DISPLAY_ALPHA_TILES = 2,  // the tiles use the alpha format when the device has one
};

// The tile size the display cuts the movie into.
enum { VIDEO_DISPLAY_TILE_SIZE = 256 };

struct VideoDisplay {
    IDirect3DDevice9* device;
    VideoTileImage* tiles;                // null: no picture
    const VideoTileFormat* opaqueFormat;  // the chosen rows of the format table (null: none)
    const VideoTileFormat* alphaFormat;
    BinkMovie* bink;
    uint32_t flags;                       // VIDEO_DISPLAY_...
    int64_t counterFrequency;             // read at the first wait
    int32_t waitedMicroseconds;           // wait time accumulated and not yet slept
    int32_t waitCorrection;               // microseconds the last sleep overran
    int32_t lastPictureShown;             // the pictures are done; the end of the sound may still play
};

// Opens the display for a device (null: no picture) and sets the video library's sound system to the
// program's sound device (null: no sound). copyAll and alphaTiles are the two settings. Never null
// unless memory runs out (reported).
VideoDisplay* VideoDisplayOpen(IDirect3DDevice9* device, void* directSound, int copyAll, int alphaTiles);
// Opens the movie at a host path and the tile image of its size. Returns 1 when the movie opened (the
// tile image may still be missing: the movie then plays without a picture).
int VideoDisplayOpenMovie(VideoDisplay* display, const char* path);
// One pass of the player's loop. Returns 1 while the movie goes on, 0 once its last frame is drawn and
// its sound has played to the end (the last picture stays on screen until then).
int VideoDisplayFrameStep(VideoDisplay* display);
// Decodes the current frame and copies it into the tiles.
void VideoDisplayDecodeAndCopy(VideoDisplay* display);
// Draws the tiles over the whole back buffer and presents.
void VideoDisplayDraw(VideoDisplay* display);
// Waits microseconds, sleeping only in whole milliseconds once at least 1,001 have gathered, and
// paying back what a sleep overran.
void VideoDisplayWait(VideoDisplay* display, int32_t microseconds);
// Unbinds texture stage 0, makes the scene texture render target 0 again, closes the tile image and
// the movie, and frees the record. Null is allowed.
void VideoDisplayClose(VideoDisplay* display);
