// Animation curves and clips.
//
// A clip (ZeAnim) is a list of nodes; a node holds channel sets, one per joint, each with a channel per
// animated value (nine for a joint: translation x, y, z, rotation x, y, z in radians, scale x, y, z). A
// channel is a constant, or, when its value is ZE_ANIM_ANIMATED, takes its value from a keyed curve.
// Clips are read from ".ani" files (ZeAnimRead) or made by the editors (the create calls below).
//
// Animation data buffers hold packed clips: records that evaluate per joint from packed curves, whose
// keys are grouped in blocks of 32 frames. A buffer is loaded whole and relocated in place.
//
// Frames count from 1; a time is a float frame number. A time context (ZeAnimTimeContext) is built once
// for a time and reused for every curve evaluated at it.
//
// Threads: the bit-count table is built once on first use, safely from any thread; loads may run on the
// background worker. The step and frame values are the main thread's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/core/zefile.h"
#include "engine/core/zeptr32.h"

// A channel value that means "animated: take the value from the channel's curve" (the largest float).
constexpr float ZE_ANIM_ANIMATED = 3.4028235e38f;
enum { ZE_ANIM_CHANNELS = 9 };  // channels of a joint's set

// ---------------------------------------------------------------------------------------------------
// Keyed curves and clips. These records may lie in loaded images, so they keep their layout with
// 4-byte reference slots.

// A key: its frame, 1 / (next key's frame - frame) (0 for the last key), the slope per frame, the value.
struct ZeAnimKey {
    float time;
    float invDuration;
    float slope;
    float value;
};
static_assert(sizeof(ZeAnimKey) == 16, "a key is 16 bytes");

enum {
    ZE_ANIMCURVE_STEPPED = 1,  // flags bit 0: the previous key's value
    ZE_ANIMCURVE_NEAREST = 2,  // flags bit 1 (stepped): the nearer key's value
};

// A keyed curve: mask bit k set (bytes lowest first) for a key at frame k + 1 of the first 32 frames.
struct ZeAnimCurve {
    uint8_t mask[4];
    ZePtr32<ZeAnimKey> keys;
    int32_t count;
    uint32_t flags;
};
static_assert(sizeof(ZeAnimCurve) == 16, "a keyed curve is 16 bytes");
static_assert(offsetof(ZeAnimCurve, keys) == 4 && offsetof(ZeAnimCurve, count) == 8 &&
                  offsetof(ZeAnimCurve, flags) == 12,
              "keyed curve fields");

// A channel set: its word (the editors set 1), then per channel a value and a curve (null when
// constant), and the channel count. Made by ZeAnimChannelsCreate with both arrays behind the record.
struct ZeAnimChannelSet {
    int32_t word;
    ZePtr32<float> values;
    ZePtr32<ZePtr32<ZeAnimCurve>> curves;
    uint8_t count;
    uint8_t unused13[3];
};
static_assert(sizeof(ZeAnimChannelSet) == 16, "a channel set is 16 bytes");
static_assert(offsetof(ZeAnimChannelSet, values) == 4 && offsetof(ZeAnimChannelSet, curves) == 8 &&
                  offsetof(ZeAnimChannelSet, count) == 12,
              "channel set fields");

// A node: its channel sets (setCount entries, null for none) and, for a node read from a file, the key
// data and curve headers its animated channels share. Without that shared block (curves == null) each
// set's curves are its own and are released with it.
struct ZeAnimNode {
    int32_t setCount;
    int32_t animatedCount;
    ZePtr32<ZePtr32<ZeAnimChannelSet>> sets;
    ZePtr32<ZeAnimKey> keys;
    ZePtr32<ZeAnimCurve> curves;
};
static_assert(sizeof(ZeAnimNode) == 20, "a node is 20 bytes");

// A clip: its length in frames, its name (or null), and its nodes (the pointer array lies right after
// the record).
struct ZeAnim {
    float length;
    ZePtr32<char> name;
    int32_t nodeCount;
    ZePtr32<ZePtr32<ZeAnimNode>> nodes;
};
static_assert(sizeof(ZeAnim) == 16, "a clip is 16 bytes");

