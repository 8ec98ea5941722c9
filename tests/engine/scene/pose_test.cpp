// Poses: the builders of both clip forms against a hand-computed chain, the skeleton from the joint
// table, clips shorter than the model, overrides, the root scale reset, blends the short way round, the
// table's fills and its capacity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/core/zearena.h"
#include "engine/render/zeapishader.h"
#include "engine/render/zerndr.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zeghg.h"
#include "engine/scene/zepose.h"
#include "support/anim_files.h"
#include "support/capture.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// A joint's values: translation, rotation (radians), scale.
struct JointValues {
    float t[3] = {0, 0, 0};
    float r[3] = {0, 0, 0};
    float s[3] = {1, 1, 1};
};

// A model of joints in engine memory; each joint's parent the one before unless given.
class Model {
public:
    explicit Model(int joints, std::vector<int> parents = {}, int idTableSize = 0) {
        model_ = static_cast<ZeHGobj*>(ZE_ALLOC(sizeof(ZeHGobj)));
        std::memset(model_, 0, sizeof(ZeHGobj));
        joints_ = static_cast<ZeJoint*>(ZE_ALLOC(sizeof(ZeJoint) * joints));
        std::memset(joints_, 0, sizeof(ZeJoint) * joints);
        for (int i = 0; i < joints; ++i) {
            ZeMtxIdentity(&joints_[i].local);
            joints_[i].parent = static_cast<uint8_t>(parents.empty() ? (i == 0 ? 255 : i - 1) : parents[i]);
        }
        model_->joints = joints_;
        model_->jointCount = static_cast<uint8_t>(joints);
        if (idTableSize > 0) {
            ids_ = static_cast<uint8_t*>(ZE_ALLOC(idTableSize));
            std::memset(ids_, 255, idTableSize);
            model_->furtherTable = ids_;
            model_->count40 = static_cast<uint8_t>(idTableSize);
        }
    }
    ~Model() {
        if (ids_) ZE_FREE(ids_);
        ZE_FREE(joints_);
        ZE_FREE(model_);
    }
    ZeHGobj* get() const { return model_; }
    ZeJoint* joints() const { return joints_; }
    void MapId(int id, int joint) { ids_[id] = static_cast<uint8_t>(joint); }

private:
    ZeHGobj* model_;
    ZeJoint* joints_;
    uint8_t* ids_ = nullptr;
};

// A relocated newer-form data buffer in engine memory; record r of it.
class PackedClips {
public:
    PackedClips(const std::vector<PackedRecord>& records, const std::vector<PackedCurve>& curves = {}) {
        const std::string bytes = AnimDataFile(ZE_ANIMDATA_FORMAT_NEW, records, curves).bytes;
        block_ = static_cast<uint8_t*>(ZE_ALLOC(bytes.size() + 16));
        uint8_t* at = block_ + ((16 - reinterpret_cast<uintptr_t>(block_) % 16) % 16);
        std::memcpy(at, bytes.data(), bytes.size());
        ZeAnimDataHeader* header = reinterpret_cast<ZeAnimDataHeader*>(at);
        root_ = ZeAnimDataFixNew(static_cast<int>(bytes.size()), &header);
    }
    ~PackedClips() { ZE_FREE(block_); }
    const ZeAnimPacked* operator[](int r) const { return root_ ? ZeAnimDataRecord(root_, r) : nullptr; }

private:
    uint8_t* block_;
    ZeAnimDataRoot* root_;
};

// A packed record of constant channels, every joint with the flags.
PackedRecord ConstantRecord(const std::vector<JointValues>& joints, uint8_t flags) {
    PackedRecord record;
    record.frames = 30.0f;
    record.joints = static_cast<int>(joints.size());
    record.channels = 9;
    for (const JointValues& j : joints) {
        for (float v : j.t) record.slots.push_back({0, v, -1});
        for (float v : j.r) record.slots.push_back({0, v, -1});
        for (float v : j.s) record.slots.push_back({0, v, -1});
        record.jointFlags.push_back(flags);
    }
    return record;
}

