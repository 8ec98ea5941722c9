// Poses, the skeleton and the joint-transform table.
//
// A pose is one joint matrix (ZeMtx) per joint of a model, in model space: each joint's local matrix
// times its parent's pose matrix (parents come before their children). The builders evaluate one clip,
// or two blended, at a time for every joint; both clip forms go through one per-joint evaluator:
//
//   channels (packed record or keyed channel set) -> ZeJointTransform -> overrides -> local matrix
//
// and the local matrix is composed exactly as ZeSkeletonEvaluate composes a table entry, so a packed
// pose and the skeleton built from the same clip agree, and a keyed clip poses like a packed one with
// the same values.
//
// Composing a transform (translation t, rotation r in radians, scale s) with the joint's flags byte:
//   R = Rx(r.x) x Ry(r.y) x Rz(r.z) from binary angles (r x 10430.378, 65,536 per turn);
//   flags bit 5: R = R x the joint's orientation (the model's second per-joint table, rotation part);
//   M = S(s) x R; the joint's accumulated scale = s x the parent's accumulated scale;
//   flags bit 4: M = S(1 / parent's accumulated scale) x M, and the accumulated scale is multiplied by it;
//   the change of handedness: translation (t.x, t.y, -t.z), and the elements mixing z with x or y negated.
// A root joint with flags bit 6 hands (1, 1, 1) to its children as its accumulated scale.
//
// Packed joints take the record's joint flags: translation always, rotation with bit 0, scale with
// bit 3. Keyed joints evaluate translation and rotation (the first path); when the channel set's first
// byte has bit 1, 3 or 4, or the joint's flags byte has bit 3, the second path adds the scale channels,
// the parent-scale division (set byte bit 4 or joint flags bit 4) and the joint's orientation.
//
// Threads: the builders use the stack for their scratch; the default table, the partial-blend joint and
// the joint-count statistic are the main thread's.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct ZeHGobj;
struct ZeAnim;
struct ZeAnimPacked;

// A joint's transform in the table's (right-handed) frame: rotations in radians.
struct ZeJointTransform {
    ZeVec3 translation;
    ZeVec3 rotation;
    ZeVec3 scale;
};

// The joint-transform table. used: the entries that hold a transform (a fill sets it to the model's
// joint count, capped at count).
struct ZeJointTable {
    int used;
    int count;
    ZeJointTransform* entries;
};

// An override: the joint id (mapped through the model's joint-id table), then rotations in radians
// added to the joint's own.
struct ZePoseOverride {
    uint8_t jointId;
    uint8_t unused1[3];
    ZeVec3 rotation;
};
static_assert(sizeof(ZePoseOverride) == 16, "an override record is 16 bytes");

// The root callback: (root local matrix, user data, a, b, c, weight). PoseOneAnim passes (root
// translation, null, root rotation, 0); the blends (first clip's root translation, second's, the
// output vector, weight); ZeSkeletonEvaluate (translation, translation, the root vector out, 0). The
// translations are in the engine's frame (the root matrix's translation before any change by the
// callback); the rotation in the table's radians.
typedef void (*ZePoseRootCallback)(ZeMtx* root, void* user, const ZeVec3* a, const ZeVec3* b, ZeVec3* c, float weight);

// ---------------------------------------------------------------------------------------------------
// The joint-transform table.

// Runs the animation module's initialisation, carves a table of count entries from *cursor (up to end)
// and makes it the default. A failed carve is reported and leaves the default as it was.
void ZeJointTableInit(int count, uint8_t** cursor, uint8_t* end);
// Carves a table the same way, without the initialisation and without making it the default. Null when
// the carve fails.
ZeJointTable* ZeJointTableCreate(int count, uint8_t** cursor, uint8_t* end);
ZeJointTable* ZeJointTableDefault();
// Every entry below the used count takes the three vectors.
void ZeJointTableSetAll(const ZeVec3* translation, const ZeVec3* rotation, const ZeVec3* scale, ZeJointTable* table);
// Writes the clip's transforms at the time into the table (null: the default): with overwrite the
// fill, else the blend fill with the weight (translation and scale linear, each rotation the short way
// round). First joint 0 visits every joint of the model, else the first joint's part (ZeHGobjPartEnd).
// Joints beyond the clip's take translation 0, rotation 0, scale 1. A model with more joints than the
// table has entries is reported and only what fits is written. The used count becomes the model's
// joint count (capped at the entry count).
void ZeJointTableFromAnim(ZeJointTable* table, const ZeAnimPacked* anim, float time, int overwrite, float weight,
                          int firstJoint, const ZeHGobj* model);
void ZeJointTableFill(ZeJointTable* table, const ZeAnimPacked* anim, float time, float weight, int firstJoint,
                      const ZeHGobj* model);
void ZeJointTableBlend(ZeJointTable* table, const ZeAnimPacked* anim, float time, float weight, int firstJoint,
                       const ZeHGobj* model);

// ---------------------------------------------------------------------------------------------------
// The skeleton from the table.

