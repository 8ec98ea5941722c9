// What a back end of the video library (platform/video.h) provides: a decoder per open movie that
// turns the movie's pictures, in file order, into BGRA images of the movie's size, and feeds the
// movie's sound to the output the sound system opens.
#pragma once

#include <cstdint>

#include "platform/video.h"

// The bounds every movie's declared sizes must keep (checked before anything is allocated for them).
enum {
    PLAT_VIDEO_MAX_SIDE = 4096,          // pixels across or down
    PLAT_VIDEO_MAX_FRAMES = 1000000,     // frames in one movie
    PLAT_VIDEO_MAX_RATE = 1000,          // frames per second
    PLAT_VIDEO_MIN_SOUND_RATE = 1000,    // Hz
    PLAT_VIDEO_MAX_SOUND_RATE = 192000,  // Hz
};

struct PlatVideoOpenInfo {
    // In: where the movie's sound goes (open may be null: no sound).
    BinkSoundSystem soundOpen;
    void* soundParameter;
    // Out: the movie's declared sizes.
    uint32_t width;
    uint32_t height;
    uint32_t frames;
    uint32_t frameRate;     // frames per frameRateDiv seconds
    uint32_t frameRateDiv;
};

// Reports and returns 0 when a size of info is outside the bounds above (path names the movie).
int PlatVideoCheckInfo(const char* path, const PlatVideoOpenInfo* info);

class PlatVideoDecoder {
public:
    virtual ~PlatVideoDecoder() = default;
    // Decodes the next picture into a width x height image of BGRA pixels (the bytes B, G, R, A; 0xFF
    // alpha for a movie without alpha), pitch bytes per row, and passes on the sound decoded on the way.
    // Returns 1 when a picture was decoded, 0 when none is left or none can be decoded.
    virtual int DecodeNext(uint8_t* bgra, int pitch) = 0;
    // After the last picture: reads the sound that follows it and offers what is held to the output.
    // Returns 1 while sound is left to read, held, or still playing in the output (BinkSoundPlaying).
    virtual int FeedSound() { return 0; }
};

// Holds a movie's decoded sound until its output takes it. The hold has a fixed size set at the open;
// when the output falls behind by more than that, the oldest sound is dropped (reported once).
class PlatVideoSoundFeed {
public:
    PlatVideoSoundFeed() = default;
    ~PlatVideoSoundFeed();
    PlatVideoSoundFeed(const PlatVideoSoundFeed&) = delete;
    PlatVideoSoundFeed& operator=(const PlatVideoSoundFeed&) = delete;

    // Opens the output through the sound system with room to hold holdFrames frames. Returns 1 when an
    // output is open; 0 when there is no sound system, it gave no output, or the hold could not be made.
    int Open(BinkSoundSystem open, void* parameter, int rate, int channels, int holdFrames);
    int IsOpen() const { return output_ != nullptr; }
    int Channels() const { return channels_; }
    int Capacity() const { return capacity_; }
    int Room() const { return capacity_ - held_; }
    // Room for frames more frames at the end of the hold (the oldest are dropped when needed; frames is
    // cut to the hold's size). Returns where to write them; Commit then counts those written.
    int16_t* Reserve(int* frames);
    void Commit(int frames);
    // Offers everything held to the output and keeps what it did not take.
    void Flush();
    // Flushes, then tells whether the sound goes on: 1 while moreToCome is set, sound is held, or the
    // output still has sound queued. An output that plays nothing for kStallMilliseconds has stopped
    // (reported once): the rest is dropped and the sound is done.
    int Playing(int moreToCome);
    enum { kStallMilliseconds = 500 };

private:
    BinkSoundOutput* output_ = nullptr;
    int16_t* hold_ = nullptr;
    int channels_ = 0;
    int capacity_ = 0;  // frames
    int held_ = 0;      // frames
    int dropReported_ = 0;
    int64_t taken_ = 0;        // frames the output has taken
    int64_t lastPlayed_ = -1;  // taken less queued at the last change seen by Playing
    int64_t lastChange_ = 0;   // performance count of that change
    int stalled_ = 0;
};

// A back end's operation table.
struct PlatVideoOps {
    // Opens the movie at path; fills info; null on failure (reported).
    PlatVideoDecoder* (*open)(const char* path, PlatVideoOpenInfo* info);
};

// The back ends' rows of the video back-end table (video.cpp); create gives a const PlatVideoOps*.
void* PlatVideoFfmpegCreate();
void* PlatVideoNullCreate();
