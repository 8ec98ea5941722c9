#include "engine/core/zemem.h"

#include <climits>
#include <cstring>

#include "engine/core/zearena.h"
#include "engine/core/zeerror.h"
#include "engine/core/zeheap.h"
#include "engine/core/zesanitize.h"
#include "platform/threads.h"

namespace {
const char ZE_MEM_HEADER_GUARD[12] = {'M', 'E', 'M', 'B', 'L', 'K', 'H', 'E', 'A', 'D', 'E', 'R'};
const char ZE_MEM_TAIL_GUARD[12] = {'M', 'E', 'M', 'B', 'L', 'K', 'T', 'A', 'I', 'L', '0', '1'};
}  // namespace
enum { ZE_MEM_GUARD_SIZE = 12 };
// Header, tail guard and the file name's terminator: a block costs size + this + the file name's length.
enum { ZE_MEM_BLOCK_OVERHEAD = sizeof(ZeMemBlockHeader) + ZE_MEM_GUARD_SIZE + 1 };

// The fill pattern of freed memory (every byte 0xFE): a live-list link holding it leads into a freed
// block. The leak report names it and stops there instead of following it.
namespace {
ZeMemBlockHeader* const ZE_MEM_DUFF_LINK =
    reinterpret_cast<ZeMemBlockHeader*>(~uintptr_t(0) / 0xFF * 0xFE);
}  // namespace

// The external area: allocations advance the caller's cursor word up to end.
struct ZeMemExternalArea {
    uint8_t** cursor;
    uint8_t* end;
};

// The caller's buffer: allocations advance cursor and reduce remaining.
struct ZeMemBuffer {
    uint8_t* base;
    int remaining;
    uint8_t* cursor;
};

namespace {
ZeMemBlockHeader* s_newest;  // the newest live block; prev links lead to the older ones
int s_total;
int s_serial;
uintptr_t s_highWater;
uintptr_t s_levelHighWater;
ZeHeap* s_heap;
ZeMemExternalArea s_external;
ZeMemBuffer s_buffer;
}  // namespace

// The allocator and the heap are reached from the main, worker and sound threads.
static CRITICAL_SECTION& MemLock() {
    static CRITICAL_SECTION lock;
    return lock;
}

void ZeMemLock() { EnterCriticalSection(&MemLock()); }

void ZeMemUnlock() { LeaveCriticalSection(&MemLock()); }

namespace {
struct MemLockScope {
    MemLockScope() { ZeMemLock(); }
    ~MemLockScope() { ZeMemUnlock(); }
    MemLockScope(const MemLockScope&) = delete;
    MemLockScope& operator=(const MemLockScope&) = delete;
};
}  // namespace

static void* ExternalAlloc(int size, const char* file, int line) {
    uintptr_t cursor = reinterpret_cast<uintptr_t>(*s_external.cursor);
    uintptr_t end = reinterpret_cast<uintptr_t>(s_external.end);
    uintptr_t rounded = (cursor + 15) & ~uintptr_t(15);
    // Rounding can carry the cursor past the end; the room left is then none, not a wrapped huge value.
    if (rounded > end || end - rounded < static_cast<uintptr_t>(size)) {
        if (rounded <= end) *s_external.cursor = reinterpret_cast<uint8_t*>(rounded);
        ZE_ERROR("External memory alloc of %d bytes failed at: %s (%d).", size, file, line);
        return nullptr;
    }
    *s_external.cursor = reinterpret_cast<uint8_t*>(rounded + size);
    return reinterpret_cast<void*>(rounded);
}

static void* BufferAlloc(int size) {
    // Rounded in 64 bits so that a size near the int limit cannot wrap negative and pass the test.
    int64_t rounded = (static_cast<int64_t>(size) + 15) & ~int64_t(15);
    if (rounded >= s_buffer.remaining) return nullptr;
    uint8_t* result = s_buffer.cursor;
    s_buffer.cursor += rounded;
    s_buffer.remaining -= static_cast<int>(rounded);
    return result;
}

static ZeHeap* BackEnd() { return s_heap ? s_heap : ZeArenaHeap(); }

