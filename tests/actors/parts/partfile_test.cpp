// The PART file reader: slots and versions, the tables' room, and bad files refused whole with the field
// named, leaving the tables as they were.
#include <functional>
#include <thread>

#include "parts_fixture.h"

namespace {

class PartFile : public PartsTest {
protected:
    // n types named prefix0, prefix1, ... without a model, and one emitter of the first when asked.
    static ParDescription Types(int n, const std::string& prefix, int emitters = 0) {
        ParDescription d;
        for (int i = 0; i < n; ++i) d.types.push_back(ParBoxType(prefix + std::to_string(i), 9999));
        for (int i = 0; i < emitters; ++i) {
            ParEmitter e;
            e.type = prefix + "0";
            e.position[0] = float(i);
            d.emitters.push_back(e);
        }
        return d;
    }
    // The bytes in a block of exactly their length: a read past them shows under the address sanitizer.
    static int ReadBytes(const std::string& bytes, int level = 1) {
        const ExactBlock exact = ExactBytes(bytes);
        return PartFileReadImage(exact.data(), int(exact.size()), "test.par", level, nullptr);
    }
    // The tables' whole contents, to see that a refused file changed nothing.
    static std::string Snapshot() {
        const PartTables* t = PartTablesGet();
        return std::string(reinterpret_cast<const char*>(t), sizeof *t);
    }
};

TEST_F(PartFile, GeneralAndLevelFilesShareTheTablesAndTheLevelsTakeFreeSlots) {
    ASSERT_EQ(Read(Types(10, "g"), 0), 0);
    const int level = Read(Types(10, "l", 2), 1);
    ASSERT_EQ(level, 1);
    const PartTables* t = PartTablesGet();
    EXPECT_EQ(t->typesInUse, PART_TYPES);
    EXPECT_TRUE(reports.Has("4 of its 10 types dropped")) << reports.All();
    EXPECT_EQ(PartTypeFind("G3", 0), 3);  // case ignored
    EXPECT_EQ(PartTypeFind("g3", 1), -1);
    EXPECT_NE(PartTypeFind("l5", 1), -1);
    EXPECT_EQ(PartTypeFind("l6", 1), -1);  // dropped
    EXPECT_EQ(PartTypeFind("g0", 8), -1);
    EXPECT_EQ(t->emittersInUse, 2);
    EXPECT_FALSE(t->slots[1].enabled);  // a level's file runs from its level start
    EXPECT_TRUE(t->slots[0].enabled);

}

TEST_F(PartFile, AnEmitterOfAnUnknownTypeIsLeftOutAndReported) {
    ParDescription d = Types(1, "box", 1);
    ParEmitter stray;
    stray.type = "nothing";
    d.emitters.push_back(stray);
    ASSERT_EQ(Read(d, 1), 1);
    EXPECT_EQ(PartTablesGet()->emittersInUse, 1);
    EXPECT_TRUE(reports.Has("emitter 1 names the type \"nothing\"")) << reports.All();
}

// The module's fixed tables at their room and one past: 16 types, 32 emitters (per file, the rest
// dropped and reported) and 8 file slots (the general file's and 7 levels'; one more file is refused).
TEST_F(PartFile, VersionsTheTablesRoomAndTheFileSlots) {
    struct Case {
        const char* name;
        int version, types, emitters;
        int slot;  // -1 refused
        int typesKept, emittersKept;
        const char* report;  // null: none expected
    };
    const Case cases[] = {
        {"version 0", 0, 1, 0, -1, 0, 0, "version: outside 1 to 10"},
        {"version 1", 1, 1, 1, 1, 1, 1, nullptr},
        {"version 10", 10, 1, 1, 1, 1, 1, nullptr},
        {"version 11", 11, 1, 0, -1, 0, 0, "version: outside 1 to 10"},
        {"16 types, the exact room", 10, 16, 0, 1, 16, 0, nullptr},
        {"17 types", 10, 17, 0, 1, 16, 0, "1 of its 17 types dropped"},
        {"32 emitters, the exact room", 10, 1, 32, 1, 1, 32, nullptr},
        {"33 emitters", 10, 1, 33, 1, 1, 32, "1 of its 33 emitters dropped"},
    };
    for (const Case& c : cases) {
        PartTypesReset();
        reports.Clear();
        ParDescription d = Types(c.types, "t", c.emitters);
        d.version = c.version;
        EXPECT_EQ(Read(d, 1), c.slot) << c.name;
        EXPECT_EQ(PartTablesGet()->typesInUse, c.typesKept) << c.name;
        EXPECT_EQ(PartTablesGet()->emittersInUse, c.emittersKept) << c.name;
        if (c.report) {
            EXPECT_TRUE(reports.Has(c.report)) << c.name << ": " << reports.All();
        } else {
            EXPECT_FALSE(reports.Has("dropped") || reports.Has("outside")) << c.name << ": " << reports.All();
        }
    }

    // Level files fill slots 1 to 7; one more finds none.
    PartTypesReset();
    reports.Clear();
    for (int slot = 1; slot < PART_FILE_SLOTS; ++slot) EXPECT_EQ(Read(Types(1, "s" + std::to_string(slot)), 1), slot);
    EXPECT_FALSE(reports.Has("every file slot is in use")) << reports.All();
    EXPECT_EQ(Read(Types(1, "extra"), 1), -1);
    EXPECT_TRUE(reports.Has("every file slot is in use")) << reports.All();
    EXPECT_EQ(PartTypeFind("extra0", 1), -1);

    // A released world's slot is free again for the next level's file, and so are its types' rows: the
    // next file's type takes the row the released one had.
    const int releasedRow = PartTypeFind("s30", 3);
    ASSERT_NE(releasedRow, -1);
    const int inUse = PartTablesGet()->typesInUse;
    WorldA.emitterSet = 3;
    WorldRelease(&WorldA);
    EXPECT_EQ(WorldA.emitterSet, -1);
    EXPECT_EQ(PartTypeFind("s30", 3), -1);
    EXPECT_EQ(PartTablesGet()->typesInUse, inUse - 1);
    EXPECT_EQ(Read(Types(1, "next"), 1), 3);
    EXPECT_EQ(PartTypeFind("next0", 3), releasedRow);
    EXPECT_EQ(PartTablesGet()->typesInUse, inUse);
}

TEST_F(PartFile, AStoredTypeKeepsEveryField) {
    ParType type = ParBoxType("Fountain", 4);
    type.instances = {4, 9999, 6};
    type.scenes = {0, 0, 1};
    type.distribution = PART_DISTRIBUTION_SEQUENTIAL;
    type.randomEmit[2] = 0.25f;
    type.baseRotation[1] = -300;
    type.flags = PARTF_DIE_WHEN_STOPPED | PARTF_TRIGGER_INSIDE_CUTOFF;
    type.trailDebris[1] = 7;
    type.dieDebris = 12;
    type.sounds[2] = 40;
    type.soundControls[2] = PART_SOUND_PER_PART;
    type.cutOffRadius = 30.0f;
    ParDescription d;
    d.types = {type};
    ParEmitter e;
    e.type = "fountain";
    e.position[1] = 2.5f;
    e.rotation[2] = 1234;
    d.emitters = {e};
    ASSERT_EQ(Read(d, 1), 1);
    const PartTables* t = PartTablesGet();
    const int index = PartTypeFind("fountain", 1);
    ASSERT_NE(index, -1);
    const PartEmitterType& got = t->types[index];
    EXPECT_STREQ(got.name, "Fountain");
    EXPECT_EQ(got.instanceCount, 3);
    EXPECT_EQ(got.instances[1], 9999);
    EXPECT_EQ(got.instances[3], -1);
    EXPECT_EQ(got.instanceScenes[2], PART_SCENE_THINGS);
    EXPECT_EQ(got.distribution, PART_DISTRIBUTION_SEQUENTIAL);
    EXPECT_FLOAT_EQ(got.randomEmit[2], 0.25f);
    EXPECT_EQ(got.baseRotation[1], -300);
    EXPECT_EQ(got.flags, type.flags);
    EXPECT_EQ(got.trailDebris[0], -1);
    EXPECT_EQ(got.trailDebris[1], 7);
    EXPECT_EQ(got.dieDebris, 12);
    EXPECT_EQ(got.sounds[2], 40);
    EXPECT_EQ(got.soundControls[2], PART_SOUND_PER_PART);
    EXPECT_FLOAT_EQ(got.cutOffRadius, 30.0f);
    EXPECT_EQ(got.fileSlot, 1);
    const PartEmitter& emitter = t->emitters[0];
    EXPECT_EQ(emitter.type, index);
    EXPECT_FLOAT_EQ(emitter.position.y, 2.5f);
    EXPECT_EQ(emitter.rotation[2], 1234);
    EXPECT_EQ(emitter.sequence, 255);
    EXPECT_TRUE(emitter.hasSounds);
}

// Every bad file is refused whole, names what is wrong, and leaves a loaded General file as it was.
TEST_F(PartFile, BadFilesAreRefusedWholeWithTheFieldNamed) {
    ParDescription good = Types(2, "x", 2);
    const ParFile file = ParWrite(good);
    struct Case {
        const char* name;
        std::function<void(ParFile&)> spoil;
        const char* report;
    };
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const Case cases[] = {
        {"a negative type count", [](ParFile& f) { f.PutInt("type count", -1); }, "type count: a negative count"},
        {"more types than bytes", [](ParFile& f) { f.PutInt("type count", 1000); },
         "type count: its records run past the end"},
        {"a huge type count", [](ParFile& f) { f.PutInt("type count", 0x7FFFFFFF); },
         "type count: its records run past the end"},
        {"a negative emitter count", [](ParFile& f) { f.PutInt("emitter count", -5); },
         "emitter count: a negative count"},
        {"one emitter more than the bytes", [](ParFile& f) { f.PutInt("emitter count", 3); },
         "emitter count: its records run past the end"},
        {"an instance count of 9", [](ParFile& f) { f.PutByte("t1.instance count", 9); },
         "type 1, instance count: above 8"},
        {"a negative instance", [](ParFile& f) { f.PutShort("t0.instances", -7, 2); }, "type 0, instances"},
        {"an unknown distribution", [](ParFile& f) { f.PutByte("t0.distribution", 2); }, "type 0, distribution"},
        {"a life not a number", [&](ParFile& f) { f.PutFloat("t0.life", nan); }, "type 0, life: not a finite"},
        {"an infinite rate", [&](ParFile& f) { f.PutFloat("t1.emits per second", inf); },
         "type 1, emits per second: not a finite"},
        {"an infinite random emit", [&](ParFile& f) { f.PutFloat("t0.random emit", -inf, 8); },
         "type 0, random emit: not a finite"},
        {"a debris index of -2", [](ParFile& f) { f.PutInt("t0.die debris", -2); }, "type 0, die debris"},
        {"a sound control of 5", [](ParFile& f) { f.PutByte("t0.sound controls", 5, 3); },
         "type 0, sound controls: unknown"},
        {"an emitter position not a number", [&](ParFile& f) { f.PutFloat("e1.position", nan, 4); },
         "emitter 1, position: not a finite"},
        {"bytes after the last record", [](ParFile& f) { f.bytes += "junk"; }, "end: bytes after the last record"},
        {"cut one byte short", [](ParFile& f) { f.bytes.pop_back(); }, "emitter count: its records run past the end"},
        {"cut inside the version", [](ParFile& f) { f.bytes.resize(3); }, "version: the file ends inside it"},
        {"empty", [](ParFile& f) { f.bytes.clear(); }, "version: the file ends inside it"},
    };
    ASSERT_EQ(Read(Types(3, "general"), 0), 0);
    const std::string before = Snapshot();
    for (const Case& c : cases) {
        reports.Clear();
        ParFile bad = file;
        c.spoil(bad);
        EXPECT_EQ(ReadBytes(bad.bytes), -1) << c.name;
        EXPECT_TRUE(reports.Has(c.report)) << c.name << ": " << reports.All();
        EXPECT_TRUE(reports.Has("test.par")) << c.name;
        EXPECT_EQ(Snapshot(), before) << c.name;
    }
    // A cut at every field's start is refused too (ReadBytes hands the reader only the bytes before the
    // cut, so a read past them shows under the address sanitizer).
    for (const auto& [field, offset] : file.offsets) {
        if (offset == 0 || offset >= file.bytes.size()) continue;
        const std::string cut = file.bytes.substr(0, offset);
        EXPECT_EQ(ReadBytes(cut), -1) << field;
        EXPECT_EQ(Snapshot(), before) << field;
    }
    EXPECT_EQ(ReadBytes(file.bytes), 1);  // the unspoilt file loads
}

TEST_F(PartFile, MissingAndOversizedFilesAreReported) {
    EXPECT_EQ(PartFileRead("nowhere.par", 1, nullptr), -1);
    EXPECT_TRUE(reports.Has("cannot open nowhere.par")) << reports.All();
    const std::string big(PART_FILE_MAX_BYTES + 1, '\0');
    EXPECT_EQ(ReadBytes(big), -1);
    EXPECT_TRUE(reports.Has("more than a PART file holds")) << reports.All();
    dir.Write("level.par", ParWrite(Types(1, "box", 1)).bytes);
    EXPECT_EQ(PartFileRead("level.par", 1, nullptr), 1);
}

// The loader's worker reads level files while the frame runs the General file's emitter: each read
// commits whole, and the frame sees the tables before or after it (the thread sanitizer build checks the
// lock and the clock between them).
TEST_F(PartFile, LevelFilesReadOnAWorkerWhileTheFrameRunsEmitters) {
    ParDescription general = Types(1, "g", 1);
    general.types[0].gravity = 0;
    general.types[0].flags = PARTF_IGNORE_TERRAIN | PARTF_KEEP_OFF_SCREEN;
    general.types[0].life = 0;
    ASSERT_EQ(Read(general, 0), 0);
    const ParFile level = ParWrite(Types(1, "l", 2));
    int slots[6] = {};
    std::thread worker([&] {
        for (int& slot : slots) slot = ReadBytes(level.bytes);
    });
    for (int frame = 0; frame < 120; ++frame) {
        PartUpdate(DT);
        PartTypeFind("l0", 3);
    }
    worker.join();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(slots[i], i + 1);
    EXPECT_EQ(PartTablesGet()->emittersInUse, 13);
    EXPECT_GT(Live(), 0);
}

}  // namespace
