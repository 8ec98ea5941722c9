// The language text: the file's lines into GameTextTable and the texts' share, the save messages'
// translations, and the language list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zemissing.h"
#include "engine/pc/pcapi.h"
#include "frontend/menus/apisave.h"
#include "frontend/text/gametext.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/language_text.h"

namespace {

class GameTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleInstallPlatformHook();
        PlatDataRootSet(dir.Path().c_str());
        PlatUserRootSet(dir.Path().c_str());
        ZeReportedFilesForget();
        LanguageIndex = 0;
        share.assign(1 << 16, 0);
    }
    void TearDown() override {
        GameTextClear();
        LanguageIndex = 0;
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }
    // Loads the language's file from a share of size bytes; the bytes it used.
    int Load(int size = 1 << 16) {
        cursor = share.data();
        GameTextLoad(&cursor, share.data() + size);
        return static_cast<int>(cursor - share.data());
    }
    std::string Text(int id) const { return GameTextTable[id] ? GameTextTable[id] : "(null)"; }

    TempDir dir;
    std::vector<uint8_t> share;
    uint8_t* cursor = nullptr;
    ReportCapture capture;
};

TEST_F(GameTextTest, LinesLoadByIdAndBadLinesLoadNothing) {
    std::vector<LanguageLine> lines = {
        {"12", "first"},
        {"12", "second"},             // the first line of an id wins
        {"0", "zero"},                // ids outside 1 to 1251, and words that are no number, load nothing
        {"1252", "past"},
        {"-5", "negative"},
        {"x", "word"},
        {"1251", "last one"},         // quoted: blanks and commas stay
        {"13", "a, b", false},        // bare: the comma ends the text
        {"14", ""},                   // an empty text leaves the id unset
        {"15", "\"\"", false},
        {"16", "x;comment", false},
        {"17", std::string(600, 'w'), false},  // cut at 511 characters: reported, the rest dropped
    };
    dir.Write("stuff/english.txt", LanguageTextWrite(lines).bytes + "18\r\n");
    const int used = Load();
    EXPECT_EQ(Text(12), "first");
    for (int id : {0, 14, 15, 18}) EXPECT_EQ(GameTextTable[id], nullptr) << id;
    EXPECT_EQ(Text(1251), "last one");
    EXPECT_EQ(Text(13), "a");
    EXPECT_EQ(Text(16), "x");
    EXPECT_EQ(Text(17).size(), 511u - 3);  // the id word and its blank take their share of the line
    EXPECT_TRUE(capture.Has("line 12 of \"stuff\\english.txt\" is cut")) << capture.All();
    // The texts lie one after another in the share, in file order.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(GameTextTable[12]), share.data());
    EXPECT_EQ(used, 6 + 9 + 2 + 2 + 509);
}

TEST_F(GameTextTest, SixteenBitFilesLoadTheSame) {
    dir.Write("stuff/german.txt", LanguageTextWrite({{2, "Deutsch"}, {52, "Wird geladen ..."}}, true).bytes);
    LanguageIndex = 2;
    Load();
    EXPECT_EQ(Text(2), "Deutsch");
    EXPECT_EQ(Text(52), "Wird geladen ...");
}

TEST_F(GameTextTest, TheShareIsCheckedForEveryText) {
    dir.Write("stuff/english.txt", LanguageTextWrite({{1, "abc"}, {2, "defg"}, {3, "h"}}).bytes);
    struct Case {
        int size;
        bool third;
    } cases[] = {{4 + 5 + 2, true}, {4 + 5 + 1, false}};
    for (const Case& c : cases) {
        capture.Clear();
        EXPECT_EQ(Load(c.size), c.third ? 11 : 9);
        EXPECT_EQ(Text(2), "defg");
        EXPECT_EQ(GameTextTable[3] != nullptr, c.third);
        EXPECT_EQ(capture.Has("no room for text 3"), !c.third);
    }
    // A text that does not fit leaves the rest missing too, even those that would.
    dir.Write("stuff/english.txt", LanguageTextWrite({{1, "abc"}, {2, "too long"}, {3, "h"}}).bytes);
    Load(6);
    EXPECT_EQ(Text(1), "abc");
    EXPECT_EQ(GameTextTable[2], nullptr);
    EXPECT_EQ(GameTextTable[3], nullptr);
}

