// The ".ai2" reader: every version's layout, the game's hooks, the look-ups, and a clean refusal of every
// truncated, oversized or inconsistent file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/ai/aifile.h"
#include "actors/ai/aisys.h"
#include "platform/paths.h"
#include "support/ai2_file.h"
#include "support/capture.h"

namespace {

// The hooks are plain functions with no context argument, so whatever the reader hands them is
// kept here for a test to check after the parse. extraRemaining starts at -1 because 0 is a real
// answer, meaning no bytes were left.
struct HookLog {
    int extraCalls = 0;
    int extraVersion = 0;
    AISysLevel* extraLevel = nullptr;
    uint8_t** extraCursor = nullptr;
    uint8_t** extraEnd = nullptr;
    int extraRemaining = -1;
    std::vector<std::string> types;
};
// TypeOf and ExtraData go through this pointer without a null check, so SetUp points it at the
// fixture's log before it installs the hooks.
HookLog* s_log;

// The numbers 3 and 5 become bit positions in a route's 64-bit category mask. 64 lies one past the
// last bit and stands for everyone; 255 stands for nobody.
int CategoryOf(const char* name) {
    const std::string n = name;
    if (n == "Hero") return 3;
    if (n == "Droid") return 5;
    if (n == "Everyone") return 64;
    return 255;
}

// The name is logged before it is judged, so a test can see how many characters the reader passed
// on. "type12" gives 12; a name without the "type" prefix gives 255.
int TypeOf(const char* name) {
    s_log->types.push_back(name);
    return std::string(name).rfind("type", 0) == 0 ? atoi(name + 4) : 255;
}

// Nothing is read from the file here, so extraRemaining is exactly what the reader left over. The
// addresses of cursor and end are kept, not their values, so that a test can tell whether the
// caller's own variables were passed through.
void ExtraData(AISysLevel* level, int version, ZeGScn*, uint8_t** cursor, uint8_t** end, AIFileReader* file) {
    ++s_log->extraCalls;
    s_log->extraVersion = version;
    s_log->extraLevel = level;
    s_log->extraCursor = cursor;
    s_log->extraEnd = end;
    s_log->extraRemaining = AIFileRemaining(file);
}

// Every test goes through Parse, which rebuilds level_ and buffer_; the log is not reset between
// parses, so a test that parses repeatedly and counts hook calls must clear it itself.
class AIFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_log = &log_;
        AISysGameHooks hooks{};
        hooks.category = CategoryOf;
        hooks.characterType = TypeOf;
        hooks.extraData = ExtraData;
        // Type 12 gives 20 + 12 = 32, the view distance expected for versions that store none. The
        // hearing hook stays unset on purpose of the same check: its fallback of 1.0 is then
        // visible.
        hooks.viewDistance = [](int type) { return 20.0f + float(type); };
        AISysGameHooksSet(&hooks);
    }
    void TearDown() override { AISysGameHooksSet(nullptr); }

    // Parses the bytes into a fresh record over a buffer of the given size.
    int Parse(const std::string& bytes, int bufferSize = AI_LEVEL_BUFFER_SIZE) {
        // The 8 extra bytes leave room for rounding the start up by as much as 7. Refilling the
        // vector also means that pointers taken from an earlier parse must not be used after this.
        buffer_.assign(size_t(bufferSize) + 8, 0xCD);
        level_ = AISysLevel{};
        // Rounds up to a multiple of 8: an address ending in 3 becomes (3 + 7) & ~7 = 8, and one
        // already on a multiple stays where it is.
        uint8_t* start = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(buffer_.data()) + 7) & ~uintptr_t(7));
        level_.bufferStart = start;
        level_.bufferEnd = start + bufferSize;
        level_.bufferSize = bufferSize;
        // The parser is given a zeroed buffer, which is what lets ExpectZeroed treat any nonzero
        // byte as left behind by a failed read.
        memset(start, 0, size_t(bufferSize));
        const ExactBlock exact = ExactBytes(bytes);
        return AIFileParse(&level_, exact.data(), int(exact.size()), "test.ai2", &cursor_, &end_);
    }
    // The record and buffer are as for a missing file.
    void ExpectZeroed() {
        EXPECT_EQ(level_.pathSet, nullptr);
        EXPECT_EQ(level_.areaCount, 0);
        EXPECT_EQ(level_.areas, nullptr);
        EXPECT_EQ(level_.locatorCount, 0);
        EXPECT_EQ(level_.levelCharacterCount, 0);
        EXPECT_EQ(level_.levelNodeCount, 0);
        EXPECT_EQ(level_.bufferStart[0], 0);
        EXPECT_EQ(level_.bufferStart[level_.bufferSize - 1], 0);
    }
    // Usable only after a successful parse of a file with paths, since pathSet is null otherwise
    // and is not checked here.
    const AIPath& Path(int p) const { return *level_.pathSet->paths[p]; }

    HookLog log_;
    std::vector<uint8_t> buffer_;
    AISysLevel level_{};
    uint8_t* cursor_ = nullptr;
    uint8_t* end_ = nullptr;
};

