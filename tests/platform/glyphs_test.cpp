// The glyph source's faces found by family name: a family's file is found through the system's font
// configuration at the first start of a user folder and remembered there ("font_files.txt"); a later start
// takes it from the file while the font caches it names are unchanged and the file still opens. These run
// on the system's fonts, and skip where there are none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "platform/glyphs.h"
#include "platform/paths.h"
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
        if (line.rfind(word + "\t", 0) == 0) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

class GlyphFaces : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleInstallPlatformHook();
        PlatGlyphForceBuiltin(0);
        PlatGlyphForgetFaceFiles();
        PlatUserRootSet(first.Path().c_str());
        arial = Advances("Arial");
        if (arial[0] == -1) GTEST_SKIP() << "no system fonts";
        remembered = TempDir::Read(first.File(kFile));
    }
    void TearDown() override {
        PlatGlyphForgetFaceFiles();
        PlatUserRootSet(nullptr);
    }
    TempDir first;
    std::vector<int> arial;
    std::string remembered;  // what the first start of a user folder wrote
};

TEST_F(GlyphFaces, AFamilyFoundIsRememberedInTheUserFolderWithTheFontCaches) {
    const std::vector<std::string> faces = Lines(remembered, "face");
    ASSERT_EQ(faces.size(), 1u) << remembered;
    EXPECT_EQ(faces[0].rfind("face\tArial\t0\t/", 0), 0u) << faces[0];
    EXPECT_FALSE(Lines(remembered, "cache").empty()) << remembered;
    // A second family joins the first.
    Advances("Serif");
    const std::string both = TempDir::Read(first.File(kFile));
    EXPECT_EQ(Lines(both, "face").size(), 2u) << both;
}

// A later start in a user folder holding the file: the cases each write the first start's file with a
// change, forget the process's matches and open a family the font configuration would match otherwise
// (its default face), while the file names Arial's face for it. Where the file serves, the family shows
// Arial's glyphs and the file stays; where it cannot, the family is matched again and the file rewritten.
TEST_F(GlyphFaces, ALaterStartTakesTheRememberedFileWhileTheFontCachesAreUnchanged) {
    const std::vector<std::string> caches = Lines(remembered, "cache");
    ASSERT_FALSE(caches.empty()) << "the first start remembered nothing";
    ASSERT_EQ(Lines(remembered, "face").size(), 1u) << remembered;
    const std::string arialLine = Lines(remembered, "face")[0];
    const std::string arialPath = arialLine.substr(arialLine.rfind('\t') + 1);
    std::string cacheLines;
    for (const std::string& line : caches) cacheLines += line + "\n";
    const std::string staleCache = "cache\t12345\t" + caches[0].substr(caches[0].rfind('\t') + 1) + "\n";
    const std::string face = "face\tRemembered Family\t0\t" + arialPath + "\n";

    TempDir elsewhere;
    PlatUserRootSet(elsewhere.Path().c_str());
    const std::vector<int> ownMatch = Advances("Remembered Family");
    if (ownMatch == arial) GTEST_SKIP() << "the default face is Arial's: nothing tells them apart";

    struct Case {
        const char* what;
        std::string text;
        bool serves;
    } cases[] = {
        {"the caches as they were", cacheLines + face, true},
        {"a cache changed since", staleCache + face, false},
        {"no caches named", face, false},
        {"the face's file gone", cacheLines + "face\tRemembered Family\t0\t" + first.File("gone.ttf") + "\n", false},
        {"a cache line damaged", cacheLines + "cache\t\t/\n" + face, false},
        {"damaged face lines around it",
         cacheLines + "face\tRemembered Family\tx\t/a\nface\tRemembered Family\t99999999999\t/b\nface\n\t\t\t\n" + face +
             "face\tRemembered Family\t0",
         true},
        {"a line of bytes", cacheLines + std::string("\x01\xff\t\x80\n", 5) + face, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir later;
        later.Write(kFile, c.text);
        PlatUserRootSet(later.Path().c_str());
        PlatGlyphForgetFaceFiles();
        EXPECT_EQ(Advances("Remembered Family"), c.serves ? arial : ownMatch);
        const std::string after = TempDir::Read(later.File(kFile));
        if (c.serves) {
            EXPECT_EQ(after, c.text) << "the file serves as it is";
        } else {
            EXPECT_EQ(Lines(after, "cache"), caches) << after;
            const std::vector<std::string> faces = Lines(after, "face");
            ASSERT_EQ(faces.size(), 1u) << after;
            EXPECT_EQ(faces[0].rfind("face\tRemembered Family\t", 0), 0u) << after;
            EXPECT_EQ(faces[0].find(arialPath), std::string::npos) << after;
        }
    }
}

}  // namespace