// A keyed clip of the same constants, every set with the word.
ZeAnim* KeyedClip(const std::vector<JointValues>& joints, int32_t word) {
    ZeAnim* clip = ZeAnimSetCreate(1);
    clip->length = 30.0f;
    ZeAnimNode* node = ZeAnimNodeCreate(static_cast<int>(joints.size()));
    clip->nodes.get()[0] = node;
    for (size_t i = 0; i < joints.size(); ++i) {
        ZeAnimChannelSet* set = ZeAnimChannelsCreate(ZE_ANIM_CHANNELS);
        set->word = word;
        float* v = set->values.get();
        for (int k = 0; k < 3; ++k) {
            v[k] = joints[i].t[k];
            v[3 + k] = joints[i].r[k];
            v[6 + k] = joints[i].s[k];
        }
        node->sets.get()[i] = set;
    }
    return clip;
}

void ExpectMatrix(const ZeMtx& m, const float (&rows)[4][3], const char* what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[r][c], rows[r][c], 1e-5f) << what << " row " << r << " col " << c;
}

void ExpectSame(const ZeMtx* a, const ZeMtx* b, int joints, const char* what) {
    for (int j = 0; j < joints; ++j)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[j].m[r][c], b[j].m[r][c], 1e-5f) << what << " joint " << j;
}

bool IsIdentity(const ZeMtx& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

class Pose : public ::testing::Test {
protected:
    void SetUp() override {
        block_ = static_cast<uint8_t*>(ZE_ALLOC(kTableBytes));
        uint8_t* cursor = block_;
        ZeJointTableInit(128, &cursor, block_ + kTableBytes);
        ASSERT_NE(ZeJointTableDefault(), nullptr);
        ZeSkeletonSetPartialJoint(0);
    }
    void TearDown() override { ZE_FREE(block_); }
    static constexpr int kTableBytes = 8192;
    uint8_t* block_ = nullptr;
};

// A three-joint chain: a quarter turn about z and a lift at the root, a reach along x, then a quarter
// turn about x. The world matrices below are worked by hand in the engine's frame (z mirrored).
std::vector<JointValues> ChainValues() {
    std::vector<JointValues> v(3);
    v[0].t[0] = 1, v[0].t[2] = 2, v[0].r[2] = kPi / 2;
    v[1].t[0] = 3;
    v[2].t[2] = 1, v[2].r[0] = kPi / 2;
    return v;
}

TEST_F(Pose, EveryBuilderPosesTheChainAsWorkedByHand) {
    Model model(3);
    const std::vector<JointValues> values = ChainValues();
    PackedClips clips({ConstantRecord(values, 0x01)});
    ASSERT_NE(clips[0], nullptr);
    ZeAnim* keyed = KeyedClip(values, 1);

    ZeMtx packed[3], keyedOut[3], skeleton[3], blended[3];
    PoseOneAnim(model.get(), clips[0], 5.0f, packed, nullptr, 0, nullptr, nullptr);
    PoseOneAnimOld(model.get(), keyed, 5.0f, keyedOut, nullptr, 0);
    ZeSkeletonFromAnim(model.get(), clips[0], 5.0f, 0.0f, 0.0f, skeleton, nullptr, nullptr);
    PoseBlendAnims(model.get(), clips[0], 5.0f, clips[0], 9.0f, 0.3f, blended, nullptr, 0, nullptr, nullptr);

    const float root[4][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 0, -2}};
    const float reach[4][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 3, -2}};
    const float tip[4][3] = {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}, {1, 3, -3}};
    ExpectMatrix(packed[0], root, "root");
    ExpectMatrix(packed[1], reach, "reach");
    ExpectMatrix(packed[2], tip, "tip");
    ExpectSame(packed, keyedOut, 3, "keyed");
    ExpectSame(packed, skeleton, 3, "skeleton");
    ExpectSame(packed, blended, 3, "a clip blended with itself");
    ZeAnimFree(keyed);
}

