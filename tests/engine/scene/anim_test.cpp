// Animation curves and clips: the time context, keyed curves (Hermite, stepped, nearest, the ends, keys
// past the mask's 32 frames, time scaling), ".ani" clips read, written and refused, the editors' curve
// sets with their evaluation and matrix, and the module's small state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zefile.h"
#include "engine/core/zemem.h"
#include "engine/scene/zeanim.h"
#include "platform/paths.h"
#include "support/anim_files.h"
#include "support/capture.h"

namespace {

constexpr float kPi = 3.14159265f;

// A keyed curve made in memory: keys at the frames with the values and slopes, mask of the frames.
struct TestCurve {
    explicit TestCurve(const std::vector<float>& frames, const std::vector<float>& values,
                       const std::vector<float>& slopes = {}, uint32_t flags = 0) {
        curve = ZeAnimCurveCreate(int(frames.size()));
        uint32_t mask = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            ZeAnimKey& key = curve->keys.get()[i];
            key.time = frames[i];
            key.invDuration = i + 1 < frames.size() ? 1.0f / (frames[i + 1] - frames[i]) : 0.0f;
            key.slope = i < slopes.size() ? slopes[i] : 0.0f;
            key.value = values[i];
            mask |= 1u << ((int(frames[i]) - 1) & 31);
        }
        memcpy(curve->mask, &mask, 4);
        curve->flags = flags;
    }
    ~TestCurve() { ZeAnimCurveFree(curve); }
    float At(float time) const {
        ZeAnimTimeContext context;
        ZeAnimTimeContextSet(&context, time);
        return ZeAnimCurveCalcVal(curve, &context);
    }
    ZeAnimCurve* curve;
};

// The Hermite value between (t0, y0, s0) and (t1, y1, s1) at time, written out.
float HermiteAt(float time, float t0, float y0, float s0, float t1, float y1, float s1) {
    const float u = (time - t0) / (t1 - t0), d = t1 - t0;
    const float h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u;
    const float h01 = -2 * u * u * u + 3 * u * u, h11 = u * u * u - u * u;
    return h00 * y0 + h10 * d * s0 + h01 * y1 + h11 * d * s1;
}

ZeAnim* ReadClip(std::string bytes) {
    const ZeFileHandle file = ZeMemFileOpen(bytes.data(), int(bytes.size()));
    EXPECT_NE(file, 0);
    ZeAnim* clip = ZeAnimRead(file);
    ZeFileClose(file);
    return clip;
}

std::string WriteClip(const ZeAnim* clip) {
    std::string bytes(1 << 16, '\0');
    const ZeFileHandle file = ZeMemFileOpen(bytes.data(), int(bytes.size()));
    EXPECT_EQ(ZeAnimWrite(file, clip), 1);
    bytes.resize(size_t(ZeFilePos(file)));
    ZeFileClose(file);
    return bytes;
}

TEST(AnimTimeContext, FrameToBlockByteAndMask) {
    struct Case {
        float time;
        int block, byteIndex, byteMask;
    };
    const Case cases[] = {
        {1.0f, 0, 0, 0x01},  {3.7f, 0, 0, 0x07},
        {9.5f, 0, 1, 0x01},  {32.0f, 0, 3, 0xFF},
        {33.0f, 1, 0, 0x01}, {40.0f, 1, 0, 0xFF},
        {0.0f, 0, 0, 0x01},  {-7.0f, 0, 0, 0x01},
        {NAN, 0, 0, 0x01},   {1e20f, 1000000000 >> 5, (1000000000 & 31) >> 3, (2 << (1000000000 & 7)) - 1},
    };
    for (const Case& c : cases) {
        ZeAnimTimeContext context;
        ZeAnimTimeContextSet(&context, c.time);
        EXPECT_EQ(context.block, c.block) << c.time;
        EXPECT_EQ(context.byteIndex, c.byteIndex) << c.time;
        EXPECT_EQ(context.byteMask, c.byteMask) << c.time;
    }
}

TEST(AnimKeyedCurve, HermiteBetweenKeysAndTheEndsHoldTheirValues) {
    // Keys at frames 1 and 5 (mask 0x11).
    TestCurve curve({1, 5}, {0, 4}, {0.5f, -1.0f});
    EXPECT_EQ(curve.curve->mask[0], 0x11);
    struct Case {
        float time, expected;
    };
    const Case cases[] = {
        {3.0f, HermiteAt(3, 1, 0, 0.5f, 5, 4, -1)},  // key 1 is the previous, key 2 the next
        {2.0f, HermiteAt(2, 1, 0, 0.5f, 5, 4, -1)},
        {4.5f, HermiteAt(4.5f, 1, 0, 0.5f, 5, 4, -1)},
        {1.0f, 0.0f},
        {0.5f, 0.0f},  // before the first key: its value, not the curve run backwards
        {5.0f, 4.0f},
        {40.0f, 4.0f},  // from the last key on
    };
    for (const Case& c : cases) EXPECT_NEAR(curve.At(c.time), c.expected, 1e-5f) << c.time;
}

