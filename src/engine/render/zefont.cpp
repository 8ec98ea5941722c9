// Bitmap fonts: loading, the description text, the palette and printing at the pen.
#include "engine/render/zefont.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zefpar.h"
#include "engine/core/zemem.h"
#include "engine/core/zestring.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/ze2d.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetex.h"

namespace {

// The screen height at which ZeFontObjectPrint's scale 1 draws the font at its own height.
constexpr float kObjectPrintLines = 480.0f;

// One text waiting for ZeFontPrintQueued. The characters are copied in, so the caller's string may
// go away at once, but the font is held by pointer and must stay loaded until the queue is
// printed.
struct QueuedText {
    // The place in 2D units, as ZeFontPrintfAligned takes it; value below is handed to it as the
    // alignment.
    float x, y;
    int value;
    float penX, penY;
    uint32_t colour;  // component 1 lowest
    ZeFont* font;
    char text[ZE_FONT_QUEUE_TEXT];
};

// The print state, shared by the printing and measuring calls. With no current font they draw
// nothing and return 0.
ZeFont* gFont = nullptr;
// The pen is held in pixels, with y growing downwards.
float gPenX = 0.0f, gPenY = 0.0f;
// Red, green, blue, alpha, with 128 as full strength.
uint8_t gColour[4] = {128, 128, 128, 128};
// Multiplies glyph width, glyph height and the gap alike.
float gScale = 1.0f;
int gUpperCase = 0;
// When nonzero, ZeFontTextWidth counts each digit as wide as '0', so a changing number keeps its
// measured width.
int gFixedDigits = 0;
// Colours packed as in QueuedText, red in the lowest byte; only the first gPaletteCount entries
// count.
uint32_t gPalette[ZE_FONT_PALETTE_SIZE];
int gPaletteCount = 0;
QueuedText gQueue[ZE_FONT_QUEUE_SIZE];
int gQueueCount = 0;

// These four sizes fall back to 1, because the conversions below divide by them.
float VirtualWidth() { return float(Ze2DVirtualWidth ? Ze2DVirtualWidth : 1); }
float VirtualHeight() { return float(Ze2DVirtualHeight ? Ze2DVirtualHeight : 1); }
float ScreenWidth() { return float(ZeScreenWidth > 0 ? ZeScreenWidth : 1); }
float ScreenHeight() { return float(ZeScreenHeight > 0 ? ZeScreenHeight : 1); }
// 2D units (sixteenths of the virtual screen) and pixels.
float UnitsToPixelsX(float units) { return units * 0.0625f * ScreenWidth() / VirtualWidth(); }
// Sixteen units make one virtual line: with 480 virtual lines on a 960-line screen, 160 units are
// 10 virtual lines and so 20 pixels.
float UnitsToPixelsY(float units) { return units * 0.0625f * ScreenHeight() / VirtualHeight(); }
// The inverse of UnitsToPixelsX: 20 pixels on a 1280-pixel screen with a virtual width of 640 give
// 20 * 16 * 640 / 1280 = 160 units.
float PixelsToUnitsX(float pixels) { return pixels * 16.0f * VirtualWidth() / ScreenWidth(); }
float PixelsToUnitsY(float pixels) { return pixels * 16.0f * VirtualHeight() / ScreenHeight(); }

// A map entry of 255 marks a character without a glyph. It fails the count test as long as the
// font holds at most 255 glyphs, so callers must expect null.
const ZeFontGlyph* GlyphOf(const ZeFont* font, unsigned char c) {
    int index = font->map[c];
    return index < font->glyphCount ? &font->glyphs()[index] : nullptr;
}

// Pixels the character moves the pen by at the current scale.
float Advance(const ZeFont* font, const ZeFontGlyph* glyph) { return (glyph->width + font->gap) * gScale; }

// One quad for the glyph at the pen; returns its advance.
// The current font's page in pixels (256 × 256 when it has none), looked up once a print.
struct PageSize {
    float width, height;
};
// Needs a current font; the callers of PrintText test for one first.
PageSize CurrentPage() {
    ZeMtl* material = gFont->material.get();
    const int tid = material ? material->tid : 0;
    const int width = tid > 0 ? ZeTexGetWidth(tid) : 0, height = tid > 0 ? ZeTexGetHeight(tid) : 0;
    return {float(width > 0 ? width : 256), float(height > 0 ? height : 256)};
}

// Leaves the pen where it is: PrintText adds the returned advance. A character without a glyph
// draws nothing and advances by 0.
float DrawGlyph(unsigned char c, const PageSize& page) {
    const ZeFontGlyph* glyph = GlyphOf(gFont, c);
    if (!glyph) return 0.0f;
    ZeMtl* material = gFont->material.get();
    const float pageWidth = page.width, pageHeight = page.height;
    // Glyph corners are stored as texels / 256 whatever the page size, so they are rescaled here.
    // Texel 64 is stored as 0.25 and becomes 64 / 512 = 0.125 on a page 512 wide.
    const float u0 = glyph->u0 * 256.0f / pageWidth, v0 = glyph->v0 * 256.0f / pageHeight;
    const float u1 = glyph->u1 * 256.0f / pageWidth, v1 = glyph->v1 * 256.0f / pageHeight;
    // The quad covers the glyph alone; the gap between characters appears only in the advance.
    const float x0 = gPenX, y0 = gPenY, x1 = gPenX + glyph->width * gScale, y1 = gPenY + glyph->height * gScale;
    // The components stay on the 0 to 128 scale (128 full): the page material's stage doubles them.
    const uint32_t argb =
        uint32_t(gColour[3]) << 24 | uint32_t(gColour[0]) << 16 | uint32_t(gColour[1]) << 8 | uint32_t(gColour[2]);
    const float z = float(Ze2DDepth);
    // Strip order: top left, top right, bottom left, bottom right, which gives the two triangles
    // passed as the count below.
    const ZeVtx2D quad[4] = {{x0, y0, z, 1.0f, argb, u0, v0},
                             {x1, y0, z, 1.0f, argb, u1, v0},
                             {x0, y1, z, 1.0f, argb, u0, v1},
                             {x1, y1, z, 1.0f, argb, u1, v1}};
    ZeRndr2DAddBatch(material, 2, ZE_2D_TRI_STRIP, quad, 4);
    return Advance(gFont, glyph);
}

uint8_t ClampByte(int value) { return uint8_t(value < 0 ? 0 : (value > 255 ? 255 : value)); }

// A "#" escape at text: an optional "h", an optional "d", then "0x" and 8 hex digits or a decimal number,
// then "#". Returns the characters it covers (0 when it is not one) and sets the colour.
int ColourEscape(const char* text) {
    // The caller has already seen the '#' at text[0]. The closing zero of the text fails every
    // test below, so the scan cannot run past it.
    const char* p = text + 1;
    bool halve = false, twice = false;
    // The letters are taken in this order only: "hd" passes, "dh" does not. With both, halving
    // comes first and drops the low bit, so 129 becomes 64 and then 128.
    if (*p == 'h') halve = true, ++p;
    if (*p == 'd') twice = true, ++p;
    uint32_t value = 0;
    bool palette = false;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        // Exactly 8 digits: a shorter run stops at a non-digit, and a ninth digit fails the '#'
        // test below. The first pair is the highest byte, so 0x80402010 means alpha 128, blue 64,
        // green 32, red 16.
        for (int i = 0; i < 8; ++i, ++p) {
            char c = *p;
            int digit = c >= '0' && c <= '9'     ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
            // Leaving here, before gColour is touched, lets the caller print the '#' as an
            // ordinary character.
            if (digit < 0) return 0;
            value = value << 4 | uint32_t(digit);
        }
    } else {
        bool negative = *p == '-';
        if (negative) ++p;
        if (*p < '0' || *p > '9') return 0;
        int64_t number = 0;
        while (*p >= '0' && *p <= '9') {
            // Stops growing once the number passes 32 bits, so a long run of digits cannot
            // overflow, yet the remaining digits are still consumed.
            if (number < 0x100000000LL) number = number * 10 + (*p - '0');
            ++p;
        }
        if (negative) number = -number;
        // A palette index only when it is one; a negative number selects none.
        if (number >= 0 && number < gPaletteCount) {
            // With 16 palette entries loaded, "#3#" takes entry 3, while "#255#" is no index and
            // becomes the packed colour 0x000000FF: red 255, the rest 0.
            value = gPalette[number];
            palette = true;
        } else {
            // A negative number wraps to 32 bits, so -1 gives 0xFFFFFFFF, which is 255 in all four
            // components.
            value = uint32_t(number);
        }
    }
    (void)palette;
    // The colour is written only after the closing '#' is found, so a rejected escape changes
    // nothing.
    if (*p != '#') return 0;
    // Halving and doubling apply to alpha as well as to the colours. A component of 200 doubled is
    // 400 and is held at 255.
    for (int i = 0; i < 4; ++i) {
        int component = int((value >> (8 * i)) & 0xFF);
        if (halve) component /= 2;
        if (twice) component *= 2;
        gColour[i] = ClampByte(component);
    }
    // Counts both '#' characters: "#0x80402010#" returns 12.
    return int(p - text) + 1;
}

