// The settings-text reader: key search, exclusion by blocks, numbers, quoted names and lists, on texts
// that end at the end of their allocation and must read as before afterwards.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "game/config/config.h"
#include "support/settings_text.h"

namespace {

struct TestRecord {
    int32_t integer = -1;
    float number = -1.0f;
    uint32_t flags = 0;
    uint16_t angle = 0;
    char name[32] = "unchanged";
};

TestRecord s_record;

}  // namespace

template <>
TestRecord* ConfigTarget<TestRecord>() {
    return &s_record;
}

namespace {

// A name handler: the quoted name (limit and character set as the row says); an empty name leaves it.
template <int Limit, int Charset>
void Name(intptr_t value, float) {
    const ConfigRange* text = reinterpret_cast<const ConfigRange*>(value);
    char name[64];
    if (ConfigQuotedValue(text->begin, text->end, name, Limit, Charset)) strcpy(s_record.name, name);
}

using R = TestRecord;
const ConfigKey COUNT = {"count=", ConfigStore<&R::integer>, CONFIG_INT};
const ConfigKey RATIO = {"ratio=", ConfigStore<&R::number>, CONFIG_FLOAT};
const ConfigKey LOCKED = {"locked", ConfigSetFlag<&R::flags, 0x8>, CONFIG_FLAG};
const ConfigKey TURN = {"turn=", ConfigDegreesToAngle<&R::angle>, CONFIG_INT};
const ConfigKey NAME31 = {"name=", Name<31, CONFIG_NAME>, CONFIG_STRING};
const ConfigKey TITLE15 = {"title=", Name<15, CONFIG_NAME_SPACE>, CONFIG_STRING};

const ConfigBlockKind X_BLOCK = {"x_start", "x_end"};

// Applies one row to the text (excluding x blocks); the text must be unchanged afterwards.
TestRecord Apply(const std::string& text, const ConfigKey& row) {
    s_record = TestRecord{};
    const ConfigKey table[2] = {row, {nullptr, nullptr, 0}};
    TextAtEnd fixture(text);
    ConfigApplyKeys(ConfigTextRange(fixture.Data(), fixture.Length()), table, &X_BLOCK, 1);
    EXPECT_TRUE(fixture.Unchanged()) << text;
    return s_record;
}

TEST(ConfigReader, KeyRowsTable) {
    struct Case {
        std::string text;
        ConfigKey row;
        int32_t integer;
        float number;
        uint32_t flags;
        uint16_t angle;
        const char* name;
    };
    const std::string fiftyDigits(50, '9');
    const std::vector<Case> cases = {
        // First occurrence only.
        {"count=1 count=2", COUNT, 1, -1, 0, 0, "unchanged"},
        // A first occurrence inside an excluded block hides a later one.
        {"x_start count=1 x_end count=2", COUNT, -1, -1, 0, 0, "unchanged"},
        // A key inside a longer word counts.
        {"unlocked", LOCKED, -1, -1, 0x8, 0, "unchanged"},
        {"unlock", LOCKED, -1, -1, 0, 0, "unchanged"},
        // Capitals.
        {"COUNT=7", COUNT, 7, -1, 0, 0, "unchanged"},
        // No number behind an integer or float key: no call.
        {"count=x", COUNT, -1, -1, 0, 0, "unchanged"},
        {"count=", COUNT, -1, -1, 0, 0, "unchanged"},
        {"count= 4", COUNT, -1, -1, 0, 0, "unchanged"},
        {"count=-", COUNT, -1, -1, 0, 0, "unchanged"},
        {"ratio=nan", RATIO, -1, -1, 0, 0, "unchanged"},
        {"ratio=.", RATIO, -1, -1, 0, 0, "unchanged"},
        // Numbers: sign, fraction, clamping; the value stops at the first other character.
        {"count=+5", COUNT, 5, -1, 0, 0, "unchanged"},
        {"count=12.7", COUNT, 12, -1, 0, 0, "unchanged"},
        {"count=2147483648", COUNT, INT32_MAX, -1, 0, 0, "unchanged"},
        {"count=-99999999999999999999", COUNT, INT32_MIN, -1, 0, 0, "unchanged"},
        {"ratio=-2.5", RATIO, -1, -2.5f, 0, 0, "unchanged"},
        {"ratio=.25", RATIO, -1, 0.25f, 0, 0, "unchanged"},
        {"ratio=5.", RATIO, -1, 5.0f, 0, 0, "unchanged"},
        {"ratio=1e3", RATIO, -1, 1.0f, 0, 0, "unchanged"},
        {"ratio=0.1", RATIO, -1, 0.1f, 0, 0, "unchanged"},
        {"ratio=" + fiftyDigits, RATIO, -1, FLT_MAX, 0, 0, "unchanged"},
        // Degrees to angle, computed in 64 bits before it narrows.
        {"turn=90", TURN, -1, -1, 0, 0x4000, "unchanged"},
        {"turn=-90", TURN, -1, -1, 0, 0xC000, "unchanged"},
        {"turn=100000", TURN, -1, -1, 0, static_cast<uint16_t>(int64_t(100000) * 65536 / 360), "unchanged"},
        // Malformed blocks are skipped: no end marker, or a second start before the end.
        {"x_start count=3", COUNT, 3, -1, 0, 0, "unchanged"},
        {"x_start count=3 x_start x_end", COUNT, 3, -1, 0, 0, "unchanged"},
        {"x_start x_start count=3 x_end", COUNT, -1, -1, 0, 0, "unchanged"},
        {"x_end count=3 x_start", COUNT, 3, -1, 0, 0, "unchanged"},
        {"x_start x_end count=3", COUNT, 3, -1, 0, 0, "unchanged"},
        // A key must lie whole inside the text; a zero byte ends the text.
        {"locke", LOCKED, -1, -1, 0, 0, "unchanged"},
        {std::string("a\0count=5", 9), COUNT, -1, -1, 0, 0, "unchanged"},
        // Quoted names: the limit, a cut at other characters, the space only where allowed, empty names.
        {"name=\"abcdefghijklmnopqrstuvwxyz0123456789\"", NAME31, -1, -1, 0, 0, "abcdefghijklmnopqrstuvwxyz01234"},
        {"name=\"left-right\"", NAME31, -1, -1, 0, 0, "left"},
        {"name=\"two words\"", NAME31, -1, -1, 0, 0, "two"},
        {"title=\"two words\"", TITLE15, -1, -1, 0, 0, "two words"},
        {"title=\"a very long title\"", TITLE15, -1, -1, 0, 0, "a very long tit"},
        {"name=\"\"", NAME31, -1, -1, 0, 0, "unchanged"},
        {"name=plain", NAME31, -1, -1, 0, 0, "unchanged"},
        {"name=\"Open_End", NAME31, -1, -1, 0, 0, "Open_End"},
        {"name=", NAME31, -1, -1, 0, 0, "unchanged"},
    };
    for (const Case& c : cases) {
        const TestRecord r = Apply(c.text, c.row);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(r.integer, c.integer);
        EXPECT_EQ(r.number, c.number);
        EXPECT_EQ(r.flags, c.flags);
        EXPECT_EQ(r.angle, c.angle);
        EXPECT_STREQ(r.name, c.name);
    }
}

TEST(ConfigReader, RowsApplyInTableOrderSoTheLaterRowWins) {
    s_record = TestRecord{};
    const ConfigKey table[] = {
        {"fog=new", ConfigClearFlag<&R::flags, 0x10>, CONFIG_FLAG},
        {"fog=old", ConfigSetFlag<&R::flags, 0x10>, CONFIG_FLAG},
        {nullptr, nullptr, 0},
    };
    TextAtEnd text("fog=old fog=new");
    ConfigApplyKeys(ConfigTextRange(text.Data(), text.Length()), table, nullptr, 0);
    EXPECT_EQ(s_record.flags, 0x10u);
}

TEST(ConfigReader, CommaListsTable) {
    struct Case {
        const char* text;
        int maximum;
        std::vector<int32_t> values;
    };
    const Case cases[] = {
        {"1,2,3", 4, {1, 2, 3}},
        {"1,2,3,4,5", 4, {1, 2, 3, 4}},  // stops at the maximum
        {"7,-2,x", 8, {7, -2}},
        {"1,,2", 8, {1}},
        {"1, 2", 8, {1}},
        {"4,", 8, {4}},
        {"x", 8, {}},
    };
    for (const Case& c : cases) {
        TextAtEnd text(c.text);
        int32_t out[8];
        const int count = ConfigReadIntList(text.Data(), text.Data() + text.Length(), out, c.maximum);
        EXPECT_EQ(std::vector<int32_t>(out, out + count), c.values) << c.text;
    }
}

TEST(ConfigReader, TheBlockWalkReadsWellFormedBlocksOnly) {
    TextAtEnd text("a_start 1 a_end a_start a_start 2 a_end a_end a_start 3");
    const ConfigRange scope = ConfigTextRange(text.Data(), text.Length());
    std::vector<std::string> blocks;
    const char* cursor = scope.begin;
    ConfigRange block;
    while (ConfigNextBlock(scope, &cursor, "a_start", "a_end", &block)) blocks.emplace_back(block.begin, block.end);
    EXPECT_EQ(blocks, (std::vector<std::string>{" 1 ", " 2 "}));
    // Keys in a block are searched in its range only: the first block's key is not found past its end.
    const char* cursor2 = scope.begin;
    ASSERT_TRUE(ConfigNextBlock(scope, &cursor2, "a_start", "a_end", &block));
    EXPECT_EQ(ConfigFind(block, "2"), nullptr);
    int32_t value = 0;
    EXPECT_EQ(ConfigBlockInt(block, "2", &value), 0);
    // A position is in a block exactly when the walk reads it there.
    EXPECT_TRUE(ConfigPositionInBlock(scope, ConfigFind(scope, "2"), "a_start", "a_end"));
    EXPECT_FALSE(ConfigPositionInBlock(scope, ConfigFind(scope, "3"), "a_start", "a_end"));
    EXPECT_FALSE(ConfigPositionInBlock(scope, scope.begin + strlen("a_start 1 a_end a_start "), "a_start", "a_end"));
}

TEST(ConfigReader, SoundNamesGoThroughTheLookup) {
    const ConfigSoundServices saved = ConfigSounds;
    ConfigSounds.find = [](const char* name) { return strcmp(name, "Boom_2") == 0 ? 42 : -1; };
    struct Case {
        const char* text;
        int16_t expected;
    };
    const Case cases[] = {
        {"\"Boom_2\"", 42}, {"\"boom_2\"", -1}, {"\"\"", 5}, {"Boom_2", 5}, {"\"Boom_2-x\"", 42},
    };
    for (const Case& c : cases) {
        TextAtEnd text(c.text);
        int16_t sound = 5;
        ConfigSoundByName(text.Data(), text.Data() + text.Length(), &sound);
        EXPECT_EQ(sound, c.expected) << c.text;
    }
    ConfigSounds = saved;
}

}  // namespace
