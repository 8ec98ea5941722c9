/*
 * Writes an uncompressed YUV4MPEG2 movie as a string: one text header, then for each frame a
 * marker line and full-size Y, Cb and Cr planes. Each pixel's colour comes from the movie's
 * callback, or is black without one, and is converted on the way.
 */
#include "support/y4m_movie.h"

#include <cstdio>

namespace {

// Studio-range BT.601 (what a stream without a range tag means) from 8-bit RGB, rounded.
uint8_t ToByte(int scaled) { return uint8_t((scaled + 128) >> 8); }

// White gives y = (4096 + 220 * 255 + 128) >> 8 = 235 and both chromas 128, since each chroma's
// weights sum to zero.
void ToYuv(uint32_t rgb, uint8_t* y, uint8_t* cb, uint8_t* cr) {
    const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    *y = ToByte(16 * 256 + 66 * r + 129 * g + 25 * b);
    *cb = ToByte(128 * 256 - 38 * r - 74 * g + 112 * b);
    *cr = ToByte(128 * 256 + 112 * r - 94 * g - 18 * b);
}

}  // namespace

std::string Y4mMovieWrite(const Y4mMovie& movie) {
    if (movie.width < 1 || movie.height < 1 || movie.frames < 1 || movie.rate < 1) return "";
    char header[96];
    std::snprintf(header, sizeof header, "YUV4MPEG2 W%d H%d F%d:1 Ip A1:1 C444\n", movie.width,
                  movie.height, movie.rate);
    const size_t plane = size_t(movie.width) * size_t(movie.height);
    std::string bytes = header;
    bytes.reserve(bytes.size() + size_t(movie.frames) * (6 + 3 * plane));
    // One buffer serves every frame; each pixel is rewritten, so nothing carries over.
    std::string planes(3 * plane, '\0');
    for (int frame = 0; frame < movie.frames; ++frame) {
        for (int y = 0; y < movie.height; ++y)
            for (int x = 0; x < movie.width; ++x) {
                const size_t at = size_t(y) * size_t(movie.width) + size_t(x);
                uint8_t luma, cb, cr;
                ToYuv(movie.pixel ? movie.pixel(frame, x, y) : 0u, &luma, &cb, &cr);
                planes[at] = char(luma);
                planes[plane + at] = char(cb);
                planes[2 * plane + at] = char(cr);
            }
        bytes += "FRAME\n";
        bytes += planes;
    }
    return bytes;
}
