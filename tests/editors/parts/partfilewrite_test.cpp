// The PART file writer and the reload: files read, encoded and read again unchanged; a slot that would not
// read back as it is refused; a reload that changes nothing unless the whole file is good.
#include <cstring>
#include <thread>

#include "parts_editor_fixture.h"
#include "support/numbered_name.h"

namespace {

// Each test builds a ParDescription, turns it into file bytes with ParWrite and loads those into
// the PART tables through Read. ParWrite serves as the independent reference: what PartFileEncode,
// PartFileWrite or a reload leaves behind is compared byte for byte with ParWrite of the expected
// description. The tables are shared global state, so slot numbers follow from the order of the
// reads, and a test that loads slot 0 afresh calls PartTypesReset first. Refusal cases also check
// that the former file or slot contents survive.
class PartFileWrite_ : public PartEditorTest {};

// The array values differ by position and the floats are exact in binary, so a swapped, shifted or
// rounded field shows up as a byte difference.
ParType Full(const std::string& name) {
    ParType t = ParBoxType(name, 4);
    t.instances = {4, 7, 1};
    t.scenes = {0, 1, 0};
    t.distribution = 1;
    t.randomStart[1] = 0.5f;
    t.randomEmit[2] = 1.5f;
    t.baseRotation[0] = 16384;
    t.rotationVariation[2] = 32767;
    t.flags = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 |
              0x4000 | 0x8000 | 0x10000 | 0x100000;  // every flag the pages set
    t.trailDebris[0] = 2;
    t.trailDebris[1] = 5;
    t.trailRates[1] = 12.5f;
    t.emitterDebris = 1;
    t.impactDebris = 3;
    t.dieDebris = 0;
    t.sounds[0] = 17;
    t.sounds[3] = 799;
    t.soundControls[0] = 1;
    t.soundControls[3] = 4;
    t.cutOffRadius = 25.0f;
    return t;
}

ParEmitter Placed(const std::string& type, float x, int16_t rx, int16_t ry, int16_t rz) {
    ParEmitter e;
    e.type = type;
    e.position[0] = x;
    e.position[1] = -2.5f;
    e.position[2] = 1e3f;
    e.rotation[0] = rx;
    e.rotation[1] = ry;
    e.rotation[2] = rz;
    return e;
}

TEST_F(PartFileWrite_, FilesReadAndEncodedAreTheWritersBytesAndStayTheSame) {
    struct Case {
        const char* what;
        ParDescription file;
    };
    std::vector<Case> cases;
    {
        ParDescription d;
        d.types = {ParBoxType("nothing", 9999)};
        d.emitters = {Placed("nothing", 1, 0, 0, 0)};
        cases.push_back({"the null instance", d});
    }
    {
        ParDescription d;
        d.types = {Full("full"), ParBoxType("second", 2)};
        // The emitters alternate between the two types, so each must be matched to its type by
        // name and keep its place in the list. The rotations include a negative value and the
        // largest int16_t.
        d.emitters = {Placed("full", 1, 100, 0, 0), Placed("second", 2, 0, -200, 0), Placed("full", 3, 0, 0, 32767)};
        cases.push_back({"scene kinds, debris, sounds, every flag, rotations", d});
    }
    {
        ParDescription d;
        for (int i = 0; i < PART_TYPES; ++i) d.types.push_back(ParBoxType(NumberedName("t", i), int16_t(i)));
        // Twice as many emitters as types, so the names wrap: emitter 17 uses t1 and has rotations
        // 17, 0 and -17.
        for (int i = 0; i < PART_EMITTERS; ++i)
            d.emitters.push_back(Placed(NumberedName("t", i % PART_TYPES), float(i), int16_t(i), 0, int16_t(-i)));
        cases.push_back({"16 types and 32 emitters", d});
    }
    {
        ParDescription d;
        d.version = 1;
        d.types = {Full("old")};
        d.emitters = {Placed("old", 0, 1, 2, 3)};
        cases.push_back({"version 1", d});
    }
    {
        ParDescription d;
        cases.push_back({"empty", d});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartTypesReset();
        ASSERT_EQ(Read(c.file, 0), 0);
        // The encoder writes version 10 whatever version was read, so the description is raised
        // before it serves as the reference. This matters for the version 1 case, which must be
        // read as version 1 first.
        c.file.version = 10;
        const std::string first = Encoded(0);
        EXPECT_EQ(first, ParWrite(c.file).bytes);
        // Without the reset the first load would still be in slot 0, and the last comparison would
        // prove nothing about the second read.
        PartTypesReset();
        const ExactBlock exact = ExactBytes(first);
        ASSERT_EQ(PartFileReadImage(exact.data(), int(exact.size()), "again.par", 0, nullptr), 0);
        EXPECT_EQ(Encoded(0), first);
    }
    // This relies on the empty case being the last in the list, since slot 0 still holds it. The
    // size is the maximum less 16 type records of 170 bytes and 32 emitter records of 34 bytes,
    // 3808 bytes in all.
    EXPECT_EQ(PartFileEncode(0, nullptr, 0), PART_FILE_ENCODE_MAX - (16 - 0) * 170 - 32 * 34);  // empty tables
    EXPECT_EQ(PartFileEncode(8, nullptr, 0), -1);
}

TEST_F(PartFileWrite_, ARenamedTypesEmittersFollowItAndOnlyTheSlotIsWritten) {
    ParDescription general = Types(2, "g");
    general.emitters = {Placed("g1", 1, 0, 0, 0)};
    ASSERT_EQ(Read(general, 0), 0);
    ParDescription level = Types(1, "ahead");
    level.emitters = {Placed("ahead0", 5, 0, 0, 0)};
    ASSERT_EQ(Read(level, 1), 1);  // a level loaded ahead
    ParDescription played = Types(1, "played");
    played.emitters = {Placed("played0", 7, 0, 0, 0)};
    // Each level list takes the next slot, so slot 1 stays loaded while slot 2 is the one played.
    ASSERT_EQ(Read(played, 1), 2);
    WorldA.emitterSet = 2;

    // General was read first, so its g1 is entry 1 of the shared type table. Only the type's name
    // changes here; the emitter must pick it up when encoded.
    strcpy(PartTablesGet()->types[1].name, "Renamed");
    general.types[1].name = "Renamed";
    general.emitters[0].type = "Renamed";
    EXPECT_EQ(Encoded(0), ParWrite(general).bytes);

    // List 1 is written from the slot in WorldA.emitterSet, so slot 2 is saved, not the list ahead
    // in slot 1.
    ASSERT_TRUE(PartFileWrite("level.par", 1));
    EXPECT_EQ(TempDir::Read(user.File("level.par")), ParWrite(played).bytes);
    // No played slot: an empty list.
    WorldA.emitterSet = -1;
    ASSERT_TRUE(PartFileWrite("none.par", 1));
    EXPECT_EQ(TempDir::Read(user.File("none.par")), ParWrite(ParDescription{}).bytes);
}

TEST_F(PartFileWrite_, ASlotThatWouldNotReadBackAsItIsIsRefusedAndTheOldFileKept) {
    const std::string path = user.Write("general.par", "old");
    const char* const name = "general.par";
    struct Case {
        const char* what;
        void (*spoil)(PartTables&);
        const char* reason;
    };
    // Each case spoils one thing in an otherwise good slot. "G0" replaces g1 and clashes with g0,
    // which shows that names are compared without regard to case.
    const Case cases[] = {
        {"loaded short", [](PartTables& t) { t.slots[0].dropped = 1; }, "dropped records"},
        {"no instance", [](PartTables& t) { t.types[0].instances[0] = PART_INSTANCE_NONE; }, "no instance"},
        {"empty name", [](PartTables& t) { t.types[1].name[0] = '\0'; }, "no name"},
        {"same name", [](PartTables& t) { strcpy(t.types[1].name, "G0"); }, "same name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartTypesReset();
        ASSERT_EQ(Read(Types(2, "g"), 0), 0);
        c.spoil(*PartTablesGet());
        // Cleared so that a report from an earlier case cannot satisfy the checks below.
        reports.Clear();
        EXPECT_FALSE(PartFileWrite(name, 0));
        EXPECT_TRUE(reports.Has(c.reason)) << reports.All();
        EXPECT_TRUE(reports.Has("slot 0")) << reports.All();
        EXPECT_EQ(TempDir::Read(path), "old");
    }
    // A file of 20 types loads short.
    PartTypesReset();
    // The table holds 16 types, so 4 of the 20 are dropped.
    ASSERT_EQ(Read(Types(20, "g"), 0), 0);
    EXPECT_EQ(PartTablesGet()->slots[0].dropped, 4);
    EXPECT_FALSE(PartFileWrite(name, 0));

    // A failed write or close keeps the old file whole.
    PartTypesReset();
    ASSERT_EQ(Read(Types(2, "g"), 0), 0);
    for (int failing : {ZE_PC_FAIL_WRITE, ZE_PC_FAIL_CLOSE}) {
        ZePcFileFailSet(failing, -1);
        EXPECT_FALSE(PartFileWrite(name, 0));
        // Switched off at once, so that neither the next round nor the final write meets the
        // failure.
        ZePcFileFailSet(failing, 0);
        EXPECT_EQ(TempDir::Read(path), "old");
    }
    // The same tables now save without a new read, so the failed attempts left them usable.
    EXPECT_TRUE(PartFileWrite(name, 0));
    EXPECT_EQ(TempDir::Read(path), ParWrite(Types(2, "g")).bytes);
}

TEST_F(PartFileWrite_, AReloadReplacesAUsedSlotOnlyWithAWholeGoodFile) {
    ParDescription old = Types(3, "old");
    old.emitters = {Placed("old1", 1, 0, 0, 0)};
    ASSERT_EQ(Read(Types(1, "general"), 0), 0);
    ASSERT_EQ(Read(old, 1), 1);
    // Enabled before the reload so that the check further down can tell a kept flag from a reset
    // one.
    PartFileSlotEnable(1);
    ParDescription fresh = Types(2, "new");
    fresh.emitters = {Placed("new0", 2, 0, 0, 0), Placed("new1", 3, 0, 0, 0)};
    const std::string good = ParWrite(fresh).bytes;

    const std::string before = Encoded(1);
    std::string cut = good.substr(0, good.size() - 1);
    std::string version11 = good;
    // The version starts at the first byte; 11 is one above the version the encoder writes.
    version11[0] = 11;
    for (const std::string* bad : {&cut, &version11}) {
        const ExactBlock exact = ExactBytes(*bad);
        EXPECT_EQ(PartFileReloadImage(exact.data(), int(exact.size()), "bad.par", 1, nullptr, 1), -1);
        EXPECT_EQ(Encoded(1), before);
    }
    EXPECT_EQ(PartFileReload("missing.par", 1, nullptr, 1), -1);
    EXPECT_EQ(Encoded(1), before);

    user.Write("level.par", good);
    EXPECT_EQ(PartFileReload("level.par", 1, nullptr, 1), 1);
    EXPECT_EQ(Encoded(1), good);
    const PartTables& t = *PartTablesGet();
    // One general type plus the two new ones; the three old types are gone.
    EXPECT_EQ(t.typesInUse, 3);
    EXPECT_EQ(t.emittersInUse, 2);
    EXPECT_TRUE(t.slots[1].enabled);  // kept
    EXPECT_EQ(PartTypeFind("general0", 0), 0);

    // Overflow: the tables hold what fits and the slot counts what it dropped.
    const std::string big = ParWrite(Types(20, "big")).bytes;
    // Slot 0 keeps its one type, leaving room for 15 of the 20, so 5 are dropped. The call still
    // returns 1, as overflow does not count as a bad file.
    const ExactBlock exact = ExactBytes(big);
    EXPECT_EQ(PartFileReloadImage(exact.data(), int(exact.size()), "big.par", 1, nullptr, 1), 1);
    EXPECT_EQ(t.typesInUse, PART_TYPES);
    EXPECT_EQ(t.slots[1].dropped, 5);
}

// A save on the main thread while the loader's worker commits level files: each save encodes one state of
// the tables (the thread sanitizer build checks the lock between them).
TEST_F(PartFileWrite_, ASaveWhileALevelFileCommitsOnTheWorker) {
    ASSERT_EQ(Read(Types(2, "g"), 0), 0);
    const std::string level = ParWrite(Types(1, "l")).bytes;
    // Only the worker writes these, and they are read after the join, so the array needs no lock.
    int slots[5] = {};
    std::thread worker([&] {
        for (int& slot : slots) {
            const ExactBlock exact = ExactBytes(level);
            slot = PartFileReadImage(exact.data(), int(exact.size()), "level.par", 1, nullptr);
        }
    });
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(PartFileWrite("general.par", 0));
    worker.join();
    // Slot 0 is taken, so the five loads get slots 1 to 5.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(slots[i], i + 1);
    EXPECT_EQ(TempDir::Read(user.File("general.par")), ParWrite(Types(2, "g")).bytes);
}

}  // namespace