// Only the letters a to z change; accented characters pass through as they are.
unsigned char Shown(unsigned char c) { return gUpperCase && c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Lets a font without lower-case glyphs print such text with its capitals. A letter that has its
// own glyph keeps it, and one whose capital is missing too stays at 255.
void FixLowerCase(ZeFont* font) {
    for (int c = 'a'; c <= 'z'; ++c)
        if (font->map[c] == 255) font->map[c] = font->map[c - 'a' + 'A'];
}

// Makes the material that glyph quads are drawn with. On null the texture still belongs to the
// caller, who must release it.
ZeMtl* PageMaterial(int tid) {
    ZeMtl* material = ZeMtlNew(1);
    if (!material) return nullptr;
    material->diffuse[0] = material->diffuse[1] = material->diffuse[2] = 1.0f;
    material->alpha = 1.0f;
    material->attrib.setAlpha(1);
    material->attrib.setCull(2);
    material->attrib.setZmode(3);
    ZeMtlAttrib::SetField(material->attrib.word1, 18, 1, 1);
    material->tid = int16_t(tid);
    ZeMtlRefresh(material);
    return material;
}

// Loads "%s.fnt" at start (capacity bytes), checks it and gives it a page. Returns the image size, 0 on
// failure (reported by the caller).
int LoadImageAndPage(const char* name, uint8_t* start, int64_t capacity, bool roomForTwice) {
    // A buffer no larger than the header could hold no glyph, so it is refused before any file is
    // read.
    if (capacity <= ZE_FONT_HEADER_SIZE) return 0;
    char file[ZE_FILE_PATH_MAX];
    snprintf(file, sizeof file, "%s.fnt", name);
    // The loader takes an int, so a larger capacity is cut to the largest int.
    int size = ZeFileLoadBuffer(file, start, int(capacity > 0x7FFFFFFF ? 0x7FFFFFFF : capacity));
    if (size <= 0) return 0;
    // ZeFontLoad moves its cursor by twice the image size, so both halves must fit: a 1000-byte
    // font needs 2000 bytes.
    if (roomForTwice && 2 * int64_t(size) > capacity) return 0;
    // Must come before the bytes are used as a ZeFont, since the glyph count and the map come
    // straight from the file.
    if (!ZeFontCheckImage(start, size, file)) return 0;
    ZeFont* font = reinterpret_cast<ZeFont*>(start);
    // Replaces whatever the file held. An image in a caller's buffer must not reach ZE_FREE, and
    // ZeFontFree skips fonts with this flag at 0.
    font->allocated = 0;
    snprintf(file, sizeof file, "%s.dds", name);
    int tid = ZeTexLoadDDS(file);
    if (tid <= 0) return 0;
    ZeMtl* material = PageMaterial(tid);
    // No material owns the texture yet, so it has to be released here.
    if (!material) {
        ZeTexRelease(tid);
        return 0;
    }
    // Also overwrites the pointer bytes that came with the file, which mean nothing in this run.
    font->material = material;
    FixLowerCase(font);
    return size;
}

// A bounded reader of the description text.
struct DescReader {
    // The text has no closing zero, so each read is held to end. The position moves only when a
    // read succeeds.
    const char* p;
    const char* end;
    // Matches byte for byte, blanks included; a carriage return before a new line makes the
    // description malformed.
    bool Literal(const char* text) {
        size_t n = strlen(text);
        if (size_t(end - p) < n || memcmp(p, text, n) != 0) return false;
        p += n;
        return true;
    }
    // Copies the run of digits and minus signs into a buffer, because strtol needs a closing zero
    // that the text does not have.
    bool Int(int* out) {
        char buffer[24];
        size_t n = 0;
        while (p + n < end && n < sizeof buffer - 1 && (p[n] == '-' || (p[n] >= '0' && p[n] <= '9'))) ++n;
        if (n == 0) return false;
        memcpy(buffer, p, n);
        buffer[n] = 0;
        char* stop = nullptr;
        long value = strtol(buffer, &stop, 10);
        // The range is symmetrical, so the lowest 32-bit value, -2147483648, is refused too.
        if (stop == buffer || value < -0x7FFFFFFFL || value > 0x7FFFFFFFL) return false;
        *out = int(value);
        // Moves by what strtol used, not by the length of the run: of "12-5" only "12" is
        // consumed.
        p += stop - buffer;
        return true;
    }
    // The accepted letters cover exponents and the inf and nan spellings that printf can write.
    // strchr also finds the closing zero of its own list, hence the separate test for a zero byte.
    bool Float(float* out) {
        char buffer[48];
        size_t n = 0;
        while (p + n < end && n < sizeof buffer - 1 && strchr("+-.0123456789eEinfINFaA", p[n]) && p[n]) ++n;
        if (n == 0) return false;
        memcpy(buffer, p, n);
        buffer[n] = 0;
        char* stop = nullptr;
        *out = strtof(buffer, &stop);
        if (stop == buffer) return false;
        p += stop - buffer;
        return true;
    }
    // Takes one byte of whatever value. It reads the character printed between the brackets of an
    // "Ascii" line, which may itself be a bracket, a new line or a zero.
    bool Any() {
        if (p >= end) return false;
        ++p;
        return true;
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Loading and saving.

int ZeFontCheckImage(const void* image, int size, const char* name) {
    if (!name) name = "font";
    // The header must be present in full before glyphCount can be read from it.
    if (!image || size < ZE_FONT_HEADER_SIZE) {
        ZE_ERROR("Font %s: %d bytes is less than the %d-byte header", name, size, ZE_FONT_HEADER_SIZE);
        return 0;
    }
    const ZeFont* font = static_cast<const ZeFont*>(image);
    // Worked out in 64 bits, since a damaged count is multiplied here before its range is tested.
    const int64_t need = ZE_FONT_HEADER_SIZE + int64_t(font->glyphCount) * int64_t(sizeof(ZeFontGlyph));
    // Spare bytes after the glyphs are accepted; only too few are an error.
    if (font->glyphCount < 0 || font->glyphCount > ZE_FONT_MAX_GLYPHS || need > size) {
        ZE_ERROR("Font %s: %d glyphs do not fit its %d bytes (at most %d)", name, font->glyphCount, size,
                 ZE_FONT_MAX_GLYPHS);
        return 0;
    }
    // Each map entry must be 255, for no glyph, or an index below the count.
    for (int c = 0; c < 256; ++c) {
        if (font->map[c] != 255 && font->map[c] >= font->glyphCount) {
            ZE_ERROR("Font %s: character %d names glyph %d of %d", name, c, font->map[c], font->glyphCount);
            return 0;
        }
    }
    return 1;
}

// Loads into the caller's buffer and moves the cursor past the space used. On failure the cursor
// is put back, so the same space can serve the next load.
ZeFont* ZeFontLoad(const char* name, uint8_t** cursor, uint8_t* end) {
    if (!name || !cursor || !*cursor || !end) return nullptr;
    uint8_t* const entry = *cursor;
    // Rounds up to a multiple of 16: 0x1003 becomes 0x1010, while 0x1010 stays as it is.
    uint8_t* start = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(entry) + 15) & ~uintptr_t(15));
    // Rounding up may carry start to the end or beyond, which would leave no capacity.
    int size = start < end ? LoadImageAndPage(name, start, end - start, true) : 0;
    if (size <= 0) {
        ZE_TRACE("unable to create font %s", name);
        *cursor = entry;
        return nullptr;
    }
    *cursor = start + 2 * size;
    // The font lives in the caller's buffer with allocated at 0, so ZeFontFree leaves it alone.
    return reinterpret_cast<ZeFont*>(start);
}

// Loads into a heap block of its own. The outputs are cleared first, so they are null on every
// failure.
int ZeFontLoad(const char* name, ZeFont** font, ZeMtl** page) {
    if (font) *font = nullptr;
    if (page) *page = nullptr;
    if (!name) return 0;
    char file[ZE_FILE_PATH_MAX];
    snprintf(file, sizeof file, "%s.fnt", name);
    // Opened only to learn the size; LoadImageAndPage then reads the file again by name.
    ZeFileHandle handle = ZeFileOpen(file, ZE_FILE_READ);
    int size = handle ? ZeFileSize(handle) : 0;
    if (handle) ZeFileClose(handle);
    uint8_t* image = size > 0 ? static_cast<uint8_t*>(ZE_ALLOC(size)) : nullptr;
    if (!image || LoadImageAndPage(name, image, size, false) <= 0) {
        ZE_TRACE("unable to create font %s", name);
        if (image) ZE_FREE(image);
        return 0;
    }
    ZeFont* made = reinterpret_cast<ZeFont*>(image);
    // Set after loading, because LoadImageAndPage clears it. From here ZeFontFree owns the block.
    made->allocated = 1;
    if (font) *font = made;
    // The page stays the font's: ZeFontFree deletes it along with the font, so the caller must not
    // delete it.
    if (page) *page = made->material.get();
    return 1;
}

// Loads the glyphs without a page texture, which is enough for measuring with ZeFontTextWidth.
ZeFont* ZeFontLoadFile(const char* name) {
    if (!name) return nullptr;
    char file[ZE_FILE_PATH_MAX];
    snprintf(file, sizeof file, "%s.fnt", name);
    ZeFileHandle handle = ZeFileOpen(file, ZE_FILE_READ);
    if (!handle) return nullptr;
    int size = ZeFileSize(handle);
    uint8_t* image = size > 0 ? static_cast<uint8_t*>(ZE_ALLOC(size)) : nullptr;
    // The order matters: a short read ends the test before the check can look at bytes that were
    // not filled.
    bool good = image && ZeFileRead(handle, image, size) == size && ZeFontCheckImage(image, size, file);
    ZeFileClose(handle);
    if (!good) {
        if (image) ZE_FREE(image);
        return nullptr;
    }
    ZeFont* font = reinterpret_cast<ZeFont*>(image);
    // The file's own values of these two fields are dropped: the block is on the heap and there is
    // no page.
    font->allocated = 1;
    font->material = nullptr;
    FixLowerCase(font);
    return font;
}

// Works on a copy, so the caller keeps both input buffers. A page image is required: without one
// the copy is freed and null is returned.
ZeFont* ZeFontFromMemory(const void* data, int size, const void* pageImage, int pageSize) {
    if (!ZeFontCheckImage(data, size, "in memory")) return nullptr;
    uint8_t* image = static_cast<uint8_t*>(ZE_ALLOC(size));
    if (!image) return nullptr;
    memcpy(image, data, size_t(size));
    ZeFont* font = reinterpret_cast<ZeFont*>(image);
    font->allocated = 1;
    font->material = nullptr;
    int tid = pageImage && pageSize > 0 ? ZeTexLoadDDSMemory(pageImage, pageSize, D3DFMT_A8R8G8B8) : 0;
    ZeMtl* material = tid > 0 ? PageMaterial(tid) : nullptr;
    if (!material) {
        ZE_ERROR("could not create font texture");
        // Reached with a valid id only when the texture was made but its material was not.
        if (tid > 0) ZeTexRelease(tid);
        ZE_FREE(image);
        return nullptr;
    }
    font->material = material;
    FixLowerCase(font);
    return font;
}

namespace {

// The page scan of ZeFontBuild. A column of a cell row is a marker column when its cell-height pixels
// all hold the marker value (the image's first pixel).
struct PageScan {
    // One byte per pixel, with rows exactly width bytes apart.
    const uint8_t* pixels;
    int width, height, cell;
    uint8_t marker;
    // Reads cell rows downwards from y, so y + cell must not exceed height. ZeFontBuild keeps to
    // this by testing each new row of cells.
    bool MarkerColumn(int x, int y) const {
        for (int row = y; row < y + cell; ++row)
            if (pixels[size_t(row) * size_t(width) + size_t(x)] != marker) return false;
        return true;
    }
    // The next column from x that differs from the marker (width when none).
    int NextDiffering(int x, int y) const {
        while (x < width && MarkerColumn(x, y)) ++x;
        return x;
    }
    // The next column from x that matches the marker (width when none).
    int NextMatching(int x, int y) const {
        while (x < width && !MarkerColumn(x, y)) ++x;
        return x;
    }
};

// 300 gives 512 and 256 stays 256. ZeFontBuild limits its input to 4096, so the shift cannot
// overflow.
int PowerOfTwoAtLeast(int value) {
    int size = 1;
    while (size < value) size <<= 1;
    return size;
}

// The page texture: palette colours (the marker transparent) in an A8R8G8B8 texture of power-of-two
// size; its table id, or 0.
int BuildPageTexture(const ZeTexDesc* image, uint8_t marker) {
    // The page grows only to the right and downwards, so each texel keeps its place and the glyph
    // corners found by the scan still hold.
    const int width = PowerOfTwoAtLeast(image->width), height = PowerOfTwoAtLeast(image->height);
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(
            d3dCreateTexture(UINT(width), UINT(height), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)) ||
        !texture)
        return 0;
    D3DLOCKED_RECT locked;
    if (FAILED(ZedxFw_LockTexture(texture, 0, &locked, nullptr, 0))) {
        // Nothing else holds the texture yet, so a failed lock has to release it.
        texture->Release();
        return 0;
    }
    const uint8_t* pixels = image->pixels.get();
    const uint8_t* palette = image->palette.get();
    // Runs over the whole texture, not just the image, so that the padding is written as
    // transparent.
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by the pitch, which the driver may make larger than width * 4.
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch);
        for (int x = 0; x < width; ++x) {
            uint32_t colour = 0;
            if (x < image->width && y < image->height) {
                const uint8_t index = pixels[size_t(y) * size_t(image->width) + size_t(x)];
                const uint8_t* entry = palette + 4 * index;  // red, green, blue, alpha
                // The marker index leaves the texel at 0, fully transparent. The others are opaque
                // whatever alpha their palette entry has.
                if (index != marker)
                    colour = 0xFF000000u | uint32_t(entry[0]) << 16 | uint32_t(entry[1]) << 8 | entry[2];
            }
            row[x] = colour;
        }
    }
    ZedxFw_UnlockTexture(texture, 0);
    ZeTexDesc desc{};
    desc.type = 3;
    desc.width = width;
    desc.height = height;
    desc.mipLevels = 1;
    const int tid = ZeTexAddD3D(&desc, texture);
    return tid > 0 ? tid : 0;
}

}  // namespace

