// The glyph source: FreeType faces found through fontconfig, and the built-in bitmap face.
#include "platform/glyphs.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/filereplace.h"
#include "platform/glyph/font_libraries.h"
#include "platform/paths.h"
#include "platform/report.h"
#include "platform/threads.h"

namespace {

const PlatFontLibraries& fonts = PlatFontLibrariesFunctions();

// Rows of the printable characters 32 to 126, five pixels wide (bit 4 the leftmost), seven high.
const uint8_t kGlyphs[95][7] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // ' '
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04},  // '!'
    {0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00},  // '"'
    {0x0A, 0x1F, 0x0A, 0x0A, 0x1F, 0x0A, 0x00},  // '#'
    {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04},  // '$'
    {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03},  // '%'
    {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D},  // '&'
    {0x04, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00},  // "'"
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02},  // '('
    {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08},  // ')'
    {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00},  // '*'
    {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00},  // '+'
    {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08},  // ','
    {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},  // '-'
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C},  // '.'
    {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00},  // '/'
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // '0'
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // '1'
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // '2'
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // '3'
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // '4'
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // '5'
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // '6'
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // '7'
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // '8'
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // '9'
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00},  // ':'
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08},  // ';'
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02},  // '<'
    {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00},  // '='
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08},  // '>'
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // '?'
    {0x0E, 0x11, 0x01, 0x0D, 0x15, 0x15, 0x0E},  // '@'
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // 'A'
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},  // 'B'
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},  // 'C'
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C},  // 'D'
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // 'E'
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},  // 'F'
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},  // 'G'
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // 'H'
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 'I'
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C},  // 'J'
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},  // 'K'
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},  // 'L'
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},  // 'M'
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},  // 'N'
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // 'O'
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},  // 'P'
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},  // 'Q'
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},  // 'R'
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},  // 'S'
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},  // 'T'
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // 'U'
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},  // 'V'
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},  // 'W'
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},  // 'X'
    {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04},  // 'Y'
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},  // 'Z'
    {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E},  // '['
    {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00},  // '\\'
    {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E},  // ']'
    {0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00},  // '^'
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F},  // '_'
    {0x08, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00},  // '`'
    {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F},  // 'a'
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E},  // 'b'
    {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E},  // 'c'
    {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F},  // 'd'
    {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E},  // 'e'
    {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08},  // 'f'
    {0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E},  // 'g'
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11},  // 'h'
    {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E},  // 'i'
    {0x02, 0x00, 0x06, 0x02, 0x02, 0x12, 0x0C},  // 'j'
    {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12},  // 'k'
    {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 'l'
    {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11},  // 'm'
    {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11},  // 'n'
    {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E},  // 'o'
    {0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10},  // 'p'
    {0x00, 0x00, 0x0D, 0x13, 0x0F, 0x01, 0x01},  // 'q'
    {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10},  // 'r'
    {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E},  // 's'
    {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06},  // 't'
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D},  // 'u'
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04},  // 'v'
    {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A},  // 'w'
    {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11},  // 'x'
    {0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E},  // 'y'
    {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F},  // 'z'
    {0x02, 0x04, 0x04, 0x08, 0x04, 0x04, 0x02},  // '{'
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},  // '|'
    {0x08, 0x04, 0x04, 0x02, 0x04, 0x04, 0x08},  // '}'
    {0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00},  // '~'

};

// The built-in face: an 8-pixel cell (seven rows and a gap) six pixels wide, scaled to the pixel height.
constexpr int kBuiltinCell = 8;
constexpr int kBuiltinAdvance = 6;

std::mutex gLibraryLock;
FT_Library gLibrary = nullptr;
bool gFallbackReported = false;
int gForceBuiltin = 0;

bool LibraryReady() {
    if (gLibrary) return true;
    return PlatFontLibrariesLoad() && fonts.FT_Init_FreeType(&gLibrary) == 0;
}

