// Animation curves and clips: the module state, making and releasing clips, and curve evaluation.
#include "engine/scene/zeanim.h"

#include <emmintrin.h>

#include <bit>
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

// The number of set bits of a word (the compiler's builtin is a library call on the baseline target).
int BitsSet(uint32_t word) {
    word = word - ((word >> 1) & 0x55555555u);
    word = (word & 0x33333333u) + ((word >> 2) & 0x33333333u);
    word = (word + (word >> 4)) & 0x0F0F0F0Fu;
    return int((word * 0x01010101u) >> 24);
}

template <class T>
T Load(const uint8_t* at) {
    T value;
    memcpy(&value, at, sizeof value);
    return value;
}

// Keys at or before the context's frame within one 32-frame mask (bytes lowest first).
int KeysAtOrBefore(const uint8_t* maskBytes, const ZeAnimTimeContext* context) {
    return BitsSet(Load<uint32_t>(maskBytes) & context->frameBits);
}

// The cubic Hermite value at u between (y0, m0) and (y1, m1), slopes already scaled by the span.
float Hermite(float u, float y0, float y1, float m0, float m1) {
    const float dy = y0 - y1;
    return y0 + u * (m0 + u * (u * (2.0f * dy + m0 + m1) - 3.0f * dy - 2.0f * m0 - m1));
}

// The packed Hermite types (2, 5 and 6): value scale, slope scale, value offset, frame scale and the
// fields of a key, read from the key data. The layout is a template argument so that each type's
// evaluation is compiled with its strides and offsets as constants.
struct ShortKeys {
    float slopeScale, valueScale, valueOffset, frameScale;
    const uint8_t* first;  // key 0
};

template <int kType>
struct ShortLayout {
    static constexpr int kHeader = kType == ZEANIMKEYTYPE_SHORT ? 8 : kType == ZEANIMKEYTYPE_SHORT_OFFSET ? 12 + 6 : 16;
    static constexpr int kStride = kType == ZEANIMKEYTYPE_SHORT_OFFSET ? 6 : 4;
    static constexpr int kFrameAt = kType == ZEANIMKEYTYPE_SHORT_OFFSET ? 4 : 3;
    static constexpr bool kWideFrame = kType == ZEANIMKEYTYPE_SHORT_OFFSET;
};

template <int kType>
ShortKeys ShortKeysOf(const uint8_t* data) {
    ShortKeys k{};
    k.slopeScale = Load<float>(data);
    k.valueScale = Load<float>(data + 4);
    k.frameScale = 1.0f;
    if constexpr (kType != ZEANIMKEYTYPE_SHORT) k.valueOffset = Load<float>(data + 8);
    if constexpr (kType == ZEANIMKEYTYPE_SCALED) k.frameScale = Load<float>(data + 12);
    k.first = data + ShortLayout<kType>::kHeader;
    return k;
}

template <int kType>
float ShortValue(const ShortKeys& k, int index) {
    return float(Load<int16_t>(k.first + ShortLayout<kType>::kStride * index)) * k.valueScale + k.valueOffset;
}
template <int kType>
float ShortFrame(const ShortKeys& k, int index) {
    using L = ShortLayout<kType>;
    const uint8_t* key = k.first + L::kStride * index;
    const float frame = L::kWideFrame ? float(Load<uint16_t>(key + L::kFrameAt)) : float(key[L::kFrameAt]);
    return frame * k.frameScale;
}
template <int kType>
float ShortSlope(const ShortKeys& k, int index) {
    return float(int8_t(k.first[ShortLayout<kType>::kStride * index + 2])) * k.slopeScale;
}

// The Hermite types 2, 5 and 6 between keys prev and prev + 1 (frames stored from 0).
template <int kType>
float ShortHermite(const uint8_t* data, int prev, float time) {
    const ShortKeys k = ShortKeysOf<kType>(data);
    const float f0 = ShortFrame<kType>(k, prev);
    float f1 = ShortFrame<kType>(k, prev + 1);
    // Equal frames would divide by zero: type 2 holds the first key, the others take a one-frame span.
    if (f1 == f0 && kType != ZEANIMKEYTYPE_SHORT) f1 = f0 + 1.0f;
    const float d = f1 - f0;
    const float u = d == 0.0f ? 0.0f : (time - 1.0f - f0) / d;
    return Hermite(u, ShortValue<kType>(k, prev), ShortValue<kType>(k, prev + 1), ShortSlope<kType>(k, prev) * d,
                   ShortSlope<kType>(k, prev + 1) * d);
}