// Cuts glyphs out of a page picture, left to right and row by row, and gives them to the
// characters in string order. Columns of the marker value separate the glyphs.
ZeFont* ZeFontBuild(const ZeTexDesc* image, const char* characters, int cellHeight) {
    if (!image || image->type != 5 || !image->pixels || !image->palette) {
        ZE_ERROR("Can only create fonts from 8 bit palettized");
        return nullptr;
    }
    // Looks one character beyond the limit, enough to tell a string that is too long from one that
    // just fits.
    const int count = characters ? int(strnlen(characters, ZE_FONT_MAX_GLYPHS + 1)) : 0;
    // A cell height above 255 would not fit the glyph's height byte.
    if (image->width < 1 || image->height < 1 || image->width > 4096 || image->height > 4096 || cellHeight < 1 ||
        cellHeight > image->height || cellHeight > 255 || count < 1 || count > ZE_FONT_MAX_GLYPHS) {
        ZE_ERROR("ZeFontBuild - a page of %d x %d, cells %d high and %d characters cannot make a font", image->width,
                 image->height, cellHeight, count);
        return nullptr;
    }
    // The top left pixel sets the marker value, so it must belong to the background and not to a
    // glyph.
    const PageScan scan{image->pixels.get(), image->width, image->height, cellHeight, image->pixels.get()[0]};
    ZeFontGlyph glyphs[ZE_FONT_MAX_GLYPHS];
    int x = 0, y = 0;
    for (int i = 0; i < count; ++i) {
        int start = scan.NextDiffering(x, y);
        // A loop and not a single test, since a whole row of cells may hold nothing but marker
        // columns.
        while (start >= scan.width) {
            // The row is used up: the next row of cells, which must fit the page.
            y += cellHeight;
            x = 0;
            if (y + cellHeight > scan.height) {
                ZE_ERROR("Off end of map guvnor");
                return nullptr;
            }
            start = scan.NextDiffering(x, y);
        }
        // One differing pixel is enough to make a column part of the glyph. A blank character such
        // as a space therefore needs a cell filled with some value other than the marker.
        const int end = scan.NextMatching(start, y);
        // The width is kept in a byte.
        const int width = end - start > 255 ? 255 : end - start;
        // Corners are stored as texels / 256. With start 3, end 11, y 16 and cells 16 high, u runs
        // from 3/256 to 11/256, v from 16/256 to 32/256, and the width is 8.
        glyphs[i] = {
            start / 256.0f,      y / 256.0f, (start + width) / 256.0f, (y + cellHeight) / 256.0f, uint8_t(width),
            uint8_t(cellHeight), {0, 0}};
        // Goes on from the real end and not the clamped width, or the rest of a very wide glyph
        // would be taken for the next character.
        x = end;
    }
    const int size = ZE_FONT_HEADER_SIZE + count * int(sizeof(ZeFontGlyph));
    uint8_t* memory = static_cast<uint8_t*>(ZE_ALLOC(size));
    if (!memory) {
        ZE_ERROR("could not allocate font");
        return nullptr;
    }
    memset(memory, 0, size_t(size));
    ZeFont* font = reinterpret_cast<ZeFont*>(memory);
    font->height = int16_t(cellHeight);
    font->baseline = int16_t(cellHeight);
    // The height as a share of 480 lines: 16 / 480 is about 0.033.
    font->normHeight = cellHeight / 480.0f;
    font->normBaseline = cellHeight / 480.0f;
    font->gap = 1;
    font->allocated = 1;
    font->glyphCount = count;
    // 255 means no glyph, for GlyphOf and FixLowerCase alike.
    memset(font->map, 255, sizeof font->map);
    // When a character is listed twice the later glyph wins: "AA" maps 'A' to glyph 1, and glyph 0
    // is never reached.
    for (int i = 0; i < count; ++i) font->map[static_cast<unsigned char>(characters[i])] = uint8_t(i);
    memcpy(font->glyphs(), glyphs, sizeof(ZeFontGlyph) * size_t(count));
    const int tid = BuildPageTexture(image, scan.marker);
    if (!tid) {
        ZE_ERROR("could not create font texture");
        ZE_FREE(memory);
        return nullptr;
    }
    ZeMtl* material = PageMaterial(tid);
    if (!material) {
        ZE_ERROR("could not create font material");
        ZeTexDelete(tid);
        ZE_FREE(memory);
        return nullptr;
    }
    font->material = material;
    FixLowerCase(font);
    return font;
}

