/*
 * Turns animation clips into one matrix per joint of a model, and into blend-shape weights. Joint
 * matrices come by two routes: the Pose functions sample one or two clips straight into PoseBuild,
 * while the ZeSkeleton functions fill a joint table, may adjust it, and then evaluate it. Both
 * routes build local matrices with Compose and pass them to Chain in rising joint order, so a
 * parent's matrix and scale are finished before a child reads them. The default table, the partial
 * joint and the largest joint count are shared by all callers, and the ZeSkeleton route does
 * nothing until a default table exists.
 */
#include "engine/scene/zepose.h"

#include <algorithm>
#include <cstring>

#include "engine/core/zearena.h"
#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/render/zeapishader.h"
#include "engine/render/zerndrstore.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zeghg.h"

namespace {

constexpr float kRadiansToAngle = 10430.378f;  // 65,536 per turn
constexpr float kPi = 3.14159265358979f;
// Doubles as an index: slot 255 of the scale arrays holds ones, so a root reads a unit parent
// scale without a special case.
constexpr int kRootParent = 255;

// The POSE bits steer composition and chaining. The two KEYED masks only test a keyed clip's set
// byte and the model's joint flags, from which KeyedTransform builds POSE bits.
enum : uint8_t {
    POSE_ROTATION = 0x01,
    POSE_SCALE = 0x08,
    POSE_DIVIDE_PARENT_SCALE = 0x10,
    POSE_ORIENTATION = 0x20,
    POSE_ROOT_RESETS_SCALE = 0x40,
    KEYED_SECOND_PATH_SET = 0x1A,  // set byte bits 1, 3 and 4
    KEYED_SECOND_PATH_JOINT = 0x08,
};

// Stands in wherever a table function is given a null table. ZeJointTableInit replaces it only
// after a successful creation.
ZeJointTable* s_defaultTable = nullptr;
// First joint of the part that ZeSkeletonFromAnimsBlend blends; 0 means the whole model.
int s_partialJoint = 0;
// High-water mark of the joint counts posed by PoseBuild and ZeSkeletonEvaluate; it is not lowered
// again here.
int s_maxJointCount = 0;

const ZeJointTransform kRestTransform = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
// The same, channel by channel.
constexpr float kRestChannels[ZE_ANIM_CHANNELS] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

// One clip of either form at one time.
struct PoseSource {
    // Decides the form: when set, SourceTransform reads the packed clip, otherwise the keyed node.
    const ZeAnimPacked* packed = nullptr;
    const ZeAnimNode* node = nullptr;  // a keyed clip's first node
    ZeAnimTimeContext context{};
    int joints = 0;
};

void SourceSetPacked(PoseSource* source, const ZeAnimPacked* anim, float time) {
    source->packed = anim;
    // A null clip or a negative count becomes 0 joints, which makes PoseBuild write identities and
    // never sample the source.
    source->joints = anim && anim->jointCount > 0 ? anim->jointCount : 0;
    ZeAnimTimeContextSet(&source->context, time);
}

void SourceSetKeyed(PoseSource* source, const ZeAnim* anim, float time) {
    // Just the first node is used, and its channel sets are indexed by joint. If it is missing,
    // joints is 0 and the null node is not read.
    source->node = anim && anim->nodeCount > 0 && anim->nodes ? anim->nodes.get()[0].get() : nullptr;
    source->joints = source->node && source->node->setCount > 0 ? source->node->setCount : 0;
    ZeAnimTimeContextSet(&source->context, time);
}

// PackedTransform copies nine floats over the struct, so padding or an extra field would break it.
static_assert(sizeof(ZeJointTransform) == ZE_ANIM_CHANNELS * sizeof(float), "a transform is a joint's nine channels");

[[gnu::always_inline]] inline void PackedTransform(const ZeAnimPacked* anim, const ZeAnimTimeContext* context,
                                                   int joint, ZeJointTransform* out, uint8_t* flagsOut) {
    const uint8_t flags = anim->jointFlags ? anim->jointFlags.get()[joint] : 0;
    // The channels in their stored order (translation, rotation, scale); the ones a record lacks take
    // the rest transform's values.
    const int wanted = (flags & POSE_SCALE) ? 9 : (flags & POSE_ROTATION) ? 6 : 3;
    float values[ZE_ANIM_CHANNELS];
    const int got = ZeAnimPackedJointValues(anim, context, joint, wanted, values);
    // With got at 3, for example, the rotation becomes 0 and the scale 1.
    for (int k = got; k < ZE_ANIM_CHANNELS; ++k) values[k] = kRestChannels[k];
    memcpy(out, values, sizeof *out);
    // A joint with the scale bit but no rotation bit still reads nine channels, because scale is
    // stored last; its rotation values are dropped here.
    if (!(flags & POSE_ROTATION)) out->rotation = kRestTransform.rotation;
    *flagsOut = flags;
}

// A channel is either a constant held in the values array or, when it holds ZE_ANIM_ANIMATED, a
// curve evaluated at the context's time. A channel beyond the set's count, or one marked as
// animated without a curve, takes the fallback.
float KeyedChannel(const ZeAnimChannelSet* set, const ZeAnimTimeContext* context, int channel, float fallback) {
    if (channel >= set->count || !set->values) return fallback;
    const float value = set->values.get()[channel];
    if (value != ZE_ANIM_ANIMATED) return value;
    const ZeAnimCurve* curve = set->curves ? set->curves.get()[channel].get() : nullptr;
    return curve ? ZeAnimCurveCalcVal(curve, context) : fallback;
}

// 0 when the clip has no set for the joint (the joint takes its bind-pose matrix).
int KeyedTransform(const ZeAnimNode* node, const ZeAnimTimeContext* context, int joint, uint8_t jointFlags,
                   ZeJointTransform* out, uint8_t* flagsOut) {
    const ZeAnimChannelSet* set = node->sets ? node->sets.get()[joint].get() : nullptr;
    if (!set) return 0;
    // Only the low byte of the word carries the bits tested here.
    const uint8_t setByte = static_cast<uint8_t>(set->word);
    // Keyed joints count as rotated from the start; the root reset bit comes from the model's
    // joint, not from the clip. A set byte of 0x10 with joint flags 0 ends up as 0x39: rotation,
    // scale, orientation and divided parent scale.
    uint8_t flags = POSE_ROTATION | (jointFlags & POSE_ROOT_RESETS_SCALE);
    if ((setByte & KEYED_SECOND_PATH_SET) || (jointFlags & KEYED_SECOND_PATH_JOINT))
        flags |= POSE_SCALE | POSE_ORIENTATION | ((setByte | jointFlags) & POSE_DIVIDE_PARENT_SCALE);
    *out = kRestTransform;
    float* t = &out->translation.x;
    float* r = &out->rotation.x;
    float* s = &out->scale.x;
    for (int k = 0; k < 3; ++k) t[k] = KeyedChannel(set, context, k, 0.0f);
    for (int k = 0; k < 3; ++k) r[k] = KeyedChannel(set, context, 3 + k, 0.0f);
    // Without the scale bit the channels from 6 up are ignored and the scale stays at the rest
    // value of 1.
    if (flags & POSE_SCALE)
        for (int k = 0; k < 3; ++k) s[k] = KeyedChannel(set, context, 6 + k, 1.0f);
    *flagsOut = flags;
    return 1;
}

// 0: no transform (a keyed joint without a set).
[[gnu::always_inline]] inline int SourceTransform(const PoseSource* source, const ZeHGobj* model, int joint,
                                                  ZeJointTransform* out, uint8_t* flags) {
    // The joint must be below the source's joint count. PoseBuild's covered limit ensures that,
    // which is why neither the clip nor the node is tested again here.
    if (source->packed) {
        PackedTransform(source->packed, &source->context, joint, out, flags);
        return 1;
    }
    return KeyedTransform(source->node, &source->context, joint, model->joints.get()[joint].flags, out, flags);
}

// Blends two angles in radians across the nearer side of the circle. From 3 to -3 with weight 0.5,
// a becomes 3 - 6.283 = -3.283 and the result is about -3.142, not 0. One turn at most is taken
// off, so the inputs should lie within a turn or so of each other.
float ShortWay(float a, float b, float weight) {
    if (a - b > kPi) a -= 2.0f * kPi;
    if (b - a > kPi) b -= 2.0f * kPi;
    return a * (1.0f - weight) + b * weight;
}

// The local matrix of a transform (the composition the header describes); writes the joint's
// accumulated scale. The general form: a joint with an orientation or that divides its parent's scale.
[[gnu::noinline]] void ComposeGeneral(const ZeJointTransform* t, const int angles[3], uint8_t flags,
                                      const ZeMtx* orientation, const ZeVec3* parentScale, ZeVec3* scaleOut,
                                      ZeMtx* out) {
    // Order matters: angles, then the joint's orientation, then its scale, then the parent's
    // inverse scale, then the mirroring. The translation is stored last, so none of the earlier
    // steps scales or turns it.
    ZeMtxFromAngles(out, angles);
    if ((flags & POSE_ORIENTATION) && orientation) {
        // The product goes through a temporary because out is also an input.
        ZeMtx rotated;
        ZeMtxMulRot(&rotated, out, orientation);
        *out = rotated;
    }
    ZeMtxPreScale(out, &t->scale);
    ZeVec3 scale = {t->scale.x * parentScale->x, t->scale.y * parentScale->y, t->scale.z * parentScale->z};
    if (flags & POSE_DIVIDE_PARENT_SCALE) {
        // An axis on which the parent's scale is 0 uses 1 instead, which avoids a division by
        // zero.
        const ZeVec3 inverse = {parentScale->x != 0.0f ? 1.0f / parentScale->x : 1.0f,
                                parentScale->y != 0.0f ? 1.0f / parentScale->y : 1.0f,
                                parentScale->z != 0.0f ? 1.0f / parentScale->z : 1.0f};
        ZeMtxPreScale(out, &inverse);
        // The parent's share cancels out. With an own scale of 2 and a parent scale of 3 on an
        // axis, the matrix is scaled by 2/3 and the joint hands on 6 / 3 = 2.
        scale = {scale.x * inverse.x, scale.y * inverse.y, scale.z * inverse.z};
    }
    *scaleOut = scale;
    // From the table's right-handed frame to the engine's left-handed one: mirror z on both sides.
    out->m[0][2] = -out->m[0][2];
    out->m[1][2] = -out->m[1][2];
    // m[2][2] is left alone: mirrored on both sides, it would change sign twice.
    out->m[2][0] = -out->m[2][0];
    out->m[2][1] = -out->m[2][1];
    out->m[3][0] = t->translation.x;
    out->m[3][1] = t->translation.y;
    out->m[3][2] = -t->translation.z;
}

// As ComposeGeneral; the common joint in one pass: the rotation rows scaled, mirrored and stored with
// the translation (the same products, in the same order).
void Compose(const ZeJointTransform* t, uint8_t flags, const ZeMtx* orientation, const ZeVec3* parentScale,
             ZeVec3* scaleOut, ZeMtx* out) {
    // The casts cut toward zero: 1 radian becomes 10430 units and -0.5 becomes -5215.
    const int angles[3] = {static_cast<int>(t->rotation.x * kRadiansToAngle),
                           static_cast<int>(t->rotation.y * kRadiansToAngle),
                           static_cast<int>(t->rotation.z * kRadiansToAngle)};
    // A joint flagged for orientation on a model without an orientation table stays on the short
    // path, as there is nothing to multiply by.
    if (((flags & POSE_ORIENTATION) && orientation) || (flags & POSE_DIVIDE_PARENT_SCALE)) {
        ComposeGeneral(t, angles, flags, orientation, parentScale, scaleOut, out);
        return;
    }
    float r[3][3];
    ZeRotationFromAngles(r, angles);
    const float sx = t->scale.x, sy = t->scale.y, sz = t->scale.z;
    // Each row carries its own axis scale, and the minus signs are the z mirroring of
    // ComposeGeneral. A change to one form has to be made in the other too, or joints would jump
    // when their flags change.
    const float m[4][4] = {
        {r[0][0] * sx, r[0][1] * sx, -(r[0][2] * sx), 0.0f * sx},
        {r[1][0] * sy, r[1][1] * sy, -(r[1][2] * sy), 0.0f * sy},
        {-(r[2][0] * sz), -(r[2][1] * sz), r[2][2] * sz, 0.0f * sz},
        {t->translation.x, t->translation.y, -t->translation.z, 1.0f},
    };
    memcpy(out->m, m, sizeof m);
    *scaleOut = {sx * parentScale->x, sy * parentScale->y, sz * parentScale->z};
}

const ZeMtx* JointOrientation(const ZeHGobj* model, int joint) {
    return model->jointTable2 ? &model->jointTable2.get()[joint] : nullptr;
}

// The parent index of a joint, or kRootParent for a root or for a parent that does not come before it.
int ParentOf(const ZeHGobj* model, int joint) {
    const int parent = model->joints.get()[joint].parent;
    // This keeps the one-pass walk valid: a parent index at or above the joint's own would point
    // at a matrix not yet written in this pass.
    return parent < joint ? parent : kRootParent;
}

// Chains the joint's local matrix to its parent and settles the scale it hands to its children.
void Chain(const ZeHGobj* model, int joint, uint8_t flags, const ZeMtx* local, ZeMtx* out, ZeVec3* scales) {
    // Needs out[parent] to be final, so callers must go through the joints in rising order.
    const int parent = ParentOf(model, joint);
    if (parent == kRootParent) {
        out[joint] = *local;
        // The root's matrix keeps its scale; only the accumulated value its children read is set
        // back to 1.
        if (flags & POSE_ROOT_RESETS_SCALE) scales[joint] = {1.0f, 1.0f, 1.0f};
    } else {
        // Local first, parent second: translations sit in row 3, so points are row vectors.
        ZeMtxMul(&out[joint], local, &out[parent]);
    }
}

// The joint index of a joint id through the model's id table; -1 for an id at or beyond the table's
// size or an unmapped one.
int MapJointId(const ZeHGobj* model, int id) {
    if (id < 0 || id >= model->count40 || !model->furtherTable) return -1;
    const int joint = model->furtherTable.get()[id];
    // An entry at or above the joint count marks an unmapped id. PoseBuild skips the override for
    // a result of -1 without reporting it.
    return joint < model->jointCount ? joint : -1;
}

// Carries one of two override forms, rotation offsets or matrices. The helpers below fill one and
// leave the other null, which switches it off in PoseBuild. The arrays are borrowed and must
// outlive the call.
struct PoseInputs {
    const ZePoseOverride* overrides = nullptr;
    int overrideCount = 0;
    const int16_t* ids = nullptr;
    const ZeMtx* matrices = nullptr;
    int matrixCount = 0;
    ZePoseRootCallback callback = nullptr;
    void* user = nullptr;
    bool rootOnlyMatrix = false;  // the matrix-override members: the callback gets no vectors
};

PoseInputs OverrideInputs(const ZePoseOverride* overrides, int count, ZePoseRootCallback callback = nullptr,
                          void* user = nullptr) {
    PoseInputs in;
    in.overrides = overrides;
    in.overrideCount = count;
    in.callback = callback;
    in.user = user;
    return in;
}

PoseInputs MatrixInputs(const int16_t* ids, const ZeMtx* matrices, int count, ZePoseRootCallback callback = nullptr,
                        void* user = nullptr) {
    PoseInputs in;
    in.ids = ids;
    in.matrices = matrices;
    in.matrixCount = count;
    in.callback = callback;
    in.user = user;
    in.rootOnlyMatrix = true;
    return in;
}

// The shared builder: one source, or two blended with the weight.
void PoseBuild(const ZeHGobj* model, const PoseSource* a, const PoseSource* b, float weight, const PoseInputs& in,
               ZeMtx* out) {
    if (!model || !out) return;
    const int joints = model->jointCount;
    if (joints > s_maxJointCount) s_maxJointCount = joints;
    ZeVec3 scales[256];
    // Must be set before the loop, because ParentOf sends every root to this slot.
    scales[kRootParent] = {1.0f, 1.0f, 1.0f};

    // The per-joint override tables are filled only when there are overrides: most poses have none.
    const ZePoseOverride* overrideAt[256];
    const ZeMtx* matrixAt[256];
    const bool anyOverride = in.overrides && in.overrideCount > 0;
    const bool anyMatrix = in.ids && in.matrices && in.matrixCount > 0;
    if (anyOverride) {
        // Clears just the entries for the model's joints. Without overrides the table stays
        // uninitialised, so reads must stay behind anyOverride.
        std::memset(overrideAt, 0, sizeof(overrideAt[0]) * joints);
        for (int k = 0; k < in.overrideCount; ++k) {
            const int joint = MapJointId(model, in.overrides[k].jointId);
            // When two overrides map to the same joint, the later one wins.
            if (joint >= 0) overrideAt[joint] = &in.overrides[k];
        }
    }
    if (anyMatrix) {
        std::memset(matrixAt, 0, sizeof(matrixAt[0]) * joints);
        for (int k = 0; k < in.matrixCount; ++k) {
            const int joint = MapJointId(model, in.ids[k]);
            if (joint >= 0) matrixAt[joint] = &in.matrices[k];
        }
    }
    // A blend covers only joints present in both clips: with 40 and 30 joints, joints 30 and up
    // take the identity branch.
    const int covered = b ? (a->joints < b->joints ? a->joints : b->joints) : a->joints;

    for (int i = 0; i < joints; ++i) {
        if (i >= covered) {
            // Written straight to the output without chaining, so an uncovered joint ignores its
            // parent and has a unit scale for its children.
            ZeMtxIdentity(&out[i]);
            scales[i] = {1.0f, 1.0f, 1.0f};
            continue;
        }
        const ZeVec3* parentScale = &scales[ParentOf(model, i)];
        ZeJointTransform t, t2;
        uint8_t flags = 0, flags2 = 0;
        int have = SourceTransform(a, model, i, &t, &flags);
        ZeVec3 rootA = {0.0f, 0.0f, 0.0f}, rootB = {0.0f, 0.0f, 0.0f};
        if (have && b) {
            // If the second clip has no set for the joint, the first clip's transform is dropped
            // too and the joint falls back to its bind matrix.
            have = SourceTransform(b, model, i, &t2, &flags2);
            if (have) {
                // Saved before the blend, which overwrites t. The z sign is flipped to match the
                // mirrored matrices.
                rootA = {t.translation.x, t.translation.y, -t.translation.z};
                rootB = {t2.translation.x, t2.translation.y, -t2.translation.z};
                ZeJointTransformBlend(&t, &t2, weight);
                // The union keeps a scale or orientation that just one clip asks for; the other
                // clip contributes its rest values to the blend.
                flags |= flags2;
            }
        }
        ZeMtx local;
        if (!have) {
            local = model->joints.get()[i].local;
            // The bind matrix adds no scale of its own, so the parent's accumulated value passes
            // through to the children.
            scales[i] = *parentScale;
        } else {
            // Offsets are radians added after the blend, so the weight does not reduce them. A
            // joint on its bind matrix does not get them.
            if (anyOverride && overrideAt[i]) {
                t.rotation.x += overrideAt[i]->rotation.x;
                t.rotation.y += overrideAt[i]->rotation.y;
                t.rotation.z += overrideAt[i]->rotation.z;
            }
            Compose(&t, flags, JointOrientation(model, i), parentScale, &scales[i], &local);
        }
        if (anyMatrix && matrixAt[i]) {
            ZeMtx product;
            // Applied after the local transform and before chaining, so it acts in the parent's
            // space and the children inherit it. Unlike the rotation offsets it also reaches
            // joints on their bind matrix.
            ZeMtxMul(&product, &local, matrixAt[i]);
            local = product;
        }
        // Runs before Chain, so whatever the callback writes into the local matrix carries on to
        // the joints below the root.
        if (i == 0 && in.callback && have) {
            if (in.rootOnlyMatrix) {
                in.callback(&local, in.user, nullptr, nullptr, nullptr, weight);
            } else if (!b) {
                // Copies for the callback to look at: the builder does not read them back. The
                // rotation is in radians and includes the override.
                ZeVec3 translation = {local.m[3][0], local.m[3][1], local.m[3][2]};
                ZeVec3 rotation = t.rotation;
                in.callback(&local, in.user, &translation, nullptr, &rotation, 0.0f);
            } else {
                // The callback sees both clips' root translations as they were before blending.
                // The output vector starts at zero and is not used after the call.
                ZeVec3 output = {0.0f, 0.0f, 0.0f};
                in.callback(&local, in.user, &rootA, &rootB, &output, weight);
            }
        }
        Chain(model, i, flags, &local, out, scales);
    }
}

void Adjust(ZeJointTable* table, float x, float y) {
    // Needs a filled table, since creation leaves used at 0. Note the crossing: x turns about the
    // y axis and y about the x axis.
    if (table->used < 1) return;
    table->entries[0].rotation.y += x;
    table->entries[0].rotation.x += y;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------

void ZeJointTransformBlend(ZeJointTransform* a, const ZeJointTransform* b, float weight) {
    // The pointers step through each vector's three floats. The result replaces a, and weight 0
    // keeps a's translation and scale: 2 towards 6 with weight 0.25 gives 3.
    float* at = &a->translation.x;
    float* ar = &a->rotation.x;
    float* as = &a->scale.x;
    const float* bt = &b->translation.x;
    const float* br = &b->rotation.x;
    const float* bs = &b->scale.x;
    for (int k = 0; k < 3; ++k) {
        at[k] += (bt[k] - at[k]) * weight;
        as[k] += (bs[k] - as[k]) * weight;
        ar[k] = ShortWay(ar[k], br[k], weight);
    }
}

ZeJointTable* ZeJointTableCreate(int count, uint8_t** cursor, uint8_t* end) {
    if (count < 0 || !cursor) {
        ZE_ERROR("ZeJointTableCreate: bad entry count %d", count);
        return nullptr;
    }
    // Remembered so that a failure on the second carve gives back the header's space too.
    uint8_t* start = *cursor;
    auto* table = static_cast<ZeJointTable*>(ZeCarve(cursor, end, sizeof(ZeJointTable), 16));
    if (!table) return nullptr;
    auto* entries =
        static_cast<ZeJointTransform*>(ZeCarve(cursor, end, static_cast<int>(sizeof(ZeJointTransform)) * count, 16));
    if (!entries) {
        *cursor = start;
        return nullptr;
    }
    // The entries are not initialised; a used count of 0 keeps the evaluation and
    // ZeJointTableSetAll away from them until a fill.
    table->used = 0;
    table->count = count;
    table->entries = entries;
    return table;
}

void ZeJointTableInit(int count, uint8_t** cursor, uint8_t* end) {
    ZeAnimModuleInit();
    ZeJointTable* table = ZeJointTableCreate(count, cursor, end);
    if (!table) {
        // The earlier default table, if there was one, stays in place.
        ZE_ERROR("ZeJointTableInit: no room for %d joint entries", count);
        return;
    }
    s_defaultTable = table;
}

ZeJointTable* ZeJointTableDefault() { return s_defaultTable; }

void ZeJointTableSetAll(const ZeVec3* translation, const ZeVec3* rotation, const ZeVec3* scale, ZeJointTable* table) {
    if (!table) table = s_defaultTable;
    if (!table) return;
    // Reaches the entries in use, not the table's full capacity, so it changes nothing on a
    // freshly created table.
    for (int i = 0; i < table->used && i < table->count; ++i) {
        table->entries[i].translation = *translation;
        table->entries[i].rotation = *rotation;
        table->entries[i].scale = *scale;
    }
}

// Returns the last joint of the unbroken run of descendants that follows first. With first 2 and
// parents 2, 3 and 1 for joints 3, 4 and 5, the result is 4. The walk stops at the first outsider,
// so the joints of a part must be stored together. An invalid first gives -1.
int ZeHGobjPartEnd(const ZeHGobj* model, int first) {
    if (!model || first < 0 || first >= model->jointCount) return -1;
    bool inPart[256] = {};
    inPart[first] = true;
    int last = first;
    for (int i = first + 1; i < model->jointCount; ++i) {
        const int parent = ParentOf(model, i);
        if (parent == kRootParent || parent < first || !inPart[parent]) break;
        inPart[i] = true;
        last = i;
    }
    return last;
}

void ZeJointTableFromAnim(ZeJointTable* table, const ZeAnimPacked* anim, float time, int overwrite, float weight,
                          int firstJoint, const ZeHGobj* model) {
    if (!table) table = s_defaultTable;
    if (!table || !model) return;
    PoseSource source;
    SourceSetPacked(&source, anim, time);
    int joints = model->jointCount;
    if (joints > table->count) {
        ZE_ERROR("ZeJointTableFromAnim: model has %d joints, the table %d entries", joints, table->count);
        // The extra joints are left out here and come out as identities in ZeSkeletonEvaluate.
        joints = table->count;
    }
    int first = 0, last = joints - 1;
    // Joint 0 stands for the whole model, even if it has several roots; another value selects the
    // part that ZeHGobjPartEnd finds.
    if (firstJoint != 0) {
        first = firstJoint;
        last = ZeHGobjPartEnd(model, firstJoint);
        if (last >= joints) last = joints - 1;
    }
    // A last of -1, from an invalid first joint, makes the loop empty.
    for (int i = first; i >= 0 && i <= last; ++i) {
        // Joints beyond the clip keep the rest transform, so in blend mode they are drawn towards
        // rest by the weight.
        ZeJointTransform t = kRestTransform;
        uint8_t flags;
        if (i < source.joints) PackedTransform(anim, &source.context, i, &t, &flags);
        if (overwrite)
            table->entries[i] = t;
        else
            ZeJointTransformBlend(&table->entries[i], &t, weight);
    }
    // Covers all the joints even after a partial pass, so the entries outside the part must come
    // from an earlier full fill.
    table->used = joints;
}

void ZeJointTableFill(ZeJointTable* table, const ZeAnimPacked* anim, float time, float weight, int firstJoint,
                      const ZeHGobj* model) {
    // In overwrite mode the weight has no effect.
    ZeJointTableFromAnim(table, anim, time, 1, weight, firstJoint, model);
}

void ZeJointTableBlend(ZeJointTable* table, const ZeAnimPacked* anim, float time, float weight, int firstJoint,
                       const ZeHGobj* model) {
    // Mixes into what the table already holds, so a fill has to come first.
    ZeJointTableFromAnim(table, anim, time, 0, weight, firstJoint, model);
}

void ZeSkeletonEvaluate(ZeJointTable* table, const ZeHGobj* model, ZeMtx* out, const ZeAnimPacked* anim,
                        ZePoseRootCallback callback, ZeVec3* rootOut, void* user) {
    if (rootOut) *rootOut = {0.0f, 0.0f, 0.0f};
    if (!table) table = s_defaultTable;
    if (!model || !out) return;
    const int joints = model->jointCount;
    if (joints > s_maxJointCount) s_maxJointCount = joints;
    // The clip is not sampled here; it supplies the joint count and flags, while the transforms
    // come from the table. Without a clip the used count is the limit and the flags are 0.
    int covered = anim ? (anim->jointCount > 0 ? anim->jointCount : 0) : (table ? table->used : 0);
    ZeVec3 scales[256];
    scales[kRootParent] = {1.0f, 1.0f, 1.0f};
    for (int i = 0; i < joints; ++i) {
        if (i >= covered || !table || i >= table->used || i >= table->count) {
            ZeMtxIdentity(&out[i]);
            scales[i] = {1.0f, 1.0f, 1.0f};
            continue;
        }
        const uint8_t flags = anim && anim->jointFlags ? anim->jointFlags.get()[i] : 0;
        ZeMtx local;
        Compose(&table->entries[i], flags, JointOrientation(model, i), &scales[ParentOf(model, i)], &scales[i], &local);
        if (i == 0 && callback) {
            ZeVec3 translation = {local.m[3][0], local.m[3][1], local.m[3][2]};
            // The same translation is passed for both root arguments. The output argument is the
            // caller's rootOut, zeroed above, and may be null.
            callback(&local, user, &translation, &translation, rootOut, 0.0f);
        }
        Chain(model, i, flags, &local, out, scales);
    }
}

void ZeSkeletonFromAnim(const ZeHGobj* model, const ZeAnimPacked* anim, float time, float x, float y, ZeMtx* out,
                        ZePoseRootCallback callback, void* user) {
    if (!s_defaultTable) return;
    ZeJointTableFill(nullptr, anim, time, 0.0f, 0, model);
    // Has to sit between fill and evaluation: a fill would overwrite the adjustment, and after the
    // evaluation it would come too late.
    Adjust(s_defaultTable, x, y);
    ZeSkeletonEvaluate(nullptr, model, out, anim, callback, nullptr, user);
}

void ZeSkeletonFromAnims(const ZeHGobj* model, const ZeAnimPacked* anim, float time, const ZeAnimPacked* anim2,
                         float time2, float weight, float x, float y, ZeMtx* out, ZePoseRootCallback callback,
                         void* user) {
    if (!s_defaultTable) return;
    ZeJointTableFill(nullptr, anim, time, 0.0f, 0, model);
    ZeJointTableBlend(nullptr, anim2, time2, weight, 0, model);
    Adjust(s_defaultTable, x, y);
    // Flags and joint count come from the first clip alone, so joints that only the second clip
    // covers end as identities.
    ZeSkeletonEvaluate(nullptr, model, out, anim, callback, nullptr, user);
}

void ZeSkeletonFromAnimsBlend(const ZeHGobj* model, const ZeAnimPacked* anim, float time, float, float, ZeMtx* out,
                              ZePoseRootCallback callback, void* user, const ZeAnimPacked* anim2, float weight) {
    if (!s_defaultTable) return;
    ZeJointTableFill(nullptr, anim, time, 0.0f, 0, model);
    // Both clips are sampled at the same time value. The second is mixed only into the part
    // starting at s_partialJoint, and the two unnamed floats are ignored, so no adjustment takes
    // place.
    ZeJointTableBlend(nullptr, anim2, time, weight, s_partialJoint, model);
    ZeSkeletonEvaluate(nullptr, model, out, anim, callback, nullptr, user);
}

// Negative values become 0, which selects the whole model.
void ZeSkeletonSetPartialJoint(int joint) { s_partialJoint = joint < 0 ? 0 : joint; }
int ZeSkeletonPartialJoint() { return s_partialJoint; }

// ---------------------------------------------------------------------------------------------------

void PoseOneAnim(const ZeHGobj* model, const ZeAnimPacked* anim, float time, ZeMtx* out,
                 const ZePoseOverride* overrides, int overrideCount, ZePoseRootCallback callback, void* user) {
    // The source lives on the stack and the joint table is not involved, so this route works
    // without ZeJointTableInit. With a null second source the weight is not used for blending.
    PoseSource a;
    SourceSetPacked(&a, anim, time);
    PoseBuild(model, &a, nullptr, 0.0f, OverrideInputs(overrides, overrideCount, callback, user), out);
}

void PoseOneAnimMtx(const ZeHGobj* model, const ZeAnimPacked* anim, float time, ZeMtx* out, const int16_t* ids,
                    const ZeMtx* matrices, int count, ZePoseRootCallback callback, void* user) {
    // Matrix overrides replace the rotation offsets, and the callback then gets the root matrix
    // without the vectors.
    PoseSource a;
    SourceSetPacked(&a, anim, time);
    PoseBuild(model, &a, nullptr, 0.0f, MatrixInputs(ids, matrices, count, callback, user), out);
}

void PoseOneAnimOld(const ZeHGobj* model, const ZeAnim* anim, float time, ZeMtx* out, const ZePoseOverride* overrides,
                    int overrideCount) {
    // Keyed clips go through the same builder, but a joint without a channel set takes its bind
    // matrix.
    PoseSource a;
    SourceSetKeyed(&a, anim, time);
    PoseBuild(model, &a, nullptr, 0.0f, OverrideInputs(overrides, overrideCount), out);
}

void PoseOneAnimOldMtx(const ZeHGobj* model, const ZeAnim* anim, float time, ZeMtx* out, const int16_t* ids,
                       const ZeMtx* matrices, int count) {
    PoseSource a;
    SourceSetKeyed(&a, anim, time);
    PoseBuild(model, &a, nullptr, 0.0f, MatrixInputs(ids, matrices, count), out);
}

void PoseBlendAnims(const ZeHGobj* model, const ZeAnimPacked* anim, float time, const ZeAnimPacked* anim2, float time2,
                    float weight, ZeMtx* out, const ZePoseOverride* overrides, int overrideCount,
                    ZePoseRootCallback callback, void* user) {
    // Each clip has its own time context, so the two may stand at different times; weight 0
    // favours the first and 1 the second.
    PoseSource a, b;
    SourceSetPacked(&a, anim, time);
    SourceSetPacked(&b, anim2, time2);
    PoseBuild(model, &a, &b, weight, OverrideInputs(overrides, overrideCount, callback, user), out);
}

void PoseBlendAnimsMtx(const ZeHGobj* model, const ZeAnimPacked* anim, float time, const ZeAnimPacked* anim2,
                       float time2, float weight, ZeMtx* out, const int16_t* ids, const ZeMtx* matrices, int count,
                       ZePoseRootCallback callback, void* user) {
    PoseSource a, b;
    SourceSetPacked(&a, anim, time);
    SourceSetPacked(&b, anim2, time2);
    PoseBuild(model, &a, &b, weight, MatrixInputs(ids, matrices, count, callback, user), out);
}

void PoseBlendAnimsOld(const ZeHGobj* model, const ZeAnim* anim, float time, const ZeAnim* anim2, float time2,
                       float weight, ZeMtx* out, const ZePoseOverride* overrides, int overrideCount) {
    PoseSource a, b;
    SourceSetKeyed(&a, anim, time);
    SourceSetKeyed(&b, anim2, time2);
    PoseBuild(model, &a, &b, weight, OverrideInputs(overrides, overrideCount), out);
}

void PoseBind(const ZeHGobj* model, ZeMtx* out) {
    if (!model || !out) return;
    // Never read or written: with flags 0, Chain does not touch the scales, but its signature asks
    // for them.
    ZeVec3 scales[256];
    for (int i = 0; i < model->jointCount; ++i) Chain(model, i, 0, &model->joints.get()[i].local, out, scales);
}

int ZePoseMaxJointCount() { return s_maxJointCount; }

// ---------------------------------------------------------------------------------------------------
// Blend-shape weights.

namespace {

// One clip with its time and its share in the sum; a null clip contributes nothing.
struct ShapeSource {
    const ZeAnim* clip;
    ZeAnimTimeContext context;
    float weight;
};

// The clip's first-node channel set for a shape id; null when the clip has none for it.
const ZeAnimChannelSet* ShapeSet(const ZeAnim* clip, int id) {
    if (!clip || clip->nodeCount < 1 || !clip->nodes) return nullptr;
    const ZeAnimNode* node = clip->nodes.get()[0].get();
    // Only the upper bound is tested, so the caller has to drop negative ids first.
    if (!node || !node->sets || id >= node->setCount) return nullptr;
    return node->sets.get()[id].get();
}

// Returns one value per shape: the arena offset of its weight record, or 0 where the id is
// negative or the record could not be allocated. The whole result is null when there is nothing to
// do, the first clip is missing or the array allocation fails.
uint32_t* BlendShapeWeights(int count, const int16_t* ids, const ShapeSource* sources, int sourceCount) {
    if (count < 1 || !sources[0].clip) return nullptr;
    uint32_t* values = ZeRndrBlendWeightsAlloc(count);
    if (!values) return nullptr;
    for (int i = 0; i < count; ++i) {
        values[i] = 0;
        // A null id list is one entry, shape 0.
        if (!ids && i > 0) continue;
        const int id = ids ? ids[i] : 0;
        if (id < 0) continue;
        int channels = 0;
        for (int s = 0; s < sourceCount; ++s)
            if (const ZeAnimChannelSet* set = ShapeSet(sources[s].clip, id))
                channels = std::max<int>(channels, set->count);
        // Sized for the larger of the sources' sets: with 10 and 12 channels the record holds 12,
        // and the shorter set adds nothing to the last two.
        auto* record = static_cast<ZeBlendWeights*>(ZeRndrBlendDeformerAlloc(channels));
        if (!record) continue;
        record->count = uint32_t(channels);
        // The floats follow directly after the record's header. The loop below adds to them, so it
        // counts on their starting at zero.
        float* weights = reinterpret_cast<float*>(record + 1);
        for (int s = 0; s < sourceCount; ++s) {
            const ZeAnimChannelSet* set = ShapeSet(sources[s].clip, id);
            for (int c = 0; set && c < set->count; ++c)
                weights[c] += sources[s].weight * KeyedChannel(set, &sources[s].context, c, 0.0f);
        }
        values[i] = ZeArenaOffsetOf(record);
    }
    return values;
}

}  // namespace

uint32_t* PoseBlendShapeWeights(int count, const int16_t* ids, const ZeAnim* clip, float time) {
    ShapeSource source = {clip, {}, 1.0f};
    ZeAnimTimeContextSet(&source.context, time);
    return BlendShapeWeights(count, ids, &source, 1);
}

uint32_t* PoseBlendShapeWeights2(int count, const int16_t* ids, const ZeAnim* clip, float time, const ZeAnim* clip2,
                                 float time2, float weight) {
    // The shares add up to 1. With weight 0.25, a channel at 0.8 in the first clip alone comes out
    // as 0.6.
    ShapeSource sources[2] = {{clip, {}, 1.0f - weight}, {clip2, {}, weight}};
    ZeAnimTimeContextSet(&sources[0].context, time);
    ZeAnimTimeContextSet(&sources[1].context, time2);
    return BlendShapeWeights(count, ids, sources, 2);
}