// What a file or folder is now: its modification and change times (nanoseconds) and its size, or "-" when
// it does not exist. Any write, replacement or removal changes it; the change time cannot be set back.
std::string StampOf(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return "-";
    return std::to_string(int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec) + " " +
           std::to_string(int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec) + " " +
           std::to_string(int64_t(info.st_size));
}

// The environment the font configuration is read with: the variables that choose its files and folders.
constexpr const char* kConfigVariables[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                                            "XDG_CONFIG_HOME", "XDG_DATA_HOME",   "XDG_CACHE_HOME"};

// The files and folders an answer of the font configuration was worked out from: its configuration files
// and their folders (a file added to or taken from a folder of them changes the folder), the places of a
// user's own configuration even where there is none yet, the font folders and the font caches (fonts
// installed or removed change them), and at last the face's own file.
void AddWatched(std::vector<std::string>* watched, const char* path) {
    if (!path || !path[0]) return;
    for (const std::string& known : *watched)
        if (known == path) return;
    watched->push_back(path);
}

void AddWatchedList(std::vector<std::string>* watched, FcStrList* list, bool withFolders) {
    if (!list) return;
    while (const FcChar8* entry = fonts.FcStrListNext(list)) {
        const std::string path = reinterpret_cast<const char*>(entry);
        AddWatched(watched, path.c_str());
        const size_t slash = path.rfind('/');
        if (withFolders && slash != std::string::npos && slash > 0) AddWatched(watched, path.substr(0, slash).c_str());
    }
    fonts.FcStrListDone(list);
}

void AddUserConfigPlaces(std::vector<std::string>* watched) {
    const char* home = getenv("HOME");
    const char* xdg = getenv("XDG_CONFIG_HOME");
    std::string config = xdg && xdg[0] ? xdg : (home && home[0] ? std::string(home) + "/.config" : "");
    if (!config.empty()) {
        for (const char* place : {"/fontconfig", "/fontconfig/fonts.conf", "/fontconfig/conf.d"})
            AddWatched(watched, (config + place).c_str());
    }
    if (home && home[0])
        for (const char* place : {"/.fonts.conf", "/.fonts.conf.d"}) AddWatched(watched, (std::string(home) + place).c_str());
}

// The file of the best match for the family through the system's font configuration, and what that answer
// was worked out from. False when nothing matched.
bool MatchFaceFile(const char* family, char* path, size_t size, int* index, std::vector<std::string>* watched) {
    // A configuration of our own, destroyed after the match: the library's global one is never freed.
    FcConfig* config = fonts.FcInitLoadConfigAndFonts();
    if (!config) return false;
    // Read once the configuration is loaded: the load may have written the caches.
    AddWatchedList(watched, fonts.FcConfigGetConfigFiles(config), true);
    AddUserConfigPlaces(watched);
    AddWatchedList(watched, fonts.FcConfigGetFontDirs(config), false);
    AddWatchedList(watched, fonts.FcConfigGetCacheDirs(config), false);
    FcPattern* pattern = fonts.FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pattern) {
        fonts.FcConfigDestroy(config);
        return false;
    }
    fonts.FcConfigSubstitute(config, pattern, FcMatchPattern);
    fonts.FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fonts.FcFontMatch(config, pattern, &result);
    bool found = false;
    FcChar8* file = nullptr;
    if (match && fonts.FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        snprintf(path, size, "%s", reinterpret_cast<const char*>(file));
        if (fonts.FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
        found = true;
        AddWatched(watched, path);
    }
    if (match) fonts.FcPatternDestroy(match);
    fonts.FcPatternDestroy(pattern);
    fonts.FcConfigDestroy(config);
    return found;
}

// The answers of earlier starts, kept in the cache folder (PlatCacheRoot): loading the system's font
// configuration costs about 25 M instructions (its files parsed), where the record costs a read and a stat
// of each file it names. The record names the environment and the files the answers were worked out from,
// then a family's face per line:
//   env <TAB> name <TAB> value      (a variable set; "env <TAB> name" when it is not)
//   stamp <TAB> stamp <TAB> path    (StampOf the file or folder then)
//   face <TAB> family <TAB> index <TAB> path
// Its answers serve while the environment and every stamp are as they were: a configuration file changed,
// added or removed, fonts installed or removed, or the face's file replaced make the answer be worked out
// again. A damaged record serves nothing and is written again at the next match.
constexpr const char* kRecordFile = "font_files.txt";
constexpr size_t kRecordFileBytes = 64 * 1024;

