// Builds ".fnt" font images for the font tests, benchmarks, fuzz seeds and the sample world: the 288-byte
// header (height, base line, gap, glyph count, character map) and 20-byte glyphs (page rectangle in
// pixels / 256, size), and the ".dds" pages they print from.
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

// The ".fnt" header's fields the writers fill, by byte offset.
enum FntField {
    FNT_NORM_HEIGHT = 8,
    FNT_HEIGHT = 12,
    FNT_VERSION = 14,
    FNT_NORM_BASELINE = 16,
    FNT_BASELINE = 20,
    FNT_GAP = 22,
    FNT_GLYPH_COUNT = 28,
    FNT_MAP = 32,
    FNT_GLYPHS = 288,
    FNT_GLYPH_SIZE = 20,
};

// A font whose characters 32 to 126 are each a solid white cell height pixels high and height / 2 wide
// (at least 1), with no gap and the base line at three quarters of the height: the ".fnt" image and its
// ".dds" page (A8R8G8B8, all white). The editors' and the start-up screens' font "stuff\tamo_font_06".
struct SolidFont {
    std::string fnt;
    std::string dds;
    int height;
    int cellWidth;
    int baseline;
};
SolidFont BuildSolidFont(int height);


// A glyph's picture for a font page: its character code, its cell (width x height pixels; the pen moves on
// by the width, and the cell's top sits at the pen) and its coverage, width x height bytes from 0 (clear) to
// 255 (covered), rows from the top.
struct FontCell {
    int code;
    int width, height;
    std::vector<uint8_t> coverage;
};

// A font of the cells: the ".fnt" image (height, base line and gap as given; each code maps to its cell)
// and its ".dds" page (A8R8G8B8, white, each cell's coverage its alpha). The cells lie in rows on a
// power-of-two page, each at a multiple of 8 pixels with at least 8 clear pixels to the next, so that the
// mip levels the device makes of the page keep neighbours apart while text is drawn at down to a quarter of
// its size. At most 255 cells of at most 255 pixels each way, codes 0 to 255; more is a programming error
// the builder refuses with an empty result.
struct CellFont {
    std::string fnt;
    std::string dds;
};
// With mipLevels the page carries its whole mip chain, which the loader then copies instead of making.
CellFont BuildCellFont(int height, int baseline, int gap, const std::vector<FontCell>& cells, bool mipLevels = false);
