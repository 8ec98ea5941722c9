// Where the character texts come from: the pack "chars\charstxt.fpk" (its directory checked against its
// payload), else the loose files, and the longest text that loads.
#include <cstring>

#include "config_support.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zefilepak.h"
#include "game/config/configpack.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/charpack_builder.h"
#include "support/fpk_builder.h"

namespace {

// The tests put a pack, loose files or both under a temporary data root, configure a character
// type, and tell from the values it ends up with which text was read. Setup and teardown both
// reset the pack state, which is shared by the whole process, so a pack from one test cannot
// answer for the next. A test therefore writes its files first and configures afterwards. Other
// tests pass hand-damaged pack payloads straight to the directory check, or compare addresses to
// see which types still share parameters and animation rows.
class CharacterSourcesTest : public CharacterConfigTest {
protected:
    void SetUp() override {
        // The base setup has to run first: it initialises the type table and prepares the rows
        // that the names below are written into.
        CharacterConfigTest::SetUp();
        PlatDataRootSet(data.Path().c_str());
        PlatUserRootSet(user.Path().c_str());
        ZeConsoleEchoSet(0);
        CharacterPackReset();
        // Directory and name together select the text: these two give chars\hero\hero_a.txt as a
        // loose file and hero\hero_a.txt as a pack member.
        Type(OWN).directory = Text("hero");
        Type(OWN).name = Text("hero_a");
    }
    void TearDown() override {
        CharacterPackReset();
        // The roots name directories owned by this fixture, so they are cleared before those
        // members are destroyed.
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
        CharacterConfigTest::TearDown();
    }
    void WritePack(const CharacterPackMembers& members) {
        int keyLength = 0;
        const uint8_t* key = FpkCharacterKey(&keyLength);
        // The key is built from pointer and length, so a zero byte inside it would not cut it
        // short.
        data.Write("chars/charstxt.fpk", BuildFpk(BuildCharacterPackPayload(members), FPK_VERSION_SCRAMBLED,
                                                  std::string(reinterpret_cast<const char*>(key), keyLength)));
    }
    TempDir data;
    // No test writes here, so a text that loads can only come from the data directory.
    TempDir user;
    ReportCapture capture;
};

TEST_F(CharacterSourcesTest, APackMemberIsReadInPlace) {
    // The member name differs in case from the type's names and must still match. The loose file
    // written next has mass 9, so a mass of 4 proves that the pack is asked first.
    WritePack({{"imp\\imp.txt", "mass=2"}, {"HERO\\Hero_A.TXT", "mass=4 vantor"}});
    data.Write("chars/hero/hero_a.txt", "mass=9");
    ConfigureCharacterType(OWN, &WorldA.memCursor, WorldA.memEnd, 1);
    EXPECT_FLOAT_EQ(Type(OWN).mass, 4.0f);
    EXPECT_TRUE(Type(OWN).flags & CHARF_VANTOR);
    int length = 0;
    const char* member = CharacterPackMember("imp\\IMP.txt", &length);
    ASSERT_NE(member, nullptr);
    // The member is compared through its returned length, not as a terminated string.
    EXPECT_EQ(std::string(member, length), "mass=2");
}

TEST_F(CharacterSourcesTest, AMemberNotInThePackComesFromItsLooseFile) {
    // The pack itself is good here; the fallback is decided for the single missing member.
    WritePack({{"imp\\imp.txt", "mass=2"}});
    data.Write("chars/hero/hero_a.txt", "mass=6");
    ConfigureCharacterType(OWN, &WorldA.memCursor, WorldA.memEnd, 1);
    EXPECT_FLOAT_EQ(Type(OWN).mass, 6.0f);
}

TEST_F(CharacterSourcesTest, ABadPackIsRefusedOnceAndTheLooseFilesServe) {
    std::string payload = BuildCharacterPackPayload({{"hero\\hero_a.txt", "mass=4"}});
    // The first entry's text offset lies 56 bytes into the entry, behind the 4-byte count. The
    // text "mass=4" has 6 bytes, so it cannot fit in the last 2.
    const uint32_t past = static_cast<uint32_t>(payload.size()) - 2;  // the text runs past the payload
    memcpy(&payload[4 + 56], &past, 4);
    // The payload is damaged before it is wrapped, so the container matches its content and the
    // refusal has to come from the directory check.
    data.Write("chars/charstxt.fpk", BuildFpk(payload, FPK_VERSION_CHECKSUM));
    data.Write("chars/hero/hero_a.txt", "mass=6");
    ConfigureCharacterType(OWN, &WorldA.memCursor, WorldA.memEnd, 1);
    EXPECT_FLOAT_EQ(Type(OWN).mass, 6.0f);
    EXPECT_EQ(capture.Count("runs past"), 1) << capture.All();
    EXPECT_EQ(CharacterPackMember("hero\\hero_a.txt", nullptr), nullptr);
    EXPECT_EQ(capture.Count("runs past"), 1);  // reported once
}

TEST_F(CharacterSourcesTest, PackDirectoriesAreCheckedAgainstTheirPayload) {
    struct Case {
        std::string payload;
        int accepted;
    };
    const std::string good = BuildCharacterPackPayload({{"a\\a.txt", "mass=1"}, {"b\\b.txt", ""}});
    std::string tooMany = good;
    // The low byte of the count now claims three entries where two exist.
    tooMany[0] = 3;
    std::string hugeCount = good;
    // A count of 0xFFFFFFFF multiplied by the entry size does not fit in 32 bits, so a wrapped
    // product must not pass as a small directory.
    memset(&hugeCount[0], 0xFF, 4);
    std::string hugeLength = good;
    // In 32 bits, offset + 0xFFFFFFFF wraps to offset - 1, which would look as if it were inside
    // the payload.
    memset(&hugeLength[4 + 60], 0xFF, 4);
    std::string offsetPast = good;
    // The same trap from the other side: 0xFFFFFFFF plus the 6 bytes of "mass=1" wraps to 5.
    memset(&offsetPast[4 + 56], 0xFF, 4);
    const Case cases[] = {
        {good, 1},
        {BuildCharacterPackPayload({}), 1},
        {"", 0},
        {good.substr(0, 3), 0},
        {good.substr(0, good.size() - 1), 0},  // the last text is cut short
        {tooMany, 0},
        {hugeCount, 0},
        {hugeLength, 0},
        {offsetPast, 0},
    };
    for (const Case& c : cases) {
        // The payload ends where its allocation ends, so the check may not read beyond the length
        // it is given, not even for the count of an empty payload.
        TextAtEnd bytes(c.payload);
        EXPECT_EQ(CharacterPackCheck(reinterpret_cast<const uint8_t*>(bytes.Data()),
                                     static_cast<uint32_t>(bytes.Length()), "test.fpk"),
                  c.accepted);
    }
    TextAtEnd bytes(good);
    // Starting at -1 shows that the call wrote the 0: an empty text is found with length 0, while
    // a missing member gives null.
    int length = -1;
    const char* text = CharacterPackFind(reinterpret_cast<const uint8_t*>(bytes.Data()), "B\\B.TXT", &length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(length, 0);
    // A name that is only the beginning of a member's name is no match.
    EXPECT_EQ(CharacterPackFind(reinterpret_cast<const uint8_t*>(bytes.Data()), "a\\a.tx", &length), nullptr);
}

TEST_F(CharacterSourcesTest, TheLongestTextLoadsAndALongerOneIsRefused) {
    std::string text = "mass=5";
    // Spaces pad the text to exactly the limit, which still loads; one more space below is
    // refused.
    text.resize(CHARACTER_TEXT_SIZE, ' ');
    data.Write("chars/hero/hero_a.txt", text);
    ConfigureCharacterType(OWN, &WorldA.memCursor, WorldA.memEnd, 1);
    EXPECT_FLOAT_EQ(Type(OWN).mass, 5.0f);

    Type(OWN).flags = 0;
    // The first load left mass at 5, so it is reset. A long text that was cut and applied would
    // bring the 5 back.
    Type(OWN).mass = 1.0f;
    data.Write("chars/hero/hero_a.txt", text + " ");
    ConfigureCharacterType(OWN, &WorldA.memCursor, WorldA.memEnd, 1);
    EXPECT_FLOAT_EQ(Type(OWN).mass, 1.0f);
    EXPECT_FALSE(Type(OWN).flags & CHARF_CONFIGURED);
    EXPECT_TRUE(capture.Has("ZEWARNING: ConfigureCharacter - \"chars\\hero\\hero_a.txt\" is longer than 32768 bytes"))
        << capture.All();
}

// Types share the default parameter block and the animation rows until their texts change them.
TEST_F(CharacterSourcesTest, TypesWhoseTextsDifferGetParametersAndRowsOfTheirOwn) {
    // These numbers avoid OWN and SHARED, which the base fixture has already prepared.
    constexpr int BLADED = 7, BADDIE = 8, PLAIN = 9;
    struct Source {
        int type;
        const char* name;
        const char* text;
    };
    const Source sources[] = {
        {BLADED, "bladed",
         "weapon_locator=3 weapon_locator_2=4 anim_start=\"attack\" frame_hit=7 frame_end=12 anim_end"},
        {BADDIE, "baddie", "baddie hit_points=5 walk_speed=1.5 run_speed=2.5 viewrange=9"},
        // Parameters at their default values, a key the block refuses, a row left as it is and a block
        // naming no row change nothing the types share.
        {PLAIN, "plain",
         "mass=2 walk_speed=2 min_speed=5 anim_start=\"walk\" fpsec=30 anim_end anim_start=\"nosuch\" fpsec=9 "
         "anim_end"},
    };
    for (const Source& source : sources) {
        CharacterType& type = Type(source.type);
        // Number and animation rows are set by hand as the base fixture does for its own types;
        // params is left alone, so each type starts on the shared block.
        type.number = source.type;
        type.directory = type.name = Text(source.name);
        type.animations = animations_;
        data.Write(std::string("chars/") + source.name + "/" + source.name + ".txt", source.text);
        ConfigureCharacterType(source.type, &WorldA.memCursor, WorldA.memEnd, 1);
    }

    const CharacterParams* bladed = Type(BLADED).params.get();
    const CharacterParams* baddie = Type(BADDIE).params.get();
    ASSERT_NE(bladed, CharacterParamsShared);
    ASSERT_NE(baddie, CharacterParamsShared);
    // Two types that both leave the defaults must not end up in one common copy.
    ASSERT_NE(bladed, baddie);
    EXPECT_EQ(bladed->weaponLocators[0], 3);
    EXPECT_EQ(bladed->weaponLocators[1], 4);
    // The text sets only the locators; hit points and walk speed show that the copy starts from
    // the default values.
    EXPECT_EQ(bladed->hitPoints, 1);
    EXPECT_FLOAT_EQ(bladed->walkSpeed, 2.0f);
    EXPECT_EQ(baddie->weaponLocators[0], CHARACTER_LOCATOR_NONE);
    EXPECT_EQ(baddie->hitPoints, 5);
    EXPECT_FLOAT_EQ(baddie->walkSpeed, 1.5f);
    EXPECT_FLOAT_EQ(baddie->runSpeed, 2.5f);
    EXPECT_FLOAT_EQ(baddie->viewRange, 9.0f);
    EXPECT_TRUE(Type(BADDIE).flags & CHARF_BADDIE);
    // A walk_speed of 2 equals the default, so no copy is made. Mass is a field of the type itself
    // and changes without touching the block.
    EXPECT_EQ(Type(PLAIN).params.get(), CharacterParamsShared);
    EXPECT_FLOAT_EQ(Type(PLAIN).mass, 2.0f);
    EXPECT_EQ(memcmp(CharacterParamsShared, &CHARACTER_PARAMS_DEFAULT, sizeof(CharacterParams)), 0);

    // Only the bladed type's text changes a row: its rows are a copy holding its hit frames.
    const CharacterAnimEntry* rows = Type(BLADED).animations.get();
    ASSERT_NE(rows, animations_);
    EXPECT_STREQ(rows[2].name.get(), "attack");
    EXPECT_FLOAT_EQ(rows[2].frames[0], 7.0f);
    EXPECT_FLOAT_EQ(rows[2].frames[1], 12.0f);
    // The copy includes the closing row with its null name, which marks the end of the list.
    EXPECT_EQ(rows[3].name.get(), nullptr);
    // The fixture's own row 2 still has zero frames, so 7 and 12 went into the copy alone.
    EXPECT_FLOAT_EQ(Anim(2).frames[0], 0.0f);
    EXPECT_FLOAT_EQ(Anim(2).frames[1], 0.0f);
    EXPECT_EQ(Type(BADDIE).animations.get(), animations_);
    EXPECT_EQ(Type(PLAIN).animations.get(), animations_);

    // The next level's configuration keeps them.
    ConfigureCharacterType(BLADED, &WorldA.memCursor, WorldA.memEnd, 1);
    // The addresses are unchanged, so configuring again reuses the copies instead of making new
    // ones.
    EXPECT_EQ(Type(BLADED).params.get(), bladed);
    EXPECT_EQ(Type(BLADED).animations.get(), rows);
}

TEST_F(CharacterSourcesTest, TypesWithoutATextNameAreReported) {
    // The fixture names only OWN, so this type has nothing to build a file name from.
    ConfigureCharacterType(SHARED, &WorldA.memCursor, WorldA.memEnd, 1);
    EXPECT_TRUE(capture.Has("type 6 has no text"));
    EXPECT_FALSE(Type(SHARED).flags & CHARF_CONFIGURED);
    // The count is one past the last valid number. The memory bounds are null, so the number must
    // be refused before they are needed.
    ConfigureCharacterType(CHARACTER_TYPE_COUNT, nullptr, nullptr, 0);
    EXPECT_TRUE(capture.Has("no character type 133"));
}

}  // namespace
