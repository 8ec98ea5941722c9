// Animation data buffers: loading, copying and relocating them in place (the layout is in zeanim.h).
//
// Relocation runs in two passes over a byte of marks per 4-byte word of the buffer. The first moves
// every reference it reaches, each word once (a mark says it moved), so references that share a
// target move it only once. The second checks the result as the evaluators will read it: every
// reference, count and key range inside the buffer. Only a buffer that passes both is handed out, so
// overlapping or inconsistent records are refused, never read past.
#include <climits>
#include <cstring>

#include "engine/core/zearena.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/scene/zeanim.h"

namespace {

enum : uint8_t {
    kMoved = 1,          // the word holds a moved reference
    kRecordWalked = 2,   // pass 1 has moved this record's references
    kCurveWalked = 4,    // pass 1 has moved this curve's references
    kRecordChecked = 8,  // pass 2 has checked this record
    kCurveChecked = 16,  // pass 2 has checked that this curve's key bases agree with its masks
};

constexpr int64_t kNull = -1;
constexpr int64_t kOutside = -2;

struct Buffer {
    uint8_t* base;
    uint32_t size;
    uint32_t from;  // a stored reference is its target's offset plus this
    uint32_t to;    // the buffer's arena offset
    uint8_t* marks;
    const char* fault;
};

uint32_t Word(const Buffer& b, uint32_t at) {
    uint32_t word;
    memcpy(&word, b.base + at, 4);
    return word;
}

int16_t Short(const Buffer& b, uint32_t at) {
    int16_t value;
    memcpy(&value, b.base + at, 2);
    return value;
}

// bytes at offset lie inside the buffer, and offset is a multiple of align.
bool Fits(const Buffer& b, int64_t offset, uint64_t bytes, uint32_t align) {
    return offset >= 0 && offset % align == 0 && uint64_t(offset) <= b.size && bytes <= b.size - uint64_t(offset);
}

// A reference's target lies in the buffer past its header: the loads rewrite the header's words after
// relocating, so nothing may be read from there.
bool Inside(const Buffer& b, uint32_t target) { return target >= sizeof(ZeAnimDataHeader) && target < b.size; }

bool Fail(Buffer& b, const char* fault) {
    b.fault = fault;
    return false;
}

// Pass 1: moves the reference at `at` unless it has moved already. -> its target's offset, kNull, or
// kOutside for a target outside the buffer.
int64_t Move(Buffer& b, uint32_t at) {
    const uint32_t word = Word(b, at);
    if (word == 0) return kNull;
    uint8_t& mark = b.marks[at / 4];
    const uint32_t target = word - ((mark & kMoved) ? b.to : b.from);
    if (!Inside(b, target)) return kOutside;
    if (!(mark & kMoved)) {
        const uint32_t moved = b.to + target;
        memcpy(b.base + at, &moved, 4);
        mark |= kMoved;
    }
    return target;
}

bool MoveCurve(Buffer& b, int64_t curve) {
    if (!Fits(b, curve, sizeof(ZeAnimPackedCurve), 4)) return Fail(b, "a curve lies outside the buffer");
    uint8_t& mark = b.marks[curve / 4];
    if (mark & kCurveWalked) return true;
    mark |= kCurveWalked;
    for (uint32_t field = 4; field <= 12; field += 4)
        if (Move(b, uint32_t(curve) + field) == kOutside) return Fail(b, "a curve refers outside the buffer");
    return true;
}

bool MoveRecord(Buffer& b, int64_t record) {
    if (!Fits(b, record, sizeof(ZeAnimPacked), 4)) return Fail(b, "a record lies outside the buffer");
    uint8_t& mark = b.marks[record / 4];
    if (mark & kRecordWalked) return true;
    mark |= kRecordWalked;
    const uint32_t at = uint32_t(record);
    const int64_t slots = Move(b, at + offsetof(ZeAnimPacked, slots));
    const int64_t types = Move(b, at + offsetof(ZeAnimPacked, keyTypes));
    if (slots == kOutside || types == kOutside || Move(b, at + offsetof(ZeAnimPacked, jointFlags)) == kOutside)
        return Fail(b, "a record refers outside the buffer");
    const int joints = Short(b, at + 4), channels = Short(b, at + 6);
    if (joints < 0 || channels < 0) return Fail(b, "a record has a negative count");
    const uint64_t n = uint64_t(joints) * uint64_t(channels);
    if (n == 0) return true;
    if (!Fits(b, slots, 4 * n, 4) || !Fits(b, types, n, 1)) return Fail(b, "a record's slots run past the buffer");
    for (uint64_t j = 0; j < n; ++j) {
        if (b.base[types + j] == ZEANIMKEYTYPE_NONE) continue;
        const int64_t curve = Move(b, uint32_t(slots + 4 * j));
        if (curve < 0) return Fail(b, "a curve slot refers outside the buffer");
        if (!MoveCurve(b, curve)) return false;
    }
    return true;
}

bool MoveAll(Buffer& b) {
    const int64_t root = Move(b, offsetof(ZeAnimDataHeader, root));
    if (!Fits(b, root, 4, 4)) return Fail(b, "the root lies outside the buffer");
    const uint32_t count = Word(b, uint32_t(root));
    if (!Fits(b, root, 4 + 4 * uint64_t(count), 4)) return Fail(b, "the root's records run past the buffer");
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t record = Move(b, uint32_t(root) + 4 + 4 * i);
        if (record < 0) return Fail(b, "a root entry refers outside the buffer");
        if (!MoveRecord(b, record)) return false;
    }
    return true;
}

