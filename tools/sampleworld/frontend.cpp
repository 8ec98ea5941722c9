// The front end's shared files: the language texts and credits (texts.cpp), the start-up font (the
// printable characters of the sample world's typeface), the start-up and titles movies and each language's
// legal screen.
#include <algorithm>
#include <string>
#include <vector>

#include "sampleworld/content.h"
#include "sampleworld/typeface.h"
#include "support/font_file.h"
#include "support/images.h"
#include "support/legal_scene.h"
#include "support/scene_files.h"
#include "support/y4m_movie.h"

namespace {

constexpr int kFontHeight = 24;

// The movies' picture: a band of the titles' gold sweeping across blue, one band-width a second.
uint32_t SweepPixel(int frame, int x, int y) {
    const int band = (x + y / 2 + 64 - frame * 64 / 25) & 63;
    return band < 16 ? 0xE0C040u : 0x4060A0u;
}

// The legal screens' words, by language: the game's name, what the data is, and where its letters come from.
constexpr int kLanguages = 7;
const char* const kLegalWords[kLanguages][3] = {
    {"Sample World", "Made with the project's own tools.", "Text set in DejaVu Sans, a free typeface."},
    {"Monde d'exemple", "Fait avec les outils du projet.", "Texte en DejaVu Sans, une police libre."},
    {"Beispielwelt", "Mit den Werkzeugen des Projekts gemacht.", "Schrift: DejaVu Sans, eine freie Schrift."},
    {"Mondo di esempio", "Fatto con gli strumenti del progetto.", "Testo in DejaVu Sans, un carattere libero."},
    {"Mundo de ejemplo", "Hecho con las herramientas del proyecto.", "Texto en DejaVu Sans, una tipografía libre."},
    {"Eksempelverden", "Lavet med projektets egne værktøjer.", "Tekst sat med DejaVu Sans, en fri skrifttype."},
    {"Voorbeeldwereld", "Gemaakt met de eigen gereedschappen van het project.", "Tekst gezet in DejaVu Sans, een vrij lettertype."},
};

// A legal screen's words: white on the screen's colour (0xAARRGGBB), a 32-bit picture four times as wide as
// high for the scene's words quad (about as many pixels across as a 1024-wide window shows it), with its mip
// levels: the scene loader takes its pictures in that format, so the start copies the levels as they are
// instead of decoding, filtering and encoding each.
std::string LegalWords(int language, uint32_t colour) {
    constexpr int kWidth = 1024, kHeight = 256;
    const char* const* words = kLegalWords[language];
    const std::vector<uint8_t> coverage =
        SampleTypefaceText({{"Tamo Quorvex", 72}, {words[0], 40}, {words[1], 26}, {words[2], 26}}, kWidth, kHeight);
    std::vector<uint32_t> pixels(coverage.size());
    for (size_t i = 0; i < coverage.size(); ++i) {
        uint32_t pixel = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t ground = colour >> shift & 0xFF;
            pixel |= (ground + (255 - ground) * coverage[i] / 255) << shift;
        }
        pixels[i] = pixel;
    }
    std::string levels;
    uint32_t count = 0;
    for (int w = kWidth, h = kHeight;; ++count) {
        levels.append(reinterpret_cast<const char*>(pixels.data()), pixels.size() * 4);
        if (w == 1 && h == 1) break;
        pixels = HalveArgb(w, h, pixels);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return BuildDds(kWidth, kHeight, count + 1, "A8R8G8B8", false, levels);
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
    // The font's cells are 24 pixels high: the editors print it at half that (12 pixels; the 2D layer samples
    // the page without its mip levels, so smaller would alias), the loading caption at 0.45 to 0.7 of it on a
    // 480-line screen and in proportion on larger ones.
    int baseline = 0;
    const std::vector<FontCell> cells = SampleTypefaceCells(kFontHeight, &baseline);
    const CellFont font = BuildCellFont(kFontHeight, baseline, 0, cells, true);
    SampleAdd(files, "stuff/tamo_font_06.fnt", font.fnt);
    SampleAdd(files, "stuff/tamo_font_06.dds", font.dds);
    // The start-up's movie (row 2) and the one the titles play when left alone (row 1).
    SampleAdd(files, "movies/ntsc/intro.bik", Movie(2));
    SampleAdd(files, "movies/ntsc/titles.bik", Movie(3));
    // The legal screen of each language: the same plane in a colour of its own, with the language's words.
    const char* const legal[kLanguages] = {"", "_french", "_german", "_italian", "_spanish", "_danish", "_dutch"};
    for (int language = 0; language < kLanguages; ++language) {
        const uint32_t colour = 0xFF202080u + uint32_t(language) * 0x00100000u;
        SampleAdd(files, std::string("stuff/pc_legal") + legal[language] + ".gsc",
                  WriteGsc(FixtureLegalScene(colour, LegalWords(language, colour))).bytes);
    }
}