// Type 1 between keys prev and prev + 1.
float FloatHermite(const uint8_t* data, int prev, float time) {
    const uint8_t* k0 = data + 16 * prev;
    const float t0 = Load<float>(k0), i0 = Load<float>(k0 + 4), y0 = Load<float>(k0 + 8), s0 = Load<float>(k0 + 12);
    const float t1 = Load<float>(k0 + 16), y1 = Load<float>(k0 + 24), s1 = Load<float>(k0 + 28);
    const float d = t1 - t0;
    return Hermite((time - t0) * i0, y0, y1, d * s0, d * s1);
}

// A keyed packed type's (1, 2, 3, 5 or 6) key value.
float KeyValue(const uint8_t* data, int keyType, int index) {
    switch (keyType) {
        case ZEANIMKEYTYPE_FLOAT: return Load<float>(data + 16 * index + 8);
        case ZEANIMKEYTYPE_STEPPED: return Load<float>(data + 8 * index);
        case ZEANIMKEYTYPE_SHORT: return ShortValue<ZEANIMKEYTYPE_SHORT>(ShortKeysOf<ZEANIMKEYTYPE_SHORT>(data), index);
        case ZEANIMKEYTYPE_SHORT_OFFSET:
            return ShortValue<ZEANIMKEYTYPE_SHORT_OFFSET>(ShortKeysOf<ZEANIMKEYTYPE_SHORT_OFFSET>(data), index);
        default: return ShortValue<ZEANIMKEYTYPE_SCALED>(ShortKeysOf<ZEANIMKEYTYPE_SCALED>(data), index);
    }
}

// The keys of a packed curve up to its last block's.
int PackedKeyTotal(const uint32_t* masks, const uint16_t* bases, uint32_t blocks) {
    return bases[blocks - 1] + BitsSet(masks[blocks - 1]);
}

// A packed curve's value for a key type from 1 to 6. The references of a curve with blocks were
// checked at load (its key bases agree with its masks), so they are followed without null tests.
float PackedCurveValue(const ZeAnimPackedCurve* curve, const ZeAnimTimeContext* context, int keyType) {
    const uint32_t blocks = curve->blockCount;
    if (blocks == 0) return 0.0f;
    const uint32_t* masks = &*curve->masks;
    const uint32_t block = uint32_t(context->block);
    if (keyType == ZEANIMKEYTYPE_BOOLEAN) {
        // Past the last block the last frame's value holds.
        if (block >= blocks) return float(masks[blocks - 1] & 0x80000000u);
        const int k = FrameIndex(context->boolTime) & 31;
        return float(masks[block] & (1u << k));
    }
    const uint16_t* bases = &*curve->bases;
    // n: the keys at or before the frame. A key later in the frame's own block settles that n is not
    // the last key without counting the curve's keys.
    int n;
    if (block < blocks && (masks[block] & ~context->frameBits) != 0) {
        n = bases[block] + BitsSet(masks[block] & context->frameBits);
    } else {
        const int total = PackedKeyTotal(masks, bases, blocks);
        if (total == 0) return 0.0f;
        n = block < blocks ? bases[block] + BitsSet(masks[block] & context->frameBits) : total;
        if (n >= total) return KeyValue(&*curve->keys, keyType, n - 1);
    }
    const uint8_t* data = &*curve->keys;
    if (n == 0) return KeyValue(data, keyType, 0);
    const int prev = n - 1;
    switch (keyType) {
        case ZEANIMKEYTYPE_FLOAT: return FloatHermite(data, prev, context->time);
        case ZEANIMKEYTYPE_SHORT: return ShortHermite<ZEANIMKEYTYPE_SHORT>(data, prev, context->time);
        case ZEANIMKEYTYPE_SHORT_OFFSET: return ShortHermite<ZEANIMKEYTYPE_SHORT_OFFSET>(data, prev, context->time);
        case ZEANIMKEYTYPE_SCALED: return ShortHermite<ZEANIMKEYTYPE_SCALED>(data, prev, context->time);
        default: return KeyValue(data, keyType, prev);  // stepped
    }
}

