// The video library of the stand-in layer: full-screen movies in the call sequence the engine's player
// uses. The sound system is set before the open; then, per frame, wait until the frame is due, decode
// it, copy rectangles of it into locked pixel buffers in a surface type, and step to the next frame;
// last, close.
//
// Two back ends stand behind it; each open takes the one the layer's chooser takes (platform/backend.h,
// PLAT_VIDEO, ZE_VIDEO_DRIVER):
//   "ffmpeg"  decodes movie files through FFmpeg, recognising the format by the file's content (the
//             ".bik" files the game names, and any other container FFmpeg reads);
//   "null"    opens no file: every open fails (the player's "no movie" path), unless a test has set a
//             synthetic movie (platform/video/video_null.h), which every open then plays.
// Every size a movie declares is bounded before anything is allocated for it: a bad movie is a report
// and a failed open, never a crash.
#pragma once

#include <cstdint>

// Surface types of BinkCopyToBufferRect: the destination's pixel layout. Multi-byte pixels are stored
// little-endian, so X8R8G8B8 is the bytes B, G, R, X in memory.
enum : uint32_t {
    BINK_SURFACE_24 = 1,        // R8G8B8, 3 bytes
    BINK_SURFACE_32 = 3,        // X8R8G8B8, 4 bytes (X written as 0xFF)
    BINK_SURFACE_32A = 5,       // A8R8G8B8, 4 bytes
    BINK_SURFACE_4444 = 7,      // A4R4G4B4, 2 bytes
    BINK_SURFACE_5551 = 8,      // A1R5G5B5, 2 bytes
    BINK_SURFACE_555 = 9,       // X1R5G5B5, 2 bytes (X written as 1)
    BINK_SURFACE_565 = 10,      // R5G6B5, 2 bytes
    BINK_SURFACE_TYPE_MASK = 0xFF,
    BINK_COPY_ALL = 0x80000000u,  // copy every pixel, not only changed ones (this library always does)
};

// Bytes per pixel of a surface type (flag bits ignored); 0 for a type the library does not know.
int BinkSurfaceBytes(uint32_t surfaceType);

struct BinkMovieState;

// An open movie. The player reads the public fields; the rest is the library's.
struct BinkMovie {
    uint32_t width;         // pixels
    uint32_t height;
    uint32_t frames;        // frame count
    uint32_t frameNum;      // the current frame, counted from 1; the last frame has frameNum == frames
    uint32_t frameRate;     // frames per frameRateDiv seconds
    uint32_t frameRateDiv;
    BinkMovieState* state;  // private
};

// Where a movie's sound goes. A sound system's open function makes one per movie for the movie's
// sound track; the movie owns it and deletes it at the close.
class BinkSoundOutput {
public:
    virtual ~BinkSoundOutput() = default;
    // Queues interleaved signed 16-bit frames (channels samples each) for playing; returns how many
    // frames were taken, fewer when the output's queue is full (the movie offers the rest again later).
    virtual int Write(const int16_t* samples, int frames) = 0;
    // Frames written and not yet played; 0 for an output that cannot tell.
    virtual int Queued() { return 0; }
};

// A sound system: opens the output of one movie's sound track (rate in Hz, 1 or 2 channels), or gives
// null when it cannot (the movie then plays without sound).
typedef BinkSoundOutput* (*BinkSoundSystem)(void* parameter, int rate, int channels);

// Sets the sound system for the movies opened from now on; parameter is handed to open unchanged.
// Returns 1. A null open plays movies without sound.
int BinkSetSoundSystem(BinkSoundSystem open, void* parameter);
// The sound system that plays through the program's DirectSound-shaped device; the parameter is the
// device interface.
BinkSoundOutput* BinkOpenDirectSound(void* directSound, int rate, int channels);

// Opens the movie at a host path and decodes its first frame (a movie whose first frame cannot be
// decoded does not open). flags: none are defined; pass 0. Null on failure (reported).
BinkMovie* BinkOpen(const char* path, uint32_t flags);
// Non-zero while the current frame is not yet due (its time counted from the first frame's wait).
int BinkWait(BinkMovie* movie);
// Decodes the current frame (once; a second call for the same frame does nothing). Returns 1 when the
// frame's picture is ready. A movie that ends early keeps its last picture and sets frames to the
// current frame, so a player that stops at frameNum == frames ends.
int BinkDoFrame(BinkMovie* movie);
// Copies the frame's rectangle (srcX, srcY, srcWidth, srcHeight) to (destX, destY) of a buffer of
// destHeight rows of destPitch bytes, converting to surfaceType (flag bits allowed). The rectangle is
// clipped to the frame; one that does not fit the buffer copies nothing. Returns 1 when copied.
int BinkCopyToBufferRect(BinkMovie* movie, void* dest, int destPitch, uint32_t destHeight, uint32_t destX,
                         uint32_t destY, uint32_t srcX, uint32_t srcY, uint32_t srcWidth, uint32_t srcHeight,
                         uint32_t surfaceType);
// Steps to the next frame; at the last frame it stays there.
void BinkNextFrame(BinkMovie* movie);
// Non-zero while the movie's sound has not all played. Called after the last picture, each call reads
// more of the sound that follows it in the file and offers what is held to the output; the sound is done
// once all of it has been taken and played, or once the output has played nothing for half a second
// (reported). 0 for a movie without sound.
int BinkSoundPlaying(BinkMovie* movie);
// Closes the movie and its sound output. Null is allowed.
void BinkClose(BinkMovie* movie);
