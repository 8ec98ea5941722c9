// The front end's shared files: the language texts and credits (texts.cpp), the start-up font (every
// printable character one solid glyph), the start-up and titles movies and each language's legal screen.
#include <string>
#include <vector>

#include "sampleworld/content.h"
#include "support/font_file.h"
#include "support/legal_scene.h"
#include "support/scene_files.h"
#include "support/y4m_movie.h"

namespace {

// The movies' picture: a band of the titles' gold sweeping across blue, one band-width a second.
uint32_t SweepPixel(int frame, int x, int y) {
    const int band = (x + y / 2 + 64 - frame * 64 / 25) & 63;
    return band < 16 ? 0xE0C040u : 0x4060A0u;
}

std::string Movie(int seconds) {
    Y4mMovie movie;
    movie.frames = seconds * movie.rate;
    movie.pixel = SweepPixel;
    return Y4mMovieWrite(movie);
}

}  // namespace

void SampleFrontEnd(std::vector<SampleWorldFile>* files) {
    SampleTexts(files);
    const SolidFont font = BuildSolidFont(16);
    SampleAdd(files, "stuff/tamo_font_06.fnt", font.fnt);
    SampleAdd(files, "stuff/tamo_font_06.dds", font.dds);
    // The start-up's movie (row 2) and the one the titles play when left alone (row 1).
    SampleAdd(files, "movies/ntsc/intro.bik", Movie(2));
    SampleAdd(files, "movies/ntsc/titles.bik", Movie(3));
    // The legal screen of each language: the same plane in a colour of its own.
    const char* const legal[] = {"", "_french", "_german", "_italian", "_spanish", "_danish", "_dutch"};
    for (int language = 0; language < 7; ++language)
        SampleAdd(files, std::string("stuff/pc_legal") + legal[language] + ".gsc",
                  WriteGsc(FixtureLegalScene(0xFF202080u + uint32_t(language) * 0x00100000u)).bytes);
}
