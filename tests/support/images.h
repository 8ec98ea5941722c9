// Builders of small image files in memory: DDS images (any level count, plain or cube) and bitmaps.
#pragma once

#include <cstdint>
#include <string>

// A DDS image: the 128-byte header, then for each face (six for a cube) every level's bytes as given
// by levelBytes (the caller lays the data out, face by face, level by level).
// format: "A8R8G8B8", "X8R8G8B8", "R5G6B5", "DXT1", "DXT3" or "DXT5".
std::string BuildDds(uint32_t width, uint32_t height, uint32_t levels, const std::string& format, bool cube,
                     const std::string& levelBytes);

// A bitmap of 24 or 32 bits: pixels are 0x00RRGGBB, rows given top first, stored bottom-up.
std::string BuildBmp(int width, int height, int bits, const uint32_t* pixels);
