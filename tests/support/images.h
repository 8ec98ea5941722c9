// Builders of small image files in memory: DDS images (any level count, plain or cube) and bitmaps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A DDS image: the 128-byte header, then for each face (six for a cube) every level's bytes as given
// by levelBytes (the caller lays the data out, face by face, level by level).
// format: "A8R8G8B8", "X8R8G8B8", "R5G6B5", "DXT1", "DXT3" or "DXT5".
std::string BuildDds(uint32_t width, uint32_t height, uint32_t levels, const std::string& format, bool cube,
                     const std::string& levelBytes);

// A bitmap of 24 or 32 bits: pixels are 0x00RRGGBB, rows given top first, stored bottom-up.
std::string BuildBmp(int width, int height, int bits, const uint32_t* pixels);

// A bitmap of any layout the readers meet. Rows are given top first and written bottom-up, or top-down
// when topDown is set (a negative height in the header); each file row is padded to 4 bytes.
struct BitmapSpec {
    int width = 1;
    int height = 1;
    int bits = 24;                  // 4 and 8 index the palette; 24 and 32 take 0xAARRGGBB pixels; any
                                    // other count is written as given (rows of width x bits / 8 bytes)
    std::vector<uint32_t> pixels;   // width x height values, top row first
    std::vector<uint32_t> palette;  // 0x00RRGGBB entries; their count is written as the colours used
    bool topDown = false;
    // 32-bit only: a version-5 header (124 bytes) with bitfield masks red 0xFF0000, green 0xFF00, blue
    // 0xFF and alpha 0xFF000000, as common image tools write them.
    bool version5Alpha = false;
};
std::string BuildBitmap(const BitmapSpec& spec);

// One DXT1 block of two 5:6:5 end colours (colour0 above colour1: four-colour mode) and the 2-bit
// index of each of the 16 texels, row by row.
std::string BuildDxt1Block(uint16_t colour0, uint16_t colour1, const int indices[16]);

// The DXT1 blocks of a picture (width and height multiples of 4; pixels 0x00RRGGBB, rows from the top): each
// block's end colours are its brightest and darkest texels, each texel the nearest of the four colours
// between them. A picture of two colours and blends of them (text drawn on a plain ground) keeps its two
// colours exactly and its blends to a third.
std::string BuildDxt1(int width, int height, const std::vector<uint32_t>& pixels);
// The next mip level of 32-bit pixels (each channel the average of a 2 x 2 square; a side of 1 stays 1):
// a file that carries its levels is loaded by copying them, where a chain the loader must make itself is
// decoded, filtered and encoded level by level.
std::vector<uint32_t> HalveArgb(int width, int height, const std::vector<uint32_t>& pixels);