// The key before the context's frame when the curve's common case holds: a Hermite type (1, 2, 5 or 6)
// with keys both at or before the frame and later in the frame's block. -1 otherwise (PackedCurveValue
// then settles the value).
[[gnu::always_inline]] inline int CommonSpanKey(const ZeAnimPackedCurve* curve, const ZeAnimTimeContext& context,
                                                int keyType) {
    const uint32_t block = uint32_t(context.block);
    if (keyType == ZEANIMKEYTYPE_BOOLEAN || keyType == ZEANIMKEYTYPE_STEPPED || block >= curve->blockCount) return -1;
    const uint32_t mask = (&*curve->masks)[block];
    if (!(mask & ~context.frameBits)) return -1;
    return (&*curve->bases)[block] + BitsSet(mask & context.frameBits) - 1;
}

// The spans of the short types (2, 5 and 6) of one joint, gathered lane by lane and evaluated four at a
// time. Each SSE lane does ShortHermite's single-precision operations in the same order, so the values
// are the same bit for bit.
struct ShortSpans {
    static constexpr int kLanes = 12;  // a joint's nine channels, rounded up to whole groups of four
    alignas(16) int32_t frame0[kLanes], frame1[kLanes], value0[kLanes], value1[kLanes], slope0[kLanes], slope1[kLanes];
    alignas(16) float slopeScale[kLanes], valueScale[kLanes], valueOffset[kLanes], frameScale[kLanes];
    alignas(16) int32_t oneFrameSpan[kLanes];  // all ones where equal frames take a one-frame span
    float* out[kLanes];
    int count = 0;
};

template <int kType>
void AddShortSpan(ShortSpans* spans, const uint8_t* data, int prev, float* out) {
    using L = ShortLayout<kType>;
    const ShortKeys k = ShortKeysOf<kType>(data);
    const uint8_t* key0 = k.first + L::kStride * prev;
    const uint8_t* key1 = key0 + L::kStride;
    const int i = spans->count++;
    spans->frame0[i] = L::kWideFrame ? Load<uint16_t>(key0 + L::kFrameAt) : key0[L::kFrameAt];
    spans->frame1[i] = L::kWideFrame ? Load<uint16_t>(key1 + L::kFrameAt) : key1[L::kFrameAt];
    spans->value0[i] = Load<int16_t>(key0);
    spans->value1[i] = Load<int16_t>(key1);
    spans->slope0[i] = int8_t(key0[2]);
    spans->slope1[i] = int8_t(key1[2]);
    spans->slopeScale[i] = k.slopeScale;
    spans->valueScale[i] = k.valueScale;
    spans->valueOffset[i] = k.valueOffset;
    spans->frameScale[i] = k.frameScale;
    spans->oneFrameSpan[i] = kType == ZEANIMKEYTYPE_SHORT ? 0 : -1;
    spans->out[i] = out;
}

// Evaluates the gathered spans at the time (ShortHermite, four lanes at once) and empties the list.
void EvaluateShortSpans(ShortSpans* spans, float time) {
    const int count = spans->count;
    // The last group's unused lanes compute from zeros; their values are not stored.
    for (int i = count; i % 4; ++i) {
        spans->frame0[i] = spans->frame1[i] = spans->value0[i] = spans->value1[i] = 0;
        spans->slope0[i] = spans->slope1[i] = spans->oneFrameSpan[i] = 0;
        spans->slopeScale[i] = spans->valueScale[i] = spans->valueOffset[i] = spans->frameScale[i] = 0.0f;
    }
    const __m128 fromFirstFrame = _mm_set1_ps(time - 1.0f);
    const __m128 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f), three = _mm_set1_ps(3.0f);
    const auto ints = [](const int32_t* at) { return _mm_load_si128(reinterpret_cast<const __m128i*>(at)); };
    const auto floats = [&](const int32_t* at) { return _mm_cvtepi32_ps(ints(at)); };
    for (int g = 0; g < count; g += 4) {
        const __m128 frameScale = _mm_load_ps(spans->frameScale + g);
        const __m128 f0 = _mm_mul_ps(floats(spans->frame0 + g), frameScale);
        __m128 f1 = _mm_mul_ps(floats(spans->frame1 + g), frameScale);
        const __m128 equal = _mm_and_ps(_mm_cmpeq_ps(f1, f0), _mm_castsi128_ps(ints(spans->oneFrameSpan + g)));
        f1 = _mm_or_ps(_mm_and_ps(equal, _mm_add_ps(f0, one)), _mm_andnot_ps(equal, f1));
        const __m128 d = _mm_sub_ps(f1, f0);
        const __m128 u =
            _mm_andnot_ps(_mm_cmpeq_ps(d, _mm_setzero_ps()), _mm_div_ps(_mm_sub_ps(fromFirstFrame, f0), d));
        const __m128 valueScale = _mm_load_ps(spans->valueScale + g);
        const __m128 valueOffset = _mm_load_ps(spans->valueOffset + g);
        const __m128 slopeScale = _mm_load_ps(spans->slopeScale + g);
        const __m128 y0 = _mm_add_ps(_mm_mul_ps(floats(spans->value0 + g), valueScale), valueOffset);
        const __m128 y1 = _mm_add_ps(_mm_mul_ps(floats(spans->value1 + g), valueScale), valueOffset);
        const __m128 m0 = _mm_mul_ps(_mm_mul_ps(floats(spans->slope0 + g), slopeScale), d);
        const __m128 m1 = _mm_mul_ps(_mm_mul_ps(floats(spans->slope1 + g), slopeScale), d);
        // Hermite(u, y0, y1, m0, m1), term by term.
        const __m128 dy = _mm_sub_ps(y0, y1);
        const __m128 cubic = _mm_add_ps(_mm_add_ps(_mm_mul_ps(two, dy), m0), m1);
        const __m128 quadratic =
            _mm_sub_ps(_mm_sub_ps(_mm_sub_ps(_mm_mul_ps(u, cubic), _mm_mul_ps(three, dy)), _mm_mul_ps(two, m0)), m1);
        const __m128 value = _mm_add_ps(y0, _mm_mul_ps(u, _mm_add_ps(m0, _mm_mul_ps(u, quadratic))));
        alignas(16) float values[4];
        _mm_store_ps(values, value);
        for (int j = 0; j < 4 && g + j < count; ++j) *spans->out[g + j] = values[j];
    }
    spans->count = 0;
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
    context->frameBits = (2u << (k & 31)) - 1u;  // all 32 bits for the block's last frame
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
    return PackedCurveValue(curve, context, keyType);
}

