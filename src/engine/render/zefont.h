// Bitmap fonts: ".fnt" images with a ".dds" page, printed at a pen position in pixels with "#" colour
// escapes and a palette read from ".col" files. Each glyph is one quad in the 2D store (ze2d.h) with the
// font's material, so printed text keeps its call order with other 2D drawing. The module also writes and
// reads a text description of a font and saves font images. Main thread only.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "engine/core/zeptr32.h"

struct ZeMtl;
struct ZeTexDesc;

// A glyph (20 bytes): its page rectangle in pixels divided by 256, and its size in pixels.
struct ZeFontGlyph {
    float u0, v0, u1, v1;
    uint8_t width;
    uint8_t height;
    uint8_t spare[2];
};
static_assert(sizeof(ZeFontGlyph) == 20, "a font glyph is 20 bytes");

// The image of a ".fnt" file, used in place: the 288-byte header, then glyphCount glyphs.
struct ZeFont {
    uint8_t unused0[8];
    float normHeight;
    int16_t height;  // pixels
    uint8_t version;
    uint8_t allocated;  // 0 after loading from a buffer
    float normBaseline;
    int16_t baseline;  // pixels
    int16_t gap;       // between characters, pixels
    ZePtr32<ZeMtl> material;
    int32_t glyphCount;
    uint8_t map[256];  // glyph per character code, 255 none

    ZeFontGlyph* glyphs() { return reinterpret_cast<ZeFontGlyph*>(reinterpret_cast<uint8_t*>(this) + 288); }
    const ZeFontGlyph* glyphs() const {
        return reinterpret_cast<const ZeFontGlyph*>(reinterpret_cast<const uint8_t*>(this) + 288);
    }
};
static_assert(sizeof(ZeFont) == 288, "the font header is 288 bytes");
static_assert(offsetof(ZeFont, normHeight) == 8 && offsetof(ZeFont, height) == 12 && offsetof(ZeFont, version) == 14 &&
                  offsetof(ZeFont, allocated) == 15 && offsetof(ZeFont, normBaseline) == 16 &&
                  offsetof(ZeFont, baseline) == 20 && offsetof(ZeFont, gap) == 22 && offsetof(ZeFont, material) == 24 &&
                  offsetof(ZeFont, glyphCount) == 28 && offsetof(ZeFont, map) == 32,
              "font header fields");

enum {
    ZE_FONT_HEADER_SIZE = 288,
    ZE_FONT_MAX_GLYPHS = 255,  // 255 in the map means none
    ZE_FONT_PRINT_BUFFER = 1024,
    ZE_FONT_PALETTE_SIZE = 256,
    ZE_FONT_QUEUE_SIZE = 64,
    ZE_FONT_QUEUE_TEXT = 64,  // 63 characters and the terminator
};

// ---------------------------------------------------------------------------------------------------
// Loading and saving.