// ---------------------------------------------------------------------------------------------------
// The time context of a time: k = (int)time - 1 (0 below frame 1); the block of 32 frames k >> 5, the
// byte of the block's mask that holds frame k's bit, a byte mask that keeps that bit and the bits below
// it, and the same for the block's whole 32-bit mask.
struct ZeAnimTimeContext {
    float time;
    float boolTime;  // the time the boolean curves read
    int32_t block;
    int32_t byteIndex;  // 0 to 3
    uint8_t byteMask;
    uint32_t frameBits;
};
void ZeAnimTimeContextSet(ZeAnimTimeContext* context, float time);

// ---------------------------------------------------------------------------------------------------
// Animation data buffers, in this layout. Every offset is from the record's start; every reference
// word is 4 bytes. In the file a reference holds (target's offset in the file + the relocation word);
// 0 is null, allowed only for an array of no entries; every other reference points past the header.
// After loading a reference is a ZePtr32.
//
//   header (12 bytes, at the buffer's start): format word (1 older form, 2 newer), relocation word,
//     reference to the root.
//   root: a 32-bit record count, then that many references to packed records.
//   packed record (24 bytes): 0 the length in frames (float); 4 the joint count (int16); 6 the
//     channels per joint c (int16); 8 a word not read; 12 a reference to the channel slots (c 32-bit
//     slots per joint, joint after joint); 16 a reference to the key-type bytes (c per joint, in the
//     same order); 20 a reference to the joint flags bytes (one per joint). A slot whose key type is 0
//     holds the channel's constant as a float, any other holds a reference to a packed curve.
//   packed curve (16 bytes): the block count n; a reference to n 32-bit presence masks (bit k of
//     block b: a key at frame 32b + k + 1); a reference to n 16-bit key bases (the number of keys in
//     all earlier blocks); a reference to the key data, laid out by the key type (below).
//
// Relocation moves the root reference, each record's three references, every non-constant slot and
// each curve's three references, each once however many references share a target. A buffer whose
// references, counts or key data do not lie inside it is refused.
enum ZeAnimKeyType {
    ZEANIMKEYTYPE_NONE = 0,     // a constant slot
    ZEANIMKEYTYPE_FLOAT = 1,    // 16-byte keys {time, 1 / duration, value, slope}
    ZEANIMKEYTYPE_SHORT = 2,    // header {slope scale, value scale}; 4-byte keys {s16 value, s8 slope, u8 frame}
    ZEANIMKEYTYPE_STEPPED = 3,  // 8-byte keys, the value first
    ZEANIMKEYTYPE_BOOLEAN = 4,  // no keys: the block's mask word is the value
    // header {slope scale, value scale, value offset} and one unread 6-byte slot; 6-byte keys
    // {s16 value, s8 slope, a byte not read, u16 frame}
    ZEANIMKEYTYPE_SHORT_OFFSET = 5,
    // header {slope scale, value scale, value offset, frame scale}; 4-byte keys {s16 value, s8 slope, u8 frame}
    ZEANIMKEYTYPE_SCALED = 6,
    ZEANIMKEYTYPE_COUNT = 7,
};

enum {
    ZE_ANIMDATA_FORMAT_OLD = 1,
    ZE_ANIMDATA_FORMAT_NEW = 2,
};

struct ZeAnimDataRoot;

// The buffer header. After a newer-form load the format word holds the buffer's size and the
// relocation word the buffer's own reference; after an older-form load the relocation word holds the
// distance the buffer was moved by.
struct ZeAnimDataHeader {
    uint32_t format;
    uint32_t relocation;
    ZePtr32<ZeAnimDataRoot> root;
};
static_assert(sizeof(ZeAnimDataHeader) == 12, "a data buffer header is 12 bytes");

struct ZeAnimPacked;