TEST(AnimKeyedCurve, SteppedTakesThePreviousKeyAndNearestTheStrictlyNearerOne) {
    TestCurve stepped({1, 5}, {10, 20}, {}, ZE_ANIMCURVE_STEPPED);
    TestCurve nearest({1, 5}, {10, 20}, {}, ZE_ANIMCURVE_STEPPED | ZE_ANIMCURVE_NEAREST);
    struct Case {
        float time, stepped, nearest;
    };
    const Case cases[] = {
        {1.0f, 10, 10}, {3.0f, 10, 10},  // equal distance: the earlier key
        {4.0f, 10, 20}, {5.0f, 20, 20}, {7.0f, 20, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stepped.At(c.time), c.stepped) << c.time;
        EXPECT_EQ(nearest.At(c.time), c.nearest) << c.time;
    }
}

TEST(AnimKeyedCurve, KeysPastTheMasksThirtyTwoFramesAndScaledKeysStillBracketTheTime) {
    // Keys at 1, 10, 33 and 50: the mask wraps (33 sets bit 0 again), the key times decide.
    TestCurve curve({1, 10, 33, 50}, {0, 9, 3, 7}, {1, 0, 0, 1});
    EXPECT_NEAR(curve.At(20.0f), HermiteAt(20, 10, 9, 0, 33, 3, 0), 1e-5f);
    EXPECT_NEAR(curve.At(40.0f), HermiteAt(40, 33, 3, 0, 50, 7, 1), 1e-5f);
    EXPECT_EQ(curve.At(60.0f), 7.0f);

    // Scaling by 2 with offset 10 moves a key at frame 3 to 16 and halves its slope and 1 / duration.
    TestCurve scaled({3, 7}, {1, 5}, {2, 2});
    ZeAnimCurveScaleTime(scaled.curve, 2.0f, 10.0f);
    const ZeAnimKey* keys = scaled.curve->keys.get();
    EXPECT_EQ(keys[0].time, 16.0f);
    EXPECT_EQ(keys[0].slope, 1.0f);
    EXPECT_EQ(keys[0].invDuration, 0.125f);
    EXPECT_EQ(keys[1].time, 24.0f);
    EXPECT_NEAR(scaled.At(20.0f), HermiteAt(20, 16, 1, 1, 24, 5, 1), 1e-5f);
    EXPECT_EQ(scaled.At(10.0f), 1.0f);

    ReportCapture reports;
    ZeAnimCurveScaleTime(scaled.curve, 0.0f, 1.0f);
    EXPECT_EQ(reports.Count("ZeAnimCurveScaleTime"), 1);
    EXPECT_EQ(keys[0].time, 16.0f);
}

TEST(AnimKeyedCurve, AMaskClaimingMoreKeysThanTheCurveHasReadsOnlyItsKeys) {
    TestCurve curve({1, 2}, {3, 8}, {});
    curve.curve->mask[0] = 0xFF;
    curve.curve->mask[1] = 0xFF;
    EXPECT_EQ(curve.At(12.0f), 8.0f);
    curve.curve->count = 0;
    EXPECT_EQ(curve.At(1.0f), 0.0f);
}

// --- Clip files ---

AniClip TwoNodeClip() {
    AniClip clip;
    clip.name = "walk";
    clip.length = 30.0f;
    AniNode node;
    AniAddCurve(&node, {{1, 10, 30}, {0, 2, 0}, {0, 0.1f, 0}, 0});
    AniAddCurve(&node, {{1, 30}, {5, 6}, {}, ZE_ANIMCURVE_STEPPED});
    AniSet set{9, 1, {1, ZE_ANIM_ANIMATED, 3, 0, 0, ZE_ANIM_ANIMATED, 1, 1, 1}};
    node.sets = {set, AniSet{}, AniSet{3, 7, {4, 5, 6}}};
    AniNode empty;
    empty.sets = {AniSet{}};
    clip.nodes = {node, empty};
    return clip;
}

