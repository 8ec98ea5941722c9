// Builds animation and lighting files for the scene tests, benchmarks and fuzz seeds: ".ani" clip
// files, animation data buffers (with the packed-curve writer) and ".rtl" light sets. The writers lay
// the bytes out by their offsets, independently of the engine's record declarations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------------
// ".ani" clips.

struct AniKey {
    float time, invDuration, slope, value;
};
struct AniCurveHeader {
    uint32_t mask = 0;
    int32_t count = 0;
    uint32_t flags = 0;
};
struct AniSet {
    uint8_t channels = 0;  // 0: no set (only the byte is written)
    int32_t word = 1;
    std::vector<float> values;  // channels of them
};
constexpr int32_t kAniRealCount = INT32_MIN;  // write the real count

struct AniNode {
    std::vector<AniKey> keys;
    std::vector<AniCurveHeader> curves;
    std::vector<AniSet> sets;
    // Counts written in place of the real ones.
    int32_t setCount = kAniRealCount, keyCount = kAniRealCount, curveCount = kAniRealCount;
};
struct AniClip {
    std::string name;  // empty: name size 0
    float length = 0.0f;
    std::vector<AniNode> nodes;
    int32_t nodeCount = kAniRealCount;  // written in place of the real count
};
std::string AniFile(const AniClip& clip);
// A still clip of 30 frames: one node whose joints each hold the constant set of a lift along y.
std::string AniStillClipFile(int joints, float lift = 0.0f, const std::string& name = "clip");

// A keyed curve's keys at the frames with the values and slopes, with each key's 1 / duration, and the
// curve header with the mask of the frames (mod 32).
struct AniCurveSpec {
    std::vector<float> frames, values, slopes;
    uint32_t flags = 0;
};
void AniAddCurve(AniNode* node, const AniCurveSpec& spec);

// ---------------------------------------------------------------------------------------------------
// Animation data buffers (the layout of engine/scene/zeanim.h).

struct PackedKey {
    int frame;  // from 1
    float value;
    float slope = 0.0f;  // per frame
};
// A packed curve of one key type. Types 2, 5 and 6 store value / valueScale (- valueOffset) and
// slope / slopeScale rounded; type 6 stores (frame - 1) / frameScale. Type 4 sets the bit of every key
// whose value is not 0.
struct PackedCurve {
    int keyType = 1;
    std::vector<PackedKey> keys;
    float slopeScale = 1.0f, valueScale = 1.0f, valueOffset = 0.0f, frameScale = 1.0f;
    int blocks = 0;  // at least the blocks the keys need
};
struct PackedChannel {
    int keyType = 0;  // 0: the constant
    float constant = 0.0f;
    int curve = -1;  // index into the buffer's curves (shared curves are allowed)
};
struct PackedRecord {
    float frames = 0.0f;
    int joints = 0, channels = 9;
    std::vector<PackedChannel> slots;  // joints x channels
    std::vector<uint8_t> jointFlags;   // joints (missing ones 0)
};
struct AnimDataBuffer {
    std::string bytes;
    std::vector<uint32_t> recordOffsets, curveOffsets;
};
// format: the header's format word; relocation: the relocation word, added to every reference.
AnimDataBuffer AnimDataFile(int format, const std::vector<PackedRecord>& records, const std::vector<PackedCurve>& curves,
                            uint32_t relocation = 0);
// Reads or writes a 32-bit word of a built buffer.
uint32_t AnimDataWord(const std::string& bytes, uint32_t offset);
void AnimDataSetWord(std::string* bytes, uint32_t offset, uint32_t value);

// ---------------------------------------------------------------------------------------------------
// ".rtl" light sets.

struct RtlFileLight {
    float position[3] = {0, 0, 0}, direction[3] = {0, 0, 0}, colour[3] = {0, 0, 0};
    float colourA[3] = {0, 0, 0}, colourB[3] = {0, 0, 0};
    float inner = 0, outer = 0, highTime = 0, randomHighTime = 0, lowTime = 0, randomLowTime = 0, timer = 0;
    uint8_t kind = 0, flags = 0;
    int16_t angleX = 0, angleY = 0;
    uint16_t associate = 0, exclude = 0;
    float blendDuration = 0;
    uint16_t userId = 0, number = 0;
    float multiplier = 1.0f, rampSpeed = 0, rampPosition = 0;
    uint8_t group = 0;
};
struct RtlFileFog {
    float fogStart = 0, fogEnd = 0;
    uint32_t fogColour = 0;  // red, green, blue and the density in the top byte
    int32_t blur = 0;        // blur density x 128
    uint32_t hazeColour = 0;
    int32_t kind = 0;
    float radius = 0;
    float position[3] = {0, 0, 0};
};
// A set of the version: versions 2 and 3 hold 64 lights with the fog records behind them (11,396
// bytes), any other version 128 (20,356 bytes). bytes, when not -1, cuts or pads (with 0xEE) the file.
std::string RtlFile(int version, const std::vector<RtlFileLight>& lights, const std::vector<RtlFileFog>& fog = {},
                    int bytes = -1);