// Frees only fonts that own their heap block; null and fonts in a caller's buffer are ignored.
void ZeFontFree(ZeFont* font) {
    if (!font || !font->allocated) return;
    // Later prints then find no current font and do nothing, instead of using freed memory.
    if (gFont == font) gFont = nullptr;
    if (ZeMtl* material = font->material.get()) {
        // The texture goes first, because its id is read from the material.
        if (material->tid > 0) ZeTexRelease(material->tid);
        ZeMtlDelete(material);
    }
    ZE_FREE(font);
}

int ZeFontSave(const ZeFont* font, const char* fileName, int size) {
    if (!font || !fileName || size <= 0) return 0;
    const int image = ZE_FONT_HEADER_SIZE + font->glyphCount * int(sizeof(ZeFontGlyph));
    // Writes at most the font's own image; a smaller size saves only its first bytes.
    if (size > image) size = image;
    ZeFileHandle file = ZeFileOpen(fileName, ZE_FILE_WRITE);
    if (!file) return 0;
    int written = ZeFileWrite(file, font, size);
    // The close comes first in the test, so the file is closed even after a short write.
    return ZeFileClose(file) && written == size;
}

// Writes the text form that ZeFontReadDescText parses. Labels, blanks and line order must match in
// both functions.
int ZeFontWriteDesc(const ZeFont* font, const char* fileName) {
    if (!font || !fileName || font->glyphCount < 0 || font->glyphCount > ZE_FONT_MAX_GLYPHS) return 0;
    ZeFileHandle file = ZeFileOpen(fileName, ZE_FILE_WRITE);
    if (!file) return 0;
    char line[160];
    int ok = 1;
    // snprintf returns the length it wanted, which may exceed the buffer, hence the limit. One
    // failed write marks the whole description as failed, though the remaining lines are still
    // tried.
    auto put = [&](int length) {
        if (length < 0) length = 0;
        if (length > int(sizeof line) - 1) length = int(sizeof line) - 1;
        if (ZeFileWrite(file, line, length) != length) ok = 0;
    };
    put(snprintf(line, sizeof line, "Normalised Height:%f\n", double(font->normHeight)));
    put(snprintf(line, sizeof line, "Height:%d\n", font->height));
    put(snprintf(line, sizeof line, "Version:%d\n", font->version));
    put(snprintf(line, sizeof line, "ZeAlloced:%d\n", font->allocated));
    put(snprintf(line, sizeof line, "Normalised Base line offset:%f\n", double(font->normBaseline)));
    put(snprintf(line, sizeof line, "Base line offset:%d\n", font->baseline));
    put(snprintf(line, sizeof line, "Inter Char Gap:%d\n", font->gap));
    put(snprintf(line, sizeof line, "Num Chars:%d\n", font->glyphCount));
    // For character 0 the "%c" puts a zero byte inside the line, so lines are written by their
    // returned length and not as zero-ended strings.
    for (int c = 0; c < 256; ++c) put(snprintf(line, sizeof line, "Ascii %d (%c) = %d\n", c, c, font->map[c]));
    for (int i = 0; i < font->glyphCount; ++i) {
        const ZeFontGlyph& g = font->glyphs()[i];
        // Adding 0.5 rounds to the nearest texel, so a corner stored as 3/256 is written as 3 even
        // if the product falls just below it.
        put(snprintf(line, sizeof line, "Char %d : %dx%d %d,%d to %d,%d\n", i, g.width, g.height,
                     int(g.u0 * 256.0f + 0.5f), int(g.v0 * 256.0f + 0.5f), int(g.u1 * 256.0f + 0.5f),
                     int(g.v1 * 256.0f + 0.5f)));
    }
    return ZeFileClose(file) && ok;
}