// Checks a ".fnt" image of size bytes: the header fits, the glyph count is at most 255 and the glyphs fit,
// every map entry names a glyph or is 255. Returns 1, or 0 after a report naming what is wrong.
int ZeFontCheckImage(const void* image, int size, const char* name);
// Loads "%s.fnt" at *cursor (rounded up to 16) within end and its page "%s.dds" with a material; the
// cursor moves past the image. Without the file, the page, a material or room in the buffer: "unable to
// create font %s", the cursor is restored and null returned.
ZeFont* ZeFontLoad(const char* name, uint8_t** cursor, uint8_t* end);
// The same into an allocation of its own; *font and *page (the page material) are set. Returns 1 or 0.
int ZeFontLoad(const char* name, ZeFont** font, ZeMtl** page);
// "%s.fnt" into a new allocation of the file's size (no page): null when missing or bad.
ZeFont* ZeFontLoadFile(const char* name);
// A checked copy of the image in a new allocation, with its page made from a ".dds" image in memory.
ZeFont* ZeFontFromMemory(const void* data, int size, const void* pageImage, int pageSize);
// Cuts an 8-bit palettised page (texture type 5) into glyphs for the characters in order: rows of cells
// cellHeight high from the top, in each a glyph is a run of columns between marker columns (columns whose
// pixels in the row all hold the value of the image's first pixel). A page that runs out of rows reports
// "Off end of map guvnor". The page becomes an A8R8G8B8 texture (the marker transparent) with a material.
// Null after a report on failure; ZeFontFree releases the font.
ZeFont* ZeFontBuild(const ZeTexDesc* image, const char* characters, int cellHeight);
// Releases what ZeFontLoad(name, font, page), ZeFontLoadFile, ZeFontFromMemory or ZeFontBuild made.
void ZeFontFree(ZeFont* font);
// Writes the header and glyphs (size bytes, at most the image) to the file. Returns 1 or 0.
int ZeFontSave(const ZeFont* font, const char* fileName, int size);
// The text description (see zefont.cpp for the line formats). Read refuses character codes outside 0 to
// 255 and glyph indices outside the font's glyphs with a report, and stops at the first malformed line.
int ZeFontWriteDesc(const ZeFont* font, const char* fileName);
int ZeFontReadDesc(ZeFont* font, const char* fileName);
// The same from a text of size bytes in memory (the name is for reports).
int ZeFontReadDescText(ZeFont* font, const char* text, int size, const char* fileName);
// Reads "%s.col" into the palette; 1 when the file opened, else 0.
int ZeFontLoadPalette(const char* name);
// The same from a text of size bytes in memory.
int ZeFontLoadPaletteText(const void* text, int size);
int ZeFontPaletteCount();
uint32_t ZeFontPaletteEntry(int index);

// ---------------------------------------------------------------------------------------------------
// Printing.

// Back to no font, the pen at (0, 0), white at full strength (128 each), scale 1, the switches off.
void ZeFontResetPrintState();
void ZeFontSet(ZeFont* font);
ZeFont* ZeFontGetCurrent();
// The colour word 0xAABBGGRR, lowest byte first into the four components (0 to 128 scale).
void ZeFontSetColour(uint32_t colour);
// Character size in pixels: the scale becomes height / font height (width is not used).
void ZeFontSetSize(float width, float height);
// The print scale itself (what ZeFontSetSize sets), so that a caller can put back what it changed.
float ZeFontGetScale();
void ZeFontSetScale(float scale);
void ZeFontSetSpacing(ZeFont* font, float spacing);
void ZeFontSetUpperCase(int on);
void ZeFontSetFixedDigits(int value);
// The pen in pixels.
void ZeFontSetPos(float x, float y);
// Moves the pen by virtual-screen units (Ze2DVirtualWidth x Ze2DVirtualHeight; not sixteenths).
void ZeFontMovePos(float dx, float dy);
// The pen in virtual-screen units: the inverse of ZeFontMovePos.
void ZeFontGetPos(float* x, float* y);
// Prints at the pen; returns the widest line in pixels.
float ZeFontPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
float ZeFontPrintfV(const char* format, va_list arguments);
// Prints a text as it is (never read as a format); returns the widest line in pixels.
float ZeFontPrint(const char* text);
// x, y in 2D units; alignment 0 left, 1 right, 2 centre.
float ZeFontPrintfAligned(float x, float y, int alignment, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The width of the widest line in 2D units (tabs and "#" escapes add nothing, a character without a glyph
// counts as the font's first glyph, fixed digits count as wide as "0"); *height, when given, gets the
// lines times the line height in 2D units.
float ZeFontTextWidth(const char* text, float* height = nullptr);
// The font's height and base line in 2D units at the current scale.
float ZeFontHeight2D(const ZeFont* font);
float ZeFontBaseline2D(const ZeFont* font);
// A text printed with a font at a screen position (x, y in -1 to 1, y up), scaled, wrapped at width (the
// same units), in the colour (0xAABBGGRR). Like the position, the size follows the screen: at scale 1 a
// line is the font's height on a 480-line screen, in proportion on others.
void ZeFontObjectPrint(ZeFont* font, const char* text, float x, float y, float depth, float scaleX, float scaleY,
                       float width, float unused, uint32_t colour, int flags);
// Queues a text (at most 63 characters) to be printed at the start of the next 2D flush.
void ZeFontQueueText(const char* text, float x, float y, int value);
void ZeFontPrintQueued();
int ZeFontQueuedCount();
