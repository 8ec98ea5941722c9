// The sample world's typeface: DejaVu Sans Bold from the system's fonts (the set-up installs the package
// fonts-dejavu-core), rendered with FreeType into the glyph cells of the game's bitmap fonts and into
// pictures of text (the legal screens' words). The same font file and FreeType give the same bytes every
// run. Without the file (reported once on standard error) the platform's built-in 5 x 7 glyphs, scaled,
// serve in its place: the world stays readable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/font_file.h"

// The font file the sample world renders from.
extern const char* const SampleTypefaceFile;

// The printable characters 32 to 126 in cells height pixels high (the pen at the cell's top, the pen moving
// on by the cell's width); *baseline gets the base line's distance from the cell's top.
std::vector<FontCell> SampleTypefaceCells(int height, int* baseline);

// A line of text for a picture: UTF-8, and its size (the height of its letters' cells, in pixels).
struct SampleTextLine {
    std::string text;
    int height;
};

// The lines centred one under the other (each line's own height apart, a quarter of it more between lines)
// and the block centred in a picture width x height: the coverage, width x height bytes, rows from the top.
std::vector<uint8_t> SampleTypefaceText(const std::vector<SampleTextLine>& lines, int width, int height);
