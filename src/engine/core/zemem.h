// The debug allocator: every engine allocation of a variable size goes through ZeMemAlloc with the
// caller's source file and line. Each block carries a guarded header and tail and sits in one live
// list that ZeMemReport walks. Behind it stands an installed heap (zeheap.h) or, by default, the heap
// over the engine arena (zearena.h). In the arena the guards are poisoned for AddressSanitizer, so an
// overrun fails at once under the sanitizer as well as being traced at the free.
// Two bump modes can take over all allocation for a while: an external area and a caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZeHeap;

// The header in front of every debug block. The user bytes follow it, then the tail guard
// "MEMBLKTAIL01" (no padding) and the caller's source file name with its terminator. The header guard
// lies directly in front of the user bytes, and the header's size keeps the user bytes on the back end's
// 16-byte grid.
struct ZeMemBlockHeader {
    ZeMemBlockHeader* prev;  // the next older live block
    ZeMemBlockHeader* next;  // the next newer live block
    int32_t line;
    int32_t serial;
    int32_t size;
    int32_t fileBytes;  // the file name behind the tail guard, terminator included
    int32_t reserved;
    char guard[12];     // "MEMBLKHEADER", no terminator
};
static_assert(sizeof(ZeMemBlockHeader) % 16 == 0, "user bytes stay 16-byte aligned");
static_assert(offsetof(ZeMemBlockHeader, guard) + 12 == sizeof(ZeMemBlockHeader), "the guard ends the header");

void* ZeMemAlloc(int size, const char* file, int line);
// The same, its user bytes left as the heap had them (not zero-filled): for a caller that writes every
// byte it reads, such as a file read whole into the block.
void* ZeMemAllocUnfilled(int size, const char* file, int line);
void ZeMemFree(void* pointer, const char* file, int line);
// Reports every live block of at least threshold bytes, newest first, then the total.
void ZeMemReport(int threshold);
// Copies count bytes; the ranges may overlap.
void ZeMemMove(void* destination, const void* source, int count);

// The heap behind the allocator; null returns to the engine arena's heap. Blocks are freed through
// whichever heap is installed at the time of the free, so swap it only with no live blocks.
void ZeMemHeapSet(ZeHeap* heap);

// External area: while installed, every allocation is taken from *cursor upwards, the cursor rounded up
// to 16 bytes first, up to end. No header, no live-list entry, and frees are refused.
void ZeMemExternalSet(uint8_t** cursor, uint8_t* end);
void ZeMemExternalClear();

// Caller's buffer: while installed (and no external area is), every allocation takes its size rounded
// up to 16 bytes from the buffer; frees are refused. A buffer of no bytes or no base removes it.
void ZeMemBufferSet(void* base, int bytes);
void ZeMemBufferClear();

// The user bytes of all live debug blocks.
int ZeMemTotal();
// The highest end address (user pointer + size) any debug block has reached: over the whole run, and
// since the last level reset (the game's main routine resets it at each level).
uintptr_t ZeMemHighWater();
uintptr_t ZeMemLevelHighWater();
void ZeMemLevelHighWaterReset();

// The memory module's one lock, held by the allocator and the heap for each call. It is recursive.
void ZeMemLock();
void ZeMemUnlock();

#define ZE_ALLOC(size) ZeMemAlloc((size), __FILE__, __LINE__)
#define ZE_ALLOC_UNFILLED(size) ZeMemAllocUnfilled((size), __FILE__, __LINE__)
#define ZE_FREE(pointer) ZeMemFree((pointer), __FILE__, __LINE__)
