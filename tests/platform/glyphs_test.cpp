// The glyph source's faces found by family name: a family's file is found through the system's font
// configuration once and remembered in the cache folder ("font_files.txt") with what the answer was worked
// out from; a later start takes it from there while that is unchanged and the file still opens and
// draws. These run on the system's fonts, which the set-up installs (tools/setup.sh: Liberation and DejaVu):
// without them they fail, never skip, since a skipped test counts as passed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "platform/glyphs.h"
#include "platform/paths.h"
#include "platform/threads.h"
#include "support/capture.h"

namespace {

constexpr const char* kFile = "font_files.txt";

// The advances of a few glyphs at 40 pixels: faces of different designs differ in them.
std::vector<int> Advances(const char* family) {
    std::vector<int> advances;
    PlatGlyphFace* face = PlatGlyphFaceOpen(family);
    if (PlatGlyphFaceIsBuiltin(face)) advances.push_back(-1);
    for (const char* c = "Wim@"; *c; ++c) {
        PlatGlyphMetrics metrics{};
        PlatGlyphRender(face, uint8_t(*c), 40, &metrics, nullptr, 0);
        advances.push_back(metrics.advance);
    }
    PlatGlyphFaceClose(face);
    return advances;
}

// The lines of a text that start with the word.
std::vector<std::string> Lines(const std::string& text, const std::string& word) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.rfind(word + "\t", 0) == 0 || line == word) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The last field of a record line (a path).
std::string LastField(const std::string& line) { return line.substr(line.rfind('\t') + 1); }

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// An environment variable set for a test's time, as it was afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        const char* old = getenv(name);
        had_ = old != nullptr;
        if (old) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

class GlyphFaces : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleInstallPlatformHook();
        PlatGlyphForceBuiltin(0);
        PlatGlyphForgetFaceFiles();
        PlatUserRootSet(user.Path().c_str());
        PlatCacheRootSet(cache.Path().c_str());
        arial = Advances("Arial");
        ASSERT_NE(arial[0], -1) << "no system fonts (tools/setup.sh installs them)";
        remembered = TempDir::Read(cache.File(kFile));
    }
    void TearDown() override {
        PlatGlyphForgetFaceFiles();
        PlatUserRootSet(nullptr);
        PlatCacheRootSet(nullptr);
    }
    // A later start: the process's matches forgotten, the record in a cache folder of the text's.
    void LaterStart(const TempDir& folder, const std::string& record) {
        folder.Write(kFile, record);
        PlatCacheRootSet(folder.Path().c_str());
        PlatGlyphForgetFaceFiles();
    }
    TempDir user, cache;
    std::vector<int> arial;
    std::string remembered;  // what the first start wrote
};

TEST_F(GlyphFaces, AFamilyFoundIsRememberedInTheCacheFolderWithWhatItWasFoundFrom) {
    const std::vector<std::string> faces = Lines(remembered, "face");
    ASSERT_EQ(faces.size(), 1u) << remembered;
    EXPECT_EQ(faces[0].rfind("face\tArial\t0\t/", 0), 0u) << faces[0];
    // The face's own file, the configuration's files and the font folders are among the stamps, and the
    // variables that choose the configuration are named.
    const std::vector<std::string> stamps = Lines(remembered, "stamp");
    bool faceFile = false, configFile = false;
    for (const std::string& stamp : stamps) {
        faceFile = faceFile || LastField(stamp) == LastField(faces[0]);
        configFile = configFile || stamp.find(".conf") != std::string::npos;
    }
    EXPECT_TRUE(faceFile) << remembered;
    EXPECT_TRUE(configFile) << remembered;
    EXPECT_FALSE(Lines(remembered, "env").empty()) << remembered;
    EXPECT_FALSE(Exists(user.File(kFile))) << "nothing of the machine's goes into the player's folder";
    // A second family joins the first.
    Advances("Serif");
    const std::string both = TempDir::Read(cache.File(kFile));
    EXPECT_EQ(Lines(both, "face").size(), 2u) << both;
}

