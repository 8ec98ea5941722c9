// Reads the words of a picture back the way a player reads the screen: a box of the picture is turned to
// black text on white (Otsu's threshold over the box's brightness, the smaller class taken as the text),
// enlarged, and handed to the tesseract program, whose words are then matched with a small edit distance.
// The picture is 0xRRGGBB per pixel (the top byte is ignored), rows from the top, as the window tests read
// it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OcrBox {
    int left, top, right, bottom;  // pixels, inclusive; clipped to the picture
};

struct OcrOptions {
    int scale = 4;  // each pixel becomes scale x scale (small game fonts read far better enlarged)
    // tesseract's page segmentation: 6 a block of lines, 7 one line, 11 sparse words anywhere.
    int pageMode = 6;
    // Which class of the threshold is the text: 0 the smaller one, 1 the brighter, -1 the darker.
    int text = 0;
    // Characters tesseract may not read (null: none), for a box whose text is known to hold none of them:
    // tesseract reads the small font's 6 as "&" unless it may not.
    const char* blacklist = nullptr;
    // Above 0: the text is the pixels whose every channel is above this level (white text, such as the HUD's
    // over its shadow, on a backdrop of any brightness), in place of the threshold's class.
    int whiteAbove = 0;
};

// Whether the tesseract program is on the path (the set-up installs it).
bool OcrAvailable();

// The one rule of every test that reads words back: without tesseract it fails, never skips, since a
// skipped test counts as passed and the set-up always installs it.
#define ASSERT_OCR_AVAILABLE() ASSERT_TRUE(OcrAvailable()) << "tesseract is not installed (tools/setup.sh installs it)"

// The text tesseract reads in the box, its lines joined with '\n'; "" when it reads nothing or cannot run
// (reported on stderr).
std::string OcrRead(const std::vector<uint32_t>& pixels, int width, int height, OcrBox box,
                    const OcrOptions& options = {});

// The edit distance (insertions, deletions, substitutions) between a and b, letter case ignored.
int OcrEditDistance(const std::string& a, const std::string& b);

// Whether text read holds the phrase: some run of its words (as many as the phrase has) is within
// maxDistance edits of the phrase, blanks between words counted as one space.
bool OcrHasPhrase(const std::string& read, const std::string& phrase, int maxDistance = 1);

// Whether text read holds a phrase whose point is its figure, key or name: some run of its words reads as
// the words before, the figure letter for letter, then the words after, the words around it within
// maxDistance edits between them. A misread word passes; a wrong figure never does ("Coins 11" for
// "Coins 10", "Press J" for "Press K").
bool OcrHasFigure(const std::string& read, const std::string& before, const std::string& figure,
                  const std::string& after = "", int maxDistance = 1);

// Writes the box as tesseract is given it (black text on white, enlarged) to a PGM file, for a test that
// failed to show what was read.
bool OcrWriteInput(const std::vector<uint32_t>& pixels, int width, int height, OcrBox box,
                   const OcrOptions& options, const std::string& path);
