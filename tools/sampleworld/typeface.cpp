#include "sampleworld/typeface.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/glyphs.h"

const char* const SampleTypefaceFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

namespace {

// A rendered glyph: its coverage bitmap stands left pixels right of the pen and reaches top pixels above
// the base line; the pen then moves on by advance.
struct Glyph {
    int left = 0, top = 0, width = 0, height = 0, advance = 0;
    std::vector<uint8_t> coverage;
};

// The face, opened once for the process; null when the file or FreeType failed (said once).
FT_Face Face() {
    static FT_Library library = nullptr;
    static FT_Face face = nullptr;
    static bool tried = false;
    if (tried) return face;
    tried = true;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, SampleTypefaceFile, 0, &face) != 0) {
        face = nullptr;
        std::fprintf(stderr,
                     "sampleworld: cannot open the typeface %s (tools/setup.sh installs fonts-dejavu-core); the "
                     "built-in glyphs serve\n",
                     SampleTypefaceFile);
    }
    return face;
}

// The built-in glyphs: 5 x 7 rows in a cell 6 wide and 8 high at size 8, scaled to the size by nearest
// sampling; the seventh row sits on the base line.
Glyph BuiltinGlyph(uint32_t code, int size) {
    Glyph glyph;
    glyph.advance = std::max(1, (6 * size + 4) / 8);
    const uint8_t* rows = PlatGlyphBuiltinRows(code);
    if (!rows) return glyph;
    glyph.width = std::max(1, (5 * size + 4) / 8);
    glyph.height = glyph.top = std::max(1, (7 * size + 4) / 8);
    glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.height));
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            glyph.coverage[size_t(y * glyph.width + x)] = rows[y * 7 / glyph.height] & (0x10 >> (x * 5 / glyph.width)) ? 255 : 0;
    return glyph;
}

// The glyph of a character at a size (pixels to the em); a character the face lacks is blank.
Glyph Render(uint32_t code, int size) {
    FT_Face face = Face();
    if (!face) return BuiltinGlyph(code, size);
    Glyph glyph;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0 || FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
        return glyph;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.advance = int((slot->advance.x + 32) >> 6);
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = int(bitmap.width);
    glyph.height = int(bitmap.rows);
    glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.height));
    for (int y = 0; y < glyph.height; ++y)
        std::copy_n(bitmap.buffer + ptrdiff_t(y) * bitmap.pitch, glyph.width, glyph.coverage.begin() + y * glyph.width);
    return glyph;
}

// The size whose printable characters fit a cell height pixels high, and where the base line lies in it
// (the room to spare shared above and below).
struct Fit {
    int size, baseline;
};
Fit FitHeight(int height) {
    static std::map<int, Fit> known;
    if (auto found = known.find(height); found != known.end()) return found->second;
    Fit fit{1, height};
    for (int size = height; size >= 1; --size) {
        int above = 0, below = 0;
        for (uint32_t code = 33; code <= 126; ++code) {
            const Glyph glyph = Render(code, size);
            if (glyph.height == 0) continue;
            above = std::max(above, glyph.top);
            below = std::max(below, glyph.height - glyph.top);
        }
        if (above + below <= height) {
            fit = {size, above + (height - above - below) / 2};
            break;
        }
    }
    known[height] = fit;
    return fit;
}

// Copies the glyph's coverage into a picture with its pen at (x, y on the base line), keeping the larger
// coverage where glyphs meet, clipped to the picture.
void Stamp(const Glyph& glyph, int x, int y, std::vector<uint8_t>* picture, int width, int height) {
    for (int row = 0; row < glyph.height; ++row) {
        const int py = y - glyph.top + row;
        if (py < 0 || py >= height) continue;
        for (int column = 0; column < glyph.width; ++column) {
            const int px = x + glyph.left + column;
            if (px < 0 || px >= width) continue;
            uint8_t& to = (*picture)[size_t(py) * size_t(width) + size_t(px)];
            to = std::max(to, glyph.coverage[size_t(row) * size_t(glyph.width) + size_t(column)]);
        }
    }
}

// The code points of UTF-8 text; a malformed byte stands for itself.
std::vector<uint32_t> CodePoints(const std::string& text) {
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        uint32_t code = extra ? lead & (0x3F >> extra) : lead;
        bool good = i + size_t(extra) < text.size();
        for (int k = 1; good && k <= extra; ++k) {
            const uint8_t next = uint8_t(text[i + size_t(k)]);
            good = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        codes.push_back(good ? code : lead);
        i += good ? size_t(extra) + 1 : 1;
    }
    return codes;
}

}  // namespace

std::vector<FontCell> SampleTypefaceCells(int height, int* baseline) {
    const Fit fit = FitHeight(height);
    *baseline = fit.baseline;
    std::vector<FontCell> cells;
    for (int code = 32; code <= 126; ++code) {
        Glyph glyph = Render(uint32_t(code), fit.size);
        // A glyph that starts left of the pen is moved right onto the cell; the cell holds the whole glyph.
        glyph.left = std::max(glyph.left, 0);
        FontCell cell{code, std::min(255, std::max(glyph.advance, glyph.left + glyph.width)), height, {}};
        cell.coverage.assign(size_t(cell.width) * size_t(cell.height), 0);
        Stamp(glyph, 0, fit.baseline, &cell.coverage, cell.width, cell.height);
        cells.push_back(std::move(cell));
    }
    return cells;
}

std::vector<uint8_t> SampleTypefaceText(const std::vector<SampleTextLine>& lines, int width, int height) {
    std::vector<uint8_t> picture(size_t(width) * size_t(height), 0);
    int block = 0;
    for (size_t i = 0; i < lines.size(); ++i) block += lines[i].height + (i > 0 ? lines[i].height / 4 : 0);
    int top = (height - block) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        const SampleTextLine& line = lines[i];
        if (i > 0) top += line.height / 4;
        const Fit fit = FitHeight(line.height);
        std::vector<Glyph> glyphs;
        int lineWidth = 0;
        for (uint32_t code : CodePoints(line.text)) {
            glyphs.push_back(Render(code, fit.size));
            lineWidth += glyphs.back().advance;
        }
        int pen = (width - lineWidth) / 2;
        for (const Glyph& glyph : glyphs) {
            Stamp(glyph, pen, top + fit.baseline, &picture, width, height);
            pen += glyph.advance;
        }
        top += line.height;
    }
    return picture;
}
