// The level's special-object list by version, its capacity and its bad files; movies by number.
#include <cstring>

#include "engine/core/zeflow.h"
#include "engine/pc/d3dinput.h"
#include "engine/scene/zegscn.h"
#include "game/world/movies.h"
#include "levels_fixture.h"
#include "platform/backend.h"
#include "platform/input/input_null.h"
#include "support/capture.h"
#include "support/scene_files.h"
#include "support/special_list.h"

namespace {

// Builds special-object lists as bytes, feeds them to the reader and checks the records that end
// up in WorldA; then checks that a movie number leads to a file name and that a held button cannot
// skip a movie too early. The list fixture loads a scene first, because a record's name is
// resolved to an index among that scene's specials. Records, their count and the memory cursor are
// global state in WorldA, so a case that wants a fresh list clears the list pointer before reading
// again. The movie cases work on the global MovieTable and the movie timer instead.
class SpecialListTest : public LevelsTest {
protected:
    void SetUp() override {
        LevelsTest::SetUp();
        // Level 2 gives the world the path that the file-layer case relies on, where the level's
        // own list is found as c01_a_specials.bin in chapter01.
        WorldSetLevel(&WorldA, 2);
        dir.Write("scene.gsc", WriteGsc(FixtureSampleScene()).bytes);
        WorldA.scene = ZeGScnLoadScene(&WorldA.memCursor, WorldA.memEnd, "scene.gsc");
        ASSERT_NE(WorldA.scene, nullptr);
    }
    // Passes the bytes straight to the image reader. No list.bin is written; the name serves the
    // reports, which must mention it when a list is refused.
    int Read(const SpecialListFile& file) {
        return SpecialObjectsReadImage(&WorldA, reinterpret_cast<const uint8_t*>(file.bytes.data()),
                                       static_cast<int>(file.bytes.size()), "list.bin");
    }
    const SpecialObjectRecord& Record(int i) const { return WorldA.specialObjects[i]; }
};

// Every field set to a value other than its default; each version reads what it holds.
SpecialListEntry FullEntry() {
    SpecialListEntry e;
    e.name = "backdoor";
    e.type = 3;
    e.value = 127;
    e.pair[0] = 1.5f;
    e.pair[1] = 2.5f;
    // Entries 0 and 3 set bits 0 and 3 of the record's flagsA: 1 + 8 = 0x9.
    e.flagsA[0] = 1;
    e.flagsA[1] = 2;  // only a byte of exactly 1 sets its bit
    e.flagsA[3] = 1;
    e.flagB1 = 1;
    e.times[0] = 4.0f;
    e.times[1] = -1.0f;  // at or below 0: 0.4
    e.times[2] = 6.0f;
    e.reward = 12345;
    e.extra = 9;
    e.reach = 500.0f;  // clamped to 100
    // The flagsC byte fills in two steps: flagsC[2], flagC4 and flagsC56[1] set bits 2, 4 and 6,
    // which is 0x54 by version 7, and flagC7 adds 0x80 to make 0xD4 by version 14.
    e.flagsC[2] = 1;
    e.flagC4 = 1;
    e.flagsC56[1] = 1;
    e.flagC7 = 1;
    // Bits 4 and 7 of flagsB. With flagB1's 0x02 and flagB3's 0x08 they make 0x9A at version 18.
    e.flagsB45[0] = 1;
    e.flagsB67[1] = 1;
    e.vector[0] = 7.0f;
    e.range = 55.0f;
    e.flagB3 = 1;
    e.scale = 0.5f;
    e.delay = 0.25f;
    // The record keeps the low four bits: 0xAB becomes 0xB.
    e.nibble = 0xAB;
    return e;
}

TEST_F(SpecialListTest, EachVersionReadsItsFieldsAndDefaultsTheRest) {
    struct Case {
        int version;
        float pair0;
        uint8_t flagsA, flagsB, flagsC;
        float hold, reach, vector0, range, scale, delay;
        int32_t reward;
        uint8_t nibble;
    };
    // The same full entry is written in each version, so a column that still shows the default
    // tells that the version does not hold the field. The hold time goes from 0 to 0.4 at version
    // 3, where the entry's -1 is first read and then replaced.
    const Case cases[] = {
        {1, 0.0f, 0x0, 0x00, 0x00, 0.0f, 3.0f, 0.0f, 100.0f, 1.0f, 0.0f, 0, 0},
        {2, 1.5f, 0x0, 0x00, 0x00, 0.0f, 3.0f, 0.0f, 100.0f, 1.0f, 0.0f, 0, 0},
        {3, 1.5f, 0x9, 0x02, 0x00, 0.4f, 3.0f, 0.0f, 100.0f, 1.0f, 0.0f, 12340, 0},
        {7, 1.5f, 0x9, 0x02, 0x54, 0.4f, 100.0f, 0.0f, 100.0f, 1.0f, 0.0f, 12340, 0},
        {12, 1.5f, 0x9, 0x0A, 0x54, 0.4f, 100.0f, 7.0f, 55.0f, 1.0f, 0.0f, 12340, 0},
        {14, 1.5f, 0x9, 0x0A, 0xD4, 0.4f, 100.0f, 7.0f, 55.0f, 0.5f, 0.0f, 12340, 0},
        {18, 1.5f, 0x9, 0x9A, 0xD4, 0.4f, 100.0f, 7.0f, 55.0f, 0.5f, 0.25f, 12340, 0xB},
    };
    for (const Case& c : cases) {
        // With a null pointer the reader sets up a new record array, so Record(0) below is what
        // this version gave and not a leftover of the version before.
        WorldA.specialObjects = nullptr;
        ASSERT_EQ(Read(SpecialListWrite(c.version, {FullEntry()})), 1) << c.version;
        const SpecialObjectRecord& r = Record(0);
        EXPECT_EQ(r.specialIndex, 1) << c.version;  // "backdoor" is the scene's second special
        EXPECT_EQ(r.type, 3) << c.version;
        EXPECT_EQ(r.value, 120) << c.version;  // type 3: down to a multiple of 10
        EXPECT_FLOAT_EQ(r.pair[0], c.pair0) << c.version;
        EXPECT_EQ(r.flagsA, c.flagsA) << c.version;
        EXPECT_EQ(r.flagsB, c.flagsB) << c.version;
        EXPECT_EQ(r.flagsC, c.flagsC) << c.version;
        EXPECT_FLOAT_EQ(r.times[1], c.hold) << c.version;
        EXPECT_FLOAT_EQ(r.reach, c.reach) << c.version;
        EXPECT_FLOAT_EQ(r.vector.x, c.vector0) << c.version;
        EXPECT_FLOAT_EQ(r.range, c.range) << c.version;
        EXPECT_FLOAT_EQ(r.scale, c.scale) << c.version;
        EXPECT_FLOAT_EQ(r.delay, c.delay) << c.version;
        EXPECT_EQ(r.reward, c.reward) << c.version;
        EXPECT_EQ(r.nibble, c.nibble) << c.version;
        // The other records are free.
        EXPECT_EQ(Record(1).specialIndex, -1) << c.version;
    }
}

TEST_F(SpecialListTest, RecordsBeyondTheFreeOnesAreLeftUnread) {
    std::vector<SpecialListEntry> entries(400);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].name = i % 2 ? "backdoor" : "Door_A";
        entries[i].type = i < 10 ? 6 : 0;
        // Rewards chosen to meet both limits: entry 0 has -5 and is raised to 0, entry 3 has 2995
        // and goes down to 2990, entry 383 has 382,995 and is cut to 100,000.
        entries[i].reward = static_cast<int32_t>(i) * 1000 - 5;
    }
    ReportCapture capture;
    EXPECT_EQ(Read(SpecialListWrite(18, entries)), SPECIAL_LIST_RECORDS);
    EXPECT_EQ(WorldA.specialObjectCount, SPECIAL_LIST_RECORDS);
    EXPECT_EQ(WorldA.specialObjectType6Count, 10);
    EXPECT_TRUE(capture.Has("400 records, 384 are read"));
    // Each reward read is down to a multiple of 10 and within 0..100,000.
    EXPECT_EQ(Record(0).reward, 0);
    EXPECT_EQ(Record(3).reward, 2990);
    EXPECT_EQ(Record(383).reward, 100000);
    // Full: a further list reads nothing.
    EXPECT_EQ(Read(SpecialListWrite(18, {FullEntry()})), 0);
    EXPECT_EQ(WorldA.specialObjectCount, SPECIAL_LIST_RECORDS);
}