// Pass 2: the target of a moved reference as the evaluators will read it. -> its offset or kNull;
// kOutside for anything else.
int64_t Resolve(const Buffer& b, uint32_t at) {
    const uint32_t word = Word(b, at);
    if (word == 0) return kNull;
    const uint32_t target = word - b.to;
    return Inside(b, target) ? int64_t(target) : kOutside;
}

// A reference to an array of bytes bytes: null only for an empty array.
bool CheckArray(const Buffer& b, uint32_t at, uint64_t bytes, uint32_t align) {
    const int64_t target = Resolve(b, at);
    if (bytes == 0) return target != kOutside;
    return Fits(b, target, bytes, align);
}

int BitCount(uint32_t word) {
    const uint8_t* bits = ZeAnimBitCounts();
    return bits[word & 0xFF] + bits[(word >> 8) & 0xFF] + bits[(word >> 16) & 0xFF] + bits[word >> 24];
}

// The key-data bytes a curve of the key type with total keys reads.
uint64_t KeyBytes(int keyType, uint64_t total) {
    if (total == 0) return 0;
    switch (keyType) {
        case ZEANIMKEYTYPE_FLOAT: return 16 * total;
        case ZEANIMKEYTYPE_SHORT: return 8 + 4 * total;
        case ZEANIMKEYTYPE_STEPPED: return 8 * total;
        case ZEANIMKEYTYPE_SHORT_OFFSET: return 12 + 6 + 6 * total;
        case ZEANIMKEYTYPE_SCALED: return 16 + 4 * total;
        default: return 0;  // boolean: the masks are the values
    }
}

// The curve's masks and bases (once per curve), then its key data for this key type.
bool CheckCurve(Buffer& b, int64_t curve, int keyType) {
    if (!Fits(b, curve, sizeof(ZeAnimPackedCurve), 4)) return Fail(b, "a curve lies outside the buffer");
    const uint32_t at = uint32_t(curve);
    const uint32_t blocks = Word(b, at);
    if (!CheckArray(b, at + offsetof(ZeAnimPackedCurve, masks), 4 * uint64_t(blocks), 4))
        return Fail(b, "a curve's masks run past the buffer");
    // A boolean curve reads its masks alone.
    if (blocks == 0 || keyType == ZEANIMKEYTYPE_BOOLEAN) return true;
    if (!CheckArray(b, at + offsetof(ZeAnimPackedCurve, bases), 2 * uint64_t(blocks), 2))
        return Fail(b, "a curve's key bases run past the buffer");
    const uint32_t masks = uint32_t(Resolve(b, at + offsetof(ZeAnimPackedCurve, masks)));
    const uint32_t bases = uint32_t(Resolve(b, at + offsetof(ZeAnimPackedCurve, bases)));
    uint8_t& mark = b.marks[at / 4];
    if (!(mark & kCurveChecked)) {
        uint32_t keys = 0;
        for (uint32_t block = 0; block < blocks; ++block) {
            uint16_t base;
            memcpy(&base, b.base + bases + 2 * block, 2);
            if (base != keys) return Fail(b, "a curve's key bases disagree with its masks");
            keys += BitCount(Word(b, masks + 4 * block));
        }
        mark |= kCurveChecked;
    }
    uint16_t lastBase;
    memcpy(&lastBase, b.base + bases + 2 * (blocks - 1), 2);
    const uint64_t total = lastBase + BitCount(Word(b, masks + 4 * (blocks - 1)));
    if (!CheckArray(b, at + offsetof(ZeAnimPackedCurve, keys), KeyBytes(keyType, total), 1))
        return Fail(b, "a curve's keys run past the buffer");
    return true;
}

