// Animation curves and clips: the module state, making and releasing clips, and curve evaluation.
#include "engine/scene/zeanim.h"

#include <cmath>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"

namespace {

float s_step = 1.0f / 60.0f;
float s_frameValue;

// The frame a time lies in, counted from 0 and kept inside the int range (0 below frame 1).
int FrameIndex(float time) {
    if (!(time >= 1.0f)) return 0;
    if (time >= 1.0e9f) return 1000000000;
    return static_cast<int>(time) - 1;
}

// Keys at or before the context's frame within one 32-frame mask.
int KeysAtOrBefore(const uint8_t* maskBytes, const ZeAnimTimeContext* context) {
    const uint8_t* bits = ZeAnimBitCounts();
    int keys = bits[maskBytes[context->byteIndex] & context->byteMask];
    for (int i = 0; i < context->byteIndex; ++i) keys += bits[maskBytes[i]];
    return keys;
}

// The cubic Hermite value at u between (y0, m0) and (y1, m1), slopes already scaled by the span.
float Hermite(float u, float y0, float y1, float m0, float m1) {
    const float dy = y0 - y1;
    return y0 + u * (m0 + u * (u * (2.0f * dy + m0 + m1) - 3.0f * dy - 2.0f * m0 - m1));
}

template <class T>
T Load(const uint8_t* at) {
    T value;
    memcpy(&value, at, sizeof value);
    return value;
}

// The packed Hermite types (2, 5 and 6): value scale, slope scale, value offset, frame scale and the
// fields of a key, read from the key data.
struct ShortKeys {
    float slopeScale, valueScale, valueOffset, frameScale;
    const uint8_t* first;  // key 0
    int stride;
    int frameAt;  // byte offset of the frame in a key
    bool wideFrame;
};

ShortKeys ShortKeysOf(const uint8_t* data, int keyType) {
    ShortKeys k{};
    k.slopeScale = Load<float>(data);
    k.valueScale = Load<float>(data + 4);
    k.frameScale = 1.0f;
    switch (keyType) {
        case ZEANIMKEYTYPE_SHORT:
            k.first = data + 8;
            k.stride = 4;
            k.frameAt = 3;
            break;
        case ZEANIMKEYTYPE_SHORT_OFFSET:
            k.valueOffset = Load<float>(data + 8);
            k.first = data + 12 + 6;
            k.stride = 6;
            k.frameAt = 4;
            k.wideFrame = true;
            break;
        default:  // ZEANIMKEYTYPE_SCALED
            k.valueOffset = Load<float>(data + 8);
            k.frameScale = Load<float>(data + 12);
            k.first = data + 16;
            k.stride = 4;
            k.frameAt = 3;
            break;
    }
    return k;
}

float ShortValue(const ShortKeys& k, int index) {
    return float(Load<int16_t>(k.first + k.stride * index)) * k.valueScale + k.valueOffset;
}
float ShortFrame(const ShortKeys& k, int index) {
    const uint8_t* key = k.first + k.stride * index;
    const float frame = k.wideFrame ? float(Load<uint16_t>(key + k.frameAt)) : float(key[k.frameAt]);
    return frame * k.frameScale;
}
float ShortSlope(const ShortKeys& k, int index) { return float(int8_t(k.first[k.stride * index + 2])) * k.slopeScale; }

// The Hermite types 2, 5 and 6 between keys prev and prev + 1 (frames stored from 0).
float ShortHermite(const uint8_t* data, int keyType, int prev, float time) {
    const ShortKeys k = ShortKeysOf(data, keyType);
    const float f0 = ShortFrame(k, prev);
    float f1 = ShortFrame(k, prev + 1);
    // Equal frames would divide by zero: type 2 holds the first key, the others take a one-frame span.
    if (f1 == f0 && keyType != ZEANIMKEYTYPE_SHORT) f1 = f0 + 1.0f;
    const float d = f1 - f0;
    const float u = d == 0.0f ? 0.0f : (time - 1.0f - f0) / d;
    return Hermite(u, ShortValue(k, prev), ShortValue(k, prev + 1), ShortSlope(k, prev) * d,
                   ShortSlope(k, prev + 1) * d);
}

float KeyValue(const uint8_t* data, int keyType, int index) {
    switch (keyType) {
        case ZEANIMKEYTYPE_FLOAT: return Load<float>(data + 16 * index + 8);
        case ZEANIMKEYTYPE_STEPPED: return Load<float>(data + 8 * index);
        default: return ShortValue(ShortKeysOf(data, keyType), index);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The module.

namespace {
// Built by the compiler: a lookup on the curve path needs no first-use guard.
struct BitCountTable {
    uint8_t counts[256];
};
constexpr BitCountTable MakeBitCounts() {
    BitCountTable table{};
    for (int b = 0; b < 256; ++b) table.counts[b] = static_cast<uint8_t>((b & 1) + (b >> 1 ? table.counts[b >> 1] : 0));
    return table;
}
constexpr BitCountTable kBitCounts = MakeBitCounts();
}  // namespace

const uint8_t* ZeAnimBitCounts() { return kBitCounts.counts; }

void ZeAnimModuleInit() { ZeAnimBitCounts(); }

void ZeAnimModuleReset(int value) { s_frameValue = float(value); }

int ZeAnimGetFrameInt() { return static_cast<int>(s_frameValue); }

void ZeAnimSetStep(float step) { s_step = step; }
float ZeAnimGetStep() { return s_step; }

void ZeAnimObsolete() { ZE_ERROR("Obsolete - do not use!!!"); }

void ZeAnimTimeContextSet(ZeAnimTimeContext* context, float time) {
    const int k = FrameIndex(time);
    context->time = time;
    context->boolTime = time;
    context->block = k >> 5;
    context->byteIndex = (k & 31) >> 3;
    context->byteMask = static_cast<uint8_t>((2u << (k & 7)) - 1u);
}

// ---------------------------------------------------------------------------------------------------
// Making and releasing.

ZeAnimNode* ZeAnimNodeCreate(int count) {
    if (count < 1) ZE_ERROR("ZeAnimNodeCreate - count %d is below 1", count);
    if (count < 0) count = 0;
    auto* node = static_cast<ZeAnimNode*>(ZE_ALLOC(int(sizeof(ZeAnimNode))));
    auto* sets = static_cast<ZePtr32<ZeAnimChannelSet>*>(ZE_ALLOC(4 * (count ? count : 1)));
    if (!node || !sets) {
        ZE_FREE(node);
        ZE_FREE(sets);
        return nullptr;
    }
    memset(node, 0, sizeof *node);
    memset(static_cast<void*>(sets), 0, 4 * size_t(count));
    node->setCount = count;
    node->sets = sets;
    return node;
}

ZeAnimCurve* ZeAnimCurveCreate(int count) {
    if (count < 1) ZE_ERROR("ZeAnimCurveCreate - count %d is below 1", count);
    if (count < 0) count = 0;
    const int bytes = int(sizeof(ZeAnimCurve)) + int(sizeof(ZeAnimKey)) * count;
    auto* curve = static_cast<ZeAnimCurve*>(ZE_ALLOC(bytes));
    if (!curve) return nullptr;
    memset(static_cast<void*>(curve), 0, bytes);
    curve->keys = reinterpret_cast<ZeAnimKey*>(curve + 1);
    curve->count = count;
    return curve;
}

void ZeAnimCurveFree(ZeAnimCurve* curve) {
    if (curve) ZE_FREE(curve);
}

ZeAnimChannelSet* ZeAnimChannelsCreate(int count) {
    if (count < 1 || count > 255) ZE_ERROR("ZeAnimChannelsCreate - count %d is outside 1 to 255", count);
    count = count < 0 ? 0 : count > 255 ? 255 : count;
    const int bytes = int(sizeof(ZeAnimChannelSet)) + 8 * count;
    auto* set = static_cast<ZeAnimChannelSet*>(ZE_ALLOC(bytes));
    if (!set) return nullptr;
    memset(static_cast<void*>(set), 0, bytes);
    set->values = reinterpret_cast<float*>(set + 1);
    set->curves = reinterpret_cast<ZePtr32<ZeAnimCurve>*>(reinterpret_cast<uint8_t*>(set + 1) + 4 * count);
    set->count = static_cast<uint8_t>(count);
    return set;
}

ZeAnim* ZeAnimSetCreate(int count) {
    if (count < 1) ZE_ERROR("ZeAnimSetCreate - count %d is below 1", count);
    if (count < 0) count = 0;
    const int bytes = int(sizeof(ZeAnim)) + 4 * count;
    auto* clip = static_cast<ZeAnim*>(ZE_ALLOC(bytes));
    if (!clip) return nullptr;
    memset(static_cast<void*>(clip), 0, bytes);
    clip->nodeCount = count;
    clip->nodes = reinterpret_cast<ZePtr32<ZeAnimNode>*>(clip + 1);
    return clip;
}

void ZeAnimNodeDestroy(ZeAnimNode* node) {
    if (!node) return;
    const bool ownCurves = !node->curves;
    for (int i = 0; node->sets && i < node->setCount; ++i) {
        ZeAnimChannelSet* set = node->sets.get()[i].get();
        if (!set) continue;
        if (ownCurves)
            for (int c = 0; c < set->count; ++c) ZeAnimCurveFree(set->curves.get()[c].get());
        ZE_FREE(set);
    }
    if (node->curves) ZE_FREE(node->curves.get());
    if (node->keys) ZE_FREE(node->keys.get());
    if (node->sets) ZE_FREE(node->sets.get());
    ZE_FREE(node);
}

void ZeAnimFree(ZeAnim* clip) {
    if (!clip) return;
    for (int i = 0; i < clip->nodeCount; ++i) ZeAnimNodeDestroy(clip->nodes.get()[i].get());
    if (clip->name) ZE_FREE(clip->name.get());
    ZE_FREE(clip);
}

// ---------------------------------------------------------------------------------------------------
// Evaluation.

void ZeAnimCurveScaleTime(ZeAnimCurve* curve, float scale, float offset) {
    if (!curve) return;
    if (scale == 0.0f) {
        ZE_ERROR("ZeAnimCurveScaleTime - a scale of 0 would put every key at one time");
        return;
    }
    ZeAnimKey* keys = curve->keys.get();
    for (int i = 0; keys && i < curve->count; ++i) {
        keys[i].time = offset + scale * keys[i].time;
        keys[i].invDuration /= scale;
        keys[i].slope /= scale;
    }
}

float ZeAnimCurveCalcVal(const ZeAnimCurve* curve, const ZeAnimTimeContext* context) {
    const int count = curve->count;
    const ZeAnimKey* keys = curve->keys.get();
    if (count <= 0 || !keys) return 0.0f;
    const float time = context->time;
    // The mask counts the keys of the first 32 frames; the key times settle the count where the mask
    // cannot tell (past frame 32, between frames, or after the keys were scaled in time).
    int n = KeysAtOrBefore(curve->mask, context);
    if (n > count) n = count;
    while (n < count && keys[n].time <= time) ++n;
    while (n > 0 && keys[n - 1].time > time) --n;
    if (n == 0) return keys[0].value;
    const ZeAnimKey& prev = keys[n - 1];
    if (n >= count) return prev.value;
    const ZeAnimKey& next = keys[n];
    if (curve->flags & ZE_ANIMCURVE_STEPPED) {
        if ((curve->flags & ZE_ANIMCURVE_NEAREST) && next.time - time < time - prev.time) return next.value;
        return prev.value;
    }
    const float u = (time - prev.time) * prev.invDuration;
    const float d = next.time - prev.time;
    return Hermite(u, prev.value, next.value, d * prev.slope, d * next.slope);
}

float ZeAnimCurve2CalcVal(const ZeAnimPackedCurve* curve, const ZeAnimTimeContext* context, int keyType) {
    if (keyType == ZEANIMKEYTYPE_NONE) {
        ZE_ERROR("ZeAnimCurve2CalcVal: should have already evaluated ZEANIMKEYTYPE_NONE");
        return 0.0f;
    }
    if (keyType < 0 || keyType >= ZEANIMKEYTYPE_COUNT) return 0.0f;
    const uint32_t blocks = curve->blockCount;
    if (blocks == 0) return 0.0f;
    const uint32_t* masks = curve->masks.get();
    const bool beyond = uint32_t(context->block) >= blocks;
    if (keyType == ZEANIMKEYTYPE_BOOLEAN) {
        // Past the last block the last frame's value holds.
        if (beyond) return float(masks[blocks - 1] & 0x80000000u);
        const int k = FrameIndex(context->boolTime) & 31;
        return float(masks[context->block] & (1u << k));
    }
    const uint16_t* bases = curve->bases.get();
    const uint8_t* bits = ZeAnimBitCounts();
    const uint32_t lastMask = masks[blocks - 1];
    const int total = bases[blocks - 1] + bits[lastMask & 0xFF] + bits[(lastMask >> 8) & 0xFF] +
                      bits[(lastMask >> 16) & 0xFF] + bits[lastMask >> 24];
    if (total == 0) return 0.0f;
    int n = total;
    if (!beyond) {
        uint8_t maskBytes[4];
        memcpy(maskBytes, &masks[context->block], 4);
        n = bases[context->block] + KeysAtOrBefore(maskBytes, context);
    }
    const uint8_t* data = curve->keys.get();
    if (n == 0) return KeyValue(data, keyType, 0);
    const int prev = n - 1;
    if (n >= total || keyType == ZEANIMKEYTYPE_STEPPED) return KeyValue(data, keyType, prev);
    if (keyType == ZEANIMKEYTYPE_FLOAT) {
        const uint8_t* k0 = data + 16 * prev;
        const float t0 = Load<float>(k0), i0 = Load<float>(k0 + 4), y0 = Load<float>(k0 + 8), s0 = Load<float>(k0 + 12);
        const float t1 = Load<float>(k0 + 16), y1 = Load<float>(k0 + 24), s1 = Load<float>(k0 + 28);
        const float d = t1 - t0;
        return Hermite((context->time - t0) * i0, y0, y1, d * s0, d * s1);
    }
    return ShortHermite(data, keyType, prev, context->time);
}

float ZeAnimPackedSlotValue(const ZeAnimPacked* record, int slot) {
    float value;
    memcpy(&value, &record->slots.get()[slot], 4);
    return value;
}

const ZeAnimPackedCurve* ZeAnimPackedSlotCurve(const ZeAnimPacked* record, int slot) {
    return ZePtr32<ZeAnimPackedCurve>::FromOffset(record->slots.get()[slot]).get();
}

int ZeAnimNodeEvaluate(const ZeAnim* clip, float time, float* out) {
    if (!clip) return 0;
    ZeAnimTimeContext context;
    ZeAnimTimeContextSet(&context, time);
    int written = 0;
    for (int n = 0; n < clip->nodeCount; ++n) {
        const ZeAnimNode* node = clip->nodes.get()[n].get();
        if (!node) continue;
        for (int s = 0; s < node->setCount; ++s) {
            const ZeAnimChannelSet* set = node->sets.get()[s].get();
            if (!set) continue;
            for (int c = 0; c < set->count; ++c) {
                const float value = set->values.get()[c];
                if (value != ZE_ANIM_ANIMATED) {
                    out[written++] = value;
                    continue;
                }
                // A set of constants only may have no curve table.
                const ZeAnimCurve* curve = set->curves ? set->curves.get()[c].get() : nullptr;
                out[written++] = curve ? ZeAnimCurveCalcVal(curve, &context) : 0.0f;
            }
        }
    }
    return written;
}

// Rx x Ry x Rz from the float angles themselves (the editors' values keep their precision), laid out as
// ZeMtxFromAngles lays out the same turn.
void ZeAnimChannelsToMatrix(const float* values, ZeMtx* out) {
    const float cx = std::cos(values[3]), sx = std::sin(values[3]);
    const float cy = std::cos(values[4]), sy = std::sin(values[4]);
    const float cz = std::cos(values[5]), sz = std::sin(values[5]);
    const float m[4][4] = {
        {cy * cz, cy * sz, -sy, 0.0f},
        {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy, 0.0f},
        {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy, 0.0f},
        {values[0], values[1], values[2], 1.0f},
    };
    memcpy(out->m, m, sizeof m);
}
