// The credits text: the line types' layout, the buffer's checks, the line limit, and the scrolled draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zemissing.h"
#include "engine/pc/pcapi.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/ze2d.h"
#include "engine/render/zetext.h"
#include "frontend/text/credits.h"
#include "platform/glyphs.h"
#include "support/capture.h"
#include "support/language_text.h"
#include "support/render_fixture.h"

namespace {

// About 0.133 in the list's own units. The expected heights below add it on top of a line's own
// step wherever a gap opens.
constexpr float kGap = 2.0f / 15.0f;

// Lays credits out in a buffer the fixture owns. CreditLines points into that buffer afterwards,
// so a test reads the records of its latest Load only, and before the fixture is gone.
class CreditsTest : public ::testing::Test {
protected:
    // Both roots point at the temporary folder, so files are found only if the test wrote them.
    // Forgetting the reported files matters because a missing file is reported once: a report from
    // an earlier test would otherwise swallow the one counted here.
    void SetUp() override {
        ZeConsoleInstallPlatformHook();
        PlatDataRootSet(dir.Path().c_str());
        PlatUserRootSet(dir.Path().c_str());
        ZeReportedFilesForget();
        LanguageIndex = 0;
    }
    void TearDown() override {
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }
    // Loads lines from a buffer of size bytes; the bytes used.
    int Load(const std::vector<CreditsLine>& lines, size_t size = kRecords + 4096) {
        // The spare alignof(CreditLine) bytes pay for moving start up to an aligned address. The
        // outer remainder below turns a full step into 0 when the data is aligned already.
        buffer.assign(size + alignof(CreditLine), 0);
        // The buffer starts aligned for the records, so a size counts exactly.
        start = buffer.data() + (alignof(CreditLine) - reinterpret_cast<uintptr_t>(buffer.data()) % alignof(CreditLine)) %
                                    alignof(CreditLine);
        uint8_t* cursor = start;
        uint8_t* end = start + size;
        const TextFile file = CreditsTextWrite(lines);
        // The loader moves cursor past what it takes, so cursor - start is the records plus the
        // texts, or 0 if the records did not fit.
        CreditsLoadMemory(file.bytes.data(), static_cast<int>(file.bytes.size()), "credits", &cursor, &end);
        return static_cast<int>(cursor - start);
    }
    // The records are taken at full count however few lines the text has, so the room for texts is
    // whatever a size has beyond this.
    static constexpr size_t kRecords = CREDIT_LINE_COUNT * sizeof(CreditLine);