// Heap blocks come zero-filled unless the caller fills them itself.
static void* BackEndAlloc(int64_t bytes, bool fill) {
    ZeHeap* heap = BackEnd();
    if (bytes > INT_MAX || !heap) return nullptr;
    return fill ? ZeHeapAlloc(heap, static_cast<int>(bytes), 16)
                : ZeHeapAllocUnfilled(heap, static_cast<int>(bytes), 16);
}

// The two guards, and the file name behind the tail, are poisoned in the arena: the block's owner may
// touch only its own bytes.
static void GuardsPoison(ZeMemBlockHeader* header) {
    uint8_t* user = reinterpret_cast<uint8_t*>(header + 1);
    ZeAsanPoison(header->guard, ZE_MEM_GUARD_SIZE);
    ZeAsanPoison(user + header->size, ZE_MEM_GUARD_SIZE + static_cast<size_t>(header->fileBytes));
}

static void GuardsUnpoison(ZeMemBlockHeader* header) {
    uint8_t* user = reinterpret_cast<uint8_t*>(header + 1);
    ZeAsanUnpoison(header->guard, ZE_MEM_GUARD_SIZE);
    ZeAsanUnpoison(user + header->size, ZE_MEM_GUARD_SIZE + static_cast<size_t>(header->fileBytes));
}

static void RaiseHighWater(uintptr_t end) {
    if (end > s_highWater) s_highWater = end;
    if (end > s_levelHighWater) s_levelHighWater = end;
}

static void* Alloc(int size, const char* file, int line, bool fill) {
    MemLockScope scope;
    // Nothing is allocated for an empty or negative size: the tail would land before the block's end.
    if (size < 1) {
        ZE_ERROR("Alloc failed %d requested at : %s (%d)", size, file, line);
        return nullptr;
    }
    if (s_external.cursor) return ExternalAlloc(size, file, line);
    if (s_buffer.base) return BufferAlloc(size);

    size_t fileBytes = strlen(file) + 1;
    int64_t blockBytes = static_cast<int64_t>(size) + sizeof(ZeMemBlockHeader) + ZE_MEM_GUARD_SIZE + fileBytes;
    auto* block = static_cast<uint8_t*>(BackEndAlloc(blockBytes, fill));
    if (!block) {
        ZE_TRACE("Alloc failed %d requested at : %s (%d)", size, file, line);
        ZE_ERROR("Alloc failed %d requested at : %s (%d)", size, file, line);
        return nullptr;
    }
    auto* header = reinterpret_cast<ZeMemBlockHeader*>(block);
    uint8_t* user = block + sizeof(ZeMemBlockHeader);
    header->size = size;
    header->fileBytes = static_cast<int32_t>(fileBytes);
    s_total += size;
    memcpy(header->guard, ZE_MEM_HEADER_GUARD, ZE_MEM_GUARD_SIZE);
    memcpy(user + size, ZE_MEM_TAIL_GUARD, ZE_MEM_GUARD_SIZE);
    memcpy(user + size + ZE_MEM_GUARD_SIZE, file, fileBytes);
    header->line = line;
    header->serial = s_serial++;
    header->prev = s_newest;
    header->next = nullptr;
    if (s_newest) s_newest->next = header;
    s_newest = header;
    if (ZE_ASAN_ON && ZeArenaContains(header, sizeof *header)) GuardsPoison(header);

    RaiseHighWater(reinterpret_cast<uintptr_t>(user + size));
    return user;
}

void* ZeMemAlloc(int size, const char* file, int line) { return Alloc(size, file, line, true); }

void* ZeMemAllocUnfilled(int size, const char* file, int line) { return Alloc(size, file, line, false); }