// Builds the pose from the table (null: the default). Joints at or beyond the clip's joint count (the
// table's used count without a clip) get the identity. rootOut, when given, is first set to (0, 0, 0).
void ZeSkeletonEvaluate(ZeJointTable* table, const ZeHGobj* model, ZeMtx* out, const ZeAnimPacked* anim,
                        ZePoseRootCallback callback, ZeVec3* rootOut, void* user);
// The fill of the default table, the adjustment (yaw x and pitch y in radians added to the root
// entry), then ZeSkeletonEvaluate.
void ZeSkeletonFromAnim(const ZeHGobj* model, const ZeAnimPacked* anim, float time, float x, float y, ZeMtx* out,
                        ZePoseRootCallback callback, void* user);
// The fill from the first clip, the blend fill from the second at its own time, the adjustment, then
// ZeSkeletonEvaluate.
void ZeSkeletonFromAnims(const ZeHGobj* model, const ZeAnimPacked* anim, float time, const ZeAnimPacked* anim2,
                         float time2, float weight, float x, float y, ZeMtx* out, ZePoseRootCallback callback,
                         void* user);
// The fill from the first clip, the blend fill from the second at the same time from the partial-blend
// joint (0: the whole skeleton), then ZeSkeletonEvaluate. The two unnamed arguments are not read.
void ZeSkeletonFromAnimsBlend(const ZeHGobj* model, const ZeAnimPacked* anim, float time, float, float, ZeMtx* out,
                              ZePoseRootCallback callback, void* user, const ZeAnimPacked* anim2, float weight);
// The joint the partial blends start from (0 at start: the whole skeleton).
void ZeSkeletonSetPartialJoint(int joint);
int ZeSkeletonPartialJoint();

// The last joint of the part that begins at first: the end of the run of joints after first that
// descend from it. first itself when nothing follows it in its subtree, -1 when first is not a joint.
int ZeHGobjPartEnd(const ZeHGobj* model, int first);

// ---------------------------------------------------------------------------------------------------
// The pose builders. Every builder writes model->jointCount matrices to out.

// One packed clip; overrides may be null.
void PoseOneAnim(const ZeHGobj* model, const ZeAnimPacked* anim, float time, ZeMtx* out,
                 const ZePoseOverride* overrides, int overrideCount, ZePoseRootCallback callback, void* user);
// One packed clip; each listed joint id's local matrix is multiplied by its matrix (local x override).
void PoseOneAnimMtx(const ZeHGobj* model, const ZeAnimPacked* anim, float time, ZeMtx* out, const int16_t* ids,
                    const ZeMtx* matrices, int count, ZePoseRootCallback callback, void* user);
// One keyed clip (its first node's set per joint; a joint without a set takes its bind-pose matrix).
void PoseOneAnimOld(const ZeHGobj* model, const ZeAnim* anim, float time, ZeMtx* out, const ZePoseOverride* overrides,
                    int overrideCount);
void PoseOneAnimOldMtx(const ZeHGobj* model, const ZeAnim* anim, float time, ZeMtx* out, const int16_t* ids,
                       const ZeMtx* matrices, int count);
// Two packed clips blended with the weight (0: the first); a joint not covered by both is the identity.
void PoseBlendAnims(const ZeHGobj* model, const ZeAnimPacked* anim, float time, const ZeAnimPacked* anim2, float time2,
                    float weight, ZeMtx* out, const ZePoseOverride* overrides, int overrideCount,
                    ZePoseRootCallback callback, void* user);
void PoseBlendAnimsMtx(const ZeHGobj* model, const ZeAnimPacked* anim, float time, const ZeAnimPacked* anim2,
                       float time2, float weight, ZeMtx* out, const int16_t* ids, const ZeMtx* matrices, int count,
                       ZePoseRootCallback callback, void* user);
void PoseBlendAnimsOld(const ZeHGobj* model, const ZeAnim* anim, float time, const ZeAnim* anim2, float time2,
                       float weight, ZeMtx* out, const ZePoseOverride* overrides, int overrideCount);
// Blend-shape weights of a model's layers from a keyed ".bsa" clip at a time: for each of count shape ids
// (null: one entry, id 0) the arena offset of a deformer record (ZeRndrBlendDeformerAlloc) whose weights
// are the values of the clip's first-node channel set for that id (an animated channel's curve value,
// else its constant). A negative id leaves its entry 0; an id with no set gets an empty record. -> the
// count entries from the frame's blend-value store (ZeRndrHGobj's layer values), or null for a null
// clip, a count below 1 or a full store.
uint32_t* PoseBlendShapeWeights(int count, const int16_t* ids, const ZeAnim* clip, float time);
// As above from two clips: each weight is value(first) x (1 - weight) + value(second) x weight, a
// channel that a clip lacks counting 0.0.
uint32_t* PoseBlendShapeWeights2(int count, const int16_t* ids, const ZeAnim* clip, float time, const ZeAnim* clip2,
                                 float time2, float weight);
// The bind pose: each joint's own local matrix chained to its parent.
void PoseBind(const ZeHGobj* model, ZeMtx* out);

// The largest joint count of any model posed so far.
int ZePoseMaxJointCount();

// Blends b into a with the weight: translation and scale linear, rotations the short way round.
void ZeJointTransformBlend(ZeJointTransform* a, const ZeJointTransform* b, float weight);
