/*
 * Carves one zero-filled block into a pool record and equal slots, each a header followed by the
 * caller's record, and moves the slots between two doubly linked lists. Taking moves the front of
 * the free list to the back of the used list; releasing unlinks a slot from anywhere in the used
 * list and appends it to the free one. Taking and walking do no locking here, while a release goes
 * through the lock hooks when the running owner id is not the pool's.
 */
#include "engine/core/zepool.h"

#include <climits>
#include <cstddef>

#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "platform/threads.h"

int ZeCurrentOwnerId;

static CRITICAL_SECTION& EngineLock() {
    static CRITICAL_SECTION lock;
    return lock;
}

// How deep the calling thread holds the engine lock.
static thread_local int t_engineLockDepth;

void ZeEngineLock() {
    EnterCriticalSection(&EngineLock());
    // The count is thread-local, so it needs no lock of its own; nested holds add up, and the lock
    // reads as held until the last one ends.
    ++t_engineLockDepth;
}

void ZeEngineUnlock() {
    --t_engineLockDepth;
    LeaveCriticalSection(&EngineLock());
}

int ZeEngineLockHeld() { return t_engineLockDepth > 0; }

ZePoolHook ZePoolLockHook = ZeEngineLock;
ZePoolHook ZePoolUnlockHook = ZeEngineUnlock;

// The records follow the pool record, each behind its header, all on 16-byte steps.
namespace {
constexpr int ZEPOOL_RECORDS_OFFSET = (sizeof(ZePool) + 15) & ~15;
}  // namespace

static int RecordStride(int recordSize) {
    // On a 64-bit build the header is 32 bytes, so a 20-byte record rounds up to 32 and the stride
    // is 64.
    return static_cast<int>(sizeof(ZePoolBlockHeader)) + ((recordSize + 15) & ~15);
}

static void* RecordOf(ZePoolBlockHeader* header) { return header ? header + 1 : nullptr; }

static ZePoolBlockHeader* HeaderOf(void* record) { return static_cast<ZePoolBlockHeader*>(record) - 1; }

ZePool* ZePoolCreate(int count, int recordSize) {
    // Summed in 64 bits, since count times stride can pass the int range; 0 marks refused
    // arguments and shares the error path.
    int64_t bytes = 0;
    if (count >= 1 && count <= 0xFFFF && recordSize >= 1 && recordSize <= INT_MAX - 32)
        bytes = ZEPOOL_RECORDS_OFFSET + static_cast<int64_t>(count) * RecordStride(recordSize);
    if (bytes < 1 || bytes > INT_MAX) {
        ZE_ERROR("ZePoolCreate - cannot make a pool of %d records of %d bytes", count, recordSize);
        return nullptr;
    }
    auto* memory = static_cast<uint8_t*>(ZE_ALLOC(static_cast<int>(bytes)));
    if (!memory) return nullptr;

    auto* pool = reinterpret_cast<ZePool*>(memory);
    pool->recordSize = recordSize;
    pool->count = count;
    pool->ownerId = ZeCurrentOwnerId;
    // The allocator zero-fills: the used list is empty and every flag clear. Chain the free list in order.
    ZePoolBlockHeader* previous = nullptr;
    for (int i = 0; i < count; ++i) {
        auto* header = reinterpret_cast<ZePoolBlockHeader*>(memory + ZEPOOL_RECORDS_OFFSET +
                                                            static_cast<ptrdiff_t>(i) * RecordStride(recordSize));
        header->pool = pool;
        header->index = static_cast<uint16_t>(i);
        header->prev = previous;
        if (previous)
            previous->next = header;
        else
            pool->freeFirst = header;
        previous = header;
    }
    pool->freeLast = previous;
    return pool;
}

void ZePoolDestroy(ZePool* pool) {
    if (pool) ZE_FREE(pool);
}

void* ZePoolTake(ZePool* pool) {
    ZePoolBlockHeader* header = pool->freeFirst;
    if (!header) return nullptr;
    pool->freeFirst = header->next;
    if (pool->freeFirst)
        pool->freeFirst->prev = nullptr;
    else
        pool->freeLast = nullptr;

    header->prev = pool->usedLast;
    header->next = nullptr;
    if (pool->usedLast)
        pool->usedLast->next = header;
    else
        pool->usedFirst = header;
    pool->usedLast = header;
    pool->usedCount += 1;
    header->flags |= ZEPOOL_IN_USE;
    // The record's bytes are not cleared here or on release, so a reused record still holds what
    // its last user left.
    return RecordOf(header);
}

// A release changes the header's next link, so a loop that releases as it walks must fetch the
// next record first.
void* ZePoolNextUsed(ZePool* pool, void* record) { return RecordOf(record ? HeaderOf(record)->next : pool->usedFirst); }

void ZePoolRelease(void* record) {
    if (!record) {
        ZE_ERROR("ZePoolRelease - the record is not in use");
        return;
    }
    ZePoolBlockHeader* header = HeaderOf(record);
    ZePool* pool = header->pool;
    // Decided once, so the unlock matches the lock even if the current owner id changes in
    // between.
    bool foreign = pool->ownerId != ZeCurrentOwnerId;
    if (foreign) ZePoolLockHook();
    // A second release would link the record into the free list twice.
    if (!(header->flags & ZEPOOL_IN_USE)) {
        ZE_ERROR("ZePoolRelease - the record is not in use");
    } else {
        if (header->next)
            header->next->prev = header->prev;
        else
            pool->usedLast = header->prev;
        if (header->prev)
            header->prev->next = header->next;
        else
            pool->usedFirst = header->next;

        // Joining at the back means a freed record is reused only after those already free.
        header->prev = pool->freeLast;
        header->next = nullptr;
        if (pool->freeLast)
            pool->freeLast->next = header;
        else
            pool->freeFirst = header;
        pool->freeLast = header;
        pool->usedCount -= 1;
        header->flags &= static_cast<uint8_t>(~ZEPOOL_IN_USE);
    }
    if (foreign) ZePoolUnlockHook();
}

int ZePoolUsedCount(const ZePool* pool) { return pool ? pool->usedCount : 0; }
