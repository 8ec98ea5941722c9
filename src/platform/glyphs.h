// The glyph source: a font face found by name at a pixel size, and each glyph's coverage and metrics.
// Faces come from the system's fonts (fontconfig finds the file for a family name, FreeType rasterises
// it); without a face, or while the built-in glyphs are chosen (tests, for fixed metrics), a built-in
// 5 x 7 bitmap face scaled to the size serves.
#pragma once

#include <cstdint>

struct PlatGlyphFace;

// A glyph at a pixel size: its coverage bitmap (width x height bytes, 0 to 255, rows top first) sits at
// (pen x + left, line top + top); the pen then moves by advance. All in pixels.
struct PlatGlyphMetrics {
    int width;
    int height;
    int left;
    int top;
    int advance;
};

// Opens the face of the family name (null or "" takes the built-in face). A family that cannot be found
// or opened, or whose file opens but draws nothing (a file cut short: reported with its name), falls back
// to the built-in face, with one report per process. A family's file is found once a process: through
// the system's font configuration, or from the record of an earlier start in the cache folder
// (PlatCacheRoot, "font_files.txt") while the configuration's files, the font folders and caches and the
// face's file are unchanged. Waits for a search that PlatGlyphSearchStart started. Safe from any thread.
PlatGlyphFace* PlatGlyphFaceOpen(const char* family);
void PlatGlyphFaceClose(PlatGlyphFace* face);
// 1 when the face is the built-in one.
int PlatGlyphFaceIsBuiltin(const PlatGlyphFace* face);
// The distance from one line's top to the next at the pixel height.
int PlatGlyphLineHeight(PlatGlyphFace* face, int pixelHeight);
// Renders the glyph of the character code at the pixel height: metrics into *metrics and, when coverage
// is not null, the coverage into it (at most capacity bytes; a larger glyph is clipped to its first
// rows). Returns 1, or 0 when the face has no such glyph (the metrics then are those of a space).
int PlatGlyphRender(PlatGlyphFace* face, uint32_t code, int pixelHeight, PlatGlyphMetrics* metrics, uint8_t* coverage,
                    int capacity);

// Starts finding the family's file and checking that its face draws on a thread of the glyph source's
// own, so that the first face opened finds the answer ready: the font configuration's load (about 25 M
// instructions at a machine's first start, where the record is missing or out of date) overlaps the
// program's start instead of holding up its first text. Nothing when a search runs already or while the
// built-in face is forced. PlatGlyphSearchWait waits for the search to end (the first face opened, and
// the end of the process, wait too).
void PlatGlyphSearchStart(const char* family);
void PlatGlyphSearchWait();

// While on, every face opened is the built-in one (tests choose it for fixed metrics).
void PlatGlyphForceBuiltin(int on);
int PlatGlyphBuiltinForced();
// Forgets the files of the families found in this process, so the next open looks for them again: in the
// cache folder's record, then through the font configuration (tests, benchmarks).
void PlatGlyphForgetFaceFiles();

// The built-in face's rows for the printable codes 32 to 126: seven rows of five pixels, bit 4 the
// leftmost; null for other codes.
const uint8_t* PlatGlyphBuiltinRows(uint32_t code);