TEST_F(AIFileTest, TheEmptyVersion14FileIsTwelveBytes) {
    Ai2Description empty;
    const Ai2File file = Ai2Write(empty);
    // Three 4-byte numbers make up the 12 bytes: the version, the path count and the area count.
    ASSERT_EQ(file.bytes.size(), 12u);
    EXPECT_EQ(Parse(file.bytes), 1);
    EXPECT_EQ(level_.pathSet, nullptr);
    EXPECT_EQ(level_.version, 14);
    EXPECT_EQ(log_.extraCalls, 0);  // no paths: nothing after the areas is read
}

TEST_F(AIFileTest, EveryVersionReadsItsOwnLayout) {
    for (int version = AI_VERSION_MIN; version <= AI_VERSION_MAX; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        // Without this the call count and the list of type names would grow from one version to
        // the next. s_log stays valid because the log is overwritten in place.
        log_ = HookLog{};
        Ai2Description d = Ai2SampleLevel(version);
        // One stored word serves both layouts: before version 12 it is converted to the zip-up
        // flag, and from 12 on it must come through as 0x40 unchanged.
        d.paths[0].cnxs[0].flags[1] = 0x40;             // old layout: zip-up
        // The name has 20 characters, so it fits the 32-byte field whole but is cut to 16 in the
        // older one. The length logged by TypeOf shows which field was read.
        d.characters[1].type = "a_type_name_of_20_ch";  // 32 bytes from version 14, 16 before
        const Ai2File file = Ai2Write(d);
        ASSERT_EQ(Parse(file.bytes), 1);
        ASSERT_NE(level_.pathSet, nullptr);
        ASSERT_EQ(level_.pathSet->count, 2);
        EXPECT_EQ(level_.pathSet->levelPath, level_.pathSet->paths[0]);
        const AIPath& square = Path(0);
        EXPECT_STREQ(square.name, "square");
        ASSERT_EQ(square.nodeCount, 4);
        ASSERT_EQ(square.cnxCount, 4);
        EXPECT_STREQ(square.nodes[0].name, "start");
        EXPECT_EQ(square.nodes[1].name, nullptr);
        EXPECT_FLOAT_EQ(square.nodes[2].pos.x, 4.0f);
        EXPECT_FLOAT_EQ(square.nodes[2].radiusSq, 1.0f);
        // Height limits: read from version 8, y -/+ 0.2 before.
        EXPECT_FLOAT_EQ(square.nodes[1].lowY, version >= 8 ? 0.5f : 0.8f);
        EXPECT_FLOAT_EQ(square.nodes[1].highRel, version >= 8 ? 2.0f : 0.2f);
        // Node 3 has three connections (a padding word follows); node 2 two.
        ASSERT_EQ(square.nodes[3].cnxCount, 3);
        // The file stores connection numbers; after loading, the list holds pointers into the
        // path's own connection array.
        EXPECT_EQ(square.nodes[3].cnxList[2], &square.cnxs[3]);
        EXPECT_EQ(square.nodes[2].cnxList[0], &square.cnxs[1]);
        EXPECT_EQ(square.nodes[0].cacheTarget[0], 0xff);
        // The table has one row for each starting node and one column for each goal, so the index
        // is from * nodeCount + goal. The value is a slot in the starting node's connection list,
        // not a connection number: from node 0 towards node 2, take slot 1.
        EXPECT_EQ(square.next[0 * 4 + 2], 1);
        EXPECT_EQ(square.cnxs[1].flags[0], AICNX_JUMP);
        EXPECT_EQ(square.cnxs[0].flags[1], version >= 12 ? 0x40u : uint32_t(AICNX_ZIP_UP));
        // The second copy is taken after the old flags are converted, so both agree in every
        // version.
        EXPECT_EQ(square.cnxs[0].loadedFlags[1], square.cnxs[0].flags[1]);
        // The path without connections keeps no list for its node.
        EXPECT_EQ(Path(1).nodes[0].cnxCount, 0);
        // Routes from version 5.
        ASSERT_EQ(square.routeCount, version >= 5 ? 1 : 0);
        if (version >= 5) {
            const AISpecialRoute& route = square.routes[0];
            EXPECT_STREQ(route.name, "ledge");
            EXPECT_EQ(route.nodeCount, 3);
            EXPECT_EQ(route.exitNodes[0], 2);
            // The route lists two categories, which the hook turns into bits 3 and 5: 0x08 + 0x20
            // = 0x28.
            EXPECT_EQ(route.categoryMask, (uint64_t(1) << 3) | (uint64_t(1) << 5));
            // Each node carries a mask with one bit for each route it is an exit of. Node 2 is an
            // exit of route 0, hence bit 0.
            EXPECT_EQ(square.nodes[2].routeExitMask, 1);
        }
        // Areas from 4, locators from 6, level nodes from 13.
        EXPECT_EQ(level_.areaCount, version >= 4 ? 2 : 0);
        EXPECT_EQ(level_.locatorCount, version >= 6 ? 2 : 0);
        EXPECT_EQ(level_.levelNodeCount, version >= 13 ? 1 : 0);
        if (version >= 6) {
            const AILocator* post = AILocatorFind(&level_, "POST");
            ASSERT_NE(post, nullptr);
            EXPECT_EQ(post->yaw, -16384);
            EXPECT_EQ(post->pathPos.cnx, &square.cnxs[2]);
            EXPECT_EQ(post->pathPos.flags, AIPOS_VALID);
            EXPECT_FLOAT_EQ(post->pathPos.lateral, 0.5f);
            const AILocator* spare = AILocatorFind(&level_, "spare");
            EXPECT_EQ(spare->pathPos.cnx, nullptr);  // its path has no connections
        }
        if (version >= 13) {
            EXPECT_FLOAT_EQ(level_.levelNodes[0].radius, 0.75f);
            EXPECT_EQ(level_.levelNodes[0].flags, 2);
        }
        // Characters.
        ASSERT_EQ(level_.levelCharacterCount, 2);
        const AILevelCharacter& guard = level_.levelCharacters[0];
        EXPECT_STREQ(guard.scriptName, "patrol");
        EXPECT_STREQ(level_.levelCharacters[1].scriptName, "default");
        EXPECT_EQ(guard.type, 12);
        EXPECT_EQ(guard.yaw, 0x4000);
        EXPECT_EQ(guard.minDifficulty, 3);
        EXPECT_EQ(guard.groupSize, 2);
        EXPECT_EQ(guard.unlimitedRespawn, 1);
        EXPECT_EQ(guard.pathPos.cnx, &square.cnxs[3]);
        EXPECT_EQ(guard.area, version >= 4 ? AITriggerAreaFind(&level_, "gate") : nullptr);
        EXPECT_EQ(guard.locator, version >= 6 ? AILocatorFind(&level_, "post") : nullptr);
        EXPECT_EQ(level_.levelCharacters[1].area, nullptr);  // named but not found
        // Fields that a version does not store take defaults. Those checked here fall back to zero
        // or null, except triggerKind, which falls back to 1.
        EXPECT_EQ(guard.triggerKind, version >= 8 ? 0 : 1);
        EXPECT_EQ(guard.maxRespawns, version >= 8 ? 4 : 0);
        EXPECT_FLOAT_EQ(guard.secondDelay, version >= 8 ? 8.0f : 0.0f);
        EXPECT_EQ(guard.secondArea, version >= 8 ? AITriggerAreaFind(&level_, "yard") : nullptr);
        EXPECT_FLOAT_EQ(guard.staggerDelay, version >= 10 ? 0.5f : 0.0f);
        // Perception: the file's values from 11, else the hooks (1.0 where none is set).
        EXPECT_FLOAT_EQ(guard.viewDistance, version >= 11 ? 10.0f : 32.0f);
        EXPECT_FLOAT_EQ(guard.hearingDistance, version >= 11 ? 5.0f : 1.0f);
        // One call for each of the two characters, in file order, so index 1 is the one with the
        // long type name.
        ASSERT_EQ(log_.types.size(), 2u);
        EXPECT_EQ(log_.types[1].size(), version >= 14 ? 20u : 16u);
        // The game's hook, from version 7, given the level and the world's cursor and end.
        EXPECT_EQ(log_.extraCalls, version >= 7 ? 1 : 0);
        if (version >= 7) {
            EXPECT_EQ(log_.extraVersion, version);
            EXPECT_EQ(log_.extraLevel, &level_);
            EXPECT_EQ(log_.extraCursor, &cursor_);
            EXPECT_EQ(log_.extraEnd, &end_);
            EXPECT_EQ(log_.extraRemaining, 0);
        }
    }
}

