/*
 * Builds font images and their texture pages as byte strings in memory. Both font builders place
 * glyph cells on a page, collect glyph rectangles and code-to-index pairs side by side, and pass
 * them to BuildFnt, while the page's pixels go to BuildDds. BuildSolidFont works from a fixed
 * grid. BuildCellFont tries several page widths with LayOut, keeps the best one and then copies
 * each cell's coverage to its place.
 */
#include "support/font_file.h"

#include <algorithm>
#include <cstring>

#include "support/images.h"

std::string BuildFnt(int height, int baseline, int gap, const std::vector<FntGlyph>& glyphs,
                     const std::vector<std::pair<int, int>>& map) {
    // Starting from zeros leaves header bytes without a field, and the last two bytes of each
    // 20-byte glyph, at 0.
    std::string out(FNT_GLYPHS + FNT_GLYPH_SIZE * glyphs.size(), '\0');
    auto put = [&](size_t offset, const void* value, size_t size) { memcpy(&out[offset], value, size); };
    const float normHeight = height / 480.0f, normBaseline = baseline / 480.0f;
    const int16_t h = int16_t(height), b = int16_t(baseline), g = int16_t(gap);
    const int32_t count = int32_t(glyphs.size());
    put(FNT_NORM_HEIGHT, &normHeight, 4);
    put(FNT_HEIGHT, &h, 2);
    out[FNT_VERSION] = 1;
    put(FNT_NORM_BASELINE, &normBaseline, 4);
    put(FNT_BASELINE, &b, 2);
    put(FNT_GAP, &g, 2);
    put(FNT_GLYPH_COUNT, &count, 4);
    // 255 means "no glyph", so the fill has to come before the pairs. Codes must be 0 to 255, or
    // the write leaves the map; a code given twice keeps its last index.
    memset(&out[FNT_MAP], 255, 256);
    for (const auto& entry : map) out[FNT_MAP + entry.first] = char(entry.second);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const size_t at = FNT_GLYPHS + FNT_GLYPH_SIZE * i;
        // The divisor is 256 whatever the page's real size: an edge at pixel 384 is stored as 1.5.
        const float rect[4] = {glyphs[i].x0 / 256.0f, glyphs[i].y0 / 256.0f, glyphs[i].x1 / 256.0f,
                               glyphs[i].y1 / 256.0f};
        put(at, rect, 16);
        out[at + 16] = char(glyphs[i].width);
        out[at + 17] = char(glyphs[i].height);
    }
    return out;
}

SolidFont BuildSolidFont(int height) {
    SolidFont font;
    // Glyph sizes are stored in one byte, hence the limit of 255. Everything below uses the
    // clamped height, not the argument.
    font.height = height < 1 ? 1 : (height > 255 ? 255 : height);
    font.cellWidth = font.height / 2 > 0 ? font.height / 2 : 1;
    font.baseline = font.height * 3 / 4;
    // Sixteen cells a row on a white page of power-of-two size: every glyph samples white.
    int pageWidth = 1, pageHeight = 1;
    while (pageWidth < 16 * font.cellWidth) pageWidth *= 2;
    while (pageHeight < 6 * font.height) pageHeight *= 2;
    std::vector<FntGlyph> glyphs;
    std::vector<std::pair<int, int>> map;
    for (int c = 32; c <= 126; ++c) {
        // At height 24 cells are 12 wide, so 'A' (65) has index 33 and lies at x = 12, y = 48. The
        // 95 characters fill six rows, 192 x 144 pixels, on a 256 x 256 page.
        const int index = c - 32, x = (index % 16) * font.cellWidth, y = (index / 16) * font.height;
        glyphs.push_back({x, y, x + font.cellWidth, y + font.height, font.cellWidth, font.height});
        map.push_back({c, index});
    }
    font.fnt = BuildFnt(font.height, font.baseline, 0, glyphs, map);
    font.dds = BuildDds(uint32_t(pageWidth), uint32_t(pageHeight), 1, "A8R8G8B8", false,
                        std::string(size_t(pageWidth) * size_t(pageHeight) * 4, '\xFF'));
    return font;
}