struct RememberedFace {
    std::string family, path;
    int index;
};

std::string RecordPath() {
    const std::string root = PlatCacheRoot();
    return root.empty() ? std::string() : root + "/" + kRecordFile;
}

// The record's line of a variable as it is now.
std::string VariableLine(const char* name) {
    const char* value = getenv(name);
    return value ? std::string("env\t") + name + "\t" + value : std::string("env\t") + name;
}

// The faces of the record while what they were worked out from is unchanged; empty otherwise.
std::vector<RememberedFace> ReadRemembered() {
    std::vector<RememberedFace> faces;
    std::string text;
    const std::string path = RecordPath();
    if (path.empty() || PlatReadRegularFile(path.c_str(), kRecordFileBytes, &text) != PLAT_READ_OK) return faces;
    size_t variablesFound = 0, stamps = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        std::vector<std::string> fields;
        for (size_t at = start; at <= end;) {
            size_t tab = text.find('\t', at);
            if (tab == std::string::npos || tab > end) tab = end;
            fields.push_back(text.substr(at, tab - at));
            at = tab + 1;
        }
        start = end + 1;
        char* rest = nullptr;
        if (fields[0] == "env") {
            if (fields.size() < 2) return {};
            bool known = false;
            for (const char* name : kConfigVariables) {
                if (fields[1] != name) continue;
                if (line != VariableLine(name)) return {};  // set, unset or changed since
                known = true;
            }
            if (!known) return {};
            ++variablesFound;
        } else if (fields[0] == "stamp") {
            if (fields.size() != 3 || fields[2].empty() || StampOf(fields[2].c_str()) != fields[1]) return {};
            ++stamps;
        } else if (fields.size() == 4 && fields[0] == "face" && !fields[3].empty()) {
            const long index = strtol(fields[2].c_str(), &rest, 10);
            if (!*rest && !fields[2].empty() && index >= 0 && index < 65536)
                faces.push_back({fields[1], fields[3], int(index)});
        }
    }
    // A record that does not name the whole environment and what it read cannot tell that it is current.
    if (variablesFound != sizeof kConfigVariables / sizeof kConfigVariables[0] || stamps == 0) faces.clear();
    return faces;
}

// Writes the record again with the family's match among the others (a failure only costs the next start
// the font configuration's load: a trace says so).
void Remember(const char* family, const char* path, int index, const std::vector<std::string>& watched) {
    const std::string file = RecordPath();
    if (file.empty()) return;
    // Each line holds one entry: a name, value or path with a tab or a line break in it cannot be written.
    auto fits = [](const char* text) { return !strpbrk(text, "\t\n"); };
    if (!fits(family) || !fits(path)) return;
    for (const char* name : kConfigVariables)
        if (getenv(name) && !fits(getenv(name))) return;
    for (const std::string& place : watched)
        if (!fits(place.c_str())) return;
    std::string text = "# The font files found for the families the game draws with, and what they were found from\n";
    for (const char* name : kConfigVariables) text += VariableLine(name) + "\n";
    for (const std::string& place : watched) text += "stamp\t" + StampOf(place.c_str()) + "\t" + place + "\n";
    for (const RememberedFace& face : ReadRemembered())
        if (face.family != family) text += "face\t" + face.family + "\t" + std::to_string(face.index) + "\t" + face.path + "\n";
    text += std::string("face\t") + family + "\t" + std::to_string(index) + "\t" + path + "\n";
    const size_t slash = file.rfind('/');
    if (slash != std::string::npos && slash > 0) PlatMakeFolders(file.substr(0, slash).c_str());
    int error = 0;
    const PlatReplaceResult result = PlatReplaceFileText(file.c_str(), text, &error);
    if (result != PLAT_REPLACED)
        PLAT_TRACE("glyphs: the font file of \"%s\" is not remembered for the next start: %s %s (%s)", family,
                   file.c_str(), PlatReplaceResultText(result),
                   result == PLAT_REPLACE_NOT_REGULAR ? PlatFileKind(file.c_str()) : strerror(error));
}