TEST_F(AIFileTest, OldConnectionFlagsAreConvertedFromTheBitsTheirWidthHolds) {
    // The second argument is the stored width in bytes. 0x1A0 is 0x100 + 0x80 + 0x20, and its
    // three bits come out as the three bits of 0x34; the 0x100 part exists only because the width
    // is 2.
    EXPECT_EQ(AIFileOldCnxFlags(0x1A0, 2), 0x34u);
    EXPECT_EQ(AIFileOldCnxFlags(0x1B, 1), uint32_t(AICNX_JUMP | AICNX_JUMP2 | AICNX_NO_SPECIAL | AICNX_NEVER));
    // A stored byte 0x80 sign-extends to 0xFFFFFF80: only glide, no invented 0x100.
    EXPECT_EQ(AIFileOldCnxFlags(int8_t(0x80), 1), uint32_t(AICNX_GLIDE));
    // Sign extension turns 0x8100 into 0xFFFF8100. Only 0x100 is a known bit within the two bytes,
    // so the extended bits must add nothing.
    EXPECT_EQ(AIFileOldCnxFlags(int16_t(0x8100), 2), uint32_t(AICNX_JUMP3));
    Ai2Description d = Ai2SampleLevel(11);
    d.paths[0].cnxs[2].flags[0] = 0x1A0;
    ASSERT_EQ(Parse(Ai2Write(d).bytes), 1);
    EXPECT_EQ(Path(0).cnxs[2].flags[0], 0x34u);
    // The same description is written again, so only the version decides whether the stored word
    // is converted.
    d.version = 12;
    ASSERT_EQ(Parse(Ai2Write(d).bytes), 1);
    EXPECT_EQ(Path(0).cnxs[2].flags[0], 0x1A0u);  // the current layout is kept as it is
}

