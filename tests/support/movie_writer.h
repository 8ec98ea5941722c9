// Writes small movie files through FFmpeg's encoders, for tests and benchmarks of the video library.
#pragma once

#include <cstdint>
#include <string>

typedef uint32_t (*TestMoviePixel)(uint32_t frame, uint32_t x, uint32_t y);  // 0xAARRGGBB, frame from 1

struct TestMovie {
    int width = 32;
    int height = 16;
    int frames = 5;
    int rate = 25;                      // frames per second
    const char* codec = "ffv1";         // "ffv1" (lossless RGB) or "mpeg1video"
    const char* container = "matroska"; // an FFmpeg muxer name: "matroska" stores no frame count, "avi" does
    int soundRate = 0;                  // Hz of a 16-bit PCM track; 0 for none
    int soundChannels = 2;
    TestMoviePixel pixel = nullptr;     // null: PlatVideoSyntheticPixel
};

// Writes the movie to path. Sound: every sample of the sound written with frame n is
// PlatVideoSyntheticSample(n), rate / fps frames of it per picture. Returns "" on success, else what failed.
std::string WriteTestMovie(const std::string& path, const TestMovie& movie);
