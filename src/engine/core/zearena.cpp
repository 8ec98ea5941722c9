#include "engine/core/zearena.h"

#include <sys/mman.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zeheap.h"
#include "engine/core/zemem.h"
#include "engine/core/zesanitize.h"

uint8_t* ze_arenaBase = nullptr;

namespace {
constexpr uint64_t ZE_ARENA_MIN_BYTES = uint64_t(64) << 20;
// From this size a fill hands whole pages back instead of writing them. A page handed back costs a fault
// when it is touched again, more than writing it, so only a large block pays off (the SuperBuffer, a
// world's level memory), whose pages are mostly never touched.
constexpr size_t ZE_ARENA_PAGE_BACK_BYTES = size_t(1) << 20;

uint64_t s_bytes;
uint64_t s_committed;
// Read without the lock once set: the allocator asks for it at every allocation.
std::atomic<ZeHeap*> s_heap;
// Set while the default arena is being reserved and after that failed: reports made on the way may
// allocate, and a host that refused once is not asked at every allocation.
bool s_defaultRefused;

struct ArenaLockScope {
    ArenaLockScope() { ZeMemLock(); }
    ~ArenaLockScope() { ZeMemUnlock(); }
    ArenaLockScope(const ArenaLockScope&) = delete;
    ArenaLockScope& operator=(const ArenaLockScope&) = delete;
};
}  // namespace

// The heap's commit routine: pages up to end become readable and writable, a step at a time. New
// pages are free space until the heap hands them out, so they are poisoned.
static bool ArenaCommit(uint8_t* end) {
    const uint64_t wanted = static_cast<uint64_t>(end - ze_arenaBase);
    if (wanted > s_bytes) return false;
    if (wanted <= s_committed) return true;
    uint64_t target = (wanted + ZE_ARENA_COMMIT_STEP - 1) / ZE_ARENA_COMMIT_STEP * ZE_ARENA_COMMIT_STEP;
    if (target > s_bytes) target = s_bytes;
    uint8_t* from = ze_arenaBase + s_committed;
    const size_t length = static_cast<size_t>(target - s_committed);
    if (mprotect(from, length, PROT_READ | PROT_WRITE) != 0) {
        ZE_ERROR("ZeArena - cannot commit %zu bytes at offset %llu", length,
                 static_cast<unsigned long long>(s_committed));
        return false;
    }
    ZeAsanPoison(from, length);
    s_committed = target;
    return true;
}

// The heap's fill of reused bytes, and ZeArenaZero. The arena is private anonymous memory, whose pages
// read zero again once handed back; the partial pages at either end are written.
static void ArenaZero(uint8_t* at, size_t bytes) {
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(at);
    const uintptr_t first = (start + page - 1) & ~(page - 1);
    const uintptr_t last = (start + bytes) & ~(page - 1);
    if (bytes < ZE_ARENA_PAGE_BACK_BYTES || last <= first ||
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) {
        memset(at, 0, bytes);
        return;
    }
    memset(at, 0, first - start);
    memset(reinterpret_cast<void*>(last), 0, start + bytes - last);
}