TEST_F(AIFileTest, VersionOneStoresTheConnectionCountInOneSignedByteAndSkipsAByte) {
    Ai2Description d = Ai2SampleLevel(1);
    Ai2File file = Ai2Write(d);
    // The first connection starts one byte after the count, which proves the count is a single
    // byte. Being signed, it can hold at most 127.
    EXPECT_EQ(file.At("p0.c0.a") - file.At("p0.cnx count"), 1u);
    file.PutByte("p0.skipped byte", 0x7F);  // never read
    ASSERT_EQ(Parse(file.bytes), 1);
    EXPECT_EQ(Path(0).cnxCount, 4);
    file.PutByte("p0.cnx count", 0x80);  // -128
    ReportCapture reports;
    EXPECT_EQ(Parse(file.bytes), 0);
    EXPECT_TRUE(reports.Has("connection count: negative count"));
}

TEST_F(AIFileTest, NoPathsMeansNoLocatorsCharactersOrLevelNodesEvenWhenTheyFollow) {
    Ai2Description d = Ai2SampleLevel(14);
    d.paths.clear();
    // Makes the writer emit the later arrays even though there are no paths. The reader must stop
    // after the areas and still report success, leaving those bytes unread.
    d.arraysWithoutPaths = true;
    ASSERT_EQ(Parse(Ai2Write(d).bytes), 1);
    EXPECT_EQ(level_.pathSet, nullptr);
    EXPECT_EQ(level_.areaCount, 2);
    EXPECT_EQ(level_.locatorCount, 0);
    EXPECT_EQ(level_.levelCharacterCount, 0);
    EXPECT_EQ(level_.levelNodeCount, 0);
    EXPECT_EQ(log_.extraCalls, 0);
}