// The matches found so far in this process, by family: a process asks for the same few families again
// (each device start makes its fonts). Called under gLibraryLock.
struct FaceFileMatch {
    char family[64];
    char path[1024];
    int index;
    bool found;
    bool draws;     // its face was seen to draw
    bool drawless;  // its face opens but draws nothing (reported): the built-in face serves
};
constexpr int kRememberedMatches = 8;
FaceFileMatch gMatches[kRememberedMatches];
int gMatchCount = 0;

FaceFileMatch* KnownMatch(const char* family) {
    for (int i = 0; i < gMatchCount; ++i)
        if (strcmp(gMatches[i].family, family) == 0) return &gMatches[i];
    return nullptr;
}

void KeepMatch(const char* family, const char* path, int index, bool found) {
    // A family name too long to keep, or a full table, is matched again next time.
    if (gMatchCount >= kRememberedMatches || strlen(family) >= sizeof gMatches[0].family ||
        (found && strlen(path) >= sizeof gMatches[0].path))
        return;
    FaceFileMatch& kept = gMatches[gMatchCount++];
    kept = FaceFileMatch{};
    snprintf(kept.family, sizeof kept.family, "%s", family);
    snprintf(kept.path, sizeof kept.path, "%s", found ? path : "");
    kept.index = found ? index : 0;
    kept.found = found;
}

// Where the file of a family was found: in this process's table, in the record of an earlier start, or by
// the font configuration now.
enum FaceFileSource { kNotFound, kKnown, kRemembered, kMatched };

FaceFileSource FindFaceFile(const char* family, char* path, size_t size, int* index, bool trustRemembered) {
    if (const FaceFileMatch* known = KnownMatch(family)) {
        if (!known->found) return kNotFound;
        snprintf(path, size, "%s", known->path);
        *index = known->index;
        return kKnown;
    }
    if (trustRemembered) {
        for (const RememberedFace& face : ReadRemembered()) {
            if (face.family != family || face.path.size() >= size) continue;
            snprintf(path, size, "%s", face.path.c_str());
            *index = face.index;
            KeepMatch(family, path, *index, true);
            return kRemembered;
        }
    }
    std::vector<std::string> watched;
    const bool found = MatchFaceFile(family, path, size, index, &watched);
    KeepMatch(family, path, *index, found);
    if (found) Remember(family, path, *index, watched);
    return found ? kMatched : kNotFound;
}

// Forgets this process's match of the family (its file no longer opens).
void ForgetMatch(const char* family) {
    for (int i = 0; i < gMatchCount; ++i)
        if (strcmp(gMatches[i].family, family) == 0) gMatches[i] = gMatches[--gMatchCount];
}

// Whether a face draws: every printable character it maps (from "!" to "~", each of which has ink) has
// an outline that loads (unscaled) with a contour at least, and it maps one at least. A file cut short or
// damaged opens, but its glyphs cannot be read, or read as empty where their outlines lie past its end.
bool FaceDraws(FT_Face face) {
    if (!FT_IS_SCALABLE(face)) return true;  // bitmap strikes: read whole when the face opened
    int mapped = 0;
    for (uint32_t code = 33; code < 127; ++code) {
        const FT_UInt glyph = fonts.FT_Get_Char_Index(face, code);
        if (glyph == 0) continue;
        ++mapped;
        if (fonts.FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return false;
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_contours <= 0) return false;
    }
    return mapped > 0;
}