static uint8_t* Reserve(uint64_t* bytes) {
    for (uint64_t size = *bytes; size >= ZE_ARENA_MIN_BYTES; size /= 2) {
        void* at =
            mmap(nullptr, static_cast<size_t>(size), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (at == MAP_FAILED) continue;
        if (size != *bytes)
            ZE_WARNING("ZeArena - %llu bytes of address space refused, using %llu",
                       static_cast<unsigned long long>(*bytes), static_cast<unsigned long long>(size));
        *bytes = size;
        return static_cast<uint8_t*>(at);
    }
    return nullptr;
}

// The leak checker looks for pointers to C runtime blocks (the stand-in layer's objects) in memory it
// does not allocate only when told. It is told at exit, just before it looks, and only of the arena's
// blocks still in use: the whole committed range would have it read every page ever committed (the
// SuperBuffer alone is 80 MiB, mostly never written) at every sanitized run, and a stale pointer left in
// freed arena space would hide a real leak.
static void LeakRootsAtExit() {
    ArenaLockScope scope;
    ZeHeapForEachUsedRun(s_heap.load(std::memory_order_relaxed), ZeLeakRootAdd);
}

int ZeArenaCreate(uint64_t bytes) {
    ArenaLockScope scope;
    if (ze_arenaBase) {
        ZE_ERROR("ZeArenaCreate - the arena is reserved already (%llu bytes)",
                 static_cast<unsigned long long>(s_bytes));
        return 0;
    }
    if (bytes > ZE_ARENA_MAX_BYTES) bytes = ZE_ARENA_MAX_BYTES;
    if (bytes < ZE_ARENA_MIN_BYTES) bytes = ZE_ARENA_MIN_BYTES;
    bytes = (bytes + ZE_ARENA_COMMIT_STEP - 1) / ZE_ARENA_COMMIT_STEP * ZE_ARENA_COMMIT_STEP;
    if (bytes > ZE_ARENA_MAX_BYTES) bytes = ZE_ARENA_MAX_BYTES;
    uint8_t* base = Reserve(&bytes);
    if (!base) {
        ZE_ERROR("ZeArenaCreate - cannot reserve %llu bytes of address space", static_cast<unsigned long long>(bytes));
        return 0;
    }
    ze_arenaBase = base;
    s_bytes = bytes;
    s_committed = 0;
    ZeHeap* heap = ZeHeapCreateFresh(base, static_cast<size_t>(bytes), ArenaCommit, ArenaZero);
    s_heap.store(heap, std::memory_order_release);
    // Registered after the sanitizer's own exit check, so it runs before it.
    if (ZE_ASAN_ON && heap) std::atexit(LeakRootsAtExit);
    if (!heap) {
        munmap(base, static_cast<size_t>(bytes));
        ze_arenaBase = nullptr;
        s_bytes = 0;
        return 0;
    }
    return 1;
}

ZeHeap* ZeArenaHeap() {
    if (ZeHeap* heap = s_heap.load(std::memory_order_acquire)) return heap;
    ArenaLockScope scope;
    if (!ze_arenaBase && !s_defaultRefused) {
        s_defaultRefused = true;
        if (ZeArenaCreate(ZE_ARENA_DEFAULT_BYTES)) s_defaultRefused = false;
    }
    return s_heap.load(std::memory_order_relaxed);
}

void* ZeArenaAllocPermanent(int bytes, int alignment, const char* what) {
    ArenaLockScope scope;
    ZeHeap* heap = ZeArenaHeap();
    void* block = heap ? ZeHeapAlloc(heap, bytes, alignment) : nullptr;
    if (!block) ZE_ERROR("ZeArena - no room for %s (%d bytes)", what, bytes);
    return block;
}

void ZeArenaZero(void* at, size_t bytes) {
    if (at && bytes) ArenaZero(static_cast<uint8_t*>(at), bytes);
}

uint64_t ZeArenaBytes() { return s_bytes; }

uint64_t ZeArenaCommittedBytes() {
    ArenaLockScope scope;
    return s_committed;
}

int ZeArenaContains(const void* address, size_t bytes) {
    const auto* at = static_cast<const uint8_t*>(address);
    if (!ze_arenaBase || at < ze_arenaBase) return 0;
    const uint64_t offset = static_cast<uint64_t>(at - ze_arenaBase);
    return offset < s_bytes && bytes <= s_bytes - offset;
}

uint32_t ZeArenaOffsetOf(const void* address) {
    if (!address) return 0;
    // Offset 0 is the heap record: no allocation starts there, so it cannot be named either.
    if (!ZeArenaContains(address, 1) || address == ze_arenaBase) {
        ZE_ERROR("address %p lies outside the engine arena", address);
        return 0;
    }
    return static_cast<uint32_t>(static_cast<const uint8_t*>(address) - ze_arenaBase);
}