// The search for the text font's file is work done early, on a thread of its own. Where no thread can be
// had it is not missed: the start goes on, and the first face opened finds the file itself and draws with
// it.
TEST_F(GlyphFaces, WithoutAThreadTheSearchIsDoneByTheFirstFaceOpened) {
    TempDir later;
    PlatCacheRootSet(later.Path().c_str());
    PlatGlyphForgetFaceFiles();
    PlatThreadStartFailSet(1);
    PlatGlyphSearchStart("Arial");
    PlatThreadStartFailSet(0);
    EXPECT_TRUE(TempDir::Read(later.File(kFile)).empty()) << "the search ran before the face was asked for";
    EXPECT_EQ(Advances("Arial"), arial);
    EXPECT_EQ(Lines(TempDir::Read(later.File(kFile)), "face").size(), 1u);
}

// A later start with a record: the cases each write the first start's record with a change, forget the
// process's matches and open a family the font configuration would match otherwise (its default face),
// while the record names Arial's face for it. Where the record serves, the family shows Arial's glyphs and
// the record stays; where it cannot, the family is matched again and the record written again.
TEST_F(GlyphFaces, ALaterStartTakesTheRecordWhileWhatItWasFoundFromIsUnchanged) {
    const std::vector<std::string> stamps = Lines(remembered, "stamp");
    const std::vector<std::string> variables = Lines(remembered, "env");
    ASSERT_FALSE(stamps.empty()) << "the first start remembered nothing";
    ASSERT_EQ(Lines(remembered, "face").size(), 1u) << remembered;
    const std::string arialPath = LastField(Lines(remembered, "face")[0]);
    const std::string head = Joined(variables) + Joined(stamps);
    const std::string face = "face\tRemembered Family\t0\t" + arialPath + "\n";
    std::vector<std::string> staleStamps = stamps;
    staleStamps[0] = "stamp\t1 2 3\t" + LastField(stamps[0]);
    std::vector<std::string> otherHome = variables;
    for (std::string& line : otherHome)
        if (line.rfind("env\tHOME", 0) == 0) line = "env\tHOME\t/somewhere/else";
    std::vector<std::string> lessVariables(variables.begin() + 1, variables.end());

    TempDir elsewhere;
    PlatCacheRootSet(elsewhere.Path().c_str());
    const std::vector<int> ownMatch = Advances("Remembered Family");
    ASSERT_NE(ownMatch, arial) << "the default face is Arial's, so nothing tells them apart (the set-up installs "
                                  "DejaVu Sans, the default of the font configuration)";

    struct Case {
        const char* what;
        std::string text;
        bool serves;
    } cases[] = {
        {"everything as it was", head + face, true},
        {"a file changed since", Joined(variables) + Joined(staleStamps) + face, false},
        {"no stamps", Joined(variables) + face, false},
        {"a variable changed since", Joined(otherHome) + Joined(stamps) + face, false},
        {"a variable not named", Joined(lessVariables) + Joined(stamps) + face, false},
        {"the face's file gone", head + "face\tRemembered Family\t0\t" + user.File("gone.ttf") + "\n", false},
        {"a stamp line damaged", head + "stamp\t\t/\n" + face, false},
        {"damaged face lines around it",
         head + "face\tRemembered Family\tx\t/a\nface\tRemembered Family\t99999999999\t/b\nface\n\t\t\t\n" + face +
             "face\tRemembered Family\t0",
         true},
        {"a line of bytes", head + std::string("\x01\xff\t\x80\n", 5) + face, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir later;
        LaterStart(later, c.text);
        EXPECT_EQ(Advances("Remembered Family"), c.serves ? arial : ownMatch);
        const std::string after = TempDir::Read(later.File(kFile));
        if (c.serves) {
            EXPECT_EQ(after, c.text) << "the record serves as it is";
        } else {
            EXPECT_EQ(Lines(after, "env"), variables) << after;
            const std::vector<std::string> faces = Lines(after, "face");
            ASSERT_EQ(faces.size(), 1u) << after;
            EXPECT_EQ(faces[0].rfind("face\tRemembered Family\t", 0), 0u) << after;
            EXPECT_EQ(faces[0].find(arialPath), std::string::npos) << after;
        }
    }
}

// The font configuration changed between two starts: a configuration file of its own (FONTCONFIG_FILE)
// that reads the system's, then the same file with Arial mapped to another face. The second start draws
// with the new face, not the one the record of the first names.
TEST_F(GlyphFaces, AChangedFontConfigurationIsNoticedAtTheNextStart) {
    const std::vector<int> serif = Advances("DejaVu Serif");
    ASSERT_TRUE(serif != arial && serif[0] != -1) << "no second face to map Arial to (tools/setup.sh installs DejaVu Serif)";
    TempDir config;
    const std::string plain =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n</fontconfig>\n";
    const std::string mapped =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
        "  <match target=\"pattern\"><test name=\"family\"><string>Arial</string></test>\n"
        "    <edit name=\"family\" mode=\"assign\" binding=\"strong\"><string>DejaVu Serif</string></edit></match>\n"
        "</fontconfig>\n";
    const std::string file = config.Write("fonts.conf", plain);
    ScopedVariable variable("FONTCONFIG_FILE", file);
    TempDir later;
    PlatCacheRootSet(later.Path().c_str());
    PlatGlyphForgetFaceFiles();
    ASSERT_EQ(Advances("Arial"), arial) << "the configuration of the first start";
    ASSERT_EQ(Lines(TempDir::Read(later.File(kFile)), "face").size(), 1u);

    config.Write("fonts.conf", mapped);
    PlatGlyphForgetFaceFiles();
    EXPECT_EQ(Advances("Arial"), serif) << TempDir::Read(later.File(kFile));
    // And back: the record follows the configuration each time.
    config.Write("fonts.conf", plain);
    PlatGlyphForgetFaceFiles();
    EXPECT_EQ(Advances("Arial"), arial);
}

// A font file cut short opens, but its glyphs cannot be read: drawn with, every menu would be without
// words. Where the font configuration finds only such a file, it is reported with its name and the
// built-in face serves; where a record names one, it is reported and the family found again.
TEST_F(GlyphFaces, AFaceThatDrawsNothingIsReportedByNameAndNotDrawnWith) {
    const std::string arialPath = LastField(Lines(remembered, "face")[0]);
    const std::string whole = TempDir::Read(arialPath);
    // Cut short a little past the start of its glyphs' outlines (the TrueType table "glyf"): the tables
    // before them are whole, so the file opens.
    size_t glyphs = 0;
    auto word = [&](size_t at, int bytes) {
        size_t value = 0;
        for (int i = 0; i < bytes; ++i) value = value << 8 | uint8_t(whole[at + size_t(i)]);
        return value;
    };
    const size_t tables = whole.size() > 12 ? word(4, 2) : 0;
    for (size_t i = 0; i < tables && 12 + 16 * (i + 1) <= whole.size(); ++i)
        if (whole.compare(12 + 16 * i, 4, "glyf") == 0) glyphs = word(12 + 16 * i + 8, 4);
    ASSERT_TRUE(glyphs != 0 && glyphs + 64 < whole.size())
        << arialPath << " has no TrueType outlines to cut (the set-up's Liberation Sans has)";
    TempDir fonts;
    const std::string cut = fonts.Write("cut/Cut.ttf", whole.substr(0, glyphs + 64));
    {
        // Only the cut file's folder, and a cache folder of the test's.
        const std::string only = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                                 "  <dir>" + fonts.File("cut") + "</dir>\n  <cachedir>" + fonts.File("fc-cache") +
                                 "</cachedir>\n</fontconfig>\n";
        ScopedVariable variable("FONTCONFIG_FILE", fonts.Write("only.conf", only));
        TempDir later;
        PlatCacheRootSet(later.Path().c_str());
        PlatGlyphForgetFaceFiles();
        ReportCapture capture;
        EXPECT_EQ(Advances("Arial")[0], -1) << capture.All();
        EXPECT_TRUE(capture.Has(cut)) << capture.All();
        // Once a process: the next open takes the built-in face without a word.
        capture.Clear();
        EXPECT_EQ(Advances("Arial")[0], -1);
        EXPECT_FALSE(capture.Has(cut)) << capture.All();
    }
    // The record of an earlier start names the cut file for Arial.
    std::string record = remembered;
    record.replace(record.find("face\tArial\t0\t" + arialPath), std::string("face\tArial\t0\t" + arialPath).size(),
                   "face\tArial\t0\t" + cut);
    TempDir later;
    LaterStart(later, record);
    ReportCapture capture;
    EXPECT_EQ(Advances("Arial"), arial) << capture.All();
    EXPECT_TRUE(capture.Has(cut)) << capture.All();
    EXPECT_EQ(Lines(TempDir::Read(later.File(kFile)), "face")[0], "face\tArial\t0\t" + arialPath);
}

// The search started ahead (at the program's start) leaves its answer for the first face opened: the
// record is there before any face opened, and while the built-in face is forced nothing is searched.
TEST_F(GlyphFaces, ASearchStartedAheadLeavesTheAnswerForTheFirstOpen) {
    TempDir later;
    PlatCacheRootSet(later.Path().c_str());
    PlatGlyphForgetFaceFiles();
    PlatGlyphForceBuiltin(1);
    PlatGlyphSearchStart("Arial");
    PlatGlyphSearchWait();
    PlatGlyphForceBuiltin(0);
    EXPECT_FALSE(Exists(later.File(kFile)));
    PlatGlyphSearchStart("Arial");
    PlatGlyphSearchWait();
    EXPECT_EQ(Lines(TempDir::Read(later.File(kFile)), "face").size(), 1u);
    EXPECT_EQ(Advances("Arial"), arial);
}

// The font file with its character map replaced by one that maps a single character, U+263A, outside the
// printable ASCII range: the new map is appended and the table directory points at it.
std::string WithoutAscii(const std::string& font) {
    const auto put16 = [](std::string& to, uint32_t value) { to += char(value >> 8 & 0xFF), to += char(value & 0xFF); };
    const uint32_t code = 0x263A, glyph = 1;
    std::string map;
    for (uint32_t value : {0u, 1u, 3u, 1u, 0u, 12u}) put16(map, value);  // one table: Windows, Unicode BMP, at 12
    // Format 4: two segments, the character's and the closing 0xFFFF.
    for (uint32_t value :
         {4u, 32u, 0u, 4u, 4u, 1u, 0u, code, 0xFFFFu, 0u, code, 0xFFFFu, (glyph - code) & 0xFFFF, 1u, 0u, 0u})
        put16(map, value);
    std::string out = font;
    out.resize((out.size() + 3) / 4 * 4, '\0');
    const size_t at = out.size();
    out += map;
    const auto word = [&](size_t offset) {
        return uint32_t(uint8_t(out[offset])) << 8 | uint32_t(uint8_t(out[offset + 1]));
    };
    const auto put32 = [&](size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) out[offset + size_t(i)] = char(value >> (24 - 8 * i) & 0xFF);
    };
    for (size_t i = 0, tables = word(4); i < tables && 12 + 16 * (i + 1) <= font.size(); ++i)
        if (out.compare(12 + 16 * i, 4, "cmap") == 0) {
            put32(12 + 16 * i + 8, uint32_t(at));
            put32(12 + 16 * i + 12, uint32_t(map.size()));
            return out;
        }
    return "";
}

