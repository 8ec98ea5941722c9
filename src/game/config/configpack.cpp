// The character texts' pack: loaded once, checked, and searched by member name.
#include "game/config/configpack.h"

#include <cstring>
#include <mutex>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zefilepak.h"
#include "engine/core/zemem.h"

namespace {

// Guards the four variables below. CharacterPackMember and CharacterPackReset take it and then
// call Load or Drop, which must not lock it themselves: a std::mutex cannot be locked twice by one
// thread.
std::mutex s_lock;
bool s_tried;
uint8_t* s_block;          // the allocation holding the pack
const uint8_t* s_payload;  // null when there is no usable pack
uint32_t s_payloadSize;

// Copies the bytes because a payload address need not be aligned for a uint32_t; the word is taken
// in the machine's own byte order.
uint32_t ReadWord(const uint8_t* at) {
    uint32_t word;
    memcpy(&word, at, sizeof word);
    return word;
}

// Upper-cases one Latin-1 character by subtracting 32, so 0xE9 becomes 0xC9. The unsigned cast
// matters: with a signed char, bytes from 0x80 up would be negative and never reach the 0xE0 test.
unsigned char Fold(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || u >= 0xE0 ? static_cast<unsigned char>(u - 32) : u;
}

void Drop() {
    if (s_block) ZE_FREE(s_block);
    s_block = nullptr;
    s_payload = nullptr;
    s_payloadSize = 0;
}

void Load() {
    // Set before anything can fail, so a missing or bad pack is not opened and reported again at
    // every look-up.
    s_tried = true;
    const ZeFileHandle handle = ZeFileOpen(CHARACTER_PACK_NAME, ZE_FILE_READ);
    if (!handle) {
        ZE_TRACE("CharacterPackMember - no pack \"%s\": the loose character texts serve", CHARACTER_PACK_NAME);
        return;
    }
    const int size = ZeFileSize(handle);
    ZeFileClose(handle);
    // The upper limit keeps size + 4 below from overflowing an int.
    if (size <= FPK_HEADER_SIZE || size > INT32_MAX - 8) {
        ZE_WARNING("CharacterPackMember - \"%s\" (%d bytes) holds no directory: the loose character texts serve",
                   CHARACTER_PACK_NAME, size);
        return;
    }
    s_block = static_cast<uint8_t*>(ZE_ALLOC(size + 4));
    if (!s_block) return;
    // FpkCheck gets the address of this copy, so s_block still holds the allocation's start for
    // ZE_FREE.
    uint8_t* cursor = s_block;
    int keyLength = 0;
    const uint8_t* key = FpkCharacterKey(&keyLength);
    FpkRequest request = {CHARACTER_PACK_NAME, &cursor, size + 4, 4, key, keyLength};
    FpkHeader* header = FpkCheck(&request);
    if (!header) {
        ZE_WARNING("CharacterPackMember - \"%s\" failed its check (error %d): the loose character texts serve",
                   CHARACTER_PACK_NAME, FpkLastError());
        Drop();
        return;
    }
    const uint8_t* payload = reinterpret_cast<const uint8_t*>(header) + FPK_HEADER_SIZE;
    const uint32_t payloadSize = header->size - FPK_HEADER_SIZE;
    if (!CharacterPackCheck(payload, payloadSize, CHARACTER_PACK_NAME)) {
        Drop();
        return;
    }
    // Published only after both checks pass; until then s_payload stays null and look-ups find
    // nothing.
    s_payload = payload;
    s_payloadSize = payloadSize;
}

}  // namespace

int CharacterPackCheck(const uint8_t* payload, uint32_t size, const char* packName) {
    if (!payload || size < 4) {
        ZE_WARNING("CharacterPackCheck - \"%s\": no member count", packName);
        return 0;
    }
    const uint64_t count = ReadWord(payload);
    // Dividing the room avoids multiplying an untested count. With size 132, (132 - 4) / 64 allows
    // at most 2 members.
    if (count > (size - 4) / sizeof(CharacterPackEntry)) {
        ZE_WARNING("CharacterPackCheck - \"%s\": %u members do not fit its %u bytes", packName,
                   static_cast<unsigned>(count), size);
        return 0;
    }
    for (uint64_t i = 0; i < count; ++i) {
        CharacterPackEntry entry;
        memcpy(&entry, payload + 4 + i * sizeof entry, sizeof entry);
        // Summed in 64 bits: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32 bits and
        // pass.
        if (static_cast<uint64_t>(entry.offset) + entry.length > size) {
            ZE_WARNING("CharacterPackCheck - \"%s\": member %u (%u bytes at %u) runs past its %u bytes", packName,
                       static_cast<unsigned>(i), entry.length, entry.offset, size);
            return 0;
        }
    }
    return 1;
}

// Scans the directory in order, so the first of two equal names wins. It relies on
// CharacterPackCheck having passed and tests no bounds itself; length is written only on a match.
const char* CharacterPackFind(const uint8_t* payload, const char* name, int* length) {
    if (!payload || !name) return nullptr;
    const size_t nameLength = strlen(name);
    const uint32_t count = ReadWord(payload);
    for (uint32_t i = 0; i < count; ++i) {
        CharacterPackEntry entry;
        memcpy(&entry, payload + 4 + size_t(i) * sizeof entry, sizeof entry);
        // A name that fills all 56 bytes has no terminator, so strlen could run into the offset
        // field.
        const size_t entryLength = strnlen(entry.name, CHARACTER_PACK_NAME_SIZE);
        if (entryLength != nameLength) continue;
        size_t c = 0;
        while (c < nameLength && Fold(entry.name[c]) == Fold(name[c])) ++c;
        if (c != nameLength) continue;
        if (length) *length = static_cast<int>(entry.length);
        return reinterpret_cast<const char*>(payload + entry.offset);
    }
    return nullptr;
}

// The result points into the loaded block and outlives the lock, so it is valid only until
// CharacterPackReset frees that block.
const char* CharacterPackMember(const char* name, int* length) {
    std::lock_guard<std::mutex> lock(s_lock);
    if (!s_tried) Load();
    return s_payload ? CharacterPackFind(s_payload, name, length) : nullptr;
}

void CharacterPackReset() {
    std::lock_guard<std::mutex> lock(s_lock);
    Drop();
    s_tried = false;
}
