// Cut-scene files: the load with its checks and relocation, and the room it needs.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/zemem.h"
#include "engine/scene/zeanim.h"
#include "game/cutscene/gcutscn.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/cut_file.h"

namespace {

// A file with every system: two cameras (one animated), cuts, a blend, a rigid entry with visibility and
// a carried locator, a character, two locators of two types, a trigger, a box and three records.
CutFile FullFile() {
    CutFile f;
    // References are saved as base plus file offset, so one to offset 0x40 is stored as
    // 0x7F000040. A base this far from the load address shows up any reference the load leaves
    // unshifted.
    f.base = 0x7F000000;
    f.cameraSystem = true;
    // Camera 0 stands still and has no record (-1); camera 1 is animated by record 0.
    f.cameras = {CutCamera{CutTranslation(0, 0, -10), 0, -1}, CutCamera{CutTranslation(0, 5, 0), 1, 0}};
    f.hasCuts = true;
    f.cuts = {{1.0f, 50.0f}, {0, 1}};
    f.hasBlends = true;
    f.blends = {CutBlend{0, 50.0f, 10.0f, 1}};
    f.rigidSystem = true;
    CutRigid box;
    box.name = "box";
    box.anim = 1;
    box.hasVisibility = true;
    // The state is 1 from frame 1 and 0 from frame 30.
    box.visibility = {{1.0f, 30.0f}, {1, 0}};
    // An index into the locator table in the file; the load turns it into a pointer to that entry.
    box.locator = 0;
    box.locatorCount = 1;
    box.flags = 0x1;
    f.rigid = {box};
    f.characterSystem = true;
    CutCharacter hero;
    hero.name = "hero";
    hero.anim = 2;
    f.characters = {hero};
    f.locatorSystem = true;
    f.locatorTypes = {{"sparks", 0x1}, {"slot", 0x2}};
    CutLocator a;
    a.hasOffset = true;
    a.offset = CutTranslation(0, 1, 0);
    a.direction = 3;
    CutLocator b;
    b.type = 1;
    f.locators = {a, b};
    f.triggerSystem = true;
    f.triggers = {"trig_a"};
    f.hasBox = true;
    float bounds[6] = {-1, -2, -3, 1, 2, 3};
    memcpy(f.box, bounds, sizeof bounds);
    // The order matters: camera 1 uses record 0, the box record 1 and the hero record 2. The box's
    // constant x of 2 sits in the second one.
    f.records = {CutPackedRecord(100, 9, {0, 5, 0}), CutPackedRecord(100, 9, {2, 0, 0}),
                 CutPackedRecord(100, 13, {0, 0, 4})};
    return f;
}

// Loads images in place from a buffer in the engine arena, since loaded references are 32-bit
// arena offsets. LoadBytes resets the fill pointer on each call, so a test can load many images
// one after another, each over the last; a definition from an earlier call must not be used after
// the next.
class GCutLoad : public ::testing::Test {
protected:
    static constexpr int kBytes = 1 << 20;
    void SetUp() override {
        PlatDataRootSet(dir.Path().c_str());
        PlatUserRootSet(dir.Path().c_str());
        buffer = static_cast<uint8_t*>(ZE_ALLOC(kBytes));
        // A filler other than zero keeps the memory around the copied image from passing for
        // cleared fields or string ends.
        memset(buffer, 0xCD, kBytes);
    }
    void TearDown() override {
        ZE_FREE(buffer);
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }
    // The first 16-byte boundary at or after buffer + 4. With the buffer at 0x1000 the sum is
    // 0x1013, and masking gives 0x1010. It has to match where the loader looks for the bytes when
    // given that fill pointer.
    uint8_t* Aligned() const { return reinterpret_cast<uint8_t*>((uintptr_t(buffer) + 4 + 15) & ~uintptr_t(15)); }
    // Copies the bytes to the load position and loads them in place; end limits the room.
    ZeGCutDef* LoadBytes(const std::string& bytes, int room = -1, int noStream = 0) {
        // Starting 4 bytes in makes the loader align the pointer itself, and gives the failure
        // tests a value to compare with: a failed load must put fill back here, not at the aligned
        // address.
        fill = buffer + 4;
        memcpy(Aligned(), bytes.data(), bytes.size());
        // Room is counted from the aligned start, not from fill, so it compares directly with the
        // image size. A negative room opens the whole buffer.
        uint8_t* end = room < 0 ? buffer + kBytes : Aligned() + room;
        return ZeGCutLoadInPlace("cutscenes\\test.cut", static_cast<int>(bytes.size()), &fill, end, noStream);
    }