bool CheckRecord(Buffer& b, int64_t record) {
    if (!Fits(b, record, sizeof(ZeAnimPacked), 4)) return Fail(b, "a record lies outside the buffer");
    uint8_t& mark = b.marks[record / 4];
    if (mark & kRecordChecked) return true;
    const uint32_t at = uint32_t(record);
    const int joints = Short(b, at + 4), channels = Short(b, at + 6);
    if (joints < 0 || channels < 0) return Fail(b, "a record has a negative count");
    const uint64_t n = uint64_t(joints) * uint64_t(channels);
    if (!CheckArray(b, at + offsetof(ZeAnimPacked, slots), 4 * n, 4) ||
        !CheckArray(b, at + offsetof(ZeAnimPacked, keyTypes), n, 1) ||
        !CheckArray(b, at + offsetof(ZeAnimPacked, jointFlags), uint64_t(joints), 1))
        return Fail(b, "a record's arrays run past the buffer");
    if (n) {
        const uint32_t slots = uint32_t(Resolve(b, at + offsetof(ZeAnimPacked, slots)));
        const uint32_t types = uint32_t(Resolve(b, at + offsetof(ZeAnimPacked, keyTypes)));
        for (uint64_t j = 0; j < n; ++j) {
            const int keyType = b.base[types + j];
            if (keyType >= ZEANIMKEYTYPE_COUNT) return Fail(b, "a slot has an unknown key type");
            if (keyType == ZEANIMKEYTYPE_NONE) continue;
            const int64_t curve = Resolve(b, uint32_t(slots + 4 * j));
            if (curve < 0) return Fail(b, "a curve slot refers outside the buffer");
            if (!CheckCurve(b, curve, keyType)) return false;
        }
    }
    mark |= kRecordChecked;
    return true;
}

bool CheckAll(Buffer& b) {
    const int64_t root = Resolve(b, offsetof(ZeAnimDataHeader, root));
    if (!Fits(b, root, 4, 4)) return Fail(b, "the root lies outside the buffer");
    const uint32_t count = Word(b, uint32_t(root));
    if (!Fits(b, root, 4 + 4 * uint64_t(count), 4)) return Fail(b, "the root's records run past the buffer");
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t record = Resolve(b, uint32_t(root) + 4 + 4 * i);
        if (record < 0) return Fail(b, "a root entry refers outside the buffer");
        if (!CheckRecord(b, record)) return false;
    }
    return true;
}

// Relocates the buffer whose references are stored relative to `from`. -> the root, or null after a
// report naming the caller and the file (or "buffer").
ZeAnimDataRoot* Relocate(uint8_t* base, int size, uint32_t from, const char* caller, const char* name) {
    if (size < int(sizeof(ZeAnimDataHeader)) || !ZeArenaContains(base, size_t(size)) || uintptr_t(base) % 4) {
        ZE_ERROR("%s - <%s> is not a buffer in engine memory of at least a header", caller, name);
        return nullptr;
    }
    Buffer b{base, uint32_t(size), from, ZeArenaOffsetOf(base), nullptr, nullptr};
    b.marks = static_cast<uint8_t*>(ZE_ALLOC(size / 4 + 1));
    if (!b.marks) return nullptr;
    memset(b.marks, 0, size_t(size / 4 + 1));
    const bool ok = MoveAll(b) && CheckAll(b);
    ZE_FREE(b.marks);
    if (!ok) {
        ZE_ERROR("%s - <%s> refused: %s", caller, name, b.fault);
        return nullptr;
    }
    return reinterpret_cast<ZeAnimDataHeader*>(base)->root.get();
}

uint8_t* Align16(uint8_t* at) { return reinterpret_cast<uint8_t*>((uintptr_t(at) + 15) & ~uintptr_t(15)); }

// The room from the 16-aligned cursor to end, at most INT_MAX bytes.
int RoomAt(uint8_t* cursor, uint8_t* end, uint8_t** at) {
    *at = Align16(cursor);
    if (!cursor || !end || *at < cursor || *at >= end) return 0;
    const uintptr_t room = uintptr_t(end - *at);
    return room > uintptr_t(INT_MAX) ? INT_MAX : int(room);
}

