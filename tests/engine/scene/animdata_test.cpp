// Animation data buffers: the packed key types evaluated, both formats loaded and relocated, shared
// targets moved once, copies, and the refusal of wrong formats and of buffers whose references, counts
// or keys do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/zearena.h"
#include "engine/core/zemem.h"
#include "engine/scene/zeanim.h"
#include "platform/paths.h"
#include "support/anim_files.h"
#include "support/capture.h"

namespace {

// Builds small animation files in memory, writes them to a temporary folder, loads them back
// through the engine and checks the values and addresses that come out. The fixture owns one 64
// KiB buffer; a load places the file at the cursor and a successful one advances it, so later
// loads and copies land behind earlier ones. Several tests patch single bytes or words between
// building and writing, which makes them depend on the exact layout of header, root, record, curve
// and keys. Expected curve values come from a separate Hermite formula or from constants worked
// out by hand.
enum { kBufferBytes = 1 << 16 };

// Cubic Hermite between two keys, with s0 and s1 as slopes per frame; they are multiplied by the
// span d because the basis works on u from 0 to 1. The two key times must differ, since u divides
// by their distance.
float HermiteAt(float time, float t0, float y0, float s0, float t1, float y1, float s1) {
    const float u = (time - t0) / (t1 - t0), d = t1 - t0;
    const float h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u;
    const float h01 = -2 * u * u * u + 3 * u * u, h11 = u * u * u - u * u;
    return h00 * y0 + h10 * d * s0 + h01 * y1 + h11 * d * s1;
}

// One record of one joint whose only channel is the curve (or constant).
PackedRecord OneChannel(int keyType, int curve, float constant = 0.0f) {
    PackedRecord record;
    record.frames = 60.0f;
    record.joints = 1;
    record.channels = 1;
    // The braces are in the order key type, constant, curve index. A constant channel passes key
    // type 0 and curve -1, as in OneChannel(0, -1, 2.5f); a curve channel leaves the constant at
    // 0.
    record.slots = {PackedChannel{keyType, constant, curve}};
    record.jointFlags = {1};
    return record;
}

class AnimData : public ::testing::Test {
protected:
    void SetUp() override {
        PlatDataRootSet(dir.Path().c_str());
        PlatUserRootSet(dir.Path().c_str());
        buffer = static_cast<uint8_t*>(ZE_ALLOC(kBufferBytes));
        // The fill gives the memory a known non-zero content, so a test cannot pass by relying on
        // zeroed memory.
        memset(buffer, 0xCD, kBufferBytes);
        cursor = buffer + 4;  // rounded up to 16 by the loads
        end = buffer + kBufferBytes;
    }
    void TearDown() override {
        ZE_FREE(buffer);
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }

    // Hands the name back so that the call can stand directly in the argument list of a load.
    const char* Write(const char* name, const std::string& bytes) {
        dir.Write(name, bytes);
        return name;
    }
    // Where the first load of a test puts its data: the cursor starts at buffer + 4 and is rounded
    // up to 16. This holds only while the allocation itself is 16-byte aligned.
    uint8_t* Aligned() const { return buffer + 16; }

    // Every slot of every record at frames 1 to 70 by halves: reads only what the checks allowed.
    static void EvaluateAll(const ZeAnimDataRoot* root) {
        for (uint32_t r = 0; r < root->count; ++r) {
            const ZeAnimPacked* record = ZeAnimDataRecord(root, int(r));
            // Slots of all joints lie in one flat array, so the count is joints times channels: 2
            // joints of 3 channels give slots 0 to 5.
            const int slots = record->jointCount * record->channelCount;
            for (int s = 0; s < slots; ++s) {
                const int keyType = record->keyTypes.get()[s];
                // A mask block covers 32 frames, so this range visits frames 1 to 32, 33 to 64 and
                // then the frames past a curve of two blocks. The values are dropped; what matters
                // is the memory that is read on the way.
                for (float t = 1.0f; t <= 70.0f; t += 0.5f) {
                    ZeAnimTimeContext context;
                    ZeAnimTimeContextSet(&context, t);
                    // A slot without keys holds its constant in the place where others hold a
                    // curve reference, so the key type must be looked at before the slot is read
                    // either way.
                    if (keyType == ZEANIMKEYTYPE_NONE) ZeAnimPackedSlotValue(record, s);
                    else ZeAnimCurve2CalcVal(ZeAnimPackedSlotCurve(record, s), &context, keyType);
                }
            }
        }
    }