// The second keyed path (set byte bits 1, 3, 4 or joint flags bit 3) brings the scale in, as packed
// flags bit 3 does; the first path leaves it out.
TEST_F(Pose, KeyedScalePathsMatchThePackedFlags) {
    struct Case {
        int32_t setWord;
        uint8_t jointFlags;
        uint8_t packedFlags;
    } cases[] = {
        {0x01, 0, 0x01}, {0x02, 0, 0x09}, {0x08, 0, 0x09}, {0x10, 0, 0x19}, {0x01, 0x08, 0x09},
    };
    std::vector<JointValues> values(2);
    values[0].s[0] = 2, values[0].s[1] = 3, values[0].t[1] = 1;
    values[1].t[0] = 1, values[1].s[2] = 0.5f;
    for (const Case& c : cases) {
        Model model(2);
        model.joints()[0].flags = model.joints()[1].flags = c.jointFlags;
        PackedClips clips({ConstantRecord(values, c.packedFlags)});
        ZeAnim* keyed = KeyedClip(values, c.setWord);
        ZeMtx packed[2], keyedOut[2];
        PoseOneAnim(model.get(), clips[0], 1.0f, packed, nullptr, 0, nullptr, nullptr);
        PoseOneAnimOld(model.get(), keyed, 1.0f, keyedOut, nullptr, 0);
        ExpectSame(packed, keyedOut, 2, ("set word " + std::to_string(c.setWord)).c_str());
        ZeAnimFree(keyed);
    }
}

TEST_F(Pose, JointsBeyondTheClipTakeTheIdentityAndTheRestTransform) {
    Model model(40);
    std::vector<JointValues> values(30);
    for (JointValues& v : values) v.t[0] = 1.0f, v.r[1] = 0.5f, v.s[2] = 2.0f;
    PackedClips clips({ConstantRecord(values, 0x09)});

    std::vector<ZeMtx> out(40);
    for (ZeMtx& m : out) std::memset(&m, 0xCD, sizeof(m));
    PoseOneAnim(model.get(), clips[0], 1.0f, out.data(), nullptr, 0, nullptr, nullptr);
    for (int j = 0; j < 40; ++j) EXPECT_EQ(IsIdentity(out[j]), j >= 30) << "joint " << j;
    EXPECT_GE(ZePoseMaxJointCount(), 40);

    ZeJointTable* table = ZeJointTableDefault();
    for (int j = 0; j < 40; ++j) table->entries[j] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    ZeJointTableFill(nullptr, clips[0], 1.0f, 0.0f, 0, model.get());
    EXPECT_EQ(table->used, 40);
    EXPECT_EQ(table->entries[29].translation.x, 1.0f);
    EXPECT_EQ(table->entries[29].scale.z, 2.0f);
    for (int j = 30; j < 40; ++j) {
        const ZeJointTransform& e = table->entries[j];
        EXPECT_EQ(e.translation.x, 0.0f);
        EXPECT_EQ(e.rotation.y, 0.0f);
        EXPECT_EQ(e.scale.x, 1.0f);
        EXPECT_EQ(e.scale.z, 1.0f);
    }
    // Only the used entries change.
    table->entries[40].translation.x = 7.0f;
    const ZeVec3 t = {4, 5, 6}, r = {0, 0, 0}, s = {1, 1, 1};
    ZeJointTableSetAll(&t, &r, &s, nullptr);
    EXPECT_EQ(table->entries[39].translation.y, 5.0f);
    EXPECT_EQ(table->entries[40].translation.x, 7.0f);
}