// The face of a family's file, seen to draw once a process. Null when it does not open, or opens but draws
// nothing: that is reported with the file's name, once, and the match remembers it.
FT_Face OpenChecked(const char* family, const char* path, int index) {
    FT_Face face = nullptr;
    if (fonts.FT_New_Face(gLibrary, path, index, &face) != 0) return nullptr;
    FaceFileMatch* known = KnownMatch(family);
    if ((known && known->draws) || FaceDraws(face)) {
        if (known) known->draws = true;
        return face;
    }
    fonts.FT_Done_Face(face);
    PLAT_WARNING("glyphs: the font file %s (face %d, found for \"%s\") opens but its glyphs cannot be read: it "
                 "is not drawn with",
                 path, index, family);
    if (known) known->drawless = true;
    return nullptr;
}

// The face of the family (under gLibraryLock): its file found once a process, opened and seen to draw. A
// file found earlier that no longer opens or draws (fonts removed or replaced) is found again through the
// font configuration. Null when there is none: the built-in face serves.
FT_Face OpenFamily(const char* family) {
    if (!LibraryReady()) return nullptr;
    if (const FaceFileMatch* known = KnownMatch(family))
        if (known->drawless) return nullptr;
    char path[1024];
    int index = 0;
    const FaceFileSource source = FindFaceFile(family, path, sizeof path, &index, true);
    if (source == kNotFound) return nullptr;
    if (FT_Face face = OpenChecked(family, path, index)) return face;
    if (source != kKnown && source != kRemembered) return nullptr;
    const std::string earlier = path;
    ForgetMatch(family);
    if (FindFaceFile(family, path, sizeof path, &index, false) != kMatched) return nullptr;
    if (earlier == path) {
        // The configuration names the same file: a file that draws nothing was reported already.
        if (FaceFileMatch* known = KnownMatch(family)) known->drawless = true;
        return nullptr;
    }
    return OpenChecked(family, path, index);
}

// The search started at the program's start (PlatGlyphSearchStart). Waited for before a face opens, at
// the end of the run and, at the latest, when the program exits.
struct Search {
    std::mutex lock;  // over thread and family
    HANDLE thread = nullptr;
    std::string family;
    void Wait() {
        std::lock_guard<std::mutex> hold(lock);
        if (!thread) return;
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        thread = nullptr;
    }
    ~Search() { Wait(); }
};
Search gSearch;

DWORD SearchThread(void*) {
    std::lock_guard<std::mutex> library(gLibraryLock);
    if (FT_Face face = OpenFamily(gSearch.family.c_str())) fonts.FT_Done_Face(face);
    return 0;
}

int BuiltinAdvance(int pixelHeight) { return (kBuiltinAdvance * pixelHeight + kBuiltinCell / 2) / kBuiltinCell; }

}  // namespace

struct PlatGlyphFace {
    FT_Face face = nullptr;  // null: the built-in face
    int pixelHeight = 0;     // the size the FreeType face is set to
};

const uint8_t* PlatGlyphBuiltinRows(uint32_t code) { return code >= 32 && code <= 126 ? kGlyphs[code - 32] : nullptr; }

void PlatGlyphForceBuiltin(int on) { gForceBuiltin = on ? 1 : 0; }

int PlatGlyphBuiltinForced() { return gForceBuiltin; }

void PlatGlyphForgetFaceFiles() {
    gSearch.Wait();
    std::lock_guard<std::mutex> hold(gLibraryLock);
    gMatchCount = 0;
}

PlatGlyphFace* PlatGlyphFaceOpen(const char* family) {
    PlatGlyphFace* made = new PlatGlyphFace;
    if (gForceBuiltin || !family || !family[0]) return made;
    gSearch.Wait();
    std::lock_guard<std::mutex> hold(gLibraryLock);
    made->face = OpenFamily(family);
    if (!made->face && !gFallbackReported) {
        gFallbackReported = true;
        PLAT_WARNING("glyphs: no face for \"%s\"; the built-in glyphs serve", family);
    }
    return made;
}