struct ZeAnimDataRoot {
    uint32_t count;  // followed by count ZePtr32<ZeAnimPacked>
};
inline ZeAnimPacked* ZeAnimDataRecord(const ZeAnimDataRoot* root, int index) {
    return reinterpret_cast<const ZePtr32<ZeAnimPacked>*>(root + 1)[index].get();
}

struct ZeAnimPacked {
    float frames;
    int16_t jointCount;
    int16_t channelCount;
    uint32_t unused8;
    ZePtr32<uint32_t> slots;
    ZePtr32<uint8_t> keyTypes;
    ZePtr32<uint8_t> jointFlags;
};
static_assert(sizeof(ZeAnimPacked) == 24, "a packed record is 24 bytes");
static_assert(offsetof(ZeAnimPacked, jointCount) == 4 && offsetof(ZeAnimPacked, channelCount) == 6 &&
                  offsetof(ZeAnimPacked, slots) == 12 && offsetof(ZeAnimPacked, keyTypes) == 16 &&
                  offsetof(ZeAnimPacked, jointFlags) == 20,
              "packed record fields");

struct ZeAnimPackedCurve {
    uint32_t blockCount;
    ZePtr32<uint32_t> masks;
    ZePtr32<uint16_t> bases;
    ZePtr32<uint8_t> keys;
};
static_assert(sizeof(ZeAnimPackedCurve) == 16, "a packed curve is 16 bytes");

// A slot's constant, and the curve a non-constant slot refers to.
float ZeAnimPackedSlotValue(const ZeAnimPacked* record, int slot);
const ZeAnimPackedCurve* ZeAnimPackedSlotCurve(const ZeAnimPacked* record, int slot);

// ---------------------------------------------------------------------------------------------------
// The module.

// Builds the bit-count table (once; later calls return at once).
void ZeAnimModuleInit();
// The bit-count table: entry b is the number of set bits of b. Built on the first call.
const uint8_t* ZeAnimBitCounts();
// Sets the value ZeAnimGetFrameInt reads.
void ZeAnimModuleReset(int value);
int ZeAnimGetFrameInt();
// The animation step in seconds (1/60 at start).
void ZeAnimSetStep(float step);
float ZeAnimGetStep();
// Reports "Obsolete - do not use!!!" and does nothing else.
void ZeAnimObsolete();

// ---------------------------------------------------------------------------------------------------
// Making and releasing. Every record comes zero-filled from the engine allocator; a count below 1 is
// reported (a negative one counts as 0) and the record is still made.

// A node with count null set pointers.
ZeAnimNode* ZeAnimNodeCreate(int count);
// A curve with count zeroed keys (behind the record, released with it).
ZeAnimCurve* ZeAnimCurveCreate(int count);
void ZeAnimCurveFree(ZeAnimCurve* curve);
// A channel set of count channels (at most 255), values 0 and no curves.
ZeAnimChannelSet* ZeAnimChannelsCreate(int count);
// A clip with room for count nodes (all null), length 0 and no name.
ZeAnim* ZeAnimSetCreate(int count);
// Releases each channel set (with its curves when the node has no shared curve block), the curve
// headers, the key data, the set array and the node.
void ZeAnimNodeDestroy(ZeAnimNode* node);
// Releases the clip's nodes, its name and the clip.
void ZeAnimFree(ZeAnim* clip);

// ---------------------------------------------------------------------------------------------------
// Evaluation.

// Every key: time = offset + scale x time; 1 / duration and slope are divided by scale. A scale of 0
// is reported and changes nothing.
void ZeAnimCurveScaleTime(ZeAnimCurve* curve, float scale, float offset);
// The keyed curve's value at the context's time: before the first key that key's value, from the last
// key on the last key's value, between keys the Hermite curve or, stepped, the previous (or nearer) key.
float ZeAnimCurveCalcVal(const ZeAnimCurve* curve, const ZeAnimTimeContext* context);
// The packed curve's value for the key type (0 is reported and gives 0.0).
float ZeAnimCurve2CalcVal(const ZeAnimPackedCurve* curve, const ZeAnimTimeContext* context, int keyType);
// The values of a packed record's joint's first count channels at the context's time into out: a
// constant slot's value, else its curve's (as ZeAnimCurve2CalcVal gives it). One call covers a joint.
// -> the channels written: count, or the record's channel count when that is smaller.
int ZeAnimPackedJointValues(const ZeAnimPacked* record, const ZeAnimTimeContext* context, int joint, int count,
                            float* out);
