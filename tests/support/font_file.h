// Builds ".fnt" font images for the font tests, benchmarks and fuzz seeds: the 288-byte header (height,
// base line, gap, glyph count, character map) and 20-byte glyphs (page rectangle in pixels / 256, size).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FntGlyph {
    int x0, y0, x1, y1;  // page pixels
    int width, height;
};

// map: pairs of (character code, glyph index); every other code maps to 255.
std::string BuildFnt(int height, int baseline, int gap, const std::vector<FntGlyph>& glyphs,
                     const std::vector<std::pair<int, int>>& map);