TEST_F(GameTextTest, SaveMessagesTakeTheirTranslationsAndKeepTheirFormats) {
    const std::string builtIn2 = SaveMenuMessageTable[2], builtIn35 = SaveMenuMessageTable[35];
    const std::string builtIn43 = SaveMenuMessageTable[43];
    dir.Write("stuff/english.txt", LanguageTextWrite({{717, "Ja"},
                                                      {775, "Gespeichert"},
                                                      {782, "Mindestens %d KB (100%%) frei"},
                                                      {1246, "Spiel %s"},
                                                      {1243, "Voll"},
                                                      {840, "Kaputt"}})
                                       .bytes);
    Load();
    EXPECT_STREQ(SaveMenuMessageTable[SAVE_MSG_YES], "Ja");
    EXPECT_STREQ(SaveMenuMessageTable[SAVE_MSG_SAVED], "Gespeichert");
    EXPECT_STREQ(SaveMenuMessageTable[SAVE_MSG_NEED_SPACE], "Mindestens %d KB (100%%) frei");
    EXPECT_EQ(SaveMenuMessageTable[SAVE_MSG_AUTOSAVE_SLOT], builtIn35);  // "%s" is not the built-in's number
    EXPECT_TRUE(capture.Has("text 1246"));
    EXPECT_STREQ(SaveMenuMessageTable[42], "Voll");
    EXPECT_EQ(SaveMenuMessageTable[43], builtIn43);
    EXPECT_STREQ(SaveMenuMessageTable[SAVE_MSG_DAMAGED], "Kaputt");  // the damaged slot's mark
    EXPECT_EQ(SaveMenuMessageTable[SAVE_MSG_NO], std::string("No"));
    // A second load starts again from the built-ins.
    dir.Write("stuff/english.txt", LanguageTextWrite({{775, "Saved!"}}).bytes);
    Load();
    EXPECT_STREQ(SaveMenuMessageTable[SAVE_MSG_YES], "Yes");
    EXPECT_EQ(SaveMenuMessageTable[SAVE_MSG_NEED_SPACE], builtIn2);
    EXPECT_STREQ(SaveMenuMessageTable[SAVE_MSG_SAVED], "Saved!");
    EXPECT_EQ(GameTextTable[717], nullptr);
}

TEST_F(GameTextTest, AMissingFileIsReportedOnceAndLeavesEveryTextMissing) {
    dir.Write("stuff/english.txt", LanguageTextWrite({{5, "five"}}).bytes);
    Load();
    ASSERT_EQ(Text(5), "five");
    LanguageIndex = 6;  // no Dutch file
    EXPECT_EQ(Load(), 0);
    Load();
    EXPECT_EQ(GameTextTable[5], nullptr);
    EXPECT_EQ(capture.Count("stuff\\dutch.txt"), 1) << capture.All();
}

// A language file emptied or cut short (every language, 8-bit or 16-bit text) is reported by name: the
// texts it lacks would otherwise print as nothing without a word. A whole file says nothing.
TEST_F(GameTextTest, AnEmptiedOrCutFileIsReportedByName) {
    const std::vector<std::pair<int, std::string>> texts = {
        {2, "English"}, {52, "Loading the level, please wait"}, {717, "Yes"}};
    for (int language = 0; language < LANGUAGE_COUNT; ++language) {
        std::string path = GameTextFileName(language);
        std::replace(path.begin(), path.end(), '\\', '/');
        for (bool wide : {false, true}) {
            for (const TextDamage& c : TextDamages(LanguageTextWrite(texts, wide).bytes, "holds no texts")) {
                SCOPED_TRACE(path + (wide ? ", 16-bit, " : ", 8-bit, ") + c.what);
                dir.Write(path, c.bytes);
                LanguageIndex = language;
                capture.Clear();
                Load();
                if (!c.report) {
                    EXPECT_FALSE(capture.Has("GameTextLoad")) << capture.All();
                    continue;
                }
                EXPECT_EQ(capture.Count(c.report), 1) << capture.All();
                EXPECT_TRUE(capture.Has(std::string("\"") + GameTextFileName(language) + "\"")) << capture.All();
            }
        }
    }
}

TEST(LanguageText, FileNamesAndTheLanguageList) {
    const char* expected[] = {"stuff\\english.txt", "stuff\\french.txt",  "stuff\\german.txt", "stuff\\italian.txt",
                              "stuff\\spanish.txt", "stuff\\danish.txt", "stuff\\dutch.txt"};
    for (int language = 0; language < 7; ++language) EXPECT_STREQ(GameTextFileName(language), expected[language]);
    EXPECT_STREQ(GameTextFileName(7), "stuff\\english.txt");
    EXPECT_STREQ(GameTextFileName(-1), "stuff\\english.txt");
    LanguageMenuCountSet();
    EXPECT_EQ(LanguageMenuCount, 7);
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(LanguageMenuTable[row].language, row);
        EXPECT_EQ(LanguageMenuTable[row].textId, row + 2);
    }
}

}  // namespace