int ZeFontReadDesc(ZeFont* font, const char* fileName) {
    if (!font || !fileName) return 0;
    ZeFileHandle file = ZeFileOpen(fileName, ZE_FILE_READ);
    if (!file) return 0;
    int size = ZeFileSize(file);
    // Files of 1 MiB or more are refused, as are empty ones.
    char* text = size > 0 && size < (1 << 20) ? static_cast<char*>(ZE_ALLOC(size)) : nullptr;
    bool read = text && ZeFileRead(file, text, size) == size;
    ZeFileClose(file);
    if (!read) {
        if (text) ZE_FREE(text);
        ZE_ERROR("Font description %s: unreadable", fileName);
        return 0;
    }
    int result = ZeFontReadDescText(font, text, size, fileName);
    ZE_FREE(text);
    return result;
}

// Parses the whole text into local copies and changes the font only at the end, so a malformed
// description leaves it as it was.
int ZeFontReadDescText(ZeFont* font, const char* text, int size, const char* fileName) {
    if (!font || !text || size < 0) return 0;
    if (!fileName) fileName = "(memory)";
    DescReader in{text, text + size};
    int height = 0, version = 0, alloced = 0, baseline = 0, gap = 0, count = 0;
    float normHeight = 0, normBaseline = 0;
    // The chain stops at the first mismatch; fields after it keep their zeros and are not used.
    bool good = in.Literal("Normalised Height:") && in.Float(&normHeight) && in.Literal("\n") &&
                in.Literal("Height:") && in.Int(&height) && in.Literal("\n") && in.Literal("Version:") &&
                in.Int(&version) && in.Literal("\n") && in.Literal("ZeAlloced:") && in.Int(&alloced) &&
                in.Literal("\n") && in.Literal("Normalised Base line offset:") && in.Float(&normBaseline) &&
                in.Literal("\n") && in.Literal("Base line offset:") && in.Int(&baseline) && in.Literal("\n") &&
                in.Literal("Inter Char Gap:") && in.Int(&gap) && in.Literal("\n") && in.Literal("Num Chars:") &&
                in.Int(&count) && in.Literal("\n");
    const char* problem = good ? nullptr : "a malformed header";
    // The glyphs are written back into the font's existing block, which cannot grow. Fewer glyphs
    // than before are allowed.
    if (good && (count < 0 || count > font->glyphCount)) problem = "more glyphs than the font holds";
    uint8_t map[256];
    memset(map, 255, sizeof map);
    // Exactly 256 lines are read, but each names its own code, so their order is free. A code that
    // no line names stays at 255.
    for (int line = 0; !problem && line < 256; ++line) {
        int code = 0, glyph = 0;
        if (!(in.Literal("Ascii ") && in.Int(&code) && in.Literal(" (") && in.Any() && in.Literal(") = ") &&
              in.Int(&glyph) && in.Literal("\n")))
            problem = "a malformed character line";
        else if (code < 0 || code > 255)
            problem = "a character code outside 0 to 255";
        else if (glyph != 255 && (glyph < 0 || glyph >= count))
            problem = "a glyph index outside the font";
        else
            map[code] = uint8_t(glyph);
    }
    ZeFontGlyph* glyphs = static_cast<ZeFontGlyph*>(count > 0 ? ZE_ALLOC(count * int(sizeof(ZeFontGlyph))) : nullptr);
    for (int line = 0; !problem && line < count; ++line) {
        // "Char 0 : 8x16 3,16 to 11,32" gives glyph 0 a width of 8, a height of 16 and corners
        // from 3/256, 16/256 to 11/256, 32/256.
        int index = 0, w = 0, h = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!(in.Literal("Char ") && in.Int(&index) && in.Literal(" : ") && in.Int(&w) && in.Literal("x") &&
              in.Int(&h) && in.Literal(" ") && in.Int(&x0) && in.Literal(",") && in.Int(&y0) && in.Literal(" to ") &&
              in.Int(&x1) && in.Literal(",") && in.Int(&y1) && in.Literal("\n")))
            problem = "a malformed glyph line";
        else if (index < 0 || index >= count)
            problem = "a glyph index outside the font";
        else
            glyphs[index] = {x0 / 256.0f, y0 / 256.0f, x1 / 256.0f, y1 / 256.0f, ClampByte(w), ClampByte(h), {0, 0}};
    }
    // No problem was found on any line, so the local copies can now replace the font's values.
    if (!problem) {
        font->normHeight = normHeight;
        font->height = int16_t(height);
        font->version = uint8_t(version);
        font->allocated = uint8_t(alloced);
        font->normBaseline = normBaseline;
        font->baseline = int16_t(baseline);
        font->gap = int16_t(gap);
        font->glyphCount = count;
        memcpy(font->map, map, sizeof map);
        if (count > 0) memcpy(font->glyphs(), glyphs, sizeof(ZeFontGlyph) * size_t(count));
    } else {
        ZE_ERROR("Font description %s: %s; nothing read", fileName, problem);
    }
    if (glyphs) ZE_FREE(glyphs);
    return problem ? 0 : 1;
}

