// The debug allocator: every engine allocation of a variable size goes through ZeMemAlloc with the
// caller's source file and line. Each block carries a guarded header and tail and sits in one live
// list that ZeMemReport walks. Behind it stands the installed engine heap (zeheap.h) or the C runtime.
// Two bump modes can take over all allocation for a while: an external area and a caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZeHeap;

// The 32-byte header in front of every debug block. The user bytes follow it, then the tail guard
// "MEMBLKTAIL01" (no padding) and the caller's source file name with its terminator.
struct ZeMemBlockHeader {
    ZeMemBlockHeader* prev;  // the next older live block
    ZeMemBlockHeader* next;  // the next newer live block
    int32_t line;
    int32_t serial;
    int32_t size;
    char guard[12];  // "MEMBLKHEADER", no terminator
};
static_assert(sizeof(ZeMemBlockHeader) == 32, "debug block header is 32 bytes");
static_assert(offsetof(ZeMemBlockHeader, guard) == 20, "guard follows the size");

void* ZeMemAlloc(int size, const char* file, int line);
void ZeMemFree(void* pointer, const char* file, int line);
// Reports every live block of at least threshold bytes, newest first, then the total.
void ZeMemReport(int threshold);
// Copies count bytes; the ranges may overlap.
void ZeMemMove(void* destination, const void* source, int count);

#define ZE_ALLOC(size) ZeMemAlloc((size), __FILE__, __LINE__)
#define ZE_FREE(pointer) ZeMemFree((pointer), __FILE__, __LINE__)