    TempDir dir;
    ReportCapture reports;
    uint8_t* buffer;
    uint8_t* cursor;
    uint8_t* end;
};

// Reads slot 0 only, which is the whole record when it was made by OneChannel.
float ValueAt(const ZeAnimDataRoot* root, int record, float time) {
    const ZeAnimPacked* r = ZeAnimDataRecord(root, record);
    const int keyType = r->keyTypes.get()[0];
    if (keyType == ZEANIMKEYTYPE_NONE) return ZeAnimPackedSlotValue(r, 0);
    ZeAnimTimeContext context;
    ZeAnimTimeContextSet(&context, time);
    return ZeAnimCurve2CalcVal(ZeAnimPackedSlotCurve(r, 0), &context, keyType);
}

TEST_F(AnimData, EveryKeyTypeEvaluates) {
    // Each key is frame, value, slope: from 0 at frame 1, rising by 2 a frame, to a flat 4 at
    // frame 5.
    const std::vector<PackedKey> rise = {{1, 0.0f, 2.0f}, {5, 4.0f, 0.0f}};
    std::vector<PackedCurve> curves = {
        {1, rise},
        {2, rise, 0.5f, 0.5f},
        {3, rise},
        {4, {{2, 1}, {3, 0}, {33, 1}, {40, 1}}},
        {5, rise, 0.5f, 0.25f, 1.0f},
        {6, rise, 0.5f, 0.5f, -1.0f, 2.0f},
        {1, {{1, 0, 0}, {40, 10, 0}}},  // keys in two blocks
        {2, {{3, 6, 0}, {9, 2, 0}}},    // the first key after frame 1
    };
    std::vector<PackedRecord> records;
    // Record c uses curve c, so the record numbers in the cases below are also curve numbers. The
    // constant added afterwards becomes record 8.
    for (int c = 0; c < int(curves.size()); ++c) records.push_back(OneChannel(curves[c].keyType, c));
    records.push_back(OneChannel(0, -1, 2.5f));
    const AnimDataBuffer data = AnimDataFile(1, records, curves);
    ZeAnimDataRoot* root = ZeAnimDataLoadBuff(Write("types.anm", data.bytes), &cursor, end);
    ASSERT_NE(root, nullptr) << reports.All();
    ASSERT_EQ(root->count, records.size());

    // For frame 3, u is 0.5 and the span 4: the slope gives 0.125 x 4 x 2 = 1 and the end value
    // 0.5 x 4 = 2, so h3 is 3. Frame 2 has u 0.25 and gives 1.125 + 0.625 = 1.75.
    const float h3 = HermiteAt(3, 1, 0, 2, 5, 4, 0), h2 = HermiteAt(2, 1, 0, 2, 5, 4, 0);
    struct Case {
        int record;
        float time, expected;
    };
    // Rows are record, time, expected value. A boolean curve is set only at its keyed frames and
    // does not hold between them; its result is the mask bit itself, so frame 40, bit 7 of block
    // 1, gives 128. Before the first key and after the last one the other types hold that key's
    // value.
    const Case cases[] = {
        {0, 3, h3},  {0, 2, h2},   {0, 1, 0},   {0, 5, 4},  {0, 9, 4},  // float keys, the ends
        {1, 3, h3},  {1, 5, 4},                                         // 16-bit keys
        {2, 3, 0},   {2, 4.9f, 0}, {2, 5, 4},   {2, 70, 4},             // stepped
        {3, 2, 2},   {3, 3, 0},    {3, 1, 0},                           // boolean: bit 1 of block 0
        {3, 33, 1},  {3, 34, 0},   {3, 40, 128},                        // frame 33: bit 0 of block 1
        {3, 200, 0},                                                    // past the blocks: frame 64's bit
        {4, 3, h3},  {4, 5, 4},                                         // offset keys
        {5, 3, h3},  {5, 1, 0},                                         // scaled frames
        {6, 20, HermiteAt(20, 1, 0, 0, 40, 10, 0)}, {6, 41, 10},        // the key base of block 1
        {7, 1, 6},   {7, 2, 6},    {7, 6, HermiteAt(6, 3, 6, 0, 9, 2, 0)},
        {8, 1, 2.5f},
    };
    for (const Case& c : cases) {
        const float value = ValueAt(root, c.record, c.time);
        // Boolean results are compared only as set or clear. The others get a tolerance, because
        // the 16-bit types store rounded values.
        if (c.record == 3) EXPECT_EQ(value != 0.0f, c.expected != 0.0f) << c.record << " at " << c.time;
        else EXPECT_NEAR(value, c.expected, 0.02f) << c.record << " at " << c.time;
    }
    EXPECT_EQ(ValueAt(root, 3, 2), 2.0f);  // the bit itself
    EXPECT_EQ(reports.Count("ZEERROR"), 0) << reports.All();

    ZeAnimTimeContext context;
    ZeAnimTimeContextSet(&context, 3.0f);
    // Passing key type 0 for a real curve must give 0 and exactly one report. It comes after the
    // check for an empty error log because it provokes a message on purpose.
    EXPECT_EQ(ZeAnimCurve2CalcVal(ZeAnimPackedSlotCurve(ZeAnimDataRecord(root, 0), 0), &context, 0), 0.0f);
    EXPECT_EQ(reports.Count("ZeAnimCurve2CalcVal: should have already evaluated ZEANIMKEYTYPE_NONE"), 1);
}

TEST_F(AnimData, EqualKeyFramesNeverDivideByZero) {
    // Types 2 and 5 with the second key's stored frame patched to equal the first's.
    std::vector<PackedCurve> curves = {{2, {{1, 1, 0}, {2, 3, 0}}}, {5, {{1, 1, 0}, {2, 3, 0}}}};
    AnimDataBuffer data = AnimDataFile(1, {OneChannel(2, 0), OneChannel(5, 1)}, curves);
    // The word 12 bytes into a curve holds the offset of its key data; the words before it are the
    // block count, the masks and the key bases.
    const uint32_t keys2 = AnimDataWord(data.bytes, data.curveOffsets[0] + 12);
    const uint32_t keys5 = AnimDataWord(data.bytes, data.curveOffsets[1] + 12);
    // Type 2 key data starts with 8 bytes ahead of the keys, then takes 4 bytes a key with the
    // frame in the last one. The masks are left alone, so frames 1 and 2 still count as two keys
    // and frame 1.5 still falls between them.
    data.bytes[keys2 + 8 + 4 + 3] = 0;                             // type 2: u is 0
    memset(&data.bytes[keys5 + 18 + 6 + 4], 0, 2);                // type 5: a one-frame span
    ZeAnimDataRoot* root = ZeAnimDataLoadBuff(Write("equal.anm", data.bytes), &cursor, end);
    ASSERT_NE(root, nullptr) << reports.All();
    EXPECT_EQ(ValueAt(root, 0, 1.5f), 1.0f);
    // With a span of one frame, 1.5 is halfway between the values 1 and 3, and flat slopes make
    // that 2. The type 2 curve above stays at its first key's value instead.
    EXPECT_NEAR(ValueAt(root, 1, 1.5f), 2.0f, 1e-5f);
}

TEST_F(AnimData, AJointsValuesAreEachChannelsOwnValueBitForBit) {
    // One joint of 18 channels: a constant, each key type, keys in two blocks, equal key frames (type 2
    // and 5 patched, type 6 by its frame scale), and enough short-key curves that one joint gathers
    // more spans than are evaluated at once. Every value must equal the channel's own evaluation.
    const std::vector<PackedKey> keys = {
        {1, 0.5f, 0.2f}, {4, -1.0f, 0.0f}, {9, 2.0f, -0.3f}, {33, 1.5f, 0.1f}, {40, -0.5f, 0.4f}};
    std::vector<PackedCurve> curves = {
        {1, keys},
        {2, keys, 0.01f, 0.001f},
        {3, keys},
        {4, {{2, 1}, {30, 1}, {33, 1}}},
        {5, keys, 0.01f, 0.001f, 0.25f},
        {6, keys, 0.01f, 0.001f, -0.5f, 0.5f},
        {6, {{1, 1.0f, 0.1f}, {2, 2.0f, 0.0f}, {3, 0.0f, 0.2f}, {10, 1.0f, 0.0f}}, 0.01f, 0.001f, 0.0f, 3.0f},
        {2, {{1, 1, 0}, {2, 3, 0}, {5, 4, 1}}, 0.01f, 0.001f},  // frames 1 and 2 patched equal below
        {5, {{1, 1, 0}, {2, 3, 0}, {5, 4, 1}}, 0.01f, 0.001f},
    };
    PackedRecord record;
    record.frames = 40.0f;
    record.joints = 1;
    // One constant, nine curves and eight repeated curves make the 18 channels. The count must
    // match the slots pushed below.
    record.channels = 18;
    record.slots.push_back({0, 2.5f, -1});
    for (int c = 0; c < int(curves.size()); ++c) record.slots.push_back({curves[c].keyType, 0.0f, c});
    // These indexes all pick curves of types 2, 5 and 6, which brings the joint to 14 channels of
    // those types.
    for (int c : {1, 4, 5, 6, 7, 8, 1, 5}) record.slots.push_back({curves[c].keyType, 0.0f, c});
    record.jointFlags = {0x09};
    AnimDataBuffer data = AnimDataFile(1, {record}, curves);
    const uint32_t keys2 = AnimDataWord(data.bytes, data.curveOffsets[7] + 12);
    const uint32_t keys5 = AnimDataWord(data.bytes, data.curveOffsets[8] + 12);
    data.bytes[keys2 + 8 + 4 + 3] = 0;
    memset(&data.bytes[keys5 + 18 + 6 + 4], 0, 2);
    ZeAnimDataRoot* root = ZeAnimDataLoadBuff(Write("joint.anm", data.bytes), &cursor, end);
    ASSERT_NE(root, nullptr) << reports.All();
    const ZeAnimPacked* packed = ZeAnimDataRecord(root, 0);

    // Besides the quarter frames, times before frame 1 and one far beyond the last key are tried,
    // where both ways of evaluating must also agree.
    std::vector<float> times = {0.0f, 0.5f, 1e9f};
    for (float t = 1.0f; t <= 70.0f; t += 0.25f) times.push_back(t);
    for (float time : times) {
        ZeAnimTimeContext context;
        ZeAnimTimeContextSet(&context, time);
        float values[20];
        // Asks for 20 values from a joint of 18 channels: the count is limited to what the joint
        // has, and the return value tells how many were written.
        ASSERT_EQ(ZeAnimPackedJointValues(packed, &context, 0, 20, values), 18);
        for (int c = 0; c < 18; ++c) {
            const int keyType = packed->keyTypes.get()[c];
            const float own = keyType == ZEANIMKEYTYPE_NONE
                                  ? ZeAnimPackedSlotValue(packed, c)
                                  : ZeAnimCurve2CalcVal(ZeAnimPackedSlotCurve(packed, c), &context, keyType);
            // Comparing the bits is stricter than comparing floats: it tells 0 from -0, and it
            // would accept two identical NaNs. The memcpy reads the bits without breaking the
            // aliasing rules.
            uint32_t got, want;
            memcpy(&got, &values[c], 4);
            memcpy(&want, &own, 4);
            EXPECT_EQ(got, want) << "channel " << c << " at " << time << ": " << values[c] << " against " << own;
        }
    }
    // A shorter count writes only those channels.
    ZeAnimTimeContext context;
    ZeAnimTimeContextSet(&context, 3.5f);
    // The nines mark untouched entries: a count of 3 must fill indexes 0 to 2 and leave values[3]
    // as it was.
    float values[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    EXPECT_EQ(ZeAnimPackedJointValues(packed, &context, 0, 3, values), 3);
    EXPECT_EQ(values[0], 2.5f);
    EXPECT_EQ(values[3], 9.0f);
    EXPECT_EQ(reports.Count("ZEERROR"), 0) << reports.All();
}

TEST_F(AnimData, OlderFormRelocatesEveryReferenceOnceAndAdvancesTheCursor) {
    // Record 0 lists curve 0 in two slots; the root lists record 0 twice.
    std::vector<PackedCurve> curves = {{1, {{1, 0, 0}, {5, 4, 0}}}};
    PackedRecord record;
    record.joints = 2;
    record.channels = 2;
    record.frames = 5.0f;
    record.slots = {{1, 0, 0}, {0, 7.5f, -1}, {0, -1.0f, -1}, {1, 0, 0}};
    record.jointFlags = {0x01, 0x09};
    AnimDataBuffer data = AnimDataFile(1, {record, record}, curves, 0x1230);
    // The root starts at byte 12 with its count, followed by its entries at 16 and 20. Copying the
    // first entry over the second makes both name record 0, so a loader that relocated per
    // reference would move that record's fields twice.
    AnimDataSetWord(&data.bytes, 12 + 8, AnimDataWord(data.bytes, 12 + 4));
    ZeAnimDataRoot* root = ZeAnimDataLoadBuff(Write("older.anm", data.bytes), &cursor, end);
    ASSERT_NE(root, nullptr) << reports.All();
    uint8_t* at = Aligned();
    EXPECT_EQ(cursor, at + data.bytes.size());
    auto* header = reinterpret_cast<ZeAnimDataHeader*>(at);
    EXPECT_EQ(header->format, 1u);
    // The references were written as if the file lay at 0x1230, so the amount added to each is the
    // distance from there to the real place. The older form leaves that distance in the header.
    EXPECT_EQ(header->relocation, ZeArenaOffsetOf(at) - 0x1230);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(root), at + 12);

    ASSERT_EQ(ZeAnimDataRecord(root, 0), ZeAnimDataRecord(root, 1));
    const ZeAnimPacked* r = ZeAnimDataRecord(root, 0);
    EXPECT_EQ(r->frames, 5.0f);
    EXPECT_EQ(r->jointCount, 2);
    EXPECT_EQ(r->jointFlags.get()[1], 0x09);
    EXPECT_EQ(ZeAnimPackedSlotValue(r, 1), 7.5f);
    EXPECT_EQ(ZeAnimPackedSlotValue(r, 2), -1.0f);
    const ZeAnimPackedCurve* curve = ZeAnimPackedSlotCurve(r, 0);
    // The curve is reached from two slots, and its address is exact only if its references were
    // moved once.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(curve), at + data.curveOffsets[0]);
    EXPECT_EQ(ZeAnimPackedSlotCurve(r, 3), curve);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(curve->masks.get()), at + data.curveOffsets[0] + 16);
    ZeAnimTimeContext context;
    ZeAnimTimeContextSet(&context, 3.0f);
    EXPECT_NEAR(ZeAnimCurve2CalcVal(curve, &context, 1), 2.0f, 1e-5f);
    EvaluateAll(root);
}

