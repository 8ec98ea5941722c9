/*
 * Loads a pack into the caller's buffer, checks it there and undoes its scrambling in place, so
 * the result points into that buffer. FpkCheck aligns the cursor and reads the file, then hands
 * the bytes to FpkCheckLoaded, which tests size, version and checksums in turn. A failure returns
 * null and leaves its code in a per-thread variable that the next check resets. The character
 * settings key is kept here for callers to fetch and pass in.
 */
#include "engine/core/zefilepak.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"

namespace {

// The code of the last check on this thread: loads on the background worker check packs too.
thread_local int t_lastError = FPK_ERROR_NONE;

uint8_t s_characterKey[FPK_MAX_KEY_LENGTH] = FPK_CHARACTER_KEY_DEFAULT;
// The terminating zero of the literal is not part of the key.
int s_characterKeyLength = int(sizeof(FPK_CHARACTER_KEY_DEFAULT)) - 1;

FpkHeader* Fail(int code) {
    t_lastError = code;
    return nullptr;
}

// Takes the stored checksum out of its field (leaving 0 there) and compares it with the pack's.
bool ChecksumMatches(uint8_t* pack, int size, uint32_t* field) {
    // The field stays 0 afterwards, so a checksummed pack can be checked only once per load.
    uint32_t stored = *field;
    *field = 0;
    return FpkChecksum(pack, size) == stored;
}

}  // namespace

// The bytes 1 and 2 take a from 1 to 2 to 4 and b from 0 to 2 to 6, giving 0x00060004. A size of 0
// gives 1.
uint32_t FpkChecksum(const void* pack, int size) {
    const uint8_t* p = static_cast<const uint8_t*>(pack);
    uint32_t a = 1;
    uint32_t b = 0;
    while (size > 0) {
        // 5,552 bytes is the most that can be summed before the 32-bit sums must be reduced.
        int block = size < 5552 ? size : 5552;
        size -= block;
        while (block--) {
            a += *p++;
            b += a;
        }
        // Both sums must start each block below 65521 for the block limit to hold.
        a %= 65521;
        b %= 65521;
    }
    return b << 16 | a;
}

int FpkRead(const char* name, uint8_t* cursor, int space) {
    if (space <= 0) return 0;
    return ZeFileLoadBuffer(name, cursor, space);
}

int FpkLastError() { return t_lastError; }

FpkHeader* FpkCheckLoaded(uint8_t* pack, int bytesRead, const uint8_t* key, int keyLength) {
    t_lastError = FPK_ERROR_NONE;
    if (!pack || bytesRead <= 0) return Fail(FPK_ERROR_READ);
    if (bytesRead < FPK_HEADER_SIZE) {
        ZE_TRACE("FpkCheck - pack of %d bytes is shorter than its %d-byte header", bytesRead, FPK_HEADER_SIZE);
        return Fail(FPK_ERROR_SIZE);
    }
    FpkHeader* header = reinterpret_cast<FpkHeader*>(pack);
    // A file cut short or with bytes added fails here, plain packs included.
    if (header->size != uint32_t(bytesRead)) {
        ZE_TRACE("fpk file Size mismatch - should not be possible");
        return Fail(FPK_ERROR_SIZE);
    }
    switch (header->version) {
    case FPK_VERSION_PLAIN:
        // Plain packs are accepted without looking at their checksum.
        return header;
    case FPK_VERSION_CHECKSUM:
    case FPK_VERSION_SCRAMBLED:
        break;
    default:
        ZE_TRACE("unsupported fpk file type version %d", int(header->version));
        return Fail(FPK_ERROR_VERSION);
    }
    // This sum covers the bytes as stored, still scrambled, so damage is told apart from a wrong
    // key.
    if (!ChecksumMatches(pack, bytesRead, &header->checksum)) {
        ZE_TRACE("Checksum failed");
        return Fail(FPK_ERROR_CHECKSUM);
    }
    if (header->version == FPK_VERSION_CHECKSUM || !(header->flags & FPK_FLAG_SCRAMBLED)) return header;
    if (!key || keyLength <= 0) {
        ZE_TRACE("no key supplied but file is encrypted");
        return Fail(FPK_ERROR_KEY);
    }
    // The key starts over at the first payload byte: with 3 key bytes, offsets 24 to 27 use key
    // bytes 0, 1, 2, 0. The subtraction wraps, so 0x05 less 0x10 gives 0xF5.
    for (int i = FPK_HEADER_SIZE, k = 0; i < bytesRead; ++i) {
        pack[i] = uint8_t(pack[i] - key[k]);
        if (++k == keyLength) k = 0;
    }
    // The second sum includes the header, so the flag must be cleared first; the first checksum
    // field is already 0.
    header->flags &= ~uint32_t(FPK_FLAG_SCRAMBLED);
    if (!ChecksumMatches(pack, bytesRead, &header->plainChecksum)) {
        ZE_TRACE("Key Mismatch");
        // The payload has been altered by now, so trying another key needs a fresh load.
        return Fail(FPK_ERROR_KEY);
    }
    return header;
}

FpkHeader* FpkCheck(FpkRequest* request) {
    t_lastError = FPK_ERROR_NONE;
    if (!request || !request->cursor || !*request->cursor) return Fail(FPK_ERROR_READ);
    if (request->alignment > FILEPAK_MAX_ALIGN) {
        ZE_TRACE("alignment granularity exceeds FILEPAK_MAX_ALIGN");
        return Fail(FPK_ERROR_SIZE);
    }
    // Zero and negative values also become 4, which keeps the remainder below from dividing by
    // zero.
    const uintptr_t alignment = request->alignment <= 4 ? 4 : uintptr_t(request->alignment);
    uint8_t* cursor = *request->cursor;
    // Address 100 with alignment 24 leaves 4 and needs 20 bytes of padding, to 120; the outer
    // remainder turns a full step into 0 for an address already aligned.
    uintptr_t address = reinterpret_cast<uintptr_t>(cursor);
    // The alignment need not be a power of two.
    int padding = int((alignment - address % alignment) % alignment);
    if (padding > request->space) {
        ZE_TRACE("FpkCheck - no room for the pack after aligning the buffer (%d bytes left)", request->space);
        return Fail(FPK_ERROR_READ);
    }
    // The caller's cursor moves to the aligned start even if the load or check then fails.
    cursor += padding;
    *request->cursor = cursor;
    int bytesRead = FpkRead(request->name, cursor, request->space - padding);
    if (bytesRead <= 0) return Fail(FPK_ERROR_READ);
    return FpkCheckLoaded(cursor, bytesRead, request->key, request->keyLength);
}

// Key and length are written without a lock, so set them before another thread loads packs.
void FpkCharacterKeySet(const uint8_t* key, int length) {
    if (!key || length <= 0) {
        key = reinterpret_cast<const uint8_t*>(FPK_CHARACTER_KEY_DEFAULT);
        length = int(sizeof(FPK_CHARACTER_KEY_DEFAULT)) - 1;
    }
    if (length > FPK_MAX_KEY_LENGTH) {
        ZE_ERROR("FpkCharacterKeySet - key of %d bytes cut to %d", length, FPK_MAX_KEY_LENGTH);
        length = FPK_MAX_KEY_LENGTH;
    }
    memcpy(s_characterKey, key, size_t(length));
    s_characterKeyLength = length;
}

// Points at the module's own copy, which the next set overwrites; use the length, as no zero need
// follow the key.
const uint8_t* FpkCharacterKey(int* length) {
    if (length) *length = s_characterKeyLength;
    return s_characterKey;
}
