/*
 * Builds animation clips, packed animation data buffers and light files as byte strings, field by
 * field, for use as reader input. Put appends a value and PutAt overwrites bytes that already
 * exist, which lets a block be reserved as zeros and filled in once later offsets are known. Clips
 * are written straight through, while data buffers need several passes because their records refer
 * to tables and curves further on. Light files have fixed slots, so their space is reserved at
 * once. Values are copied in the host's byte order, and the argument's type sets the width.
 */
#include "support/anim_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The width written is that of T, hence the explicit casts at calls where the expression's own
// type would be wider.
template <class T>
void Put(std::string& out, T value) {
    char bytes[sizeof value];
    memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

// Never grows the string: offset plus the value's size must lie within it.
template <class T>
void PutAt(std::string& out, size_t offset, T value) {
    memcpy(&out[offset], &value, sizeof value);
}

// Alignment is counted from the start of the string, so it holds only when out is the whole
// buffer.
void Pad4(std::string& out) {
    while (out.size() % 4) out.push_back(0);
}

// Each step clears the lowest set bit: binary 1010 becomes 1000, then 0, giving 2.
int Popcount(uint32_t word) {
    int n = 0;
    for (; word; word &= word - 1) ++n;
    return n;
}

// Writes the keys in list order, whatever their frames; the frame masks are made by AnimDataFile.
// Scales must be non-zero for key types 2, 5 and 6, which divide by them.
void WriteKeys(std::string& out, const PackedCurve& curve) {
    const std::vector<PackedKey>& keys = curve.keys;
    switch (curve.keyType) {
        case 1:
            for (size_t i = 0; i < keys.size(); ++i) {
                // The inverse of the gap to the next key, 0 for the last: frames 1 and 5 give
                // 0.25. Value comes before slope here, unlike the keys AniFile writes.
                const float inv = i + 1 < keys.size() ? 1.0f / float(keys[i + 1].frame - keys[i].frame) : 0.0f;
                for (float v : {float(keys[i].frame), inv, keys[i].value, keys[i].slope}) Put(out, v);
            }
            break;
        case 3:
            for (const PackedKey& key : keys) {
                Put(out, key.value);
                Put(out, float(key.frame));
            }
            break;
        case 2:
        case 5:
        case 6: {
            const bool offset = curve.keyType != 2;
            Put(out, curve.slopeScale);
            Put(out, curve.valueScale);
            if (offset) Put(out, curve.valueOffset);
            if (curve.keyType == 6) Put(out, curve.frameScale);
            if (curve.keyType == 5) out.append(6, 0);
            for (const PackedKey& key : keys) {
                // The stored number is the value with offset and scale taken out: value 2.5,
                // offset 0.5 and scale 0.25 give 8. The result has to fit an int16, and the
                // slope's an int8.
                Put(out, int16_t(std::lround((key.value - (offset ? curve.valueOffset : 0.0f)) / curve.valueScale)));
                Put(out, int8_t(std::lround(key.slope / curve.slopeScale)));
                if (curve.keyType == 5) {
                    out.push_back(0);
                    Put(out, uint16_t(key.frame - 1));
                } else if (curve.keyType == 6) {
                    // Frames are stored from 0 in units of frameScale: frame 21 with scale 4 gives
                    // 5. A frame that is not a whole number of units is rounded.
                    Put(out, uint8_t(std::lround(float(key.frame - 1) / curve.frameScale)));
                } else {
                    // One byte, so key type 2 reaches frame 256 at most.
                    Put(out, uint8_t(key.frame - 1));
                }
            }
            break;
        }
        default: break;  // boolean: the masks are the values
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// ".ani"

std::string AniFile(const AniClip& clip) {
    std::string out;
    // The length counts the terminating zero: "walk" is stored as 5 and five bytes. An empty name
    // is a 0 with no bytes after it.
    Put(out, int32_t(clip.name.empty() ? 0 : clip.name.size() + 1));
    if (!clip.name.empty()) out.append(clip.name.c_str(), clip.name.size() + 1);
    Put(out, clip.length);
    // Any count other than kAniRealCount is written as given, while the data that follows still
    // has its real size. The node's set, key and curve counts work the same way.
    Put(out, clip.nodeCount != kAniRealCount ? clip.nodeCount : int32_t(clip.nodes.size()));
    for (const AniNode& node : clip.nodes) {
        Put(out, node.setCount != kAniRealCount ? node.setCount : int32_t(node.sets.size()));
        Put(out, node.keyCount != kAniRealCount ? node.keyCount : int32_t(node.keys.size()));
        for (const AniKey& key : node.keys)
            for (float v : {key.time, key.invDuration, key.slope, key.value}) Put(out, v);
        Put(out, node.curveCount != kAniRealCount ? node.curveCount : int32_t(node.curves.size()));
        for (const AniCurveHeader& curve : node.curves) {
            Put(out, curve.mask);
            Put(out, uint32_t(0xDEADBEEF));  // a stored key reference the reader must not trust
            Put(out, curve.count);
            Put(out, curve.flags);
        }
        for (const AniSet& set : node.sets) {
            out.push_back(char(set.channels));
            // A set without channels is its one zero byte, with neither word nor values.
            if (!set.channels) continue;
            Put(out, set.word);
            // Missing values are filled with 0, so the set's size always matches its channel
            // count.
            for (int c = 0; c < set.channels; ++c) Put(out, c < int(set.values.size()) ? set.values[c] : 0.0f);
        }
    }
    return out;
}

// One node holds a set for each joint, all with the same nine values, lift being the second.
// Without keys or curves nothing changes over the clip's length of 30.
std::string AniStillClipFile(int joints, float lift, const std::string& name) {
    AniClip clip;
    clip.name = name;
    clip.length = 30.0f;
    AniNode node;
    for (int j = 0; j < joints; ++j) node.sets.push_back({9, 1, {0, lift, 0, 0, 0, 0, 1, 1, 1}});
    clip.nodes.push_back(node);
    return AniFile(clip);
}

// Appends to the node's shared key list, so the keys of successive curves lie end to end in the
// order the curves are added. spec.values needs an entry for every frame; missing slopes count as
// 0.
void AniAddCurve(AniNode* node, const AniCurveSpec& spec) {
    AniCurveHeader header;
    header.count = int32_t(spec.frames.size());
    header.flags = spec.flags;
    for (size_t i = 0; i < spec.frames.size(); ++i) {
        const float next = i + 1 < spec.frames.size() ? spec.frames[i + 1] : spec.frames[i];
        // The last key, or one whose successor is not later, gets 0 instead of a division by zero.
        // Frames 1 and 5 give 0.25.
        const float inv = next > spec.frames[i] ? 1.0f / (next - spec.frames[i]) : 0.0f;
        const float slope = i < spec.slopes.size() ? spec.slopes[i] : 0.0f;
        node->keys.push_back(AniKey{spec.frames[i], inv, slope, spec.values[i]});
        // Frame 1 sets bit 0; the mask has 32 bits, so frame 33 wraps round to bit 0 again.
        header.mask |= 1u << ((int(spec.frames[i]) - 1) & 31);
    }
    node->curves.push_back(header);
}

// ---------------------------------------------------------------------------------------------------
// Data buffers

AnimDataBuffer AnimDataFile(int format, const std::vector<PackedRecord>& records, const std::vector<PackedCurve>& curves,
                            uint32_t relocation) {
    AnimDataBuffer result;
    std::string& out = result.bytes;
    // Stored references are offsets plus relocation, while the offsets returned in the result are
    // plain positions in bytes. A reference left at 0 means the table is absent.
    auto ref = [&](size_t offset) { return uint32_t(offset) + relocation; };
    out.assign(12, 0);
    PutAt(out, 0, uint32_t(format));
    PutAt(out, 4, relocation);
    const size_t root = out.size();
    PutAt(out, 8, ref(root));
    Put(out, uint32_t(records.size()));
    // The record table is reserved before any record exists, then filled as each 24-byte record is
    // placed.
    out.append(4 * records.size(), 0);
    for (size_t r = 0; r < records.size(); ++r) {
        result.recordOffsets.push_back(uint32_t(out.size()));
        PutAt(out, root + 4 + 4 * r, ref(out.size()));
        out.append(24, 0);
    }
    std::vector<size_t> slotOffsets;
    for (size_t r = 0; r < records.size(); ++r) {
        const PackedRecord& record = records[r];
        const size_t at = result.recordOffsets[r];
        const size_t n = size_t(record.joints) * size_t(record.channels);
        PutAt(out, at, record.frames);
        PutAt(out, at + 4, int16_t(record.joints));
        PutAt(out, at + 6, int16_t(record.channels));
        // Recorded even for a record without slots, so that slotOffsets keeps the same index as
        // records.
        slotOffsets.push_back(out.size());
        if (n) PutAt(out, at + 12, ref(out.size()));
        out.append(4 * n, 0);
        if (n) PutAt(out, at + 16, ref(out.size()));
        // One key type byte per slot, 0 for slots the description leaves out; such a slot's word
        // stays 0.
        for (size_t j = 0; j < n; ++j) out.push_back(char(j < record.slots.size() ? record.slots[j].keyType : 0));
        Pad4(out);
        if (record.joints) PutAt(out, at + 20, ref(out.size()));
        for (int j = 0; j < record.joints; ++j)
            out.push_back(char(size_t(j) < record.jointFlags.size() ? record.jointFlags[j] : 0));
        Pad4(out);
    }
    for (const PackedCurve& curve : curves) {
        const size_t at = out.size();
        result.curveOffsets.push_back(uint32_t(at));
        out.append(16, 0);
        int blocks = std::max(curve.blocks, 1);
        // Enough blocks of 32 frames for the latest key, and at least the number asked for: a key
        // at frame 33 needs 2. Frames count from 1.
        for (const PackedKey& key : curve.keys) blocks = std::max(blocks, (key.frame - 1) / 32 + 1);
        std::vector<uint32_t> masks(blocks, 0);
        // For key type 4 the bit is the value itself, so a key of value 0 leaves it clear. For the
        // others a bit marks a frame that has a key.
        for (const PackedKey& key : curve.keys)
            if (curve.keyType != 4 || key.value != 0.0f) masks[(key.frame - 1) / 32] |= 1u << ((key.frame - 1) & 31);
        PutAt(out, at, uint32_t(blocks));
        PutAt(out, at + 4, ref(out.size()));
        for (uint32_t mask : masks) Put(out, mask);
        PutAt(out, at + 8, ref(out.size()));
        // Each block's base is the number of bits set in the blocks before it: masks with 3 and 2
        // bits get bases 0 and 3. Base plus the lower bits in a mask numbers a key, which agrees
        // with the written order only if the keys rise by frame without repeats.
        uint16_t base = 0;
        for (uint32_t mask : masks) {
            Put(out, base);
            base = uint16_t(base + Popcount(mask));
        }
        // An odd number of 16-bit bases ends two bytes short of a multiple of 4.
        Pad4(out);
        const size_t keys = out.size();
        WriteKeys(out, curve);
        // Key type 4 writes no key data, so its reference stays 0.
        if (out.size() > keys) PutAt(out, at + 12, ref(keys));
        Pad4(out);
    }
    // Done last, because a slot refers to its curve's offset, known only once all curves are
    // written. Several slots may name the same curve. Slots beyond joints times channels are
    // ignored.
    for (size_t r = 0; r < records.size(); ++r) {
        const PackedRecord& record = records[r];
        for (size_t j = 0; j < record.slots.size() && j < size_t(record.joints) * size_t(record.channels); ++j) {
            const PackedChannel& slot = record.slots[j];
            // A slot of key type 0 holds its constant in place of a reference; a negative curve
            // index leaves the word 0.
            if (slot.keyType == 0) PutAt(out, slotOffsets[r] + 4 * j, slot.constant);
            else if (slot.curve >= 0) PutAt(out, slotOffsets[r] + 4 * j, ref(result.curveOffsets[slot.curve]));
        }
    }
    return result;
}

// Copied bytewise, so offset needs no alignment, but four bytes must exist from there on.
uint32_t AnimDataWord(const std::string& bytes, uint32_t offset) {
    uint32_t word;
    memcpy(&word, &bytes[offset], 4);
    return word;
}

void AnimDataSetWord(std::string* bytes, uint32_t offset, uint32_t value) { PutAt(*bytes, offset, value); }

// ---------------------------------------------------------------------------------------------------
// ".rtl"

std::string RtlFile(int version, const std::vector<RtlFileLight>& lights, const std::vector<RtlFileFog>& fog, int bytes) {
    const bool old = version == 2 || version == 3;
    // The slot count fixes where the fog starts: 4 + 140 * 64 = 8964 for versions 2 and 3, 17924
    // for the rest. With 32 fog slots of 76 bytes the file is 11396 or 20356 bytes.
    const size_t lightSlots = old ? 64 : 128;
    const size_t fogAt = 4 + 140 * lightSlots;
    std::string out(fogAt + 76 * 32, 0);
    PutAt(out, 0, int32_t(version));
    // Lights past the last slot are dropped, and unused slots stay zero.
    for (size_t i = 0; i < lights.size() && i < lightSlots; ++i) {
        const RtlFileLight& l = lights[i];
        const size_t at = 4 + 140 * i;
        for (int c = 0; c < 3; ++c) {
            PutAt(out, at + 4 * c, l.position[c]);
            PutAt(out, at + 12 + 4 * c, l.direction[c]);
            PutAt(out, at + 24 + 4 * c, l.colour[c]);
            PutAt(out, at + 36 + 4 * c, l.colourA[c]);
            PutAt(out, at + 48 + 4 * c, l.colourB[c]);
        }
        const float times[] = {l.inner, l.outer, l.highTime, l.randomHighTime, l.lowTime, l.randomLowTime, l.timer};
        // Seven values from 60 to 87, ending just before the kind byte at 88.
        for (int t = 0; t < 7; ++t) PutAt(out, at + 60 + 4 * t, times[t]);
        out[at + 88] = char(l.kind);
        out[at + 89] = char(l.flags);
        PutAt(out, at + 90, l.angleX);
        PutAt(out, at + 92, l.angleY);
        PutAt(out, at + 94, l.associate);
        PutAt(out, at + 96, l.exclude);
        PutAt(out, at + 100, l.blendDuration);
        PutAt(out, at + 104, l.userId);
        PutAt(out, at + 106, l.number);
        PutAt(out, at + 108, l.multiplier);
        PutAt(out, at + 112, l.rampSpeed);
        PutAt(out, at + 116, l.rampPosition);
        out[at + 120] = char(l.group);
    }
    for (size_t i = 0; i < fog.size() && i < 32; ++i) {
        const size_t at = fogAt + 76 * i;
        PutAt(out, at + 0, fog[i].fogStart);
        PutAt(out, at + 4, fog[i].fogEnd);
        PutAt(out, at + 8, fog[i].fogColour);
        PutAt(out, at + 12, fog[i].blur);
        PutAt(out, at + 16, fog[i].hazeColour);
        PutAt(out, at + 20, fog[i].kind);
        PutAt(out, at + 28, fog[i].radius);
        for (int c = 0; c < 3; ++c) PutAt(out, at + 32 + 4 * c, fog[i].position[c]);
    }
    // A size of 0 or more cuts the file short or extends it with 0xEE bytes; a negative one keeps
    // the full size.
    if (bytes >= 0) out.resize(size_t(bytes), char(0xEE));
    return out;
}
