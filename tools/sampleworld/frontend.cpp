// The front end's shared files: the English texts the start-up screens print (the language names and the
// loading caption), a short credits list, the start-up font (every printable character one solid glyph)
// and the legal screen's scene.
#include <string>
#include <vector>

#include "sampleworld/content.h"
#include "support/font_file.h"
#include "support/language_text.h"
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
    SampleAdd(files, "stuff/english.txt",
              LanguageTextWrite({{2, "English"},
                                 {3, "Francais"},
                                 {4, "Deutsch"},
                                 {5, "Italiano"},
                                 {6, "Espanol"},
                                 {7, "Dansk"},
                                 {8, "Nederlands"},
                                 {52, "Loading..."}})
                  .bytes);
    SampleAdd(files, "stuff/english_credits.txt",
              CreditsTextWrite({{"1", "Tamo Quorvex"}, {"0", "Made by"}, {"2", "Everything"}, {"3", "Its writers"}})
                  .bytes);
    const SolidFont font = BuildSolidFont(16);
    SampleAdd(files, "stuff/tamo_font_06.fnt", font.fnt);
    SampleAdd(files, "stuff/tamo_font_06.dds", font.dds);
    // The start-up's movie (row 2) and the one the titles play when left alone (row 1).
    SampleAdd(files, "movies/ntsc/intro.bik", Movie(2));
    SampleAdd(files, "movies/ntsc/titles.bik", Movie(3));
    SampleAdd(files, "stuff/pc_legal.gsc", WriteGsc(FixtureLegalScene(0xFF202080)).bytes);
}