namespace {

// Replaces the former palette and closes the parser it is given, so callers must not use that
// parser again.
void ReadPalette(ZeFPar* parser) {
    gPaletteCount = 0;
    bool reported = false;
    while (ZeFParReadLine(parser)) {
        // Lines that do not begin with "col", in either case, are passed over.
        if (!ZeFParGetWord(parser) || ZeStrICmp(ZeFParWord(parser), "col") != 0) continue;
        // Separate initialisers run from left to right, so the four numbers are read in file
        // order. As arguments of one call their order would not be fixed.
        int r = ZeFParGetInt(parser), g = ZeFParGetInt(parser), b = ZeFParGetInt(parser), a = ZeFParGetInt(parser);
        if (gPaletteCount >= ZE_FONT_PALETTE_SIZE) {
            // What does not fit is left out.
            if (!reported) ZE_ERROR("assert");
            reported = true;
            continue;
        }
        // Each number keeps its low 8 bits, so 256 becomes 0. "col 128 64 0 128" is stored as
        // 0x80004080.
        gPalette[gPaletteCount++] =
            uint32_t(a & 0xFF) << 24 | uint32_t(b & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(r & 0xFF);
    }
    ZeFParClose(parser);
}

}  // namespace

int ZeFontLoadPalette(const char* name) {
    if (!name) return 0;
    char file[ZE_FILE_PATH_MAX];
    snprintf(file, sizeof file, "%s.col", name);
    ZeFPar* parser = ZeFParOpen(file);
    // The former palette survives when the file cannot be opened, since the count is reset only
    // once reading starts.
    if (!parser) return 0;
    ReadPalette(parser);
    return 1;
}

int ZeFontLoadPaletteText(const void* text, int size) {
    ZeFPar* parser = text && size >= 0 ? ZeFParOpenMemory(text, size) : nullptr;
    if (!parser) return 0;
    ReadPalette(parser);
    return 1;
}

int ZeFontPaletteCount() { return gPaletteCount; }
// An index outside the palette gives 0, the same value as a fully transparent black entry.
uint32_t ZeFontPaletteEntry(int index) { return index >= 0 && index < gPaletteCount ? gPalette[index] : 0; }

// ---------------------------------------------------------------------------------------------------
// Printing.

void ZeFontResetPrintState() {
    gFont = nullptr;
    gPenX = gPenY = 0.0f;
    gColour[0] = gColour[1] = gColour[2] = gColour[3] = 128;
    gScale = 1.0f;
    gUpperCase = 0;
    gFixedDigits = 0;
    // Queued texts are dropped unprinted; the palette is kept.
    gQueueCount = 0;
}

// Changes only the font: pen, colour and scale carry over, and the caller keeps ownership.
void ZeFontSet(ZeFont* font) { gFont = font; }
ZeFont* ZeFontGetCurrent() { return gFont; }

// Red comes from the lowest byte. The values are stored without clamping to 128.
void ZeFontSetColour(uint32_t colour) {
    for (int i = 0; i < 4; ++i) gColour[i] = uint8_t(colour >> (8 * i));
}

// Sets the scale from a wanted line height in pixels: 32 with a 16-high font gives 2. It works
// from the current font, so ZeFontSet has to come first; the width is ignored.
void ZeFontSetSize(float, float height) {
    if (gFont && gFont->height > 0 && height > 0.0f) gScale = height / gFont->height;
}

float ZeFontGetScale() { return gScale; }

void ZeFontSetScale(float scale) {
    if (scale > 0.0f) gScale = scale;
}

// The gap is in unscaled pixels, loses its fraction and belongs to the font, so it affects each
// later use of that font.
void ZeFontSetSpacing(ZeFont* font, float spacing) {
    if (font) font->gap = int16_t(spacing);
}

void ZeFontSetUpperCase(int on) { gUpperCase = on ? 1 : 0; }
void ZeFontSetFixedDigits(int value) { gFixedDigits = value; }
// Takes pixels, unlike ZeFontMovePos and ZeFontGetPos, which work in virtual-screen pixels.
void ZeFontSetPos(float x, float y) {
    gPenX = x;
    gPenY = y;
}

void ZeFontMovePos(float dx, float dy) {
    // A step of 10 on a virtual width of 640 moves the pen 20 pixels on a 1280-pixel screen.
    gPenX += dx * ScreenWidth() / VirtualWidth();
    gPenY += dy * ScreenHeight() / VirtualHeight();
}

void ZeFontGetPos(float* x, float* y) {
    if (x) *x = gPenX * VirtualWidth() / ScreenWidth();
    if (y) *y = gPenY * VirtualHeight() / ScreenHeight();
}

namespace {

// Prints a text at the pen in the current font: tabs skipped, new lines back to the line's start, "#"
// colour escapes. Returns the widest line in pixels.
float PrintText(const char* text) {
    // The line advance stays the font's height at the current scale after every break.
    const float advance = gFont->height * gScale;
    // A '\n' comes back to this x, while a '\r' goes to the left edge of the screen. Each counts
    // as a break of its own, so "\r\n" moves down two lines.
    const float lineStart = gPenX;
    const PageSize page = CurrentPage();
    float line = 0.0f, widest = 0.0f;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\t') continue;
        if (c == '\n' || c == '\r') {
            gPenY += advance;
            gPenX = c == '\n' ? lineStart : 0.0f;
            if (line > widest) widest = line;
            line = 0.0f;
            continue;
        }
        if (c == '#') {
            // The escape sets gColour directly, so the colour outlasts this text and applies to
            // later prints too.
            int length = ColourEscape(p);
            if (length > 0) {
                // One less than the length, because the loop steps once more.
                p += length - 1;
                continue;
            }
        }
        // A '#' that begins no valid escape ends up here and is drawn like other characters.
        float step = DrawGlyph(Shown(c), page);
        // The pen ends after the last character, so the next print carries on from there.
        gPenX += step;
        line += step;
    }
    // The last line has no break after it, so it is compared here.
    return line > widest ? line : widest;
}

}  // namespace

