// Animation curves and clips. The records below are stored in scene images and the ALIB block of scene
// files (used in place after their offsets are fixed up), so their layouts are kept to the byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/zeptr32.h"

// The value of a channel that takes its value from a curve: the largest finite float.
constexpr float ZE_ANIM_ANIMATED = 3.4028235e38f;

// A key of a keyed curve (16 bytes): frame, 1 / (next key's frame - frame), slope per frame, value.
struct ZeAnimKey {
    float time;
    float inverseDuration;
    float slope;
    float value;
};
static_assert(sizeof(ZeAnimKey) == 16, "a key is 16 bytes");

// A keyed curve (16 bytes): key-presence mask (bit k: a key at frame k + 1), keys, key count, flags
// (bit 0 stepped, bit 1 nearest key when stepped).
struct ZeAnimCurve {
    uint32_t mask;
    ZePtr32<ZeAnimKey> keys;
    int32_t keyCount;
    uint32_t flags;
};
static_assert(sizeof(ZeAnimCurve) == 16, "a curve header is 16 bytes");
static_assert(offsetof(ZeAnimCurve, keys) == 4 && offsetof(ZeAnimCurve, keyCount) == 8, "curve fields");

// A channel set (16 bytes): a word, the value of each channel, the curve of each channel (animated
// channels only), the channel count.
struct ZeAnimChannels {
    int32_t word0;
    ZePtr32<float> values;
    ZePtr32<ZePtr32<ZeAnimCurve>> curves;
    uint8_t count;
    uint8_t unused13[3];
};
static_assert(sizeof(ZeAnimChannels) == 16, "a channel set is 16 bytes");
static_assert(offsetof(ZeAnimChannels, values) == 4 && offsetof(ZeAnimChannels, curves) == 8 &&
                  offsetof(ZeAnimChannels, count) == 12,
              "channel set fields");

// A node (20 bytes): channel-set count, animated-channel count, channel sets, key data, curve headers.
struct ZeAnimNode {
    int32_t setCount;
    int32_t animatedCount;
    ZePtr32<ZePtr32<ZeAnimChannels>> sets;
    ZePtr32<ZeAnimKey> keys;
    ZePtr32<ZeAnimCurve> curves;
};
static_assert(sizeof(ZeAnimNode) == 20, "a node is 20 bytes");
static_assert(offsetof(ZeAnimNode, sets) == 8 && offsetof(ZeAnimNode, keys) == 12 && offsetof(ZeAnimNode, curves) == 16,
              "node fields");

// A clip (16 bytes): length in frames, name, node count, node table.
struct ZeAnim {
    float length;
    ZePtr32<char> name;
    int32_t nodeCount;
    ZePtr32<ZePtr32<ZeAnimNode>> nodes;
};
static_assert(sizeof(ZeAnim) == 16, "a clip record is 16 bytes");
static_assert(offsetof(ZeAnim, name) == 4 && offsetof(ZeAnim, nodeCount) == 8 && offsetof(ZeAnim, nodes) == 12,
              "clip fields");

void ZeAnimModuleReset(int value);
