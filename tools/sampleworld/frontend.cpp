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
    SampleAdd(files, "stuff/pc_legal.gsc", WriteGsc(FixtureLegalScene(0xFF202080)).bytes);
}