TEST_F(AIFileTest, LookUpsTakeTheFirstOfANameAndFullLengthNamesAreTerminated) {
    Ai2Description d = Ai2SampleLevel(14);
    d.locators[1].name = "post";
    // Sixteen letters fill the name field completely and leave no room for a terminating zero, so
    // the reader has to supply one.
    d.areas[1].name = "sixteen_letters_";
    d.paths[0].name = "sixteen_letters_";
    ASSERT_EQ(Parse(Ai2Write(d).bytes), 1);
    EXPECT_EQ(AILocatorFind(&level_, "Post"), &level_.locators[0]);
    EXPECT_EQ(AITriggerAreaFind(&level_, "SIXTEEN_LETTERS_"), &level_.areas[1]);
    // The first 15 letters alone must not match: the comparison covers the whole name, ignoring
    // only case.
    EXPECT_EQ(AITriggerAreaFind(&level_, "sixteen_letters"), nullptr);
    EXPECT_EQ(strlen(Path(0).name), 16u);
    EXPECT_EQ(AILocatorFind(nullptr, "post"), nullptr);
    EXPECT_EQ(AITriggerAreaFind(&level_, "none"), nullptr);
}

// A stored special-object name whose bytes are all zero names nothing, but its offset still follows.
TEST_F(AIFileTest, ASpecialObjectNameOfZeroBytesIsFollowedByItsOffset) {
    Ai2Description d = Ai2SampleLevel(14);
    // The stored length is 2, not 0, so the name counts as present and an offset follows it in the
    // file.
    d.paths[0].nodes[1].special = std::string(2, '\0');
    d.paths[0].nodes[1].specialOffset[2] = 3.0f;
    d.levelNodes[0].special = std::string(1, '\0');
    ASSERT_EQ(Parse(Ai2Write(d).bytes), 1);
    EXPECT_FLOAT_EQ(Path(0).nodes[1].specialOffset.z, 3.0f);
    // Node 2 comes after the changed node. Had the offset been left unread, its position would be
    // taken from shifted bytes.
    EXPECT_FLOAT_EQ(Path(0).nodes[2].pos.x, 4.0f);
    EXPECT_EQ(level_.levelNodeCount, 1);
    EXPECT_EQ(log_.extraRemaining, 0);  // the level node's offset was read, not left to the game's chunk
}

TEST_F(AIFileTest, CategoriesOpenARouteToOneEveryoneOrNobody) {
    const struct {
        std::vector<std::string> names;
        // The two masks differ only for "Everyone". Its number 64 has no bit of its own, and
        // shifting a 64-bit value by 64 is undefined, so the first mask is filled completely and
        // the second gets the top bit, 63.
        uint64_t mask, mask2;
    } cases[] = {
        {{"Hero"}, uint64_t(1) << 3, uint64_t(1) << 3},
        {{"Everyone"}, ~uint64_t(0), uint64_t(1) << 63},
        {{"Unknown"}, 0, 0},  // 255: nobody
        {{}, 0, 0},
    };
    for (const auto& c : cases) {
        Ai2Description d = Ai2SampleLevel(14);
        d.paths[0].routes[0].categories = c.names;
        ASSERT_EQ(Parse(Ai2Write(d).bytes), 1);
        EXPECT_EQ(Path(0).routes[0].categoryMask, c.mask);
        EXPECT_EQ(Path(0).routes[0].categoryMask2, c.mask2);
    }
    AISysGameHooksSet(nullptr);  // no category hook: nobody
    ASSERT_EQ(Parse(Ai2Write(Ai2SampleLevel(14)).bytes), 1);
    EXPECT_EQ(Path(0).routes[0].categoryMask, 0u);
    EXPECT_EQ(level_.levelCharacters[0].type, 255);  // no type hook
}