int ZeAnimPackedJointValues(const ZeAnimPacked* record, const ZeAnimTimeContext* context, int joint, int count,
                            float* out) {
    const int channels = record->channelCount;
    if (count > channels) count = channels;
    if (count <= 0) return 0;  // the arrays of a record without channels may be empty and unaligned
    const uint32_t* slots = &*record->slots + joint * channels;
    const uint8_t* keyTypes = &*record->keyTypes + joint * channels;
    const ZeAnimTimeContext at = *context;  // a copy the stores to out cannot alias
    ShortSpans spans;
    for (int c = 0; c < count; ++c) {
        const int keyType = keyTypes[c];
        if (keyType == ZEANIMKEYTYPE_NONE) {
            out[c] = std::bit_cast<float>(slots[c]);
            continue;
        }
        if (keyType >= ZEANIMKEYTYPE_COUNT) {
            out[c] = 0.0f;
            continue;
        }
        const ZeAnimPackedCurve* curve = &*ZePtr32<ZeAnimPackedCurve>::FromOffset(slots[c]);
        const int prev = CommonSpanKey(curve, at, keyType);
        if (prev < 0) {
            out[c] = PackedCurveValue(curve, &at, keyType);
            continue;
        }
        const uint8_t* keys = &*curve->keys;
        switch (keyType) {
            case ZEANIMKEYTYPE_SCALED: AddShortSpan<ZEANIMKEYTYPE_SCALED>(&spans, keys, prev, &out[c]); break;
            case ZEANIMKEYTYPE_SHORT: AddShortSpan<ZEANIMKEYTYPE_SHORT>(&spans, keys, prev, &out[c]); break;
            case ZEANIMKEYTYPE_SHORT_OFFSET:
                AddShortSpan<ZEANIMKEYTYPE_SHORT_OFFSET>(&spans, keys, prev, &out[c]);
                break;
            default: out[c] = FloatHermite(keys, prev, at.time); break;
        }
        if (spans.count == ShortSpans::kLanes) EvaluateShortSpans(&spans, at.time);
    }
    if (spans.count) EvaluateShortSpans(&spans, at.time);
    return count;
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
    if (!clip || !clip->nodes) return 0;
    ZeAnimTimeContext context;
    ZeAnimTimeContextSet(&context, time);
    int written = 0;
    for (int n = 0; n < clip->nodeCount; ++n) {
        const ZeAnimNode* node = clip->nodes.get()[n].get();
        if (!node || !node->sets) continue;
        for (int s = 0; s < node->setCount; ++s) {
            const ZeAnimChannelSet* set = node->sets.get()[s].get();
            if (!set || !set->values) continue;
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