TEST(AnimClipFile, ReadAssignsTheCurveHeadersInOrderAndWritesTheSameBytesBack) {
    const std::string file = AniFile(TwoNodeClip());
    ZeAnim* clip = ReadClip(file);
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->name.get(), "walk");
    EXPECT_EQ(clip->length, 30.0f);
    ASSERT_EQ(clip->nodeCount, 2);
    const ZeAnimNode* node = clip->nodes.get()[0].get();
    ASSERT_EQ(node->setCount, 3);
    EXPECT_EQ(node->animatedCount, 2);
    const ZeAnimChannelSet* set = node->sets.get()[0].get();
    EXPECT_EQ(node->sets.get()[1].get(), nullptr);
    EXPECT_EQ(set->count, 9);
    EXPECT_EQ(set->word, 1);
    // Channel 1 takes header 0 (keys 0 to 2), channel 5 header 1 (keys 3 and 4).
    EXPECT_EQ(set->curves.get()[0].get(), nullptr);
    EXPECT_EQ(set->curves.get()[1].get(), &node->curves.get()[0]);
    EXPECT_EQ(set->curves.get()[5].get(), &node->curves.get()[1]);
    EXPECT_EQ(node->curves.get()[1].keys.get(), node->keys.get() + 3);
    EXPECT_EQ(node->sets.get()[2]->count, 3);
    EXPECT_EQ(node->sets.get()[2]->values.get()[2], 6.0f);

    float values[12];
    ASSERT_EQ(ZeAnimNodeEvaluate(clip, 10.0f, values), 12);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_NEAR(values[1], 2.0f, 1e-6f);
    EXPECT_EQ(values[5], 5.0f);  // stepped
    EXPECT_EQ(values[9], 4.0f);

    // Written back: the same bytes, but for the stored key references, which are written as 0.
    std::string expected = file;
    for (size_t at = expected.find("\xEF\xBE\xAD\xDE"); at != std::string::npos; at = expected.find("\xEF\xBE\xAD\xDE"))
        expected.replace(at, 4, std::string(4, '\0'));
    EXPECT_EQ(WriteClip(clip), expected);
    ZeAnimFree(clip);
}

TEST(AnimClipFile, TruncatedFilesAreRefusedAtEveryLength) {
    const std::string file = AniFile(TwoNodeClip());
    ReportCapture reports;
    for (size_t length = 0; length < file.size(); ++length) {
        reports.Clear();
        EXPECT_EQ(ReadClip(file.substr(0, length)), nullptr) << length;
        EXPECT_GE(reports.Count("ZEERROR"), 1) << length;
    }
}

TEST(AnimClipFile, InconsistentCountsAreRefusedBeforeAnythingIsReadPastThem) {
    struct Case {
        const char* what;
        void (*spoil)(AniClip*);
        const char* report;
    };
    const Case cases[] = {
        {"more animated channels than headers", [](AniClip* c) { c->nodes[0].curves.pop_back(); },
         "more animated channels than curve headers"},
        {"a header's keys past the key data", [](AniClip* c) { c->nodes[0].curves[1].count = 3; },
         "run past the node's key data"},
        {"a negative key count in a header", [](AniClip* c) { c->nodes[0].curves[0].count = -1; },
         "run past the node's key data"},
        {"a key count beyond the file", [](AniClip* c) { c->nodes[0].keyCount = 1 << 28; }, "key data run past"},
        {"a negative curve count", [](AniClip* c) { c->nodes[0].curveCount = -2; }, "curve headers run past"},
        {"a set count beyond the file", [](AniClip* c) { c->nodes[1].setCount = 1 << 30; }, "set count runs past"},
        {"a node count beyond the file", [](AniClip* c) { c->nodeCount = 1 << 30; }, "node count runs past"},
        {"a negative node count", [](AniClip* c) { c->nodeCount = -1 - (1 << 20); }, "node count runs past"},
    };
    ReportCapture reports;
    for (const Case& c : cases) {
        AniClip clip = TwoNodeClip();
        c.spoil(&clip);
        reports.Clear();
        EXPECT_EQ(ReadClip(AniFile(clip)), nullptr) << c.what;
        EXPECT_EQ(reports.Count(c.report), 1) << c.what << "\n" << reports.All();
    }
    // A name size beyond the file.
    std::string file = AniFile(TwoNodeClip());
    const int32_t huge = 1 << 30;
    memcpy(file.data(), &huge, 4);
    reports.Clear();
    EXPECT_EQ(ReadClip(file), nullptr);
    EXPECT_EQ(reports.Count("name size runs past"), 1);
}