// Returns pixels, not the 2D units of ZeFontTextWidth. Text beyond the buffer is cut off.
float ZeFontPrintfV(const char* format, va_list arguments) {
    if (!gFont || !format) return 0.0f;
    char text[ZE_FONT_PRINT_BUFFER];
    vsnprintf(text, sizeof text, format, arguments);
    return PrintText(text);
}

float ZeFontPrintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    float widest = ZeFontPrintfV(format, arguments);
    va_end(arguments);
    return widest;
}

// Takes the text as it is: percent signs are plain characters and the print buffer's limit does
// not apply.
float ZeFontPrint(const char* text) { return gFont && text ? PrintText(text) : 0.0f; }

float ZeFontPrintfAligned(float x, float y, int alignment, const char* format, ...) {
    if (!gFont || !format) return 0.0f;
    char text[ZE_FONT_PRINT_BUFFER];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // Measured before the pen is placed, and converted because the measure comes back in 2D units.
    const float width = UnitsToPixelsX(ZeFontTextWidth(text));
    float penX = UnitsToPixelsX(x);
    // 1 ends the text at x, 2 centres it, and other values start it at x. With x at pixel 400 and
    // a width of 100, the pen starts at 300, 350 or 400. For several lines the widest one counts.
    if (alignment == 1)
        penX -= width;
    else if (alignment == 2)
        penX -= width / 2.0f;
    ZeFontSetPos(penX, UnitsToPixelsY(y));
    return PrintText(text);
}

