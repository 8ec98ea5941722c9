// The null back end of the video library. It opens no file: every open fails, as for a missing movie,
// unless a synthetic movie is set, which every open then plays (whatever the path) with a known frame
// count and picture, and, when it has a sound rate, a known sound track.
#pragma once

#include <cstdint>

struct PlatVideoSyntheticMovie {
    uint32_t width;
    uint32_t height;
    uint32_t frames;        // frames the decoder gives
    uint32_t declaredFrames;  // frames the movie declares (0: the same as frames)
    uint32_t frameRate;     // frames per frameRateDiv seconds
    uint32_t frameRateDiv;
    int soundRate;          // Hz; 0 for no sound track
    int soundChannels;      // 1 or 2
};

// Sets the synthetic movie (copied); null goes back to failing every open.
void PlatVideoNullSetMovie(const PlatVideoSyntheticMovie* movie);

// The synthetic picture: frame (counted from 1) at pixel (x, y) as 0xAARRGGBB.
inline uint32_t PlatVideoSyntheticPixel(uint32_t frame, uint32_t x, uint32_t y) {
    return 0xFF000000u | ((x & 0xFF) << 16) | ((y & 0xFF) << 8) | (frame & 0xFF);
}
// The synthetic sound: every sample of the frames decoded with frame n (counted from 1) is n * 100.
inline int16_t PlatVideoSyntheticSample(uint32_t frame) { return (int16_t)(frame * 100); }