TEST_F(AnimData, NewerFormKeepsItsSizeAndAddressAndCopiesRelocateFromThere) {
    std::vector<PackedCurve> curves = {{6, {{1, 0, 0}, {5, 4, 0}}, 1, 1, 0, 1}};
    const AnimDataBuffer data = AnimDataFile(2, {OneChannel(6, 0)}, curves, 64);
    ZeAnimDataHeader* header = nullptr;
    ZeAnimDataRoot* root = ZeAnimDataLoadBuff2(Write("newer.anm", data.bytes), &cursor, end, &header);
    ASSERT_NE(root, nullptr) << reports.All();
    ASSERT_EQ(reinterpret_cast<uint8_t*>(header), Aligned());
    // The newer form's load replaces the format word with the size in bytes and the relocation
    // word with the header's own arena offset. ZeAnimDataCopy is given no size, so these words
    // have to describe the buffer.
    EXPECT_EQ(header->format, data.bytes.size());
    EXPECT_EQ(header->relocation, ZeArenaOffsetOf(header));
    EXPECT_NEAR(ValueAt(root, 0, 3), 2.0f, 1e-5f);

    const std::string before(reinterpret_cast<const char*>(header), data.bytes.size());
    // The header pointer goes in as the source and comes back as the copy, so a second variable
    // keeps the original for the comparisons below.
    ZeAnimDataHeader* copy = header;
    uint8_t* copyCursor = cursor;
    ZeAnimDataRoot* copied = ZeAnimDataCopy(&copy, &copyCursor, end);
    ASSERT_NE(copied, nullptr) << reports.All();
    EXPECT_NE(copy, header);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy) % 16, 0u);
    EXPECT_EQ(copyCursor, reinterpret_cast<uint8_t*>(copy) + data.bytes.size());
    EXPECT_EQ(copy->relocation, ZeArenaOffsetOf(copy));
    EXPECT_EQ(copy->format, data.bytes.size());
    EXPECT_NEAR(ValueAt(copied, 0, 3), 2.0f, 1e-5f);
    EXPECT_EQ(memcmp(header, before.data(), before.size()), 0);  // the source is untouched
    const uint8_t* copyBytes = reinterpret_cast<const uint8_t*>(copy);
    const uint8_t* curve = reinterpret_cast<const uint8_t*>(ZeAnimPackedSlotCurve(ZeAnimDataRecord(copied, 0), 0));
    // The curve must lie inside the copy: a reference still aimed at the source would give the
    // same value and pass the check on ValueAt.
    EXPECT_TRUE(curve > copyBytes && curve < copyBytes + data.bytes.size());

    // No room before the end: nothing moves.
    ZeAnimDataHeader* again = header;
    uint8_t* shortCursor = copyCursor;
    // The limit is one byte short of the data even before the cursor is rounded up, so the copy
    // must refuse and leave both pointers alone.
    EXPECT_EQ(ZeAnimDataCopy(&again, &shortCursor, shortCursor + data.bytes.size() - 1), nullptr);
    EXPECT_EQ(again, header);
    EXPECT_EQ(shortCursor, copyCursor);
    EXPECT_EQ(reports.Count("ZeAnimDataCopy - no room"), 1);
}