// A font file whose face maps none of the printable ASCII characters (a symbol font, or a map damaged)
// opens and draws its one character, but every text the game prints would come out blank or as boxes:
// found for a family through the font configuration or named by the record of an earlier start, it is
// reported with its name and the built-in face serves.
TEST_F(GlyphFaces, AFaceThatMapsNoAsciiIsReportedByNameAndNotDrawnWith) {
    const std::string arialPath = LastField(Lines(remembered, "face")[0]);
    const std::string symbols = WithoutAscii(TempDir::Read(arialPath));
    if (symbols.empty()) GTEST_SKIP() << arialPath << " has no character map to replace";
    TempDir fonts;
    const std::string file = fonts.Write("symbols/Symbols.ttf", symbols);
    {
        // Only that file's folder, and a cache folder of the test's.
        const std::string only =
            "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
            "  <dir>" +
            fonts.File("symbols") + "</dir>\n  <cachedir>" + fonts.File("fc-cache") + "</cachedir>\n</fontconfig>\n";
        ScopedVariable variable("FONTCONFIG_FILE", fonts.Write("only.conf", only));
        TempDir later;
        PlatCacheRootSet(later.Path().c_str());
        PlatGlyphForgetFaceFiles();
        ReportCapture capture;
        EXPECT_EQ(Advances("Arial")[0], -1) << capture.All();
        EXPECT_TRUE(capture.Has(file)) << capture.All();
    }
    std::string record = remembered;
    const std::string line = "face\tArial\t0\t" + arialPath;
    record.replace(record.find(line), line.size(), "face\tArial\t0\t" + file);
    TempDir later;
    LaterStart(later, record);
    ReportCapture capture;
    EXPECT_EQ(Advances("Arial"), arial) << capture.All();
    EXPECT_TRUE(capture.Has(file)) << capture.All();
}

}  // namespace