void ZeMemFree(void* pointer, const char* file, int line) {
    MemLockScope scope;
    // A bump mode hands out bare memory with no header: nothing handed out while it is active can be
    // freed, so every free is refused until it is removed.
    if (s_external.cursor) {
        ZE_ERROR("cannot free while memexternal active");
        return;
    }
    if (s_buffer.base) {
        ZE_ERROR("cannot free while membuffer active");
        return;
    }
    if (!pointer) {
        ZE_TRACE("Invalid Free attempted at : %s (%d)", file, line);
        return;
    }

    auto* user = static_cast<uint8_t*>(pointer);
    auto* header = reinterpret_cast<ZeMemBlockHeader*>(user - sizeof(ZeMemBlockHeader));
    GuardsUnpoison(header);
    if (memcmp(user + header->size, ZE_MEM_TAIL_GUARD, ZE_MEM_GUARD_SIZE) != 0)
        ZE_TRACE("Mem Block tail overwritten %s (%d)", file, line);
    if (memcmp(header->guard, ZE_MEM_HEADER_GUARD, ZE_MEM_GUARD_SIZE) != 0)
        ZE_TRACE("Mem Block header overwritten %s (%d)", file, line);

    // Freeing clears both links; a block with none that is not the newest has been freed already.
    // Unlinking or freeing it again would lose the live list and free the memory twice.
    if (!header->prev && !header->next && header != s_newest) {
        ZE_TRACE("Attempted to free already free memory %s (%d)", file, line);
        return;
    }

    if (header->prev) header->prev->next = header->next;
    if (header->next)
        header->next->prev = header->prev;
    else
        s_newest = header->prev;
    header->prev = nullptr;
    header->next = nullptr;
    s_total -= header->size;
    if (ZeHeap* heap = BackEnd()) ZeHeapFree(heap, header);
}

void ZeMemReport(int threshold) {
    MemLockScope scope;
    for (ZeMemBlockHeader* block = s_newest; block; block = block->prev) {
        if (block->size >= threshold) {
            const char* blockFile = reinterpret_cast<const char*>(block + 1) + block->size + ZE_MEM_GUARD_SIZE;
            ZeAsanUnpoison(blockFile, static_cast<size_t>(block->fileBytes));
            ZE_TRACE("Mem block not released %s(%d)[CNT:%d] ->%d bytes", blockFile, block->line, block->serial,
                     block->size);
            if (ZeArenaContains(blockFile, 1)) ZeAsanPoison(blockFile, static_cast<size_t>(block->fileBytes));
        }
        // A poisoned link is reported and the walk ends there rather than following it.
        if (block->prev == ZE_MEM_DUFF_LINK) {
            ZE_ERROR("Next memlist pointer is duff");
            break;
        }
        if (block->prev && block->prev->prev == ZE_MEM_DUFF_LINK) ZE_ERROR("Next but one memlist pointer is duff");
    }
    ZE_TRACE("Total allocated memory %d", s_total);
}

void ZeMemMove(void* destination, const void* source, int count) {
    // memmove copies forwards when the destination lies below the source and backwards otherwise.
    if (count > 0) memmove(destination, source, static_cast<size_t>(count));
}

void ZeMemHeapSet(ZeHeap* heap) {
    MemLockScope scope;
    s_heap = heap;
}

void ZeMemExternalSet(uint8_t** cursor, uint8_t* end) {
    MemLockScope scope;
    s_external.cursor = cursor;
    s_external.end = cursor ? end : nullptr;
}

void ZeMemExternalClear() { ZeMemExternalSet(nullptr, nullptr); }

void ZeMemBufferSet(void* base, int bytes) {
    MemLockScope scope;
    if (!base || bytes <= 0) {
        s_buffer = ZeMemBuffer{};
        return;
    }
    s_buffer.base = static_cast<uint8_t*>(base);
    s_buffer.remaining = bytes;
    s_buffer.cursor = s_buffer.base;
}

void ZeMemBufferClear() { ZeMemBufferSet(nullptr, 0); }

int ZeMemTotal() {
    MemLockScope scope;
    return s_total;
}

uintptr_t ZeMemHighWater() {
    MemLockScope scope;
    return s_highWater;
}

uintptr_t ZeMemLevelHighWater() {
    MemLockScope scope;
    return s_levelHighWater;
}

void ZeMemLevelHighWaterReset() {
    MemLockScope scope;
    s_levelHighWater = 0;
}