// Too many routes is not a reason to refuse the file: the parse still returns 1 and the surplus
// routes are read but not kept.
TEST_F(AIFileTest, RoutesPastSixteenAreReportedAndDropped) {
    Ai2Description d = Ai2SampleLevel(14);
    Ai2Route plain;
    plain.name = "r";
    plain.categories = {"Hero"};
    while (d.paths[0].routes.size() < 18) d.paths[0].routes.push_back(plain);
    ReportCapture reports;
    ASSERT_EQ(Parse(Ai2Write(d).bytes), 1);
    EXPECT_TRUE(reports.Has("18 special routes"));
    EXPECT_EQ(Path(0).routeCount, 16);
    EXPECT_EQ(level_.levelCharacterCount, 2);  // read on past the dropped routes
}

TEST_F(AIFileTest, EveryPrefixOfAFileIsRefusedCleanly) {
    const Ai2File file = Ai2Write(Ai2SampleLevel(14));
    ReportCapture reports;
    // The full length is left out because it would load. Every shorter length must fail, which
    // works because the sample has no unused bytes at its end.
    for (size_t length = 0; length < file.bytes.size(); ++length) {
        // Parse hands the reader a block of exactly that length, so that a read past it is a fault the
        // sanitizer sees.
        const std::string prefix = file.bytes.substr(0, length);
        ASSERT_EQ(Parse(prefix), 0) << length;
        ExpectZeroed();
    }
    EXPECT_TRUE(reports.Has("test.ai2"));
    EXPECT_TRUE(reports.Has("the file ends early"));
}