void PlatGlyphSearchStart(const char* family) {
    if (gForceBuiltin || !family || !family[0]) return;
    std::lock_guard<std::mutex> hold(gSearch.lock);
    if (gSearch.thread) return;
    gSearch.family = family;
    // The search is work done early, not work of its own: without its thread, the first face opened
    // finds the file itself.
    gSearch.thread = CreateThread(nullptr, 0, SearchThread, nullptr, 0, nullptr);
    if (!gSearch.thread)
        PLAT_TRACE("glyphs: no thread for the search of \"%s\"; the first face opened looks for it", family);
}

void PlatGlyphSearchWait() { gSearch.Wait(); }

void PlatGlyphFaceClose(PlatGlyphFace* face) {
    if (!face) return;
    if (face->face) {
        std::lock_guard<std::mutex> hold(gLibraryLock);
        fonts.FT_Done_Face(face->face);
    }
    delete face;
}

int PlatGlyphFaceIsBuiltin(const PlatGlyphFace* face) { return !face || !face->face; }

namespace {

bool SetSize(PlatGlyphFace* face, int pixelHeight) {
    if (face->pixelHeight == pixelHeight) return true;
    if (fonts.FT_Set_Pixel_Sizes(face->face, 0, FT_UInt(pixelHeight)) != 0) return false;
    face->pixelHeight = pixelHeight;
    return true;
}

}  // namespace

int PlatGlyphLineHeight(PlatGlyphFace* face, int pixelHeight) {
    if (pixelHeight < 1) pixelHeight = 1;
    if (!face || !face->face || !SetSize(face, pixelHeight)) return pixelHeight;
    int height = int(face->face->size->metrics.height >> 6);
    return height > 0 ? height : pixelHeight;
}

int PlatGlyphRender(PlatGlyphFace* face, uint32_t code, int pixelHeight, PlatGlyphMetrics* metrics, uint8_t* coverage,
                    int capacity) {
    if (pixelHeight < 1) pixelHeight = 1;
    *metrics = PlatGlyphMetrics{};
    if (!face || !face->face) {
        metrics->advance = BuiltinAdvance(pixelHeight);
        const uint8_t* rows = PlatGlyphBuiltinRows(code);
        if (!rows) return 0;
        // Nearest sampling of the 5 x 7 rows into the scaled cell.
        metrics->width = (5 * pixelHeight + kBuiltinCell / 2) / kBuiltinCell;
        metrics->height = (7 * pixelHeight + kBuiltinCell / 2) / kBuiltinCell;
        if (metrics->width < 1) metrics->width = 1;
        if (metrics->height < 1) metrics->height = 1;
        if (coverage) {
            for (int y = 0; y < metrics->height && (y + 1) * metrics->width <= capacity; ++y) {
                int row = y * 7 / metrics->height;
                for (int x = 0; x < metrics->width; ++x) {
                    int column = x * 5 / metrics->width;
                    coverage[y * metrics->width + x] = (rows[row] & (0x10 >> column)) ? 255 : 0;
                }
            }
        }
        return 1;
    }
    std::lock_guard<std::mutex> hold(gLibraryLock);
    if (!SetSize(face, pixelHeight)) return 0;
    FT_UInt glyph = fonts.FT_Get_Char_Index(face->face, code);
    if (glyph == 0 || fonts.FT_Load_Glyph(face->face, glyph, FT_LOAD_RENDER) != 0) {
        if (fonts.FT_Load_Char(face->face, ' ', FT_LOAD_DEFAULT) == 0)
            metrics->advance = int(face->face->glyph->advance.x >> 6);
        return 0;
    }
    FT_GlyphSlot slot = face->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int ascender = int(face->face->size->metrics.ascender >> 6);
    metrics->width = int(bitmap.width);
    metrics->height = int(bitmap.rows);
    metrics->left = slot->bitmap_left;
    metrics->top = ascender - slot->bitmap_top;
    metrics->advance = int(slot->advance.x >> 6);
    if (coverage && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        for (int y = 0; y < metrics->height && (y + 1) * metrics->width <= capacity; ++y)
            memcpy(coverage + y * metrics->width, bitmap.buffer + y * bitmap.pitch, size_t(metrics->width));
    }
    return 1;
}
