// Little-endian fields of the moving-scenery files, written to and read from a buffer in memory. A writer
// stops at its buffer's end; a reader never reads past its bytes (a short read gives zeros and marks it
// short). Both files are written and read field by field through these.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/core/VuMath.h"

struct StoredWriter {
    uint8_t* out;
    int size;
    int at = 0;
    bool full = false;

    void Bytes(const void* data, int count) {
        if (at + count > size) {
            full = true;
            return;
        }
        memcpy(out + at, data, size_t(count));
        at += count;
    }
    // The host is little-endian: values are stored as they lie.
    void S32(int32_t v) { Bytes(&v, 4); }
    void U32(uint32_t v) { Bytes(&v, 4); }
    void U64(uint64_t v) { Bytes(&v, 8); }
    void S16(int16_t v) { Bytes(&v, 2); }
    void F32(float v) { Bytes(&v, 4); }
    void Vec(const ZeVec3& v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
};

struct StoredReader {
    const uint8_t* bytes;
    int size;
    int at = 0;
    bool shortRead = false;

    void Bytes(void* data, int count) {
        if (at + count > size) {
            shortRead = true;
            memset(data, 0, size_t(count));
            return;
        }
        memcpy(data, bytes + at, size_t(count));
        at += count;
    }
    int32_t S32() {
        int32_t v;
        Bytes(&v, 4);
        return v;
    }
    uint32_t U32() {
        uint32_t v;
        Bytes(&v, 4);
        return v;
    }
    uint64_t U64() {
        uint64_t v;
        Bytes(&v, 8);
        return v;
    }
    int16_t S16() {
        int16_t v;
        Bytes(&v, 2);
        return v;
    }
    float F32() {
        float v;
        Bytes(&v, 4);
        return v;
    }
    ZeVec3 Vec() {
        const float x = F32(), y = F32(), z = F32();
        return ZeVec3{x, y, z};
    }
};

// Writes bytes to path by a replacing write (temporary, flush, rename): -> 1, or 0 when the open, a write
// or the close failed (reported under caller's name; the old file is kept).
int StoredFileWrite(const char* path, const uint8_t* bytes, int size, const char* caller);
// Loads path (the user folder first, then the data folder) into buffer. -> its size, or -1 when it is
// missing, larger than capacity (reported) or cannot be read.
int StoredFileLoad(const char* path, uint8_t* buffer, int capacity, const char* caller);
