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

// A font cache folder of the system's font configuration and its modification time (-1 when it does
// not exist): fonts installed or removed change the caches, and so the time.
struct FontCache {
    std::string folder;
    int64_t modified;
};

int64_t ModifiedTime(const char* folder) {
    struct stat info;
    if (stat(folder, &info) != 0) return -1;
    return int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// The file of the best match for the family through the system's font configuration, and the caches
// that configuration reads. False when nothing matched.
bool MatchFaceFile(const char* family, char* path, size_t size, int* index, std::vector<FontCache>* caches) {
    // A configuration of our own, destroyed after the match: the library's global one is never freed.
    FcConfig* config = fonts.FcInitLoadConfigAndFonts();
    if (!config) return false;
    if (FcStrList* folders = fonts.FcConfigGetCacheDirs(config)) {
        while (const FcChar8* folder = fonts.FcStrListNext(folders)) {
            const char* name = reinterpret_cast<const char*>(folder);
            caches->push_back({name, ModifiedTime(name)});
        }
        fonts.FcStrListDone(folders);
    }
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
    }
    if (match) fonts.FcPatternDestroy(match);
    fonts.FcPatternDestroy(pattern);
    fonts.FcConfigDestroy(config);
    return found;
}

// The matches of earlier starts, kept in the user folder: loading the system's font configuration costs
// about 27 M instructions (its files parsed), where the file costs a read and a stat per font cache. The
// file names the caches with their modification times, then a family's face per line:
//   cache <TAB> time <TAB> folder
//   face <TAB> family <TAB> index <TAB> path
// Its matches serve while every cache still has its time (fonts installed or removed change the caches).
// A damaged file serves nothing and is written again at the next match.
constexpr const char* kRememberedFile = "font_files.txt";
constexpr size_t kRememberedFileBytes = 16 * 1024;

struct RememberedFace {
    std::string family, path;
    int index;
};

std::string RememberedPath() { return std::string(PlatUserRoot()) + "/" + kRememberedFile; }

// The faces of the file while its caches are as they were; empty otherwise.
std::vector<RememberedFace> ReadRemembered() {
    std::vector<RememberedFace> faces;
    std::string text;
    if (PlatReadRegularFile(RememberedPath().c_str(), kRememberedFileBytes, &text) != PLAT_READ_OK) return faces;
    bool cachesKnown = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> fields;
        for (size_t at = start; at <= end;) {
            size_t tab = text.find('\t', at);
            if (tab == std::string::npos || tab > end) tab = end;
            fields.push_back(text.substr(at, tab - at));
            at = tab + 1;
        }
        start = end + 1;
        char* rest = nullptr;
        if (fields.size() == 3 && fields[0] == "cache") {
            const long long modified = strtoll(fields[1].c_str(), &rest, 10);
            if (*rest || fields[1].empty() || ModifiedTime(fields[2].c_str()) != modified) return {};
            cachesKnown = true;
        } else if (fields.size() == 4 && fields[0] == "face" && !fields[3].empty()) {
            const long index = strtol(fields[2].c_str(), &rest, 10);
            if (!*rest && !fields[2].empty() && index >= 0 && index < 65536)
                faces.push_back({fields[1], fields[3], int(index)});
        }
    }
    if (!cachesKnown) faces.clear();  // a file without its caches cannot tell that it is current
    return faces;
}

// Writes the file again with the family's match among the others (a failure only costs the next start
// the font configuration's load: a trace says so).
void Remember(const char* family, const char* path, int index, const std::vector<FontCache>& caches) {
    if (strpbrk(family, "\t\n") || strpbrk(path, "\t\n")) return;  // a line cannot hold them
    std::vector<RememberedFace> faces = ReadRemembered();
    std::string text = "# The font files found for the families the game draws with, and the font caches they were found with\n";
    for (const FontCache& cache : caches) text += "cache\t" + std::to_string(cache.modified) + "\t" + cache.folder + "\n";
    for (const RememberedFace& face : faces)
        if (face.family != family) text += "face\t" + face.family + "\t" + std::to_string(face.index) + "\t" + face.path + "\n";
    text += std::string("face\t") + family + "\t" + std::to_string(index) + "\t" + path + "\n";
    const std::string file = RememberedPath();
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
};
constexpr int kRememberedMatches = 8;
FaceFileMatch gMatches[kRememberedMatches];
int gMatchCount = 0;

void KeepMatch(const char* family, const char* path, int index, bool found) {
    // A family name too long to keep, or a full table, is matched again next time.
    if (gMatchCount >= kRememberedMatches || strlen(family) >= sizeof gMatches[0].family ||
        (found && strlen(path) >= sizeof gMatches[0].path))
        return;
    FaceFileMatch& kept = gMatches[gMatchCount++];
    snprintf(kept.family, sizeof kept.family, "%s", family);
    snprintf(kept.path, sizeof kept.path, "%s", found ? path : "");
    kept.index = found ? index : 0;
    kept.found = found;
}

// Where the file of a family was found: in this process's table, in the file of an earlier start, or by
// the font configuration now.
enum FaceFileSource { kNotFound, kKnown, kRemembered, kMatched };

FaceFileSource FindFaceFile(const char* family, char* path, size_t size, int* index, bool trustRemembered) {
    for (int i = 0; i < gMatchCount; ++i) {
        const FaceFileMatch& known = gMatches[i];
        if (strcmp(known.family, family) != 0) continue;
        if (!known.found) return kNotFound;
        snprintf(path, size, "%s", known.path);
        *index = known.index;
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
    std::vector<FontCache> caches;
    const bool found = MatchFaceFile(family, path, size, index, &caches);
    KeepMatch(family, path, *index, found);
    if (found) Remember(family, path, *index, caches);
    return found ? kMatched : kNotFound;
}

// Forgets this process's match of the family (its file no longer opens).
void ForgetMatch(const char* family) {
    for (int i = 0; i < gMatchCount; ++i)
        if (strcmp(gMatches[i].family, family) == 0) gMatches[i] = gMatches[--gMatchCount];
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
    std::lock_guard<std::mutex> hold(gLibraryLock);
    gMatchCount = 0;
}

PlatGlyphFace* PlatGlyphFaceOpen(const char* family) {
    PlatGlyphFace* made = new PlatGlyphFace;
    if (gForceBuiltin || !family || !family[0]) return made;
    std::lock_guard<std::mutex> hold(gLibraryLock);
    char path[1024];
    int index = 0;
    if (LibraryReady()) {
        FaceFileSource source = FindFaceFile(family, path, sizeof path, &index, true);
        if (source != kNotFound && fonts.FT_New_Face(gLibrary, path, index, &made->face) == 0) return made;
        // A file found earlier that no longer opens (fonts removed or replaced): matched again now.
        if (source == kKnown || source == kRemembered) {
            ForgetMatch(family);
            if (FindFaceFile(family, path, sizeof path, &index, false) == kMatched &&
                fonts.FT_New_Face(gLibrary, path, index, &made->face) == 0)
                return made;
        }
    }
    made->face = nullptr;
    if (!gFallbackReported) {
        gFallbackReported = true;
        PLAT_WARNING("glyphs: no face for \"%s\"; the built-in glyphs serve", family);
    }
    return made;
}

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