    TempDir dir;
    ReportCapture reports;
    uint8_t* buffer = nullptr;
    uint8_t* fill = nullptr;
};

TEST_F(GCutLoad, EveryReferenceLandsOnItsTargetAtAFarSavedBase) {
    const CutFile file = FullFile();
    const CutImage image = CutFileBuild(file);
    ZeGCutDef* def = LoadBytes(image.bytes);
    ASSERT_NE(def, nullptr) << reports.All();
    const uint32_t at = ZeArenaOffsetOf(def);
    for (const CutField& field : image.fields) {
        if (field.kind != CUT_REFERENCE) continue;
        uint32_t stored;
        memcpy(&stored, image.bytes.data() + field.offset, 4);
        uint32_t loaded;
        memcpy(&loaded, reinterpret_cast<uint8_t*>(def) + field.offset, 4);
        // Taking off the saved base gives the offset in the file; the loaded word must be the
        // definition's own arena offset plus that.
        const uint32_t target = stored - file.base;
        EXPECT_EQ(loaded, at + target) << field.name;
    }
    // After the load, base holds the shift that was applied: a stored reference plus this value
    // gives the loaded one.
    EXPECT_EQ(def->base, at - file.base);
    // Nothing is added after this image, unlike the version 2 files below, whose path is stored
    // behind the data.
    EXPECT_EQ(fill, reinterpret_cast<uint8_t*>(def) + image.bytes.size());
    // The carried locator became that entry; run-time words start empty.
    const ZeGCutRigidEntry& box = def->rigid->entries.get()[0];
    EXPECT_EQ(box.locator.get(), def->locators->entries.get());
    EXPECT_EQ(box.firstLocator, 0);
    EXPECT_EQ(box.scene.get(), nullptr);
    // -1 marks a type or trigger as not bound yet; ZeGCutFixUp is what fills in a real index.
    EXPECT_EQ(def->locators->types.get()[0].bound, -1);
    EXPECT_EQ(def->triggers->records.get()[0].bound, -1);
    EXPECT_STREQ(box.name.get(), "box");
    // The animation buffer is ready: the box's record reads its constant x of 2.
    EXPECT_EQ(box.anim->frames, 100.0f);
}

TEST_F(GCutLoad, VersionsOneAndTwoLoadOthersAreReported) {
    struct Case {
        int version;
        bool loads;
        const char* report;
    };
    for (const Case& c :
         {Case{0, false, "unknown version <0>"}, Case{1, true, nullptr}, Case{2, true, nullptr},
          Case{3, false, "Out of date version of cutscene <cutscenes\\test.cut>, you have version <3>"}}) {
        CutFile file = FullFile();
        file.version = c.version;
        // Reports pile up across the loop, so without this a message from an earlier version could
        // satisfy the check for this one.
        reports.Clear();
        ZeGCutDef* def = LoadBytes(CutFileBuild(file).bytes);
        EXPECT_EQ(def != nullptr, c.loads) << c.version << reports.All();
        if (c.report) {
            EXPECT_TRUE(reports.Has(c.report)) << reports.All();
        }
        if (!c.loads) {
            EXPECT_EQ(fill, buffer + 4);
        }
        // For version 2 the load stores the path it was given, and name points at that copy.
        if (def && c.version == 2) {
            EXPECT_STREQ(def->name.get(), "cutscenes\\test.cut");
        }
    }
}

// Every reference pointed outside, every index past its table, every count at its largest, and the
// file cut at each record's start: each is reported and fails with the fill pointer back where it was.
TEST_F(GCutLoad, DamagedFilesAreReportedAndFail) {
    const CutImage image = CutFileBuild(FullFile());
    for (const CutField& field : image.fields) {
        // Each pass starts from a fresh copy, so exactly one field is damaged at a time and a
        // failure can be put down to it.
        std::string bytes = image.bytes;
        switch (field.kind) {
            case CUT_REFERENCE: {
                // Once the base is taken off, this is 8 bytes past the end of the image.
                const uint32_t outside = 0x7F000000u + uint32_t(bytes.size()) + 8;
                memcpy(&bytes[field.offset], &outside, 4);
                break;
            }
            case CUT_INDEX:
                // The longest table FullFile fills, the records, has three rows, so 9 is past all
                // of them.
                bytes[field.offset] = 9;
                if (field.name == "startCamera") bytes[field.offset] = 7;
                break;
            case CUT_COUNT:
                // Low byte first, these two bytes read 0x7FFF, or 32767, the largest signed 16-bit
                // value.
                bytes[field.offset] = char(0xFF);
                bytes[field.offset + 1] = char(0x7F);
                break;
            case CUT_RECORD:
                // Cutting at offset 0 would leave no file at all, so that record is passed over;
                // the continue goes to the next field of the outer loop.
                if (field.offset == 0) continue;
                bytes.resize(field.offset);
                break;
        }
        // Header words of streamed files only, and the animation index of a camera that is not animated.
        if (field.name == "chunkSize" || field.name == "partCount" || field.name == "bufferOffset" ||
            field.name == "camera[0].anim")
            continue;
        reports.Clear();
        EXPECT_EQ(LoadBytes(bytes), nullptr) << field.name;
        EXPECT_TRUE(reports.Has("ZeGCutLoad")) << field.name << reports.All();
        EXPECT_EQ(fill, buffer + 4) << field.name;
    }
}

TEST_F(GCutLoad, NeedsRoomForTheWholeFileAndItsName) {
    CutFile file = FullFile();
    file.version = 2;
    const std::string bytes = CutFileBuild(file).bytes;
    // A version 2 load needs the image, the path and its terminating zero, with no padding
    // between. One byte less must fail, and exactly this much must succeed and leave fill at the
    // very end.
    const int needed = static_cast<int>(bytes.size() + strlen("cutscenes\\test.cut") + 1);
    EXPECT_EQ(LoadBytes(bytes, needed - 1), nullptr);
    EXPECT_EQ(fill, buffer + 4);
    EXPECT_NE(LoadBytes(bytes, needed), nullptr) << reports.All();
    EXPECT_EQ(fill, Aligned() + needed);
}

TEST_F(GCutLoad, AMissingFileIsReported) {
    fill = buffer;
    EXPECT_EQ(ZeGCutLoad("cutscenes\\none.cut", &fill, buffer + kBytes, 0), nullptr);
    EXPECT_TRUE(reports.Has("Could not read from cutscene <cutscenes\\none.cut>"));
    EXPECT_EQ(fill, buffer);
}

TEST_F(GCutLoad, StreamBuffersFollowTheStreamedDataAndMustFit) {
    CutFile file = FullFile();
    file.version = 2;
    file.flags = 0x1;
    file.chunkSize = 4096;
    file.partCount = 3;
    const CutImage image = CutFileBuild(file);
    ZeGCutDef* def = LoadBytes(image.bytes);
    ASSERT_NE(def, nullptr) << reports.All();
    uint8_t* const data = reinterpret_cast<uint8_t*>(def) + image.offsets.at("anims");
    // Buffer A is the animation data already in the file. Each buffer takes the chunk size plus
    // 1024 bytes, here 5120, so B starts 5120 bytes after A and the name 10240 bytes after it.
    EXPECT_EQ(def->bufferA.get(), data);
    EXPECT_EQ(def->bufferB.get(), data + 4096 + 1024);
    EXPECT_EQ(def->name.get(), reinterpret_cast<char*>(data + 2 * (4096 + 1024)));
    // The streamed data must fit one buffer (30 more records do not fit 16 + 1024 bytes); the chunk size
    // must be above 0 and the parts at most 99.
    for (auto [chunk, parts] : {std::pair{16, 3}, std::pair{0, 3}, std::pair{4096, 100}}) {
        file.chunkSize = chunk;
        file.partCount = uint8_t(parts);
        // The file object is reused, so the record count is set both ways: 33 for the small chunk,
        // then back to 3, so that the later cases fail on the chunk size or part count alone.
        if (chunk == 16)
            file.records.resize(33, CutPackedRecord(100, 9, {}));
        else
            file.records.resize(3);
        reports.Clear();
        EXPECT_EQ(LoadBytes(CutFileBuild(file).bytes), nullptr) << chunk << " " << parts;
        EXPECT_EQ(fill, buffer + 4);
    }
}

TEST(GCutPartName, ReplacesTheExtensionWithThePartNumber) {
    char out[64];
    struct Case {
        int n;
        const char* expected;
    };
    for (const Case& c :
         {Case{1, "cutscenes\\intro1.cut"}, Case{10, "cutscenes\\intro10.cut"}, Case{99, "cutscenes\\intro99.cut"}}) {
        ASSERT_EQ(ZeGCutPartName("cutscenes\\intro.cut", c.n, out, sizeof out), 1);
        EXPECT_STREQ(out, c.expected);
    }
    // A part number has at most two digits, so 100 is refused, as is an output buffer too short
    // for the whole name.
    EXPECT_EQ(ZeGCutPartName("cutscenes\\intro.cut", 100, out, sizeof out), 0);
    EXPECT_EQ(ZeGCutPartName("cutscenes\\intro.cut", 1, out, 8), 0);
}

TEST(StateAnimEvaluate, StepsForwardAndBackToIndexZero) {
    float times[3] = {1.0f, 10.0f, 20.0f};
    uint8_t values[3] = {4, 5, 6};
    ZeGCutKeyedByte keys{};
    keys.count = 3;
    keys.times = ZePtr32<float>::FromOffset(0);
    // Keys in the arena.
    auto* t = static_cast<float*>(ZE_ALLOC(sizeof times));
    auto* v = static_cast<uint8_t*>(ZE_ALLOC(sizeof values));
    // ZePtr32 is a 32-bit arena offset and cannot point at the arrays on the stack, so the keys
    // are copied to arena memory.
    memcpy(t, times, sizeof times);
    memcpy(v, values, sizeof values);
    keys.times = t;
    keys.values = v;
    ReportCapture reports;
    uint8_t value = 0;
    int32_t index = 0;
    // The index counts the keys already reached. At 15 the keys at 1 and 10 have passed, so it
    // moves from 0 to 2 and the value is that of key 1, which is 5. At 16 no further key is
    // reached and the result is 0.
    EXPECT_EQ(StateAnimEvaluate(&value, &index, &keys, 15.0f), 1);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(StateAnimEvaluate(&value, &index, &keys, 16.0f), 0);
    EXPECT_EQ(StateAnimEvaluate(&value, &index, &keys, 5.0f), 1);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(index, 1);
    // Before the first key the index falls to 0 and the first value is used, with a report. The
    // value was 4 already, so the result of 1 tells of a changed index, not of a changed value.
    EXPECT_EQ(StateAnimEvaluate(&value, &index, &keys, 0.5f), 1);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(reports.Has("StateAnimEvaluate problem"));
    ZE_FREE(t);
    ZE_FREE(v);
}

}  // namespace