TEST_F(AIFileTest, InconsistentFieldsAreRefusedNamingTheField) {
    struct Case {
        // A label that the writer attached to a position in the bytes, so the table does not
        // depend on fixed offsets.
        const char* field;
        // Moves on from the labelled position to a later element. For "p0.c1.a", 1 reaches the
        // connection's other end.
        int extra;
        int bytes;  // 1, 2 or 4
        // Cut down to the field's width when written, so -1 in a one-byte field is stored as 0xFF.
        int32_t value;
        const char* report;
    };
    // Several rows use the first value that is out of range, such as node 4 of 4 or path 2 of 2.
    // The huge counts test the arithmetic: 0x40000000 items of 4 bytes wrap to 0 in 32 bits, so a
    // size check done that way would let them pass.
    const Case cases[] = {
        {"version", 0, 4, 0, "unsupported version"},
        {"version", 0, 4, 15, "unsupported version"},
        {"path count", 0, 4, -1, "path count"},
        {"p0.node count", 0, 1, 255, "path 0 node count: count runs past the end"},
        {"p0.c1.a", 0, 1, 4, "node number out of range"},  // ends against N
        {"p0.c1.a", 1, 1, 200, "node number out of range"},
        {"p0.n1.name length", 0, 4, -2, "negative length"},
        {"p0.n1.name length", 0, 4, 0x7FFFFFFF, "length runs past the end"},
        {"p0.n2.cnx1", 0, 2, -1, "connection number: out of range"},  // against C
        {"p0.n2.cnx1", 0, 2, 4, "connection number: out of range"},
        // A listed connection must end at the node: the last node's last slot, and connection C - 1.
        {"p0.n3.cnx2", 0, 2, 1, "path 0 node 3 connection number: connection does not end at the node"},
        {"p0.n1.cnx1", 0, 2, 3, "path 0 node 1 connection number: connection does not end at the node"},
        {"p0.n1.special length", 0, 1, -3, "special-object name: negative length"},
        {"p0.next", 1, 1, 2, "connection slot out of range"},  // against K (node 0 has 2)
        {"p0.r0.name length", 0, 1, -1, "negative length"},
        {"p0.r0.node to route", 1, 1, 3, "route-local number out of range"},  // against T
        {"p0.r0.route nodes", 0, 1, 4, "node number out of range"},           // against N
        {"p0.r0.exit nodes", 0, 1, 9, "node number out of range"},
        {"p0.r0.table", 2, 1, 5, "route table: connection slot out of range"},
        {"p0.r0.category count", 0, 1, -1, "negative count"},
        {"p0.r0.cat1.length", 0, 1, -4, "negative length"},
        {"area count", 0, 4, -1, "negative count"},
        {"area count", 0, 4, 1000000, "count runs past the end"},
        {"l0.path", 0, 1, 2, "path number: out of range"},  // against P
        {"l0.cnx", 0, 2, 4, "connection number: out of range"},
        {"character count", 0, 4, 0x40000000, "count runs past the end"},
        {"ch0.path", 0, 1, 9, "path number: out of range"},
        {"ch0.cnx", 0, 2, 7, "connection number: out of range"},
        {"level node count", 0, 4, -5, "negative count"},
        {"ln0.special length", 0, 1, -1, "negative length"},
    };
    const Ai2File original = Ai2Write(Ai2SampleLevel(14));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + std::to_string(c.value));
        // Each case damages its own copy, so exactly one field is wrong at a time.
        Ai2File file = original;
        // An unknown label yields the size of the file, so a misspelt field stops the test here
        // instead of writing outside the bytes.
        ASSERT_NE(file.At(c.field), file.bytes.size()) << "no such field";
        if (c.bytes == 1) file.PutByte(c.field, uint8_t(c.value), c.extra);
        if (c.bytes == 2) file.PutShort(c.field, int16_t(c.value), c.extra);
        if (c.bytes == 4) file.PutInt(c.field, c.value, c.extra);
        // Created anew for each case, so a report from an earlier one cannot satisfy the checks
        // below.
        ReportCapture reports;
        EXPECT_EQ(Parse(file.bytes), 0);
        EXPECT_TRUE(reports.Has(c.report)) << reports.All();
        EXPECT_TRUE(reports.Has("test.ai2"));
        ExpectZeroed();
    }
}

TEST_F(AIFileTest, RunningOutOfAIBufferFailsTheWholeLoad) {
    const Ai2File file = Ai2Write(Ai2SampleLevel(14));
    ASSERT_EQ(Parse(file.bytes), 1);
    // Must be read before the next Parse, which resets the record. The second run then gets 8
    // bytes less than the sample is known to need.
    const int used = level_.bufferUsed;
    ReportCapture reports;
    EXPECT_EQ(Parse(file.bytes, used - 8), 0);
    EXPECT_TRUE(reports.Has("AISysBufferAlloc: Level buffer not big enough!!!!!!!!!!!!"));
    EXPECT_TRUE(reports.Has("the AI buffer ran out"));
    ExpectZeroed();
}

TEST_F(AIFileTest, TheBufferAllocatorAlignsAndRefusesWithItsMessages) {
    // Aligning the block makes offsets within it match the alignment of real addresses, so the
    // expected results can be written as block + 8 and block + 16.
    alignas(8) uint8_t block[64];
    uint8_t* cursor = block + 1;
    uint8_t* end = block + sizeof block;
    // Starting from offset 1, the cursor is first rounded up to 8, and the 8 bytes requested then
    // move it to 16.
    EXPECT_EQ(AISysBufferAlloc(&cursor, &end, 8), block + 8);
    EXPECT_EQ(cursor, block + 16);
    ReportCapture reports;
    // 16 + 48 = 64 is exactly the end of the block. An exact fit is refused too, so a buffer
    // always needs some room to spare.
    EXPECT_EQ(AISysBufferAlloc(&cursor, &end, 48), nullptr);  // would reach the end
    EXPECT_TRUE(reports.Has("AISysBufferAlloc: Level buffer not big enough!!!!!!!!!!!!"));
    // A refused request leaves the cursor alone, so a smaller one could still succeed.
    EXPECT_EQ(cursor, block + 16);
    EXPECT_EQ(AISysBufferAlloc(nullptr, &end, 8), nullptr);
    EXPECT_TRUE(reports.Has("AISysBufferAlloc: No buffer!!!!!"));
}