// Writes the value of every channel of the clip at the time to out: node by node, set by set (a missing
// set writes nothing), channel by channel. -> the number of values written.
int ZeAnimNodeEvaluate(const ZeAnim* clip, float time, float* out);
// out = Rx(values[3]) x Ry(values[4]) x Rz(values[5]) (radians, row-vector order), translation
// values[0], values[1], values[2].
void ZeAnimChannelsToMatrix(const float* values, ZeMtx* out);

// ---------------------------------------------------------------------------------------------------
// Clip files (".ani"): an int name size s (terminator included) and s name bytes; the float length and
// the int node count; per node: the int set count, the int key count and the keys (16 bytes each), the
// int curve count and the curve headers (16 bytes each), then per set a byte channel count (0: no set)
// followed, for a set, by its int word and one float per channel. The animated channels take the curve
// headers in order, and each header's keys follow those of the one before.

// Reads a clip from the file's position. Null (reported) for a truncated or inconsistent file:
// counts or sizes beyond the file, more animated channels than curve headers, or curves whose keys
// run past the node's key data.
ZeAnim* ZeAnimRead(ZeFileHandle file);
// Writes the clip in the same form. -> 1, or 0 when a write failed.
int ZeAnimWrite(ZeFileHandle file, const ZeAnim* clip);
// Writes int 0 for no set; else int 1, the set's word, its values as raw words and each channel's curve
// in ZeAnimCurveRead's form.
int ZeAnimChannelSetWrite(ZeFileHandle file, const ZeAnimChannelSet* set);
// An int present flag (0: null), the key count, the mask, the keys and the flags word. Null (reported)
// when the file runs short.
ZeAnimCurve* ZeAnimCurveRead(ZeFileHandle file);
// Four floats. -> 1, or 0 when the file ran short.
int ZeAnimKeyRead(ZeFileHandle file, ZeAnimKey* key);
// Writes the key's four floats (nothing for a null key).
void ZeAnimKeyWrite(ZeFileHandle file, const ZeAnimKey* key);
// The file's first 32-bit word (of its 12-byte header), or -1 when it does not open or is shorter than
// a word.
int ZeAnimFileFirstWord(const char* name);

// ---------------------------------------------------------------------------------------------------
// Loading data buffers. Each load rounds the cursor up to 16 and loads the file there (room up to end).
// A missing file, no room, a wrong format or a buffer that fails its checks is reported and gives null
// with the cursor unchanged; nothing is relocated after a failed read.

// Loads an older-form buffer (format 1) and relocates it. -> the root.
ZeAnimDataRoot* ZeAnimDataLoadBuff(const char* name, uint8_t** cursor, uint8_t* end);
// Loads a newer-form buffer (format 2): *header takes the buffer, then ZeAnimDataFixNew. -> the root;
// on failure *header is null.
ZeAnimDataRoot* ZeAnimDataLoadBuff2(const char* name, uint8_t** cursor, uint8_t* end, ZeAnimDataHeader** header);
// Requires format 2 in the buffer *header holds, stores its size in the first word and relocates it.
ZeAnimDataRoot* ZeAnimDataFixNew(int size, ZeAnimDataHeader** header);
// Copies the loaded newer-form buffer *header holds (its first word is its size) to the 16-aligned
// cursor, makes the copy *header and relocates it. Null (reported, cursor unchanged) without room
// before end.
ZeAnimDataRoot* ZeAnimDataCopy(ZeAnimDataHeader** header, uint8_t** cursor, uint8_t* end);