float ZeFontTextWidth(const char* text, float* height) {
    if (height) *height = 0.0f;
    if (!gFont || !text) return 0.0f;
    const ZeFontGlyph* zero = GlyphOf(gFont, '0');
    const ZeFontGlyph* fallback = gFont->glyphCount > 0 ? &gFont->glyphs()[0] : nullptr;
    float line = 0.0f, widest = 0.0f;
    int lines = 1;
    // ColourEscape writes to gColour as it measures, so the colour is saved here and put back
    // after the loop.
    const uint8_t saved[4] = {gColour[0], gColour[1], gColour[2], gColour[3]};
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\t') continue;
        if (c == '\n' || c == '\r') {
            if (line > widest) widest = line;
            line = 0.0f;
            // Starts at 1 and grows with each break, so an empty text still has the height of one
            // line.
            ++lines;
            continue;
        }
        if (c == '#') {
            int length = ColourEscape(p);
            if (length > 0) {
                p += length - 1;
                continue;
            }
        }
        const ZeFontGlyph* glyph = gFixedDigits && c >= '0' && c <= '9' && zero ? zero : GlyphOf(gFont, Shown(c));
        if (!glyph) glyph = fallback;
        // Includes the gap after the last character, as the pen does when printing.
        if (glyph) line += Advance(gFont, glyph);
    }
    memcpy(gColour, saved, sizeof saved);
    if (line > widest) widest = line;
    // Two lines of a 16-high font at scale 1 are 32 pixels, or 512 units when the screen and
    // virtual heights are equal.
    if (height) *height = PixelsToUnitsY(lines * gFont->height * gScale);
    return PixelsToUnitsX(widest);
}

// Uses the current print scale, even when the font asked about is not the current one.
float ZeFontHeight2D(const ZeFont* font) { return font ? PixelsToUnitsY(font->height * gScale) : 0.0f; }
float ZeFontBaseline2D(const ZeFont* font) { return font ? PixelsToUnitsY(font->baseline * gScale) : 0.0f; }

void ZeFontObjectPrint(ZeFont* font, const char* text, float x, float y, float, float scaleX, float scaleY, float width,
                       float, uint32_t colour, int) {
    if (!font || !text) return;
    // Font and scale are put back at the end; the colour and the pen stay as this call leaves
    // them.
    ZeFont* savedFont = gFont;
    const float savedScale = gScale;
    gFont = font;
    // The vertical scale wins, then the horizontal one, then 1. Scale 1 on a 960-line screen gives
    // 960 / 480 = 2.
    gScale = (scaleY > 0.0f ? scaleY : (scaleX > 0.0f ? scaleX : 1.0f)) * ScreenHeight() / kObjectPrintLines;
    ZeFontSetColour(colour);
    // Screen units (-1 to 1, y up) to pixels.
    const float left = (x + 1.0f) * 0.5f * ScreenWidth();
    // The screen is 2 units wide, so a width of 1 is half of it. Without a width the limit is too
    // large to be reached.
    const float limit = width > 0.0f ? width * 0.5f * ScreenWidth() : 1e30f;
    gPenX = left;
    // y = 1 is the top line, pixel 0, and y = -1 the bottom edge.
    gPenY = (1.0f - y) * 0.5f * ScreenHeight();
    // Word wrap: each line takes the words that fit the width (a longer word stands alone).
    char line[ZE_FONT_PRINT_BUFFER];
    const char* p = text;
    while (*p) {
        // length is how far the text has been copied, fit the end of the last word that still
        // fits.
        int length = 0, fit = 0;
        while (p[length] && p[length] != '\n' && length < int(sizeof line) - 1) {
            line[length] = p[length];
            ++length;
            line[length] = 0;
            // The width is tested only where a word ends, so a line is never broken inside a word
            // that could move to the next one.
            if (p[length] == ' ' || p[length] == 0 || p[length] == '\n') {
                // While fit is 0 this is the line's first word, taken even when too wide;
                // otherwise the loop would make no progress.
                if (UnitsToPixelsX(ZeFontTextWidth(line)) <= limit || fit == 0)
                    fit = length;
                else
                    break;
            }
        }
        // No word ended before the buffer was full, so the line is cut there. At a '\n' length is
        // 0 as well, which prints an empty line.
        if (fit == 0) fit = length;
        // The loop may have copied words beyond fit, so the line is cut back to the part that
        // fits.
        memcpy(line, p, size_t(fit));
        line[fit] = 0;
        // The previous line left the pen at its end.
        gPenX = left;
        // Goes through "%s" so that percent signs in the text are not read as formats.
        ZeFontPrintf("%s", line);
        p += fit;
        while (*p == ' ') ++p;
        // Takes a single '\n', so two in a row leave a blank line. Each pass consumes either
        // characters or this break, which ends the outer loop.
        if (*p == '\n') ++p;
        gPenY += font->height * gScale;
    }
    gFont = savedFont;
    gScale = savedScale;
}

// Keeps a text for ZeFontPrintQueued with the font and colour of this moment. The scale is not
// kept: the one in force at printing applies.
void ZeFontQueueText(const char* text, float x, float y, int value) {
    if (!text) return;
    if (gQueueCount >= ZE_FONT_QUEUE_SIZE) {
        ZE_ERROR("Font text queue full (%d texts): \"%.20s\" dropped", ZE_FONT_QUEUE_SIZE, text);
        return;
    }
    // Only reported: the text is still queued, cut to the record's size by snprintf below.
    if (strlen(text) >= ZE_FONT_QUEUE_TEXT) ZE_ERROR("assert");
    QueuedText& record = gQueue[gQueueCount++];
    record.x = x;
    record.y = y;
    record.value = value;
    record.penX = gPenX;
    record.penY = gPenY;
    // The byte order ZeFontSetColour unpacks, so the colour comes back unchanged.
    record.colour =
        uint32_t(gColour[0]) | uint32_t(gColour[1]) << 8 | uint32_t(gColour[2]) << 16 | uint32_t(gColour[3]) << 24;
    record.font = gFont;
    snprintf(record.text, sizeof record.text, "%s", text);
}

void ZeFontPrintQueued() {
    if (gQueueCount == 0) return;
    ZeFont* savedFont = gFont;
    uint8_t savedColour[4];
    // Each record sets its own font, colour and pen, so the caller's are saved here and put back
    // after the loop.
    memcpy(savedColour, gColour, sizeof savedColour);
    const float savedX = gPenX, savedY = gPenY;
    // Printed in the order they were queued. A record's colour is set anew each time, so an escape
    // in one text does not reach the next.
    for (int i = 0; i < gQueueCount; ++i) {
        const QueuedText& record = gQueue[i];
        gFont = record.font;
        ZeFontSetColour(record.colour);
        ZeFontPrintfAligned(record.x, record.y, record.value, "%s", record.text);
    }
    // The records are used up; a second call before new texts arrive prints nothing.
    gQueueCount = 0;
    gFont = savedFont;
    memcpy(gColour, savedColour, sizeof savedColour);
    gPenX = savedX;
    gPenY = savedY;
}

int ZeFontQueuedCount() { return gQueueCount; }