namespace {

constexpr int kCellAlign = 8;  // cells start on multiples of this, with as many clear pixels between them

int AlignUp(int value) { return (value + kCellAlign - 1) / kCellAlign * kCellAlign; }

// Where each cell lies on a page pageWidth wide, in rows from the top; the height the rows take.
int LayOut(const std::vector<FontCell>& cells, int pageWidth, std::vector<std::pair<int, int>>* at) {
    at->clear();
    int x = 0, y = 0, rowHeight = 0;
    for (const FontCell& cell : cells) {
        // The x > 0 test keeps a cell wider than the page from wrapping off an empty row. The gap
        // after a cell is not counted, so a row's last cell may touch the page's edge.
        if (x > 0 && x + cell.width > pageWidth) {
            x = 0;
            y += AlignUp(rowHeight + kCellAlign);
            rowHeight = 0;
        }
        at->push_back({x, y});
        // A cell 8 wide moves x on by 16, leaving exactly 8 clear pixels; one 10 wide moves it by
        // 24, leaving 14.
        x += AlignUp(cell.width + kCellAlign);
        rowHeight = std::max(rowHeight, cell.height);
    }
    return y + rowHeight;
}

// Zero gives 1, so cells without any height still get a page one pixel high.
int PowerOfTwoAtLeast(int value) {
    int power = 1;
    while (power < value) power *= 2;
    return power;
}

}  // namespace

CellFont BuildCellFont(int height, int baseline, int gap, const std::vector<FontCell>& cells, bool mipLevels) {
    // Index 255 stands for "no glyph" in the map, which leaves 0 to 254 for cells.
    if (cells.empty() || cells.size() > 255) return {};
    int widest = 0;
    for (const FontCell& cell : cells) {
        // The coverage must match the cell's size exactly, because the copy below indexes it by
        // row and column without further checks.
        if (cell.code < 0 || cell.code > 255 || cell.width < 0 || cell.width > 255 || cell.height < 0 ||
            cell.height > 255 || cell.coverage.size() != size_t(cell.width) * size_t(cell.height))
            return {};
        widest = std::max(widest, cell.width);
    }
    // The page of least area that holds the rows (the squarer one of two alike).
    int pageWidth = 0, pageHeight = 0;
    std::vector<std::pair<int, int>> at;
    // The widest cell is at most 255, so the first width is at most 256 and at least one page is
    // always tried. Of 128 x 512 and 256 x 256, equal in area, the second wins because its longer
    // side is shorter.
    for (int width = PowerOfTwoAtLeast(std::max(widest, 1)); width <= 4096; width *= 2) {
        const int pageRows = PowerOfTwoAtLeast(LayOut(cells, width, &at));
        const auto area = int64_t(width) * pageRows, best = int64_t(pageWidth) * pageHeight;
        if (pageWidth == 0 || area < best || (area == best && std::max(width, pageRows) < std::max(pageWidth, pageHeight))) {
            pageWidth = width;
            pageHeight = pageRows;
        }
    }
    // After the search, at holds the positions for the last width tried, so the chosen width is
    // laid out again.
    LayOut(cells, pageWidth, &at);
    // White everywhere, the coverage as alpha (A8R8G8B8 lies in memory as blue, green, red, alpha).
    std::string pixels(size_t(pageWidth) * size_t(pageHeight) * 4, '\xFF');
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;
    std::vector<FntGlyph> glyphs;
    std::vector<std::pair<int, int>> map;
    for (size_t i = 0; i < cells.size(); ++i) {
        const FontCell& cell = cells[i];
        const int x = at[i].first, y = at[i].second;
        for (int row = 0; row < cell.height; ++row)
            for (int column = 0; column < cell.width; ++column)
                pixels[(size_t(y + row) * size_t(pageWidth) + size_t(x + column)) * 4 + 3] =
                    char(cell.coverage[size_t(row) * size_t(cell.width) + size_t(column)]);
        glyphs.push_back({x, y, x + cell.width, y + cell.height, cell.width, cell.height});
        map.push_back({cell.code, int(i)});
    }
    CellFont font;
    font.fnt = BuildFnt(height, baseline, gap, glyphs, map);
    uint32_t levels = 1;
    if (mipLevels) {
        std::vector<uint32_t> level(size_t(pageWidth) * size_t(pageHeight));
        memcpy(level.data(), pixels.data(), pixels.size());
        // Each pass halves the previous level, so w and h change only after HalveArgb has used
        // them. A side that reaches 1 stays there until the other does: 256 x 64 ends with 9
        // levels.
        for (int w = pageWidth, h = pageHeight; w > 1 || h > 1; ++levels) {
            level = HalveArgb(w, h, level);
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            pixels.append(reinterpret_cast<const char*>(level.data()), level.size() * 4);
        }
    }
    font.dds = BuildDds(uint32_t(pageWidth), uint32_t(pageHeight), levels, "A8R8G8B8", false, pixels);
    return font;
}
