/*
 * Turns the program's argument list into a set of run options and keeps the set in force. Defaults
 * go in first, since the parser writes only the fields its words name; the folder and file names
 * can then be made absolute, and ZeOptionsSet copies the result into the single record that
 * ZeOptionsGet exposes. Text options are kept as pointers, not copies, so the argument list must
 * outlive them, except for the names that the anchoring step moves into its own buffers.
 */
#include "engine/pc/zeoptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/core/zeerror.h"
#include "platform/paths.h"

namespace {
// Holds the same values as ZeOptionsDefaults, so ZeOptionsGet is usable before any ZeOptionsSet.
// Change both together.
ZeOptions s_options = {nullptr, nullptr, nullptr, 0, 0, 0.0f, -1, 1024, 768, 0, 0, 0, nullptr, 0};
}  // namespace

void ZeOptionsDefaults(ZeOptions* options) {
    *options = ZeOptions{nullptr, nullptr, nullptr, 0, 0, 0.0f, -1, 1024, 768, 0, 0, 0, nullptr, 0};
}

// The pointer is to the live record, so a later ZeOptionsSet shows through pointers already handed
// out.
const ZeOptions* ZeOptionsGet() { return &s_options; }

void ZeOptionsSet(const ZeOptions* options) { s_options = *options; }

// Whole decimal number in [minimum, maximum].
static int ParseInt(const char* text, long minimum, long maximum, int* out) {
    // A null text is normal here: it means the option was the last word of the list.
    if (!text || !*text) return 0;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long value = strtol(text, &end, 10);
    // Text left at end refuses input such as 10x or abc. On failure out keeps its value.
    if (errno || *end || value < minimum || value > maximum) return 0;
    *out = static_cast<int>(value);
    return 1;
}

// Starts at 1 because entry 0 is the program's folder. A bad value stops the parse with 0 and
// leaves the options read before it in place, while an unknown word only gives a warning.
int ZeOptionsParse(int count, char** list, ZeOptions* options) {
    for (int i = 1; i < count; ++i) {
        const char* word = list[i];
        if (!word || !word[0]) continue;
        const char* value = i + 1 < count ? list[i + 1] : nullptr;
        if (strcmp(word, "-help") == 0 || strcmp(word, "--help") == 0) {
            options->help = 1;
        } else if (strcmp(word, "-headless") == 0) {
            options->headless = 1;
        } else if (strcmp(word, "-fullscreen") == 0) {
            options->fullscreen = 1;
        } else if (strcmp(word, "-debugmenu") == 0) {
            options->debugMenu = 1;
        } else if (strcmp(word, "-data") == 0 || strcmp(word, "-user") == 0 || strcmp(word, "-pads") == 0) {
            if (!value || !value[0]) {
                ZE_ERROR("ZeOptionsParse - %s needs a name after it", word);
                return 0;
            }
            // The three names differ in their second character: d, u, or else p.
            if (word[1] == 'd') options->dataFolder = value;
            else if (word[1] == 'u') options->userFolder = value;
            else options->padsFile = value;
            // Steps over the value so the loop does not read it as an option.
            ++i;
        } else if (strcmp(word, "-frames") == 0) {
            if (!ParseInt(value, 0, 2000000000L, &options->frames)) {
                ZE_ERROR("ZeOptionsParse - -frames needs a whole number of frames");
                return 0;
            }
            ++i;
        } else if (strcmp(word, "-memory") == 0) {
            if (!ParseInt(value, 1, 2000000000L, &options->memoryEvery)) {
                ZE_ERROR("ZeOptionsParse - -memory needs a whole number of frames from 1");
                return 0;
            }
            ++i;
        } else if (strcmp(word, "-step") == 0) {
            char* end = nullptr;
            const float seconds = value ? strtof(value, &end) : 0.0f;
            // Written as a negated range so that a NaN, which strtof accepts as text, fails too.
            // An empty value reads as 0 and is refused.
            if (!value || *end || !(seconds > 0.0f && seconds <= 1.0f)) {
                ZE_ERROR("ZeOptionsParse - -step needs a frame time above 0 and at most 1 second");
                return 0;
            }
            options->step = seconds;
            ++i;
        } else if (strcmp(word, "-lang") == 0) {
            if (!ParseInt(value, 0, 6, &options->language)) {
                ZE_ERROR("ZeOptionsParse - -lang needs a language number from 0 to 6");
                return 0;
            }
            ++i;
        } else if (strcmp(word, "-level") == 0) {
            // The level table is the game's: the program checks the name before the window opens.
            if (!value || !value[0]) {
                ZE_ERROR("ZeOptionsParse - -level needs a level name or number after it");
                return 0;
            }
            options->level = value;
            ++i;
        } else if (strcmp(word, "-window") == 0) {
            int width = 0, height = 0, used = 0;
            // The %n stores how many characters were read and is not counted in the result. For
            // 1024x768 used is 8 and value[8] is the terminator; anything after the height is
            // refused.
            if (!value || sscanf(value, "%dx%d%n", &width, &height, &used) != 2 || value[used] || width < 64 ||
                height < 64 || width > 16384 || height > 16384) {
                ZE_ERROR("ZeOptionsParse - -window needs a size such as 1024x768");
                return 0;
            }
            options->windowWidth = width;
            options->windowHeight = height;
            ++i;
        } else {
            ZE_WARNING("ZeOptionsParse - unknown option \"%s\" ignored", word);
        }
    }
    return 1;
}

// Relative names would change meaning once the entry sequence makes the program's folder current,
// so this has to run before that. The static buffers keep the names for the whole run, but a
// second call overwrites the first call's names.
int ZeOptionsAnchorPaths(ZeOptions* options) {
    enum { PATH_SIZE = 4096 };
    static char s_data[PATH_SIZE], s_user[PATH_SIZE], s_pads[PATH_SIZE];
    struct Name {
        const char** text;
        char* kept;
    };
    for (const Name& name : {Name{&options->dataFolder, s_data}, Name{&options->userFolder, s_user},
                             Name{&options->padsFile, s_pads}}) {
        // An option that was not given stays null, so its default still applies.
        if (!*name.text) continue;
        if (!PlatPathAbsolute(*name.text, name.kept, PATH_SIZE)) return 0;
        *name.text = name.kept;
    }
    return 1;
}

// The defaults and ranges are repeated here by hand; a change in ZeOptionsParse or
// ZeOptionsDefaults needs the same change in this text.
void ZeOptionsPrintHelp(FILE* out) {
    fputs("tamoquorvex [options]\n"
          "  -data DIR       read the game's data from DIR (default: the program's folder)\n"
          "  -user DIR       keep the log, saves and screenshots in DIR\n"
          "                  (default: $XDG_DATA_HOME/tamoquorvex or ~/.local/share/tamoquorvex)\n"
          "  -headless       no window, sound or pads (also chosen when there is no display)\n"
          "  -frames N       quit after N frames (0, the default: no limit)\n"
          "  -step SECONDS   use a fixed frame time\n"
          "  -memory N       write the program's resident memory to the log every N frames\n"
          "  -pads FILE      read scripted pad and key input from FILE\n"
          "  -lang N         language: 0 English, 1 French, 2 German, 3 Italian, 4 Spanish, 5 Danish, 6 Dutch\n"
          "  -level NAME|N   start on that level instead of the titles: 0 to 126 or a level's file name\n"
          "                  such as c02_b, in any case\n"
          "  -window WxH     window client size (default 1024x768)\n"
          "  -fullscreen     full screen\n"
          "  -debugmenu      offer the development menu in the pause menu\n"
          "  -help           this list\n",
          out);
}
