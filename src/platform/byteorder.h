// Byte order: the one place that reads and writes the 16- and 32-bit little- and big-endian fields of
// byte images (archives, packed data, WAV chunks, image headers, pixel words). Fields may sit at any
// address, so each access is a memcpy of the bytes; the host is little-endian, so a little-endian field
// is that copy and a big-endian one is that copy with its bytes swapped.
#pragma once

#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the byte-order helpers assume a little-endian host");

inline uint16_t PlatReadLe16(const void* bytes) {
    uint16_t value;
    memcpy(&value, bytes, sizeof value);
    return value;
}

inline uint32_t PlatReadLe32(const void* bytes) {
    uint32_t value;
    memcpy(&value, bytes, sizeof value);
    return value;
}

inline uint16_t PlatReadBe16(const void* bytes) { return __builtin_bswap16(PlatReadLe16(bytes)); }

inline uint32_t PlatReadBe32(const void* bytes) { return __builtin_bswap32(PlatReadLe32(bytes)); }

inline void PlatWriteLe16(void* bytes, uint16_t value) { memcpy(bytes, &value, sizeof value); }

inline void PlatWriteLe32(void* bytes, uint32_t value) { memcpy(bytes, &value, sizeof value); }

inline void PlatWriteBe16(void* bytes, uint16_t value) { PlatWriteLe16(bytes, __builtin_bswap16(value)); }

inline void PlatWriteBe32(void* bytes, uint32_t value) { PlatWriteLe32(bytes, __builtin_bswap32(value)); }