TEST_F(AnimData, BadBuffersAreRefusedWithTheCursorUnchanged) {
    std::vector<PackedCurve> curves = {{1, {{1, 0, 0}, {5, 4, 0}}}, {2, {{1, 0, 0}, {40, 4, 0}}}};
    PackedRecord record = OneChannel(1, 0);
    record.channels = 2;
    record.slots.push_back(PackedChannel{2, 0, 1});
    const AnimDataBuffer good = AnimDataFile(1, {record}, curves);
    const uint32_t rec = good.recordOffsets[0], curve0 = good.curveOffsets[0], curve1 = good.curveOffsets[1];
    // Within a record, the word at 12 refers to the slots and the word at 16 to the key types. The
    // word at 4 packs two 16-bit counts, joints low and channels high.
    const uint32_t slots = AnimDataWord(good.bytes, rec + 12), types = AnimDataWord(good.bytes, rec + 16);
    struct Case {
        const char* what;
        int format;  // the load used: 1 or 2
        std::function<void(std::string*)> spoil;
        const char* report;
    };
    // Makes a patch that overwrites one word. It captures by value because the patch runs long
    // after this call has returned.
    auto word = [](uint32_t offset, uint32_t value) {
        return [=](std::string* b) { AnimDataSetWord(b, offset, value); };
    };
    // Each row breaks one thing in the good buffer and names the report it must cause. For example
    // 0x0002FFFF reads as -1 joints with 2 channels, and 0x00027000 as 28672 joints, or 57344
    // slots, far more than the file holds.
    const Case cases[] = {
        {"the newer form to the older load", 1, word(0, 2), "Is in new format, expecting old format."},
        {"the older form to the newer load", 2, [](std::string*) {}, "Is in old format, expecting new format."},
        {"shorter than a header", 1, [](std::string* b) { b->resize(8); }, "is shorter than its header"},
        {"the root outside", 1, word(8, 0x00FFFFF0), "the root lies outside"},
        {"a null root", 1, word(8, 0), "the root lies outside"},
        // The loads rewrite the header after relocating: nothing may be read from it.
        {"the root in the header", 1, word(8, 4), "the root lies outside"},
        {"a record over the relocation word", 1, word(16, 4), "a root entry refers outside"},
        {"too many records", 1, word(12, 1000000), "the root's records run past"},
        {"a null record", 1, word(16, 0), "a root entry refers outside"},
        {"slots outside", 1, word(rec + 12, 0x7FFFFFF0), "a record refers outside"},
        {"a negative joint count", 1, word(rec + 4, 0x0002FFFF), "a record has a negative count"},
        {"slots past the end", 1, word(rec + 4, 0x00027000), "slots run past"},
        {"an unknown key type", 1, [=](std::string* b) { (*b)[types + 1] = 9; }, "an unknown key type"},
        {"a curve slot null", 1, word(slots, 0), "a curve slot refers outside"},
        {"a curve at an odd place", 1, word(slots, curve0 + 2), "a curve lies outside"},
        {"masks outside", 1, word(curve0 + 4, 0x00FFFFF0), "a curve refers outside"},
        {"more blocks than masks", 1, word(curve0, 5000), "masks run past"},
        {"bases that disagree", 1, word(AnimDataWord(good.bytes, curve0 + 8), 3), "key bases disagree"},
        {"keys cut short", 1, [](std::string* b) { b->resize(b->size() - 4); }, "keys run past"},
        {"null keys with keys masked", 1, word(curve1 + 12, 0), "keys run past"},
    };
    for (const Case& c : cases) {
        std::string bytes = good.bytes;
        c.spoil(&bytes);
        if (c.format == 2 && bytes.size() >= 4 && c.report[0] != 'I') AnimDataSetWord(&bytes, 0, 2);
        reports.Clear();
        const char* name = Write("bad.anm", bytes);
        uint8_t* const before = cursor;
        ZeAnimDataHeader unset{};
        // Starts out non-null so that a null afterwards proves the refused load cleared it.
        ZeAnimDataHeader* header = &unset;
        const ZeAnimDataRoot* root = c.format == 1 ? ZeAnimDataLoadBuff(name, &cursor, end)
                                                   : ZeAnimDataLoadBuff2(name, &cursor, end, &header);
        EXPECT_EQ(root, nullptr) << c.what;
        // A refused load must not use up buffer space; it also keeps each case loading at the same
        // aligned address, which the byte comparison below relies on.
        EXPECT_EQ(cursor, before) << c.what;
        if (c.format == 2) {
            EXPECT_EQ(header, nullptr) << c.what;
        }
        EXPECT_EQ(reports.Count(c.report), 1) << c.what << "\n" << reports.All();
        // A wrong format is refused before anything is moved.
        if (c.report[0] == 'I') {
            // The file has been read into the buffer by then, so equal bytes show that neither the
            // header nor a reference was rewritten.
            EXPECT_EQ(memcmp(Aligned(), bytes.data(), bytes.size()), 0) << c.what;
        }
    }

    reports.Clear();
    EXPECT_EQ(ZeAnimDataLoadBuff("missing.anm", &cursor, end), nullptr);
    EXPECT_EQ(reports.Count("Could not read from <missing.anm>, either file is not there or the buffer may be full"), 1);
    const char* name = Write("good.anm", good.bytes);
    // One byte too few is refused, and the same file with exactly enough room loads below. That
    // also proves the buffer the cases started from was valid, so each refusal came from its own
    // patch.
    EXPECT_EQ(ZeAnimDataLoadBuff(name, &cursor, Aligned() + good.bytes.size() - 1), nullptr);
    EXPECT_EQ(reports.Count("Could not read from <good.anm>"), 1);
    ASSERT_NE(ZeAnimDataLoadBuff(name, &cursor, Aligned() + good.bytes.size()), nullptr) << reports.All();
}