    TempDir dir;
    std::vector<uint8_t> buffer;
    uint8_t* start = nullptr;
    ReportCapture capture;
};

TEST_F(CreditsTest, EachTypeTakesItsGapsScaleColourAndAlignment) {
    Load({{"0", "Heading"},       // first line: the heading's gap before it
          {"1", "Title"},         // after a heading: no gap
          {"0", "Heading two"},   // after a title: no gap
          {"2", "Left"},          // the left column leaves y where it is
          {"3", "Right"},         // so the right column shares its row
          {"1", "Title two"},     // after a column line: the title's gap
          {"4", "Name"},
          {"4", ""},              // a type without a text uses its record, nothing else
          {"7", "Seven"},         // types outside 0 to 4 use their record only; 260 is no 4
          {"260", "Wraps"},
          {"4", "Last"}});
    ASSERT_EQ(CreditLineCount, 11);
    ASSERT_EQ(reinterpret_cast<uint8_t*>(CreditLines), start);
    const CreditLine* line = CreditLines;
    float y = kGap;
    EXPECT_FLOAT_EQ(line[0].y, y);
    y += kGap + 0.1f;
    EXPECT_FLOAT_EQ(line[1].y, y);
    y += 0.2f;
    EXPECT_FLOAT_EQ(line[2].y, y);
    y += kGap + 0.1f;
    EXPECT_FLOAT_EQ(line[3].y, y);
    EXPECT_FLOAT_EQ(line[4].y, y);
    y += kGap + 0.2f;
    EXPECT_FLOAT_EQ(line[5].y, y);
    y += 0.2f;
    EXPECT_FLOAT_EQ(line[6].y, y);
    y += 0.15f;
    EXPECT_FLOAT_EQ(line[10].y, y);
    // The height ends below the last line's step, with 2.2 more: 1.483 + 0.15 + 2.2 is about
    // 3.833.
    EXPECT_FLOAT_EQ(CreditsHeight, y + 0.15f + 2.2f);
    struct Look {
        int line;
        float x, scale;
        uint8_t red, green, blue;
        int flags;
    } looks[] = {{0, 0.0f, 0.4f, 255, 191, 0, 1},   {1, 0.0f, 0.6f, 0, 255, 0, 1},     {3, -0.015f, 0.35f, 0, 127, 255, 9},
                 {4, 0.015f, 0.4f, 255, 255, 0, 3}, {6, 0.0f, 0.45f, 0, 255, 255, 1}};
    for (const Look& look : looks) {
        SCOPED_TRACE(look.line);
        EXPECT_FLOAT_EQ(line[look.line].x, look.x);
        EXPECT_FLOAT_EQ(line[look.line].scale, look.scale);
        EXPECT_EQ(line[look.line].red, look.red);
        EXPECT_EQ(line[look.line].green, look.green);
        EXPECT_EQ(line[look.line].blue, look.blue);
        EXPECT_EQ(line[look.line].flags, look.flags);
    }
    EXPECT_STREQ(line[4].text, "Right");
    EXPECT_EQ(line[7].type, 4);
    EXPECT_EQ(line[7].text, nullptr);
    EXPECT_EQ(line[8].type, -1);
    EXPECT_EQ(line[9].type, -1);
    EXPECT_EQ(line[9].text, nullptr);
}

// The texts take 4 and 3 bytes with their terminators, so 7 bytes after the records is an exact
// fit and 6 is one short.
TEST_F(CreditsTest, TheBufferIsCheckedForTheRecordsAndEveryText) {
    const std::vector<CreditsLine> lines = {{"4", "abc"}, {"4", "de"}};
    EXPECT_EQ(Load(lines, kRecords + 4 + 3), static_cast<int>(kRecords + 7));
    EXPECT_STREQ(CreditLines[1].text, "de");
    EXPECT_FALSE(capture.Has("Buffer not big enough"));
    // The text that does not fit takes nothing: the cursor stays after "abc", and the second line
    // keeps its record with a null text.
    EXPECT_EQ(Load(lines, kRecords + 4 + 2), static_cast<int>(kRecords + 4));
    EXPECT_EQ(CreditLines[1].text, nullptr);
    EXPECT_TRUE(capture.Has("CreditBufferAlloc: Buffer not big enough!!!!!!!!!!!!"));
    // Without room for the records nothing is laid out.
    capture.Clear();
    // One byte short of the records: the cursor does not move, and the pointer and count left by
    // the load before are reset.
    EXPECT_EQ(Load(lines, kRecords - 1), 0);
    EXPECT_EQ(CreditLines, nullptr);
    EXPECT_EQ(CreditLineCount, 0);
    EXPECT_TRUE(capture.Has("CreditBufferAlloc: Buffer not big enough!!!!!!!!!!!!"));
    capture.Clear();
    const TextFile file = CreditsTextWrite(lines);
    CreditsLoadMemory(file.bytes.data(), static_cast<int>(file.bytes.size()), "credits", nullptr, nullptr);
    EXPECT_TRUE(capture.Has("CreditBufferAlloc: No buffer!!!!!"));
}

TEST_F(CreditsTest, LinesPastTheRecordsAreReportedOnceAndLeftOut) {
    // The cast gives the list a single element type, which a braced list in a range for needs, as
    // the two sums are int.
    for (int count : {int(CREDIT_LINE_COUNT), CREDIT_LINE_COUNT + 1, CREDIT_LINE_COUNT + 5}) {
        capture.Clear();
        std::vector<CreditsLine> lines(count, {"4", "n"});
        // Each "n" takes two bytes with its terminator, so the texts of a full set of records fill
        // this buffer exactly and the surplus lines have no room of their own.
        Load(lines, kRecords + 2 * CREDIT_LINE_COUNT);
        EXPECT_EQ(CreditLineCount, CREDIT_LINE_COUNT);
        EXPECT_STREQ(CreditLines[CREDIT_LINE_COUNT - 1].text, "n");
        EXPECT_EQ(capture.Count("more than 8192 lines"), count > CREDIT_LINE_COUNT ? 1 : 0) << count;
    }
}

TEST_F(CreditsTest, FilesByLanguageAndAMissingFile) {
    const char* expected[] = {"stuff\\english_credits.txt", "stuff\\french_credits.txt",
                              "stuff\\english_credits.txt", "stuff\\italian_credits.txt",
                              "stuff\\spanish_credits.txt", "stuff\\english_credits.txt",
                              "stuff\\dutch_credits.txt"};
    // Languages 2 and 5 have no credits file of their own and fall back to the English name.
    for (int language = 0; language < 7; ++language) EXPECT_STREQ(CreditsFileName(language), expected[language]);
    dir.Write("stuff/french_credits.txt", CreditsTextWrite({{"1", "Merci"}}).bytes);
    buffer.assign(kRecords + 4096, 0);
    uint8_t* cursor = buffer.data();
    uint8_t* end = buffer.data() + buffer.size();
    LanguageIndex = 1;
    CreditsLoad(&cursor, &end);
    ASSERT_EQ(CreditLineCount, 1);
    EXPECT_STREQ(CreditLines[0].text, "Merci");
    LanguageIndex = 6;
    cursor = buffer.data();
    // Loaded twice on purpose: both attempts fail on the Dutch file, but only one report may
    // appear. The failed load also clears the French line's count and leaves the cursor where it
    // was.
    CreditsLoad(&cursor, &end);
    CreditsLoad(&cursor, &end);
    EXPECT_EQ(CreditLineCount, 0);
    EXPECT_EQ(cursor, buffer.data());
    EXPECT_EQ(capture.Count("stuff\\dutch_credits.txt"), 1);
    LanguageIndex = 0;
}

// The draw on the null device, with the built-in glyphs: each printed line is one 2D batch.
class CreditsDrawTest : public RenderTest {
protected:
    // The built-in glyphs are forced before the font is set up, so the result does not hang on the
    // machine's fonts. The flush starts the batch count at zero, and the two text switches make
    // sure printing is on.
    void SetUp() override {
        RenderTest::SetUp();
        PlatGlyphForceBuiltin(1);
        ZeFontInit(nullptr, nullptr);
        ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
        ZeRndr2DFlush();
        ZeTextSetSuppressed(0);
        ZeTextSetSwitch(1);
    }
    // Pending batches are flushed while the scene is still open, and the font and vertex buffer
    // are released before the base fixture takes the device down.
    void TearDown() override {
        ZeRndr2DFlush();
        d3dEndScene();
        ZeTextFontRelease();
        ZeRndr2DReleaseBuffer();
        PlatGlyphForceBuiltin(0);
        RenderTest::TearDown();
    }
};

TEST_F(CreditsDrawTest, TheListRisesOverTwoMinutesAndOnlyVisibleLinesPrint) {
    // 40 name lines 0.15 apart: the list is 0.15 x 39 + 2.2 + 0.15 high.
    std::vector<CreditsLine> lines(40, {"4", "n"});
    const TextFile file = CreditsTextWrite(lines);
    std::vector<uint8_t> buffer(CREDIT_LINE_COUNT * sizeof(CreditLine) + 4096 + alignof(CreditLine));
    uint8_t* cursor = buffer.data();
    uint8_t* end = buffer.data() + buffer.size();
    CreditsLoadMemory(file.bytes.data(), static_cast<int>(file.bytes.size()), "credits", &cursor, &end);
    const float height = CreditsHeight;
    ASSERT_NEAR(height, 0.15f * 40 + 2.2f, 1e-4f);
    // The offset grows evenly to the full height at 120 and stays there. With a height of 8.2 it
    // is 4.1 at clock 60. At 0 the first line is still below the screen, at -1.25; at 120 the last
    // has left the top, at 1.1.
    struct Case {
        float clock, offset;
        int printed;
    } cases[] = {{0.0f, 0.0f, 0}, {60.0f, height / 2, 13}, {120.0f, height, 0}, {200.0f, height, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        EXPECT_NEAR(CreditsScrollOffset(c.clock), c.offset, 1e-4f);
        // Ending the draw without a flush keeps its batches in place to be counted and read below.
        CreditsDraw(CreditLines, c.clock, 128);
        // The lines on the screen: at clock 60, line i stands at 2.85 - 0.15 i, so lines 13 (0.9) to 25 (-0.9).
        ASSERT_EQ(ZeRndr2DBatchCount(), c.printed);
        if (c.printed) {
            // The first printed is line 13: its bottom (bottom-aligned) at 0.9, in pixels from the top.
            const ZeRndr2DBatch first = ZeRndr2DBatches()[0];
            // Pixel y grows downwards, so the largest y of the first quad's four vertices is its
            // bottom edge.
            float bottom = 0.0f;
            for (int v = first.firstVertex; v < first.firstVertex + 4; ++v)
                bottom = std::max(bottom, ZeRndr2DVertices()[v].y);
            // Height 1 is the top of the screen and -1 the bottom, so 0.9 on 768 rows is pixel
            // 38.4. The tolerance of 2 leaves room for rounding to pixels.
            EXPECT_NEAR(bottom, (1.0f - 0.9f) / 2.0f * 768.0f, 2.0f);
        }
        // Empties the batches so that the next clock's count starts from zero; the 13 of clock 60
        // would otherwise still be there at 120.
        ZeRndr2DFlush();
    }
}

}  // namespace