TEST_F(SpecialListTest, BadListsAreReportedAndLeaveTheWorldUnchanged) {
    SpecialListFile truncated = SpecialListWrite(18, {FullEntry(), FullEntry()});
    truncated.bytes.resize(truncated.bytes.size() - 1);
    SpecialListFile longer = SpecialListWrite(5, {FullEntry()});
    longer.bytes += "x";
    // The third argument is the count put in the header: it claims 3 records while one follows.
    SpecialListFile lying = SpecialListWrite(5, {FullEntry()}, 3);
    SpecialListFile negative = SpecialListWrite(5, {}, -1000);
    // The count is the four bytes after the version. All bits set is -1 as a signed 32-bit number,
    // the count the report must show.
    negative.bytes.replace(4, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    struct Case {
        const char* name;
        SpecialListFile file;
        const char* report;
    };
    const Case cases[] = {
        {"version 0", SpecialListWrite(0, {FullEntry()}), "has version 0"},
        {"version 19", SpecialListWrite(19, {FullEntry()}), "has version 19"},
        {"truncated", truncated, "but 2 records of version 18 need"},
        {"a byte too long", longer, "but 1 records of version 5 need"},
        {"count above the records", lying, "but 3 records"},
        {"negative count", negative, "but -1 records"},
        {"header cut", SpecialListFile{std::string("\x05\0\0", 3), {}, 0}, "shorter than its header"},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        // A refused list must not carve any level memory either, so the cursor is compared along
        // with the null list pointer.
        uint8_t* const cursor = WorldA.memCursor;
        EXPECT_EQ(Read(c.file), 0) << c.name;
        EXPECT_TRUE(capture.Has(c.report)) << c.name << "\n" << capture.All();
        EXPECT_TRUE(capture.Has("list.bin")) << c.name;
        EXPECT_EQ(WorldA.specialObjects, nullptr) << c.name;
        EXPECT_EQ(WorldA.memCursor, cursor) << c.name;
    }
}

TEST_F(SpecialListTest, ATwentyCharacterNameNeedsNoTerminator) {
    // The sample scene is replaced by one with a third special whose name is exactly 20 characters
    // long, so the record must resolve to index 2.
    ZeGScnFree(WorldA.scene);
    FixtureScene scene = FixtureSampleScene();
    scene.specials.push_back({0, "twenty_characters_xy"});
    dir.Write("scene20.gsc", WriteGsc(scene).bytes);
    WorldA.scene = ZeGScnLoadScene(&WorldA.memCursor, WorldA.memEnd, "scene20.gsc");
    ASSERT_NE(WorldA.scene, nullptr);
    SpecialListEntry entry;
    entry.name = "twenty_characters_xy";
    SpecialListFile file = SpecialListWrite(1, {entry});
    // Shows that the name takes up all 20 bytes in the file. The reader therefore has to stop by
    // length and cannot wait for a zero byte.
    ASSERT_EQ(memcmp(file.bytes.data() + file.fields.at("record[0].name"), "twenty_characters_xy", 20), 0);
    EXPECT_EQ(Read(file), 1);
    EXPECT_EQ(Record(0).specialIndex, 2);
    // A name no special carries gives -1.
    entry.name = "nosuch";
    WorldA.specialObjects = nullptr;
    EXPECT_EQ(Read(SpecialListWrite(1, {entry})), 1);
    EXPECT_EQ(Record(0).specialIndex, -1);
}

TEST_F(SpecialListTest, TheLevelsListFileIsReadWholeFromTheFileLayer) {
    dir.Write("levels/chapter01/c01_a_specials.bin", SpecialListWrite(18, {FullEntry(), FullEntry()}).bytes);
    EXPECT_EQ(SpecialObjectsReadLevel(&WorldA), 1);
    EXPECT_EQ(WorldA.specialObjectCount, 2);
    ReportCapture capture;
    EXPECT_EQ(SpecialObjectsRead("levels\\nosuch_specials.bin", &WorldA), 0);
    // Reading the same missing file again fails in the same way but adds no second report, so the
    // count below stays at 1.
    EXPECT_EQ(SpecialObjectsRead("levels\\nosuch_specials.bin", &WorldA), 0);
    EXPECT_EQ(capture.Count("nosuch_specials.bin"), 1);
}

// --- Movies ---

class MoviesTest : public LevelsTest {};

TEST_F(MoviesTest, AMovieByNumberNamesItsFileThroughTheVideoPlayer) {
    ReportCapture capture;
    MovieTable[3] = "intro";
    uint8_t buffer[16];
    uint8_t* cursor = buffer;
    uint8_t* end = buffer + sizeof buffer;
    MoviePlay(3, &cursor, &end);
    // The token list is accepted; the player looks for the NTSC movie.
    EXPECT_FALSE(capture.Has("Invalid"));
    EXPECT_TRUE(capture.Has("movies\\ntsc\\intro")) << capture.All();
    // An empty row, a number outside the table: nothing to play.
    capture.Clear();
    // Row 4 has no name, and -1 and MOVIE_COUNT lie just outside the two ends of the table.
    for (int movie : {4, -1, int(MOVIE_COUNT)}) MoviePlay(movie, &cursor, &end);
    EXPECT_FALSE(capture.Has("ZeFmvPlayV"));
    MovieTable[3] = nullptr;
}

TEST_F(MoviesTest, NoSkipWithinTheFirstFifthOfASecond) {
    ASSERT_EQ(PlatBackEndSelect(PLAT_INPUT, "null"), 1);
    PlatInputNullReset();
    ControlSetupState = -1;
    ASSERT_EQ(ZeInputCreate(nullptr, nullptr), 1);
    ZePadRead(1, 1, 0);
    PlatInputNullKeySet(0x3B, 1);  // F1: player 1's start button, held from the movie's first frame
    CurrentLevel = LEVEL_TITLES;
    TitleInputBytes[0] = TitleInputBytes[1] = 0;
    MoviePlay(0, nullptr, nullptr);  // an empty row: nothing plays, but the movie timer starts again
    ReferenceFrameTime = 0.05f;
    // Counts the check that ends the loop as well, so 5 means that the fifth check, at 0.2 s, was
    // the first to return non-zero. The limit of 10 stops the loop if none does.
    int checks = 1;
    while (MovieSkipCheck() == 0 && checks < 10) ++checks;
    EXPECT_EQ(checks, 5);  // the checks at 0, 0.05, 0.1 and 0.15 s pass the held button by
    EXPECT_EQ(MovieSkipped, 1);
    EXPECT_EQ(TitleInputBytes[0], 1);
    EXPECT_EQ(TitleInputBytes[1], 0);
    PlatInputNullKeySet(0x3B, 0);
    ZeInputRelease();
    PlatInputNullReset();
}

}  // namespace
