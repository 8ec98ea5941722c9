// The engine heap: a first-fit allocator over one area that its owner hands over. Blocks lie end to end
// through the area; free blocks are kept in a list and merged with free neighbours when freed, so the
// area does not break up for good. Blocks come zero-filled. A heap takes no lock: its user serialises the
// calls (the debug allocator and the arena hold the memory lock).
//
// A heap over fresh memory (ZeHeapCreateFresh: the engine arena) knows that everything above the
// highest byte it has ever written is still zero, so a block carved from there costs no fill; it asks
// its owner to commit pages before it writes past the committed end, and under AddressSanitizer it
// keeps its free space and the slack behind each block poisoned.
#pragma once

#include <cstddef>
#include <cstdint>

// The header in front of every heap block. The user area starts right behind it, so every user area is
// 16-byte aligned and each block costs its size plus sizeof(ZeHeapBlock).
struct ZeHeapBlock {
    uint64_t sizeWord;    // low 63 bits: the user area's bytes (a multiple of 16); top bit: in use
    ZeHeapBlock* next;    // free list
    ZeHeapBlock* prev;    // free list
    ZeHeapBlock* before;  // the block just below this one in the area, null for the first
};
static_assert(sizeof(ZeHeapBlock) % 16 == 0, "user areas stay 16-byte aligned");

enum : uint64_t {
    ZEHEAP_BLOCK_USED = 0x8000000000000000u,
    ZEHEAP_BLOCK_SIZE_MASK = 0x7FFFFFFFFFFFFFFFu,
};

// Makes the area's pages up to end usable; false when they cannot be had.
typedef bool (*ZeHeapCommit)(uint8_t* end);
// Makes bytes at at read zero: the fill of a block that reuses written bytes. The arena hands a large
// run's whole pages back to the system instead of writing them, so they cost nothing until touched.
typedef void (*ZeHeapZero)(uint8_t* at, size_t bytes);

// The heap record sits at the start of its own area.
struct ZeHeap {
    uint8_t* area;           // the first block
    uint8_t* end;            // one past the last block
    ZeHeapBlock* freeFirst;  // the list allocation searches
    int32_t usedCount;       // used blocks
    int64_t usedBytes;       // each used block counts its size plus its header
    uint8_t* fresh;          // every byte from here to end is zero and untouched
    ZeHeapCommit commit;     // null: the whole area is usable
    ZeHeapZero zero;         // null: fills are written
    int32_t poisons;         // 1: free space and slack are poisoned for AddressSanitizer
};

// Builds a heap over the caller's area (any alignment, any contents); null when the area is too small
// for one block.
ZeHeap* ZeHeapCreate(void* area, size_t bytes);
// Builds a heap over an area that is all zero, whose pages commit makes usable on demand (the heap
// record's own page first). The heap poisons what it does not hand out, and fills reused bytes through
// zero when one is given.
ZeHeap* ZeHeapCreateFresh(void* area, size_t bytes, ZeHeapCommit commit, ZeHeapZero zero = nullptr);
// A zero-filled, 16-byte aligned block of size bytes, aligned further when alignment (a power of two)
// asks for more. Null for a size below 1; null after "ZeHeap: Out of memory\n" when no free block fits
// or its pages cannot be committed.
void* ZeHeapAlloc(ZeHeap* heap, int size, int alignment);
// The same block with its bytes left as they are, for a caller that writes every byte it reads (a file
// read whole into it): no fill.
void* ZeHeapAllocUnfilled(ZeHeap* heap, int size, int alignment);
// Returns a block to the heap, merged with its free neighbours. Null does nothing.
void ZeHeapFree(ZeHeap* heap, void* block);
int ZeHeapUsedCount(const ZeHeap* heap);
int64_t ZeHeapUsedBytes(const ZeHeap* heap);
// The bytes the heap has written or handed out so far, from the heap record to the fresh mark.
uint64_t ZeHeapTouchedBytes(const ZeHeap* heap);
// Calls visit for each run of neighbouring blocks in use, lowest first: the first user area's start and
// the bytes up to the run's last user area's end (headers between them included).
void ZeHeapForEachUsedRun(const ZeHeap* heap, void (*visit)(const void* at, size_t bytes));