TEST_F(Pose, OverridesMapThroughTheIdTableAndTheLastOneWins) {
    Model model(2, {}, 8);
    model.MapId(5, 1);
    std::vector<JointValues> values(2);
    values[1].t[0] = 1.0f;
    PackedClips clips({ConstantRecord(values, 0x01)});

    const ZePoseOverride overrides[] = {
        {5, {}, {0, 0, kPi}},      // replaced by the next record for the same joint
        {5, {}, {0, 0, kPi / 2}},  // a quarter turn about z
        {3, {}, {kPi, 0, 0}},      // unmapped id
        {200, {}, {kPi, 0, 0}},    // beyond the id table
    };
    ZeMtx out[2];
    PoseOneAnim(model.get(), clips[0], 1.0f, out, overrides, 4, nullptr, nullptr);
    const float turned[4][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    ExpectMatrix(out[1], turned, "overridden joint");
    EXPECT_TRUE(IsIdentity(out[0]));

    // The matrix members multiply the joint's local matrix by the listed matrix.
    ZeMtx lift;
    ZeMtxIdentity(&lift);
    lift.m[3][1] = 2.0f;
    const int16_t ids[] = {5, -1};
    const ZeMtx matrices[] = {lift, lift};
    PoseOneAnimMtx(model.get(), clips[0], 1.0f, out, ids, matrices, 2, nullptr, nullptr);
    EXPECT_FLOAT_EQ(out[1].m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(out[1].m[3][1], 2.0f);
    EXPECT_TRUE(IsIdentity(out[0]));
}

// The child divides by its parent's accumulated scale: a root with bit 6 hands it (1, 1, 1).
TEST_F(Pose, ARootWithBitSixHandsUnitScaleToItsChildren) {
    struct Case {
        uint8_t rootFlags;
        float childAxisLength;
    } cases[] = {{0x48, 2.0f}, {0x08, 1.0f}};
    for (const Case& c : cases) {
        Model model(2);
        std::vector<JointValues> values(2);
        values[0].s[0] = values[0].s[1] = values[0].s[2] = 2.0f;
        PackedRecord record = ConstantRecord(values, 0x08);
        record.jointFlags = {c.rootFlags, 0x18};
        PackedClips clips({record});
        ZeMtx out[2];
        PoseOneAnim(model.get(), clips[0], 1.0f, out, nullptr, 0, nullptr, nullptr);
        EXPECT_FLOAT_EQ(out[1].m[0][0], c.childAxisLength) << "root flags " << int(c.rootFlags);
        ZeSkeletonFromAnim(model.get(), clips[0], 1.0f, 0, 0, out, nullptr, nullptr);
        EXPECT_FLOAT_EQ(out[1].m[0][0], c.childAxisLength) << "skeleton, root flags " << int(c.rootFlags);
    }
}

TEST_F(Pose, RotationsBecomeBinaryAnglesAndBlendTheShortWayRound) {
    // Half a turn is the angle 32768: cos -1 exactly.
    Model model(1);
    std::vector<JointValues> values(1);
    values[0].r[1] = kPi;
    PackedClips clips({ConstantRecord(values, 0x01)});
    ZeMtx out[1];
    PoseOneAnim(model.get(), clips[0], 1.0f, out, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(out[0].m[0][0], ZeCos(32768));
    EXPECT_EQ(out[0].m[0][0], -1.0f);

    struct Case {
        float from, to, weight, expected;
    } cases[] = {{3.0f, -3.0f, 0.5f, -3.14159f}, {-3.0f, 3.0f, 0.5f, -3.14159f}, {0.5f, 1.5f, 0.25f, 0.75f},
                 {1.0f, 2.0f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        ZeJointTransform a = {{0, 0, 0}, {c.from, 0, 0}, {1, 1, 1}};
        const ZeJointTransform b = {{4, 0, 0}, {c.to, 0, 0}, {3, 1, 1}};
        ZeJointTransformBlend(&a, &b, c.weight);
        EXPECT_NEAR(a.rotation.x, c.expected, 1e-4f) << c.from << " to " << c.to;
        EXPECT_FLOAT_EQ(a.translation.x, 4.0f * c.weight);
        EXPECT_FLOAT_EQ(a.scale.x, 1.0f + 2.0f * c.weight);
    }

    // The table's blend fill follows the same rule.
    Model two(1);
    std::vector<JointValues> from(1), to(1);
    from[0].r[0] = 3.0f;
    to[0].r[0] = -3.0f;
    PackedClips pair({ConstantRecord(from, 0x01), ConstantRecord(to, 0x01)});
    ZeJointTableFill(nullptr, pair[0], 1.0f, 0.0f, 0, two.get());
    ZeJointTableBlend(nullptr, pair[1], 1.0f, 0.5f, 0, two.get());
    EXPECT_NEAR(ZeJointTableDefault()->entries[0].rotation.x, -3.14159f, 1e-4f);
}

// Blending the builders' way and the table's way gives one pose; the root callback sees both clips'
// root translations and the weight, and what it does to the root moves the children.
TEST_F(Pose, BlendedBuildersAgreeAndHandTheRootToTheCallback) {
    Model model(3);
    std::vector<JointValues> a = ChainValues(), b = ChainValues();
    b[0].t[0] = 5.0f;
    b[1].t[0] = 7.0f;
    PackedClips clips({ConstantRecord(a, 0x01), ConstantRecord(b, 0x01)});

    struct Seen {
        ZeVec3 a, b;
        float weight = -1;
        int calls = 0;
    } seen;
    auto callback = [](ZeMtx* root, void* user, const ZeVec3* a, const ZeVec3* b, ZeVec3*, float weight) {
        Seen* s = static_cast<Seen*>(user);
        s->a = *a;
        s->b = *b;
        s->weight = weight;
        ++s->calls;
        root->m[3][1] += 10.0f;
    };
    ZeMtx poseBlend[3], skeletonBlend[3];
    PoseBlendAnims(model.get(), clips[0], 1.0f, clips[1], 1.0f, 0.25f, poseBlend, nullptr, 0, callback, &seen);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_FLOAT_EQ(seen.a.x, 1.0f);
    EXPECT_FLOAT_EQ(seen.b.x, 5.0f);
    EXPECT_FLOAT_EQ(seen.a.z, -2.0f);
    EXPECT_FLOAT_EQ(seen.weight, 0.25f);
    EXPECT_FLOAT_EQ(poseBlend[0].m[3][0], 2.0f);
    EXPECT_FLOAT_EQ(poseBlend[2].m[3][1], 14.0f);

    ZeSkeletonFromAnims(model.get(), clips[0], 1.0f, clips[1], 1.0f, 0.25f, 0, 0, skeletonBlend, nullptr, nullptr);
    PoseBlendAnims(model.get(), clips[0], 1.0f, clips[1], 1.0f, 0.25f, poseBlend, nullptr, 0, nullptr, nullptr);
    ExpectSame(poseBlend, skeletonBlend, 3, "skeleton blend");

    // The adjustment adds yaw and pitch to the root: a quarter turn of yaw turns x into z.
    ZeMtx adjusted[3];
    std::vector<JointValues> still(1);
    PackedClips plain({ConstantRecord(still, 0x01)});
    Model one(1);
    ZeSkeletonFromAnim(one.get(), plain[0], 1.0f, kPi / 2, 0.0f, adjusted, nullptr, nullptr);
    EXPECT_NEAR(std::fabs(adjusted[0].m[0][2]), 1.0f, 1e-5f);
}

// The partial blend covers the first joint's part only: a hip (1) with a leg (2, 3), a spine (4) with
// an arm (5).
TEST_F(Pose, PartialBlendsCoverTheFirstJointsPart) {
    Model model(6, {255, 0, 1, 2, 0, 4});
    struct Case {
        int first, last;
    } cases[] = {{1, 3}, {2, 3}, {3, 3}, {4, 5}, {0, 5}, {6, -1}};
    for (const Case& c : cases) EXPECT_EQ(ZeHGobjPartEnd(model.get(), c.first), c.last) << "first " << c.first;

    std::vector<JointValues> base(6), other(6);
    for (JointValues& v : other) v.t[1] = 1.0f;
    PackedClips clips({ConstantRecord(base, 0x01), ConstantRecord(other, 0x01)});
    ZeSkeletonSetPartialJoint(4);
    ZeMtx out[6];
    ZeSkeletonFromAnimsBlend(model.get(), clips[0], 1.0f, 0, 0, out, nullptr, nullptr, clips[1], 1.0f);
    const ZeJointTable* table = ZeJointTableDefault();
    for (int j = 0; j < 6; ++j) EXPECT_EQ(table->entries[j].translation.y, j >= 4 ? 1.0f : 0.0f) << "joint " << j;
}

TEST(JointTable, CarvesAreCheckedAndFillsStopAtTheEntryCount) {
    ReportCapture reports;
    std::vector<uint8_t> small(64);
    uint8_t* cursor = small.data();
    EXPECT_EQ(ZeJointTableCreate(8, &cursor, small.data() + small.size()), nullptr);
    EXPECT_EQ(cursor, small.data());

    // Exactly room for the header and eight entries: a ten-joint fill must not write past them.
    std::vector<uint8_t> exact(sizeof(ZeJointTable) + sizeof(ZeJointTransform) * 8);
    cursor = exact.data();
    ZeJointTable* table = ZeJointTableCreate(8, &cursor, exact.data() + exact.size());
    ASSERT_NE(table, nullptr);
    Model model(10);
    std::vector<JointValues> values(10);
    PackedClips clips({ConstantRecord(values, 0x01)});
    reports.Clear();
    ZeJointTableFill(table, clips[0], 1.0f, 0.0f, 0, model.get());
    EXPECT_TRUE(reports.Has("10 joints")) << reports.All();
    EXPECT_EQ(table->used, 8);
    ZeMtx out[10];
    ZeSkeletonEvaluate(table, model.get(), out, clips[0], nullptr, nullptr, nullptr);
    EXPECT_TRUE(IsIdentity(out[9]));
}

}  // namespace

namespace {

// A ".bsa"-style clip: its first node has two sets, set 0 with the given channels (the first value,
// 0.5, then an animated channel whose one-key curve holds curveValue), set 1 absent.
ZeAnim* ShapeClip(int channels, float first, float curveValue) {
    ZeAnim* clip = ZeAnimSetCreate(1);
    ZeAnimNode* node = ZeAnimNodeCreate(2);
    clip->nodes.get()[0] = node;
    ZeAnimChannelSet* set = ZeAnimChannelsCreate(channels);
    node->sets.get()[0] = set;
    const float values[3] = {first, 0.5f, ZE_ANIM_ANIMATED};
    for (int c = 0; c < channels; ++c) set->values.get()[c] = values[c];
    if (channels > 2) {
        ZeAnimCurve* curve = ZeAnimCurveCreate(1);
        curve->keys.get()[0] = ZeAnimKey{1, 0, 0, curveValue};
        curve->mask[0] = 0x01;
        set->curves.get()[2] = curve;
    }
    return clip;
}

// The weights of the deformer record an entry names (empty for none).
std::vector<float> RecordWeights(uint32_t entry) {
    if (!entry) return {};
    const auto* record = reinterpret_cast<const ZeBlendWeights*>(ze_arenaBase + entry);
    const auto* weights = reinterpret_cast<const float*>(record + 1);
    return std::vector<float>(weights, weights + record->count);
}

}  // namespace

// Each entry names a deformer record holding its shape's channel values at the time (a curve's value for
// an animated channel); a shape without a set gets an empty record, a negative id none; two clips blend
// channel by channel, a channel one clip lacks counting 0.
TEST(PoseBlendShapes, EntriesNameRecordsOfTheirShapesWeights) {
    *ZeRndrBlendWeightsLeft() = ZE_RNDR_BLEND_WEIGHTS;
    *ZeRndrDeformerUnits() = ZE_RNDR_DEFORMER_UNITS;
    ZeAnim* a = ShapeClip(3, 0.25f, 0.75f);
    ZeAnim* b = ShapeClip(2, 1.0f, 0.0f);

    const int16_t ids[4] = {0, 1, 7, -1};
    const uint32_t* entries = PoseBlendShapeWeights(4, ids, a, 1.0f);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(RecordWeights(entries[0]), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    for (int i : {1, 2}) {
        EXPECT_NE(entries[i], 0u) << "a shape without a set still gets a record, " << i;
        EXPECT_TRUE(RecordWeights(entries[i]).empty()) << i;
    }
    EXPECT_EQ(entries[3], 0u);

    entries = PoseBlendShapeWeights(2, nullptr, a, 1.0f);  // no id list: shape 0 in the first entry only
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(RecordWeights(entries[0]).size(), 3u);
    EXPECT_EQ(entries[1], 0u);

    entries = PoseBlendShapeWeights2(1, nullptr, a, 1.0f, b, 1.0f, 0.25f);
    ASSERT_NE(entries, nullptr);
    const std::vector<float> blended = RecordWeights(entries[0]);
    ASSERT_EQ(blended.size(), 3u);
    EXPECT_FLOAT_EQ(blended[0], 0.25f * 0.75f + 1.0f * 0.25f);
    EXPECT_FLOAT_EQ(blended[1], 0.5f);
    EXPECT_FLOAT_EQ(blended[2], 0.75f * 0.75f) << "the second clip lacks the channel";

    EXPECT_EQ(PoseBlendShapeWeights(1, nullptr, nullptr, 1.0f), nullptr);
    EXPECT_EQ(PoseBlendShapeWeights(0, nullptr, a, 1.0f), nullptr);
    {
        ReportCapture reports;
        *ZeRndrBlendWeightsLeft() = 1;
        EXPECT_EQ(PoseBlendShapeWeights(2, nullptr, a, 1.0f), nullptr);
        EXPECT_EQ(reports.Count("No free blend shape deformer weights"), 1);
    }
    ZeAnimFree(b);
    ZeAnimFree(a);
}
