#include "engine/core/zeheap.h"

#include <cstddef>

#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"

static constexpr uintptr_t ZEHEAP_HEADER = sizeof(ZeHeapBlock);
static constexpr uintptr_t ZEHEAP_GRAIN = 16;
// The smallest block worth splitting off: a header and one grain of user area.
static constexpr uintptr_t ZEHEAP_MIN_BLOCK = ZEHEAP_HEADER + ZEHEAP_GRAIN;

namespace {
struct HeapLockScope {
    HeapLockScope() { ZeMemLock(); }
    ~HeapLockScope() { ZeMemUnlock(); }
    HeapLockScope(const HeapLockScope&) = delete;
    HeapLockScope& operator=(const HeapLockScope&) = delete;
};
}  // namespace

static uintptr_t RoundUp(uintptr_t value, uintptr_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

static uint64_t BlockSize(const ZeHeapBlock* block) { return block->sizeWord & ZEHEAP_BLOCK_SIZE_MASK; }

static bool BlockUsed(const ZeHeapBlock* block) { return (block->sizeWord & ZEHEAP_BLOCK_USED) != 0; }

static uint8_t* UserArea(ZeHeapBlock* block) { return reinterpret_cast<uint8_t*>(block) + ZEHEAP_HEADER; }

// The block just above this one in the area, null for the last.
static ZeHeapBlock* BlockAfter(const ZeHeap* heap, ZeHeapBlock* block) {
    uint8_t* after = UserArea(block) + BlockSize(block);
    return after < heap->end ? reinterpret_cast<ZeHeapBlock*>(after) : nullptr;
}

static void FreeListPush(ZeHeap* heap, ZeHeapBlock* block) {
    block->prev = nullptr;
    block->next = heap->freeFirst;
    if (heap->freeFirst) heap->freeFirst->prev = block;
    heap->freeFirst = block;
}

static void FreeListRemove(ZeHeap* heap, ZeHeapBlock* block) {
    if (block->prev)
        block->prev->next = block->next;
    else
        heap->freeFirst = block->next;
    if (block->next) block->next->prev = block->prev;
    block->next = nullptr;
    block->prev = nullptr;
}

// Cuts a new free block of (size - keep - header) bytes off the top of a block that keeps keep bytes.
static ZeHeapBlock* SplitOff(ZeHeap* heap, ZeHeapBlock* block, uint64_t keep) {
    auto* rest = reinterpret_cast<ZeHeapBlock*>(UserArea(block) + keep);
    rest->sizeWord = BlockSize(block) - keep - ZEHEAP_HEADER;
    rest->before = block;
    if (ZeHeapBlock* after = BlockAfter(heap, rest)) after->before = rest;
    block->sizeWord = (block->sizeWord & ZEHEAP_BLOCK_USED) | keep;
    return rest;
}

ZeHeap* ZeHeapCreate(void* area, size_t bytes) {
    uintptr_t start = RoundUp(reinterpret_cast<uintptr_t>(area), ZEHEAP_GRAIN);
    uintptr_t limit = reinterpret_cast<uintptr_t>(area) + bytes;
    uintptr_t first = start + RoundUp(sizeof(ZeHeap), ZEHEAP_GRAIN);
    uintptr_t end = limit & ~uintptr_t(ZEHEAP_GRAIN - 1);
    if (!area || end < first || end - first < ZEHEAP_MIN_BLOCK) {
        ZE_ERROR("ZeHeapCreate - an area of %zu bytes is too small for a heap", bytes);
        return nullptr;
    }
    auto* heap = reinterpret_cast<ZeHeap*>(start);
    heap->area = reinterpret_cast<uint8_t*>(first);
    heap->end = reinterpret_cast<uint8_t*>(end);
    heap->usedCount = 0;
    heap->usedBytes = 0;
    heap->freeFirst = nullptr;
    auto* block = reinterpret_cast<ZeHeapBlock*>(first);
    block->sizeWord = end - first - ZEHEAP_HEADER;
    block->before = nullptr;
    FreeListPush(heap, block);
    return heap;
}

void* ZeHeapAlloc(ZeHeap* heap, int size, int alignment) {
    if (size < 1) return nullptr;
    // Every user area is 16-byte aligned already; a larger alignment must keep the 16-byte grid.
    uintptr_t align = alignment > static_cast<int>(ZEHEAP_GRAIN) ? static_cast<uintptr_t>(alignment) : ZEHEAP_GRAIN;
    if ((align & (align - 1)) != 0) {
        ZE_ERROR("ZeHeapAlloc - alignment %d is not a power of two", alignment);
        return nullptr;
    }
    uint64_t need = (static_cast<uint64_t>(size) + ZEHEAP_GRAIN - 1) & ~uint64_t(ZEHEAP_GRAIN - 1);

    HeapLockScope scope;
    ZeHeapBlock* block = heap->freeFirst;
    uintptr_t gap = 0;  // bytes cut off the block's front to reach the alignment
    for (; block; block = block->next) {
        uintptr_t user = reinterpret_cast<uintptr_t>(UserArea(block));
        gap = RoundUp(user, align) - user;
        // A front cut must leave room for a free block of its own.
        if (gap != 0 && gap < ZEHEAP_MIN_BLOCK) gap += align;
        if (BlockSize(block) >= gap + need) break;
    }
    if (!block) {
        ZE_ERROR("ZeHeap: Out of memory\n");
        return nullptr;
    }
    FreeListRemove(heap, block);
    if (gap != 0) {
        ZeHeapBlock* front = block;
        block = SplitOff(heap, front, gap - ZEHEAP_HEADER);
        FreeListPush(heap, front);
    }
    if (BlockSize(block) - need >= ZEHEAP_MIN_BLOCK)
        FreeListPush(heap, SplitOff(heap, block, need));
    block->sizeWord |= ZEHEAP_BLOCK_USED;
    heap->usedCount += 1;
    heap->usedBytes += static_cast<int64_t>(BlockSize(block) + ZEHEAP_HEADER);
    return UserArea(block);
}

void ZeHeapFree(ZeHeap* heap, void* pointer) {
    if (!pointer) return;
    HeapLockScope scope;
    auto* user = static_cast<uint8_t*>(pointer);
    auto* block = reinterpret_cast<ZeHeapBlock*>(user - ZEHEAP_HEADER);
    // Merging a block that is not in use would link it into the free list twice.
    if (user < heap->area + ZEHEAP_HEADER || user >= heap->end || !BlockUsed(block)) {
        ZE_ERROR("ZeHeapFree - the block is not in use");
        return;
    }
    block->sizeWord &= ZEHEAP_BLOCK_SIZE_MASK;
    heap->usedCount -= 1;
    heap->usedBytes -= static_cast<int64_t>(BlockSize(block) + ZEHEAP_HEADER);

    ZeHeapBlock* after = BlockAfter(heap, block);
    if (after && !BlockUsed(after)) {
        FreeListRemove(heap, after);
        block->sizeWord += ZEHEAP_HEADER + BlockSize(after);
        if (ZeHeapBlock* beyond = BlockAfter(heap, block)) beyond->before = block;
    }
    ZeHeapBlock* before = block->before;
    if (before && !BlockUsed(before)) {
        // The lower neighbour is on the free list already; it takes this block in.
        before->sizeWord += ZEHEAP_HEADER + BlockSize(block);
        if (ZeHeapBlock* beyond = BlockAfter(heap, before)) beyond->before = before;
        return;
    }
    FreeListPush(heap, block);
}

int ZeHeapUsedCount(const ZeHeap* heap) { return heap ? heap->usedCount : 0; }

int64_t ZeHeapUsedBytes(const ZeHeap* heap) { return heap ? heap->usedBytes : 0; }