TEST(AnimClipFile, CurvesAndChannelSetsInTheirOwnForm) {
    ZeAnimChannelSet* set = ZeAnimChannelsCreate(ZE_ANIM_CHANNELS);
    set->word = 1;
    TestCurve x({1, 4}, {2, 6}, {1, 1});
    set->values.get()[0] = ZE_ANIM_ANIMATED;
    set->curves.get()[0] = x.curve;
    for (int c = 1; c < ZE_ANIM_CHANNELS; ++c) set->values.get()[c] = float(c);

    std::string bytes(4096, '\0');
    ZeFileHandle file = ZeMemFileOpen(bytes.data(), int(bytes.size()));
    ASSERT_EQ(ZeAnimChannelSetWrite(file, set), 1);
    ASSERT_EQ(ZeAnimChannelSetWrite(file, nullptr), 1);
    const int written = ZeFilePos(file);
    ZeFileClose(file);
    // Flag, word, nine values, one curve of two keys and eight absent ones, then the absent set.
    EXPECT_EQ(written, 4 + 4 + 36 + (4 + 4 + 4 + 32 + 4) + 8 * 4 + 4);

    file = ZeMemFileOpen(bytes.data(), written);
    EXPECT_EQ(ZeFileReadInt(file), 1);
    EXPECT_EQ(ZeFileReadInt(file), 1);
    ZeFileSeek(file, 36, 1);
    ZeAnimCurve* read = ZeAnimCurveRead(file);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->count, 2);
    EXPECT_EQ(memcmp(read->mask, x.curve->mask, 4), 0);
    EXPECT_EQ(memcmp(read->keys.get(), x.curve->keys.get(), 32), 0);
    EXPECT_EQ(ZeAnimCurveRead(file), nullptr);  // an absent curve
    ZeAnimCurveFree(read);
    ZeFileClose(file);

    // A curve whose keys run past the file.
    ReportCapture reports;
    file = ZeMemFileOpen(bytes.data(), 4 + 4 + 36 + 20);
    ZeFileSeek(file, 44, 0);
    EXPECT_EQ(ZeAnimCurveRead(file), nullptr);
    EXPECT_EQ(reports.Count("ZeAnimCurveRead"), 1);
    ZeFileClose(file);

    set->curves.get()[0] = nullptr;
    ZeAnimNode* holder = ZeAnimNodeCreate(1);
    holder->sets.get()[0] = set;
    ZeAnimNodeDestroy(holder);  // releases the set; its curve slot is empty
}

// A channel set of constants only may come without a curve table (the scene images' fix-up allows it):
// evaluating it gives the constants and reads no curve.
TEST(AnimClipFile, ASetOfConstantsEvaluatesWithoutACurveTable) {
    auto* values = static_cast<float*>(ZE_ALLOC(8));
    values[0] = 1.5f;
    values[1] = -2.0f;
    auto* set = static_cast<ZeAnimChannelSet*>(ZE_ALLOC(sizeof(ZeAnimChannelSet)));
    memset(set, 0, sizeof *set);
    set->values = values;
    set->count = 2;
    auto* sets = static_cast<ZePtr32<ZeAnimChannelSet>*>(ZE_ALLOC(4));
    sets[0] = set;
    auto* node = static_cast<ZeAnimNode*>(ZE_ALLOC(sizeof(ZeAnimNode)));
    memset(node, 0, sizeof *node);
    node->setCount = 1;
    node->sets = sets;
    auto* nodes = static_cast<ZePtr32<ZeAnimNode>*>(ZE_ALLOC(4));
    nodes[0] = node;
    auto* clip = static_cast<ZeAnim*>(ZE_ALLOC(sizeof(ZeAnim)));
    memset(clip, 0, sizeof *clip);
    clip->nodeCount = 1;
    clip->nodes = nodes;
    float out[2] = {};
    EXPECT_EQ(ZeAnimNodeEvaluate(clip, 3.0f, out), 2);
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], -2.0f);
    for (void* block : {static_cast<void*>(clip), static_cast<void*>(nodes), static_cast<void*>(node),
                        static_cast<void*>(sets), static_cast<void*>(set), static_cast<void*>(values)})
        ZE_FREE(block);
}

TEST(AnimClipFile, FirstWordOfAFile) {
    TempDir dir;
    PlatDataRootSet(dir.Path().c_str());
    PlatUserRootSet(dir.Path().c_str());
    dir.Write("data.ani", std::string("\x02\x00\x00\x00", 4) + std::string(8, '\0'));
    dir.Write("short.ani", "ab");
    EXPECT_EQ(ZeAnimFileFirstWord("data.ani"), 2);
    EXPECT_EQ(ZeAnimFileFirstWord("short.ani"), -1);
    EXPECT_EQ(ZeAnimFileFirstWord("missing.ani"), -1);
    PlatDataRootSet(nullptr);
    PlatUserRootSet(nullptr);
}

