#include "engine/core/zeheap.h"

#include <algorithm>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zesanitize.h"

namespace {
constexpr uintptr_t ZEHEAP_HEADER = sizeof(ZeHeapBlock);
constexpr uintptr_t ZEHEAP_GRAIN = 16;
// The smallest block worth splitting off: a header and one grain of user area.
constexpr uintptr_t ZEHEAP_MIN_BLOCK = ZEHEAP_HEADER + ZEHEAP_GRAIN;
}  // namespace

static uintptr_t RoundUp(uintptr_t value, uintptr_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

static uint64_t BlockSize(const ZeHeapBlock* block) { return block->sizeWord & ZEHEAP_BLOCK_SIZE_MASK; }

static bool BlockUsed(const ZeHeapBlock* block) { return (block->sizeWord & ZEHEAP_BLOCK_USED) != 0; }

static uint8_t* UserArea(ZeHeapBlock* block) { return reinterpret_cast<uint8_t*>(block) + ZEHEAP_HEADER; }

// The block just above this one in the area, null for the last.
static ZeHeapBlock* BlockAfter(const ZeHeap* heap, ZeHeapBlock* block) {
    uint8_t* after = UserArea(block) + BlockSize(block);
    return after < heap->end ? reinterpret_cast<ZeHeapBlock*>(after) : nullptr;
}

// Free space is poisoned in a heap that poisons; headers and handed-out bytes are not.
static void Poison(const ZeHeap* heap, const void* at, uint64_t bytes) {
    if (heap->poisons) ZeAsanPoison(at, bytes);
}

static void Unpoison(const ZeHeap* heap, const void* at, uint64_t bytes) {
    if (heap->poisons) ZeAsanUnpoison(at, bytes);
}

// Makes the bytes below upTo usable before the heap writes or hands them out.
static bool Touch(ZeHeap* heap, uint8_t* upTo) {
    if (upTo <= heap->fresh) return true;
    if (heap->commit && !heap->commit(upTo)) return false;
    heap->fresh = upTo;
    return true;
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
    Unpoison(heap, rest, ZEHEAP_HEADER);
    rest->sizeWord = BlockSize(block) - keep - ZEHEAP_HEADER;
    rest->before = block;
    if (ZeHeapBlock* after = BlockAfter(heap, rest)) after->before = rest;
    block->sizeWord = (block->sizeWord & ZEHEAP_BLOCK_USED) | keep;
    return rest;
}

static ZeHeap* Build(void* area, size_t bytes, ZeHeapCommit commit, ZeHeapZero zero) {
    uintptr_t start = RoundUp(reinterpret_cast<uintptr_t>(area), ZEHEAP_GRAIN);
    uintptr_t limit = reinterpret_cast<uintptr_t>(area) + bytes;
    uintptr_t first = start + RoundUp(sizeof(ZeHeap), ZEHEAP_GRAIN);
    uintptr_t end = limit & ~uintptr_t(ZEHEAP_GRAIN - 1);
    if (!area || end < first || end - first < ZEHEAP_MIN_BLOCK) {
        ZE_ERROR("ZeHeapCreate - an area of %zu bytes is too small for a heap", bytes);
        return nullptr;
    }
    uint8_t* touched = reinterpret_cast<uint8_t*>(first + ZEHEAP_HEADER);
    if (commit && !commit(touched)) {
        ZE_ERROR("ZeHeapCreate - the area's first page cannot be committed");
        return nullptr;
    }
    auto* heap = reinterpret_cast<ZeHeap*>(start);
    auto* block = reinterpret_cast<ZeHeapBlock*>(first);
    if (commit) {
        ZeAsanUnpoison(heap, sizeof(ZeHeap));
        ZeAsanUnpoison(block, ZEHEAP_HEADER);
    }
    memset(heap, 0, sizeof(ZeHeap));
    heap->area = reinterpret_cast<uint8_t*>(first);
    heap->end = reinterpret_cast<uint8_t*>(end);
    heap->commit = commit;
    heap->zero = zero;
    heap->poisons = commit ? 1 : 0;
    // A caller's area may hold anything: all of it counts as written.
    heap->fresh = commit ? touched : heap->end;
    block->sizeWord = end - first - ZEHEAP_HEADER;
    block->before = nullptr;
    FreeListPush(heap, block);
    return heap;
}

ZeHeap* ZeHeapCreate(void* area, size_t bytes) { return Build(area, bytes, nullptr, nullptr); }

ZeHeap* ZeHeapCreateFresh(void* area, size_t bytes, ZeHeapCommit commit, ZeHeapZero zero) {
    if (!commit) {
        ZE_ERROR("ZeHeapCreateFresh - a fresh area needs a commit routine");
        return nullptr;
    }
    return Build(area, bytes, commit, zero);
}

namespace {

// A block of size bytes at the alignment, its bytes as they were: *freshBefore is the heap's fresh mark
// before the block was carved (the bytes from there up are zero).
void* Carve(ZeHeap* heap, int size, int alignment, uint8_t** freshBefore) {
    if (size < 1) return nullptr;
    // Every user area is 16-byte aligned already; a larger alignment must keep the 16-byte grid.
    uintptr_t align = alignment > static_cast<int>(ZEHEAP_GRAIN) ? static_cast<uintptr_t>(alignment) : ZEHEAP_GRAIN;
    if ((align & (align - 1)) != 0) {
        ZE_ERROR("ZeHeapAlloc - alignment %d is not a power of two", alignment);
        return nullptr;
    }
    uint64_t need = (static_cast<uint64_t>(size) + ZEHEAP_GRAIN - 1) & ~uint64_t(ZEHEAP_GRAIN - 1);

    ZeHeapBlock* block = heap->freeFirst;
    uintptr_t gap = 0;  // bytes cut off the block's front to reach the alignment
    for (; block; block = block->next) {
        uintptr_t user = reinterpret_cast<uintptr_t>(UserArea(block));
        gap = RoundUp(user, align) - user;
        // A front cut must leave room for a free block of its own.
        if (gap != 0 && gap < ZEHEAP_MIN_BLOCK) gap += align;
        if (BlockSize(block) >= gap + need) break;
    }
    // Everything the allocation writes lies below its user area's end, or the split-off header's end.
    uint8_t* user = block ? UserArea(block) + gap : nullptr;
    const bool tailSplit = block && BlockSize(block) - gap - need >= ZEHEAP_MIN_BLOCK;
    uint8_t* const written = user ? user + need + (tailSplit ? ZEHEAP_HEADER : 0) : nullptr;
    *freshBefore = heap->fresh;
    if (!block || !Touch(heap, written)) {
        ZE_ERROR("ZeHeap: Out of memory\n");
        return nullptr;
    }
    FreeListRemove(heap, block);
    if (gap != 0) {
        ZeHeapBlock* front = block;
        block = SplitOff(heap, front, gap - ZEHEAP_HEADER);
        FreeListPush(heap, front);
    }
    if (tailSplit) FreeListPush(heap, SplitOff(heap, block, need));
    block->sizeWord |= ZEHEAP_BLOCK_USED;
    heap->usedCount += 1;
    heap->usedBytes += static_cast<int64_t>(BlockSize(block) + ZEHEAP_HEADER);
    Unpoison(heap, user, static_cast<uint64_t>(size));
    return user;
}

}  // namespace

void* ZeHeapAlloc(ZeHeap* heap, int size, int alignment) {
    uint8_t* freshBefore = nullptr;
    auto* user = static_cast<uint8_t*>(Carve(heap, size, alignment, &freshBefore));
    // Bytes at or above the fresh mark have never been written: they are zero already.
    if (user && user < freshBefore) {
        const size_t written = std::min<size_t>(static_cast<size_t>(size), static_cast<size_t>(freshBefore - user));
        if (heap->zero)
            heap->zero(user, written);
        else
            memset(user, 0, written);
    }
    return user;
}

void* ZeHeapAllocUnfilled(ZeHeap* heap, int size, int alignment) {
    uint8_t* freshBefore = nullptr;
    return Carve(heap, size, alignment, &freshBefore);
}

void ZeHeapFree(ZeHeap* heap, void* pointer) {
    if (!pointer) return;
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
    Poison(heap, user, BlockSize(block));

    ZeHeapBlock* after = BlockAfter(heap, block);
    if (after && !BlockUsed(after)) {
        FreeListRemove(heap, after);
        block->sizeWord += ZEHEAP_HEADER + BlockSize(after);
        Poison(heap, after, ZEHEAP_HEADER);  // now inside this block's free space
        if (ZeHeapBlock* beyond = BlockAfter(heap, block)) beyond->before = block;
    }
    ZeHeapBlock* before = block->before;
    if (before && !BlockUsed(before)) {
        // The lower neighbour is on the free list already; it takes this block in.
        before->sizeWord += ZEHEAP_HEADER + BlockSize(block);
        if (ZeHeapBlock* beyond = BlockAfter(heap, before)) beyond->before = before;
        Poison(heap, block, ZEHEAP_HEADER);
        return;
    }
    FreeListPush(heap, block);
}

int ZeHeapUsedCount(const ZeHeap* heap) { return heap ? heap->usedCount : 0; }

int64_t ZeHeapUsedBytes(const ZeHeap* heap) { return heap ? heap->usedBytes : 0; }

void ZeHeapForEachUsedRun(const ZeHeap* heap, void (*visit)(const void* at, size_t bytes)) {
    if (!heap) return;
    // Blocks above the fresh mark were never handed out: the walk stops at the first one that starts there.
    const uint8_t* runStart = nullptr;
    const uint8_t* runEnd = nullptr;
    for (auto* block = reinterpret_cast<ZeHeapBlock*>(heap->area);
         block && reinterpret_cast<uint8_t*>(block) < heap->fresh; block = BlockAfter(heap, block)) {
        const uint8_t* user = UserArea(block);
        if (!BlockUsed(block)) {
            if (runStart) visit(runStart, static_cast<size_t>(runEnd - runStart));
            runStart = nullptr;
            continue;
        }
        if (!runStart) runStart = user;
        runEnd = user + BlockSize(block);
    }
    if (runStart) visit(runStart, static_cast<size_t>(runEnd - runStart));
}

uint64_t ZeHeapTouchedBytes(const ZeHeap* heap) {
    return heap ? static_cast<uint64_t>(heap->fresh - reinterpret_cast<const uint8_t*>(heap)) : 0;
}
