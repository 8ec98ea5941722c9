// On-screen text: strings printed at normalised screen positions (-1 to 1, y up) through the text font,
// with "~" colour escapes and alignment. The text font rasterises the face the device font names
// ("Arial", through the platform's glyph source) at the drawn size into one A8R8G8B8 atlas (text higher
// than 24 pixels at the next size of a ladder an eighth apart, drawn scaled, so that a growing text makes
// few sizes); each text segment is one 2D batch (ze2d.h), so text keeps its call order with other 2D
// drawing. Main thread only.
#pragma once

#include <cstdint>

enum {
    ZE_TEXT_SEGMENTS = 8,
    ZE_TEXT_SEGMENT_CHARS = 127,
    ZE_TEXT_ATLAS_SIZE = 512,
    ZE_TEXT_LINE_PIXELS = 14,  // a line at scale 1 on a 480-line screen
};
// Alignment flags: vertical (flags & 5) 4 the text's top at y, 1 its bottom at y, else centred; horizontal
// (flags & 10) 8 ends at x, 2 starts at x, else centred.
enum { ZE_TEXT_TOP = 4, ZE_TEXT_BOTTOM = 1, ZE_TEXT_RIGHT = 8, ZE_TEXT_LEFT = 2 };

// What a print covered on the screen, in normalised units (y up): the box round its lines, as its alignment
// placed them (whether or not they lay on the screen), and its count of lines. A print that drew nothing
// (the text switch off, suppressed, an empty text, no device or font) covered no lines and an empty box.
struct ZeTextBox {
    float left, top, right, bottom;
    int lines;
};

// Colour components are 0 to 255 (halved to the 0 to 128 colour scale); alpha is 0 to 128. -> what it covered.
ZeTextBox ZeTextPrint(const char* text, float x, float y, float depth, float scaleX, float scaleY, float unused,
                      int flags, int red, int green, int blue, int alpha);
// The same, printed while the suppression flag is set too (debug text).
ZeTextBox ZeTextPrintPlain(const char* text, float x, float y, float depth, float scaleX, float scaleY, float unused,
                           int flags, int red, int green, int blue, int alpha);
// Word-wrapped at the box width (normalised units), one ZeTextPrint per line, lines going down. -> what its
// lines covered together.
ZeTextBox ZeTextPrintBoxed(const char* text, float x, float y, float depth, float scaleX, float scaleY, float unused,
                           int flags, int red, int green, int blue, float boxWidth, int boxFlags, int, int, int alpha);

// A listener told of every line a print draws, before the device draws it (tests, tools): the text, its
// position, y scale, alignment flags and colour. Null removes it.
typedef void (*ZeTextListener)(const char* text, float x, float y, float scale, int flags, int red, int green,
                               int blue, int alpha, void* user);
void ZeTextSetListener(ZeTextListener listener, void* user);

// Text is drawn only while the switch is on (it starts on) and, for ZeTextPrint, the suppression flag off.
void ZeTextSetSwitch(int on);
int ZeTextGetSwitch();
void ZeTextSetSuppressed(int on);
int ZeTextSuppressed();
void ZeTextSetScale(float scale);
// The width of length characters (-1: all) in normalised units at the scales.
float ZeTextMeasure(const char* text, int length, float scaleX, float scaleY);
// The height in normalised units of a line printed at the y scale on the current screen.
float ZeTextLineHeight(float scaleY);
// The text font's face is searched for on a thread of the glyph source's own from the device's start
// (ZeTextFaceSearchStart), so that the search overlaps the start-up; ZeTextFaceReady waits for it and opens
// the face, which a load does before its first frame so that no frame waits for the search.
void ZeTextFaceSearchStart();
void ZeTextFaceReady();
// The text font's atlas texture id (0 before the first print) and a release (shut-down, tests).
int ZeTextFontTid();
void ZeTextFontRelease();
