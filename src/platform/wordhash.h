// A quick hash of a byte string for hash tables whose keys are long texts: eight bytes a step rather
// than one. A shared hash is only a hint; the table compares the keys themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// orBits is OR'ed onto every eight-byte word before it is mixed in: 0x2020202020202020 sets bit 5 of
// each byte, which makes an ASCII letter hash the same in either case.
inline uint64_t PlatWordHash(const char* bytes, size_t length, uint64_t orBits = 0) {
    constexpr uint64_t kPrime = 1099511628211ull;
    uint64_t hash = 14695981039346656037ull ^ length;
    size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        uint64_t word;
        memcpy(&word, bytes + at, 8);
        hash = (hash ^ (word | orBits)) * kPrime;
    }
    uint64_t tail = 0;
    memcpy(&tail, bytes + at, length - at);
    hash = (hash ^ (tail | orBits)) * kPrime;
    return hash ^ hash >> 32;  // a product carries low bits upward only: bring the high ones down
}