TEST_F(AnimData, EveryCutOfABufferLoadsSafelyOrNotAtAll) {
    std::vector<PackedCurve> curves = {{5, {{1, 0, 1}, {9, 3, 0}, {35, 1, 0}}}, {4, {{2, 1}, {40, 1}}},
                                       {3, {{1, 1}, {2, 2}}}};
    PackedRecord record;
    record.joints = 2;
    record.channels = 3;
    record.slots = {{5, 0, 0}, {4, 0, 1}, {0, 1, -1}, {3, 0, 2}, {5, 0, 0}, {0, 2, -1}};
    const AnimDataBuffer data = AnimDataFile(2, {record}, curves);
    int loaded = 0;
    // Tries each length from an empty file to the complete one. A cut may be refused or accepted,
    // but what is accepted must survive the walk over all its slots.
    for (size_t length = 0; length <= data.bytes.size(); ++length) {
        ZeAnimDataHeader* header;
        // A successful load advances the cursor, so it is set back to give each length the same
        // place and room.
        cursor = buffer;
        const ZeAnimDataRoot* root =
            ZeAnimDataLoadBuff2(Write("cut.anm", data.bytes.substr(0, length)), &cursor, end, &header);
        if (!root) continue;
        ++loaded;
        EvaluateAll(root);
    }
    // The uncut file at least must load; without this the test would also pass if every length
    // were refused.
    EXPECT_GE(loaded, 1);
}

}  // namespace
