// Script argument words (the one keyword rule and the locator names) and the level-script variables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/ai/aiscriptargs.h"
#include "actors/ai/aiscriptvars.h"
#include "support/capture.h"

namespace {

TEST(ScriptArgs, AKeywordCountsOnlyAtAWordsStartAndTheLongestWins) {
    const char* const interrupt[] = {"priority", "id", "state", "time", nullptr};
    // "name" is listed before "names" on purpose: taking the first match would read "names=a" as
    // keyword 0 with "s=a" left over, so the order makes the longest-match case meaningful.
    const char* const names[] = {"name", "names", "random", nullptr};
    struct Case {
        const char* word;
        const char* const* keys;
        int which;
        const char* value;  // null: no keyword
    };
    const Case cases[] = {
        {"state=Hiding", interrupt, 2, "Hiding"},  // "id" inside the word does not count
        {"id=4", interrupt, 1, "4"},
        {"ID4", interrupt, 1, "4"},  // "=" is optional; case ignored
        {"time", interrupt, 3, ""},  // a bare keyword: the empty value, the default
        {"xtime=3", interrupt, -1, nullptr},
        {"names=a", names, 1, "a"},  // the longer keyword wins
        {"name=a", names, 0, "a"},
        {"random=3", names, 2, "3"},
        {"random==3", names, 2, "=3"},  // one "=" is taken
        {"Script=", names, -1, nullptr},
        {"", names, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // 99 is neither a list index nor -1, so the check below also proves that the call writes
        // -1 when no keyword matches.
        int which = 99;
        const char* value = AIScriptArgValue(c.word, c.keys, &which);
        EXPECT_EQ(which, c.which);
        if (!c.value) {
            EXPECT_EQ(value, nullptr);
            continue;
        }
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value, c.value);
        // The value has to point into the word itself. For the bare "time" that is the word's
        // terminator, word + 4, which the upper bound still allows.
        EXPECT_GE(value, c.word);  // never past the word's end
        EXPECT_LE(value, c.word + strlen(c.word));
    }
    EXPECT_EQ(AIScriptArgValue(nullptr, names), nullptr);
    EXPECT_TRUE(AIScriptArgIs("FALSE", "false"));
    // Unlike the keyword rule, this comparison takes the whole word: a matching start is not
    // enough.
    EXPECT_FALSE(AIScriptArgIs("falsely", "false"));
    EXPECT_FALSE(AIScriptArgIs(nullptr, "false"));
}

TEST(ScriptArgs, LocatorNamesAreBuiltInOrderAndBounded) {
    const std::string base40(40, 'b');
    struct Case {
        const char* name;
        std::string base;
        uint32_t options;
        int index;
        const char* type;
        int random;
        // With random 4 and draw 10 the suffix is 2, the remainder of 10 / 4. A random of 0 or
        // less gives no suffix, whatever the draw.
        uint32_t draw;
        int size;
        // Null for the 40-character bases, whose expected text is worked out in the loop from the
        // base and the size.
        const char* expected;
        int whole;
    };
    const Case cases[] = {
        {"indexed", "post", AILOCNAME_INDEXED, 3, "Hero", 4, 10, 64, "post_3", 1},
        {"indexed without an index", "post", AILOCNAME_INDEXED | AILOCNAME_PERSONAL, -1, "Hero", 0, 0, 64, "post_Hero",
         1},
        {"indexed before personal", "post", AILOCNAME_INDEXED | AILOCNAME_PERSONAL, 7, "Hero", 0, 0, 64, "post_7", 1},
        {"personal", "post", AILOCNAME_PERSONAL, 3, "Hero", 0, 0, 64, "post_Hero", 1},
        {"personal without a type", "post", AILOCNAME_PERSONAL | AILOCNAME_RANDOM, 3, nullptr, 4, 10, 64, "post_2", 1},
        {"random", "post", AILOCNAME_RANDOM, 3, "Hero", 4, 10, 64, "post_2", 1},
        {"random 0", "post", AILOCNAME_RANDOM, 3, "Hero", 0, 10, 64, "post", 1},
        {"random below 0", "post", AILOCNAME_RANDOM, 3, "Hero", -2, 10, 64, "post", 1},
        {"plain", "post", 0, 3, "Hero", 4, 10, 64, "post", 1},
        {"a 40-character base", base40, AILOCNAME_INDEXED, 12, nullptr, 0, 0, 64, nullptr, 1},
        {"a 40-character base cut", base40, AILOCNAME_INDEXED, 12, nullptr, 0, 0, 17, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The eight extra '#' bytes lie beyond the size passed to the call, so an overrun shows up
        // there instead of corrupting other memory.
        std::vector<char> out(size_t(c.size) + 8, '#');
        ReportCapture reports;
        EXPECT_EQ(AIScriptLocatorName(out.data(), c.size, c.base.c_str(), c.options, c.index, c.type, c.random, c.draw),
                  c.whole);
        // The base with "_12" is 43 characters. Size 64 keeps them all; size 17 leaves 16 and the
        // terminator, so only b's remain.
        const std::string expected = c.expected ? c.expected : (c.base + "_12").substr(0, size_t(c.size) - 1);
        EXPECT_EQ(std::string(out.data()), expected);
        EXPECT_EQ(out[size_t(c.size)], '#');  // nothing written past the size
        // Only the cut case may report. The 16 in the message is its size of 17 less the
        // terminator.
        EXPECT_EQ(reports.Has("longer than 16 characters"), !c.whole);
    }
}

class ScriptVars : public ::testing::Test {
protected:
    void SetUp() override {
        // The buffer gets its full size before pointers into it are taken, since a later resize
        // could move it and leave cursor_ dangling.
        memory_.assign(64 * 1024, 0);
        cursor_ = memory_.data();
        table_ = AIBufferCreate(&cursor_, memory_.data() + memory_.size(), 64);
        ASSERT_NE(table_, nullptr);
    }
    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
    ScriptMessageTable* table_ = nullptr;
};

TEST_F(ScriptVars, SetCreatesFindNeverDoes) {
    EXPECT_EQ(ScriptVarFind(table_, "Area", 0), nullptr);
    EXPECT_EQ(table_->count, 0);
    ScriptMessage* area = ScriptVarSet(table_, "Area", 2.0f, nullptr);
    ASSERT_NE(area, nullptr);
    // The variable is an ordinary record of the message table, so the message lookup finds the
    // same one, ignoring case.
    EXPECT_EQ(MessageFind(table_, "AREA", 0), area);
    EXPECT_FLOAT_EQ(ScriptVarSet(table_, "area", 5.0f, area)->value, 5.0f);
    EXPECT_EQ(table_->count, 1);
    // A cached record of another name is not trusted.
    ScriptMessage* hearts = ScriptVarSet(table_, "ShowHearts", 1.0f, area);
    // area was passed as the cached record for a different name: a new record must come back and
    // area must keep its 5.
    EXPECT_NE(hearts, area);
    EXPECT_FLOAT_EQ(area->value, 5.0f);
    AIBufferReset(table_);
    EXPECT_EQ(ScriptVarFind(table_, "Area", 0), nullptr);
    EXPECT_EQ(ScriptVarFind(nullptr, "Area", 0), nullptr);
    EXPECT_EQ(ScriptVarSet(nullptr, "Area", 1.0f, nullptr), nullptr);
}

TEST_F(ScriptVars, TheStoreHolds64NamesOf31Characters) {
    // Fills the table exactly, with v0 to v63, so that the next new name is the first one refused.
    for (int i = 0; i < 64; ++i)
        ASSERT_NE(ScriptVarSet(table_, std::string("v").append(std::to_string(i)).c_str(), float(i), nullptr), nullptr);
    ReportCapture reports;
    EXPECT_EQ(ScriptVarSet(table_, "v64", 1.0f, nullptr), nullptr);
    EXPECT_TRUE(reports.Has("all 64 script variables are in use"));
    EXPECT_NE(ScriptVarSet(table_, "v63", 9.0f, nullptr), nullptr);  // an existing one still changes
    // Without this reset the table would still be full, and the 31-character name would be refused
    // for want of room, not judged by its length.
    AIBufferReset(table_);
    const std::string name31(31, 'n');
    EXPECT_NE(ScriptVarSet(table_, name31.c_str(), 1.0f, nullptr), nullptr);
    EXPECT_EQ(ScriptVarSet(table_, (name31 + "x").c_str(), 1.0f, nullptr), nullptr);
    EXPECT_TRUE(reports.Has("is longer than 31 characters"));
    EXPECT_STREQ(ScriptVarFind(table_, name31.c_str(), 0)->name, name31.c_str());
}

}  // namespace