// --- Curve sets made by the editors ---

TEST(AnimCurveSet, EvaluatesConstantsAndCurvesAndMakesTheMatrix) {
    ZeAnim* clip = ZeAnimSetCreate(1);
    clip->length = 20.0f;
    ZeAnimNode* node = ZeAnimNodeCreate(1);
    clip->nodes.get()[0] = node;
    ZeAnimChannelSet* set = ZeAnimChannelsCreate(ZE_ANIM_CHANNELS);
    node->sets.get()[0] = set;
    set->word = 1;
    float* values = set->values.get();
    values[1] = 2.0f;
    values[3] = kPi / 2;
    values[0] = ZE_ANIM_ANIMATED;
    ZeAnimCurve* curve = ZeAnimCurveCreate(2);
    curve->keys.get()[0] = ZeAnimKey{1, 0.1f, 0, 0};
    curve->keys.get()[1] = ZeAnimKey{11, 0, 0, 10};
    curve->mask[0] = 0x01;
    curve->mask[1] = 0x04;
    set->curves.get()[0] = curve;
    values[5] = ZE_ANIM_ANIMATED;  // animated without a curve: 0

    float out[ZE_ANIM_CHANNELS];
    ASSERT_EQ(ZeAnimNodeEvaluate(clip, 6.0f, out), ZE_ANIM_CHANNELS);
    EXPECT_NEAR(out[0], 5.0f, 1e-5f);
    EXPECT_EQ(out[1], 2.0f);
    EXPECT_EQ(out[5], 0.0f);

    // A quarter turn about x, row-vector order: y goes to z, z to -y; then the translation.
    out[2] = 3.0f;
    ZeMtx m;
    ZeAnimChannelsToMatrix(out, &m);
    const float expected[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {5, 2, 3, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], expected[r][c], 1e-6f) << r << c;
    // Rotations about x, then y, then z: z alone turns x toward y.
    const float turned[9] = {0, 0, 0, 0, 0, kPi / 2, 1, 1, 1};
    ZeAnimChannelsToMatrix(turned, &m);
    EXPECT_NEAR(m.m[0][1], 1.0f, 1e-6f);
    // Small angles keep their precision (no rounding to a binary angle).
    const float slight[9] = {0, 0, 0, 0, 0.001f, 0, 1, 1, 1};
    ZeAnimChannelsToMatrix(slight, &m);
    EXPECT_NEAR(m.m[0][2], -std::sin(0.001f), 1e-8f);
    EXPECT_NEAR(m.m[2][0], std::sin(0.001f), 1e-8f);
    // Any float converts.
    const float wild[9] = {0, 0, 0, 1e30f, NAN, -INFINITY, 1, 1, 1};
    ZeAnimChannelsToMatrix(wild, &m);
    ZeAnimFree(clip);  // the node has no shared curve block: the set's curve goes with it
}

// --- The module ---

TEST(AnimModule, FrameValueStepAndReports) {
    ZeAnimModuleReset(7);
    EXPECT_EQ(ZeAnimGetFrameInt(), 7);
    ZeAnimModuleReset(0);
    EXPECT_EQ(ZeAnimGetFrameInt(), 0);
    EXPECT_FLOAT_EQ(ZeAnimGetStep(), 1.0f / 60.0f);
    ZeAnimSetStep(0.5f);
    EXPECT_EQ(ZeAnimGetStep(), 0.5f);
    ZeAnimSetStep(1.0f / 60.0f);

    ReportCapture reports;
    ZeAnimObsolete();
    EXPECT_EQ(reports.Count("Obsolete - do not use!!!"), 1);
    ZeAnimNode* node = ZeAnimNodeCreate(0);
    ZeAnimCurve* curve = ZeAnimCurveCreate(-3);
    EXPECT_EQ(reports.Count("ZeAnimNodeCreate"), 1);
    EXPECT_EQ(reports.Count("ZeAnimCurveCreate"), 1);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->count, 0);
    ZeAnimNodeDestroy(node);
    ZeAnimCurveFree(curve);

    const uint8_t* bits = ZeAnimBitCounts();
    EXPECT_EQ(bits[0], 0);
    EXPECT_EQ(bits[0x11], 2);
    EXPECT_EQ(bits[0xFF], 8);
    EXPECT_EQ(bits[0xA5], 4);
}

}  // namespace
