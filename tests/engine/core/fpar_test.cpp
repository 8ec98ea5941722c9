/*
 * Drives the text parser of zefpar.h over memory buffers and files. A parser is opened,
 * ZeFParReadLine moves to the next line that is neither blank nor a comment, ZeFParGetWord and the
 * number readers take that line apart from left to right, and ZeFParClose gives the parser back.
 * Only three parsers can be open at once, so a test that leaves one open takes it from the tests
 * after it. The keyword tests add a stack of tables that sends a word to a handler, and the last
 * tests read through the file layer, from a temporary directory and an archive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/datsys.h"
#include "engine/core/zefile.h"
#include "engine/core/zefpar.h"
#include "platform/paths.h"
#include "support/archive_builder.h"
#include "support/capture.h"
#include "support/settings_text.h"

namespace {

using Lines = std::vector<std::vector<std::string>>;

// Every logical line of the text, split into its words.
Lines Parse(const std::string& text) {
    ZeFPar* parser = ZeFParOpenMemory(text.data(), int(text.size()));
    // EXPECT, because a fatal ASSERT returns without a value and cannot stand in a function that
    // returns Lines; the loop therefore tests the pointer again.
    EXPECT_NE(parser, nullptr);
    Lines lines;
    while (parser && ZeFParReadLine(parser)) {
        // ZeFParGetWord returns the length of the word, so the inner loop would also stop at an
        // empty quoted word standing alone, not just at the end of the line.
        lines.emplace_back();
        while (ZeFParGetWord(parser)) lines.back().push_back(ZeFParWord(parser));
    }
    ZeFParClose(parser);
    return lines;
}

TEST(FPar, LinesWordsQuotesAndComments) {
    struct Case {
        const char* what;
        // A std::string can hold a zero byte if it is built with its length: the 6 in the zero
        // byte case keeps "c" in the data, where it must not become a line.
        std::string text;
        Lines lines;
    } cases[] = {
        {"only blank and comment lines", "; header\n\n   \t\n;x\r\n", {}},
        {"comment after a value", "key = 5 ; five\r\nnext", {{"key", "=", "5"}, {"next"}}},
        {"commas and blanks in any mix", "a,b , c,,d\te", {{"a", "b", "c", "d", "e"}}},
        {"quotes keep commas and semicolons", "name \"x, y;z\" w\n", {{"name", "x, y;z", "w"}}},
        {"line ends: LF, CRLF and a lone CR", "a\nb\r\nc\rd\r", {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"comment line ended by a lone CR", ";c\rx", {{"x"}}},
        {"a zero byte ends the data", std::string("a\nb\0c\n", 6), {{"a"}, {"b"}}},
        {"empty quotes end the word", "x\"\"y", {{"x", "y"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Parse(c.text), c.lines);
    }
}

TEST(FPar, LineNumbersCountPhysicalLines) {
    const std::string text = "; comment\n\nfirst\r\n\n  ; more\nsecond";
    ZeFPar* parser = ZeFParOpenMemory(text.data(), int(text.size()));
    ASSERT_NE(parser, nullptr);
    // The return value matches the length of the line, 5 for "first", while lineNumber is 3
    // because the skipped comment and blank line count too.
    EXPECT_EQ(ZeFParReadLine(parser), 5);
    EXPECT_EQ(parser->lineNumber, 3);
    // Both values are 6 by coincidence: "second" has six letters and stands on the sixth physical
    // line.
    EXPECT_EQ(ZeFParReadLine(parser), 6);
    EXPECT_EQ(parser->lineNumber, 6);
    EXPECT_EQ(ZeFParReadLine(parser), 0);
    EXPECT_EQ(ZeFParReadLine(parser), 0);
    ZeFParClose(parser);
}

TEST(FPar, WordPositionAndEmptyQuotedWord) {
    const std::string text = "  alpha, \"\" gamma";
    ZeFPar* parser = ZeFParOpenMemory(text.data(), int(text.size()));
    ASSERT_TRUE(ZeFParReadLine(parser));
    EXPECT_EQ(ZeFParGetWord(parser), 5);
    // The start is where the scan for the word began, before the two blanks, and not index 2 where
    // the letters are.
    EXPECT_EQ(ZeFParLastWordStart(), 0);
    EXPECT_EQ(parser->linePosition, 7);  // on the comma after the word
    // An empty quoted word returns 0 just as the end of the line does, so a caller that stops at 0
    // misses "gamma".
    EXPECT_EQ(ZeFParGetWord(parser), 0);  // ""
    EXPECT_EQ(ZeFParGetWord(parser), 5);
    EXPECT_STREQ(parser->word, "gamma");
    EXPECT_EQ(ZeFParGetWord(parser), 0);
    ZeFParClose(parser);
}

TEST(FPar, LongLinesAreCutWithAWarning) {
    const std::string text = std::string(600, 'x') + " tail\nnext\n";
    ReportCapture capture;
    Lines lines = Parse(text);
    ASSERT_EQ(lines.size(), 2u);
    // The first 511 characters are kept and the rest of the line is dropped up to its line end, so
    // " tail" neither joins the word nor shows up as a line of its own.
    EXPECT_EQ(lines[0], std::vector<std::string>{std::string(511, 'x')});
    EXPECT_EQ(lines[1], std::vector<std::string>{"next"});
    EXPECT_TRUE(capture.Has("line 1 is longer than 511 characters"));
}

TEST(FPar, SixteenBitTextGivesTheSameLinesAndWords) {
    const std::string text = "; settings\r\nscale = 1.5, \"a b;c\"\r\n\r\ncolour 255,128,64 ; rgb\r\nend";
    const Lines expected = Parse(text);
    // The 8-bit result is the reference for all encodings; checking its size keeps the comparisons
    // below from passing on empty results.
    ASSERT_EQ(expected.size(), 3u);
    // Without the two-byte mark at the front, the parser has to find the width and byte order from
    // the text itself.
    std::string unmarked = EncodeText(text, TEXT_16BIT_LITTLE).substr(2);
    // The last entry is 8-bit text behind a UTF-8 mark. If the mark were kept, it would stand
    // before the first ";" and turn that comment into a fourth line.
    const std::string encodings[] = {EncodeText(text, TEXT_16BIT_LITTLE), EncodeText(text, TEXT_16BIT_BIG), unmarked,
                                     EncodeText(text, TEXT_16BIT_BIG).substr(2), "\xEF\xBB\xBF" + text};
    for (const std::string& encoded : encodings) EXPECT_EQ(Parse(encoded), expected);

    // Wide lines hold 255 characters.
    ReportCapture capture;
    Lines lines = Parse(EncodeText(std::string(300, 'w') + "\n", TEXT_16BIT_BIG));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0][0], std::string(255, 'w'));
    // A 16-bit character beyond 8 bits is narrowed to "?"; an odd last byte ends the data.
    std::string wide = EncodeText("ab", TEXT_16BIT_LITTLE) + "\x42\x30" + EncodeText("c", TEXT_16BIT_LITTLE).substr(2) + "d";
    EXPECT_EQ(Parse(wide), (Lines{{"ab?c"}}));
}

// A text that ends inside a line or inside a 16-bit character says so once it is read whole: the sign of a
// file cut short, which readers report. A last line with its line end, blank lines or a comment at the end
// say nothing.
TEST(FPar, ATextEndingInsideALineOrCharacterIsMarkedCut) {
    struct Case {
        const char* what;
        std::string text;
        // The expected endCut. For a lone CR at the end the other lines decide: after a CR LF line
        // it is half a line end, so 1, but where every line ends in CR it is complete, so 0.
        int cut;
    } cases[] = {
        {"last line ended", "a 1\nb 2\n", 0},
        {"last line ended by CR LF", "a 1\r\nb 2\r\n", 0},
        {"blank and comment lines at the end", "a 1\n  \n; end", 0},
        {"empty", "", 0},
        {"last line without its end", "a 1\nb \"two wor", 1},
        {"last line ended by CR alone, the others by CR LF", "a 1\r\nb 2\r", 1},
        {"every line ended by CR alone", "a 1\rb 2\r", 0},
        {"a zero byte inside a line", std::string("a 1\nb 2", 7) + std::string(1, '\0') + "x\n", 1},
        {"16-bit, whole", EncodeText("a 1\r\n", TEXT_16BIT_LITTLE), 0},
        {"16-bit, cut inside a character", EncodeText("a 1\r\n", TEXT_16BIT_LITTLE) + "b", 1},
        {"16-bit, cut inside a line", EncodeText("a 1\r\nb", TEXT_16BIT_BIG), 1},
    };
    for (const Case& c : cases) {
        ZeFPar* parser = ZeFParOpenMemory(c.text.data(), int(c.text.size()));
        ASSERT_NE(parser, nullptr) << c.what;
        while (ZeFParReadLine(parser)) {
        }
        // Read only after ZeFParReadLine has returned 0, since the flag is settled once the whole
        // text has been read.
        EXPECT_EQ(parser->endCut, c.cut) << c.what;
        ZeFParClose(parser);
    }
}

// Handlers receive nothing but the parser, so they leave their results in these globals, which a
// test has to reset before it uses them.
int g_scale;
float g_fog;
std::vector<std::string> g_seen;

// Runs when its keyword has just been read, so the next value on the same line is the argument.
void OnScale(ZeFPar* parser) { g_scale = ZeFParGetInt(parser); }
void OnFog(ZeFPar* parser) { g_fog = ZeFParGetFloat(parser); }
void OnEnd(ZeFPar* parser) { ZeFParPopCommands(parser); }
void OnUnmatched(ZeFPar* parser) { g_seen.push_back(ZeFParWord(parser)); }
// A null pair ends the table. While this table is on top, words are looked up here and not in
// kTop, until "}" pops it.
const ZeFParCommand kSection[] = {{"FOG", OnFog}, {"}", OnEnd}, {nullptr, nullptr}};
void OnSection(ZeFPar* parser) { ZeFParPushCommands(parser, kSection); }
const ZeFParCommand kTop[] = {{"SCALE", OnScale}, {"Section", OnSection}, {nullptr, nullptr}};

TEST(FPar, KeywordTablesDispatch) {
    g_scale = 0;
    g_fog = 0;
    g_seen.clear();
    ZeFParSetUnmatchedHandler(OnUnmatched);
    // Traced: 31 is stored, "section" pushes kSection, 2.5 goes to g_fog, the inner "scale" has no
    // match and lands in g_seen, "}" pops, and "Scale" overwrites 31 with -12. Keywords match in
    // either case.
    const std::string text = "scale 31\nsection\n fog 2.5\n scale 9\n}\nScale -12\nunknown\n";
    ZeFPar* parser = ZeFParOpenMemory(text.data(), int(text.size()));
    ZeFParPushCommands(parser, kTop);
    while (ZeFParReadLine(parser)) {
        if (ZeFParGetWord(parser)) ZeFParInterpretWord(parser);
    }
    // The handler is set without naming a parser, so it would stay in force for later tests.
    ZeFParSetUnmatchedHandler(nullptr);
    EXPECT_EQ(g_scale, -12);
    EXPECT_EQ(g_fog, 2.5f);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"scale", "unknown"}));  // "scale" inside the section
    // commandTop is an index: 0 means that kTop alone is left, and -1 that the stack is empty,
    // where a further pop changes nothing.
    EXPECT_EQ(parser->commandTop, 0);
    EXPECT_EQ(ZeFParPopCommands(parser), -1);
    EXPECT_EQ(ZeFParPopCommands(parser), -1);
    ZeFParClose(parser);
}

TEST(FPar, LimitsAreReported) {
    ReportCapture capture;
    const std::string text = std::string(64, 'k') + " " + std::string(63, 'K');
    ZeFPar* parser = ZeFParOpenMemory(text.data(), int(text.size()));
    const ZeFParCommand table[] = {{"KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK", OnUnmatched},
                                   {nullptr, nullptr}};
    for (int i = 0; i < ZE_FPAR_STACK_SIZE; ++i) ZeFParPushCommands(parser, table);
    EXPECT_FALSE(capture.Has("deep already"));
    // The eight pushes above fill indexes 0 to 7. This ninth one is refused, and the table on top
    // stays in use, as the match below shows.
    ZeFParPushCommands(parser, kTop);
    EXPECT_TRUE(capture.Has("ZeFParPushCommands - keyword tables are 8 deep already"));
    EXPECT_EQ(parser->commandTop, 7);

    g_seen.clear();
    ASSERT_TRUE(ZeFParReadLine(parser));
    // The word is read whole at 64 characters; only the keyword lookup refuses it. The next word,
    // at 63, is the longest that is still looked up.
    ASSERT_EQ(ZeFParGetWord(parser), 64);
    ZeFParInterpretWord(parser);
    EXPECT_TRUE(capture.Has("too long to be a keyword"));
    ASSERT_EQ(ZeFParGetWord(parser), 63);
    ZeFParInterpretWord(parser);
    EXPECT_EQ(g_seen.size(), 1u);

    ZeFPar* second = ZeFParOpenMemory("", 0);
    ZeFPar* third = ZeFParOpenMemory("", 0);
    ASSERT_TRUE(second && third);
    // The parser opened at the top of the test is still open and counts as the first of the three.
    EXPECT_EQ(ZeFParOpenMemory("", 0), nullptr);
    EXPECT_TRUE(capture.Has("Too many File Parsers open at once - maximum = 3"));
    ZeFParClose(second);
    ZeFPar* again = ZeFParOpenMemory("", 0);
    // A closed parser is handed out again, so a pointer kept after ZeFParClose may refer to
    // someone else's parser.
    EXPECT_EQ(again, second);
    ZeFParClose(again);
    ZeFParClose(third);
    ZeFParClose(parser);
}

class FParFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatDataRootSet(dir.Path().c_str());
        PlatUserRootSet(dir.Path().c_str());
    }
    void TearDown() override {
        // TearDown also runs when a failed ASSERT has left the test early; the archive is a local
        // of the test body and no longer exists by then.
        ZeFileSetDataArchive(nullptr);
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }
    TempDir dir;
};

// A file larger than the read buffer, in 16-bit text, read through the file layer.
TEST_F(FParFileTest, ReadsFilesAcrossBufferRefills) {
    std::string text;
    // The lines come to about 33 KB in 16-bit form. Each value is three times its line index, so a
    // line lost or doubled at a refill upsets every check after it.
    for (int i = 0; i < 1000; ++i) text += "value" + std::to_string(i) + " = " + std::to_string(i * 3) + "\r\n";
    dir.Write("Levels/settings.txt", EncodeText(text, TEXT_16BIT_LITTLE));
    // The name differs from the written one in case and separator, which the file layer has to
    // bridge.
    ZeFPar* parser = ZeFParOpen("levels\\settings.txt");
    ASSERT_NE(parser, nullptr);
    int lines = 0;
    while (ZeFParReadLine(parser)) {
        // Steps over the name and the "=", so that ZeFParGetInt meets the number.
        ZeFParGetWord(parser);
        ZeFParGetWord(parser);
        EXPECT_EQ(ZeFParGetInt(parser), lines * 3);
        ++lines;
    }
    EXPECT_EQ(lines, 1000);
    ZeFParClose(parser);
    EXPECT_EQ(ZeFParOpen("levels\\missing.txt"), nullptr);
}

// One member of an archive is open at a time: while a parser reads a member, opening a second member
// of the same archive (an include) finds the archive busy and falls back to host files.
TEST_F(FParFileTest, IncludeFromTheArchiveWhileAMemberIsOpen) {
    ArchiveImage image = BuildArchive({{"script.txt", "include other.txt\n"}, {"other.txt", "x\n"}});
    dir.Write("game.dat", image.bytes);
    ZeDatArchive archive;
    ASSERT_TRUE(ZeDatArchiveOpen(&archive, ZeFileOpen("game.dat", 0)));
    ZeFileSetDataArchive(&archive);
    ZeFPar* parser = ZeFParOpen("script.txt");
    ASSERT_NE(parser, nullptr);
    ASSERT_TRUE(ZeFParReadLine(parser));
    // The only line of script.txt has been read, but its member stays open until ZeFParClose, and
    // no host file of this name exists yet.
    EXPECT_EQ(ZeFParOpen("other.txt"), nullptr);
    dir.Write("other.txt", "host\n");
    ZeFPar* include = ZeFParOpen("other.txt");
    ASSERT_NE(include, nullptr);
    ASSERT_TRUE(ZeFParReadLine(include) && ZeFParGetWord(include));
    EXPECT_STREQ(include->word, "host");
    ZeFParClose(include);
    ZeFParClose(parser);
    // With both parsers closed the archive is free again, and its member is preferred to the host
    // file, which still exists.
    include = ZeFParOpen("other.txt");
    ASSERT_TRUE(ZeFParReadLine(include) && ZeFParGetWord(include));
    EXPECT_STREQ(include->word, "x");
    ZeFParClose(include);
    // Detached before it is closed, so that the file layer never holds a closed archive.
    ZeFileSetDataArchive(nullptr);
    ZeDatArchiveClose(&archive);
}

}  // namespace