// Runs the whole load, from a file on disk to the finished record, whereas the base class hands
// bytes straight to the parser. Here cursor_ and end_ bound the memory that the loader takes the
// record and its buffer from.
class AISysLoadTest : public AIFileTest {
protected:
    void SetUp() override {
        AIFileTest::SetUp();
        PlatDataRootSet(data_.Path().c_str());
        PlatUserRootSet(user_.Path().c_str());
        // Room for two full AI buffers, with 16384 bytes over for the records and small extras.
        // The 0xAB filling means that zero fields in a loaded record were really cleared by the
        // loader.
        memory_.assign(2 * AI_LEVEL_BUFFER_SIZE + 16384, 0xAB);
        cursor_ = memory_.data();
        end_ = memory_.data() + memory_.size();
    }
    void TearDown() override {
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
        AIFileTest::TearDown();
    }
    TempDir data_;
    TempDir user_;
    std::vector<uint8_t> memory_;
};

TEST_F(AISysLoadTest, TheLevelsFileIsReadFromItsAIFolder) {
    // The file is written with forward slashes, while the loader's report shows the same path with
    // backslashes; finding it depends on the platform layer mapping one to the other.
    data_.Write("levels/c01/ai/c01_a.ai2", Ai2Write(Ai2SampleLevel(14)).bytes);
    ReportCapture reports;
    AISysLevel* level = AISysLoadLevel(&cursor_, &end_, AI_LEVEL_BUFFER_SIZE, nullptr, "c01", "c01_a", "ai");
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->pathSet, nullptr);
    EXPECT_EQ(level->levelCharacterCount, 2);
    EXPECT_EQ(level->bufferSize, AI_LEVEL_BUFFER_SIZE);
    EXPECT_TRUE(reports.Has("levels\\c01\\ai\\c01_a.ai2: version 14, 2 paths"));
    // The loader advances the caller's cursor past what it took, and must not move it beyond the
    // end.
    EXPECT_LE(cursor_, end_);
    printf("The sample level takes %d of the %d AI buffer bytes.\n", level->bufferUsed, level->bufferSize);
}

TEST_F(AISysLoadTest, AMissingOrCorruptFileLeavesTheZeroedRecord) {
    ReportCapture reports;
    // A missing file still yields a record with a buffer of the requested size, so callers cannot
    // use a null result to detect it; the null pathSet is the sign.
    AISysLevel* level = AISysLoadLevel(&cursor_, &end_, 4096, nullptr, "c01", "c01_b", "ai_freeplay");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(reports.Count("levels\\c01\\ai_freeplay\\c01_b.ai2 not found"), 1);
    EXPECT_EQ(level->pathSet, nullptr);
    EXPECT_EQ(level->bufferSize, 4096);

    Ai2File corrupt = Ai2Write(Ai2SampleLevel(14));
    // The character count is stored after the paths, so those have already been read when the
    // error appears. The null pathSet below shows that the partial result was thrown away.
    corrupt.PutInt("character count", -1);
    data_.Write("levels/c01/ai/c01_c.ai2", corrupt.bytes);
    reports.Clear();
    // The cursor was moved by the previous load, so this record lies after the first one and does
    // not overwrite it.
    level = AISysLoadLevel(&cursor_, &end_, AI_LEVEL_BUFFER_SIZE, nullptr, "c01", "c01_c", "ai");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(reports.Count("c01_c.ai2: character count: negative count"), 1);
    EXPECT_EQ(level->pathSet, nullptr);
    EXPECT_EQ(level->levelCharacterCount, 0);

    // No room for the record itself: null.
    uint8_t* small = memory_.data();
    // Separate cursors over the first 16 bytes keep cursor_ and end_ as they were. The record does
    // not fit, and this is the case in which the loader returns null.
    uint8_t* smallEnd = memory_.data() + 16;
    EXPECT_EQ(AISysLoadLevel(&small, &smallEnd, 4096, nullptr, "c01", "c01_a", "ai"), nullptr);
}

}  // namespace
