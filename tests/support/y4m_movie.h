// Writes a movie as an uncompressed YUV4MPEG2 stream in memory: a text header, then each frame as "FRAME"
// and its full-resolution Y, Cb and Cr planes (4:4:4). The movie player's FFmpeg back end reads it by its
// header whatever the file is called, so the sample world carries a movie without an encoder.
#pragma once

#include <cstdint>
#include <string>

// The colour of pixel (x, y) of frame (from 0) as 0x00RRGGBB.
typedef uint32_t (*Y4mPixel)(int frame, int x, int y);

struct Y4mMovie {
    int width = 64;  // even sizes only: the header takes any, players prefer them
    int height = 36;
    int frames = 25;
    int rate = 25;  // frames per second
    Y4mPixel pixel = nullptr;  // null: black
};

// The movie's bytes; "" when a size, frame count or rate is not positive.
std::string Y4mMovieWrite(const Y4mMovie& movie);