// Loads the file at the 16-aligned cursor. -> its size, 0 after the report.
int LoadAt(const char* name, uint8_t** cursor, uint8_t* end, uint8_t** at) {
    const int room = cursor ? RoomAt(*cursor, end, at) : 0;
    const int bytes = room > 0 && name ? ZeFileLoadBuffer(name, *at, room) : 0;
    if (bytes <= 0) {
        ZE_ERROR("Could not read from <%s>, either file is not there or the buffer may be full", name ? name : "");
        return 0;
    }
    if (bytes < int(sizeof(ZeAnimDataHeader))) {
        ZE_ERROR("ZeAnimDataLoadBuff - <%s> is shorter than its header", name);
        return 0;
    }
    return bytes;
}

}  // namespace

ZeAnimDataRoot* ZeAnimDataLoadBuff(const char* name, uint8_t** cursor, uint8_t* end) {
    uint8_t* at;
    const int bytes = LoadAt(name, cursor, end, &at);
    if (!bytes) return nullptr;
    auto* header = reinterpret_cast<ZeAnimDataHeader*>(at);
    if (header->format != ZE_ANIMDATA_FORMAT_OLD) {
        ZE_ERROR("ZeAnimDataLoadBuff: Is in new format, expecting old format.");
        return nullptr;
    }
    const uint32_t stored = header->relocation;
    ZeAnimDataRoot* root = Relocate(at, bytes, stored, "ZeAnimDataLoadBuff", name);
    if (!root) return nullptr;
    header->relocation = ZeArenaOffsetOf(at) - stored;
    *cursor = at + bytes;
    return root;
}

ZeAnimDataRoot* ZeAnimDataLoadBuff2(const char* name, uint8_t** cursor, uint8_t* end, ZeAnimDataHeader** header) {
    *header = nullptr;
    uint8_t* at;
    const int bytes = LoadAt(name, cursor, end, &at);
    if (!bytes) return nullptr;
    *header = reinterpret_cast<ZeAnimDataHeader*>(at);
    ZeAnimDataRoot* root = ZeAnimDataFixNew(bytes, header);
    if (!root) {
        *header = nullptr;
        return nullptr;
    }
    *cursor = at + bytes;
    return root;
}

ZeAnimDataRoot* ZeAnimDataFixNew(int size, ZeAnimDataHeader** header) {
    ZeAnimDataHeader* h = header ? *header : nullptr;
    if (!h || size < int(sizeof(ZeAnimDataHeader))) {
        ZE_ERROR("ZeAnimDataFixNew - no buffer of at least a header");
        return nullptr;
    }
    if (h->format != ZE_ANIMDATA_FORMAT_NEW) {
        ZE_ERROR("ZeAnimDataLoadBuff: Is in old format, expecting new format.");
        return nullptr;
    }
    ZeAnimDataRoot* root = Relocate(reinterpret_cast<uint8_t*>(h), size, h->relocation, "ZeAnimDataFixNew", "buffer");
    if (!root) return nullptr;
    h->format = uint32_t(size);
    h->relocation = ZeArenaOffsetOf(h);
    return root;
}

ZeAnimDataRoot* ZeAnimDataCopy(ZeAnimDataHeader** header, uint8_t** cursor, uint8_t* end) {
    const ZeAnimDataHeader* source = header ? *header : nullptr;
    const int size = source ? int(source->format) : 0;
    if (!source || size < int(sizeof(ZeAnimDataHeader)) || !ZeArenaContains(source, size_t(size))) {
        ZE_ERROR("ZeAnimDataCopy - no loaded buffer to copy");
        return nullptr;
    }
    uint8_t* at;
    if (!cursor || RoomAt(*cursor, end, &at) < size) {
        ZE_ERROR("ZeAnimDataCopy - no room for %d bytes", size);
        return nullptr;
    }
    memmove(at, source, size_t(size));
    auto* copy = reinterpret_cast<ZeAnimDataHeader*>(at);
    ZeAnimDataRoot* root = Relocate(at, size, copy->relocation, "ZeAnimDataCopy", "buffer");
    if (!root) return nullptr;
    copy->relocation = ZeArenaOffsetOf(at);
    *header = copy;
    *cursor = at + size;
    return root;
}
